// A script state for tests: all libraries open, _ALERT collecting what it is
// given into the global table "alerts", the error file inside the test's
// scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scriptrun/Scriptrun.h"
#include "platform/ScratchFolder.h"

// A scratch folder of the test program's own, removed when it ends.
inline std::string WorkDir() {
    static plat::ScratchFolder scratch("scriptrun");
    return scratch.IsValid() ? scratch.Path() : ".";
}

class ScriptState : public ::testing::Test {
protected:
    void SetUp() override {
        lua4_seterrorfile((WorkDir() + "/luaerror.txt").c_str());
        std::remove(lua4_geterrorfile());
        Open();
    }
    void Open() {
        if (L) lua_close(L);
        L = lua_open(100);
        ASSERT_NE(L, nullptr);
        lua_baselibopen(L);
        lua_iolibopen(L);
        lua_strlibopen(L);
        lua_mathlibopen(L);
        ASSERT_EQ(lua_gettop(L), 0);
        ASSERT_EQ(Run("alerts = {} function _ALERT(s) alerts[getn(alerts) + 1] = s end"), 0);
    }
    void TearDown() override {
        if (L) lua_close(L);
        lua4_seterrorfile(nullptr);
    }

    // Runs text, dropping its results.
    int Run(const std::string& text) {
        int top = lua_gettop(L);
        int st = lua_dobuffer(L, text.data(), text.size(), "test");
        lua_settop(L, top);
        return st;
    }
    // Value of a global as text (numbers as printed by the script).
    std::string Global(const char* name) {
        lua_getglobal(L, name);
        const char* s = lua_tostring(L, -1);
        std::string out = s ? s : (lua_isnil(L, -1) ? "nil" : "?");
        lua_pop(L, 1);
        return out;
    }
    std::vector<std::string> Alerts() {
        std::vector<std::string> out;
        lua_getglobal(L, "alerts");
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }
    std::string ErrorFileText() {
        std::string out;
        if (FILE* f = std::fopen(lua4_geterrorfile(), "rb")) {
            char buf[256];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }

    lua_State* L = nullptr;
};

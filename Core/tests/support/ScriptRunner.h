// A script state that sees the client script functions, for tests that run
// a few lines of script and read back the globals they set.
#pragma once

#include <string>

#include "engine/KLuaScript.h"

class ScriptRunner {
public:
    ScriptRunner();
    // Runs the lines; false (with the reason in the test log) when they do
    // not compile or fail.
    bool Run(const std::string& code);
    // A global as a number (-999999 when it is no number) or a string.
    double Number(const char* name);
    std::string String(const char* name);
    // Publishes PlayerIndex, ItemIndex or ScriptID.
    void SetGlobal(const char* name, double value);
    KLuaScript& Script() { return script_; }

private:
    KLuaScript script_;
};

/*
 * Keeps one script state for the life of the object: globals set by SetGlobal or by one Run stay
 * there for later runs and reads.
 */
#include "support/ScriptRunner.h"

#include <cstdio>

#include "core/KScriptMgr.h"

ScriptRunner::ScriptRunner() {
    script_.Init();
    g_ScriptPreLoad(&script_, "test");
}

bool ScriptRunner::Run(const std::string& code) {
    KScriptSafeCall guard(script_);
    if (!script_.LoadBuffer(code.data(), code.size())) {
        std::fprintf(stderr, "script does not compile:\n%s\n", code.c_str());
        return false;
    }
    return script_.ExecuteCode() != 0;
}

double ScriptRunner::Number(const char* name) {
    KScriptSafeCall guard(script_);
    script_.GetGlobal(name);
    // The value GetGlobal fetched is at the top of the stack, index -1; a global never set is no
    // number, so it reads as -999999, not 0.
    return script_.GetType(-1) == KLuaScript::DATATYPE_NUMBER ? script_.GetNum(-1) : -999999;
}

std::string ScriptRunner::String(const char* name) {
    KScriptSafeCall guard(script_);
    script_.GetGlobal(name);
    if (script_.GetType(-1) != KLuaScript::DATATYPE_STRING) return "<not a string>";
    const char* s = script_.GetStr(-1);
    return s ? s : "";
}

void ScriptRunner::SetGlobal(const char* name, double value) {
    script_.PushNumber(value);
    script_.SetGlobalName(name);
}

// The generator script's and the item class scripts' answers to generation,
// from the world's scripts.
#include <cstring>

#include "core/KScriptMgr.h"
#include "engine/KColors.h"
#include "engine/KLuaScript.h"
#include "item/KItemTables.h"

namespace {

// Null when no generator id is set or the manager has no script under it. The callers turn that
// into false and leave their outputs as they were.
KLuaScript* GeneratorScript() {
    return g_ScriptMgr.m_dwItemGenScriptId ? g_ScriptMgr.GetScript(g_ScriptMgr.m_dwItemGenScriptId) : nullptr;
}

// Calls a generator function with two integers and takes two results. The last result is on top of
// the stack, so -2 is the first and -1 the second. On failure x and y stay untouched.
bool TwoNumbers(const char* function, int a, int b, int* x, int* y) {
    KLuaScript* script = GeneratorScript();
    if (!script) return false;
    // The guard lives until the function returns, so the results are read while it is still in
    // force.
    KScriptSafeCall guard(script);
    if (!script->CallFunction(function, 2, "dd", a, b)) return false;
    *x = script->GetInt(-2);
    *y = script->GetInt(-1);
    return true;
}

uint32_t ColorOf(const char* name) { return _g_GetColorValue(name ? name : "", 0xFFFFFFFFu); }

IItemScripts g_DefaultScripts;
// Never null: it starts at the default object and g_SetItemScripts replaces null by that object,
// so g_ItemScripts may dereference it unchecked.
IItemScripts* g_Scripts = &g_DefaultScripts;

}  // namespace

IItemScripts& g_ItemScripts() { return *g_Scripts; }
// Only the pointer is kept, so the object must outlive its use here or be replaced first.
void g_SetItemScripts(IItemScripts* scripts) { g_Scripts = scripts ? scripts : &g_DefaultScripts; }

bool IItemScripts::GetLevelRANum(int level, int version, int* x, int* y) {
    return TwoNumbers("GetLevelRANum", level, version, x, y);
}

bool IItemScripts::GetRandMATLevel(int magicLevel, int version, int* x, int* y) {
    return TwoNumbers("GetRandMATLevel", magicLevel, version, x, y);
}

bool IItemScripts::CalcLuckyDecide(int lucky, int version, int* threshold) {
    KLuaScript* script = GeneratorScript();
    if (!script) return false;
    KScriptSafeCall guard(script);
    if (!script->CallFunction("CalcLuckyDecide", 1, "dd", lucky, version)) return false;
    *threshold = script->GetInt(-1);
    return true;
}

// Id 0 means the item has no class script; any other id must also be known to the script manager.
bool IItemScripts::HasClassScript(uint32_t id) { return id && g_ScriptMgr.GetScript(id); }

// False means no script or a failed call. A script that returns something other than a table still
// gives true, with params unchanged.
bool IItemScripts::InitGenInfo(uint32_t id, int itemIndex, int32_t params[12]) {
    KLuaScript* script = id ? g_ScriptMgr.GetScript(id) : nullptr;
    if (!script) return false;
    KScriptEnvGuard guard(script);
    guard.SetItemIndex(itemIndex);
    if (!script->CallFunction("InitGenInfo", 1, "")) return false;
    // An absolute index is taken, because -1 would point at the pushed entry inside the loop.
    const int table = script->GetTopIndex();
    if (!script->IsTable(table)) return true;
    // Lua counts from 1 and params from 0. A returned {5, nil, 7} sets params[0] to 5 and
    // params[2] to 7; the rest keep their values.
    for (int i = 1; i <= 12; ++i) {
        script->GetTableIndex(table, i);
        if (script->IsNumber(-1)) params[i - 1] = script->GetInt(-1);
        script->PopStack(1);
    }
    return true;
}

// The script returns power first and a colour name second. A second result that is not a string is
// looked up as an empty name.
bool IItemScripts::CalcValueInfo(uint32_t id, int itemIndex, int* power, uint32_t* color) {
    KLuaScript* script = id ? g_ScriptMgr.GetScript(id) : nullptr;
    if (!script) return false;
    KScriptEnvGuard guard(script);
    guard.SetItemIndex(itemIndex);
    if (!script->CallFunction("CalcValueInfo", 2, "d", itemIndex)) return false;
    *power = script->GetInt(-2);
    *color = ColorOf(script->IsString(-1) ? script->GetStr(-1) : "");
    return true;
}

// Stores nothing in the item: it passes both numbers to the script and takes back a colour name.
bool IItemScripts::SetDurability(uint32_t id, int itemIndex, int durability, int max, uint32_t* color) {
    KLuaScript* script = id ? g_ScriptMgr.GetScript(id) : nullptr;
    if (!script) return false;
    KScriptEnvGuard guard(script);
    guard.SetItemIndex(itemIndex);
    if (!script->CallFunction("SetDurability", 1, "dd", durability, max)) return false;
    *color = ColorOf(script->IsString(-1) ? script->GetStr(-1) : "");
    return true;
}

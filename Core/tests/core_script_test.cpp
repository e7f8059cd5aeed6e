// The world's script manager: scripts from the package files only, each
// seeing MODULE_GAMECLIENT and the client functions, and the context guard.
#include <gtest/gtest.h>

#include "core/modules/IMapModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/KScriptMgr.h"
#include "engine/KFilePath.h"
#include "support/WorldFixture.h"

namespace {

// Doubles its argument, so the 42 read back for an input of 21 shows that the function was really
// called. The returned 1 is the number of results left on the Lua stack.
int TestProbe(lua_State* L) {
    lua_pushnumber(L, lua_tonumber(L, 1) * 2);
    return 1;
}
const TLua_Funcs kProbe[] = {{"CoreTestProbe", TestProbe}};
// Built before any test runs, so the probe is already known when Init loads the scripts. It
// follows kProbe because it is constructed from that table.
const ClientScriptFunctions kFuns(kProbe);

// Reads a global and leaves the script's stack as it found it, through the guard. The type is
// checked first so that a global never set gives -999 and cannot be mistaken for a real 0.
double GlobalNumber(KLuaScript* script, const char* name) {
    KScriptSafeCall guard(script);
    script->GetGlobal(name);
    return script->GetType(-1) == KLuaScript::DATATYPE_NUMBER ? script->GetNum(-1) : -999;
}

class CoreScriptTest : public WorldFixture {};

TEST_F(CoreScriptTest, ScriptsComeFromPackagesAndSeeTheClientFunctions) {
    // All three scripts are listed, but only a.lua and broken.lua go into the package. That leaves
    // loose.lua as a plain file on disk, so its refusal is due to where it lies and not to a
    // missing list entry.
    Folder().Write("\\script\\script.pak.txt", "\\script\\a.lua\n\\script\\loose.lua\n\\script\\broken.lua\n");
    Folder().Write("\\script\\loose.lua", "loose = 1\n");
    ASSERT_EQ(Folder().WritePackage({{"\\script\\a.lua", "seen = MODULE_GAMECLIENT\nprobe = CoreTestProbe(21)\n"},
                                     {"\\script\\broken.lua", "this is not lua (\n"}}),
              1);
    ASSERT_EQ(g_ScriptMgr.Init(), 1);
    KLuaScript* a = g_ScriptMgr.GetScriptByName("\\script\\a.lua");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_ScriptMgr.GetScript(KQzScriptSet::ScriptId("\\script\\a.lua")), a);
    EXPECT_EQ(GlobalNumber(a, "seen"), 1);
    EXPECT_EQ(GlobalNumber(a, "probe"), 42);
    // A loose script file is refused; a broken one only counts as failed.
    EXPECT_EQ(g_ScriptMgr.GetScriptByName("\\script\\loose.lua"), nullptr);
    EXPECT_EQ(g_ScriptMgr.GetScriptByName("\\script\\broken.lua"), nullptr);
    EXPECT_GE(g_ScriptMgr.GetScriptSet().GetFailedScriptCount(), 1u);
    EXPECT_EQ(g_ScriptMgr.m_dwPlayerScriptId, g_FileName2Id("\\script\\player\\player.lua"));
    EXPECT_EQ(g_ScriptMgr.GetScriptByName(nullptr), nullptr);
    EXPECT_EQ(g_ScriptMgr.Release(), 1);
    EXPECT_EQ(g_ScriptMgr.GetScriptByName("\\script\\a.lua"), nullptr);
}

TEST_F(CoreScriptTest, AMissingOrEmptyScriptListDoesNotFailStartUp) {
    // The folder is used without writing a list, which is the missing case; the empty list follows
    // below.
    Folder();
    EXPECT_EQ(g_ScriptMgr.Init(), 1);
    EXPECT_EQ(g_ScriptMgr.GetScriptSet().GetScriptCount(), 0u);
    Folder().Write("\\script\\script.pak.txt", "");
    EXPECT_EQ(g_ScriptMgr.Init(), 1);
    EXPECT_EQ(g_ScriptMgr.GetScriptSet().GetFailedScriptCount(), 0u);
    EXPECT_EQ(g_ScriptPreLoad(nullptr, "x"), 0);
}

TEST_F(CoreScriptTest, GuardPublishesContextAndRestoresTheStack) {
    // Player 1 is in no sub-world and any other player is in sub-world 0, which the map stub below
    // turns into map id 33.
    struct Player final : IPlayerModule {
        int SubWorldIndex(int player) override { return player == 1 ? -1 : 0; }
    } player;
    struct Map final : IMapModule {
        int SubWorldMapId(int subWorld) override { return subWorld == 0 ? 33 : -1; }
    } map;
    // The stubs are declared before the overrides, so they are destroyed after the slots have been
    // put back.
    ScopedOverride<IPlayerModule*> playerSlot(g_Modules.player, &player);
    ScopedOverride<IMapModule*> mapSlot(g_Modules.map, &map);
    KLuaScript script;
    ASSERT_EQ(script.Init(), 1);
    const int top = script.GetTopIndex();
    {
        // The inner block matters: the stack is restored when the guard is destroyed, so the
        // checks stand after the closing brace.
        KScriptEnvGuard guard(&script);
        guard.SetItemIndex(12);
        // A negative sub-world publishes neither SubWorld nor SubWorldID, so both still read as
        // -999 below.
        guard.SetSubWorld(-1);
        script.PushNumber(99);  // left on the stack by a call
    }
    EXPECT_EQ(script.GetTopIndex(), top);
    EXPECT_EQ(GlobalNumber(&script, "ItemIndex"), 12);
    EXPECT_EQ(GlobalNumber(&script, "SubWorld"), -999);
    EXPECT_EQ(GlobalNumber(&script, "SubWorldID"), -999);
    {
        // Player 1 has to come before player 2. Globals stay in the script after a guard ends, so
        // once player 2 has set SubWorld to 0 its absence could no longer be seen.
        KScriptEnvGuard guard(&script);
        guard.SetPlayerIndex(1);  // no sub-world: only PlayerIndex
    }
    EXPECT_EQ(GlobalNumber(&script, "PlayerIndex"), 1);
    EXPECT_EQ(GlobalNumber(&script, "SubWorld"), -999);
    {
        KScriptEnvGuard guard(&script);
        guard.SetPlayerIndex(2);  // its NPC in sub-world 0
    }
    EXPECT_EQ(GlobalNumber(&script, "PlayerIndex"), 2);
    EXPECT_EQ(GlobalNumber(&script, "SubWorld"), 0);
    EXPECT_EQ(GlobalNumber(&script, "SubWorldID"), 33);
    KScriptEnvGuard none(nullptr);  // a missing script is skipped safely
    none.SetPlayerIndex(1);
}

}  // namespace

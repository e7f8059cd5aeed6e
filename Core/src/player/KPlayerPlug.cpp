// Where the player plugs into the world: start-up, the world reset, the
// client character for the map and the characters, the player id of client
// packets and the script context.
#include <cstdint>
#include <cstdio>

#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/IItemModule.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IPlayerModule.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "object/KObj.h"
#include "player/KAutoAi.h"
#include "player/KFactionSetting.h"
#include "player/KPlayer.h"
#include "player/KPlayerDialog.h"
#include "player/KPlayerSetting.h"
#include "player/KPlayerTitle.h"
#include "core/ShellRows.h"

namespace {

// Each slot is told its own index. InitPlayers runs this at start-up, and the world reset
// registered as "players" runs it again.
void InitPlayerTable() {
    for (int i = 0; i < MAX_PLAYER; ++i) g_Player[i].Init(i);
}

// The client player lets go of a slot whose character went: the selection
// (the windows are told), the character under the pointer, the last one
// whose selection script ran, and the auto-play's memory of it.
void ForgetPlayerAims(int npc) {
    // Slot 1 is the client's own player throughout this code. The aims below are compared before
    // they are cleared, so the departure of some other character leaves them as they are.
    KPlayer& player = g_Player[1];
    if (player.m_nSelectedNpc == npc) player.SetSelectedNpc(0);
    if (player.m_nPeapleIdx == npc) player.m_nPeapleIdx = 0;
    if (player.m_nLastScriptNpc == npc) player.m_nLastScriptNpc = 0;
    g_AutoAi().ForgetNpc(npc);
}

// A sum held in 0..65535 and in the int32 range.
void AddWord(uint16_t& field, int32_t delta) {
    // The sum is made in 64 bits, so it cannot wrap before it is held to the range: 65530 + 10
    // gives 65540 and stores 65535, while 5 - 10 gives -5 and stores 0.
    const int64_t r = int64_t(field) + delta;
    field = uint16_t(r < 0 ? 0 : (r > 0xFFFF ? 0xFFFF : r));
}
void AddInt(int& field, int32_t delta) {
    // Adding in int could overflow, which is undefined for signed values, so the sum is widened
    // first and narrowed only after the bounds are applied.
    const int64_t r = int64_t(field) + delta;
    field = int(r < INT32_MIN ? INT32_MIN : (r > INT32_MAX ? INT32_MAX : r));
}

// The player's side of the module interface, reached by other modules through g_Modules.player. It
// keeps no state of its own: calls go on to the client player in slot 1, the settings tables, the
// item list or the object and character sets.
class KPlayerModule final : public IPlayerModule {
public:
    int ClientNpc() override { return g_nClientPlayerNpc; }
    void UpdateAutoPath() override { g_Player[1].UpdateAutoPath(); }
    // The order matters: OnLogout runs before the item list and the player are reset, so it still
    // finds the state of the session that is ending.
    void LogoutReset() override {
        g_Player[1].OnLogout(0);
        g_Modules.items->ResetPlayer();
        g_Player[1].Reset();
    }
    uint32_t ServerId() override { return g_Player[1].m_dwID; }
    // Without a character in the client player's slot the answer is 0, the same as for a character
    // whose m_nRideLook is 0.
    int ClientRiding() override {
        const KNpc* npc = g_GetNpc(g_Player[1].m_nIndex);
        return npc ? npc->m_nRideLook : 0;
    }
    // Slot 0 is refused along with indexes past the table. The answer -1 covers both a bad index
    // and a player who has no character at the moment.
    int SubWorldIndex(int player) override {
        if (player < 1 || player >= MAX_PLAYER) return -1;
        const KNpc* npc = g_GetNpc(g_Player[player].m_nIndex);
        return npc ? npc->m_nSubWorld : -1;
    }
    // Prepares the slots, the leadership table and the item list. The keyed settings tables are
    // not read here but by LoadSettings, so a start needs both calls. The result of Init is not
    // passed on; without its file the leadership table stays at its defaults.
    void InitPlayers() override {
        InitPlayerTable();
        g_PlayerSetting.Init();
        g_Modules.items->ResetPlayer();
    }
    // The character argument is ignored here and in the next methods: the answer is about the
    // client player, whichever character is passed.
    int InActionDelay(KNpc&) override { return g_Player[1].IsInActionDelay(); }
    int IsRunMode(KNpc&) override { return g_Player[1].m_nRunMode ? 1 : 0; }
    // The carried weight is the item list's word the server keeps current;
    // at the carrying capacity the character may no longer move.
    int IsOverloaded(KNpc&) override { return g_PlayerItems.GetServerWord() >= g_Player[1].m_wCapacity ? 1 : 0; }
    // What the client character's AI asks of the player.
    void SetSelectedNpc(int npc) override { g_Player[1].SetSelectedNpc(npc); }
    void RequestInteract(int npc) override { g_Player[1].RequestInteract(npc); }
    void FinishObjectAction(int object, int actor) override { g_Player[1].FinishObjectAction(object, actor); }
    int LoadSettings() override { return g_PlayerSetting.LoadAll(); }
    // This is 0 until a level table has loaded, and 0 again after the settings are cleared by the
    // world reset.
    int MaxLevel() override { return g_PlayerSetting.m_nMaxPlayerLevel; }
    void LoadFactionSettings() override { g_FactionSetting.Load(); }
    void LoadTitleSettings() override { g_LoadTitleSettings(); }
    void LoadPkParams() override { KPlayerPK::LoadParams(); }
    int SetTitle(int titleId, int value) override { return g_Player[1].m_cTitle.RequestUseTitle(titleId, value); }
    // Level table 1..3: the experience of a level, the first two words of
    // its row.
    int64_t GetGlobalRecord(int, int list, int index) override {
        // The first argument plays no part. An unknown list or a level outside the table gives no
        // row and so an experience of 0.
        const KLevelRow* row = g_PlayerSetting.GetLevelRow(list, index);
        return row ? row->experience : 0;
    }
    int FactionRouteSkills(int faction, int route, int32_t* ids, int max) override {
        // The route is read into a local array of full size and then copied up to the caller's
        // limit, so a short array is not overrun. With a count of 5 and a max of 3, three ids are
        // copied and 3 is returned.
        int32_t skills[KFactionSetting::ROUTE_SKILLS] = {};
        const int count = g_FactionSetting.GetRoute(skills, faction, route);
        const int n = count < max ? count : max;
        for (int i = 0; ids && i < n; ++i) ids[i] = skills[i];
        // Without an array nothing is copied but the number is still answered, held to max. A
        // negative count or max comes out as 0.
        return n < 0 ? 0 : n;
    }
    int IsFactionRouteSkill(int faction, int skillId) override { return g_FactionSetting.IsRouteSkill(skillId, faction); }
    bool GetTitleLook(int titleId, KTitleLook* look) override {
        const KTitleSetting* title = g_GetTitleSetting(titleId);
        // An unknown title returns before anything is written, so the caller's look keeps its old
        // contents when the answer is false.
        if (!title) return false;
        look->effect = title->effect;
        // The copy is cut to the size of the destination and is terminated even when the image
        // name is longer.
        std::snprintf(look->image, sizeof look->image, "%s", title->image);
        return true;
    }
    int ClientFaction() override { return g_Player[1].m_cFaction.GetFaction(); }
    int ClientTaskValue(uint32_t key) override { return g_Player[1].m_cTask.GetValue(key); }
    int ClientWeaponBonus(int kind) override {
        return kind >= 0 && kind < KPlayer::WEAPON_KINDS ? g_Player[1].m_WeaponBonus[kind] : 0;
    }
    int ClientSkillPoints() override { return g_Player[1].m_wRemainSkillPoints; }
    // Applies a signed change to one of the client player's values. The index matters only for
    // attributes and weapon bonuses, where one out of range changes nothing. Attributes and
    // remaining points stop at 0 and 65535, luck and weapon bonuses at the ends of the int32
    // range.
    void AddClientValue(KPlayerValue value, int index, int32_t delta) override {
        KPlayer& me = g_Player[1];
        switch (value) {
            case KPlayerValue::Attribute:
                if (index >= 0 && index < 4) AddWord(me.m_CurAttrib[index], delta);
                break;
            case KPlayerValue::RemainPoints: AddWord(me.m_wRemainPoints, delta); break;
            case KPlayerValue::Luck: AddInt(me.m_nLuck, delta); break;
            case KPlayerValue::WeaponBonus:
                if (index >= 0 && index < KPlayer::WEAPON_KINDS) AddInt(me.m_WeaponBonus[index], delta);
                break;
        }
    }
    // What the player's items ask of the client player.
    int IsLocked() override { return g_Player[1].IsLocked() ? 1 : 0; }
    int IsBusy() override { return g_Player[1].IsBusy() ? 1 : 0; }
    int StallState() override { return g_Player[1].m_nStallState; }
    void SetStallState(int state) override { g_Player[1].m_nStallState = state; }
    int CheckStallScript() override {
        KPlayer& me = g_Player[1];
        // The result field is read only after the call succeeded. A failed call answers 0, so a
        // value already in the field is not taken for this script's answer.
        if (!me.RunPlayerScriptEvent("Player", "OnCheckStall", 1, "")) return 0;
        return me.m_nScriptResult;
    }
    uint32_t RestrictionFlags() override { return g_Player[1].m_dwRestrictionFlags; }
    int TeamId() override { return g_Player[1].m_nTeamId; }
    int CoinBalance() override { return g_Player[1].m_nCoinBalance; }
    // The open shop has seven words, 0 to 6. Reading outside them gives 0 and writing outside them
    // does nothing.
    int OpenShopWord(int word) override { return word >= 0 && word < 7 ? g_Player[1].m_OpenShop[word] : 0; }
    void SetOpenShopWord(int word, int value) override {
        if (word >= 0 && word < 7) g_Player[1].m_OpenShop[word] = value;
    }
    int32_t CalendarOffset() override { return g_ServerClock.calendarOffset; }
    int TaskValue(uint32_t task) override { return g_Player[1].m_cTask.GetValue(task); }
    int Faction() override { return g_Player[1].m_cFaction.GetFaction(); }
    int CurrentAttrib(int which) override {
        return which >= 0 && which < 4 ? g_Player[1].m_CurAttrib[which] : 0;
    }
    int PlayerIndex() override { return g_Player[1].GetPlayerIndex(); }
    int UpdateRiding(int wanted) override { return g_Player[1].UpdateRiding(wanted); }
    void AddEquipPower(int power) override { g_Player[1].AddAttributeSum(power); }
    // Runs CheckUsable of the given class script with the item as its argument. As in
    // CheckStallScript, a failed call counts as 0 and the script's own result is used otherwise.
    int CheckItemUsable(uint32_t classScript, int item) override {
        KPlayer& me = g_Player[1];
        if (!me.CallScriptFunction(classScript, "CheckUsable", 1, "d", item)) return 0;
        return me.m_nScriptResult;
    }
    const char* FactionShowName(int faction) override { return g_FactionSetting.GetShowName(faction); }
    const char* TitleName(int titleId) override {
        // The name is the pattern as stored in the title table, with no value filled in. The
        // pointer leads into that table and must not be kept across g_ClearTitleSettings. An
        // unknown title gives null, not an empty string.
        const KTitleSetting* title = g_GetTitleSetting(titleId);
        return title ? title->name : nullptr;
    }
    // A skill's target under a screen point: a character the client may
    // treat as the mode says (4 allies, 8 enemies), or mode 0 the ground
    // object there, remembered as the object under the cursor.
    int SearchTargetAtPoint(int x, int y, int mode) override {
        // The search result is stored and returned in one step, so the remembered object is
        // replaced whatever the search finds.
        if (mode == 0) return g_Player[1].m_nObjUnderCursor = ObjSet.SearchAtPoint(x, y, 40);
        return NpcSet.SearchNpcAtPoint(x, y, mode, 0, 0, [](int client, int other, int flags) {
            return g_Modules.npcs->NpcRelation(client, other, flags);
        });
    }
};

// Lives as long as the program, because PlugPlayer hands out its address.
KPlayerModule g_PlayerModule;

}  // namespace

// Publishes the module and then makes the player's registrations, each by an explicit call. A new
// group of shell rows or handlers has to be added to this list, or nothing in this start-up path
// will register it.
void PlugPlayer(KWorldModules& modules) {
    modules.player = &g_PlayerModule;
    RegisterActionShellRows();
    RegisterPlayerShellRows();
    RegisterPkShellRows();
    RegisterDialogShellRows();
    RegisterQueryShellRows();
    RegisterTipShellRows();
    RegisterExStatusShellRows();
    RegisterTitleShellRows();
    RegisterLevelUpShellRows();
    // The reset covers the slots only. The settings tables have their own reset, made by
    // RegisterPlayerSetting, which also empties the leadership table; InitPlayers and LoadSettings
    // must run again to fill them.
    RegisterWorldReset("players", InitPlayerTable);
    // The callback receives the slot of the character that went, so that no aim is left pointing
    // at a slot another character may take later.
    g_AddNpcAimHolder(ForgetPlayerAims);
    RegisterPlayerHandlers();
    RegisterPlayerAttribHandlers();
    RegisterPlayerDialog();
    RegisterPlayerDialogHandlers();
    RegisterPlayerSetting();
    RegisterPlayerTitle();
    RegisterPlayerPK();
    RegisterFactionSetting();
    RegisterMessageCodes();
    RegisterRideHandlers();
    RegisterFriendNoticeHandlers();
    RegisterAutoAi();
}

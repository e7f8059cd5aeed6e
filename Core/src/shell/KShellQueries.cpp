// The windows' data queries (KCoreShell::QueryData) that read the player,
// its character, the characters around it, the skills and the map.  Each
// writes only the fields of the caller's record that it names and answers 0
// for a missing record.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/KGameSettings.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/IReputeModule.h"
#include "engine/KFilePath.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "item/KPlayerItems.h"
#include "item/KPlayerStall.h"
#include "player/Player.h"
#include "shell/KShellCommon.h"
#include "social/KPlayerGuild.h"
#include "skill/KNpcSkillList.h"

using namespace shell;

namespace {

// Kind word that ShortcutSkills writes in front of each hand's skill id.
constexpr int kShortcutKind = UOD_SHORTCUT_SKILL;
// Equipment place that Vitals checks for a horse item.
constexpr int kHorsePlace = 10;

// Takes a setting of the battle manager, not a task id: the manager gives the task id, and the
// client player's value of that task is the answer.
int TaskOfSetting(int which) {
    return Me().m_cTask.GetValue(static_cast<uint32_t>(g_BattleMgr.GetTaskId(which)));
}

// QRY_PLAYER_BASE_INFO: 0 the client player, else the character of that id
// (an unknown id leaves only the cleared fields).
int BaseInfo(void* record, uint32_t id) {
    auto* out = static_cast<KUiRoleBasics*>(record);
    if (!out) return 0;
    const bool self = id == 0;
    const KNpc* npc = self ? ClientNpc() : nullptr;
    if (!self) {
        // Cleared first because an unknown id returns before they are filled. For a known
        // character other than the client player, class and territory stay 0, since only the self
        // branch below sets them.
        out->byClass = 0;
        out->byFemale = 0;
        out->nPortrait = 0;
        out->uTerritoryId = 0;
        npc = NpcOfId(id);
    }
    // Answers 1 here too, so the caller can't tell a missing character from the return value;
    // name, title and id then keep what the record held.
    if (!npc) return 1;
    CopyText(out->szName, sizeof out->szName, npc->m_szName);
    CopyText(out->szTitle, sizeof out->szTitle, npc->m_szTitle);
    out->uId = npc->m_dwPlayerId;
    out->byFemale = static_cast<uint8_t>(npc->m_nFemale);
    // Only the low byte is the portrait: a stored 0x0105 gives 5.
    out->nPortrait = npc->m_PlayerValues[3] & 0xFF;
    if (self) {
        out->byClass = static_cast<uint8_t>(Me().m_cFaction.GetFaction());
        // Only the first byte of wTaskValue is written, so its second byte keeps the caller's
        // contents and a task value of 300 is stored as 44.
        auto* task = reinterpret_cast<uint8_t*>(&out->wTaskValue);
        task[0] = static_cast<uint8_t>(TaskOfSetting(KBattleMgr::GROUP_ID));
        const KPlayerGuild& guild = g_PlayerGuild();
        out->uTerritoryId = guild.m_dwTerritoryId;
        out->nTerritoryValue = guild.m_nReserved;
    }
    return 1;
}

// QRY_PLAYER_RUNTIME_ATTRIB: life and mana of the character named, the rest
// the client player's.
int Vitals(KUiRoleVitals* record, uint32_t id) {
    auto* out = record;
    if (!out) return 0;
    const KNpc* npc = id == 0 ? ClientNpc() : NpcOfId(id);
    // With an unknown id the four life and mana fields keep the caller's values, while everything
    // below is still written.
    if (npc) {
        out->nMaxLife = npc->m_nLifeMax;
        out->nLife = npc->m_nLife;
        out->nMaxMana = npc->m_nManaMax;
        out->nMana = npc->m_nMana;
    }
    KPlayer& me = Me();
    out->nReserved[0] = out->nReserved[1] = 0;
    out->nExpNeeded = me.m_nNextLevelExp;
    out->nExp = me.m_nExp;
    out->nExpNeeded2 = me.m_nNextLevelExp;
    const KNpc* mine = ClientNpc();
    // 0 means an item is in the horse place, 4 that the place is empty.
    out->byHorse = g_Modules.items->EquippedItemAt(kHorsePlace) ? 0 : 4;
    // The motion flags are gathered with OR, so running mode and riding can be reported together.
    uint8_t motion = me.m_nRunMode ? ROLE_MOTION_RUN : 0;
    if (mine && mine->m_nDoing == do_sit) motion |= ROLE_MOTION_SIT;
    if (g_Modules.player->ClientRiding()) motion |= ROLE_MOTION_RIDE;
    out->byMotion = motion;
    out->byPK = static_cast<uint8_t>(me.m_cPK.GetPKValue());
    int level = 0, points = 0;
    // Written only when the repute is found; otherwise nRepute keeps what the caller had there.
    if (g_Modules.repute->GetRepute(1, 1, &level, &points)) out->nRepute = points;
    out->nMentorPoints = 0;
    return 0;
}

// Two hands' values of one damage kind: both positive give the smaller (low)
// or the larger (high); one hand at 0 gives the other's; else 0.
int32_t CombineHands(int32_t a, int32_t b, bool high) {
    // Low ends 10 and 20 give 10, high ends 30 and 50 give 50. A hand at 0 doesn't pull the low
    // end down: 0 and 7 give 7.
    if (a > 0 && b > 0) return high ? std::max(a, b) : std::min(a, b);
    if (a == 0) return b;
    if (b == 0) return a;
    // Reached when neither hand is 0 and at least one is negative, such as -1 and 5.
    return 0;
}

// QRY_PLAYER_FIGHT_INFO: the 28 words of the client player's fight values.
int FightInfo(void* record, int) {
    // The record is a flat array that must hold 28 words. They are filled out of order below, but
    // each of 0 to 27 is written once the client character exists.
    auto* out = static_cast<int32_t*>(record);
    const KNpc* npc = ClientNpc();
    if (!out || !npc) return 0;
    KPlayer& me = Me();
    const KNpcSkillList& skills = g_NpcSkillList(ClientNpcIndex());
    const int hands[2] = {skills.GetLeftSkill(), skills.GetRightSkill()};
    // The left hand alone supplies words 10 and 12; the right hand's call passes null for those
    // two outputs.
    skills.GetSkillDamage(hands[0], &out[6], &out[7], &out[10], &out[12], 0);
    skills.GetSkillDamage(hands[1], &out[8], &out[9], nullptr, nullptr, 0);
    // The order decides the words: the first kind goes to 20 and 21, the last to 26 and 27.
    static constexpr int kDamageKinds[4] = {4105, 4102, 4104, 4103};
    for (int k = 0; k < 4; ++k) {
        // Zeroed anew for each kind, so a hand that gets no value counts as 0 and CombineHands
        // passes the other hand's value through.
        int32_t lo[2] = {}, hi[2] = {};
        for (int h = 0; h < 2; ++h) skills.GetSkillDamage(hands[h], &lo[h], &hi[h], nullptr, nullptr, kDamageKinds[k]);
        // A left hand of 10 to 30 and a right hand of 20 to 50 are shown as the range 10 to 50.
        out[20 + 2 * k] = CombineHands(lo[0], lo[1], false);
        out[21 + 2 * k] = CombineHands(hi[0], hi[1], true);
    }
    out[0] = g_PlayerItems.GetMoney(0);
    out[1] = npc->m_nLevel;
    for (int i = 0; i < 4; ++i) out[2 + i] = me.m_CurAttrib[i];
    out[11] = npc->m_Defence.total;
    out[13] = npc->m_AttackSpeed.total;
    const float castSpeed = static_cast<float>(npc->m_CastSpeed.total);
    // Word 14 holds the bits of a float, not an integer: a speed of 1 is stored as 0x3F800000, and
    // the reader must take it back as a float.
    std::memcpy(&out[14], &castSpeed, sizeof castSpeed);
    // Cold, lightning, fire and earth, each at most its maximum.
    static constexpr int kResists[4] = {2, 3, 1, 5};
    // Words 15 to 18 follow the order of kResists, not that of m_DamageKinds. A resistance of 90
    // with a maximum of 75 is shown as 75.
    for (int i = 0; i < 4; ++i) {
        const KNpcDamageKind& kind = npc->m_DamageKinds[kResists[i]];
        out[15 + i] = std::min(kind.res, kind.resMax);
    }
    out[19] = npc->m_ExDefence.total;
    return 0;
}

// QRY_SHORTCUT_SKILLS: {0x40004, left, 0x40004, right}, the defaults first
// when a hand has none.
int ShortcutSkills(int32_t* record, int) {
    auto* out = record;
    const int me = ClientNpcIndex();
    if (!out || !me) return 0;
    KNpcSkillList& skills = g_NpcSkillList(me);
    // One missing hand is enough to refresh. The skills are read again below, after the refresh,
    // so that new defaults reach the record.
    if (!skills.GetLeftSkill() || !skills.GetRightSkill()) Me().RefreshDefaultSkills();
    out[0] = kShortcutKind;
    out[1] = skills.GetLeftSkill();
    out[2] = kShortcutKind;
    out[3] = skills.GetRightSkill();
    return 0;
}

// The client player's capacity; both arguments are ignored.
int WeightLimit(int, int) { return Me().m_wCapacity; }

// QRY_PLAYER_IS_MALE: 1 for the male player template and when there is no
// such character.
int IsMale(int, uint32_t id) {
    const KNpc* npc = id == 0 ? ClientNpc() : NpcOfId(id);
    if (!npc) return 1;
    // Any template other than the male one answers 0, even that of a character which is not a
    // player.
    return npc->m_nTemplateId == NPC_TEMPLATE_MALE ? 1 : 0;
}

// Clears kind, index and position only; other fields, such as nPlace, keep their values.
int EmptyObject(KUiObjectDesc* record, int) {
    if (auto* out = record) {
        out->nKind = out->nIndex = 0;
        out->nX = out->nY = 0;
    }
    return 0;
}
// The size is fixed, so the caller's record must have at least 160 bytes.
int Clear160(void* record, int) {
    if (record) std::memset(static_cast<char*>(record), 0, 160);
    return 0;
}
// As Clear160, for a record of at least 80 bytes.
int Clear80(void* record, int) {
    if (record) std::memset(static_cast<char*>(record), 0, 80);
    return 0;
}

// Answers 0 whether or not the record was filled; without a client character it is left untouched.
int RouteSkills(void* record, int route) {
    const int me = ClientNpcIndex();
    if (record && me) g_NpcSkillList(me).GetRouteSkills(static_cast<KUiRouteSkills*>(record), route);
    return 0;
}

// The list's fill method is a template argument, so each list becomes a function of its own that
// can be registered as a row. The answer is whatever that method returns.
template <int (KNpcSkillList::*Fill)(KUiShortcutSkills*) const>
int SkillList(void* record, int) {
    const int me = ClientNpcIndex();
    if (!record || !me) return 0;
    return (g_NpcSkillList(me).*Fill)(static_cast<KUiShortcutSkills*>(record));
}
// The second argument picks the list: nonzero the fight skills, 0 the skills for the right hand
// only.
int FightOrRightOnly(void* record, int fight) {
    return fight ? SkillList<&KNpcSkillList::GetFightSkills>(record, 0)
                 : SkillList<&KNpcSkillList::GetRightOnlySkills>(record, 0);
}

// QRY_NEARBY_PLAYERS / QRY_NEARBY_LIST_46: null array (or no room) counts.
int NearbyPlayers(void* record, int count) {
    // A negative count becomes 0 and a large one is cut to MAX_NPC, so the room passed on is never
    // below 0. A null array forces 0 whatever the count.
    const int room = record ? std::clamp(count, 0, static_cast<int>(MAX_NPC)) : 0;
    return NpcSet.GetPlayersInView(static_cast<KNpcViewEntry*>(record), room);
}
// Same rules for the array and its room as NearbyPlayers, with the other view query behind it.
int NearbyPlayersEx(void* record, int count) {
    const int room = record ? std::clamp(count, 0, static_cast<int>(MAX_NPC)) : 0;
    return NpcSet.GetPlayersInViewEx(static_cast<KNpcViewEntry*>(record), room);
}

// Three words: level, experience and the experience of the next level.
int Leadership(int32_t* record, int) {
    auto* out = record;
    if (!out) return 0;
    out[0] = Me().m_nLeadLevel;
    out[1] = Me().m_nLeadExp;
    out[2] = Me().m_nNextLeadExp;
    return 0;
}

// QRY_PLAYER_PAIR_54: the PK mode and side.
int PkPair(int32_t* first, int32_t* second) {
    // Each pointer may be null on its own; the answer is 1 even when both are.
    if (auto* out = first) *out = Me().m_cPK.GetMode();
    if (auto* out = second) *out = Me().m_cPK.GetSide();
    return 1;
}

// This and the next two turn a display switch of NpcSet into exactly 1 or 0.
int ShowNames(int, int) { return NpcSet.IsShowNames() ? 1 : 0; }
int ShowLifeBars(int, int) { return NpcSet.IsShowLifeBars() ? 1 : 0; }
int ShowFlag8(int, int) { return NpcSet.IsShowFlag8() ? 1 : 0; }

// The buffer must hold 32 bytes, as that size is passed on whatever the caller has.
int MapName(char* record, int mapId) {
    if (!record) return 0;
    return g_SubWorldSet.GetMapName(mapId, record, 32);
}

// 0 when there is no client character.
int ClientLevel(int, int) {
    const KNpc* npc = ClientNpc();
    return npc ? npc->m_nLevel : 0;
}

// QRY_IS_STATE_1/2: the stall state of the client player (-1) or of the
// character at an index.
template <int State>
int IsStallState(int who, int) {
    // Must come before the range check, which would turn -1 away.
    if (who == -1) return g_PlayerStall.State() == State ? 1 : 0;
    // Keeps the index inside g_Npc. This is a place in that array, not a server id as in
    // LifePercent.
    if (who < 0 || who >= MAX_NPC) return 0;
    return g_Npc[who].m_nStall == State ? 1 : 0;
}

// Eight words, seven of them task values found through the battle manager; word 4 is a temporary
// task value read directly.
int BattleReport(int32_t* record, int) {
    auto* out = record;
    if (!out) return 0;
    out[0] = TaskOfSetting(KBattleMgr::POINT);
    out[1] = TaskOfSetting(KBattleMgr::PLAYER_KILL);
    out[2] = TaskOfSetting(KBattleMgr::NPC_KILL);
    out[3] = TaskOfSetting(KBattleMgr::BE_KILLED);
    out[4] = Me().m_cTask.GetTempValue(4);
    out[5] = TaskOfSetting(KBattleMgr::MAX_SERIES);
    out[6] = TaskOfSetting(KBattleMgr::SNAP_FLAG);
    out[7] = TaskOfSetting(KBattleMgr::TOP);
    return 1;
}

// 0 also when there is no client character.
int FightMode(int, int) {
    const KNpc* npc = ClientNpc();
    return npc ? npc->m_nFightMode : 0;
}

// Without a client character the answer is 0, which can't be told from a direction of 0.
int Direction(int, int) {
    const KNpc* npc = ClientNpc();
    return npc ? npc->m_nDir : 0;
}

// QRY_PLAYER_BY_ID_FIELD: the name id of the territory of the character of a
// server id; 0.
int TerritoryNameId(uint32_t id, uint32_t* out) {
    const KNpc* npc = NpcOfId(id);
    // The result goes through out, as the return value is 0 in every case. A character without a
    // tag writes 0, but an unknown id leaves *out as it was.
    if (npc && out) *out = npc->m_szNameTag[0] ? g_FileName2Id(npc->m_szNameTag) : 0;
    return 0;
}

// An unknown id reads as 0 percent.
int LifePercent(uint32_t id, int) {
    const KNpc* npc = NpcOfId(id);
    return npc ? npc->GetLifePercent() : 0;
}

// QRY_TIME64: seconds of the server's clock, low word first.
int Time64(void* record, int) {
    auto* out = static_cast<uint32_t*>(record);
    if (!out) return 0;
    // The local clock is shifted by the stored difference to the server, in 64 bits so that the
    // high word is right.
    const int64_t now = static_cast<int64_t>(std::time(nullptr)) + g_ServerClock.difference;
    // A time of 0x100000005 is stored as 5, then 1.
    out[0] = static_cast<uint32_t>(now);
    out[1] = static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32);
    return 1;
}


}  // namespace

// Ties each query to its handler. The handlers are local to this file, so one without a row here
// can't be reached by a query.
void RegisterQueryShellRows() {
    RegisterShellRow<ShellRow::Query::PlayerBaseInfo, BaseInfo>();
    RegisterShellRow<ShellRow::Query::PlayerRuntimeAttrib, Vitals>();
    RegisterShellRow<ShellRow::Query::PlayerFightInfo, FightInfo>();
    RegisterShellRow<ShellRow::Query::ShortcutSkills, ShortcutSkills>();
    RegisterShellRow<ShellRow::Query::Query23, WeightLimit>();
    RegisterShellRow<ShellRow::Query::PlayerIsMale, IsMale>();
    RegisterShellRow<ShellRow::Query::EmptyObject, EmptyObject>();
    RegisterShellRow<ShellRow::Query::ClearRecord160, Clear160>();
    RegisterShellRow<ShellRow::Query::RouteSkills, RouteSkills>();
    RegisterShellRow<ShellRow::Query::ClearRecord80, Clear80>();
    // Both hands share SkillList and differ only in the fill method.
    RegisterShellRow<ShellRow::Query::LeftSkills, SkillList<&KNpcSkillList::GetLeftHandSkills>>();
    RegisterShellRow<ShellRow::Query::RightSkills, SkillList<&KNpcSkillList::GetRightHandSkills>>();
    RegisterShellRow<ShellRow::Query::SkillList, FightOrRightOnly>();
    RegisterShellRow<ShellRow::Query::NearbyPlayers, NearbyPlayers>();
    RegisterShellRow<ShellRow::Query::NearbyList46, NearbyPlayersEx>();
    RegisterShellRow<ShellRow::Query::Leadership, Leadership>();
    RegisterShellRow<ShellRow::Query::PlayerPair54, PkPair>();
    RegisterShellRow<ShellRow::Query::ShowNpcNames, ShowNames>();
    RegisterShellRow<ShellRow::Query::ShowLifeBars, ShowLifeBars>();
    RegisterShellRow<ShellRow::Query::NpcDisplayFlag, ShowFlag8>();
    RegisterShellRow<ShellRow::Query::MapName, MapName>();
    RegisterShellRow<ShellRow::Query::PlayerNpcValue, ClientLevel>();
    // The template argument is the stall state to compare with, so the two rows share one body.
    RegisterShellRow<ShellRow::Query::IsState1, IsStallState<1>>();
    RegisterShellRow<ShellRow::Query::IsState2, IsStallState<2>>();
    RegisterShellRow<ShellRow::Query::BattleReport, BattleReport>();
    RegisterShellRow<ShellRow::Query::PlayerNpcField74, FightMode>();
    RegisterShellRow<ShellRow::Query::PlayerNpcField96, Direction>();
    RegisterShellRow<ShellRow::Query::NpcLifePercent, LifePercent>();
    RegisterShellRow<ShellRow::Query::PlayerByIdField, TerritoryNameId>();
    RegisterShellRow<ShellRow::Query::Time64, Time64>();
}

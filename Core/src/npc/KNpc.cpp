// The character record: construction, initialisation, loading from
// templates, attributes and the small setters.
#include "npc/KNpc.h"

#include <cstring>

#include "core/KSysMsg.h"
#include "core/modules/IPartnerModule.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpcGold.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcResList.h"
#include "npc/KNpcSet.h"

// Each character's gold record names its own slot from the start.
KLazyTable<KNpc, MAX_NPC> g_Npc([](KNpc* npcs) {
    for (int i = 1; i < MAX_NPC; ++i) npcs[i].m_Gold.owner = i;
});

KNpc* g_GetNpc(int index) { return g_IsNpcIndex(index) ? &g_Npc[index] : nullptr; }

namespace {

// Copies at most size - 1 bytes and zeroes the rest of the buffer, so the text is terminated and
// nothing of a longer earlier text remains. A null text gives an empty string. The size must be at
// least 1.
void CopyText(char* out, size_t size, const char* text) {
    if (!text) {
        out[0] = 0;
        return;
    }
    size_t n = strnlen(text, size - 1);
    std::memcpy(out, text, n);
    std::memset(out + n, 0, size - n);
}

// Sums and percent bonuses in 64 bits, cut to the int32 range, so that
// hostile attribute values cannot overflow a total.
int32_t Clamp32(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); }

// Percent bonus truncated toward zero, in 64 bits.
int Bonus(int base, int percent) { return Clamp32(int64_t(base) * percent / 100); }

// total = base + base * percent / 100 + flat additions.
int AddValue(int32_t& base, int32_t& percent, int32_t& total, int db, int dp, int df) {
    // The old percent bonus is taken out of the total before base and percent change, then the new
    // one goes in. From base 100, percent 20 and total 120, adding 50, 10 and 5 leaves t = 100,
    // adds 45 + 50 + 5 and ends at 200. Calling again with the negated values restores 120, as
    // long as no value was clamped.
    int64_t t = int64_t(total) - Bonus(base, percent);
    base = Clamp32(int64_t(base) + db);
    percent = Clamp32(int64_t(percent) + dp);
    const int added = Clamp32(int64_t(Bonus(base, percent)) + db + df);
    total = Clamp32(t + added);
    // This is the new bonus plus the additions, not the change in the total: in the example above
    // it is 100 while the total rose by 80.
    return added;
}

// The same with a kept flat word that enters the total in tenths.
int AddSpeed(KNpcSpeed& s, int db, int dp, int df) {
    // The flat word is kept whole and divided only on its way into the total, so small additions
    // add up: one 5 contributes 0, a second makes it 10 and contributes 1. The old share must be
    // taken out before the word changes.
    int64_t t = int64_t(s.total) - Bonus(s.base, s.percent) - s.flat / 10;
    s.base = Clamp32(int64_t(s.base) + db);
    s.percent = Clamp32(int64_t(s.percent) + dp);
    s.flat = Clamp32(int64_t(s.flat) + df);
    const int added = Clamp32(int64_t(Bonus(s.base, s.percent)) + db + s.flat / 10);
    s.total = Clamp32(t + added);
    return added;
}

}  // namespace

KNpc::KNpc() : m_Res(this) {
    // Init reaches the way-point indices just through ClearWayPoints, so they are given values
    // before it runs.
    m_nWayRead = m_nWayWrite = -1;
    Init();
}

KNpc::~KNpc() { ClearSkillStates(); }

// Shared by the constructor and Reset. Setting m_dwID to 0 also matters to others: a missile
// effect that remembered this character's id no longer matches and stops following the slot.
void KNpc::Init() {
    // Everything but the members that own memory goes back to its first value.
    m_dwID = 0;
    m_nIndex = 0;
    m_nPlayerIndex = 0;
    m_nLevel = 0;
    m_nKind = 0;
    m_nSeries = 0;
    m_nCamp = m_nCurrentCamp = 0;
    m_nDoing = do_stand;
    m_nFrames = m_nFrame = 0;
    m_nHeight = 0;
    // A negative region means the character is placed nowhere; IsBlocked, for one, answers false
    // then.
    m_nRegion = -1;
    m_nSubWorld = 0;
    m_nCellX = m_nCellY = m_nFineX = m_nFineY = 0;
    m_nDestX = m_nDestY = 0;
    m_nHomeX = m_nHomeY = 0;
    m_nDir = 0;
    m_nDrawDir = 0;
    m_szTitle[0] = 0;
    m_wTitleId = 0;
    m_nTitleFrames = m_nTitleInterval = m_nTitleWidth = m_nTitleHeight = 0;
    m_TitleImage = KNpcInfoImage{};
    m_nTemplateId = 0;
    m_nFemale = 0;
    m_Look = KNpcLook{};
    m_nLookSerial = 0;
    m_nCorpseIdx = 0;
    // Only the id is cleared. The record's owner is set once when the table is built and must
    // survive, as nothing here would set it again.
    m_Gold.id = 0;
    m_nNewbieSupport = 0;
    for (auto& t : m_Timed) t = KNpcTimedSlot{};
    m_nActiveSkill = m_nAuraSkill = 0;
    m_nLifeBase = m_nLifePercent = m_nLifeMax = m_nLife = 0;
    m_nLifeReplenishBase = m_nLifeReplenish = 0;
    m_nLifeReplenishPercent = 100;
    m_nManaBase = m_nManaPercent = m_nMana = m_nManaMax = 0;
    m_nManaReplenishBase = m_nManaReplenish = 0;
    std::memset(m_WeaponDamage, 0, sizeof(m_WeaponDamage));
    std::memset(m_PoisonDamage, 0, sizeof(m_PoisonDamage));
    std::memset(m_PoisonMagic, 0, sizeof(m_PoisonMagic));
    m_AttackRating = m_Defence = m_ExDefence = KNpcValue{};
    m_WalkSpeed = m_RunSpeed = KNpcSpeed{};
    m_nRushLength = 32;
    m_Jump[0] = 12;
    m_Jump[1] = 12;
    m_Jump[2] = 40;
    m_AttackSpeed = m_CastSpeed = KNpcPair{};
    m_nAttackRange = 30;
    m_BasePair[0] = m_BasePair[1] = 0;
    std::memset(m_DamageReturn, 0, sizeof(m_DamageReturn));
    m_nDeadlyStrike = 0;
    std::memset(m_DeadlyStrikeWords, 0, sizeof(m_DeadlyStrikeWords));
    std::memset(m_MagicDeadlyStrike, 0, sizeof(m_MagicDeadlyStrike));
    std::memset(m_MagicDeadlyStrikeRes, 0, sizeof(m_MagicDeadlyStrikeRes));
    m_nMagicDeadlyStrikeEnhance = 0;
    std::memset(m_DeadlyStrikeReduction, 0, sizeof(m_DeadlyStrikeReduction));
    std::memset(m_Reductions, 0, sizeof(m_Reductions));
    m_nSeeHidden = 0;
    std::memset(m_Enhance, 0, sizeof(m_Enhance));
    m_nMinDamage = m_nMaxDamage = 0;
    std::memset(m_PhysicsDamage, 0, sizeof(m_PhysicsDamage));
    m_nStrengthDamage = m_nStrength = 0;
    m_nBlocking = m_nCastWait = m_nItemUseBlock = m_nJumpLock = 0;
    m_nCastX = m_nCastY = 0;
    m_nRushBonus = m_nRushState = 0;
    m_nClientOnly = 0;
    m_nRushCounter = 0;
    m_nFightMode = 0;
    m_pPartnerCtrl = nullptr;
    m_nAttackTarget = m_nFollowTarget = 0;
    std::memset(m_SkillReflect, 0, sizeof(m_SkillReflect));
    m_uSpecialMask = 0;
    for (auto& s : m_Special) s = KSpecialState{};
    for (auto& k : m_DamageKinds) k = KNpcDamageKind{};
    m_nHide = 0;
    m_nChildCounter = 0;
    m_nTransformed = m_nPendingTransform = m_nTransformFlags = 0;
    m_nIgnoreExDefence = 0;
    m_nHideAll = 0;
    m_nDamageInflate = m_nDamageDeflate = 0;
    m_nSkillCostPool = 0;
    m_nTeamMember = 0;
    m_uLastSync = 0;
    m_nChangeCounter = 0;
    m_nSceneWord1 = 0;
    m_nSceneWord2 = -1;
    m_nRegionId = 0;
    m_nResAction = act_stand;
    std::memset(m_szChat, 0, sizeof(m_szChat));
    m_nChatLength = 0;
    m_nChatLines = m_nChatWidest = 0;
    m_AI.Reset();
    m_FlyChars.clear();
    m_nRelationId1 = 0;
    m_uRelationId2 = 0;
    m_uChatStart = 0;
    m_uHeadTextStart = 0;
    m_uHeadTextTime = 20000;
    m_nMenuState = 0;
    m_dwPlayerId = 0;
    m_nAlpha = 255;
    m_nMapX = m_nMapY = 0;
    m_nGuildFlag = 0;
    m_dwGuildId = 0;
    m_nNameColor = -1;
    m_szNameTag[0] = m_szBracketTag[0] = 0;
    m_nStall = m_nPkMode = m_nStatusFlag = 0;
    std::memset(m_PlayerValues, 0, sizeof(m_PlayerValues));
    m_nPendingSkill = 0;
    m_PendingLevel[0] = m_PendingLevel[1] = 0;
    std::memset(m_szName, 0, sizeof(m_szName));
    std::memset(m_szDisplayName, 0, sizeof(m_szDisplayName));
    m_uLastActivate = 0xFFFFFFFFu;
    m_uAge = 0;
    m_nDeathFrames = m_nStandFrames = m_nHurtFrames = m_nAttackFrames = m_nCastFrames = 0;
    m_nWalkFrames = m_nRunFrames = m_nStand1Frames = m_nSitFrames = 0;
    m_nFrameWord1 = 100;
    m_nFrameWord2 = 40;
    m_nJumpFrames = m_nJumpDir = 0;
    m_Command = KNpcCommandRec{};
    m_nReady = 1;
    m_nAlive = 1;
    m_nRideLook = 0;
    m_nAutoTarget = 0;
    m_nLastAttacker = 0;
    m_nBossMark = 0;
    m_nProtected = 0;
    m_uSyncFlags = 0;
    m_nRemovePosted = 0;
    m_nNameInfo = 0;
    m_nBloodType = 0;
    m_nTradeLock = 0;
    m_nTeamValue = 0;
    m_nSpeedOverride = 0;
    m_nHurtDX = m_nHurtDY = 0;
    m_Path = PathStep{};
    ClearWayPoints();
    m_nWayArrival = 0;

    m_EquipLooks.clear();
    // SetEquipItem looks an entry up and gives up when there is none, so the map must not be left
    // empty here.
    m_EquipLooks[0] = KNpcLook{};
    ClearSkillStates();
    m_Res.SetActionFlag(0);
}

void KNpc::Reset() {
    // The slot is worked out from the object's address, not from m_nIndex. A character that is not
    // an element of the table gets a negative index and skips the call.
    if (const long index = g_Npc.IndexOf(this); index >= 0) g_Modules.skills->ClearSkillList(int(index));
    Init();
    m_Res.Reset();
}

// Makes a character from a template id. Returns 0 when the template cannot be loaded; the path and
// the AI setting have been reset by then.
int KNpc::Load(int templateId, int level, int series) {
    m_Path = PathStep{};
    // Templates carry no AI values: the AI starts from an empty setting.
    m_AI.Setup(KNpcAISetting{});
    // The two player templates do not go through LoadTemplate: their frame counts are fixed here,
    // and SetLevel raises a level below 1, where LoadTemplate refuses it.
    if (templateId == NPC_TEMPLATE_MALE || templateId == NPC_TEMPLATE_FEMALE) {
        m_nTemplateId = templateId;
        m_Look.lookTemplate = templateId;
        SetLevel(level);
        SetSeries(series);
        m_nStandFrames = 18;
        m_nRunFrames = 14;
        m_nWalkFrames = 12;
        m_nAttackFrames = 18;
        m_nCastFrames = 18;
        m_nHurtFrames = 18;
        m_nDeathFrames = 15;
        m_nFrameWord1 = 100;
        m_Jump[0] = 12;
        m_Jump[1] = 12;
        m_Jump[2] = 40;
        m_nFrameWord2 = 40;
        m_nNameInfo = 0;
        m_nBloodType = 0;
    } else if (!LoadTemplate(templateId, level, series)) {
        return 0;
    }
    // The resource name depends on template and series, so both have to be set by now. Without a
    // name the resource is left as it was.
    const char* res = NpcSet.GetResName(m_nTemplateId, m_nSeries);
    if (res) m_Res.Init(res, g_NpcResList);
    m_nCurrentCamp = m_nCamp;
    DoStand();
    return 1;
}

int KNpc::LoadTemplate(int templateId, int level, int series) {
    // A bad template id or level is refused, while a bad series becomes 0 and a level that is too
    // high is cut to the maximum. Nothing is written before the template has been found, so a
    // failure leaves the fields untouched.
    if (templateId < 0 || templateId > NPC_MAX_TEMPLATE || level <= 0) return 0;
    if (series < 0 || series >= NPC_SERIES_NUM) series = 0;
    if (level > NPC_MAX_LEVEL) level = NPC_MAX_LEVEL;
    KNpcTemplate* t = NpcSet.GetTemplate(templateId, series, level);
    if (!t) return 0;
    CopyText(m_szName, sizeof(m_szName), t->m_szName);
    m_nTemplateId = templateId;
    SetKind(t->m_nKind);
    SetCamp(t->m_nCamp);
    m_nSeries = series;
    m_nLevel = level;
    m_nClientOnly = t->m_nClientOnly;
    m_nCorpseIdx = t->m_nCorpseIdx;
    m_nDeathFrames = t->m_nDeathFrame;
    m_nWalkFrames = t->m_nWalkFrame;
    m_nRunFrames = t->m_nRunFrame;
    m_nHurtFrames = t->m_nHurtFrame;
    m_nStandFrames = t->m_nStandFrame;
    m_nStand1Frames = t->m_nStandFrame1;
    m_nAttackFrames = t->m_nAttackSpeed;
    m_nCastFrames = t->m_nCastSpeed;
    // From here on the template fills base values; the working totals are derived from them by
    // RestoreAfterRevive at the end.
    m_WalkSpeed.base = t->m_nWalkSpeed;
    m_RunSpeed.base = t->m_nRunSpeed;
    m_nLifeBase = t->m_nLife;
    m_AttackRating.base = t->m_nAttackRating;
    m_Defence.base = t->m_nDefence;
    m_ExDefence.base = t->m_nExDefence;
    m_nMinDamage = t->m_nMinDamage;
    m_nMaxDamage = t->m_nMaxDamage;
    m_nNameInfo = t->m_nNameInfoType;
    m_nNameColor = t->m_nNameColor;
    m_nBloodType = t->m_nBloodType;
    // The order is helmet, armour, weapon, a part that templates leave at -1, and horse. The five
    // parts share the template's one colour.
    const int parts[5] = {t->m_nHelmType, t->m_nArmorType, t->m_nWeaponType, -1, t->m_nHorseType};
    for (int p = 0; p < 5; ++p) {
        m_Look.parts[0][p][0] = parts[p];
        m_Look.parts[0][p][1] = t->m_nNpcColor;
    }
    m_nRideLook = t->m_nRideHorse;
    // While a changed look is in force its template id is kept.
    if (!m_Look.changeActive) m_Look.lookTemplate = templateId;
    // This must come after the bases are filled, since it copies them into the totals, life and
    // mana.
    RestoreAfterRevive();
    return 1;
}

// Rebuilds the values in play from their bases, for a fresh template as well as after a revival.
// The order counts: states come off, totals return to the bases, the elite speeds are added, and
// the states that stayed are applied last.
void KNpc::RestoreAfterRevive() {
    m_nCurrentCamp = m_nCamp;
    if (IsClientPlayer()) g_Modules.partners->SyncPartners(*this);
    m_nActiveSkill = 0;
    m_nAuraSkill = 0;
    // Permanent states go too; protected ones stay.
    std::vector<int> kept;
    // States are removed before the totals are rebuilt, so whatever their removal takes off the
    // old totals is overwritten below. The ids of those that stay are collected for the loop near
    // the end.
    RemoveStates(1, 0, -1, 0, 1, &kept);
    m_nAutoTarget = 0;
    m_AI.ClearTargets();
    // Life and mana come back full, with the maximum equal to the plain base.
    m_nLifeMax = m_nLife = m_nLifeBase;
    m_nLifeReplenish = m_nLifeReplenishBase;
    m_nMana = m_nManaMax = m_nManaBase;
    m_nManaReplenish = m_nManaReplenishBase;
    m_nBlocking = m_nTradeLock = m_nCastWait = m_nItemUseBlock = 0;
    m_nJumpLock = 1;
    m_nLifeReplenishPercent = 100;
    std::memset(m_WeaponDamage, 0, sizeof(m_WeaponDamage));
    std::memset(m_PhysicsDamage, 0, sizeof(m_PhysicsDamage));
    std::memset(m_PoisonDamage, 0, sizeof(m_PoisonDamage));
    std::memset(m_PoisonMagic, 0, sizeof(m_PoisonMagic));
    m_AttackRating.total = m_AttackRating.base;
    m_Defence.total = m_Defence.base;
    m_ExDefence.total = m_ExDefence.base;
    m_WalkSpeed.total = m_WalkSpeed.base;
    m_RunSpeed.total = m_RunSpeed.base;
    m_AttackSpeed.total = m_AttackSpeed.base;
    m_CastSpeed.total = m_CastSpeed.base;
    m_BasePair[1] = m_BasePair[0];
    m_nNewbieSupport = 0;
    // The slow-missile flag (5) and the word after it (6) stay.
    for (int i = 0; i < 14; ++i)
        if (i != 5 && i != 6) m_DamageReturn[i] = 0;
    m_nDeadlyStrike = 0;
    std::memset(m_DeadlyStrikeWords, 0, sizeof(m_DeadlyStrikeWords));
    std::memset(m_MagicDeadlyStrike, 0, sizeof(m_MagicDeadlyStrike));
    std::memset(m_MagicDeadlyStrikeRes, 0, sizeof(m_MagicDeadlyStrikeRes));
    m_nMagicDeadlyStrikeEnhance = 0;
    std::memset(m_DeadlyStrikeReduction, 0, sizeof(m_DeadlyStrikeReduction));
    std::memset(m_Reductions, 0, sizeof(m_Reductions));
    m_nSeeHidden = 0;
    std::memset(m_Enhance, 0, sizeof(m_Enhance));
    std::memset(m_SkillReflect, 0, sizeof(m_SkillReflect));
    m_nHide = 0;
    m_nIgnoreExDefence = 0;
    m_nDamageInflate = m_nDamageDeflate = 0;
    m_nSkillCostPool = 0;
    // Resistances return to their bases, while damage, magic and the ignored resistance have no
    // base and start from 0.
    for (auto& k : m_DamageKinds) {
        k.res = k.resBase;
        k.resMax = k.resMaxBase;
        k.damage = k.magic = 0;
        k.ignoreRes = 0;
        k.last = 100;
    }
    // The elite template's speeds were part of the totals just rebuilt.
    if (const KNpcGoldTemplate* g = g_GetGoldTemplate(m_Gold.id)) {
        m_WalkSpeed.total += g->walkSpeed;
        m_RunSpeed.total += g->runSpeed;
        m_AttackSpeed.total += g->attackSpeed;
        m_CastSpeed.total += g->castSpeed;
    }
    // So were the attributes of the states that stayed: they go on again, or
    // their end would take off what is no longer there.
    for (int id : kept) {
        const KStateNode& s = m_SkillStates[id];
        // A paused state is left out here: its attributes are not put into the new totals.
        if (!s.paused) ApplyAttribList(s.caster, id, s.attribs, 0);
    }
    ResetTempValues();
    m_uSpecialMask = 0;
    for (auto& s : m_Special) s.value = 0;
    // States may have gone, so the buff bar is told, but just for the character this client plays.
    if (IsClientPlayer()) g_NpcLink().Tell().BuffBar(0, 0);
}

void KNpc::ResetTempValues() {
    for (auto& t : m_Timed) t = KNpcTimedSlot{};
}

// ---------------------------------------------------------------- setters

void KNpc::SetKind(int kind) { m_nKind = (kind >= 0 && kind < kind_num) ? kind : kind_normal; }

// A series out of range becomes 0 instead of being refused, so m_nSeries remains usable as an
// index below NPC_SERIES_NUM.
void KNpc::SetSeries(int series) { m_nSeries = (series >= 0 && series < NPC_SERIES_NUM) ? series : 0; }

void KNpc::SetLevel(int level) { m_nLevel = level < 1 ? 1 : (level > NPC_MAX_LEVEL ? NPC_MAX_LEVEL : level); }

// Changes the lasting camp and leaves m_nCurrentCamp alone; Load and RestoreAfterRevive copy it
// over. Partners are brought in step when this is the client's own character.
void KNpc::SetCamp(int camp) {
    m_nCamp = (camp >= 0 && camp < NPC_CAMP_NUM) ? camp : 0;
    if (IsClientPlayer()) g_Modules.partners->SyncPartners(*this);
}

// A change made here lasts until the next RestoreAfterRevive, which returns to m_nCamp.
void KNpc::SetCurrentCamp(int camp) {
    m_nCurrentCamp = (camp >= 0 && camp < NPC_CAMP_NUM) ? camp : 0;
    if (IsClientPlayer()) g_Modules.partners->SyncPartners(*this);
}

void KNpc::SetFightMode(int mode) {
    m_nFightMode = mode ? 1 : 0;
    if (IsClientPlayer()) g_Modules.partners->SyncPartners(*this);
}

// Takes 0..63 and refuses other values without wrapping: 64 returns 0 and the old direction stays.
int KNpc::SetDirection(int dir) {
    if (dir < 0 || dir >= 64) return 0;
    m_nDir = dir;
    return 1;
}

// Unlike LoadTemplate, this also takes the player templates, and it keeps m_nFemale in step with
// the id. The look is not touched.
void KNpc::SetTemplateId(int templateId) {
    if (templateId < NPC_TEMPLATE_FEMALE || templateId > NPC_MAX_TEMPLATE) return;
    m_nTemplateId = templateId;
    m_nFemale = templateId == NPC_TEMPLATE_FEMALE ? 1 : 0;
}

void KNpc::SetName(const char* name) { CopyText(m_szName, sizeof(m_szName), name); }
void KNpc::SetDisplayName(const char* name) { CopyText(m_szDisplayName, sizeof(m_szDisplayName), name); }
void KNpc::SetTitleText(const char* text) { CopyText(m_szTitle, sizeof(m_szTitle), text); }

// The maximum is held at 0 or above, but the current value is stored as given. It may exceed the
// maximum, and GetLifePercent then returns more than 100.
void KNpc::SetLife(int current, int maximum) {
    m_nLifeMax = maximum < 0 ? 0 : maximum;
    m_nLife = current;
}

void KNpc::SetMana(int current, int maximum) {
    m_nManaMax = maximum < 0 ? 0 : maximum;
    m_nMana = current;
}

void KNpc::SetSyncFlags(uint32_t flags) {
    m_uSyncFlags = flags;
    // Bit 2 of the flags tells whether another character is transformed; the client's own
    // character keeps the value it has.
    if (!IsClientPlayer()) m_nTransformed = (flags & 4) ? 1 : 0;
}

void KNpc::SetMenuState(int state, const char* text, int length) {
    // An unknown state is dropped together with its text, so the record and the resource keep
    // showing the same state.
    if (state < 0 || state > 7) return;
    m_nMenuState = state;
    m_Res.SetMenuStateAndText(state, text, length);
}

void KNpc::SetPkMode(int mode) {
    if (mode >= 0 && mode <= 3) m_nPkMode = mode;
}

// ---------------------------------------------------------------- attributes

int KNpc::AddMaxLife(int b, int p, int f) { return AddValue(m_nLifeBase, m_nLifePercent, m_nLifeMax, b, p, f); }
int KNpc::AddMaxMana(int b, int p, int f) { return AddValue(m_nManaBase, m_nManaPercent, m_nManaMax, b, p, f); }
int KNpc::AddAttackRating(int b, int p, int f) {
    return AddValue(m_AttackRating.base, m_AttackRating.percent, m_AttackRating.total, b, p, f);
}
int KNpc::AddDefense(int b, int p, int f) { return AddValue(m_Defence.base, m_Defence.percent, m_Defence.total, b, p, f); }
int KNpc::AddExDefence(int b, int p, int f) {
    return AddValue(m_ExDefence.base, m_ExDefence.percent, m_ExDefence.total, b, p, f);
}
int KNpc::AddWalkSpeed(int b, int p, int f) { return AddSpeed(m_WalkSpeed, b, p, f); }
int KNpc::AddRunSpeed(int b, int p, int f) { return AddSpeed(m_RunSpeed, b, p, f); }

// The add methods of this group take negative values too and return the new sum. An index out of
// range changes nothing and returns 0.
int KNpc::AddMagicDeadlyStrike(int series, int value) {
    if (series < 0 || series >= NPC_SERIES_NUM) return 0;
    return m_MagicDeadlyStrike[series] = Clamp32(int64_t(m_MagicDeadlyStrike[series]) + value);
}
int KNpc::AddMagicDeadlyStrikeRes(int index, int value) {
    if (index < 0 || index >= NPC_SERIES_NUM) return 0;
    return m_MagicDeadlyStrikeRes[index] = Clamp32(int64_t(m_MagicDeadlyStrikeRes[index]) + value);
}
int KNpc::AddDeadlyStrikeReduction(int index, int value) {
    if (index < 0 || index >= NPC_SERIES_NUM) return 0;
    return m_DeadlyStrikeReduction[index] = Clamp32(int64_t(m_DeadlyStrikeReduction[index]) + value);
}
// Reads the array that AddMagicDeadlyStrike fills, by the same series index.
int KNpc::GetSeriesDeadlyStrike(int index) const {
    return (index >= 0 && index < NPC_SERIES_NUM) ? m_MagicDeadlyStrike[index] : 0;
}
int KNpc::GetDeadlyStrikeReduction(int index) const {
    return (index >= 0 && index < NPC_SERIES_NUM) ? m_DeadlyStrikeReduction[index] : 0;
}

int KNpc::GetLifePercent() const {
    // Avoids dividing by zero: a character whose maximum is not known counts as being at full
    // life.
    if (m_nLifeMax == 0) return 100;
    // Calculated in double so that a large life times 100 cannot overflow; the result is cut, so 1
    // of 3 gives 33.
    return int(double(m_nLife) * 100.0 / double(m_nLifeMax));
}

// The test for an index above 0 keeps an unplaced record, whose index is 0, from matching when the
// client has no character yet.
bool KNpc::IsClientPlayer() const { return m_nIndex > 0 && m_nIndex == g_NpcLink().GetClientNpc(); }

bool KNpc::IsBlocked() const {
    // Four conditions must hold together: the character lives, stands in a region, has bit 3 of
    // the special mask set and cannot act.
    return !IsDead() && m_nRegion >= 0 && (m_uSpecialMask & (1u << 3)) != 0 && !CanAct();
}

int KNpc::GetHeadHeight() const {
    int h = m_Res.GetHeight() + m_nHeight;
    // Just the two player looks are corrected for posture. From a height of 120, sitting gives 80
    // and riding gives 158; with both at once the corrections add up to 118.
    if (m_Look.lookTemplate == NPC_TEMPLATE_MALE || m_Look.lookTemplate == NPC_TEMPLATE_FEMALE) {
        if (m_nDoing == do_sit) h -= 40;
        if (m_nRideLook) h += 38;
    }
    return h;
}

// Loads ahead what a draw will read, without changing anything. Stage 0 fetches the record and the
// resource's head, any other stage the animations.
void KNpc::PrefetchDrawing(int stage) const {
    if (stage != 0) {
        m_Res.PrefetchAnims();
        return;
    }
    // The start of the record up to the look's template, line by line.
    const char* from = reinterpret_cast<const char*>(this);
    const char* to = reinterpret_cast<const char*>(&m_Look.lookTemplate);
    for (const char* p = from; p <= to; p += 64) __builtin_prefetch(p, 0, 2);
    // The steps start at the record, which need not begin on a cache line, so the last one can
    // stop short of the line holding the final field. Starting 32 bytes into a line with the field
    // 100 bytes on, the loop touches two lines and the field lies in the third.
    __builtin_prefetch(to, 0, 2);
    m_Res.PrefetchHead();
}

// Builds on stage 0 of the drawing and adds the fields that a tick reads. A field newly used in
// each tick can be added to this list; leaving it out costs time, not correctness.
void KNpc::PrefetchActivation() const {
    PrefetchDrawing(0);
    m_Res.PrefetchPlace();
    __builtin_prefetch(&m_pPartnerCtrl, 0, 2);
    __builtin_prefetch(&m_uSpecialMask, 0, 2);
    __builtin_prefetch(&m_nPendingTransform, 0, 2);
    __builtin_prefetch(&m_uLastSync, 0, 2);
    __builtin_prefetch(&m_uChatStart, 0, 2);
    __builtin_prefetch(&m_uHeadTextTime, 0, 2);
    // The states, the world and the destination, the speeds, the blocking
    // counters and the way points (a walk reads them every tick), and the
    // action handed to the resource.
    __builtin_prefetch(&m_SkillStates, 0, 2);
    __builtin_prefetch(&m_nSubWorld, 0, 2);
    __builtin_prefetch(&m_nDestY, 0, 2);
    __builtin_prefetch(&m_WalkSpeed, 0, 2);
    __builtin_prefetch(&m_RunSpeed, 0, 2);
    __builtin_prefetch(&m_nBlocking, 0, 2);
    __builtin_prefetch(&m_nRushBonus, 0, 2);
    __builtin_prefetch(&m_nWayRead, 0, 2);
    __builtin_prefetch(&m_nResAction, 0, 2);
    // The thinking, the tick's counters and the command, to the record's end.
    const char* from = reinterpret_cast<const char*>(&m_AI);
    // Points to the record's last byte, so the range does not run into the next character.
    const char* to = reinterpret_cast<const char*>(this + 1) - 1;
    for (const char* p = from; p <= to; p += 64) __builtin_prefetch(p, 0, 2);
    __builtin_prefetch(to, 0, 2);
}

// Tells whether a cost can be paid and takes it unless checkOnly is set. For characters other than
// the client's own the answer is 1 and nothing is taken. Kind 0 means mana and kind 2 life; other
// kinds return 0 without a message.
int KNpc::CheckCost(int kind, int amount, int checkOnly) {
    if (!IsClientPlayer()) return 1;
    int* value = kind == 0 ? &m_nMana : (kind == 2 ? &m_nLife : nullptr);
    if (!value) return 0;
    // An exact match is enough, so paying can bring the value down to 0.
    if (*value >= amount) {
        if (!checkOnly) *value -= amount;
        return 1;
    }
    // A plain system message: the record with the TCVN3 text.
    KSysMsgRecord rec;
    // The record is zeroed first, so the fields not set here are sent as 0.
    std::memset(&rec, 0, sizeof rec);
    CopyText(rec.text, sizeof rec.text,
             kind == 0 ? "N\xE9i l\xF9" "c kh\xABng \xAE\xF1!" : "Sinh l\xF9" "c kh\xABng \xAE\xF1!");
    g_NpcLink().Tell().SystemMessage(&rec, nullptr);
    return 0;
}

int KNpc::SetActiveSkill(int skillId) {
    ISkillModule& skills = *g_Modules.skills;
    const int level = skills.GetSkillLevel(*this, skillId);
    // A skill the character does not have at level 1 or above is refused, and the active skill and
    // range stay as they were.
    if (skillId <= 0 || level <= 0) return 0;
    m_nActiveSkill = skillId;
    // The present range is handed in along with skill and level, so the result may depend on the
    // range set before.
    m_nAttackRange = skills.GetSkillRange(m_nAttackRange, skillId, level);
    return 1;
}

// Records one equipment part in the stored look; place is 0..4, in the part order used by
// LoadTemplate. Returns 0 when the place is out of range or no stored look exists under the
// current key.
int KNpc::SetEquipItem(int place, int value1, int value2) {
    if (place < 0 || place > 4) return 0;
    auto it = m_EquipLooks.find(NpcSet.GetLookSetKey(0));
    if (it == m_EquipLooks.end()) return 0;
    KNpcLook& look = it->second;
    look.lookTemplate = m_nTemplateId;
    look.parts[0][place][0] = value1;
    look.parts[0][place][1] = value2;
    look.parts[1][place][0] = 0;
    look.parts[1][place][1] = 0;
    // During a changed look just the stored one is updated, so new equipment does not show through
    // the change.
    if (!m_Look.changeActive) m_Look = look;
    return 1;
}

// Puts another look on the character and has the resource load it. Kind 1 leaves the change in
// force, which holds off SetEquipItem; kind 0 makes the look an ordinary one that the next
// equipment change may replace.
int KNpc::ChangeFeature(const KNpcLook& in, int changeKind) {
    if (changeKind != 0 && changeKind != 1) return 0;
    m_Look.mode = in.mode;
    m_Look.value1 = in.value1;
    m_Look.value2 = in.value2;
    m_Look.lookTemplate = in.lookTemplate;
    m_Look.changeActive = 1;
    const bool player = in.lookTemplate == NPC_TEMPLATE_MALE || in.lookTemplate == NPC_TEMPLATE_FEMALE;
    // The record's five resource values arrive in set 0 of the given block.
    for (int p = 0; p < 5; ++p) m_Look.parts[0][p][0] = player ? in.parts[0][p][0] : 0;
    const char* res = NpcSet.GetResName(in.lookTemplate, m_nSeries);
    if (!res) return 0;
    m_Res.ChangeType(res, m_Look.parts[0][0][0], m_Look.parts[0][1][0], m_Look.parts[0][2][0],
                     m_Look.parts[0][3][0], m_Look.parts[0][4][0]);
    if (changeKind == 0) m_Look.changeActive = 0;
    return 1;
}

void KNpc::SetGoldTemplate(int id) {
    // Setting the same id again ends here, so the speeds are not taken off and added a second time
    // for nothing.
    if (id < 0 || id == m_Gold.id) return;
    // The old template's share has to leave the totals before the id changes, since the id is the
    // sole record of what was added. With a walk total of 12, an old share of 2 and a new one of
    // 5, the total goes to 10 and then 15.
    if (const KNpcGoldTemplate* old = g_GetGoldTemplate(m_Gold.id)) {
        m_WalkSpeed.total -= old->walkSpeed;
        m_RunSpeed.total -= old->runSpeed;
        m_AttackSpeed.total -= old->attackSpeed;
        m_CastSpeed.total -= old->castSpeed;
    }
    m_Gold.id = id;
    if (const KNpcGoldTemplate* t = g_GetGoldTemplate(id)) {
        m_WalkSpeed.total += t->walkSpeed;
        m_RunSpeed.total += t->runSpeed;
        m_AttackSpeed.total += t->attackSpeed;
        m_CastSpeed.total += t->castSpeed;
    }
}

// ---------------------------------------------------------------- states

void KNpc::AddSkillState(int skillId, int level, int time, int effectId) {
    if (skillId <= 0) return;
    // An existing state of the same skill is reused: level, time and effect are replaced and its
    // attribute list stays. This method does not apply attributes to the totals.
    KStateNode& n = m_SkillStates[skillId];
    n.skillId = skillId;
    n.level = level;
    n.time = time;
    n.effectId = effectId;
}

void KNpc::RemoveSkillState(int skillId) {
    if (skillId < 1 || skillId > 1999) return;
    auto it = m_SkillStates.find(skillId);
    if (it == m_SkillStates.end()) return;
    // The state is taken off while its node still exists; after the erase the reference would be
    // dangling.
    TakeOffState(it->second);
    m_SkillStates.erase(it);
    if (IsClientPlayer()) g_NpcLink().Tell().BuffBar(0, 0);
}

// Drops states and effects without taking their attributes off the totals. That suits its callers
// here: Init resets the totals itself and the destructor ends the record. To end a single state
// use RemoveSkillState.
void KNpc::ClearSkillStates() {
    m_SkillStates.clear();
    m_StateEffects.clear();
}

void KNpc::SetStateEffect(int effectId, int time, int value, int priority) {
    if (effectId <= 0) return;
    // One node is kept per effect id, so setting an effect again replaces its time, value and
    // priority, even when the new priority is lower.
    KStateGraphicsNode& e = m_StateEffects[effectId];
    e.effectId = effectId;
    e.time = time;
    e.value = value;
    e.priority = priority;
}

// Copies what the resource needs into one argument block. The head height is worked out at this
// moment because it depends on the current action and on riding.
void KNpc::Draw(int x, int y, int displayClass, int /*flags*/) {
    KNpcDrawArgs a;
    a.index = m_nIndex;
    a.dir64 = m_nDir;
    a.x = x;
    a.y = y;
    a.height = m_nHeight;
    a.doingFrames = m_nFrames;
    a.doingFrame = m_nFrame;
    a.displayClass = displayClass;
    a.headHeight = GetHeadHeight();
    m_Res.Draw(a);
}

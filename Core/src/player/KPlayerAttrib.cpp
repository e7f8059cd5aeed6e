// The player's attributes, experience, levels, leadership and carrying
// capacity: how the server's values reach the player and its character.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/modules/IItemModule.h"
#include "npc/Npc.h"
#include "player/KPlayer.h"
#include "player/KPlayerSetting.h"

namespace {

// The numbers are the indexes into m_BaseAttrib and m_CurAttrib and also the selectors of
// OnAttributeSync, so the order cannot change alone.
constexpr int kStrength = 0, kDexterity = 1, kVitality = 2, kEnergy = 3;
constexpr int kMoneyLimit = 2000000000;

// Stops at the ends of 16 bits instead of wrapping: 65530 + 10 gives 65535, and 5 - 8 gives 0.
uint16_t NewValue(int current, int a) { return static_cast<uint16_t>(std::clamp(current + a, 0, 0xFFFF)); }

// trunc(value x factor) in single precision.
int Scaled(int value, float factor) { return static_cast<int>(static_cast<float>(value) * factor); }

// Subtracts two truncated totals instead of scaling the step, so rounding does not add up over
// many small changes. With factor 1.5, going 0 to 1 to 2 yields 1 and then 2, the same 3 as one
// step of 2; scaling each step of 1 would yield only 2.
int Difference(int newValue, int oldValue, float factor) { return Scaled(newValue, factor) - Scaled(oldValue, factor); }

}  // namespace

// The damage is set outright from the new total, so no old value is needed here, unlike in the
// three methods below. The attribute itself changes even while no character is bound.
int KPlayer::ApplyStrength(int a) {
    if (a == 0) return 0;
    const uint16_t v = NewValue(m_CurAttrib[kStrength], a);
    m_CurAttrib[kStrength] = v;
    if (KNpc* npc = g_GetNpc(m_nIndex)) {
        npc->m_nStrengthDamage = Scaled(v, g_PlayerSetting.GetFactor(npc->m_nSeries, KBaseValueRow::PHYSIC_DAMAGE_STR));
        npc->m_nStrength = v;
    }
    return 1;
}

// Attack rating and defense are running sums on the character, so they receive only the difference
// between the old and the new dexterity.
int KPlayer::ApplyDexterity(int a) {
    if (a == 0) return 0;
    const int old = m_CurAttrib[kDexterity];
    const uint16_t v = NewValue(old, a);
    if (KNpc* npc = g_GetNpc(m_nIndex)) {
        const int series = npc->m_nSeries;
        npc->AddAttackRating(Difference(v, old, g_PlayerSetting.GetFactor(series, KBaseValueRow::ATTACK_RATE_DEX)), 0, 0);
        npc->AddDefense(Difference(v, old, g_PlayerSetting.GetFactor(series, KBaseValueRow::EVADE_DEX)), 0, 0);
    }
    m_CurAttrib[kDexterity] = v;
    return 1;
}

int KPlayer::ApplyVitality(int a) {
    if (a == 0) return 0;
    const int old = m_CurAttrib[kVitality];
    const uint16_t v = NewValue(old, a);
    if (KNpc* npc = g_GetNpc(m_nIndex))
        npc->AddMaxLife(Difference(v, old, g_PlayerSetting.GetFactor(npc->m_nSeries, KBaseValueRow::LIFE_VIT)), 0, 0);
    m_CurAttrib[kVitality] = v;
    return 1;
}

int KPlayer::ApplyEnergy(int a) {
    if (a == 0) return 0;
    const int old = m_CurAttrib[kEnergy];
    const uint16_t v = NewValue(old, a);
    if (KNpc* npc = g_GetNpc(m_nIndex)) {
        const int series = npc->m_nSeries;
        npc->AddMaxMana(Difference(v, old, g_PlayerSetting.GetFactor(series, KBaseValueRow::MANA_ENG)), 0, 0);
        const int deadly = Difference(v, old, g_PlayerSetting.GetFactor(series, KBaseValueRow::MAGIC_DEADLY_ENG));
        // Adds the same difference to the deadly strike of every index 1 to 5, not just that of
        // the character's own series.
        for (int s = 1; s <= 5; ++s) npc->AddMagicDeadlyStrike(s, deadly);
    }
    m_CurAttrib[kEnergy] = v;
    return 1;
}

namespace {

// Raises the base, lets the matching Apply method move the current value and the character, then
// counts the change. A step of 5 takes base 20 to 25 and a current value of 30, with its 10 of
// bonuses, to 35.
int AddInvested(KPlayer& p, int which, int a, int (KPlayer::*apply)(int)) {
    if (a == 0) return 0;
    p.m_BaseAttrib[which] = static_cast<uint16_t>(p.m_BaseAttrib[which] + a);
    (p.*apply)(a);
    p.AddAttributeSum(a);
    return 1;
}

}  // namespace

int KPlayer::AddStrength(int a) { return AddInvested(*this, kStrength, a, &KPlayer::ApplyStrength); }
int KPlayer::AddDexterity(int a) { return AddInvested(*this, kDexterity, a, &KPlayer::ApplyDexterity); }
int KPlayer::AddVitality(int a) { return AddInvested(*this, kVitality, a, &KPlayer::ApplyVitality); }
int KPlayer::AddEnergy(int a) { return AddInvested(*this, kEnergy, a, &KPlayer::ApplyEnergy); }

void KPlayer::AddAttributeSum(int a) {
    if (a == 0) return;
    // Summed in 64 bits so that the addition cannot overflow before the clamp; negative changes
    // lower the total, down to 0.
    const int64_t total = int64_t{m_nAttribChangeTotal} + a;
    m_nAttribChangeTotal = static_cast<int>(std::clamp<int64_t>(total, 0, INT32_MAX));
}

namespace {

int AddByIndex(KPlayer& p, int which, int a) {
    switch (which) {
    case kStrength: return p.AddStrength(a);
    case kDexterity: return p.AddDexterity(a);
    case kVitality: return p.AddVitality(a);
    case kEnergy: return p.AddEnergy(a);
    default: return 0;
    }
}

}  // namespace

// Moves each base by its distance to the series' table value, so item and state bonuses in the
// current values remain. With a table value of 20 and a base of 35 the step is -15, and a current
// 50 becomes 35.
int KPlayer::ResetAttributesToBase() {
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc || npc->m_nSeries < 1 || npc->m_nSeries > 5) return 0;
    for (int i = 0; i < 4; ++i)
        AddByIndex(*this, i, g_PlayerSetting.GetBaseAttribute(npc->m_nSeries, i) - m_BaseAttrib[i]);
    return 1;
}

// The remaining points are taken and the interface is told even when the selector names no
// attribute.
void KPlayer::OnAttributeSync(int selector, uint32_t value, uint16_t remainingPoints) {
    m_wRemainPoints = remainingPoints;
    if (selector >= 0 && selector <= 3) {
        // The base is 16 bits: a larger value is taken as its 16-bit self.
        const int target = static_cast<int>(value & 0xFFFF);
        AddByIndex(*this, selector, target - m_BaseAttrib[selector]);
    }
    ntf::PlayerAttribChanged(0, 0);
}

void KPlayer::SetNpcSeries(int series) {
    KNpc* npc = g_GetNpc(m_nIndex);
    // An unchanged series is refused too, which spares the equipment refresh.
    if (!npc || series == npc->m_nSeries || series < 0 || series > 5) return;
    npc->SetSeries(series);
    g_Modules.items->RefreshEquipment(0);
}

// A step of 0 succeeds without touching anything. `uncapped` lifts only the player's level cap;
// NPC_MAX_LEVEL still holds.
int KPlayer::AddLevel(int a, int uncapped) {
    if (a == 0) return 1;
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc) return 0;
    int level = npc->m_nLevel + a;
    if (level < 0) level = 0;
    else if (!uncapped && level > g_PlayerSetting.m_nMaxPlayerLevel) level = g_PlayerSetting.m_nMaxPlayerLevel;
    npc->m_nLevel = std::min(level, NPC_MAX_LEVEL);
    // Needs the new level already stored: reaching level 10 looks up the entry for 11.
    m_nNextLevelExp = g_PlayerSetting.GetLevelExp(npc->m_nSeries, npc->m_nLevel + 1);
    g_Modules.items->SetMoneyLimit(kMoneyLimit);
    g_Modules.items->RefreshEquipment(0);
    return 1;
}

int KPlayer::OnLevelUp(const uint16_t increments[4]) {
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc || npc->m_nLevel >= g_PlayerSetting.m_nMaxPlayerLevel) return 0;
    m_nExp = 0;
    AddLevel(1, 0);
    AddStrength(increments[0]);
    AddDexterity(increments[1]);
    AddVitality(increments[2]);
    AddEnergy(increments[3]);
    // Filled only after the attributes were added, because vitality and energy have just raised
    // these maxima.
    npc->m_nLife = npc->m_nLifeMax;
    npc->m_nMana = npc->m_nManaMax;

    // Laid out as the level in 4 bytes followed by the four 16-bit increments, 12 bytes in all.
    uint8_t extra[12];
    const int32_t level = npc->m_nLevel;
    std::memcpy(extra, &level, 4);
    std::memcpy(extra + 4, increments, 8);
    char text[128];
    // The literal is split after \xF3 because a hex escape swallows every hex digit that follows,
    // and "c" is one.
    std::snprintf(text, sizeof text, "Ch\xF3" "c m\xF5ng b\xB9n th\xA8ng l\xAAn c\xCAp %d", npc->m_nLevel);
    g_ShowSystemMessageEx(text, 2, 3, 3, extra, sizeof extra);
    npc->PlayInstantSpecial(0);
    return 1;
}

// Comparing the totals picks the gain or the loss text; equal totals show nothing. A loss is shown
// as a positive number, and INT64_MIN, which has no positive counterpart, as INT64_MAX.
void KPlayer::SetExp(int64_t experience, int64_t change) {
    // The change the server sent is what the player is told.
    if (experience > m_nExp)
        g_ShowSystemMessageF("B\xB9n nh\xCBn \xAE\xAD\xEE" "c <c=purple>%lld<c> \xAEi\xD3m kinh nghi\xD6m.", static_cast<long long>(change));
    else if (experience < m_nExp)
        g_ShowSystemMessageF("B\xB9n b\xDE m\xCAt <c=purple>%lld<c> \xAEi\xD3m kinh nghi\xD6m.",
                             change == INT64_MIN ? static_cast<long long>(INT64_MAX) : -static_cast<long long>(change));
    m_nExp = experience;
}

int KPlayer::GetExpPercent(int* out) const {
    if (!out) return 0;
    const int64_t next = m_nNextLevelExp;
    const int64_t exp = m_nExp;
    int64_t percent = 0;
    if (next <= 0) {
        *out = 0;
        return 0;
    }
    // Small numbers multiply first and keep precision: 24 of 48 gives 50. Larger ones divide the
    // goal by 100 first, so 5000000 of 20000000 is 5000000 / 200000 = 25. A goal below 100 must
    // not get there, as next / 100 would be 0.
    if (next <= 9999999 && exp >= -9999999 && exp <= 9999999) {
        percent = exp * 100 / next;
    } else if (next < 100) {
        *out = 0;
        return 1;
    } else {
        percent = exp / (next / 100);
    }
    *out = static_cast<int>(std::clamp<int64_t>(percent, -100, 100));
    return 1;
}

void KPlayer::OnLeadershipExp(uint32_t experience) {
    const int old = m_nLeadLevel;
    m_nLeadExp = static_cast<int>(experience);
    // The former level goes into the lookup and is compared afterwards, so only a rise is
    // announced.
    m_nLeadLevel = g_PlayerSetting.GetLeadLevel(experience, old);
    m_nNextLeadExp = static_cast<int>(g_PlayerSetting.GetLeadExp(m_nLeadLevel));
    if (m_nLeadLevel > old) {
        char text[128];
        std::snprintf(text, sizeof text, "\xA7i\xD2u khi\xD3n \xAE\xBCng c\xCAp c\xF1" "a b\xB9n t\xA8ng \xAE\xD5n %d!", m_nLeadLevel);
        g_ShowSystemMessage(text, 2, 1, 1, 0);
    }
}

// Moves the total capacity alone; m_wBaseCapacity keeps its value.
void KPlayer::AddCapacity(int a) {
    if (a == 0) return;
    m_wCapacity = static_cast<uint16_t>(std::clamp(m_wCapacity + a, 0, 0xFFFF));
}

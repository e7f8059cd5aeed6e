// The cast checks of a character's skill list with their codes and
// messages, the cost, the click cast of the client player's active skill,
// and the skill lists the windows read.
#include "core/KSysMsg.h"
#include "skill/KNpcSkillList.h"

#include <cmath>
#include <cstring>

#include "core/CoreRecords.h"
#include "core/modules/IItemModule.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IPlayerModule.h"
#include "npc/Npc.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"

namespace {

// Indexed by the failure code, so the order must match the codes. A null entry is a failure that
// shows no message.
const char* const kCastTexts[] = {
    nullptr,                                                                       // 0
    nullptr,                                                                       // 1 no skill
    nullptr,                                                                       // 2
    "Kh\xABng t\xD7m th\xCAy m\xF4" "c ti\xAAu.",                                  // 3
    "N\xE9i l\xF9" "c kh\xABng \xAE\xF1!",                                        // 4
    nullptr,                                                                       // 5 not fighting
    nullptr,                                                                       // 6
    nullptr,                                                                       // 7
    "Kh\xABng c\xE3 v\xF2 kh\xDD.",                                               // 8
    "V\xF2 kh\xDD kh\xABng ph\xEF h\xEEp.",                                       // 9
    "V\xF2 kh\xDD \xAE\xB7 h\xAD h\xE1ng n\xC6ng.",                               // 10
    "M\xF4" "c ti\xAAu v\xAB hi\xD6u.",                                           // 11
    nullptr,                                                                       // 12
    nullptr,                                                                       // 13
    nullptr,                                                                       // 14
    "Khu v\xF9" "c n\xB5y kh\xABng th\xD3 s\xF6 d\xF4ng k\xFC n\xA8ng.",          // 15
    "Khu v\xF9" "c n\xB5y kh\xABng th\xD3 s\xF6 d\xF4ng di chuy\xD3n.",          // 16
    nullptr,                                                                       // 17 cool-down
    "Kho\xB6ng c\xB8" "ch qu\xB8 xa.",                                            // 18
};

const char kSpecialCostText[] = "<c=yel>\xA7\xB7 h\xD5t tr\xB9ng th\xB8i<c> \xA7\xB9o Ph\xB8p Ch\xA9n Gi\xB6i!";

// A silent refusal of the cast checks (no code, no message).
constexpr int kSilent = -1;

int Frame() { return int(g_NpcLink().GetFrame()); }

}  // namespace

// Null covers both a code outside the table and a code without text, so callers need only one
// test.
const char* g_CastFailureText(int code) {
    if (code < 0 || code >= int(sizeof kCastTexts / sizeof kCastTexts[0])) return nullptr;
    return kCastTexts[code];
}

void g_ShowCastFailure(int code) {
    if (const char* text = g_CastFailureText(code)) g_ShowSystemMessage(text);
}

// ---------------------------------------------------------------- cast checks

int KNpcSkillList::CheckCastCode(int skillId, int frame, int x, int y) {
    // The target comes in two forms: x equal to -1 means that y is a character index, and
    // otherwise x and y are a point on the map. Level -1 asks for the level in force, bonuses
    // included.
    const KFightSkill* s = GetSkill(skillId, -1);
    if (!s) return kSilent;
    KNpc& owner = Owner();
    if (x != -1) {
        // A skill that needs a character cannot be aimed at the ground.
        if (s->GetTargetOnly()) return CAST_NO_TARGET;
        if (x < 0 || y < 0) return kSilent;
    } else {
        if (!g_IsNpcIndex(y)) return kSilent;
        int32_t words[3] = {};
        s->GetRelation(words);
        if (!g_Modules.npcs->RelationCheck(m_nOwner, y, words[0], words[1], words[2])) return CAST_NO_TARGET;
    }
    // Characters other than the client player are finished here; weapon, ban, cool-down, range and
    // movement are checked for the client player only.
    if (!OwnerIsClient()) return CAST_OK;
    if (const int e = CheckUseConditions(skillId, frame)) return e;
    if (s->NeedsRangeCheck(x == -1 ? 1 : 0)) {
        int distance;
        if (x == -1) {
            distance = g_GetNpcDistance(m_nOwner, y);
        } else {
            int ox = 0, oy = 0;
            owner.GetMapPos(&ox, &oy);
            // Clearing the low five bits moves both points to the corner of their 32-unit cell, so
            // distance is measured between cells: 100 counts as 96, and two points in one cell are
            // 0 apart.
            const float dx = float((ox & ~31) - (x & ~31));
            const float dy = float((oy & ~31) - (y & ~31));
            const float d = std::sqrt(dx * dx + dy * dy);
            // 2147483520 is the largest float below 2^31. Converting a larger float to int is
            // undefined, so such distances become INT32_MAX.
            distance = d >= 2147483520.0f ? INT32_MAX : int(d);
        }
        if (distance > s->GetAttackRadius()) return CAST_TOO_FAR;
    }
    if (s->GetSkillType() == 1) {
        const int form = s->GetSkillForm();
        // Among skills of type 1, these four forms are refused while the owner cannot act.
        if ((form == 9 || form == 10 || form == 11 || form == 15) && !owner.CanAct()) return CAST_CANNOT_MOVE;
    }
    return CAST_OK;
}

// Turns the code into yes or no. Silent refusals are negative and show nothing, and failures of
// other characters show nothing either.
int KNpcSkillList::CheckCast(int skillId, int frame, int x, int y) {
    const int code = CheckCastCode(skillId, frame, x, y);
    if (code == CAST_OK) return 1;
    if (code > 0 && OwnerIsClient()) g_ShowCastFailure(code);
    return 0;
}

// The first failure decides the code. The weapon check comes first and may request a weapon
// exchange, so this call can have an effect even when a later check refuses the cast.
int KNpcSkillList::CheckUseConditions(int skillId, int frame) const {
    if (const int e = CheckWeapon(skillId)) return e;
    if (const int e = CheckForbidden(skillId)) return e;
    return CheckCooldown(skillId, frame);
}

// Passes with 0 for characters other than the client player, which lets passive casts of other
// characters through.
int KNpcSkillList::CheckWeapon(int skillId) const {
    if (!OwnerIsClient() || Owner().GetPlayerIndex() <= 0) return 0;
    const KFightSkill* s = GetSkill(skillId, -1);
    if (!s) return CAST_NO_SKILL;
    IItemModule& items = *g_Modules.items;
    const int limit = s->GetWeaponLimit();
    if (items.CheckWeaponKind(limit)) {
        // A limit of 0 that is met skips the durability check.
        if (limit == 0) return 0;
        return items.WeaponDurability() != 0 ? 0 : CAST_WEAPON_BROKEN;
    }
    // With the wrong weapon in hand an exchange is tried first, and the check fails only if that
    // returns zero.
    return items.AutoExchangeWeapon(limit) ? 0 : CAST_WRONG_WEAPON;
}

int KNpcSkillList::CheckForbidden(int skillId) const {
    const KNpcSkillEntry* e = Find(skillId);
    if (!e) return CAST_NO_SKILL;
    return e->forbidden ? CAST_FORBIDDEN : 0;
}

// The skill is ready on the stored frame itself: with a next cast at 100, frame 99 is refused and
// frame 100 passes.
int KNpcSkillList::CheckCooldown(int skillId, int frame) const {
    const KNpcSkillEntry* e = Find(skillId);
    if (!e) return CAST_NO_SKILL;
    return frame < e->nextCastFrame ? CAST_COOLDOWN : 0;
}

int KNpcSkillList::Cost(int skillId, int checkOnly) {
    const KFightSkill* s = GetSkill(skillId, -1);
    if (!s) return 0;
    KNpc& owner = Owner();
    // Skills with a special cost also need a positive pool, the field that magic attribute 261
    // adds to. An empty pool shows its message even when checkOnly is set.
    if (OwnerIsClient() && s->GetSpecialCost() >= 1 && owner.m_nSkillCostPool <= 0) {
        g_ShowSystemMessage(kSpecialCostText);
        return 0;
    }
    return owner.CheckCost(s->GetCostType(), s->GetCostValue(), checkOnly);
}

// Returns 1 only when a cast command has been sent. Switching an aura also returns 0, although it
// took effect.
int KNpcSkillList::CastActiveSkill(int screenX, int screenY) {
    if (!g_IsNpcIndex(m_nOwner)) return 0;
    KNpc& owner = Owner();
    if (owner.m_nKind != kind_player) return 0;
    int mx = 0, my = 0;
    g_NpcLink().ScreenToMap(screenX, screenY, 0, &mx, &my);
    const int d = owner.m_nActiveSkill;
    if (d <= 0 || !HasSkill(d)) return 0;
    const KFightSkill* s = GetSkill(d, -1);
    if (!s) {
        g_ShowCastFailure(CAST_NO_SKILL);
        return 0;
    }
    if (!owner.m_nFightMode && !s->GetPeaceCanUse()) {
        g_ShowCastFailure(CAST_NOT_FIGHTING);
        return 0;
    }
    if (s->IsAura()) {
        // Clicking the running aura turns it off, unless it is the right-hand skill, which stays
        // on. Another aura replaces the running one.
        owner.SetAuraSkill(d == owner.m_nAuraSkill && d != m_nRightSkill ? 0 : d);
        return 0;
    }
    IPlayerModule& player = *g_Modules.player;
    int r = 0;
    if (s->GetTargetAlly()) r = player.SearchTargetAtPoint(screenX, screenY, 4);
    if (s->GetTargetEnemy()) r = player.SearchTargetAtPoint(screenX, screenY, 8);
    if (s->GetTargetObj()) r = player.SearchTargetAtPoint(screenX, screenY, 0);
    owner.m_nAutoTarget = 0;
    int x = mx, y = my;
    // A character or object found under the pointer comes first, then the owner for skills that
    // may target oneself, and last the point on the map. The first two use the form with x equal
    // to -1.
    if (r != 0) {
        x = -1;
        y = r;
    } else if (s->GetTargetSelf()) {
        x = -1;
        y = m_nOwner;
    }
    // The cost is looked at only after the cast checks have passed, so a refused cast does not get
    // that far.
    if (!CheckCast(d, Frame(), x, y) || !CheckSkillCost(d)) return 0;
    owner.SendCommand(cmd_skill, d, x, y);
    return 1;
}

// ---------------------------------------------------------------- lists for the windows

template <typename Filter>
int KNpcSkillList::FillShortcut(KUiShortcutSkills* out, Filter filter) const {
    // The record is zeroed before it is filled, so unused entries read as zero. Skills beyond
    // SHORTCUT_SKILL_ENTRIES are left out.
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    int n = 0;
    for (const auto& [id, e] : m_Skills) {
        if (n >= SHORTCUT_SKILL_ENTRIES) break;
        const KFightSkill* s = GetSkill(id, -1);
        if (!s || !filter(*s)) continue;
        // The third field is the row, at eight entries to a row: entries 0 to 7 get 0 and entry 8
        // gets 1.
        out->entries[n] = KUiSkillEntry{UOD_SHORTCUT_SKILL, id, n / 8, 0};
        ++n;
    }
    return n;
}

int KNpcSkillList::GetLeftHandSkills(KUiShortcutSkills* out) const {
    // An LR value of 0 suits both hands, 1 only the left and 2 only the right, so skills with 0
    // appear in both hand lists.
    return FillShortcut(out, [](const KFightSkill& s) {
        return !s.IsWeaponSkill() && (s.GetLRSkill() == 0 || s.GetLRSkill() == 1);
    });
}

int KNpcSkillList::GetRightHandSkills(KUiShortcutSkills* out) const {
    return FillShortcut(out, [](const KFightSkill& s) {
        return !s.IsWeaponSkill() && (s.GetLRSkill() == 0 || s.GetLRSkill() == 2);
    });
}

int KNpcSkillList::GetFightSkills(KUiShortcutSkills* out) const {
    return FillShortcut(out, [](const KFightSkill& s) {
        const int t = s.GetSkillType();
        return t != 2 && t != 3 && t != 7 && !s.IsAura();
    });
}

int KNpcSkillList::GetRightOnlySkills(KUiShortcutSkills* out) const {
    return FillShortcut(out, [](const KFightSkill& s) {
        const int t = s.GetSkillType();
        return !s.IsWeaponSkill() && (t == 2 || t == 7) && s.GetLRSkill() == 2;
    });
}

// Only the low byte of route counts, and zero there gives an empty list. The return value is the
// number of ids on the route, not of entries written: with ten ids of which four are learnt, four
// entries are filled and 10 is returned.
int KNpcSkillList::GetRouteSkills(KUiRouteSkills* out, int route) const {
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    const int faction = g_Modules.player->ClientFaction();
    if (!OwnerIsClient() || faction <= 0 || (route & 0xFF) == 0) return 0;
    int32_t ids[ROUTE_SKILL_ENTRIES] = {};
    int n = g_Modules.player->FactionRouteSkills(faction, route & 0xFF, ids, ROUTE_SKILL_ENTRIES);
    // The count comes from the player module, so it is forced into the size of ids before it
    // limits the loop.
    if (n < 0) n = 0;
    if (n > ROUTE_SKILL_ENTRIES) n = ROUTE_SKILL_ENTRIES;
    int written = 0;
    for (int i = 0; i < n; ++i) {
        // Skills that are not learnt are skipped without a gap, so the index of an entry is not
        // its place on the route.
        if (!HasSkill(ids[i]) || !g_GetFightSkill(ids[i], 1)) continue;
        out->entries[written++] = KUiSkillEntry{UOD_SKILL_20004, ids[i], GetCurrentLevel(ids[i]), 0};
    }
    return n;
}

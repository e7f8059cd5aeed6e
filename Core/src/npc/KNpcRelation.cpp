// The relation service: predicates, predicate words and the table of
// relation codes by kind and camp.
#include "npc/KNpcRelation.h"

#include "core/WorldModules.h"
#include "core/modules/IPartnerModule.h"
#include "core/modules/IPlayerModule.h"
#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"

namespace {

constexpr int kKinds = 7;
constexpr int kCamps = NPC_CAMP_NUM;
constexpr int kHideState = 4;  // the special state that hides a character

// Indexed as [kind a][kind b][camp a][camp b]; all zero until BuildTable has filled it.
uint8_t g_Table[kKinds][kKinds][kCamps][kCamps];
bool g_TableBuilt = false;

// The first matching test wins, so the order matters. Camp 0 is an ally of every camp but 5,
// whichever side it is on. Two players or partners in camp 4 are enemies of each other, while two
// kind_normal characters in camp 4 reach the last line and are allies.
int Rule(int ka, int kb, int ca, int cb) {
    if (ka == kind_dialoger || kb == kind_dialoger) return relation_obj;
    if (ca == 6 || ca == 9 || cb == 6 || cb == 9) return relation_none;
    if (ca == 0) return cb == 5 ? relation_enemy : relation_ally;
    if (ca == 5 && cb == 0) return relation_enemy;
    if (cb == 0) return relation_ally;
    const bool people = (ka == kind_player || ka == kind_partner) && (kb == kind_player || kb == kind_partner);
    if (people && (ca == 4 || cb == 4)) return relation_enemy;
    return ca == cb ? relation_ally : relation_enemy;
}

void BuildTable() {
    for (int ka = 0; ka < kKinds; ++ka)
        for (int kb = 0; kb < kKinds; ++kb)
            for (int ca = 0; ca < kCamps; ++ca)
                for (int cb = 0; cb < kCamps; ++cb) g_Table[ka][kb][ca][cb] = uint8_t(Rule(ka, kb, ca, cb));
    g_TableBuilt = true;
}

bool IsClient(const KNpc& n) { return n.IsClientPlayer(); }
// The index is compared only when above 0, so two records without an index match by address alone.
bool Same(const KNpc& a, const KNpc& b) { return &a == &b || (a.m_nIndex > 0 && a.m_nIndex == b.m_nIndex); }
bool NoRelationCamp(int camp) { return camp == 6 || camp == 9; }

// The owner of a partner: the character whose id is the partner's owner id.
const KNpc* OwnerOf(const KNpc& partner) { return g_GetNpc(NpcSet.SearchID(partner.m_dwPlayerId)); }

// A partner whose control is active and whose owner is `owner`.
bool IsPartnerOf(const KNpc& partner, const KNpc& owner) {
    if (partner.m_nKind != kind_partner || !partner.m_pPartnerCtrl) return false;
    const KNpc* o = OwnerOf(partner);
    return o && Same(*o, owner);
}

// Membership is known only relative to the client's own character: two others both marked as team
// members still give false.
bool Team(const KNpc& a, const KNpc& b) {
    return (IsClient(a) && b.m_nTeamMember) || (a.m_nTeamMember && IsClient(b));
}

bool Camp(const KNpc& a, const KNpc& b) {
    // Camp 4 does not bind its members: once either side is in it, only a partner and its owner
    // count as the same camp.
    if (a.m_nCurrentCamp != 4 && b.m_nCurrentCamp != 4) return a.m_nCurrentCamp == b.m_nCurrentCamp;
    return IsPartnerOf(a, b) || IsPartnerOf(b, a);
}

// 0 means no guild; a partner gives 0 whatever its owner's guild is.
uint32_t GuildValue(const KNpc& n) {
    if (n.m_nKind == kind_player) return n.m_dwGuildId;
    if (n.m_nKind == kind_normal && n.m_nGuildFlag == 1) return n.m_dwGuildId;
    return 0;
}

bool Tong(const KNpc& a, const KNpc& b) {
    const bool aPlayer = a.m_nKind == kind_player, bPlayer = b.m_nKind == kind_player;
    const uint32_t va = GuildValue(a), vb = GuildValue(b);
    // With a player on either side both guild values must be set, so two guildless players are not
    // guild mates. Two non-players need equal guild flags instead, and there 0 matches 0.
    if ((!aPlayer && !bPlayer) || (va && vb))
        if (aPlayer || bPlayer || a.m_nGuildFlag == b.m_nGuildFlag) return va == vb;
    return false;
}

bool ReadyToFight(const KNpc& n) { return n.m_nKind != kind_player || (n.m_nFightMode && !n.m_nProtected); }

int TableCode(const KNpc& a, const KNpc& b) {
    return g_RelationTableCode(a.m_nKind, b.m_nKind, a.m_nCurrentCamp, b.m_nCurrentCamp);
}

bool PlayersEnemies(const KNpc& a, const KNpc& b) {
    IPlayerModule& players = *g_Modules.player;
    // The tests run from strongest to weakest: a pair of list 0 fights even under newbie
    // protection, and a pair of list 1 fights in spite of guild, team and mode.
    if (players.NamesInPair(a, b, 0) || players.NamesInPair(b, a, 0)) return true;  // duel partners
    const int zone = players.FightZoneValue();
    if (a.IsNewbieProtected() || b.IsNewbieProtected()) return false;
    if (players.NamesInPair(a, b, 1) || players.NamesInPair(b, a, 1)) return true;
    // Outside zone 0 a shared guild keeps the peace only if a has sync flag 2; a shared team does
    // not count there.
    if ((zone == 0 || (a.m_uSyncFlags & 2)) && Tong(a, b)) return false;
    if (zone == 0 && Team(a, b)) return false;
    // The mode of a leads, so the answer can change with the order of the arguments: mode 1
    // against mode 2 gives true, mode 2 against mode 1 gives false.
    switch (a.m_nPkMode) {
    case 0: return b.m_nPkMode == 3;
    case 3: return true;
    case 1:
        if (b.m_nPkMode == 0) return false;
        if (b.m_nPkMode == 1) return !Camp(a, b);
        return b.m_nPkMode == 2 || b.m_nPkMode == 3;
    default: return false;
    }
}

// May a fight b.  A partner facing a player stands for its owner; an owner
// that is itself a partner ends the test (at most two rounds).
bool Enemy(const KNpc& first, const KNpc& second) {
    if (first.m_nHideAll > 0) return false;
    const KNpc* a = &first;
    const KNpc* b = &second;
    // The bound ends a chain of partners owned by partners: after the third replacement the loop
    // runs out and the answer is false.
    for (int round = 0; round < 3; ++round) {
        // Tested again each round because an owner may have replaced a or b. A partner facing its
        // own owner becomes that owner in the second round, and Same then makes it no enemy.
        if (b->m_nHideAll > 0 || NoRelationCamp(a->m_nCurrentCamp) || NoRelationCamp(b->m_nCurrentCamp) ||
            Same(*a, *b) || a->IsDead() || b->IsDead() || a->m_nClientOnly || b->m_nClientOnly)
            return false;
        if (!ReadyToFight(*a) || !ReadyToFight(*b)) return false;
        const int r = TableCode(*a, *b);
        if (a->m_nKind == 6 || b->m_nKind == 6) return false;
        const bool aPlayer = a->m_nKind == kind_player, bPlayer = b->m_nKind == kind_player;
        if (aPlayer && bPlayer) return PlayersEnemies(*a, *b);
        // Between non-players, guild flag 1 on a makes an enemy of whoever is outside its guild,
        // even where the table says ally.
        if (!aPlayer && !bPlayer) return (a->m_nGuildFlag == 1 && !Tong(*a, *b)) || r == relation_enemy;
        const KNpc* player = aPlayer ? a : b;
        const KNpc* other = aPlayer ? b : a;
        if (other->m_nKind != kind_partner) return !(Tong(*a, *b) || Team(*a, *b)) && r == relation_enemy;
        const KNpc* owner = OwnerOf(*other);
        if (!owner) return false;
        // Guild and team are judged by the owner, since the partner has no guild value of its own.
        // In zone 0 this comes before the pair tests of PlayersEnemies.
        if (g_Modules.player->FightZoneValue() == 0 && (Tong(*player, *owner) || Team(*player, *owner)))
            return false;
        (aPlayer ? b : a) = owner;
    }
    return false;
}

// Whether b is hidden from a. A set m_nHideAll outranks the rest: then only the client's own
// character still sees b, and only if b is its partner.
bool Hidden(const KNpc& a, const KNpc& b) {
    if (b.m_nHideAll > 0) {
        const KNpc* client = g_GetNpc(g_NpcLink().GetClientNpc());
        return !(IsClient(a) && client && IsPartnerOf(b, *client));
    }
    if (!(b.m_uSpecialMask & (1u << kHideState)) || Same(a, b) || a.m_nSeeHidden != 0) return false;
    // Between players who are not enemies, m_nHide 1 still shows b to its team and 2 to its camp.
    // If b may fight a, neither exception applies.
    if (a.m_nKind == kind_player && b.m_nKind == kind_player && !Enemy(b, a)) {
        if (b.m_nHide == 1 && Team(b, a)) return false;
        if (b.m_nHide == 2 && Camp(b, a)) return false;
    }
    return true;
}

bool Words(const KNpc& a, const KNpc& b, int32_t all, int32_t any, int32_t none) {
    for (int bit = 0; bit < rel_count; ++bit)
        if ((all >> bit) & 1 && !g_NpcRelationPredicate(a, b, bit)) return false;
    // An empty `any` sets no condition; without this test it would fail every pair. Three empty
    // words accept every pair.
    if (any) {
        bool found = false;
        for (int bit = 0; bit < rel_count && !found; ++bit)
            found = (any >> bit) & 1 && g_NpcRelationPredicate(a, b, bit);
        if (!found) return false;
    }
    for (int bit = 0; bit < rel_count; ++bit)
        if ((none >> bit) & 1 && g_NpcRelationPredicate(a, b, bit)) return false;
    return true;
}

}  // namespace

int g_InitRelations() {
    BuildTable();
    return 1;
}

int g_RelationTableCode(int kindA, int kindB, int campA, int campB) {
    if (kindA < 0 || kindA >= kKinds || kindB < 0 || kindB >= kKinds || campA < 0 || campA >= kCamps || campB < 0 ||
        campB >= kCamps)
        return relation_none;
    // Covers a caller that comes before g_InitRelations.
    if (!g_TableBuilt) BuildTable();
    return g_Table[kindA][kindB][campA][campB];
}

KRelationMask g_NpcRelationMask(int flags) {
    KRelationMask m;
    // 31 and 13 are matched as whole values before their bits are read. 13 is 8 + 4 + 1, but asks
    // for any character of kind_normal or kind_player other than a itself, dead or hidden ones
    // included.
    if (flags == 31) return m;
    const auto bit = [](int b) { return int32_t(1) << b; };
    if (flags == 13) {
        m.any = bit(rel_npc) | bit(rel_player);
        m.none = bit(rel_self);
        return m;
    }
    m.none = bit(rel_dead);
    if (flags & 2) m.any |= bit(rel_self);
    if (!(flags & 64)) m.none |= bit(rel_hide);
    if (flags & 4) {
        m.any |= bit(rel_team) | bit(rel_camp) | bit(rel_white);
        m.none |= bit(rel_enemy);
    }
    if (flags & 32) m.all |= bit(rel_player);
    // Must follow the test of 4, which forbids enemies: flags 12 first puts rel_enemy in `none`,
    // then takes it out and adds it to `any`, so that friends and enemies both pass.
    if (flags & 8) {
        m.any |= bit(rel_enemy);
        m.none &= ~bit(rel_enemy);
    }
    if (!(flags & 16)) m.none |= bit(rel_obj);
    return m;
}

// Several predicates look at b alone, so a and b can't be swapped. A bit without a predicate is
// false: it fails a check in `all` and has no effect in `none`.
bool g_NpcRelationPredicate(const KNpc& a, const KNpc& b, int bit) {
    switch (bit) {
    case rel_self: return Same(a, b);
    case rel_obj: return b.m_nKind == kind_dialoger;
    case rel_npc: return b.m_nKind == kind_normal;
    case rel_partner: return b.m_nKind == kind_partner;
    case rel_player: return b.m_nKind == kind_player;
    case rel_hide: return Hidden(a, b);
    case rel_dead: return b.IsDead();
    case rel_team: return Team(a, b);
    case rel_camp: return Camp(a, b);
    case rel_white: return b.m_nCurrentCamp == 0;
    case rel_tong: return Tong(a, b);
    case rel_enemy: return Enemy(a, b);
    default: return false;  // freeze, friend, family, union
    }
}

int g_NpcRelationCheck(int a, int b, int32_t all, int32_t any, int32_t none) {
    const KNpc* na = g_GetNpc(a);
    const KNpc* nb = g_GetNpc(b);
    if (!na || !nb) return 0;
    return Words(*na, *nb, all, any, none) ? 1 : 0;
}

int g_NpcRelation(int a, int b, int flags) {
    const KRelationMask m = g_NpcRelationMask(flags);
    return g_NpcRelationCheck(a, b, m.all, m.any, m.none);
}

// Enemy is asked before Team, so a team mate in a duel is reported as an enemy. Sharing a camp is
// not enough for relation_ally here, unlike in the table.
int g_GetNpcRelation(int a, int b) {
    const KNpc* na = g_GetNpc(a);
    const KNpc* nb = g_GetNpc(b);
    if (!na || !nb) return relation_none;
    if (Same(*na, *nb)) return relation_self;
    if (nb->m_nKind == kind_dialoger) return relation_obj;
    if (Enemy(*na, *nb)) return relation_enemy;
    if (Team(*na, *nb)) return relation_ally;
    return relation_none;
}

// The relation service: the table of codes by kind and camp, the short
// flags, the predicates (hide, camp, guild, team) and who may fight whom.
#include <gtest/gtest.h>

#include <string>

#include "core/iCoreShell.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IPlayerModule.h"
#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcRelation.h"
#include "npc/KNpcSet.h"
#include "skill/KFightSkillSetting.h"
#include "support/WorldFixture.h"

namespace {

struct ClientLink : KNpcLink {
    int GetClientNpc() override { return client; }
    int client = 0;
};

// The player words the relation test reads: duel and challenge pairs and
// the fight-zone variable.
struct FakePlayers : IPlayerModule {
    int NamesInPair(const KNpc& a, const KNpc& b, int pair) override {
        return pairs[pair][0] == a.m_nIndex && pairs[pair][1] == b.m_nIndex;
    }
    int FightZoneValue() override { return zone; }
    int pairs[2][2] = {};
    int zone = 0;
};

int32_t Bit(int b) { return int32_t(1) << b; }

class NpcRelation : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The fixture re-installs start-up's modules after the test.
        g_Modules.mapView = &link;
        g_Modules.player = &players;
        g_InitRelations();
    }
    void TearDown() override {
        for (int i = 1; i < 10; ++i) g_Npc[i].Reset();
        WorldFixture::TearDown();
    }
    // An alive character of a kind in a camp, with id 100 + index.
    KNpc& Make(int i, int kind, int camp) {
        KNpc& n = g_Npc[i];
        n.Reset();
        n.m_nIndex = i;
        n.m_nKind = kind;
        n.SetCamp(camp);
        n.SetCurrentCamp(camp);
        n.m_nDoing = do_stand;
        NpcSet.SetNpcId(i, 100u + i);
        n.m_dwID = 100u + i;
        return n;
    }
    // A player ready to fight at level 50 in camp 1 in a PK mode.
    KNpc& Player(int i, int pk, int camp = 1) {
        KNpc& n = Make(i, kind_player, camp);
        n.SetLevel(50);
        n.m_nFightMode = 1;
        n.SetPkMode(pk);
        return n;
    }
    ClientLink link;
    FakePlayers players;
};

TEST(NpcRelationTable, CodesByKindAndCamp) {
    g_InitRelations();
    struct Case {
        int ka, kb, ca, cb, code;
    } cases[] = {
        {3, 0, 1, 2, relation_obj},   {0, 3, 6, 6, relation_obj},  // objects first
        {0, 0, 6, 1, relation_none},  {1, 1, 1, 9, relation_none}, // camps 6 and 9: no relation
        {0, 0, 0, 5, relation_enemy}, {0, 0, 0, 2, relation_ally}, {0, 0, 5, 0, relation_enemy},
        {0, 0, 2, 0, relation_ally},  {1, 2, 4, 4, relation_enemy}, {2, 1, 3, 4, relation_enemy},
        {0, 1, 4, 4, relation_ally},  {0, 0, 1, 2, relation_enemy}, {0, 0, 3, 3, relation_ally},
        {4, 5, 7, 8, relation_enemy},
        // Outside the table: no relation.
        {7, 0, 1, 2, relation_none},  {0, -1, 1, 2, relation_none}, {0, 0, 10, 2, relation_none},
        {0, 0, 1, -1, relation_none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g_RelationTableCode(c.ka, c.kb, c.ca, c.cb), c.code) << c.ka << c.kb << " " << c.ca << c.cb;
}

TEST(NpcRelationTable, ShortFlagsExpandToWords) {
    struct Case {
        int flags;
        int32_t all, any, none;
    } cases[] = {
        {31, 0, 0, 0},
        {13, 0, Bit(rel_npc) | Bit(rel_player), Bit(rel_self)},
        {2, 0, Bit(rel_self), Bit(rel_dead) | Bit(rel_hide) | Bit(rel_obj)},
        {4, 0, Bit(rel_team) | Bit(rel_camp) | Bit(rel_white),
         Bit(rel_dead) | Bit(rel_hide) | Bit(rel_enemy) | Bit(rel_obj)},
        {8, 0, Bit(rel_enemy), Bit(rel_dead) | Bit(rel_hide) | Bit(rel_obj)},
        {8 | 16 | 64, 0, Bit(rel_enemy), Bit(rel_dead)},
        {4 | 8, 0, Bit(rel_team) | Bit(rel_camp) | Bit(rel_white) | Bit(rel_enemy),
         Bit(rel_dead) | Bit(rel_hide) | Bit(rel_obj)},
        {32 | 8, Bit(rel_player), Bit(rel_enemy), Bit(rel_dead) | Bit(rel_hide) | Bit(rel_obj)},
    };
    for (const Case& c : cases) {
        const KRelationMask m = g_NpcRelationMask(c.flags);
        EXPECT_EQ(m.all, c.all) << c.flags;
        EXPECT_EQ(m.any, c.any) << c.flags;
        EXPECT_EQ(m.none, c.none) << c.flags;
    }
}

TEST_F(NpcRelation, OrdinaryCharactersByCamp) {
    Make(1, kind_normal, 1);
    Make(2, kind_normal, 2);
    Make(3, kind_normal, 1);
    Make(4, kind_normal, 6);
    EXPECT_EQ(g_GetNpcRelation(1, 2), relation_enemy);
    EXPECT_EQ(g_GetNpcRelation(1, 3), relation_none);  // allies are no team
    EXPECT_EQ(g_GetNpcRelation(1, 1), relation_self);
    EXPECT_EQ(g_GetNpcRelation(4, 2), relation_none);
    EXPECT_EQ(g_GetNpcRelation(2, 4), relation_none);
    EXPECT_TRUE(g_NpcRelation(1, 2, 8));
    EXPECT_FALSE(g_NpcRelation(1, 3, 8));
    EXPECT_TRUE(g_NpcRelation(1, 3, 4));
    EXPECT_FALSE(g_NpcRelation(1, 2, 4));
    EXPECT_TRUE(g_NpcRelation(1, 1, 2));
    EXPECT_FALSE(g_NpcRelation(1, 2, 2));
    // A guild-marked character fights another guild's even inside its camp.
    g_Npc[1].m_nGuildFlag = 1;
    g_Npc[1].m_dwGuildId = 7;
    g_Npc[3].m_nGuildFlag = 1;
    g_Npc[3].m_dwGuildId = 8;
    EXPECT_TRUE(g_NpcRelation(1, 3, 8));
    g_Npc[3].m_dwGuildId = 7;
    EXPECT_FALSE(g_NpcRelation(1, 3, 8));
    EXPECT_TRUE(g_NpcRelationPredicate(g_Npc[1], g_Npc[3], rel_tong));
    // Kind 6 never fights; an index outside the table never passes.
    Make(5, 6, 2);
    EXPECT_FALSE(g_NpcRelation(1, 5, 8));
    EXPECT_FALSE(g_NpcRelation(1, 0, 31));
    EXPECT_FALSE(g_NpcRelation(1, 256, 31));
}

TEST_F(NpcRelation, DeadHiddenAndObjectsPassOnlyTheFlagsThatAdmitThem) {
    Make(1, kind_normal, 1);
    KNpc& dead = Make(2, kind_normal, 2);
    KNpc& hidden = Make(3, kind_normal, 2);
    Make(4, kind_dialoger, 2);
    dead.m_nDoing = do_death;
    hidden.m_uSpecialMask = 1u << 4;
    for (int i = 2; i <= 4; ++i) EXPECT_TRUE(g_NpcRelation(1, i, 31)) << i;
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    EXPECT_FALSE(g_NpcRelation(1, 2, 8 | 16 | 64));
    EXPECT_FALSE(g_NpcRelation(1, 3, 8));
    EXPECT_TRUE(g_NpcRelation(1, 3, 8 | 64));
    g_Npc[1].m_nSeeHidden = 1;
    EXPECT_TRUE(g_NpcRelation(1, 3, 8));
    // The object is no enemy; 16 only lifts the object exclusion.
    EXPECT_FALSE(g_NpcRelation(1, 4, 2));
    EXPECT_TRUE(g_NpcRelation(1, 4, 16 | 2 | 4 | 8) == 0);
    EXPECT_EQ(g_GetNpcRelation(1, 4), relation_obj);
    EXPECT_TRUE(g_NpcRelation(1, 4, 13) == 0);
    EXPECT_TRUE(g_NpcRelation(1, 2, 13));
    EXPECT_FALSE(g_NpcRelation(1, 1, 13));
}

TEST_F(NpcRelation, PlayersFightByPkModeAndCamp) {
    struct Case {
        int pkA, pkB, campB;
        bool enemy;
    } cases[] = {
        {0, 0, 1, false}, {0, 3, 1, true},  {3, 0, 1, true},  {2, 3, 1, false}, {1, 0, 2, false},
        {1, 1, 1, false}, {1, 1, 2, true},  {1, 2, 1, true},  {1, 3, 1, true},
    };
    for (const Case& c : cases) {
        Player(1, c.pkA);
        Player(2, c.pkB, c.campB);
        EXPECT_EQ(g_NpcRelation(1, 2, 8) != 0, c.enemy) << c.pkA << " " << c.pkB << " " << c.campB;
    }
    // Fight mode off, protection and newbie protection end it.
    Player(1, 3);
    KNpc& b = Player(2, 3);
    b.m_nFightMode = 0;
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    b.m_nFightMode = 1;
    b.SetProtected(1);
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    b.SetProtected(0);
    b.SetLevel(19);
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    // ... unless the two duel; a challenge does not lift newbie protection.
    players.pairs[1][0] = 2;
    players.pairs[1][1] = 1;
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    players.pairs[0][0] = 2;
    players.pairs[0][1] = 1;
    EXPECT_TRUE(g_NpcRelation(1, 2, 8));
    players.pairs[0][0] = 0;
    b.SetLevel(50);
    KNpc& a = Player(1, 2);
    EXPECT_TRUE(g_NpcRelation(1, 2, 8));  // the challenge
    players.pairs[1][0] = 0;
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    // Same guild or the client's team: no fight outside a fight zone.
    a.SetPkMode(3);
    a.m_dwGuildId = b.m_dwGuildId = 5;
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    players.zone = 1;
    EXPECT_TRUE(g_NpcRelation(1, 2, 8));
    a.m_uSyncFlags = 2;
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    a.m_uSyncFlags = 0;
    b.m_dwGuildId = 6;
    players.zone = 0;
    link.client = 1;
    b.m_nTeamMember = 1;
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
    EXPECT_EQ(g_GetNpcRelation(1, 2), relation_ally);
    players.zone = 1;
    EXPECT_TRUE(g_NpcRelation(1, 2, 8));
}

TEST_F(NpcRelation, APartnerStandsForItsOwner) {
    KNpc& me = Player(1, 3);
    KNpc& other = Player(2, 3);
    KNpc& pet = Make(3, kind_partner, 1);
    pet.m_dwPlayerId = other.m_dwID;
    EXPECT_TRUE(g_NpcRelation(1, 3, 8));  // the owner is an enemy
    other.SetPkMode(0);
    me.SetPkMode(0);
    EXPECT_FALSE(g_NpcRelation(1, 3, 8));
    EXPECT_FALSE(g_NpcRelation(3, 1, 8));
    me.SetPkMode(3);
    other.SetPkMode(2);  // the pet's owner fights nobody, but may be fought
    EXPECT_FALSE(g_NpcRelation(3, 1, 8));
    EXPECT_TRUE(g_NpcRelation(1, 3, 8));
    // Same guild as the owner protects it; an owner not in the table ends it.
    me.m_dwGuildId = other.m_dwGuildId = 4;
    EXPECT_FALSE(g_NpcRelation(1, 3, 8));
    me.m_dwGuildId = 0;
    pet.m_dwPlayerId = 999;
    EXPECT_FALSE(g_NpcRelation(1, 3, 8));
    // A partner that names itself as its owner cannot make the test loop.
    pet.m_dwPlayerId = pet.m_dwID;
    EXPECT_FALSE(g_NpcRelation(1, 3, 8));
}

TEST_F(NpcRelation, CampFourIsOnlyAPartnerAndItsOwner) {
    KNpc& owner = Player(1, 0, 4);
    KNpc& pet = Make(2, kind_partner, 4);
    KNpc& stranger = Player(3, 0, 4);
    pet.m_dwPlayerId = owner.m_dwID;
    EXPECT_FALSE(g_NpcRelationPredicate(owner, pet, rel_camp));  // no active partner control
    int control = 0;
    pet.m_pPartnerCtrl = &control;
    EXPECT_TRUE(g_NpcRelationPredicate(owner, pet, rel_camp));
    EXPECT_TRUE(g_NpcRelationPredicate(pet, owner, rel_camp));
    EXPECT_FALSE(g_NpcRelationPredicate(owner, stranger, rel_camp));
    EXPECT_FALSE(g_NpcRelationPredicate(pet, stranger, rel_camp));
    Make(4, kind_normal, 2);
    Make(5, kind_normal, 2);
    EXPECT_TRUE(g_NpcRelationPredicate(g_Npc[4], g_Npc[5], rel_camp));
    EXPECT_TRUE(g_NpcRelationPredicate(g_Npc[4], Make(6, kind_normal, 0), rel_white));
}

TEST_F(NpcRelation, HiddenCharacters) {
    KNpc& me = Player(1, 0);
    KNpc& mate = Player(2, 0);
    link.client = 1;
    mate.m_uSpecialMask = 1u << 4;
    EXPECT_TRUE(g_NpcRelationPredicate(me, mate, rel_hide));
    EXPECT_FALSE(g_NpcRelationPredicate(mate, mate, rel_hide));
    // Hide value 1: seen by the team; 2: seen by the camp, not by an enemy.
    mate.m_nHide = 1;
    mate.m_nTeamMember = 1;
    EXPECT_FALSE(g_NpcRelationPredicate(me, mate, rel_hide));
    mate.m_nTeamMember = 0;
    EXPECT_TRUE(g_NpcRelationPredicate(me, mate, rel_hide));
    mate.m_nHide = 2;
    EXPECT_FALSE(g_NpcRelationPredicate(me, mate, rel_hide));
    mate.SetPkMode(3);  // now an enemy of mine: the camp no longer shows it
    EXPECT_TRUE(g_NpcRelationPredicate(me, mate, rel_hide));
    // Hide-all hides from everyone but the client seeing its own partner.
    KNpc& pet = Make(3, kind_partner, 1);
    pet.m_nHideAll = 1;
    pet.m_dwPlayerId = me.m_dwID;
    EXPECT_TRUE(g_NpcRelationPredicate(me, pet, rel_hide));
    int control = 0;
    pet.m_pPartnerCtrl = &control;
    EXPECT_FALSE(g_NpcRelationPredicate(me, pet, rel_hide));
    EXPECT_TRUE(g_NpcRelationPredicate(mate, pet, rel_hide));
    // A hidden-by-all character is nobody's enemy, and fights nobody.
    pet.m_nHideAll = 0;
    me.m_nHideAll = 1;
    me.SetPkMode(3);
    EXPECT_FALSE(g_NpcRelation(1, 2, 8));
}

TEST_F(NpcRelation, KeywordWordsFromTheSettings) {
    Player(1, 0);
    Make(2, kind_normal, 2);
    Player(3, 0);
    g_Npc[3].m_nDoing = do_death;
    KRelationWords w;
    g_LoadRelationSetting("+player,-dead", &w);
    EXPECT_EQ(w.all, Bit(rel_player));
    EXPECT_EQ(w.none, Bit(rel_dead));
    EXPECT_TRUE(g_NpcRelationCheck(1, 1, w.all, w.any, w.none));
    EXPECT_FALSE(g_NpcRelationCheck(1, 2, w.all, w.any, w.none));
    EXPECT_FALSE(g_NpcRelationCheck(1, 3, w.all, w.any, w.none));
    // Predicates that never hold.
    for (const char* never : {"friend", "freeze", "family", "union"}) {
        g_LoadRelationSetting((std::string("+") + never).c_str(), &w);
        EXPECT_FALSE(g_NpcRelationCheck(1, 2, w.all, w.any, w.none)) << never;
        g_LoadRelationSetting((std::string("-") + never).c_str(), &w);
        EXPECT_TRUE(g_NpcRelationCheck(1, 2, w.all, w.any, w.none)) << never;
        g_LoadRelationSetting(never, &w);
        EXPECT_FALSE(g_NpcRelationCheck(1, 2, w.all, w.any, w.none)) << never;
    }
}

TEST_F(NpcRelation, TheWorldAnswersThroughTheCharactersModule) {
    Make(1, kind_normal, 1);
    Make(2, kind_normal, 2);
    Make(3, kind_normal, 1);
    link.client = 1;
    g_Modules.npcs->InitRelations();
    EXPECT_TRUE(g_Modules.npcs->NpcRelation(1, 2, 8));
    EXPECT_FALSE(g_Modules.npcs->NpcRelation(1, 3, 8));
    EXPECT_EQ(g_Modules.npcs->RelationCode(1, 2), relation_enemy);
    const KRelationMask enemies = g_NpcRelationMask(8);
    EXPECT_TRUE(g_Modules.npcs->RelationCheck(1, 2, enemies.all, enemies.any, enemies.none));
    EXPECT_FALSE(g_Modules.npcs->RelationCheck(1, 3, enemies.all, enemies.any, enemies.none));
    EXPECT_TRUE(Shell()->GetNpcRelation(2, 8));
    EXPECT_FALSE(Shell()->GetNpcRelation(3, 8));
}

}  // namespace

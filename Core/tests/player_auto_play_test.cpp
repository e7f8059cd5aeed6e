// Auto-play on small scripted situations of a loaded map: the characters
// and ground items placed by the test, the world ticked as the game loop
// ticks it, and the requests checked as they go out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/modules/IAutoPlayModule.h"
#include "engine/KColors.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KPlayerItems.h"
#include "protocol/S2CDispatch.h"
#include "map/KMapCoords.h"
#include "map/KObstacle.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "object/KObj.h"
#include "player/KAutoAi.h"
#include "player/KPartner.h"
#include "player/KPlayer.h"
#include "scene/KScenePlaceC.h"
#include "social/KTeam.h"
#include "skill/KNpcSkillList.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"
#include "world/KSubject.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kOx = 10 * 512, kOy = 10 * 1024;  // the origin of region (10, 10)
int64_t g_Now = 100000;
int64_t FakeClock() { return g_Now; }

// A skill row of the level script, max level 20.
void SkillRow(skilltest::Table& t, int id, const std::string& name, skilltest::Table::Cells more) {
    skilltest::Table::Cells cells = {{"SkillId", std::to_string(id)}, {"SkillName", name}, {"MaxLevel", "20"},
                                     {"LvlSetScript", skilltest::kLevelScriptName}};
    cells.insert(cells.end(), more.begin(), more.end());
    t.Row(cells);
}

class AutoPlayTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteMapList(Folder(), {{1, "Field", "field"}});
        // Free ground but for a wall across column 12 of region (10, 10).
        WriteMapRegions(Folder(), "field", 9, 9, 11, 11, [](map::KRegionFileWriter& w, int rx, int ry) {
            uint32_t words[16][32] = {};
            if (rx == 10 && ry == 10)
                for (int y = 0; y < 32; ++y) words[12][y] = map::MakeObstacle(1, 1);
            w.SetObstacles(words);
        });
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        // Character template 11, which the pet's setting 2 names.
        Folder().Write("\\settings\\npc\\npcs.txt",
                       "Name\tId\tKind\tCamp\tPortrait\tClientOnly\tCorpseIdx\tDeathFrame\tWalkFrame\tRunFrame\t"
                       "HurtFrame\tWalkSpeed\tAttackSpeed\tCastSpeed\tRunSpeed\tStandFrame\tStandFrame1\tScriptParam\t"
                       "LevelScript\tArmorType\tHelmType\tWeaponType\tHorseType\tRideHorse\tNpcResType\tNpcColor\t"
                       "NameInfoType\tBloodType\tNameColor\tLifeParam\tARParam\tDefenseParam\tExDefenseParam\t"
                       "MinDamageParam\tMaxDamageParam\n"
                       "Beast\t11\t0\t5\t0\t0\t0\t12\t8\t8\t10\t5\t20\t20\t10\t8\t8\t\t\t0\t0\t0\t-1\t0\tBeast\t0\t0\t"
                       "0\t\t100\t100\t100\t100\t100\t100\n");
        Folder().Write("\\script\\npclevelscript\\npclevelscript.lua",
                       "function GetNpcKeyData(series, level, key, p1, p2, p3) return 100 end\n");
        Folder().Write("\\settings\\partner\\partner.txt",
                       "PARTNER_ID\tNPC_INDEX\tSEX\tBASESKILL\tPHYSICAL_DAMAGE\tAIMODE\tNAME\n2\t11\t1\t0\t5\t21\tPet\n");
        ASSERT_EQ(g_PartnerSetting().LoadPartnerTable(), 1);
        // Ground object templates: 1 money, 2..40 items.
        std::string objects = "Name\tX\tKind\tScript\tImage\tSound\tLife" + std::string(23, '\t') + "\n";
        objects += "Gold\t\tMoney\t\t\\spr\\gold.spr\n";
        for (int t = 2; t <= 40; ++t) objects += "Thing\t\tItem\t\t\\spr\\item.spr\t\t0\n";
        Folder().Write("\\settings\\obj\\ObjData.txt", objects);
        Folder().Write("\\settings\\obj\\MoneyObj.txt", "Id\n");
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(ObjSet.Init(), 1);
        ASSERT_EQ(NpcSet.Init(), 1);
        ASSERT_TRUE(g_ScenePlace.StartLoader());
        SubWorld[0].LoadMap(1, map::PackRegionId(10, 10), 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(g_ScenePlace.LoadCursor(), -1);
        LendCallback();
        LendNetClient();
        const KColorTableEntry colours[] = {{"White", 0xFFFFFFFF}, {"Blue", 0xFF6464FF}, {"Green", 0xFF00FF00},
                                            {"Yellow", 0xFFFFFF00}, {"Orange", 0xFFFF8000}};
        g_SetColorTable(colours, 5);
        me = Place(kOx + 3 * 32 + 16, kOy + 16 * 32 + 16, 0xFFFF0000u | 50u, kind_player, 1);
        ASSERT_GT(me, 0);
        g_nClientPlayerNpc = me;
        g_Player[1].m_nIndex = me;
        NpcSet.SetNpcId(me, 500);
        Me().m_nFightMode = 1;
        Me().m_nPkMode = 3;
        Me().m_nLifeMax = Me().m_nLife = 1000;
        Me().m_nManaMax = Me().m_nMana = 500;
        Me().m_RunSpeed.total = 10;
        g_Now = 100000;
        clock.emplace(g_AutoAiClock, FakeClock);
        ai().rangeLimit = 2000;
    }
    void TearDown() override {
        clock.reset();
        g_SetDefaultColorTable();
        g_nClientPlayerNpc = 0;
        g_Player[1].Reset();
        g_PlayerItems.RemoveAll();
        NpcSet.Release();
        ObjSet.Release();
        g_SubWorldSet.Release();
        g_ScenePlace.ClearAll();
        WorldFixture::TearDown();
    }
    KAutoAi& ai() { return g_AutoAi(); }
    KNpc& Me() { return g_Npc[me]; }
    int Place(int x, int y, uint32_t key, int kind, int camp) {
        const int index = NpcSet.AddNpcAtMapPos(1, key, 0, x, y, 0);
        if (index <= 0) return 0;
        KNpc& n = g_Npc[index];
        n.m_nKind = kind;
        n.m_nCamp = n.m_nCurrentCamp = camp;
        n.m_nLifeMax = n.m_nLife = 100;
        if (n.m_nTemplateId <= 0) n.m_nTemplateId = 1;
        return index;
    }
    // A wolf `cells` cells east of the player (same row).
    int WolfEast(int cells, int life = 100) {
        const int w = Place(kOx + (3 + cells) * 32 + 16, kOy + 16 * 32 + 16, 0xFFFF0000u | 10u, kind_normal, 5);
        g_Npc[w].m_nLifeMax = 100;
        g_Npc[w].m_nLife = life;
        return w;
    }
    int PlayerEast(int cells, int series) {
        const int p = Place(kOx + (3 + cells) * 32 + 16, kOy + 16 * 32 + 16, 0xFFFF0000u | 50u, kind_player, 2);
        g_Npc[p].m_nSeries = series;
        g_Npc[p].m_nFightMode = 1;
        g_Npc[p].m_nPkMode = 3;
        return p;
    }
    // An item of a kind in the bag at (x, 0).
    int BagItem(int index, KITEM_INDEX kind, int x) {
        KItem& it = g_Item[index];
        it.m_Genre = kind.Genre;
        it.m_DetailType = kind.DetailType;
        it.m_ParticularType = kind.ParticularType;
        it.m_Level = kind.Level;
        it.m_Width = it.m_Height = 1;
        it.m_ServerId = 1000 + static_cast<uint32_t>(index);
        EXPECT_TRUE(g_PlayerItems.AddItemAt(index, room_bag, x, 0));
        return index;
    }
    // A pet in slot 1, called out.
    void PetOut() {
        KPlayerPartnerCtrl& pets = g_PartnerCtrl();
        pets.SetOwner(&g_Player[1]);
        ASSERT_EQ(pets.AddPartner(1, 2, 0, 10, 0, 50000, 300, partner_pet, 0, 0, 0), 1);
        ASSERT_EQ(pets.SelectSlot(1), 1);
        ASSERT_EQ(pets.CallOutCurrent(1, 0), 1);
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) g_SubWorldSet.Pulse();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& c : callback.calls)
            if (c.op == "ChannelMessage" && !c.texts.empty()) out.push_back(c.texts.back());
        return out;
    }

    int me = 0;
    FixedTicks ticks;
    std::optional<ScopedOverride<int64_t (*)()>> clock;
};

TEST_F(AutoPlayTest, TargetsAreChosenByDistanceSeriesAndKind) {
    struct Case {
        const char* what;
        std::function<void(std::vector<int>&)> place;  // the expected target first
        std::function<void()> options;
    } cases[] = {
        {"the nearer wolf",
         [&](std::vector<int>& n) {
             n.push_back(WolfEast(4));
             n.push_back(WolfEast(6));
         },
         [] {}},
        {"a boss is passed by when told",
         [&](std::vector<int>& n) {
             const int boss = WolfEast(2);
             g_Npc[boss].m_nBossMark = 1;
             n.insert(n.begin(), WolfEast(5));
         },
         [&] { ai().ignoreBosses = 1; }},
        {"no wolf behind the wall",
         [&](std::vector<int>& n) {
             WolfEast(10);  // across column 12
             n.insert(n.begin(), 0);
         },
         [] {}},
        {"any player before any wolf",
         [&](std::vector<int>& n) {
             WolfEast(2);
             n.insert(n.begin(), PlayerEast(6, 2));
         },
         [&] { ai().attackPlayers = 1; }},
        {"a player of the preferred series before a nearer one",
         [&](std::vector<int>& n) {
             PlayerEast(3, 2);
             n.insert(n.begin(), PlayerEast(6, 4));
         },
         [&] {
             ai().attackPlayers = 1;
             ai().seriesFilter = 1;
             ai().preferredSeries = 4;
         }},
        {"nothing without the switches",
         [&](std::vector<int>& n) {
             WolfEast(2);
             PlayerEast(3, 2);
             n.insert(n.begin(), 0);
         },
         [&] {
             ai().attackPlayers = 0;
             ai().attackNpcs = 0;
         }},
    };
    for (const Case& c : cases) {
        ai().Reset();
        ai().rangeLimit = 2000;
        for (int i = 1; i < MAX_NPC; ++i)
            if (i != me && NpcSet.IsUsed(i)) NpcSet.Remove(i);
        std::vector<int> placed;
        c.place(placed);
        c.options();
        EXPECT_EQ(ai().FindTarget(), placed.front()) << c.what;
    }
}

TEST_F(AutoPlayTest, ATargetThatNeverLosesLifeIsGivenUpAndRemembered) {
    const int wolf = WolfEast(3);
    // New, then 17 checks without a drop: the eighteenth gives it up.
    for (int i = 0; i < 17; ++i) ASSERT_EQ(ai().CheckTarget(wolf), 1) << i;
    EXPECT_EQ(ai().CheckTarget(wolf), 0);
    EXPECT_EQ(ai().CheckTarget(wolf), 0) << "remembered";
    g_Now += 2999;
    EXPECT_EQ(ai().CheckTarget(wolf), 0);
    g_Now += 1;
    const int other = WolfEast(4);
    EXPECT_EQ(ai().CheckTarget(other), 1) << "another becomes the current target";
    EXPECT_EQ(ai().CheckTarget(wolf), 1) << "forgotten after 3000 ms";
    // A drop of its life sets the counter to 10: six more checks without a
    // drop keep it, the seventh gives it up.
    g_Npc[wolf].m_nLife = 90;
    EXPECT_EQ(ai().CheckTarget(wolf), 1);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(ai().CheckTarget(wolf), 1) << i;
    EXPECT_EQ(ai().CheckTarget(wolf), 0);
    // A player is dropped, not remembered.
    const int rival = PlayerEast(2, 1);
    for (int i = 0; i < 17; ++i) ai().CheckTarget(rival);
    EXPECT_EQ(ai().CheckTarget(rival), 0);
    EXPECT_EQ(ai().targets.current, 0);
    EXPECT_EQ(ai().CheckTarget(rival), 1);
    // Dead, unknown and no characters at all.
    g_Npc[rival].m_nDoing = do_death;
    for (int n : {rival, 0, -3, 300}) EXPECT_EQ(ai().CheckTarget(n), 0) << n;
}

TEST_F(AutoPlayTest, TheAnchorLimitsTargetsExceptStraightAlongAnAxis) {
    ai().activeRadius = 100;
    Me().GetMapPos(&ai().anchorX, &ai().anchorY);
    const int east = WolfEast(8);  // 256 units east, the same row
    const int diagonal = Place(kOx + 7 * 32 + 16, kOy + 20 * 32 + 16, 0xFFFF0000u | 10u, kind_normal, 5);
    EXPECT_EQ(ai().CanAttack(east), 1);
    EXPECT_EQ(ai().CanAttack(diagonal), 0);
    ai().stayNearAnchor = 0;
    EXPECT_EQ(ai().CanAttack(diagonal), 1);
    EXPECT_FALSE(callback.Notifications(NTF_SELECT_NPC).empty()) << "an accepted target is selected";
    // Friends, the dead and what lies beyond the range limit are refused.
    const int friendly = Place(kOx + 5 * 32, kOy + 16 * 32, 0xFFFF0000u | 10u, kind_normal, 1);
    g_Npc[east].m_nDoing = do_revive;
    ai().rangeLimit = 50;
    for (int n : {friendly, east, diagonal}) EXPECT_EQ(ai().CanAttack(n), 0) << n;
}

TEST_F(AutoPlayTest, TheGameLoopFindsATargetAndSelectsIt) {
    const int near = WolfEast(5);
    WolfEast(9);
    ai().SetEnabled(1);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, near);
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, near);
    // Suspended, the step is taken by auto-play and nothing changes.
    Me().m_AI.m_nTargetNpc = 0;
    ai().SetSuspended(1);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    ai().SetSuspended(0);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, near);
    // A target out of the range limit is let go.
    ai().rangeLimit = 10;
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
}

TEST_F(AutoPlayTest, PotionsAreUsedFromTheLastListEntryWhileTheSlowCounterMoves) {
    const KITEM_INDEX small{6, 1, 1, 1}, big{6, 1, 2, 1}, portal{6, 2, 0, 1};
    ai().lifeItems = {small, big};
    ai().portalItems = {portal};
    BagItem(11, small, 0);
    BagItem(12, big, 1);
    Me().m_nLife = 40;  // at or below the threshold of 50
    ai().SetEnabled(1);
    net.sent.clear();
    Tick(5);
    ASSERT_FALSE(net.sent.empty());
    EXPECT_EQ(net.sent[0], (Bytes{0x57, room_bag, 1, 0})) << "the big one, the last of the list";
    // Switched off, the slow counter stands: at most one more, then none.
    ai().SetEnabled(0);
    Tick(5);
    const size_t used = net.sent.size();
    Tick(30);
    EXPECT_EQ(net.sent.size(), used);
    // A fresh start uses none while off.
    ai().Reset();
    ai().lifeItems = {small};
    net.sent.clear();
    Tick(30);
    EXPECT_TRUE(net.sent.empty());

    // Without life items a town portal goes when told; so does a low life.
    struct Case {
        const char* what;
        std::function<void()> set;
        bool portal;
    } cases[] = {
        {"no item, no portal", [&] { ai().lifeItems = {{6, 9, 9, 9}}; }, false},
        {"no item, portal",
         [&] {
             ai().useTownPortal = 1;
             ai().portalNoLifeItem = 1;
         },
         true},
        {"life below the portal life",
         [&] {
             ai().useTownPortal = 1;
             ai().portalLife = 40;
             ai().lifeThreshold = 0;
         },
         true},
        {"not in fight mode",
         [&] {
             ai().useTownPortal = 1;
             ai().portalLife = 40;
             Me().m_nFightMode = 0;
         },
         false},
    };
    for (const Case& c : cases) {
        ai().Reset();
        ai().portalItems = {portal};
        BagItem(13, portal, 3);
        Me().m_nFightMode = 1;
        c.set();
        ai().SetEnabled(1);
        net.sent.clear();
        Tick(5);
        const bool sent = !net.sent.empty() && net.sent[0] == Bytes{0x57, room_bag, 3, 0};
        EXPECT_EQ(sent, c.portal) << c.what;
        g_PlayerItems.RemoveItem(13);
    }
}

TEST_F(AutoPlayTest, ABagWithoutRoomSendsForAPortal) {
    const KITEM_INDEX portal{6, 2, 0, 1};
    ai().portalItems = {portal};
    BagItem(13, portal, 0);
    ai().useTownPortal = 1;
    ai().portalFreeCells = g_PlayerItems.CountFreeBagCells();
    ai().SetEnabled(1);
    net.sent.clear();
    for (int i = 0; i < 40; ++i) ai().Pulse();
    EXPECT_TRUE(net.sent.empty()) << "exactly as many free cells as asked";
    ai().portalFreeCells += 1;
    for (int i = 0; i < 40 && net.sent.empty(); ++i) ai().Pulse();
    ASSERT_FALSE(net.sent.empty());
    EXPECT_EQ(net.sent[0], (Bytes{0x57, room_bag, 0, 0}));
}

TEST_F(AutoPlayTest, FollowingAPlayerMakesHimTheTargetUntilNearEnough) {
    const int leader = PlayerEast(8, 1);
    std::strcpy(g_Npc[leader].m_szName, "Lead");
    std::strcpy(ai().followName, "Lead");
    ai().follow = 1;
    ai().SetEnabled(1);
    EXPECT_EQ(ai().UpdateFollow(), 1);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, leader);
    int x, y;
    g_Npc[leader].GetMapPos(&x, &y);
    EXPECT_EQ(ai().anchorX, x);
    EXPECT_EQ(Me().m_AI.m_nVisionRadius, 300);
    // Near enough: fighting goes on.
    ai().followRange = 400;
    EXPECT_EQ(ai().UpdateFollow(), 0);
    // Beyond the range limit: not followed.
    ai().rangeLimit = 100;
    EXPECT_EQ(ai().UpdateFollow(), 0);
    EXPECT_EQ(Me().m_AI.m_nVisionRadius, ai().activeRadius);
    std::strcpy(ai().followName, "Nobody");
    EXPECT_EQ(ai().UpdateFollow(), 0);
}

TEST_F(AutoPlayTest, GroundItemsAreQueuedForThePetByTheFilters) {
    const auto object = [&](int templ, const char* colour, int amount, int x) {
        KObjAddRecord rec;
        rec.amount = amount;
        rec.valueB = rec.valueC = 1;
        rec.nameColour = colour ? _g_GetColorValue(colour, 0) : 0;
        int mx, my;
        Me().GetMapPos(&mx, &my);
        const int o = ObjSet.AddObject(0, templ, 0, 0, mx + x, my, rec);
        return o;
    };
    struct Case {
        const char* what;
        int templ;
        const char* colour;
        int amount, dx, filter;
        bool queued;
    } cases[] = {
        {"money", 1, nullptr, 5, 10, 0, true},
        {"money filtered", 1, nullptr, 5, 10, 0x100, false},
        {"a white sword", 9, "White", 500, 10, 0, true},
        {"white filtered", 9, "White", 500, 10, 1, false},
        {"blue passes the white filter", 20, "Blue", 500, 10, 1, true},
        {"template 39", 39, nullptr, 500, 10, 0x80, false},
        {"template 39 unfiltered", 39, nullptr, 500, 10, 0x40, true},
        {"dropped by the player", 9, "White", 4321, 10, 0, false},
        {"too far", 9, "White", 500, 700, 0, false},
    };
    ai().PushRecentId(4321);
    ai().PushRecentId(99);  // too small to be an item's id
    EXPECT_EQ(ai().recentCount, 1);
    for (const Case& c : cases) {
        ai().pickUpQueue.clear();
        ai().pickUpFilter = c.filter;
        const int o = object(c.templ, c.colour, c.amount, c.dx);
        ASSERT_GT(o, 0) << c.what;
        int x, y;
        ObjSet.Get(o)->GetMapPos(&x, &y);
        ai().QueuePickUp(o, x, y);
        EXPECT_EQ(!ai().pickUpQueue.empty(), c.queued) << c.what;
    }
    ai().QueuePickUp(0, 0, 0);
    ai().QueuePickUp(5000, 0, 0);
}

TEST_F(AutoPlayTest, ThePetIsSentForTheLastQueuedItem) {
    // A pet out with its pick-up switch on (switches come from the server).
    PetOut();
    KPlayerPartnerCtrl& pets = g_PartnerCtrl();
    const Bytes on = {0xA6, 4, 0, 6, 1};
    DispatchServerMessage(on.data(), static_cast<uint32_t>(on.size()));
    ASSERT_EQ(pets.Switch(KPlayerPartnerCtrl::sw_pick_up), 1);

    KObjAddRecord rec;
    rec.amount = 1;
    int mx, my;
    Me().GetMapPos(&mx, &my);
    const int first = ObjSet.AddObject(0x111, 1, 0, 0, mx + 20, my, rec);
    const int second = ObjSet.AddObject(0x222, 1, 0, 0, mx + 40, my, rec);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(ai().pickUpQueue.size(), 2u) << "new money is queued through the map's event";

    KNpc& pet = g_Npc[Place(mx, my + 40, 0xFFFF0000u | 10u, kind_partner, 6)];
    net.sent.clear();
    ai().AssignPartnerPickup(pet, 0);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], (Bytes{0x88, 7, 0, 35, 0x22, 0x02, 0, 0}));
    EXPECT_EQ(pet.m_AI.m_nTargetObj, second);
    ai().AssignPartnerPickup(pet, 0);  // busy: nothing new
    ai().AssignPartnerPickup(pet, 1);  // asks again for the same
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[1], net.sent[0]);
    // Withdrawn, nothing goes.
    pets.CallOutCurrent(0, 0);
    pet.m_AI.m_nTargetObj = 0;
    ai().AssignPartnerPickup(pet, 0);
    EXPECT_EQ(net.sent.size(), 2u);
}

TEST_F(AutoPlayTest, NewEquipmentIsKeptOrNotByTheFilters) {
    const auto item = [](const char* colour, int levelReq, std::vector<std::pair<int, int>> attribs) {
        KItem& it = g_Item[20];
        it.Clear();
        it.m_Genre = 1;
        it.m_Color = _g_GetColorValue(colour, 0);
        const_cast<KItemReq*>(it.GetReqAttrib(2))->Type = 5;
        const_cast<KItemReq*>(it.GetReqAttrib(2))->Value = levelReq;
        int32_t records[6][4] = {};
        for (size_t i = 0; i < attribs.size() && i < 6; ++i) {
            records[i][0] = attribs[i].first;
            records[i][1] = attribs[i].second;
        }
        it.SetRandomAttribs(records, -1);
        return 20;
    };
    struct Case {
        const char* what;
        int keepFilter, minLevel, minAttribs;
        std::map<int, int> limits;
        const char* colour;
        int levelReq;
        std::vector<std::pair<int, int>> attribs;
        int kept;
    } cases[] = {
        {"white without its keep bit", 4, 0, 0, {}, "White", 10, {}, 0},
        {"white with its keep bit", 2, 0, 0, {}, "White", 10, {}, 1},
        {"blue without its keep bit", 2, 0, 0, {}, "Blue", 10, {}, 0},
        {"yellow always", 0, 0, 0, {}, "Yellow", 10, {}, 1},
        {"below the level", 6, 20, 0, {}, "White", 10, {}, 0},
        {"at the level", 6, 20, 0, {}, "White", 20, {}, 1},
        {"blue with too few attributes", 6, 0, 3, {}, "Blue", 10, {{7, 1}, {8, 1}}, 0},
        {"blue with enough attributes", 6, 0, 2, {}, "Blue", 10, {{7, 1}, {8, 1}}, 1},
        {"an attribute reaching its limit", 6, 0, 0, {{8, 5}}, "Blue", 10, {{7, 9}, {8, 5}}, 0},
        {"an attribute below its limit", 6, 0, 0, {{8, 5}}, "Blue", 10, {{7, 9}, {8, 4}}, 1},
    };
    for (const Case& c : cases) {
        ai().keepFilter = c.keepFilter;
        ai().minLevelRequirement = c.minLevel;
        ai().minAttributes = c.minAttribs;
        ai().itemLimits = c.limits;
        EXPECT_EQ(ai().KeepItem(item(c.colour, c.levelReq, c.attribs)), c.kept) << c.what;
    }
    g_Item[20].m_Genre = 6;
    ai().keepFilter = 0;
    EXPECT_EQ(ai().KeepItem(20), 1) << "only general equipment is judged";
    for (int bad : {0, -1, MAX_ITEM_COUNT}) EXPECT_EQ(ai().KeepItem(bad), 1) << bad;
    g_Item[20].Clear();
}

TEST_F(AutoPlayTest, NearbyPlayersAreInvitedEveryIntervalByTheLeader) {
    const int a = PlayerEast(4, 1);
    const int b = PlayerEast(6, 1);
    const int member = PlayerEast(5, 1);
    const int far = PlayerEast(60, 1);
    NpcSet.SetPlayerId(a, 0x0A);
    NpcSet.SetPlayerId(b, 0x0B);
    g_Npc[member].m_nTeamMember = 1;
    (void)far;
    ai().createTeam = 1;
    ai().inviteInterval = 18;
    ai().rangeLimit = 1000;
    // In a team led by the client: one invitation request each.
    KTeam& team = g_Team();
    team.m_nTeamId = g_Player[1].m_nTeamId = 3;
    team.m_Members[0].id = 77;
    g_Player[1].m_dwID = 77;
    net.sent.clear();
    ai().InviteNearby(17);
    EXPECT_TRUE(net.sent.empty()) << "not yet the interval";
    ai().InviteNearby(36);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[0][0], 0x52);
    EXPECT_EQ(Bytes(net.sent[0].end() - 4, net.sent[0].end()), (Bytes{0x0A, 0, 0, 0}));
    EXPECT_EQ(Bytes(net.sent[1].end() - 4, net.sent[1].end()), (Bytes{0x0B, 0, 0, 0}));
    // A member who is not the leader invites nobody.
    team.m_Members[0].id = 78;
    net.sent.clear();
    ai().InviteNearby(36);
    EXPECT_TRUE(net.sent.empty());
    // Without a team the first invitation founds one, both modes 0.
    team.m_nTeamId = g_Player[1].m_nTeamId = 0;
    team.m_Members[0].id = 0;
    ai().InviteNearby(54);
    ASSERT_FALSE(net.sent.empty());
    EXPECT_EQ(net.sent[0][0], 0x52);
}

TEST_F(AutoPlayTest, GroupSkillsAreCastInReverseOrderEveryEighteenTicks) {
    PetOut();
    KPlayerPartnerCtrl& pets = g_PartnerCtrl();
    const Bytes skillOn = {0xA6, 4, 0, 4, 1};
    DispatchServerMessage(skillOn.data(), static_cast<uint32_t>(skillOn.size()));
    ASSERT_EQ(pets.Switch(KPlayerPartnerCtrl::sw_auto_skill), 1);
    g_Player[1].m_cFaction.SetFaction(2);
    g_Modules.autoPlay->SetAutoAiOption(54, 31, 32);
    ASSERT_EQ(ai().skillQueue, (std::vector<int>{31, 32}));
    Me().m_AI.m_nTargetNpc = 9;
    callback.Clear();
    for (int i = 0; i < 40; ++i) {
        g_SubWorldSet.m_nLoopRate = static_cast<uint32_t>(i);
        ai().PlayerTick();
    }
    std::vector<std::pair<intptr_t, intptr_t>> cast;
    for (const auto& c : callback.Notifications(NTF_SHORTCUT_SKILL_USE)) cast.emplace_back(c.param1, c.param2);
    EXPECT_EQ(cast, (std::vector<std::pair<intptr_t, intptr_t>>{{32, 9}, {31, 9}}));
    // Out of fight mode the queue is emptied.
    g_Modules.autoPlay->SetAutoAiOption(54, 31, 32);
    Me().m_nFightMode = 0;
    ai().PlayerTick();
    EXPECT_TRUE(ai().skillQueue.empty());
}

TEST_F(AutoPlayTest, WornItemsNearlyBrokenAreRepairedWhileThePetRepairs) {
    PetOut();
    const Bytes repairOn = {0xA6, 4, 0, 8, 1};
    DispatchServerMessage(repairOn.data(), static_cast<uint32_t>(repairOn.size()));
    ASSERT_EQ(g_PartnerCtrl().RepairFlag(), 1);
    g_ItemSet.m_ItemPriceScale = g_ItemSet.m_MagicPriceScale = 100;
    g_PlayerItems.SetMoney(100000, 0);
    const auto wear = [](int index, int place, int durability, uint32_t id) {
        KItem& it = g_Item[index];
        it.m_Genre = 1;
        it.m_DetailType = 2;
        it.m_Price = 1000;
        it.m_BaseAttrib[0].nAttribType = kDurabilityAttrib;
        it.m_BaseAttrib[0].nValue[0] = 100;
        it.m_Durability = durability;
        it.m_ServerId = id;
        std::snprintf(it.m_Name, sizeof it.m_Name, "Blade%d", index);
        EXPECT_TRUE(g_PlayerItems.AddItemAt(index, room_equip, place, 0));
    };
    wear(30, 0, 4, 0x0C0D);
    wear(31, 1, 6, 0x0E0F);  // still above 5
    net.sent.clear();
    callback.Clear();
    for (uint32_t t = 1; t <= 180; ++t) {
        g_SubWorldSet.m_nLoopRate = t;
        ai().PlayerTick();
    }
    ASSERT_EQ(net.sent.size(), 2u) << "ticks 90 and 180";
    EXPECT_EQ(Bytes(net.sent[0].end() - 5, net.sent[0].end()), (Bytes{0x0D, 0x0C, 0, 0, 1}));
    EXPECT_EQ(Lines().front(), "S\xF6" "a trang b\xDE <c=green>Blade30 <c>");
    // The pet's repair switch off: nothing more.
    const Bytes repairOff = {0xA6, 4, 0, 8, 0};
    DispatchServerMessage(repairOff.data(), static_cast<uint32_t>(repairOff.size()));
    g_SubWorldSet.m_nLoopRate = 270;
    ai().PlayerTick();
    EXPECT_EQ(net.sent.size(), 2u);
    g_PlayerItems.RemoveItem(30);
    g_PlayerItems.RemoveItem(31);
    g_Item[30].Clear();
    g_Item[31].Clear();
}

TEST_F(AutoPlayTest, HealsAndAssistSkillsAreCastOnThePatientByFaction) {
    constexpr int kHeal = 21, kBuff = 22, kBolt = 23, kFire = 24;
    skilltest::Table t;
    SkillRow(t, kHeal, "Heal", {{"SkillType", "0"}});
    SkillRow(t, kBuff, "Buff", {{"SkillType", "0"}});
    SkillRow(t, kBolt, "Bolt", {{"SkillType", "0"}, {"AttackRadius", "500"}});
    SkillRow(t, kFire, "Fire", {{"SkillType", "0"}});
    skilltest::LoadSkills(Folder(), t.Text());
    KNpcSkillList& skills = g_NpcSkillList(me);
    for (int id : {kHeal, kBuff, kBolt, kFire}) ASSERT_TRUE(skills.AddSkill(id, 1, 0, -1, 0)) << id;
    g_Player[1].m_cFaction.SetFaction(3);
    ai().reviveSkill = kHeal;
    ai().heal = 1;
    ai().assist = 0;
    ai().SetEnabled(1);
    const auto castOn = [&](int skill, int target) {
        return Me().m_Command.id == cmd_skill && Me().m_Command.a == skill && Me().m_Command.c == target;
    };

    // The player below the heal percent is the patient.
    Me().m_nLife = 400;
    Me().m_AI.m_nTargetNpc = 7;
    ai().Pulse();
    EXPECT_TRUE(castOn(kHeal, me));
    EXPECT_EQ(Me().m_nActiveSkill, kHeal);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    EXPECT_EQ(ai().wait, 3);
    // Healthy, with team healing: the hurt member in reach.
    Me().m_nLife = 1000;
    Me().m_Command = {};
    ai().wait = 0;
    ai().healTeam = 1;
    const int mate = PlayerEast(4, 1);
    g_Npc[mate].m_nTeamMember = 1;
    g_Npc[mate].m_nLife = 30;
    ai().Pulse();
    EXPECT_EQ(Me().m_Command.id, 0) << "not in a team";
    g_Player[1].m_nTeamId = 2;
    ai().Pulse();
    EXPECT_TRUE(castOn(kHeal, mate));
    g_Player[1].m_nTeamId = 0;

    // Assist skills on oneself, one after another; an unknown one is passed.
    ai().heal = 0;
    ai().assist = 1;
    ai().assistSkills[0] = kBuff;
    ai().assistSkills[1] = 99;
    ai().assistSkills[2] = kBuff;
    ai().wait = 0;
    Me().m_Command = {};
    ai().Pulse();
    EXPECT_TRUE(castOn(kBuff, me));
    EXPECT_EQ(ai().assistIndex, 1);
    ai().wait = 0;
    ai().Pulse();
    EXPECT_EQ(ai().assistIndex, 2) << "99 is not known";
    // Other factions cast no assist skills.
    g_Player[1].m_cFaction.SetFaction(1);
    ai().wait = 0;
    ai().assistIndex = 0;
    Me().m_Command = {};
    ai().Pulse();
    EXPECT_EQ(Me().m_Command.id, 0);

    // The fighting skill: the left hand, or the right hand when told, with
    // the attack range capped.
    skills.SetLeftSkill(kBolt, 0);
    skills.SetRightSkill(kFire, 0);
    ai().limitAttackRadius = 1;
    ai().attackRadius = 200;
    ai().UseFightSkill();
    EXPECT_EQ(Me().m_nActiveSkill, kBolt);
    EXPECT_EQ(Me().m_nAttackRange, 200);
    g_Modules.autoPlay->SetAutoAiOption(11, 0, 1);
    EXPECT_EQ(Me().m_nActiveSkill, kFire);
}

TEST_F(AutoPlayTest, NewItemsAreDroppedWhenTooHeavyOrSoldWhenNotWanted) {
    PetOut();
    for (const Bytes& on : {Bytes{0xA6, 4, 0, 6, 1}, Bytes{0xA6, 4, 0, 7, 1}})
        DispatchServerMessage(on.data(), static_cast<uint32_t>(on.size()));
    KItem& it = g_Item[40];
    it.m_Genre = 1;
    it.m_Color = _g_GetColorValue("White", 0);
    it.m_Width = it.m_Height = 1;
    it.m_ServerId = 0x0BB8;
    ASSERT_TRUE(g_PlayerItems.AddItemAt(40, room_bag, 2, 0));
    const int entry = g_PlayerItems.FindEntryByIndex(40);
    struct Case {
        const char* what;
        int capacity, keepWhite, fight;
    } cases[] = {
        {"too heavy: dropped", 0, 0, 1},
        {"light and not wanted: sold", 100, 0, 1},
        {"light and wanted: kept", 100, 2, 1},
        {"out of fight mode: nothing", 0, 0, 0},
    };
    std::vector<Bytes> sent;
    for (const Case& c : cases) {
        g_Player[1].m_wCapacity = static_cast<uint16_t>(c.capacity);
        ai().keepFilter = c.keepWhite;
        Me().m_nFightMode = c.fight;
        net.sent.clear();
        g_Player[1].Notify(SE_ITEM_OBTAINED, entry, nullptr);
        sent.push_back(net.sent.empty() ? Bytes{} : net.sent[0]);
    }
    ASSERT_FALSE(sent[0].empty()) << cases[0].what;
    ASSERT_FALSE(sent[1].empty()) << cases[1].what;
    EXPECT_NE(sent[0][0], sent[1][0]) << "a drop and a sale are different requests";
    EXPECT_EQ(Bytes(sent[0].end() - 4, sent[0].end()), (Bytes{0xB8, 0x0B, 0, 0})) << "the item's id is dropped";
    EXPECT_TRUE(sent[2].empty()) << cases[2].what;
    EXPECT_TRUE(sent[3].empty()) << cases[3].what;
    // Withdrawn, the pet looks at nothing.
    g_PartnerCtrl().CallOutCurrent(0, 0);
    Me().m_nFightMode = 1;
    g_Player[1].m_wCapacity = 0;
    net.sent.clear();
    g_Player[1].Notify(SE_ITEM_OBTAINED, entry, nullptr);
    EXPECT_TRUE(net.sent.empty());
    g_PlayerItems.RemoveItem(40);
    it.Clear();
}

TEST_F(AutoPlayTest, TheRouteWalksOneMapAtATimeAndEnds) {
    SubWorld[0].m_SubWorldID = 1;
    ai().route[1] = {1, kOx + 100, kOy + 100, 1};
    ai().route[2] = {2, 640, 640, 0};
    ai().autoPathOn = 1;
    g_SubWorldSet.m_nLoopRate = 17;
    ai().PlayerTick();
    EXPECT_EQ(ai().route.size(), 2u) << "only every 18th tick";
    g_SubWorldSet.m_nLoopRate = 18;
    ai().PlayerTick();
    EXPECT_EQ(ai().route.count(1), 0u) << "this map's step is taken";
    EXPECT_EQ(ai().autoPathOn, 1);
    ai().route.clear();
    ai().PlayerTick();
    EXPECT_EQ(ai().autoPathOn, 0) << "an empty route ends the walk";
}

TEST_F(AutoPlayTest, TheRevivalIsAskedForWhileDeadEveryThirtySixTicks) {
    PetOut();
    const Bytes skillOn = {0xA6, 4, 0, 4, 1};
    DispatchServerMessage(skillOn.data(), static_cast<uint32_t>(skillOn.size()));
    ai().autoRevive = 1;
    ai().SetEnabled(1);
    Me().m_nDoing = do_revive;
    callback.Clear();
    for (uint32_t t = 1; t <= 72; ++t) {
        g_SubWorldSet.m_nLoopRate = t;
        ai().PlayerTick();
    }
    EXPECT_EQ(callback.Notifications(NTF_REVIVE_2).size(), 2u);
    ai().autoRevive = 0;
    g_SubWorldSet.m_nLoopRate = 108;
    ai().PlayerTick();
    EXPECT_EQ(callback.Notifications(NTF_REVIVE_2).size(), 2u);
    Me().m_nDoing = do_stand;
}

TEST_F(AutoPlayTest, APetCalledOutStandsBesideItsOwnerAndRunsAfterHim) {
    PetOut();
    KNpc* pet = g_PartnerCtrl().GetCurrentPartner()->Npc();
    ASSERT_NE(pet, nullptr);
    EXPECT_GE(pet->m_nRegion, 0) << "out: on the map";
    EXPECT_EQ(pet->m_AI.m_nMode, 21);
    int ox, oy;
    Me().GetMapPos(&ox, &oy);
    Tick(40);
    int px, py;
    pet->GetMapPos(&px, &py);
    EXPECT_GT(px, ox) << "it ran east of its owner";
    EXPECT_LE(px, ox + 60);
    g_PartnerCtrl().CallOutCurrent(0, 0);
    EXPECT_LT(pet->m_nRegion, 0) << "withdrawn: off the map";
    Tick(5);
    EXPECT_TRUE(NpcSet.IsUsed(pet->m_nIndex)) << "kept while withdrawn";
}

TEST_F(AutoPlayTest, ATargetThatCannotBeHurtIsLeftOrSteppedAwayFrom) {
    ai().SetEnabled(1);
    ai().stayNearAnchor = 0;
    const auto giveUp = [&](int wolf) {
        Me().m_AI.m_nTargetNpc = wolf;
        for (int i = 0; i < 17; ++i) ai().CheckTarget(wolf);  // the next check fails
    };
    // Full life and not fighting back: dropped with a pause and a random step.
    const int whole = WolfEast(3);
    giveUp(whole);
    ai().wait = 0;
    EXPECT_EQ(ai().UpdateFight(), 1);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    EXPECT_EQ(ai().wait, 18);
    EXPECT_EQ(Me().m_Command.id, cmd_walk) << "a random step";
    // Hurt but stuck: remembered with its place, and the player steps 400
    // units straight away from it.
    const int hurt = WolfEast(5, 60);
    giveUp(hurt);
    ai().wait = 0;
    Me().m_Command = {};
    EXPECT_EQ(ai().UpdateFight(), 1);
    EXPECT_EQ(ai().stuckTarget, hurt);
    int mx, my;
    Me().GetMapPos(&mx, &my);
    EXPECT_EQ(Me().m_Command.id, cmd_walk);
    EXPECT_EQ(Me().m_Command.a, mx - 400);
    EXPECT_EQ(Me().m_Command.b, my);
    // A boss is not stepped away from.
    const int boss = WolfEast(6, 60);
    g_Npc[boss].m_nBossMark = 1;
    giveUp(boss);
    ai().wait = 0;
    Me().m_Command = {};
    EXPECT_EQ(ai().UpdateFight(), 0);
    EXPECT_EQ(Me().m_Command.id, 0);
    // Nothing while waiting or out of fight mode.
    ai().wait = 3;
    EXPECT_EQ(ai().UpdateFight(), 0);
    ai().wait = 0;
    Me().m_nFightMode = 0;
    EXPECT_EQ(ai().UpdateFight(), 0);
}

}  // namespace

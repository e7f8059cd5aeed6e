// The auto-play options the window sets and reads by number.
#include <gtest/gtest.h>

#include <cstring>

#include "core/CoreAutoPlay.h"
#include "core/CoreNotify.h"
#include "core/modules/IAutoPlayModule.h"
#include "player/KAutoPath.h"
#include "map/KSubWorld.h"
#include "player/KAutoAi.h"
#include "player/KPartner.h"
#include "scene/KScenePlaceC.h"
#include "social_world.h"

namespace {

// Exercises the auto-play module from outside: a test writes an option by number with Set, reads
// it back with Get or straight from the shared g_AutoAi() state, and judges side effects by the
// calls the recording callback has collected. The numbers for writing and for reading are two
// separate series, so a value written under one number is usually read under another. The meaning
// of Set's two arguments depends on the option. Recorded calls pile up during a test, which is why
// the checks look at back() or at the size of the list.
class AutoOptionsTest : public SocialWorld {
protected:
    // The chat lines auto-play shows.
    std::vector<std::string> Lines() const {
        // Calls keep their recorded order, so back() of the result is the latest line. A
        // ChannelMessage call without texts is skipped, because back() on its empty list would be
        // undefined.
        std::vector<std::string> out;
        for (const auto& c : callback.calls)
            if (c.op == "ChannelMessage" && !c.texts.empty()) out.push_back(c.texts.back());
        return out;
    }
    std::vector<std::pair<intptr_t, intptr_t>> Notes(int id) const {
        // Reducing a notification to its two parameters lets a test compare the whole sequence at
        // once, so an extra notification fails as surely as a missing one.
        std::vector<std::pair<intptr_t, intptr_t>> out;
        for (const auto& c : callback.Notifications(id)) out.emplace_back(c.param1, c.param2);
        return out;
    }
    int Set(int id, int first, int second) { return g_Modules.autoPlay->SetAutoAiOption(id, first, second); }
    int Get(int id) { return g_Modules.autoPlay->GetAutoAiOption(id); }
    KAutoAi& ai() { return g_AutoAi(); }
};

TEST_F(AutoOptionsTest, WordsAreStoredAndReadBackByTheirNumbers) {
    EXPECT_EQ(Get(0), 1);  // stay near the anchor by default
    EXPECT_EQ(Get(8), 150);
    // A row writes value under the number set and expects it under the number get: 9 written as
    // option 40 is read as word 3. The values differ from row to row where they can, so that a
    // mixed-up word shows.
    struct Case {
        int set, value, get, read;
    } cases[] = {{17, 0, 0, 0}, {16, 3, 1, 3}, {39, 6, 2, 6}, {40, 9, 3, 9}, {41, 40, 4, 40},
                 {42, 2, 5, 2}, {35, 1, 6, 1}, {37, 300, 8, 300}, {31, 1, 10, 1}, {34, 1, 11, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.set, 0, c.value), 0) << c.set;
        EXPECT_EQ(Get(c.get), c.read) << c.set;
    }
    // The interval is stored as 18 times the option: 5 gives 90. A 0 counts as 1 and gives 18, so
    // the interval does not become zero.
    Set(32, 0, 0);
    EXPECT_EQ(ai().inviteInterval, 18);
    Set(32, 0, 5);
    EXPECT_EQ(ai().inviteInterval, 90);
    // Option 0 switches auto-play on but answers 0. The next line relies on this order, since
    // option 59 answers the flag just set.
    EXPECT_EQ(Set(0, 0, 1), 0);
    EXPECT_EQ(Set(59, 0, 0), 1);  // answers the enabled flag
    EXPECT_EQ(Set(52, 0, 1), 1);
    EXPECT_EQ(Get(12), 0);
    // The first row changed word 0 to 0 and option 0 switched auto-play on, so both checks below
    // show that the reset restores the defaults.
    ResetWorldState();
    EXPECT_EQ(Get(0), 1);
    EXPECT_EQ(ai().enabled, 0);
}

TEST_F(AutoOptionsTest, IndexesInsideOptionWordsAreChecked) {
    // For options 45 and 51 the first argument is the skill and the second its index. Assist
    // skills take indexes 0 to 2 and combo skills 0 to 3; anything outside must be dropped before
    // the list is touched.
    Set(45, 77, 2);
    Set(45, 78, 3);   // no fourth assist skill
    Set(45, 79, -1);
    Set(51, 81, 3);
    Set(51, 82, 4);   // no fifth combo skill
    EXPECT_EQ(ai().assistSkills[2], 77);
    EXPECT_EQ(ai().comboSkills[3], 81);
    // Filling the combo list does not switch combo on; option 50 does that separately.
    EXPECT_EQ(ai().combo, 0);
    Set(43, 12, 5);
    Set(43, -1, 5);  // ignored
    ASSERT_EQ(ai().itemLimits.size(), 1u);
    // A limit of 0 erases the entry for attribute 12 instead of storing a zero, so the map holds
    // just the limits in force.
    Set(43, 12, 0);
    EXPECT_TRUE(ai().itemLimits.empty());
    // Combo without a called-out pet tells the window.
    Set(50, 0, 1);
    // Other notifications with the same id may be recorded too, so the loop looks for one whose
    // second parameter is 12 and ignores the rest.
    bool told = false;
    for (const auto& c : callback.Notifications(NTF_AUTO_AI)) told = told || c.param2 == 12;
    EXPECT_TRUE(told);
}

TEST_F(AutoOptionsTest, TheFollowNameAndTheMoveTargetKeepTheirSizes) {
    IAutoPlayModule& play = *g_Modules.autoPlay;
    const std::string longName(40, 'x');
    play.SetAutoFollowName(longName.c_str());
    play.SetAutoFollowName("");  // leaves the name
    play.SetAutoFollowName(nullptr);
    char name[40];
    // The filler has no zero byte, so a copy that forgot its terminator would show up as extra
    // characters in the string comparison.
    std::memset(name, 0x7F, sizeof name);
    EXPECT_EQ(play.GetAutoFollowName(name, sizeof name), 1);
    EXPECT_EQ(std::string(name), std::string(31, 'x'));
    // A size of 5 leaves room for four characters and the terminator, and the call still answers 1
    // although the name was cut.
    EXPECT_EQ(play.GetAutoFollowName(name, 5), 1);
    EXPECT_EQ(std::string(name), "xxxx") << "cut to the buffer and terminated";
    EXPECT_EQ(play.GetAutoFollowName(nullptr, 32), 0);
    EXPECT_EQ(play.GetAutoFollowName(name, 0), 0);

    EXPECT_EQ(Get(9), 0);
    // The map id has to be in place before the target is written, because the record takes it
    // along and is checked for 21 below.
    SubWorld[0].m_SubWorldID = 21;
    Set(38, 1, 2);
    play.SetAutoMovePoint(0, 100, 200);
    play.SetAutoMovePoint(1, 300, 400);
    // These are the first index below the range and the first above it. The zero third point
    // checked further down shows that neither write landed there.
    for (int outside : {-1, KAutoMoveTarget::MAX_POINTS}) play.SetAutoMovePoint(outside, 7, 7);
    EXPECT_EQ(Get(9), 1) << "switched on with a first point";
    Set(38, 0, 3);
    EXPECT_EQ(Get(9), 0) << "no range";
    // The first argument is the range and the second the switch. A switch of 3 is read back as on
    // 1, so it is kept as a flag and not as the number given.
    Set(38, 500, 3);
    KAutoMoveTarget copy;
    EXPECT_EQ(play.GetAutoMoveTarget(&copy), 1);
    EXPECT_EQ(play.GetAutoMoveTarget(nullptr), 0);
    EXPECT_EQ(copy.on, 1);
    EXPECT_EQ(copy.range, 500);
    EXPECT_EQ(copy.mapId, 21) << "the points' map";
    const int32_t points[3][2] = {{100, 200}, {300, 400}, {0, 0}};
    EXPECT_EQ(std::memcmp(copy.points, points, sizeof points), 0);

    KAutoMoveTarget whole;
    whole.on = 0;
    whole.range = 77;
    whole.mapId = 5;
    whole.points[2][1] = 9;
    play.SetAutoMoveTarget(&whole);
    play.SetAutoMoveTarget(nullptr);  // leaves the record
    EXPECT_EQ(play.GetAutoMoveTarget(&copy), 1);
    // A comparison of all bytes shows that the record goes in and comes out whole, including the
    // odd coordinate in the third point, and that the null call changed nothing.
    EXPECT_EQ(std::memcmp(&copy, &whole, sizeof whole), 0);
    EXPECT_EQ(Get(60), 0);
    EXPECT_EQ(Set(99, 0, 1), 0);
}

TEST_F(AutoOptionsTest, TheSettingsFileIsReadWithEveryValueChecked) {
    // The sections carry one bad value of each kind: a missing key, a count far too large, a
    // negative count, a skill number that does not exist and a negative skill.
    Folder().Write("\\settings\\autoaicfg.ini",
                   "[LifeItem]\nCount=2\n0_Genre=1\n0_DetailType=2\n0_Particular=3\n0_Level=4\n1_Genre=1\n1_Level=9\n"
                   "[ManaItem]\nCount=100000\n"
                   "[TownPortalItem]\nCount=-3\n0_Genre=6\n"
                   "[Main]\nReviveSkillId=99999\n"
                   "[AuraSkill]\nFaction_0=12\nFaction_1=-4\nFaction_3=1999\n");
    // These changes are made before loading so that the checks after LoadConfig(0) can tell a real
    // reset from a default that was there all along.
    Set(2, 0, 0);
    EXPECT_EQ(g_Modules.autoPlay->GetAutoAiOption(0), 1);
    g_Modules.autoPlay->LoadConfig(0);
    EXPECT_EQ(ai().useMedicine, 1) << "a full reset comes first";
    ASSERT_EQ(ai().lifeItems.size(), 2u);
    EXPECT_EQ(ai().lifeItems[0].DetailType, 2);
    EXPECT_EQ(ai().lifeItems[0].ParticularType, 3);
    EXPECT_EQ(ai().lifeItems[1].Level, 9);
    EXPECT_EQ(ai().lifeItems[1].DetailType, 0) << "a missing key reads 0";
    // The count of 100000 is cut to the list's maximum, and entries without keys still take their
    // places in it.
    EXPECT_EQ(ai().manaItems.size(), size_t(KAutoAi::MAX_LIST_ITEMS));
    EXPECT_TRUE(ai().portalItems.empty());
    EXPECT_EQ(ai().reviveSkill, 0) << "no such skill";
    EXPECT_EQ(ai().auraSkills[0], 12);
    // Faction_1 is negative and Faction_2 is missing; both end as 0, while 1999 for Faction_3 is
    // accepted.
    EXPECT_EQ(ai().auraSkills[1], 0);
    EXPECT_EQ(ai().auraSkills[2], 0);
    EXPECT_EQ(ai().auraSkills[3], 1999);
    // Without the file the lists are empty.
    Folder().Write("\\settings\\autoaicfg.ini", "");
    EXPECT_EQ(g_AutoAi().LoadConfig(0), 1);
    EXPECT_TRUE(ai().lifeItems.empty());
}

TEST_F(AutoOptionsTest, SwitchingOnSetsTheAnchorAndAMapChangeSwitchesOff) {
    g_Npc[me].SetPosition(3000, 5000);
    g_Npc[me].m_AI.m_nTargetNpc = 9;
    Set(8, 0, 700);
    EXPECT_EQ(g_Npc[me].m_AI.m_nVisionRadius, 700) << "option 8 also sets the search radius";
    // A queue and a wait left over from earlier must not survive the switch-on, so both are filled
    // here and checked for being empty afterwards.
    ai().pickUpQueue.push_back(4);
    ai().wait = 5;
    Set(0, 0, 1);
    int x, y;
    g_Npc[me].GetMapPos(&x, &y);
    EXPECT_EQ(ai().anchorX, x);
    EXPECT_EQ(ai().anchorY, y);
    EXPECT_EQ(g_Npc[me].m_nHomeX, x);
    // The character's own AI gets its home point and active radius from the anchor and rangeLimit,
    // so the two must agree once auto-play is on.
    EXPECT_EQ(g_Npc[me].m_AI.m_nActiveRadius, ai().rangeLimit);
    EXPECT_EQ(g_Npc[me].m_AI.m_nTargetNpc, 0);
    EXPECT_TRUE(ai().pickUpQueue.empty());
    EXPECT_EQ(ai().wait, 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{"\xA7i\xD2u khi\xD3n t\xF9 \xAE\xE9ng: B\xCBt!"});
    EXPECT_EQ(Notes(NTF_AUTO_AI), (std::vector<std::pair<intptr_t, intptr_t>>{{1, 0}}));
    EXPECT_EQ(Notes(NTF_AUTO_PATH), (std::vector<std::pair<intptr_t, intptr_t>>{{2, 1}}));
    EXPECT_EQ(Set(59, 0, 0), 1);

    // Suspending empties the skill queue; the same value twice says nothing.
    ai().skillQueue = {1, 2};
    Set(1, 0, 1);
    Set(1, 0, 1);
    EXPECT_TRUE(ai().skillQueue.empty());
    EXPECT_EQ(Notes(NTF_AUTO_PATH).back(), (std::pair<intptr_t, intptr_t>{2, 0}));
    // One notification comes from switching on and one from the first suspension; the repeated
    // suspension adds none.
    EXPECT_EQ(Notes(NTF_AUTO_PATH).size(), 2u);
    // A map change lifts the suspension and switches auto-play off.
    g_Modules.autoPlay->LoadConfig(1);
    EXPECT_EQ(ai().suspended, 0);
    EXPECT_EQ(ai().enabled, 0);
    EXPECT_EQ(Lines().back(), "\xA7i\xD2u khi\xD3n t\xF9 \xAE\xE9ng: T\xBEt!");
    EXPECT_EQ(Notes(NTF_AUTO_AI).back(), (std::pair<intptr_t, intptr_t>{0, 0}));
}

TEST_F(AutoOptionsTest, OptionsWithSideEffects) {
    // 52 is refused for faction kind 2 only.
    g_Player[1].m_cFaction.SetFaction(2);
    EXPECT_EQ(Set(52, 0, 1), 0);
    // count() is used because operator[] would insert the missing key and hide that the refused
    // value was not stored.
    EXPECT_EQ(ai().plainWords.count(52), 0u);
    EXPECT_EQ(Set(52, 0, 0), 1);
    g_Player[1].m_cFaction.SetFaction(1);
    EXPECT_EQ(Set(52, 0, 1), 1);
    EXPECT_EQ(ai().plainWords[52], 1);

    // 19 goes into four of the scene's display switches; a negative value nowhere.
    Set(19, 0, 3);
    // Switches 1, 4, 6 and 7 take the value together, while number 3 between them must stay as it
    // was.
    for (int w : {1, 4, 6, 7}) EXPECT_EQ(g_ScenePlace.m_DisplaySwitch[w], 3) << w;
    EXPECT_EQ(g_ScenePlace.m_DisplaySwitch[3], 0);
    Set(19, 0, -1);
    EXPECT_EQ(g_ScenePlace.m_DisplaySwitch[1], 3);

    // 32 keeps a hostile value from overflowing.
    Set(32, 0, 0x7FFFFFFF);
    // 0x7FFFFFFF times 18 does not fit an int, so the value has to be limited before the
    // multiplication; a positive interval is the proof.
    EXPECT_GT(ai().inviteInterval, 0);
    Set(32, 0, -4);
    EXPECT_EQ(ai().inviteInterval, 18);

    // 54 queues two skills only for faction kind 2 with the pet casting.
    Set(54, 31, 32);
    // The faction kind is still 1 here. The second attempt has the right kind but no pet, so each
    // condition is seen to block by itself.
    EXPECT_TRUE(ai().skillQueue.empty());
    g_Player[1].m_cFaction.SetFaction(2);
    Set(54, 31, 32);
    EXPECT_TRUE(ai().skillQueue.empty()) << "no pet out";
}

TEST_F(AutoOptionsTest, TheRouteIsCopiedAndStartsOnlyOnItsStartMap) {
    SubWorld[0].m_SubWorldID = 11;
    KAutoRoute route{};
    route.nCount = 2;
    route.steps[0] = {11, 640, 1280, 0};
    route.steps[1] = {12, 320, 960, 0};
    struct Case {
        // The rows depend on their order: the route handed over in the second is still stored in
        // the third, where only the map changes.
        const char* what;
        std::function<void()> prepare;
        const char* message;
        int on;
    } cases[] = {
        {"no route", [&] { g_Modules.autoPlay->SetAutoRoute(nullptr); },
         "B\xB9n ch\xAD" "a t\xD7m ki\xD5m M\xF4" "c ti\xAAu di chuy\xD3n!", 0},
        {"not on this map",
         [&] {
             SubWorld[0].m_SubWorldID = 13;
             g_Modules.autoPlay->SetAutoRoute(&route);
         },
         "B\xB9n \xAE" "ang \xEB b\xB6n \xAE\xE5 kh\xABng c\xE3 trong m\xF4" "c ti\xAAu di chuy\xD3n!", 0},
        {"no start here",
         [&] { SubWorld[0].m_SubWorldID = 11; },
         "B\xB9n \xAE" "ang \xEB b\xB6n \xAE\xE5 kh\xABng ph\xB6i l\xB5 \xAEi\xD3m \xAEi!", 0},
        {"starts",
         [&] {
             // The module holds its own copy of the route, so marking the start in the local
             // record has no effect until it is handed over again.
             route.steps[0].nStart = 1;
             g_Modules.autoPlay->SetAutoRoute(&route);
             Set(0, 0, 1);
         },
         "B\xBEt \xAE\xC7u t\xF9 \xAE\xE9ng t\xD7m \xAE\xAD\xEAng!", 1},
    };
    for (const Case& c : cases) {
        messages.clear();
        c.prepare();
        Set(58, 0, 1);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(ai().autoPathOn, c.on) << c.what;
    }
    EXPECT_EQ(ai().enabled, 0) << "the route switches auto-play off";
    ASSERT_EQ(ai().route.size(), 2u);
    // The stored route is keyed by map id, not by step number, so the second step is found under
    // 12.
    EXPECT_EQ(ai().route[12].x, 320);
    // A manual stop empties the route and says so once.
    messages.clear();
    g_Modules.autoPlay->StopAutoPath();
    g_Modules.autoPlay->StopAutoPath();
    EXPECT_EQ(Texts(), std::vector<std::string>{"T\xF9 \xAE\xE9ng t\xD7m \xAE\xAD\xEAng \xAE\xB7 d\xF5ng!"});
    EXPECT_TRUE(ai().route.empty());
    // A count beyond the record reads no further than its last step.
    route.nCount = 1000;
    g_Modules.autoPlay->SetAutoRoute(&route);
    // The remaining steps of the record are zeroed and share the key 0, so however many are read
    // they add a single entry: 11, 12 and 0.
    EXPECT_EQ(ai().route.size(), 3u) << "two steps and the zeroed ones under map 0";
    route.nCount = -1;
    g_Modules.autoPlay->SetAutoRoute(&route);
    // A negative count does not empty the route; three entries are still there.
    EXPECT_EQ(ai().route.size(), 3u);
    g_Modules.autoPlay->SetAutoRoute(nullptr);
    EXPECT_TRUE(ai().route.empty()) << "no record: no route";
}

}  // namespace

// The client player's mouse input and direct commands through the shell: a
// press walks or runs the client character to the point (the request goes to
// the server), held moves repeat it no more than once every 5 frames, moves
// to a screen point respect the same delay, and the standing character turns.
#include <gtest/gtest.h>

#include "core/iCoreShell.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IObjectModule.h"
#include "npc/KNpc.h"
#include "npc/KNpcGridLink.h"
#include "platform/Win32Defs.h"
#include "player/KPlayer.h"
#include "support/ScopedOverride.h"
#include "support/WorldFixture.h"

namespace {

constexpr uint8_t kWalk = 0x4B, kRun = 0x4C;

class PickInput : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_Modules.mapView = &link;
        KNpc& me = g_Npc[kClient];
        me.Reset();
        me.m_nIndex = kClient;
        me.m_WalkSpeed.base = me.m_WalkSpeed.total = 10;
        me.m_RunSpeed.base = me.m_RunSpeed.total = 20;
        ASSERT_EQ(me.SetPosition(768, 700), 1);
        link.client = kClient;
        g_Player[1].m_nIndex = kClient;
        LendNetClient();
    }
    void TearDown() override {
        g_Npc[kClient].Reset();
        WorldFixture::TearDown();
    }
    // The map point of a walk or run request (two 32-bit words after the
    // start point).
    static std::pair<int32_t, int32_t> Target(const std::vector<uint8_t>& packet) {
        int32_t x = 0, y = 0;
        std::memcpy(&x, packet.data() + packet.size() - 8, 4);
        std::memcpy(&y, packet.data() + packet.size() - 4, 4);
        return {x, y};
    }
    int Mouse(UINT message, uintptr_t flags, int x, int y) {
        return Shell()->ProcessMouseInput(message, flags, MAKE_POS_LPARAM(x, y));
    }
    static constexpr int kClient = 5;
    KNpcGridLink link;
};

TEST_F(PickInput, LeftPressMovesTheClientToThePoint) {
    g_Player[1].m_nRunMode = 0;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 800, 720);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0][0], kWalk);
    EXPECT_EQ(Target(net.sent[0]), (std::pair<int32_t, int32_t>{800, 720}));
    EXPECT_EQ(g_Npc[kClient].m_Command.id, cmd_walk);
    Mouse(WM_LBUTTONUP, 0, 800, 720);

    // Run mode on: the next press runs (the delay has passed).
    g_Player[1].m_nRunMode = 1;
    g_Player[1].m_nFramesSinceDrag = 5;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 900, 720);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[1][0], kRun);
}

TEST_F(PickInput, HeldMovesRepeatOnlyAfterFiveFramesAndOnlyWhileHeld) {
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 800, 720);
    ASSERT_EQ(net.sent.size(), 1u);
    for (int frame = 1; frame <= 4; ++frame) {
        g_Player[1].UpdateAutoPath();
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, 800 + frame, 720);
    }
    EXPECT_EQ(net.sent.size(), 1u) << "fewer than 5 frames since the last move";
    g_Player[1].UpdateAutoPath();
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, 810, 720);
    EXPECT_EQ(net.sent.size(), 2u);

    Mouse(WM_LBUTTONUP, 0, 810, 720);
    for (int i = 0; i < 10; ++i) g_Player[1].UpdateAutoPath();
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, 820, 720);
    EXPECT_EQ(net.sent.size(), 2u) << "the button was released: no held move";
}

TEST_F(PickInput, PressesThatDoNotWalk) {
    struct Case {
        const char* what;
        UINT message;
        uintptr_t flags;
    } const cases[] = {
        {"Shift casts instead", WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT},
        {"Control", WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL},
        {"right button casts", WM_RBUTTONDOWN, MK_RBUTTON},
        {"double click", WM_LBUTTONDBLCLK, MK_LBUTTON},
        {"wheel", WM_MOUSEWHEEL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mouse(c.message, c.flags, 800, 720);
        EXPECT_TRUE(net.sent.empty());
    }
    // A character that takes no commands drops its target instead.
    g_Npc[kClient].m_nBlocking = 1;
    g_Npc[kClient].m_nAttackTarget = 9;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 800, 720);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(g_Npc[kClient].m_nAttackTarget, 0);
    // Without a client character nothing is sent.
    g_Npc[kClient].m_nBlocking = 0;
    link.client = 0;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 800, 720);
    EXPECT_TRUE(net.sent.empty());
}

// A press on an enemy makes it the character's target, which its AI then
// runs to and fights; a right press casts at the point and drops it; a press
// on bare ground drops it too, so that the walk is not turned back to it.
// (Held moves act on the character remembered under the cursor.)
TEST_F(PickInput, AnEnemyPressedOnIsTheTargetUntilACastOrAWalkElsewhere) {
    constexpr int kWolf = 9;
    struct Relations : INpcModule {
        int NpcRelation(int, int other, int flags) override { return other == kWolf ? flags & 8 : 0; }
    } relations;
    ScopedOverride<INpcModule*> slot(g_Modules.npcs, &relations);
    KNpc& wolf = g_Npc[kWolf];
    wolf.Reset();
    wolf.m_nIndex = kWolf;
    KNpc& me = g_Npc[kClient];
    KPlayer& player = g_Player[1];
    auto target = [&] { return std::make_pair(me.m_nAttackTarget, me.m_AI.m_nTargetNpc); };
    const auto none = std::make_pair(0, 0), onWolf = std::make_pair(kWolf, kWolf);

    player.m_MouseDown[0] = player.m_MouseDown[1] = 1;
    player.m_nPeapleIdx = kWolf;
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, 900, 700);
    EXPECT_EQ(target(), onWolf) << "the AI runs to it and fights";
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, 900, 700);
    EXPECT_EQ(target(), none) << "a cast at the point leaves the wolf";

    Mouse(WM_MOUSEMOVE, MK_LBUTTON, 900, 700);
    ASSERT_EQ(target(), onWolf);
    player.m_nPeapleIdx = 0;
    player.m_nFramesSinceDrag = 5;
    net.sent.clear();
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, 700, 720);
    EXPECT_EQ(target(), none);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(Target(net.sent[0]), (std::pair<int32_t, int32_t>{700, 720})) << "it walks where it was told";
    wolf.Reset();
}

// The target object the default click sets is walked to: the character goes
// to the object's own point (a gate's foot, wherever its picture was
// clicked), unless it goes for a character or the object is not there.
TEST_F(PickInput, TheTargetObjectIsWalkedTo) {
    struct Objects : IObjectModule {
        bool MapPos(int obj, int* x, int* y) override {
            if (obj != 3) return false;
            *x = 1000, *y = 960;
            return true;
        }
    } objects;
    ScopedOverride<IObjectModule*> slot(g_Modules.objects, &objects);
    KNpc& me = g_Npc[kClient];
    g_Player[1].m_nRunMode = 1;
    g_Player[1].m_nFramesSinceDrag = 0;
    EXPECT_EQ(Shell()->SetTargetObject(3), 1);
    EXPECT_EQ(me.m_AI.m_nTargetObj, 3);
    ASSERT_EQ(net.sent.size(), 1u) << "a click, not a drag: no move delay";
    EXPECT_EQ(net.sent[0][0], kRun);
    EXPECT_EQ(Target(net.sent[0]), (std::pair<int32_t, int32_t>{1000, 960}));

    struct Case {
        const char* what;
        int object, targetNpc;
    } const cases[] = {{"no object", 0, 0}, {"an object that is not there", 4, 0}, {"going for a character", 3, 9}};
    for (const Case& c : cases) {
        net.sent.clear();
        me.m_AI.m_nTargetNpc = c.targetNpc;
        Shell()->SetTargetObject(c.object);
        EXPECT_TRUE(net.sent.empty()) << c.what;
        EXPECT_EQ(me.m_AI.m_nTargetObj, c.object) << c.what;
    }
    me.m_AI.m_nTargetNpc = 0;
}

TEST_F(PickInput, MoveToWaitsForTheMoveDelayAndRefusesUnknownModes) {
    EXPECT_EQ(Shell()->MoveTo(800, 720, 3), 0);
    EXPECT_EQ(Shell()->MoveTo(800, 720, -1), 0);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(Shell()->MoveTo(800, 720, 1), 1);
    EXPECT_EQ(Shell()->MoveTo(810, 720, 2), 0) << "the delay counter is below 5";
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0][0], kWalk);
    for (int i = 0; i < 5; ++i) g_Player[1].UpdateAutoPath();
    EXPECT_EQ(Shell()->MoveTo(810, 720, 2), 1);
    EXPECT_EQ(net.Last()[0], kRun);
}

TEST_F(PickInput, TurningTheStandingCharacter) {
    KNpc& me = g_Npc[kClient];
    struct Case {
        int from, turn, to;
    } const cases[] = {{5, 0, 63}, {8, 0, 63}, {9, 0, 1}, {60, 1, 0}, {55, 1, 0}, {54, 1, 62}, {10, 2, 42}, {40, 3, 8}};
    for (const auto& c : cases) {
        me.m_nDoing = do_stand;
        me.m_nDir = c.from;
        EXPECT_EQ(Shell()->TurnCharacter(c.turn), c.to) << c.from << " turn " << c.turn;
        EXPECT_EQ(me.m_nDir, c.to);
    }
    EXPECT_EQ(Shell()->TurnCharacter(7), 7) << "values above 3 come back unchanged";
    me.m_nDoing = do_walk;
    me.m_nDir = 20;
    Shell()->TurnCharacter(1);
    EXPECT_EQ(me.m_nDir, 20) << "a walking character does not turn";
}

}  // namespace

// The client player's clicks on the world: the move, attack-target or talk
// they become (the requests byte for byte), the cursor shape of a hover, the
// item in the hand, the action delay, moving in a direction and the weapon
// rules of the player.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/iCoreShell.h"
#include "core/modules/IItemModule.h"
#include "core/modules/ITradeModule.h"
#include "map/KMapCoords.h"
#include "map/KSubWorldSet.h"
#include "npc/KNpc.h"
#include "npc/KNpcGridLink.h"
#include "npc/KNpcSet.h"
#include "platform/Win32Defs.h"
#include "player/KPlayer.h"
#include "support/WorldFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Cells are joined by tabs and rows end in CRLF. An empty cell still gets its tab, so later
// columns stay in place: Body, two empty cells and b.spr become Body, three tabs, b.spr.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (size_t i = 0; i < r.size(); ++i) out += (i ? "\t" : "") + r[i];
        out += "\r\n";
    }
    return out;
}

class HandItems final : public IItemModule {
public:
    uint32_t HandItemId() override { return hand; }
    // Only records the id and leaves hand as it is, so a test has to empty the hand itself before
    // it goes on clicking.
    void RequestDrop(uint32_t id) override { dropped.push_back(id); }
    int EquippedWeaponKind() override { return weapon; }
    uint32_t hand = 0;
    int weapon = 0;
    std::vector<uint32_t> dropped;
};

class Trading final : public ITradeModule {
public:
    int IsTrading() override { return 1; }
};

// Sets up three characters: the player's own, an enemy and a dialogue character. The tests click
// at fixed screen points over them, so moving a character in SetUp means moving those points as
// well.
class PlayerInput : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_Modules.mapView = &link;
        link.represent = &represent;
        // The files from here down have to exist before NpcSet.Init is called, and the ids in
        // npcs.txt are the template numbers that Add is given.
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", Table({{"Id", "Name"}}));
        Folder().Write("\\settings\\npc\\npcs.txt",
                       Table({{"Name", "Id", "Kind", "Camp", "NpcResType"},
                              {"Hero", "1", "1", "1", "Body"},
                              {"Wolf", "2", "0", "5", "Body"},
                              {"Guard", "3", "3", "0", "Body"}}));
        // Returns 100 for every series, level and key, so no value taken from this script depends
        // on the level.
        Folder().Write("\\script\\npclevelscript\\npclevelscript.lua",
                       "function GetNpcKeyData(series, level, key, p1, p2, p3) return 100 end\n");
        Folder().Write("\\settings\\fightskill\\stateeffect.txt", Table({{"Id", "PosType"}}));
        Folder().Write("\\settings\\player\\res\\player_act.txt", Table({{"Name"}, {"none"}, {"sit"}, {"stand"}}));
        Folder().Write("\\settings\\npc\\res\\npc_act.txt", Table({{"Name"}, {"none"}, {"sit"}, {"stand"}}));
        Folder().Write("\\settings\\player\\res\\menu_state.txt", Table({{"State", "Image"}}));
        Folder().Write("\\settings\\misc\\stall_adv.ini", "[Main]\r\nMaxStyle=0\r\n");
        Folder().Write("\\settings\\misc\\popo.ini", "[Main]\r\nPopoImage=\r\n");
        Folder().Write("\\Ui\\NpcBoBo.ini", "[Data]\r\nSelectImageNormal=\r\n");
        Folder().Write("\\settings\\npc\\res\\npc_type.txt",
                       Table({{"Name", "CharacterType", "ResFilePath", "Stature"}, {"Body", "Npc", "\\spr", "80"}}));
        // The columns after Name repeat the actions of the two action tables. Only stand names a
        // sprite, and the other two cells are left empty.
        Folder().Write("\\settings\\npc\\res\\npc_res.txt", Table({{"Name", "none", "sit", "stand"}, {"Body", "", "", "b.spr"}}));
        ASSERT_EQ(NpcSet.Init(), 1);
        me = Add(1, 1, 768, 700);
        wolf = Add(2, 0, 1200, 900);
        guard = Add(3, 3, 400, 900);
        ASSERT_GT(me, 0);
        ASSERT_GT(wolf, 0);
        ASSERT_GT(guard, 0);
        g_Npc[me].SetCamp(1);
        g_Npc[me].SetCurrentCamp(1);
        // Fight mode together with the differing camps, 1 here and 5 for the wolf, is the setting
        // in which a click on the wolf is expected to pick it as attack target.
        g_Npc[me].m_nFightMode = 1;
        g_Npc[wolf].SetCurrentCamp(5);
        // The ids differ from the array indexes, so a request that sent an index in place of an id
        // would fail the byte comparison.
        g_Npc[me].m_dwID = 0x0101;
        g_Npc[wolf].m_dwID = 0x0202;
        g_Npc[guard].m_dwID = 0x0303;
        link.client = me;
        g_Player[1].m_nIndex = me;
        g_Player[1].m_dwID = 0x11223344;
        LendNetClient();
        LendCallback();
        FixedTicks::now = 0xA0B0C0D0u;
    }
    void TearDown() override {
        // NpcSet is global and every SetUp calls Init on it again, so the characters are released
        // after each test.
        NpcSet.Release();
        WorldFixture::TearDown();
    }
    int Add(int templateId, int kind, int x, int y) {
        // The template number fills the upper 16 bits and the lower half is 1, so template 2
        // becomes 0x00020001. The callers treat an index of 0 or less as a failure.
        return NpcSet.AddNpcAtMapPos(0, (uint32_t(templateId) << 16) | 1u, 0, x, y, kind);
    }
    // The screen point over a character's body (map y halves on screen).
    void Press(UINT message, uintptr_t flags, int x, int y) {
        Shell()->ProcessMouseInput(message, flags, MAKE_POS_LPARAM(x, y));
    }
    // Nine bytes open each request: its id, the player's id 0x11223344 and the tick 0xA0B0C0D0,
    // both with the low byte first. They repeat values from SetUp and have to change with them.
    static Bytes Header(uint8_t id) { return {id, 0x44, 0x33, 0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0}; }
    static void Put32(Bytes& b, int32_t v) {
        // The value is made unsigned before the shift, so a negative coordinate also comes out as
        // its four plain bytes, low byte first.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }

    KNpcGridLink link;
    FixedTicks ticks;
    int me = 0, wolf = 0, guard = 0;
};

TEST_F(PlayerInput, ClicksBecomeTheRightRequest) {
    struct Case {
        const char* what;
        int x, y;        // the screen point
        int runMode;
        int target;      // the character's target afterwards
        uint8_t move;    // walk 0x4B or run 0x4C
    } cases[] = {
        {"ground, walking", 900, 760, 0, 0, 0x4B},
        {"ground, running", 900, 760, 1, 0, 0x4C},
        {"an enemy becomes the attack target", 1200, 860, 1, 0, 0x4C},
        {"a dialogue character becomes the talk target", 400, 860, 0, 0, 0x4B},
    };
    // These two rows expect the index that Add returned. The assignments go by position, so a new
    // row placed above them has to shift both numbers.
    cases[2].target = wolf;
    cases[3].target = guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.sent.clear();
        // The target chosen in one round would otherwise still be set in the next, where a ground
        // click expects 0.
        g_Npc[me].m_nAttackTarget = 0;
        g_Player[1].m_nRunMode = c.runMode;
        g_Player[1].m_nFramesSinceDrag = 5;
        Press(WM_LBUTTONDOWN, MK_LBUTTON, c.x, c.y);
        Press(WM_LBUTTONUP, 0, c.x, c.y);
        EXPECT_EQ(g_Npc[me].m_nAttackTarget, c.target);
        int tx = 0, ty = 0;
        // The expected map point comes from the same link that serves the click as map view, so
        // the test needs no numbers of its own for the conversion.
        link.ScreenToMap(c.x, c.y, 0, &tx, &ty);
        // A standing character sends no start point.
        Bytes expected = Header(c.move);
        // Two zeros take the place of the start point and the target follows, which makes 9 + 16 =
        // 25 bytes.
        for (int32_t v : {0, 0, tx, ty}) Put32(expected, v);
        // Puts the character back to standing for the next round, since the expected start point
        // is zero each time.
        g_Npc[me].m_nDoing = do_stand;
        // The press and the release together may send one request only.
        ASSERT_EQ(net.sent.size(), 1u);
        EXPECT_EQ(net.sent[0], expected);
    }

    // The talk itself: the interaction request with the character's id,
    // then the action delay of 37 frames holds a second one back.
    net.sent.clear();
    // The delay counts from the frame of the request. Sent at 1000, it still holds at 1001 and is
    // over at 1037, which is 1000 + 37.
    g_SubWorldSet.m_nLoopRate = 1000;
    EXPECT_EQ(g_Player[1].RequestInteract(guard), 1);
    Bytes talk = Header(0x68);
    Put32(talk, 0x0303);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], talk);
    EXPECT_EQ(g_Npc[me].m_nDoing, do_stand);
    g_SubWorldSet.m_nLoopRate = 1001;
    EXPECT_EQ(g_Player[1].IsInActionDelay(), 1);
    EXPECT_EQ(g_Player[1].RequestInteract(guard), 0);
    g_SubWorldSet.m_nLoopRate = 1037;
    EXPECT_EQ(g_Player[1].IsInActionDelay(), 0);
    // Index 0 is refused even though the delay is over, and the refusal starts no new delay: the
    // next call succeeds in the same frame.
    EXPECT_EQ(g_Player[1].RequestInteract(0), 0);
    EXPECT_EQ(g_Player[1].RequestInteract(guard), 1);
    EXPECT_EQ(net.sent.size(), 2u);
}

TEST_F(PlayerInput, ClicksThatDoNotMove) {
    HandItems items;
    ScopedOverride<IItemModule*> i(g_Modules.items, &items);
    // An item in the hand is dropped by a left click and nothing walks.
    items.hand = 0x7777;
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 900, 760);
    // Checked before the button is released, so the press alone causes the drop and must cause it
    // once.
    EXPECT_EQ(items.dropped, std::vector<uint32_t>{0x7777});
    EXPECT_TRUE(net.sent.empty());
    Press(WM_LBUTTONUP, 0, 900, 760);
    items.hand = 0;
    // Shift casts instead of walking and drops the target.
    g_Npc[me].m_nAttackTarget = wolf;
    // The point lies over the wolf, so the target is given up even with an enemy under the cursor.
    Press(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 1200, 860);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(g_Npc[me].m_nAttackTarget, 0);
    Press(WM_LBUTTONUP, 0, 900, 760);
    // While trading nothing happens.
    Trading trading;
    ScopedOverride<ITradeModule*> t(g_Modules.trade, &trading);
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 900, 760);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(g_Player[1].IsBusy());
}

TEST_F(PlayerInput, HoverShapesTheCursor) {
    std::vector<intptr_t> shapes;
    callback.onNotify = [&](int id, intptr_t, intptr_t p2) {
        if (id == NTF_CURSOR_SHAPE) shapes.push_back(p2);
        return 0;
    };
    Press(WM_MOUSEMOVE, 0, 400, 860);   // the dialogue character
    Press(WM_MOUSEMOVE, 0, 1200, 860);  // the enemy
    Press(WM_MOUSEMOVE, 0, 2000, 300);  // nothing
    // 2 belongs to the dialogue character, 1 to the enemy and 0 to empty ground, in the order of
    // the three moves.
    EXPECT_EQ(shapes, (std::vector<intptr_t>{2, 1, 0}));
    EXPECT_EQ(g_Player[1].m_nPeapleIdx, 0);
}

TEST_F(PlayerInput, MovingInADirection) {
    KPlayer& p = g_Player[1];
    int x = 0, y = 0;
    g_Npc[me].GetMapPos(&x, &y);
    p.m_nRunMode = 0;
    // One step of the walk speed: twice that distance in the direction.
    EXPECT_EQ(Shell()->WalkInDirection(16, 1), 1);
    // A circle has 64 directions, so 16 is a quarter turn. The call moves x and y in place from
    // the position read above to the expected target.
    g_OffsetByDirection(&x, &y, 2 * g_Npc[me].m_WalkSpeed.total, 16, 64);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0][0], 0x4B);
    int32_t tx = 0, ty = 0;
    // The target starts at byte 17, after nine bytes of header and eight of start point.
    std::memcpy(&tx, net.sent[0].data() + 17, 4);
    std::memcpy(&ty, net.sent[0].data() + 21, 4);
    EXPECT_EQ(tx, x);
    EXPECT_EQ(ty, y);
    // With a walk speed of 0 the sent and the expected point would both be the start, and the
    // checks above would pass without any movement.
    EXPECT_NE(std::make_pair(tx, ty), std::make_pair(768, 700));
    // Directions run from 0 to 63, so 64 is the first one refused. The 3 as second argument is
    // refused too, and neither call sends anything.
    EXPECT_EQ(Shell()->WalkInDirection(64, 1), 0);
    EXPECT_EQ(Shell()->WalkInDirection(3, 3), 0);
    EXPECT_EQ(net.sent.size(), 1u);
}

TEST_F(PlayerInput, WeaponRequirementsAndBonuses) {
    HandItems items;
    ScopedOverride<IItemModule*> i(g_Modules.items, &items);
    KPlayer& p = g_Player[1];
    // Each kind gets a bit of its own, so the sum shows exactly which entries were added and
    // whether one was added twice.
    for (int k = 0; k < KPlayer::WEAPON_KINDS; ++k) p.m_WeaponBonus[k] = 1 << k;
    // A required 0 accepts any kind, 10 accepts kind 15, 20 accepts 21 but not 20 itself, and 3
    // wants exactly 3. The bonus adds entry 0, the entry of the group and the kind's own: kind 15
    // gives 1 + 1024 + 32768 = 33793. Kind 30 gets nothing, not even entry 0.
    struct Case {
        int kind, required, meets, bonus;
    } cases[] = {
        {15, 0, 1, 1 | (1 << 10) | (1 << 15)},
        {15, 10, 1, 1 | (1 << 10) | (1 << 15)},
        {20, 20, 0, 1 | (1 << 20)},  // bonus 20 once, and 20 is not above 20
        {21, 20, 1, 1 | (1 << 20) | (1 << 21)},
        {0, 3, 0, 1},
        {3, 3, 1, 1 | (1 << 3)},
        {30, 0, 1, 0},
    };
    for (const Case& c : cases) {
        items.weapon = c.kind;
        EXPECT_EQ(p.CheckWeaponKind(c.required), c.meets) << c.kind << " " << c.required;
        EXPECT_EQ(p.GetWeaponKindBonus(), c.bonus) << c.kind;
    }
}

}  // namespace

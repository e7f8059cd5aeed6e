// A character the player aimed at goes, and a newcomer takes its slot: the
// monster the player fought dies and comes back as the server respawns it,
// the player character it followed leaves, a cast waits for it.  Whatever
// the player held by the slot's index is let go when the character goes, so
// the newcomer is neither attacked, followed nor selected.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "WorldMessages.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "map/KMapCoords.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "npc/KNpcSet.h"
#include "pick/KPickInput.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"
#include "skill/KNpcSkillList.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"
#include "support/WorldMessages.h"

namespace {

using testkit::Bytes;
using testkit::Frame;
using testkit::NpcSyncFields;

constexpr uint32_t kOwnId = 0x2001, kOwnPlayerId = 0x8001;
constexpr uint32_t kWolfId = 0x2002, kOtherWolfId = 0x2003;
constexpr uint32_t kWalkerId = 0x2004, kOtherWalkerId = 0x2005;
constexpr int kStrike = 1;  // a plain fighting skill, 100 units of reach

// Map points of region (5, 5) of the test map.
constexpr int kOwnX = (5 * 16 + 4) * 32, kOwnY = (5 * 32 + 8) * 32;
// Where the newcomer appears: 300 units across the village.
constexpr int kFarX = kOwnX + 300, kFarY = kOwnY;

NpcSyncFields Character(uint32_t id, int kind, int x, int y, const char* name) {
    NpcSyncFields f;
    f.id = id;
    f.kind = kind;
    f.templateId = -1;  // the looks of a player; the kind makes it a monster
    f.level = 10;
    f.life = f.maxLife = 800;
    f.camp = f.currentCamp = kind == 1 ? 1 : 5;
    f.x = x;
    f.y = y;
    f.name = name;
    return f;
}

// How the player aims at the first character.
enum class Aim { attack, follow, pendingCast };
// How it goes.
enum class Going { diedAndRemoved, removed, leftTheView, diedMidCast };

class SlotReuse : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteMapList(Folder(), {{1, "Town", "town"}});
        WriteMapRegions(Folder(), "town", 3, 3, 7, 7, [](map::KRegionFileWriter& w, int, int) {
            static const uint32_t kFree[16][32] = {};
            w.SetObstacles(kFree);
        });
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\nWolf\t1\t0\t5\n");
        skilltest::Table skills;
        skills.Row({{"SkillId", std::to_string(kStrike)}, {"SkillName", "Strike"}, {"MaxLevel", "20"},
                    {"LvlSetScript", skilltest::kLevelScriptName}, {"SkillType", "0"}, {"AttackRadius", "100"}});
        skilltest::LoadSkills(Folder(), skills.Text());
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(NpcSet.Init(), 1);
        LendCallback();
        LendNetClient();
        FixedTicks::now = 90000;
    }
    void TearDown() override {
        NpcSet.Release();
        g_SubWorldSet.Release();
        WorldFixture::TearDown();
    }

    void Feed(std::initializer_list<Bytes> messages) {
        const Bytes frame = Frame(messages);
        SplitServerFrame(frame.data(), static_cast<uint32_t>(frame.size()));
    }
    int IndexOf(uint32_t id) { return NpcSet.SearchID(id); }
    KNpc& Me() { return g_Npc[IndexOf(kOwnId)]; }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            g_SubWorldSet.ProcessMessages();
            g_SubWorldSet.Pulse();
        }
    }

    // The own character in fight mode with the skill, and `first` beside it.
    void EnterWith(const NpcSyncFields& first) {
        NpcSyncFields own = Character(kOwnId, 1, kOwnX, kOwnY, "Hero");
        own.playerId = kOwnPlayerId;
        Feed({testkit::ChangeMap(1, 100, map::PackRegionId(5, 5), 1000), testkit::NpcSync(own),
              TestCurrentPlayer(kOwnId), testkit::PlayerLook(kOwnId, 1, 0x08), testkit::NpcSync(first),
              testkit::SkillAdd(kStrike, 1, 0, 0)});
        Feed({{0x43}, {0x98}});
        ASSERT_EQ(g_nClientPlayerNpc, IndexOf(kOwnId));
        ASSERT_GT(IndexOf(first.id), 0);
        ASSERT_GT(g_NpcSkillList(IndexOf(kOwnId)).GetLevel(kStrike), 0);
        Me().m_nFightMode = 1;
    }

    FixedTicks ticks;
};

// Packet ids, for the failure messages.
std::string Ids(const std::vector<std::vector<uint8_t>>& sent) {
    std::string out;
    for (const auto& p : sent) out += p.empty() ? std::string(" -") : " " + std::to_string(p[0]);
    return out;
}

TEST_F(SlotReuse, ANewcomerInTheSlotOfWhatThePlayerAimedAtIsAStranger) {
    struct Case {
        const char* name;
        Aim aim;
        Going going;
        bool sameId;
    } cases[] = {
        {"the wolf dies and is removed, respawned with its id", Aim::attack, Going::diedAndRemoved, true},
        {"the wolf dies and is removed, another comes", Aim::attack, Going::diedAndRemoved, false},
        {"the wolf dies in the middle of a cast; its corpse is gone at the end of its fall", Aim::attack,
         Going::diedMidCast, true},
        {"the wolf is removed without dying", Aim::attack, Going::removed, true},
        {"the wolf leaves the view, then the set", Aim::attack, Going::leftTheView, true},
        {"the followed player dies and is removed", Aim::follow, Going::diedAndRemoved, true},
        {"the followed player leaves the view, another comes", Aim::follow, Going::leftTheView, false},
        {"a cast waits for the wolf, which dies and is removed", Aim::pendingCast, Going::diedAndRemoved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const bool wolf = c.aim != Aim::follow;
        const uint32_t firstId = wolf ? kWolfId : kWalkerId;
        const NpcSyncFields first = wolf ? Character(kWolfId, 0, kOwnX + 40, kOwnY, "Wolf")
                                         : Character(kWalkerId, 1, kOwnX + 40, kOwnY, "Walker");
        ASSERT_NO_FATAL_FAILURE(EnterWith(first));
        const int slot = IndexOf(firstId);
        KNpc& me = Me();

        // The player's aim, as the clicks and the windows give it.
        iCoreShell& shell = *Shell();
        if (c.aim == Aim::pendingCast) {
            // Between two casts: the cast at the wolf waits, and the AI's
            // cast at it is queued until the wait is over.
            me.m_nCastWait = 1000;
            EXPECT_EQ(shell.CastSkill(-1, slot, kStrike), 0);
            ASSERT_EQ(Pick_PendingCast().y, slot);
            me.m_nCastWait = 0;
            ASSERT_EQ(shell.AttackNpc(slot, kStrike), 1);
            me.m_nCastWait = 1000;
            Ticks(1);
            ASSERT_EQ(me.m_Command.id, cmd_skill);
            ASSERT_EQ(me.m_Command.c, slot);
        } else if (c.aim == Aim::follow) {
            ASSERT_EQ(shell.SelectNpc(slot), 1);
            KUiPlayerRef ref{};
            ref.uId = firstId;
            ref.nIndex = slot;
            shell.DoAction(ACT_FOLLOW_PLAYER, reinterpret_cast<intptr_t>(&ref), 0);
            ASSERT_EQ(me.m_nFollowTarget, slot);
        } else {
            ASSERT_EQ(shell.AttackNpc(slot, kStrike), 1);
        }
        ASSERT_EQ(g_Player[1].m_nSelectedNpc, slot);
        ASSERT_EQ(me.m_AI.m_nTargetNpc, slot);

        // It goes.
        net.sent.clear();
        switch (c.going) {
            case Going::diedAndRemoved:
                Feed({testkit::NpcDeath(firstId), testkit::NpcRemove(firstId)});
                break;
            case Going::removed:
                Feed({testkit::NpcRemove(firstId)});
                break;
            case Going::leftTheView: {
                NpcSyncFields away = first;
                away.x = 20 * 16 * 32;  // outside the loaded regions
                Feed({testkit::NpcSync(away)});
                ASSERT_LT(g_Npc[slot].m_nRegion, 0);
                Ticks(20);
                EXPECT_TRUE(net.sent.empty()) << Ids(net.sent);
                Feed({testkit::NpcRemove(firstId)});
                break;
            }
            case Going::diedMidCast: {
                // The character is busy casting through the whole fall; the
                // client takes the corpse away when the fall ends, and the
                // server's removal later finds nobody.
                me.SetActState(do_magic);
                me.m_nReady = 0;
                me.m_nFrame = 0;
                me.m_nFrames = 60;
                Feed({testkit::NpcDeath(firstId)});
                for (int i = 0; i < 50 && NpcSet.IsUsed(slot); ++i) Ticks(1);
                ASSERT_FALSE(NpcSet.IsUsed(slot));
                ASSERT_EQ(me.m_nReady, 0);
                Feed({testkit::NpcRemove(firstId)});
                break;
            }
        }
        if (c.aim == Aim::pendingCast) me.m_nCastWait = 0;

        // A newcomer 300 units away takes the slot.
        NpcSyncFields newcomer = first;
        newcomer.id = c.sameId ? firstId : (wolf ? kOtherWolfId : kOtherWalkerId);
        newcomer.x = kFarX;
        newcomer.y = kFarY;
        Feed({testkit::NpcSync(newcomer)});
        ASSERT_EQ(IndexOf(newcomer.id), slot);

        Ticks(90);
        EXPECT_TRUE(net.sent.empty()) << "requests:" << Ids(net.sent);
        EXPECT_EQ(g_Player[1].m_nSelectedNpc, 0);
        EXPECT_EQ(me.m_AI.m_nTargetNpc, 0);
        EXPECT_EQ(me.m_nAttackTarget, 0);
        EXPECT_EQ(me.m_nFollowTarget, 0);
        EXPECT_NE(Pick_PendingCast().y, slot);
        int x = 0, y = 0;
        me.GetMapPos(&x, &y);
        EXPECT_EQ(x, kOwnX);
        EXPECT_EQ(y, kOwnY);
    }
}

// A target in a slot nobody holds (a window's stale index) is let go at the
// character's next step, with the selection, before anyone comes into it.
TEST_F(SlotReuse, AnEmptySlotIsNoTarget) {
    ASSERT_NO_FATAL_FAILURE(EnterWith(Character(kWolfId, 0, kOwnX + 40, kOwnY, "Wolf")));
    const int empty = 200;
    ASSERT_FALSE(NpcSet.IsUsed(empty));
    ASSERT_EQ(Shell()->SelectNpc(empty), 1);
    ASSERT_EQ(Me().m_AI.m_nTargetNpc, empty);
    net.sent.clear();
    Ticks(1);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, 0);
    EXPECT_TRUE(net.sent.empty()) << "requests:" << Ids(net.sent);
}

}  // namespace

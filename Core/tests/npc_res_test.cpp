// Resource tables and the drawing of characters through the presentation
// shell, on small tables written for each test.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "npc/KNpc.h"
#include "npc/KNpcGridLink.h"
#include "npc/KNpcRes.h"
#include "npc/KNpcResList.h"
#include "scene/KSceneTree.h"
#include "player/KPlayer.h"
#include "scene/KObjectPaint.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"

namespace {

// Each row, the last one too, ends in CRLF, and cells are split by single tabs, so an empty string
// in a row keeps its column. {"2", "", ""} becomes the digit 2 followed by two tabs, and the
// columns after it stay in place.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (size_t i = 0; i < r.size(); ++i) out += (i ? "\t" : "") + r[i];
        out += "\r\n";
    }
    return out;
}

// SetUp only writes the tables. Each test calls g_NpcResList.Init() itself, which lets it replace
// a table or take the shell away first. A character can be made with Npc() only after that Init
// has succeeded.
class NpcRes : public WorldFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the rest works on what it prepares: the data folder
        // the tables go into and the recording shell lent to the link.
        WorldFixture::SetUp();
        g_Modules.mapView = &link;
        link.represent = &represent;
        auto& f = Folder();
        // Ids 3 and 4 are left out on purpose, and row 2 is there but names no image. The list is
        // therefore sized by the highest id, 5, and has both gaps and an entry without a picture.
        f.Write("\\settings\\fightskill\\stateeffect.txt",
                Table({{"Id", "PosType", "ImageFile", "Layer", "Loop", "Interval"},
                       {"1", "ground", "\\spr\\ring.spr", "0", "1", "100"},
                       {"2", "", "", "", "", ""},
                       {"5", "head", "\\spr\\star.spr", "0", "0", "50"}}));
        // Action names: index 0 is a placeholder so that sit is 1 ... death 6.
        const std::vector<std::vector<std::string>> acts = {
            {"Name"}, {"none"}, {"sit"}, {"stand"}, {"walk"}, {"skill"}, {"hurt"}, {"death"}};
        // The same names serve players and other characters, and their order has to match the act_
        // constants. The load test checks this by looking up "walk" and comparing it with
        // act_walk.
        f.Write("\\settings\\player\\res\\player_act.txt", Table(acts));
        f.Write("\\settings\\npc\\res\\npc_act.txt", Table(acts));
        f.Write("\\settings\\player\\res\\menu_state.txt", Table({{"State", "Image"}, {"1", "\\spr\\team.spr"}}));
        f.Write("\\settings\\misc\\stall_adv.ini", "[Main]\r\nMaxStyle=0\r\n");
        f.Write("\\settings\\misc\\popo.ini", "[Main]\r\nPopoImage=\\spr\\popo.spr\r\n");
        f.Write("\\Ui\\NpcBoBo.ini", "[Data]\r\nSelectImageNormal=\\spr\\sel.spr\r\nSelectImageEnemy=\\spr\\selx.spr\r\n");
        f.Write("\\settings\\npc\\charimage.txt", Table({{"Char", "Image_Size1", "Image_Size2", "Image_Size3"}}));
        f.Write("\\settings\\npc\\flytype.txt", Table({{"FlyTypeId", "Size"}}));
        // The folders are written in two forms, Wolf's with a leading backslash and Ghost's with a
        // trailing one, and both must join into the same kind of path. Lost has a row here but
        // none in npc_res.txt, which makes its node fail to load.
        f.Write("\\settings\\npc\\res\\npc_type.txt",
                Table({{"Name", "CharacterType", "ResFilePath", "Prefix", "Stature", "OffsetX", "OffsetY", "Shadow",
                        "ShadowInfo"},
                       {"Wolf", "Npc", "\\spr\\npc\\wolf", "", "80", "0", "0", "\\spr\\shadow.spr", "8,8,4"},
                       {"Ghost", "Npc", "spr\\npc\\ghost\\", "", "60", "10", "20", "", ""},
                       {"Hero", "SpecialNpc", "\\spr\\hero", "h_", "90", "0", "0", "", ""},
                       {"Lost", "Npc", "\\spr\\lost", "", "50", "0", "0", "", ""}}));
        // Empty cells mean that the action has no sprite. Wolf has none for hurt, and the tests
        // rely on that to see an animation that is not valid.
        f.Write("\\settings\\npc\\res\\npc_res.txt",
                Table({{"Name", "none", "sit", "stand", "walk", "skill", "hurt", "death"},
                       {"Wolf", "", "w_sit.spr", "w_stand.spr", "w_walk.spr", "w_skill.spr", "", "w_die.spr"},
                       {"Ghost", "", "", "g_stand.spr", "g_walk.spr", "", "", ""}}));
        // A cell reads frames, directions, time. The odd ones are deliberate: a stray leading
        // quote, all zeros for skill, 500 directions for only 40 frames in death, and a lone 4 for
        // Ghost, which leaves directions and time at their defaults.
        f.Write("\\settings\\npc\\res\\npc_res_info.txt",
                Table({{"Name", "none", "sit", "stand", "walk", "skill", "hurt", "death"},
                       {"Wolf", "", "\"8,8,4", "16,8,10", "16,8,6", "0,0,0", "", "40,500,2"},
                       {"Ghost", "", "", "4", "16,8,6", "", "", ""}}));
        // Player-like parts: a head group with two sub-parts, a body group
        // with one.
        f.Write("\\settings\\player\\res\\player_part.txt",
                Table({{"Part", "Group", "Sub1", "Sub2", "Sub3"}, {"0", "head", "hair", "hat", ""},
                       {"1", "body", "cloth", "", ""}}));
        const std::vector<std::string> head = {"Id", "none", "sit", "stand", "walk", "skill", "hurt", "death"};
        for (const char* sub : {"head_hair", "head_hat", "body_cloth"}) {
            const std::string s = sub;
            // The file name is the type's prefix, "h_" for Hero, followed by the sub-part name.
            // The row is chosen by the part's value, so value 1 of head_hair standing gives
            // head_hair1_st.spr. Only the values 0 and 1 exist.
            f.Write("\\settings\\player\\res\\h_" + s + ".txt",
                    Table({head, {"0", "", "", s + "0_st.spr", s + "0_wk.spr", "", "", ""},
                           {"1", "", "", s + "1_st.spr", s + "1_wk.spr", "", "", ""}}));
            f.Write("\\settings\\player\\res\\h_" + s + "_info.txt",
                    Table({head, {"0", "", "", "16,8,8", "16,8,8", "", "", ""},
                           {"1", "", "", "16,8,8", "16,8,8", "", "", ""}}));
        }
        // Weapon (part 2) values select the action row: weapon 1 plays "walk"
        // when asked to stand.
        f.Write("\\settings\\player\\res\\h_unride.txt",
                Table({{"W", "none", "sit", "stand", "walk"}, {"0", "none", "sit", "stand", "walk"},
                       {"1", "none", "sit", "walk", "walk"}}));
        // The first number of a row is not a slot: in a Line row it is the frame the row is for,
        // and the slots follow in drawing order. Line1=1,0,1,3 draws slots 0, 1, 3 at frame 1. The
        // walk section has no Dir keys, so its other frames fall back to DEFAULT and draw 3, 1, 0.
        f.Write("\\settings\\player\\res\\h_pic_sort.txt",
                "[DEFAULT]\r\n" + DirKeys("0,3,1,0") + "[walk]\r\nLine1=1,0,1,3\r\n[stand]\r\n" + DirKeys("0,0,3,1"));
    }
    // Sixteen equal keys make the drawing order independent of the direction, so a test may draw
    // in whichever direction it likes.
    static std::string DirKeys(const std::string& value) {
        std::string out;
        for (int k = 1; k <= 16; ++k) out += "Dir" + std::to_string(k) + "=" + value + "\r\n";
        return out;
    }
    // The list is a global, so nodes read from this test's tables have to go before the next test
    // writes its own. It is released while the fixture is still standing, ahead of the base
    // clean-up.
    void TearDown() override {
        g_NpcResList.Release();
        WorldFixture::TearDown();
    }
    // Batches of another kind are left out, so the counts and indexes in the tests speak of image
    // batches alone. The result is a copy taken at the time of the call and has to be fetched
    // again after another draw.
    std::vector<RecordingRepresentShell::Batch> ImageBatches() const {
        std::vector<RecordingRepresentShell::Batch> out;
        for (const auto& b : represent.batches)
            if (b.kind == DRAW_KIND_IMAGES) out.push_back(b);
        return out;
    }
    // Every call resets and returns the same slot, 3, so a second call also changes what an
    // earlier reference sees. The id 333 differs from the index on purpose: code that takes one
    // for the other then fails the scene tests.
    KNpc& Npc(const char* res, int kind = 0) {
        KNpc& n = g_Npc[3];
        n.Reset();
        n.m_nIndex = 3;
        n.m_dwID = 333;
        n.m_nKind = kind;
        EXPECT_EQ(n.m_Res.Init(res, g_NpcResList), 1) << res;
        return n;
    }
    // Holds the clock (ms and frame), the index of the client character and the scene records,
    // which the tests set or read directly. Since g_Modules points at it, it has to be a member
    // that lives as long as the test.
    KNpcGridLink link;
};

// Loads the whole set once and then asks for entries on both sides of each limit: existing ids,
// gaps, the ids just outside the range, and names that are empty, unknown or in the wrong case.
TEST_F(NpcRes, TablesLoadWithGapsAndLimits) {
    ASSERT_EQ(g_NpcResList.Init(), 1);
    EXPECT_EQ(g_NpcResList.m_StateEffects.GetSize(), 5);
    EXPECT_NE(g_NpcResList.m_StateEffects.GetEffect(1), nullptr);
    EXPECT_EQ(g_NpcResList.m_StateEffects.GetEffect(3), nullptr);
    EXPECT_EQ(g_NpcResList.m_StateEffects.GetEffect(4), nullptr);
    EXPECT_EQ(g_NpcResList.m_StateEffects.GetEffect(6), nullptr);
    EXPECT_EQ(g_NpcResList.m_StateEffects.GetEffect(0), nullptr);
    // The table says 100 for this effect, yet 0 is expected: the info comes from the shell, which
    // has no image registered under this name here.
    EXPECT_EQ(g_NpcResList.m_StateEffects.GetEffect(1)->info.interval, 0) << "no image info from the shell";
    EXPECT_EQ(g_NpcResList.m_PlayerActs.Find("walk"), act_walk);
    EXPECT_EQ(g_NpcResList.m_NpcActs.Find(""), -1);
    EXPECT_EQ(g_NpcResList.GetNode(""), nullptr);
    EXPECT_EQ(g_NpcResList.GetNode("Nobody"), nullptr);
    EXPECT_EQ(g_NpcResList.GetNode("Lost"), nullptr) << "a simple type must be in npc_res.txt";
    EXPECT_NE(g_NpcResList.GetNode("Name"), nullptr) << "the header cell names row 1";
    KNpcResNode* wolf = g_NpcResList.GetNode("Wolf");
    ASSERT_NE(wolf, nullptr);
    // The second request must return the same node and not a fresh copy, since characters of one
    // type share it.
    EXPECT_EQ(g_NpcResList.GetNode("Wolf"), wolf);
    // Names are compared with their case, so "wolf" does not find the node just loaded as "Wolf".
    EXPECT_EQ(g_NpcResList.FindNode("wolf"), nullptr);
    // A simple type keeps its single sprite in slot 3, which is why the tests below also read its
    // body from GetAnim(3).
    const KNpcResCell* sit = wolf->GetPartCell(0, 3, act_sit, 0);
    ASSERT_NE(sit, nullptr);
    EXPECT_STREQ(sit->path, "\\spr\\npc\\wolf\\w_sit.spr");
    EXPECT_EQ(sit->frames, 8) << "a leading quote reads the same";
    EXPECT_EQ(sit->dirs, 8);
    EXPECT_EQ(sit->time, 4);
    // An action or a part outside the grid gives null instead of a neighbouring cell.
    EXPECT_EQ(wolf->GetPartCell(0, 3, 99, 0), nullptr);
    EXPECT_EQ(wolf->GetPartCell(2, 3, 1, 0), nullptr);
    EXPECT_STREQ(wolf->GetShadow(act_stand)->path, "\\spr\\shadow.spr");
    EXPECT_EQ(wolf->GetShadow(act_stand)->time, 4);
    EXPECT_EQ(wolf->GetShadow(99), nullptr);
    KNpcResNode* ghost = g_NpcResList.GetNode("Ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_STREQ(ghost->GetPartCell(0, 3, act_stand, 0)->path, "\\spr\\npc\\ghost\\g_stand.spr");
    EXPECT_EQ(ghost->GetPartCell(0, 3, act_stand, 0)->frames, 4);
    EXPECT_EQ(ghost->GetPartCell(0, 3, act_stand, 0)->dirs, 8) << "a single number keeps the other defaults";
    // A type without a shadow still returns a cell, only with an empty path. Callers have to look
    // at the path, because null is returned only for an action out of range.
    EXPECT_EQ(ghost->GetShadow(act_stand)->path[0], 0);
}

// Init stops at the first step that fails. The shell, the state effect file and its position types
// are each spoiled in turn, and the player action list, which is loaded after the effects, must
// stay empty.
TEST_F(NpcRes, WithoutAShellOrStateEffectsNothingLoads) {
    link.represent = nullptr;
    EXPECT_EQ(g_NpcResList.Init(), 0);
    link.represent = &represent;
    Folder().Remove("\\settings\\fightskill\\stateeffect.txt");
    EXPECT_EQ(g_NpcResList.Init(), 0);
    EXPECT_EQ(g_NpcResList.m_PlayerActs.GetCount(), 0) << "later steps do not run";
    Folder().Write("\\settings\\fightskill\\stateeffect.txt", Table({{"Id", "PosType"}, {"1", "sideways"}}));
    EXPECT_EQ(g_NpcResList.Init(), 0) << "an unknown position type";
}

// The three helpers are called directly with odd text, so that a fault in reading a cell shows
// here and not as a wrong sprite in the drawing tests.
TEST_F(NpcRes, CellReadersAndPaths) {
    struct Case {
        const char* text;
        int frames, dirs, time;
    } cases[] = {{"16,8,1", 16, 8, 1},  {"\"16,8,1", 16, 8, 1}, {"20", 20, 8, 1}, {"", 16, 8, 1},
                 {"x,9", 16, 8, 1},    {"3,,5", 3, 8, 1},      {"-4,99999999,2", -4, 1000000, 2}};
    for (const auto& c : cases) {
        // The reader takes its defaults from the variables themselves, so they have to be set
        // again for each case or the previous result would leak into the next.
        int f = 16, d = 8, t = 1;
        g_NpcReadInfoCell(c.text, &f, &d, &t);
        EXPECT_EQ(f, c.frames) << c.text;
        EXPECT_EQ(d, c.dirs) << c.text;
        EXPECT_EQ(t, c.time) << c.text;
    }
    char path[80];
    g_NpcJoinResPath(path, sizeof(path), "\\spr\\a\\", "b.spr");
    EXPECT_STREQ(path, "\\spr\\a\\b.spr");
    // No file name means no path. Returning the bare folder would make an empty table cell look
    // like a sprite.
    g_NpcJoinResPath(path, sizeof(path), "sound", "");
    EXPECT_STREQ(path, "");
    // Folder, separator and name need at least 15 characters, and the buffer holds 7 and the
    // terminator. The result is empty, not cut, because a cut path would name some other file.
    g_NpcJoinResPath(path, 8, "folder", "name.spr");
    EXPECT_STREQ(path, "") << "too long for the buffer";
    int v[4];
    // Whatever stands between the numbers is skipped, letters included, so the 1 of "Dir1" counts
    // as the first value and the 7 is found behind the x. Entries left over are set to -1, as the
    // second call shows.
    EXPECT_EQ(g_NpcReadIntList("Dir1 = 3, -2;x7", v, 4), 4);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 3);
    EXPECT_EQ(v[2], -2);
    EXPECT_EQ(v[3], 7);
    EXPECT_EQ(g_NpcReadIntList("5", v, 3), 1);
    EXPECT_EQ(v[1], -1);
}

// The shadow and the body travel in one batch, and the order of the records is the order of
// drawing. Ghost has no shadow, so its body is record 0 where Wolf's is record 1.
TEST_F(NpcRes, StandingCharacterDrawsShadowThenBody) {
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Wolf");
    n.m_Res.SetAction(act_stand);
    represent.Clear();
    KNpcDrawArgs a;
    a.index = 3;
    a.dir64 = 16;
    a.x = 1000;
    a.y = 2000;
    // With no length of doing given, the frame is not tied to a step of the action. The check on
    // the frame therefore looks only at the direction.
    a.doingFrames = 0;
    n.m_Res.Draw(a);
    const auto batches = ImageBatches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].count, 2);
    const auto shadow = batches[0].Record<KDrawImage>(0);
    const auto body = batches[0].Record<KDrawImage>(1);
    EXPECT_STREQ(shadow.name, "\\spr\\shadow.spr");
    EXPECT_EQ(shadow.x, 1000 - 96);
    EXPECT_EQ(shadow.y, 2000 - 240);
    EXPECT_STREQ(body.name, "\\spr\\npc\\wolf\\w_stand.spr");
    EXPECT_EQ(body.x, 1000 - 96);
    EXPECT_EQ(body.z, 0);
    EXPECT_EQ(body.alpha, 255);
    // Standing has 16 frames in 8 directions, so 2 per direction. Direction 16 * 8 / 64 = 2 owns
    // frames 4 and 5, and dividing by 2 accepts either.
    EXPECT_EQ(body.frame / 2, 2) << "direction 16 of 64 is sprite direction 2 of 8";
    // The scene offsets of the type move the body.
    KNpc& g = Npc("Ghost");
    g.m_Res.SetAction(act_stand);
    represent.Clear();
    g.m_Res.Draw(a);
    ASSERT_EQ(ImageBatches().size(), 1u);
    const auto gb = ImageBatches()[0].Record<KDrawImage>(0);
    // The type's own offset is added to the character's point before the fixed shift of the image:
    // 1000 + 10 - 96 = 914 across and 2000 + 20 - 240 = 1780 down.
    EXPECT_EQ(gb.x, 1000 + 10 - 96);
    EXPECT_EQ(gb.y, 2000 + 20 - 240);
}

// Draws every step of a walk in every sprite direction, then checks the record that the character
// leaves in the scene.
TEST_F(NpcRes, WalkingFramesFollowTheDoing) {
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Wolf");
    n.m_Res.SetAction(act_walk);
    // A doing of 8 frames over a sprite of 16 frames in 8 directions shows
    // frames 2 * index and 2 * index + 1 only.
    for (int dir = 0; dir < 8; ++dir) {
        std::vector<int> seen;
        for (int f = 0; f < 8; ++f) {
            represent.Clear();
            KNpcDrawArgs a;
            // Directions count to 64 and the sprite has 8, so steps of 8 land exactly on each
            // sprite direction.
            a.dir64 = dir * 8;
            a.doingFrames = 8;
            a.doingFrame = f;
            n.m_Res.Draw(a);
            const auto b = ImageBatches();
            ASSERT_EQ(b.size(), 1u);
            const auto body = b[0].Record<KDrawImage>(1);
            EXPECT_STREQ(body.name, "\\spr\\npc\\wolf\\w_walk.spr");
            seen.push_back(body.frame);
        }
        // The 8 steps are spread over the 2 frames of a direction: step 3 gives 3 * 2 / 8 = 0 and
        // step 4 gives 1. Direction 5 thus shows frame 10 four times and then frame 11 four times.
        EXPECT_EQ(seen, (std::vector<int>{2 * dir, 2 * dir, 2 * dir, 2 * dir, 2 * dir + 1, 2 * dir + 1,
                                          2 * dir + 1, 2 * dir + 1}))
            << dir;
    }
    // The scene gets the character where it stands.
    n.m_Res.UpdatePosition(640, 480, 0, 0, 0);
    ASSERT_EQ(link.scene.size(), 1u);
    EXPECT_EQ(link.scene.begin()->second.kind, NPC_SCENE_KIND);
    EXPECT_EQ(link.scene.begin()->second.id, 3u) << "by index: the scene's painter looks characters up by it";
    EXPECT_EQ(link.scene.begin()->second.flags, NPC_SCENE_FLAGS);
    // Another player or a pet is counted against the limit of characters
    // shown; the scene learns it from the flags, never from the character.
    static_assert(NPC_SCENE_COUNTED == kSceneCountedCharacter, "the bit the scene reads");
    // The ordinary kind comes last so that the counted bit has to be taken off again, not just
    // set. A bit left from the pet before it would fail the last pass.
    for (const int kind : {kind_player, kind_partner, kind_normal}) {
        n.SetKind(kind);
        n.m_Res.UpdatePosition(640, 480, 0, 0, 0);
        EXPECT_EQ(link.scene.begin()->second.flags,
                  NPC_SCENE_FLAGS | (kind == kind_normal ? 0 : NPC_SCENE_COUNTED))
            << kind;
    }
    n.m_Res.RemoveFromScene(1);
    EXPECT_TRUE(link.scene.empty());
}

// Feeds the unusual cells of the Wolf row to the drawing code. A direction count of 0 or 500 must
// never end in a division by zero or a frame outside the sprite.
TEST_F(NpcRes, BadDirectionCountsAndEmptyCells) {
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Wolf");
    // Skill has 0 frames and 0 directions; death has 500 directions.
    for (int action : {act_skill, act_death, act_hurt}) {
        n.m_Res.SetAction(action);
        // Steps of 7 run from 0 to 63 and so cover both ends of the range as well as values that
        // fall between sprite directions. Each is drawn with a length of doing and without one.
        for (int d = 0; d < 64; d += 7) {
            KNpcDrawArgs a;
            a.dir64 = d;
            a.doingFrames = 3;
            a.doingFrame = 2;
            n.m_Res.Draw(a);
            a.doingFrames = 0;
            n.m_Res.Draw(a);
        }
        const KFrameAnim& body = n.m_Res.GetAnim(3);
        if (action == act_hurt) {
            EXPECT_FALSE(body.IsValid()) << "no sprite for hurt";
        } else {
            // Directions are held within 1 to 64, and there are at least as many frames as
            // directions, so that each direction has a frame of its own. Death, with 40 frames and
            // 500 directions, needs both rules.
            EXPECT_GE(body.m_nDirs, 1);
            EXPECT_LE(body.m_nDirs, 64);
            EXPECT_GE(body.m_nFrames, body.m_nDirs);
        }
    }
    // Bad draw arguments draw nothing but do not fail.
    represent.Clear();
    KNpcDrawArgs bad;
    bad.dir64 = -1;
    n.m_Res.Draw(bad);
    EXPECT_TRUE(ImageBatches().empty());
    // A character without a resource draws nothing.
    KNpc& none = g_Npc[4];
    // An Init that fails leaves the character without a node. Setting a part is then refused, and
    // drawing through KNpc has to pass over the missing look quietly.
    none.Reset();
    EXPECT_EQ(none.m_Res.Init("Nobody", g_NpcResList), 0);
    EXPECT_EQ(none.m_Res.SetPart(0, 0, 1, 0, 1), 0);
    none.Draw(10, 10, 2, 0);
    EXPECT_TRUE(ImageBatches().empty());
}

// Follows one composed character through its drawing order, a change of weapon and part values
// that are out of range. The expected names come from the part files and the sort table in SetUp.
TEST_F(NpcRes, PartsFollowTheDrawingOrderAndTheWeapon) {
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Hero", 1);
    KNpcResNode* hero = g_NpcResList.GetNode("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->m_nKind, 0);
    EXPECT_EQ(hero->m_nPartCount, 3);
    n.m_Res.SetAction(act_stand);
    EXPECT_EQ(n.m_Res.GetActionIndex(), act_stand);
    represent.Clear();
    KNpcDrawArgs a;
    a.dir64 = 0;
    n.m_Res.Draw(a);
    auto b = ImageBatches();
    ASSERT_EQ(b.size(), 1u);
    // Stand rows give slots 0, 3, 1: hair, then body cloth, then hat.
    ASSERT_EQ(b[0].count, 3);
    EXPECT_STREQ(b[0].Record<KDrawImage>(0).name, "\\spr\\hero\\head_hair0_st.spr");
    EXPECT_STREQ(b[0].Record<KDrawImage>(1).name, "\\spr\\hero\\body_cloth0_st.spr");
    EXPECT_STREQ(b[0].Record<KDrawImage>(2).name, "\\spr\\hero\\head_hat0_st.spr");

    // Weapon value 1 maps stand to the walk action: every part is rebuilt.
    n.m_Res.SetPart(0, 2, 1, 0, 0);
    EXPECT_EQ(n.m_Res.GetActionIndex(), act_walk);
    EXPECT_STREQ(n.m_Res.GetAnim(0).m_szFile, "\\spr\\hero\\head_hair0_wk.spr");
    // Slot 4 is the second sub-part of the body, which the part table leaves empty.
    EXPECT_STREQ(n.m_Res.GetAnim(4).m_szFile, "");
    represent.Clear();
    a.doingFrames = 8;
    // Step 4 of 8 over 2 frames per direction gives 4 * 2 / 8 = 1, the frame that the Line1 row is
    // written for.
    a.doingFrame = 4;  // the second frame of the direction
    n.m_Res.Draw(a);
    b = ImageBatches();
    ASSERT_EQ(b.size(), 1u);
    // Walk has only a line row, for frame 1: slots 0, 1, 3.
    ASSERT_EQ(b[0].count, 3);
    EXPECT_STREQ(b[0].Record<KDrawImage>(0).name, "\\spr\\hero\\head_hair0_wk.spr");
    EXPECT_STREQ(b[0].Record<KDrawImage>(1).name, "\\spr\\hero\\head_hat0_wk.spr");
    EXPECT_STREQ(b[0].Record<KDrawImage>(2).name, "\\spr\\hero\\body_cloth0_wk.spr");
    // A frame with no line row uses the default row of the direction.
    int order[15];
    hero->GetDrawOrder(act_walk, 0, 5, order, 15);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 0);
    // The end of the order is marked with -1, so a reader stops there and does not take the rest
    // of the array for slots.
    EXPECT_EQ(order[3], -1);
    // Part values outside the grid give no sprite; bad parts are refused.
    EXPECT_EQ(n.m_Res.SetPart(0, 0, 7, 0, 0), 1);
    EXPECT_FALSE(n.m_Res.GetAnim(0).IsValid());
    EXPECT_EQ(n.m_Res.SetPart(2, 0, 1, 0, 0), 0);
    EXPECT_EQ(n.m_Res.SetPart(0, 5, 1, 0, 0), 0);
    EXPECT_EQ(n.m_Res.SetPart(0, 0, -2, 0, 0), 0);
    EXPECT_EQ(n.m_Res.SetPart(0, 0, 1, -1, 0), 0);
}

TEST_F(NpcRes, KeptImageIdsBelongToTheNameTheyAreSentWith) {
    // The shell hands each record's image id back; the character keeps it
    // for the next draw, and must never send it with another name.
    represent.images["\\spr\\ring.spr"] = KImageInfo{4, 100, 32, 32, 0, 0, 1, 0, 0};
    // From here on the shell writes an id into each record it draws. Without this no id would ever
    // be kept, and the comparison of kept with sent would fail.
    represent.fillImageIds = true;
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Hero", 1);
    n.m_Res.SetAction(act_stand);
    KNpcDrawArgs a;
    int sent = 0, kept = 0;
    // Draws once, selection mark included, and counts the images sent and those that already
    // carried an id. A carried id has to match the name beside it, which catches an id left over
    // from an earlier sprite in the same slot.
    auto draw = [&](const char* when) {
        represent.Clear();
        n.m_Res.Draw(a);
        n.m_Res.DrawSelection(0, 0, 0);
        sent = kept = 0;
        for (const auto& b : ImageBatches())
            for (int i = 0; i < b.count; ++i) {
                const KDrawImage r = b.Record<KDrawImage>(i);
                ++sent;
                if (r.nameId == 0) continue;
                ++kept;
                EXPECT_EQ(r.nameId, RecordingRepresentShell::ImageIdOf(r.name)) << r.name << " " << when;
                EXPECT_EQ(r.pos, 5) << when;
            }
    };
    draw("first");
    EXPECT_EQ(kept, 0);
    draw("again");
    EXPECT_EQ(kept, sent) << "every image of an unchanged look comes with its id";
    // The changes build on each other and are applied to one character. The first draw after each
    // may mix kept and fresh ids, and the second must have an id for every image.
    const struct {
        const char* when;
        std::function<void()> change;
    } changes[] = {
        {"weapon changes the action", [&] { n.m_Res.SetPart(0, 2, 1, 0, 0); }},
        {"another hair", [&] { n.m_Res.SetPart(0, 0, 1, 0, 0); }},
        {"a walk", [&] { n.m_Res.SetAction(act_walk); }},
        {"a ground effect", [&] { n.m_Res.SyncEffects({{1, 0}}); }},
        {"another type",
         [&] {
             n.m_Res.ChangeType("Wolf", 0, 0, 0, 0, 0);
             EXPECT_EQ(n.m_Res.GetHeight(), 80) << "the new type's stature";
         }},
        {"back to the hero",
         [&] {
             n.m_Res.ChangeType("Hero", 1, 0, 0, 0, 0);
             EXPECT_EQ(n.m_Res.GetHeight(), 90);
         }},
    };
    for (const auto& c : changes) {
        c.change();
        draw(c.when);
        // Without this check a character that draws nothing would pass the next comparison with 0
        // equal to 0.
        EXPECT_GT(sent, 0) << c.when;
        draw(c.when);
        EXPECT_EQ(kept, sent) << c.when;
    }
}

// Moves the clock by hand, so the frame of each effect can be worked out from the time since it
// was synced.
TEST_F(NpcRes, EffectsSignsAndAfterimages) {
    represent.images["\\spr\\ring.spr"] = KImageInfo{4, 100, 32, 32, 0, 0, 1, 0, 0};
    represent.images["\\spr\\star.spr"] = KImageInfo{2, 50, 16, 16, 0, 0, 1, 0, 0};
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Wolf");
    n.m_Res.SetAction(act_stand);
    link.ms = 1000;
    // Effect 2 has no image and 99 is not in the table. Both must be passed over without
    // disturbing the effects that can be drawn.
    n.m_Res.SyncEffects({{1, 0}, {5, 0}, {2, 0}, {99, 0}});
    link.ms = 1060;
    represent.Clear();
    KNpcDrawArgs a;
    a.x = 100;
    a.y = 100;
    a.headHeight = 80;
    n.m_Res.Draw(a);
    auto b = ImageBatches();
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(b[0].count, 3) << "shadow, ground ring, body";
    EXPECT_STREQ(b[0].Record<KDrawImage>(1).name, "\\spr\\ring.spr");
    // The effects are 60 ms old. The ring at 100 ms a frame is still on frame 0, and the star at
    // 50 ms a frame is on frame 1.
    EXPECT_EQ(b[0].Record<KDrawImage>(1).frame, 0);
    EXPECT_EQ(b[1].Record<KDrawImage>(0).frame, 1);
    EXPECT_STREQ(b[1].Record<KDrawImage>(0).name, "\\spr\\star.spr");
    EXPECT_EQ(b[1].Record<KDrawImage>(0).z, 80);
    // The star does not loop: past its frames it is no longer drawn.
    link.ms = 2000;
    represent.Clear();
    n.m_Res.Draw(a);
    ASSERT_EQ(ImageBatches().size(), 1u);
    // After 1000 ms the ring has gone through 10 frames, and 10 modulo its 4 frames is 2. The star
    // would be at 20 of its 2 frames and, since it does not loop, its batch is gone altogether.
    EXPECT_EQ(ImageBatches()[0].Record<KDrawImage>(1).frame, 2) << "the ring loops";
    // The list given is the full set wanted now, not an addition, so an empty one takes away the
    // ring too.
    n.m_Res.SyncEffects({});
    represent.Clear();
    n.m_Res.Draw(a);
    EXPECT_EQ(ImageBatches()[0].count, 2);

    // A recruiting sign is cut to 20 bytes of its text.
    n.m_Res.SetMenuStateAndText(1, "abcdefghijklmnopqrstuvwxy", 25);
    represent.Clear();
    n.m_Res.Draw(a);
    const auto texts = represent.CallsOf("DrawRichText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "[Chi\xAA" "u m\xE9" ": abcdefghijklmnopqrst]");  // "[Chiêu mộ: ...]" in TCVN3
    EXPECT_EQ(n.m_Res.SetMenuStateAndText(8, "x", 1), 0);

    // Afterimages fade by 25 every period and leave the scene after 11 steps.
    n.m_Res.MakeAfterimages(0, 0, 0, 700, 0, 0);
    EXPECT_EQ(link.scene.size(), 7u) << "seven afterimage slots";
    represent.Clear();
    n.m_Res.DrawAfterimageSlot(0);
    ASSERT_EQ(ImageBatches().size(), 1u);
    EXPECT_EQ(ImageBatches()[0].Record<KDrawImage>(0).alpha, 255 - 25 * 6) << "six forced steps after slot 0";
    // There is no slot 7 or -1. The calls only have to return without touching memory outside the
    // slots.
    n.m_Res.DrawAfterimageSlot(7);
    n.m_Res.DrawAfterimageSlot(-1);
}

// A shell that also keeps, in order, one line per image batch (the base
// names of its images) and per text.
class OrderShell : public RecordingRepresentShell {
public:
    void DrawBatch(int count, void* records, int kind, int singlePlane) override {
        RecordingRepresentShell::DrawBatch(count, records, kind, singlePlane);
        if (kind != DRAW_KIND_IMAGES) return;
        std::string line = "[";
        for (int i = 0; i < count; ++i) {
            const std::string name = static_cast<const KDrawImage*>(records)[i].name;
            // Keeps what lies between the last backslash and the last dot: "\spr\ring.spr" has
            // them at 4 and 9, which leaves the 4 letters "ring".
            const size_t slash = name.rfind('\\'), dot = name.rfind('.');
            line += (i ? " " : "") + name.substr(slash + 1, dot - slash - 1) + "@" +
                    std::to_string(static_cast<const KDrawImage*>(records)[i].z);
        }
        log.push_back(line + "]");
    }
    int DrawRichText(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth) override {
        log.push_back("text");
        return RecordingRepresentShell::DrawRichText(fontId, param, text, length, lineWidth);
    }
    std::string Log() const {
        std::string out;
        for (const auto& l : log) out += (out.empty() ? "" : " ") + l;
        return out;
    }
    std::vector<std::string> log;
};

// Compares the complete sequence of pieces as text, so a change in order, height or grouping into
// batches shows up at once. Pieces should share a batch wherever nothing has to be drawn between
// them.
TEST_F(NpcRes, ThePiecesOfACharacterComeInDrawingOrderAndFewBatches) {
    OrderShell shell;
    link.represent = &shell;
    for (const char* name : {"\\spr\\ring.spr", "\\spr\\front.spr", "\\spr\\back.spr", "\\spr\\aura.spr",
                             "\\spr\\dust.spr", "\\spr\\spec.spr"})
        shell.images[name] = KImageInfo{8, 100, 32, 32, 0, 0, 1, 0, 0};
    shell.images["\\spr\\star.spr"] = KImageInfo{2, 50, 16, 16, 0, 0, 1, 0, 0};
    shell.images["\\spr\\team.spr"] = KImageInfo{1, 50, 20, 30, 0, 0, 1, 0, 0};
    shell.images["\\spr\\shop.spr"] = KImageInfo{1, 50, 20, 12, 0, 0, 1, 0, 0};
    shell.images["\\spr\\popo.spr"] = KImageInfo{1, 50, 20, 20, 0, 0, 1, 0, 0};
    // Body effects of layer 0 go in front of the character while their frame
    // is within BackStart..BackEnd (or both are 0), else behind it.
    Folder().Write("\\settings\\fightskill\\stateeffect.txt",
                   Table({{"Id", "PosType", "ImageFile", "Layer", "Loop", "Interval", "BackStart", "BackEnd"},
                          {"1", "ground", "\\spr\\ring.spr", "0", "1", "100", "", ""},
                          {"5", "head", "\\spr\\star.spr", "0", "1", "50", "", ""},
                          {"6", "body", "\\spr\\front.spr", "0", "1", "100", "0", "0"},
                          {"7", "body", "\\spr\\back.spr", "0", "1", "100", "4", "8"},
                          {"8", "body", "\\spr\\aura.spr", "1", "1", "100", "", ""},
                          {"9", "ground", "\\spr\\dust.spr", "1", "1", "100", "", ""}}));
    Folder().Write("\\settings\\player\\res\\menu_state.txt",
                   Table({{"State", "Image"}, {"1", "\\spr\\team.spr"}, {"2", "\\spr\\shop.spr"}}));
    ASSERT_EQ(g_NpcResList.Init(), 1);
    struct Case {
        const char* what;
        std::map<int, int> effects;
        int menuState;
        const char* sign;
        const char* headText;
        bool special;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", {}, 0, "", "", false, "[shadow@0 w_stand@0]"},
        {"every body and ground effect", {{1, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}, 0, "", "", false,
         "[front@0 shadow@0 ring@0 w_stand@0 dust@0 aura@0 back@0]"},
        {"a special animation", {}, 0, "", "", true, "[shadow@0 w_stand@0 spec@0]"},
        {"menu sprite over the head", {}, 1, "", "", false, "[shadow@0 w_stand@0] [team@110]"},
        {"another menu sprite", {}, 2, "", "", false, "[shadow@0 w_stand@0] [shop@92]"},
        {"head effect, menu sprite and bubble", {{5, 0}}, 1, "", "hello", false,
         "[shadow@0 w_stand@0] [star@80 team@130 popo@100] text"},
        {"sign between the body and the head", {{5, 0}}, 1, "Team up", "", false,
         "[shadow@0 w_stand@0] text [star@105 team@155]"},
    };
    for (const Case& c : cases) {
        KNpc& n = Npc("Wolf");
        n.m_Res.SetAction(act_stand);
        // The clock is set back before the sync, so effects in every case are at age 0 and on
        // their first frame.
        link.ms = 1000;
        n.m_Res.SyncEffects(c.effects);
        if (c.menuState) n.m_Res.SetMenuStateAndText(c.menuState, c.sign, int(std::strlen(c.sign)));
        if (c.headText[0]) n.m_Res.SetHeadText(c.headText);
        if (c.special) n.m_Res.PlaySpecial("\\spr\\spec.spr", 0, 0, 0, 0);
        KNpcDrawArgs a;
        a.x = 100;
        a.y = 100;
        a.headHeight = 80;
        shell.log.clear();
        n.m_Res.Draw(a);
        EXPECT_EQ(shell.Log(), c.expected) << c.what;
    }

    // The menu sprite stands on its image's height, which the shell tells;
    // an image the shell does not know is not drawn until it does.
    KNpc& n = Npc("Wolf");
    n.m_Res.SetAction(act_stand);
    // The sprite's height is needed to place it, so a failed lookup must not be remembered. Once
    // the image is back with a height of 40, the next draw puts it at 80 + 40 = 120.
    shell.images.erase("\\spr\\team.spr");
    n.m_Res.SetMenuStateAndText(1, "", 0);
    KNpcDrawArgs a;
    a.headHeight = 80;
    shell.log.clear();
    n.m_Res.Draw(a);
    EXPECT_EQ(shell.Log(), "[shadow@0 w_stand@0]");
    shell.images["\\spr\\team.spr"] = KImageInfo{1, 50, 20, 40, 0, 0, 1, 0, 0};
    shell.log.clear();
    n.m_Res.Draw(a);
    EXPECT_EQ(shell.Log(), "[shadow@0 w_stand@0] [team@120]");
    n.m_Res.SetMenuStateAndText(2, "", 0);
    shell.log.clear();
    n.m_Res.Draw(a);
    EXPECT_EQ(shell.Log(), "[shadow@0 w_stand@0] [shop@92]") << "a new sprite, its own height";

    // A special animation is drawn until its last frame, a head text until
    // it is taken back.
    KNpc& m = Npc("Wolf");
    m.m_Res.SetAction(act_stand);
    m.m_Res.PlaySpecial("\\spr\\spec.spr", 0, 0, 0, 0);
    m.m_Res.SetHeadText("hi");
    shell.log.clear();
    m.m_Res.Draw(a);
    EXPECT_EQ(shell.Log(), "[shadow@0 w_stand@0 spec@0] [popo@80] text");
    link.frame += 40;  // past the special's cycle
    m.m_Res.SetHeadText(nullptr);
    // Drawn twice, since the first draw after the end may be the one that clears the special, and
    // it must not come back on the second.
    for (int i = 0; i < 2; ++i) {
        shell.log.clear();
        m.m_Res.Draw(a);
        EXPECT_EQ(shell.Log(), "[shadow@0 w_stand@0]") << i;
    }
    // The shell is a local of this test. The link has to let go of it before it is destroyed,
    // because the clean-up of the fixture runs after that.
    link.represent = &represent;
}

// Goes the whole way from a skill's state to the picture: the skill row names state effect 1,
// which the effect table ties to the ring on the ground.
TEST_F(NpcRes, SkillStatesShowTheirEffectWhileTheyLast) {
    represent.images["\\spr\\ring.spr"] = KImageInfo{4, 100, 32, 32, 0, 0, 1, 0, 0};
    skilltest::Table t;
    t.Row({{"SkillId", "70"}, {"SkillName", "Guard"}, {"MaxLevel", "20"}, {"StateSpecialId", "1"},
           {"LvlSetScript", skilltest::kLevelScriptName}});
    skilltest::LoadSkills(Folder(), t.Text());
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Wolf");
    n.m_nStandFrames = 10;
    ASSERT_EQ(n.SetPosition(600, 700), 1);
    link.client = 3;
    n.DoStand();
    KNpcDrawArgs a;
    a.x = 100;
    a.y = 100;
    // Counts the pieces of the first batch, where shadow, ground effects and body go together, and
    // gives 0 when nothing was drawn.
    auto drawn = [&] {
        represent.Clear();
        n.m_Res.Draw(a);
        const auto b = ImageBatches();
        return b.empty() ? 0 : b[0].count;
    };
    link.Tick();
    EXPECT_EQ(drawn(), 2) << "shadow, body";
    ASSERT_EQ(n.AddSkillState(0, 70, 1, {KMagicAttrib{119, {5, 0, 0}}}, 2, 0, 0, 0, 0, 0, 0), 1);
    link.Tick();
    ASSERT_EQ(drawn(), 3) << "shadow, ground ring, body";
    EXPECT_STREQ(ImageBatches()[0].Record<KDrawImage>(1).name, "\\spr\\ring.spr");
    for (int tick = 0; tick < 3; ++tick) link.Tick();
    EXPECT_TRUE(n.m_SkillStates.empty());
    // The state list is already empty here. One more tick lets the character's effects catch up
    // with it before the drawing is checked.
    link.Tick();
    EXPECT_EQ(drawn(), 2) << "the state ended and its effect with it";
}

TEST_F(NpcRes, AfterimagesFadeOutAndLeaveTheScene) {
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Wolf");
    n.m_Res.SetAction(act_stand);
    KNpcDrawArgs a;
    n.m_Res.Draw(a);  // the drawing order for the copies
    n.m_Res.MakeAfterimages(0, 0, 0, 200, 0, 0);
    ASSERT_EQ(link.scene.size(), 7u);
    // The newest copy starts at 255 and loses 25 every five ticks: 0 after
    // 11 steps, and the 12th step, finding no alpha left, removes them.
    for (int draw = 1; draw <= 59; ++draw) n.m_Res.Draw(a);
    // The older copies began with less alpha and ran out earlier, yet all seven are still in the
    // scene. They leave together with the newest one.
    EXPECT_EQ(link.scene.size(), 7u);
    represent.Clear();
    n.m_Res.DrawAfterimageSlot(6);
    ASSERT_EQ(ImageBatches().size(), 1u);
    EXPECT_EQ(ImageBatches()[0].Record<KDrawImage>(0).alpha, 0);
    n.m_Res.Draw(a);
    EXPECT_TRUE(link.scene.empty());
    represent.Clear();
    n.m_Res.DrawAfterimageSlot(6);
    EXPECT_TRUE(ImageBatches().empty());
    // A reset in the middle of afterimages drops them with their records.
    n.m_Res.MakeAfterimages(0, 0, 0, 200, 0, 0);
    // Reset must also forget the copies themselves, so neither drawing a slot nor a plain draw,
    // which would continue the fade, finds anything to show.
    n.m_Res.Reset();
    represent.Clear();
    for (int slot = 0; slot < NPC_AFTERIMAGE_SLOTS; ++slot) n.m_Res.DrawAfterimageSlot(slot);
    n.m_Res.Draw(a);
    EXPECT_TRUE(ImageBatches().empty());
}

// Nothing sets the action by hand here. A command changes what the character does, and the tick
// has to pass the action on to the sprite, the scene record and the focus.
TEST_F(NpcRes, TheTickHandsTheDoingToTheResource) {
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Wolf");
    n.m_WalkSpeed.base = n.m_WalkSpeed.total = 5;
    n.m_nStandFrames = 10;
    n.m_nWalkFrames = 8;
    ASSERT_EQ(n.SetPosition(600, 700), 1);
    link.client = 3;
    g_Player[1].m_wCapacity = 100;  // the client character carries less than it may, so it walks
    n.DoStand();
    link.Tick();
    EXPECT_EQ(n.m_Res.GetAction(), act_stand);
    EXPECT_STREQ(n.m_Res.GetAnim(3).m_szFile, "\\spr\\npc\\wolf\\w_stand.spr");
    n.SendCommand(cmd_walk, 700, 700);
    link.Tick();
    EXPECT_EQ(n.m_Res.GetAction(), act_walk);
    EXPECT_STREQ(n.m_Res.GetAnim(3).m_szFile, "\\spr\\npc\\wolf\\w_walk.spr");
    ASSERT_EQ(link.scene.size(), 1u) << "placed in the scene";
    // 5 * 1019 = 5095, and dividing by 1024 leaves 4 whole units, so the step from 600 ends at 604
    // and not 605.
    EXPECT_EQ(link.scene.begin()->second.x, 604) << "direction 47 steps 5 * 1019 / 1024";
    EXPECT_EQ(link.focusX, 604) << "the client character moves the focus";
    // The scene's drawing entry draws it where it stands.
    represent.Clear();
    EXPECT_EQ(g_DrawNpc(3), 1);
    EXPECT_EQ(ImageBatches().size(), 1u);
    // Slot 4 holds no character with a look and index 0 is not a character, and both are answered
    // with 0.
    EXPECT_EQ(g_DrawNpc(4), 0);
    EXPECT_EQ(g_DrawNpc(0), 0);
}

TEST_F(NpcRes, TheScenePaintsACharacterByItsIndex) {
    ASSERT_EQ(g_NpcResList.Init(), 1);
    KNpc& n = Npc("Wolf");
    n.m_nStandFrames = 10;
    ASSERT_EQ(n.SetPosition(600, 700), 1);
    n.DoStand();

    // Nothing is drawn before a presentation shell is lent to the world.
    represent.Clear();
    // SetUp gives the shell to the link only. The painter works from the one lent to the world, so
    // this call finds none although the character is complete.
    g_PaintObject(6, 3, 600, 700, 0, 0, 2);
    EXPECT_TRUE(ImageBatches().empty());

    LendRepresentShell();
    struct Case { int kind, index, flags; size_t batches; };
    // The first case is the one that paints, and each of the others changes a single argument of
    // it: the flags, the index or the kind. With 333 the character's id is given in place of its
    // index, and that must find nothing.
    for (const Case& c : {Case{6, 3, 2, 1}, Case{6, 3, 4, 0}, Case{6, 333, 2, 0}, Case{6, 0, 2, 0},
                          Case{2, 3, 2, 0}, Case{15, 3, 2, 0}}) {
        represent.Clear();
        g_PaintObject(c.kind, c.index, 600, 700, 0, 0, c.flags);
        EXPECT_EQ(ImageBatches().size(), c.batches) << c.kind << " " << c.index << " " << c.flags;
    }
}

}  // namespace

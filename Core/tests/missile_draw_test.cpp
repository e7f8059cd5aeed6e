// Missile drawing: the flying sprite's direction and frame, the draw records
// a flying missile hands the presentation, the effects it spawns (on a
// character or on the ground), the sound's place and the missile's light.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missile_test_world.h"
#include "scene/KObjectPaint.h"
#include "scene/KSceneLight.h"

namespace {

using missiletest::CellX;
using missiletest::CellY;

TEST(MissileSprite, DirectionOfASpriteWithFewerDirections) {
    struct Case {
        int dir, dirs, want;
    } cases[] = {
        {36, 8, 5},  // 36 / 8 = 4, remainder 4 rounds up
        {35, 8, 4},
        {63, 8, 0},  // 8 wraps to 0
        {0, 1, 0},
        {40, 64, 40},  // one value per direction: nothing to round
        {5, 32, 3},
        {10, 0, 0},   // no directions
        {10, 65, 0},  // more than 64
    };
    for (const Case& c : cases) EXPECT_EQ(g_MissileSpriteDir(c.dir, c.dirs), c.want) << c.dir << "/" << c.dirs;
}

TEST(MissileSprite, FlyingFrameByLoopAndSubLoop) {
    KMissileRes res;
    res.m_Anim[MANIM_FLY].nInterval = 1;
    // Without LoopPlay the frames spread over the missile's life.
    EXPECT_EQ(g_MissileFlyFrame(res, 10, 10, 20), 5);
    EXPECT_EQ(g_MissileFlyFrame(res, 10, 3, 0), 3);  // a life of 0 counts as the frames
    EXPECT_EQ(g_MissileFlyFrame(res, 10, 12, 10), -1);
    // LoopPlay with a sub-loop 4..8: 0..3 once, then 4..7 over and over.
    res.m_nLoopPlay = 1;
    res.m_nSubLoop = 1;
    res.m_nSubStart = 4;
    res.m_nSubStop = 8;
    std::vector<int> frames;
    for (int f = 0; f < 12; ++f) frames.push_back(g_MissileFlyFrame(res, 10, f, 40));
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7}));
    // A sub-loop of one frame holds it; a plain loop wraps.
    res.m_nSubStop = 4;
    EXPECT_EQ(g_MissileFlyFrame(res, 10, 30, 40), 4);
    res.m_nSubLoop = 0;
    EXPECT_EQ(g_MissileFlyFrame(res, 10, 13, 40), 3);
    res.m_Anim[MANIM_FLY].nInterval = 2;
    EXPECT_EQ(g_MissileFlyFrame(res, 10, 13, 40), 6);
}

TEST(MissileSound, PanAndVolumeAroundTheFocus) {
    struct Case {
        int dx, dy, setting, pan, volume;
    } cases[] = {
        {0, 0, 100, 0, 0},
        {1000, 0, 100, 5000, -1000},
        {-1000, 500, 100, -5000, -1500},
        {0, 0, 50, 0, -5000},
        {5000, 9000, 100, 10000, -10000},  // clamped
    };
    for (const Case& c : cases) {
        int pan = 1, volume = 1;
        g_MissileSoundPlace(c.dx, c.dy, c.setting, &pan, &volume);
        EXPECT_EQ(pan, c.pan) << c.dx << "," << c.dy;
        EXPECT_EQ(volume, c.volume) << c.dx << "," << c.dy;
    }
}

// Template 1: a flying sprite of 16 frames in 8 directions offset (3, -2)
// and drawn with alpha 6, a start animation of 4 frames, a hit animation of
// 6 frames every 2 world frames; template 2 a flying sprite with a coloured
// light.
const char* kMissiles =
    "MissileId\tMoveKind\tSpeed\tLifeTime\tMissileHeight\tAnimFile1\tAnimFileInfo1\tAnimFile2\tAnimFileInfo2\t"
    "OffX2\tOffY2\tAnimFile4\tAnimFileInfo4\tIsSpecialOff4\tOffX4\tOffY4\tLoopPlay\tColFollowTarget\tRedLum\t"
    "GreenLum\tLightRadius\n"
    "1\t1\t10\t40\t30\t\\spr\\start.spr\t4,1,1\t\\spr\\fly.spr\t16,8,1\t3\t-2\t\\spr\\hit.spr\t6,1,2\t1\t5\t7\t1\t1\n"
    "2\t1\t10\t40\t30\t\t\t\\spr\\fly.spr\t16,8,1\t\t\t\t\t\t\t\t1\t0\t16\t32\t120\n";

class MissileDrawing : public missiletest::MissileWorld {
protected:
    void SetUp() override {
        MissileWorld::SetUp();
        represent.images["\\spr\\fly.spr"] = KImageInfo{16, 1, 0, 0, 0, 0, 8, 1, 0};
        skilltest::Table t;
        missiletest::MissileSkill(t, 1);
        missiletest::MissileSkill(t, 2);
        Start(kMissiles, t);
    }
    // The image records drawn since the last clear.
    std::vector<KDrawImage> Drawn() const {
        std::vector<KDrawImage> out;
        for (const auto& b : represent.batches)
            if (b.kind == DRAW_KIND_IMAGES)
                for (int i = 0; i < b.count; ++i) out.push_back(b.Record<KDrawImage>(i));
        return out;
    }
};

TEST_F(MissileDrawing, AFlyingMissileDrawsItsSpriteAndItsStartEffect) {
    // Direction 36 draws sprite direction 5 of 8 (2 frames each).
    const int m = missiletest::MissileWorld::Launch(1, CellX(2), CellY(10), 1024, 0, 0, -1, 36);
    ASSERT_GT(m, 0);
    Tick();
    represent.Clear();
    g_PaintObject(MISSILE_SCENE_KIND, m, 100, 200, 0, 0, 0);
    std::vector<KDrawImage> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_STREQ(drawn[0].name, "\\spr\\fly.spr");
    EXPECT_EQ(drawn[0].frame, 1 + 5 * 2);  // elapsed 1 of a 2-frame loop
    EXPECT_EQ(drawn[0].x, 103);
    EXPECT_EQ(drawn[0].y, 198);
    EXPECT_EQ(drawn[0].z, 30);
    EXPECT_EQ(drawn[0].mode, 6);
    // The start effect plays where it was launched, 4 frames long.
    EXPECT_STREQ(drawn[1].name, "\\spr\\start.spr");
    EXPECT_EQ(drawn[1].x, CellX(2));
    EXPECT_EQ(drawn[1].frame, 1);
    Tick(3);
    represent.Clear();
    g_PaintObject(MISSILE_SCENE_KIND, m, 100, 200, 0, 0, 0);
    drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].frame, 0 + 5 * 2);
    // A missile that is not flying draws no sprite.
    g_Missile[m].Vanish(0);
    represent.Clear();
    g_PaintObject(MISSILE_SCENE_KIND, m, 100, 200, 0, 0, 0);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(MissileDrawing, HitEffectsFollowTheirCharacterOncePerCharacter) {
    const int npc = AddNpc(CellX(4), CellY(12));
    ASSERT_GT(npc, 0);
    const int m = Launch(1, CellX(2), CellY(10));
    KMissile& missile = g_Missile[m];
    missile.m_Res.Clear();
    int x = 0, y = 0;
    g_Npc[npc].GetMapPos(&x, &y);
    EXPECT_EQ(missile.PlayEffect(MANIM_HIT, x, y, 0, npc), 1);
    EXPECT_EQ(missile.PlayEffect(MANIM_HIT, x, y, 0, npc), 0);
    ASSERT_EQ(missile.m_Res.m_Effects.size(), 1u);
    EXPECT_EQ(missile.m_Res.m_Effects[0].uEnd - missile.m_Res.m_Effects[0].uStart, 12u);  // 2 x 6 / 1
    // Not sitting on a character, each hit has its own effect.
    missile.PlayEffect(MANIM_HIT, x, y, 0, 0);
    missile.PlayEffect(MANIM_HIT, x, y, 0, 0);
    EXPECT_EQ(missile.m_Res.m_Effects.size(), 3u);
    missile.m_Res.m_Effects.resize(1);
    // The character moves: the effect is drawn where it stands now, with the
    // animation's offsets.
    ASSERT_EQ(g_Npc[npc].SetPosition(CellX(5), CellY(12)), 1);
    missile.Vanish(0);
    represent.Clear();
    missile.Draw(0, 0);
    std::vector<KDrawImage> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, CellX(5) + 5);
    EXPECT_EQ(drawn[0].y, CellY(12) + 7);
    // Once the slot belongs to another character the effect stays put.
    g_Npc[npc].m_dwID += 1;
    ASSERT_EQ(g_Npc[npc].SetPosition(CellX(7), CellY(12)), 1);
    represent.Clear();
    missile.Draw(0, 0);
    drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, CellX(5) + 5);
}

TEST_F(MissileDrawing, TheLightOfAMissile) {
    const int m = Launch(2, CellX(2), CellY(10));
    KLightInfo light;
    ASSERT_TRUE(g_GetLightInfo(MISSILE_SCENE_KIND, m, &light));
    EXPECT_EQ(light.x, CellX(2));
    EXPECT_EQ(light.y, CellY(10));
    EXPECT_EQ(light.height, 30);
    EXPECT_EQ(light.colour, 0xFF1020FFu);  // red 16, green 32, blue by default
    EXPECT_EQ(light.radius, 120);
    g_MissileManager.Remove(m);
    EXPECT_FALSE(g_GetLightInfo(MISSILE_SCENE_KIND, m, &light));
}

// The lights of a frame in one call: characters where they stand, with
// their height, missiles where they fly; a slot no character holds, an index
// out of range, a removed missile and another kind of object stay unlit.
TEST_F(MissileDrawing, TheLightPlacesOfAFrame) {
    const int other = AddNpc(CellX(14), CellY(26));
    ASSERT_GT(other, 0);
    g_Npc[other].m_nHeight = 12;
    const int m = Launch(2, CellX(2), CellY(10));
    const int gone = Launch(2, CellX(3), CellY(11));
    g_MissileManager.Remove(gone);
    struct Case {
        int type, index;
        bool lit;
        int x, y, height;
    } cases[] = {
        {6, me, true, CellX(12), CellY(28), 0},
        {MISSILE_SCENE_KIND, m, true, CellX(2), CellY(10), 30},
        {6, other, true, CellX(14), CellY(26), 12},
        {6, 200, false, 0, 0, 0},
        {6, 256, false, 0, 0, 0},
        {6, 0, false, 0, 0, 0},
        {MISSILE_SCENE_KIND, gone, false, 0, 0, 0},
        {3, 1, false, 0, 0, 0},
    };
    std::vector<KLightCarrier> carriers;
    for (const Case& c : cases) {
        KLightCarrier one;
        one.type = c.type;
        one.index = c.index;
        carriers.push_back(one);
    }
    g_GetLightPlace(carriers.data(), carriers.size());
    for (size_t i = 0; i < carriers.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "type " << c.type << " index " << c.index);
        EXPECT_EQ(carriers[i].lit, c.lit);
        if (!c.lit) continue;
        EXPECT_EQ(carriers[i].x, c.x);
        EXPECT_EQ(carriers[i].y, c.y);
        EXPECT_EQ(carriers[i].height, c.height);
    }
}

}  // namespace

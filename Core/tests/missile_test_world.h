// A small loaded map for the missile tests and benchmark: regions (4..6,
// 4..6) around region (5, 5) with the scene loaded, a character template,
// a skill per missile template (skill 100 + t creates template t) and a
// launcher character that knows them all.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "map/KMapCoords.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "missile/KMissile.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "player/KPlayer.h"
#include "scene/KScenePlaceC.h"
#include "skill/KNpcSkillList.h"
#include "skill/KSkillCast.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"

namespace missiletest {

// Map units of region (5, 5): its origin and the middle of a cell.
constexpr int kOx = 5 * 512, kOy = 5 * 1024;
inline int CellX(int cx) { return kOx + cx * 32 + 16; }
inline int CellY(int cy) { return kOy + cy * 32 + 16; }
constexpr int kSkillBase = 100;

class MissileWorld : public WorldFixture {
protected:
    // Writes the tables, starts the map and the scene, the skills and the
    // missile manager, and places the launcher far from every flight.
    void Start(const std::string& missileTable, skilltest::Table skills) {
        LendRepresentShell();
        WriteMapList(Folder(), {{1, "Town", "town"}});
        WriteMapRegions(Folder(), "town", 4, 4, 6, 6, [](map::KRegionFileWriter&, int, int) {});
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\nWolf\t1\t0\t5\n");
        Folder().Write("\\settings\\fightskill\\missile.txt", missileTable);
        skilltest::LoadSkills(Folder(), skills.Text());
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(NpcSet.Init(), 1);
        ASSERT_TRUE(g_ScenePlace.StartLoader());
        SubWorld[0].LoadMap(1, map::PackRegionId(5, 5), 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(g_ScenePlace.LoadCursor(), -1);
        ASSERT_EQ(g_MissileManager.Init(), 1);
        me = AddNpc(CellX(12), CellY(28));
        ASSERT_GT(me, 0);
        g_nClientPlayerNpc = me;  // characters far from the client's leave the map
        for (int t = 1; t < 40; ++t)
            if (g_GetFightSkill(kSkillBase + t, 1)) g_NpcSkillList(me).AddSkill(kSkillBase + t, 1, 0, 0, 0);
    }
    void TearDown() override {
        g_MissileManager.Release();
        NpcSet.Release();
        g_SubWorldSet.Release();
        g_ScenePlace.ClearAll();
        WorldFixture::TearDown();
    }
    int AddNpc(int x, int y) {
        return NpcSet.AddNpcAtMapPos(1, (0xFFFFu << 16) | 1u, 0, x, y, 0);
    }
    // A missile of skill 100 + t from (x, y) heading along (vx, vy).
    int Launch(int t, int x, int y, int vx = 1024, int vy = 0, int delay = 0, int follow = -1, int dir = 48) {
        KSkillCastParam c;
        c.Init(kSkillBase + t, me, 1, 0);
        c.launchX = x;
        c.launchY = y;
        c.direction = dir;
        c.delay = delay;
        c.followNpc = follow;
        return g_MissileManager.CreateForCast(c, vx, vy);
    }
    // One world frame: the regions' step, then the world messages.
    static void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            SubWorld[0].Activate();
            SubWorld[0].ProcessMessages();
        }
    }
    static void Pos(int missile, int* x, int* y) { g_Missile[missile].GetMapPos(x, y); }

    int me = 0;
};

// A skill row of max level 20 that creates template `t`, with more cells.
inline void MissileSkill(skilltest::Table& table, int t, skilltest::Table::Cells more = {}) {
    skilltest::Table::Cells cells = {{"SkillId", std::to_string(kSkillBase + t)},
                                     {"SkillName", "M" + std::to_string(t)},
                                     {"MaxLevel", "20"},
                                     {"LvlSetScript", skilltest::kLevelScriptName},
                                     {"SkillType", "0"},
                                     {"IsMissileSkill", "1"},
                                     {"SkillForm", "0"},
                                     {"ChildSkillNum", "1"},
                                     {"StartPosition", "1"},
                                     {"ChildSkillId", std::to_string(t)},
                                     {"ChildSkillLevel", "1"},
                                     {"EventSkillLevel", "1"}};
    cells.insert(cells.end(), more.begin(), more.end());
    table.Row(cells);
}

}  // namespace missiletest

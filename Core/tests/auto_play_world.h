// Auto-play on small scripted situations of a loaded map: the characters
// and ground items placed by the test, the world ticked as the game loop
// ticks it, and the requests checked as they go out.  The fixture of the
// auto-play tests (fighting, and supplies and items).
#pragma once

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

namespace autoplaytest {

using Bytes = std::vector<uint8_t>;

// A region measures 512 by 1024 map units, or 16 by 32 cells of 32 units, which puts this origin
// at (5120, 10240).
constexpr int kOx = 10 * 512, kOy = 10 * 1024;  // the origin of region (10, 10)
// The time that FakeClock reports. Tick does not advance it, so a test that needs time to pass
// changes it itself; SetUp puts it back to 100000.
inline int64_t g_Now = 100000;
inline int64_t FakeClock() { return g_Now; }

// A skill row of the level script, max level 20.
inline void SkillRow(skilltest::Table& t, int id, const std::string& name, skilltest::Table::Cells more) {
    skilltest::Table::Cells cells = {{"SkillId", std::to_string(id)}, {"SkillName", name}, {"MaxLevel", "20"},
                                     {"LvlSetScript", skilltest::kLevelScriptName}};
    cells.insert(cells.end(), more.begin(), more.end());
    t.Row(cells);
}

// SetUp writes the settings and map files, starts the world on them and places the player; the
// helpers then add characters, items and a pet around that player, and Tick runs the world.
class AutoPlayTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteMapList(Folder(), {{1, "Field", "field"}});
        // Free ground but for a wall across column 12 of region (10, 10).
        WriteMapRegions(Folder(), "field", 9, 9, 11, 11, [](map::KRegionFileWriter& w, int rx, int ry) {
            // Indexed by column, then row. The player stands in column 3, so the wall in column 12
            // is 9 cells east: WolfEast(8) stands just before it, WolfEast(10) just behind it.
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
        // The loop variable does not appear in the row: a template's number comes from its place
        // in the table, so the gold row has to stay first.
        for (int t = 2; t <= 40; ++t) objects += "Thing\t\tItem\t\t\\spr\\item.spr\t\t0\n";
        Folder().Write("\\settings\\obj\\ObjData.txt", objects);
        Folder().Write("\\settings\\obj\\MoneyObj.txt", "Id\n");
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(ObjSet.Init(), 1);
        ASSERT_EQ(NpcSet.Init(), 1);
        ASSERT_TRUE(g_ScenePlace.StartLoader());
        SubWorld[0].LoadMap(1, map::PackRegionId(10, 10), 0);
        // The map loads in the background, so SetUp polls until the load cursor reads -1. The 20
        // second limit turns a stuck load into a failed assertion below instead of a test that
        // hangs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(g_ScenePlace.LoadCursor(), -1);
        LendCallback();
        LendNetClient();
        const KColorTableEntry colours[] = {{"White", 0xFFFFFFFF}, {"Blue", 0xFF6464FF}, {"Green", 0xFF00FF00},
                                            {"Yellow", 0xFFFFFF00}, {"Orange", 0xFFFF8000}};
        g_SetColorTable(colours, 5);
        // The middle of cell (3, 16) of the region: x = 5120 + 96 + 16 = 5232, y = 10240 + 512 +
        // 16 = 10768. WolfEast and PlayerEast count their cells from this column and use the same
        // row.
        me = Place(kOx + 3 * 32 + 16, kOy + 16 * 32 + 16, 0xFFFF0000u | 50u, kind_player, 1);
        ASSERT_GT(me, 0);
        // The client's character is reached both through this global and through g_Player[1], so
        // both get the same index.
        g_nClientPlayerNpc = me;
        g_Player[1].m_nIndex = me;
        NpcSet.SetNpcId(me, 500);
        Me().m_nFightMode = 1;
        Me().m_nPkMode = 3;
        // Replaces the 100 life that Place gives every character.
        Me().m_nLifeMax = Me().m_nLife = 1000;
        Me().m_nManaMax = Me().m_nMana = 500;
        Me().m_RunSpeed.total = 10;
        g_Now = 100000;
        clock.emplace(g_AutoAiClock, FakeClock);
        ai().rangeLimit = 2000;
    }
    // GoogleTest calls this even when an assertion in SetUp has failed, so parts of the world may
    // not have been set up; resetting an empty clock does nothing. The base fixture goes last, the
    // reverse of SetUp.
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
    // Returns the new character's index, or 0 when none could be added. Its life and maximum life
    // start at 100, and callers overwrite what they need afterwards.
    int Place(int x, int y, uint32_t key, int kind, int camp) {
        const int index = NpcSet.AddNpcAtMapPos(1, key, 0, x, y, 0);
        if (index <= 0) return 0;
        KNpc& n = g_Npc[index];
        n.m_nKind = kind;
        n.m_nCamp = n.m_nCurrentCamp = camp;
        n.m_nLifeMax = n.m_nLife = 100;
        // A character left without a positive template id gets 1.
        if (n.m_nTemplateId <= 0) n.m_nTemplateId = 1;
        return index;
    }
    // A wolf `cells` cells east of the player (same row).
    int WolfEast(int cells, int life = 100) {
        // WolfEast(4) gives column 7, x = 5120 + 224 + 16 = 5360, which is 128 units from the
        // player.
        const int w = Place(kOx + (3 + cells) * 32 + 16, kOy + 16 * 32 + 16, 0xFFFF0000u | 10u, kind_normal, 5);
        g_Npc[w].m_nLifeMax = 100;
        // The maximum stays 100, so the life argument reads as a percentage: 30 makes a wolf at 30
        // percent.
        g_Npc[w].m_nLife = life;
        return w;
    }
    int PlayerEast(int cells, int series) {
        // Camp 2 differs from the player's camp 1, while fight mode and PK mode match what SetUp
        // gives the player.
        const int p = Place(kOx + (3 + cells) * 32 + 16, kOy + 16 * 32 + 16, 0xFFFF0000u | 50u, kind_player, 2);
        g_Npc[p].m_nSeries = series;
        g_Npc[p].m_nFightMode = 1;
        g_Npc[p].m_nPkMode = 3;
        return p;
    }
    // An item of a kind in the bag at (x, 0).
    int BagItem(int index, KITEM_INDEX kind, int x) {
        // The caller picks the index, and the fields of that g_Item entry are overwritten, so two
        // items in one test need different indexes. The server id follows from it: index 5 gets
        // 1005.
        KItem& it = g_Item[index];
        it.m_Genre = kind.Genre;
        it.m_DetailType = kind.DetailType;
        it.m_ParticularType = kind.ParticularType;
        it.m_Level = kind.Level;
        it.m_Width = it.m_Height = 1;
        it.m_ServerId = 1000 + static_cast<uint32_t>(index);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns an int.
        EXPECT_TRUE(g_PlayerItems.AddItemAt(index, room_bag, x, 0));
        return index;
    }
    // A pet in slot 1, called out.
    void PetOut() {
        // The steps build on each other: the owner is set, the pet added, its slot selected, and
        // the selected pet called out. A failed ASSERT leaves only this method, and the calling
        // test runs on.
        KPlayerPartnerCtrl& pets = g_PartnerCtrl();
        pets.SetOwner(&g_Player[1]);
        ASSERT_EQ(pets.AddPartner(1, 2, 0, 10, 0, 50000, 300, partner_pet, 0, 0, 0), 1);
        ASSERT_EQ(pets.SelectSlot(1), 1);
        ASSERT_EQ(pets.CallOutCurrent(1, 0), 1);
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) g_SubWorldSet.Pulse();
    }
    // The last text of each recorded ChannelMessage call, in call order. Calls without texts are
    // skipped, and reading does not clear the record, so a later call returns the earlier lines
    // too.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& c : callback.calls)
            if (c.op == "ChannelMessage" && !c.texts.empty()) out.push_back(c.texts.back());
        return out;
    }

    // Index of the player's character in g_Npc, valid from its placing in SetUp until TearDown
    // releases the set.
    int me = 0;
    FixedTicks ticks;
    // Optional so that the override can begin late in SetUp and end first in TearDown, instead of
    // lasting as long as the fixture object.
    std::optional<ScopedOverride<int64_t (*)()>> clock;
};

}  // namespace autoplaytest

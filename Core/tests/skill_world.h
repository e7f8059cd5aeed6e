// A small world for the tests of characters' skills: a 3 x 3 region map
// (regions of 512 x 1024 map units) with a client character, a skill table
// read from rows of named cells, and the texts of the system messages the
// world sends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/KSysMsg.h"
#include "npc/KNpc.h"
#include "npc/KNpcGridLink.h"
#include "npc/KNpcSet.h"
#include "player/KPlayer.h"
#include "skill/KNpcSkillList.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"

namespace skilltest {

// The grid map that also hands its notifications to the user interface.
struct NotifyingGridLink : KNpcGridLink {
    void Notify(int id, intptr_t a, intptr_t b) override {
        KNpcGridLink::Notify(id, a, b);
        KNpcLink::Notify(id, a, b);
    }
};

// Adds a skill row of max level 20 with the level script and more cells.
inline void SkillRow(Table& t, int id, const std::string& name, Table::Cells more = {}) {
    Table::Cells cells = {{"SkillId", std::to_string(id)}, {"SkillName", name}, {"MaxLevel", "20"},
                          {"LvlSetScript", kLevelScriptName}};
    cells.insert(cells.end(), more.begin(), more.end());
    t.Row(cells);
}

class SkillWorld : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendCallback();
        g_Modules.mapView = &link;
        callback.onNotify = [this](int id, intptr_t a, intptr_t) {
            if (id == NTF_SYSTEM_MESSAGE && a) messages.push_back(reinterpret_cast<const KSysMsgRecord*>(a)->text);
            return 0;
        };
    }
    void TearDown() override {
        for (int i = 1; i < MAX_NPC; ++i) g_Npc[i].Reset();
        WorldFixture::TearDown();
    }
    void LoadTable(const Table& table, std::vector<std::pair<std::string, std::string>> scripts = {},
                   const char* settings = kSkillSettingIni) {
        LoadSkills(Folder(), table.Text(), std::move(scripts), settings);
    }
    // A character at a map point; `client` makes it the client player.
    KNpc& Place(int i, int x, int y, bool client = false) {
        KNpc& n = g_Npc[i];
        n.Reset();
        n.m_nIndex = i;
        NpcSet.SetNpcId(i, 1000u + i);
        EXPECT_EQ(n.SetPosition(x, y), 1);
        if (client) {
            n.m_nKind = kind_player;
            n.m_nPlayerIndex = 1;
            n.m_nFightMode = 1;
            link.client = i;
        }
        return n;
    }
    KNpcSkillList& List(int i) { return g_NpcSkillList(i); }

    NotifyingGridLink link;
    std::vector<std::string> messages;
};

}  // namespace skilltest

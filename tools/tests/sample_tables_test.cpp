// What the sample folder's tables must hold for the game to show them in
// play (read from the source of the folder, as vy3-samplegen copies it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GameSession.h"
#include "Scenario.h"
#include "engine/KTabFile.h"
#include "platform/TextEncoding.h"
#include "support/TestClient.h"

namespace {

// The tests' data folder is tools/tests/data; the sample sits beside tools/.
std::string SampleText(const std::string& relative) {
    const std::filesystem::path tests = std::filesystem::path(VY_TEST_DATA_DIR).parent_path();
    std::ifstream in(tests.parent_path().parent_path() / "sample" / "game" / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A table of the sample folder, loaded from its source; null when missing.
KTabFileImpl* LoadTable(const std::string& relative) {
    const std::string text = SampleText(relative);
    if (text.empty()) return nullptr;
    auto* tab = static_cast<KTabFileImpl*>(g_CreateTabFile());
    if (!tab->LoadBuffer(text.data(), text.size())) {
        tab->Release();
        return nullptr;
    }
    return tab;
}

int Cell(KTabFileImpl* tab, int row, const char* column) {
    int v = -1;
    tab->GetInteger(row, column, -1, &v, 1);
    return v;
}

std::string TextCell(KTabFileImpl* tab, int row, const char* column) {
    char text[256] = {};
    tab->GetString(row, column, "", text, sizeof text, 1);
    return text;
}

// A key's number in a section of one of the sample's ini files; -1 when
// missing.
int IniNumber(const std::string& relative, const std::string& section, const std::string& key) {
    std::istringstream lines(SampleText(relative));
    std::string line, in;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') in = line;
        else if (in == "[" + section + "]" && line.rfind(key + "=", 0) == 0) return std::atoi(line.c_str() + key.size() + 1);
    }
    return -1;
}

// The size the sample's recipe gives a sprite ({-1, -1} when it names none).
std::pair<int, int> RecipeSpriteSize(const std::string& sprite) {
    std::istringstream lines(SampleText("../recipe.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, name;
        int w = -1, h = -1;
        if (words >> kind >> name >> w >> h && kind == "sprite" && name == sprite) return {w, h};
    }
    return {-1, -1};
}

}  // namespace

// The world builds a shop's display item from a goods row's kind and series;
// a kind part or level not above 0 or a series outside 0..5 builds nothing,
// and such goods never appear in a shop.
TEST(SampleTables, EveryShopGoodsRowCanBuildItsItem) {
    const std::string text = SampleText("settings/shop/goods.txt");
    ASSERT_FALSE(text.empty());
    auto* tab = static_cast<KTabFileImpl*>(g_CreateTabFile());
    ASSERT_TRUE(tab->LoadBuffer(text.data(), text.size()));
    ASSERT_GE(tab->GetHeight(), 2);
    for (int row = 2; row <= tab->GetHeight(); ++row) {
        auto cell = [&](const char* column) {
            int v = -1;
            tab->GetInteger(row, column, -1, &v, 1);
            return v;
        };
        if (cell("Id") <= 0) continue;
        for (const char* column : {"Genre", "DetailType", "ParticularType", "Level"})
            EXPECT_GT(cell(column), 0) << "row " << row << " " << column;
        EXPECT_GE(cell("Series"), 0) << "row " << row;
        EXPECT_LE(cell("Series"), 5) << "row " << row;
    }
    tab->Release();
}

// The tip's body (buttons, items, skills) reads its fonts from the section
// MouseOverWnd of the theme's tipstyle.ini; a size the theme does not load
// (a missing key gives 0, or at least 8) draws every tip empty.
TEST(SampleTables, TheTipBodyUsesFontsTheThemeLoads) {
    auto value = [](const std::string& text, const std::string& section, const std::string& key) {
        std::istringstream in(text);
        std::string line, current;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') current = line.substr(1, line.find(']') - 1);
            else if (current == section && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        }
        return std::string();
    };
    const std::string common = SampleText("ui/001a/common.ini");
    const std::string tips = SampleText("ui/001a/tipstyle.ini");
    ASSERT_FALSE(common.empty());
    ASSERT_FALSE(tips.empty());
    std::vector<std::string> loaded;
    const int count = std::atoi(value(common, "FontList", "Count").c_str());
    for (int i = 0; i < count; ++i) loaded.push_back(value(common, "FontList", std::to_string(i)));
    for (const char* key : {"TitleFont", "Font"}) {
        const std::string size = value(tips, "MouseOverWnd", key);
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), size), loaded.end()) << key << "=" << size;
    }
}

// The living world that scripts/run opens.
ts::Scenario LivingWorld() {
    const std::filesystem::path tests = std::filesystem::path(VY_TEST_DATA_DIR).parent_path();
    std::ifstream in(tests.parent_path() / "testserver" / "scenarios" / "world.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ts::Scenario world;
    std::string err;
    EXPECT_TRUE(ts::ParseScenario(text.str(), world, err)) << err;
    return world;
}

// The living world stacks and places its items as the client does from the
// sample tables: each item kind of world.txt has the name, stack size and
// bag cells of its row in the item tables.  Gives each kind's table price.
std::map<uint32_t, int> CheckWorldItemsAgainstTables(const ts::Scenario& world) {
    std::map<uint32_t, int> prices;
    const char* const tables[] = {"settings/item/001/other/medicine.txt",
                                  "settings/item/001/equip/general/boots.txt",
                                  "settings/item/001/equip/general/meleeweapon.txt"};
    for (const ts::ItemKindSpec& item : world.items) {
        SCOPED_TRACE("world item " + std::to_string(item.id));
        for (const char* table : tables) {
            KTabFileImpl* tab = LoadTable(table);
            EXPECT_NE(tab, nullptr) << table;
            for (int row = 2; tab && row <= tab->GetHeight() && !prices.count(item.id); ++row) {
                if (Cell(tab, row, "Genre") != item.genre || Cell(tab, row, "DetailType") != item.detail ||
                    Cell(tab, row, "ParticularType") != item.particular)
                    continue;
                prices[item.id] = Cell(tab, row, "Price");
                EXPECT_EQ(item.name, plat::Utf8ToGame(TextCell(tab, row, "Name"), plat::CodePage::Tcvn3));
                EXPECT_EQ(item.width, Cell(tab, row, "Width"));
                EXPECT_EQ(item.height, Cell(tab, row, "Height"));
                const int stack = Cell(tab, row, "Stack");
                EXPECT_EQ(item.stack, stack > 1 ? stack : 1);
            }
            if (tab) tab->Release();
        }
        EXPECT_TRUE(prices.count(item.id)) << "no row of the item tables";
    }
    return prices;
}

TEST(SampleTables, TheLivingWorldsShopSellsWhatItShowsAtThePriceItShows) {
    const ts::Scenario world = LivingWorld();
    ASSERT_FALSE(world.items.empty());
    const std::map<uint32_t, int> prices = CheckWorldItemsAgainstTables(world);
    KTabFileImpl* goods = LoadTable("settings/shop/goods.txt");
    KTabFileImpl* shops = LoadTable("settings/shop/buysell.txt");
    ASSERT_NE(goods, nullptr);
    ASSERT_NE(shops, nullptr);
    ASSERT_FALSE(world.shops.empty());
    for (const ts::ShopSpec& shop : world.shops) {
        int shopRow = 0;
        for (int row = 2; row <= shops->GetHeight(); ++row)
            if (Cell(shops, row, "ShopId") == int(shop.id)) shopRow = row;
        ASSERT_GT(shopRow, 0) << "shop " << shop.id << " is not in buysell.txt";
        for (size_t i = 0; i < shop.goods.size(); ++i) {
            SCOPED_TRACE("shop " + std::to_string(shop.id) + " position " + std::to_string(i));
            const ts::ItemKindSpec* item = nullptr;
            for (const ts::ItemKindSpec& k : world.items)
                if (k.id == shop.goods[i]) item = &k;
            ASSERT_NE(item, nullptr);
            // The goods row the client shows at this position.
            const std::string column = "Item" + std::to_string(i + 1);
            const int goodsId = Cell(shops, shopRow, column.c_str());
            int goodsRow = 0;
            for (int row = 2; row <= goods->GetHeight(); ++row)
                if (Cell(goods, row, "Id") == goodsId) goodsRow = row;
            ASSERT_GT(goodsRow, 0) << "goods " << goodsId;
            EXPECT_EQ(Cell(goods, goodsRow, "Genre"), item->genre);
            EXPECT_EQ(Cell(goods, goodsRow, "DetailType"), item->detail) << "the shop shows another item";
            EXPECT_EQ(Cell(goods, goodsRow, "ParticularType"), item->particular);
            const int money = Cell(goods, goodsRow, "Money");
            const auto price = prices.find(item->id);
            const int shown = money >= 0 ? money : (price == prices.end() ? -1 : price->second);
            EXPECT_EQ(int64_t{item->price} * shop.percent / 100, int64_t{shown} * shop.percent / 100)
                << "the price charged is not the one the shop shows";
        }
    }
    goods->Release();
    shops->Release();
}

// In the living world the merchant's potions stack, and part of a stack is
// sold back to him: bought onto the bag's potion (bag cell 0, 0), five of
// the six go for half the table's price each and one stays in its cell.
TEST(SampleTables, TheLivingWorldsMerchantBuysPartOfAStackOfPotions) {
    const ts::Scenario world = LivingWorld();
    const std::map<uint32_t, int> prices = CheckWorldItemsAgainstTables(world);
    const ts::ItemKindSpec* potion = nullptr;
    for (const ts::ItemKindSpec& k : world.items)
        if (k.genre == 6 && k.stack >= 6) potion = &k;
    ASSERT_NE(potion, nullptr) << "no stacking kind of medicine";
    ASSERT_TRUE(prices.count(potion->id));
    ts::Accounts accounts{{ts::RoleSpec{"Hero"}}};
    std::vector<std::string> logs;
    ts::GameSession game(world, accounts, [&logs](const std::string& l) { logs.push_back(l); });
    const auto key = accounts.Issue("alice", ts::RoleSpec{"Hero"});
    std::vector<ts::Message> out;
    uint64_t now = 0;
    auto say = [&](const tstest::Bytes& m) {
        out.clear();
        game.OnMessage(m.data(), m.size(), now, out);
    };
    say(tstest::Handshake(tstest::Bytes(key.begin(), key.end())));
    ASSERT_TRUE(game.InWorld());
    const ts::World& w = game.GetWorld();
    ASSERT_FALSE(w.Items().empty());
    const ts::World::Held start = w.Items()[0];
    ASSERT_EQ(start.kind, potion->id) << "the potion lies in the bag's first cell";
    ASSERT_EQ(start.x, 0);
    ASSERT_EQ(start.y, 0);
    ASSERT_EQ(start.stack, 1);

    // The merchant (npc 2003): talk, first answer, his shop (potions first).
    say(tstest::Standard(0x68, {2003}));
    tstest::Bytes answer(45, 0);
    answer[0] = 0x5D;
    say(answer);
    const uint32_t money = w.Money();
    say(tstest::Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0});  // five potions, position 0
    ASSERT_EQ(w.Items()[0].stack, 6) << "bought onto the bag's potion";
    ASSERT_EQ(w.Money(), money - 5 * uint32_t(potion->price) * world.shops[0].percent / 100);
    const uint32_t before = w.Money();
    const uint32_t id = start.serverId;
    say(tstest::Bytes{0x59, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24),
                      5, 0});
    ASSERT_EQ(w.Items().size(), size_t{2}) << "the shoes and the potion";
    EXPECT_EQ(w.Items()[0].serverId, id);
    EXPECT_EQ(w.Items()[0].stack, 1);
    // The client's sale box shows half the table price a piece.
    EXPECT_EQ(w.Money(), before + 5 * uint32_t(prices.at(potion->id) / 2));
}

// A gate of the living world is a door of the object table, the kind the
// client picks by a click anywhere on its picture (and goes to): a map
// object would be left to the map's decorations, and a click high on the
// picture would walk short of the gate.
TEST(SampleTables, TheLivingWorldsGatesAreDoorsWithAPicture) {
    const ts::Scenario world = LivingWorld();
    ASSERT_FALSE(world.portals.empty());
    KTabFileImpl* objects = LoadTable("settings/obj/ObjData.txt");
    ASSERT_NE(objects, nullptr);
    for (const ts::PortalSpec& portal : world.portals) {
        SCOPED_TRACE("portal to map " + std::to_string(portal.to));
        // Template n is row n + 1 (the first row names the columns).
        ASSERT_GT(portal.object, 0);
        ASSERT_LT(portal.object, objects->GetHeight());
        EXPECT_EQ(TextCell(objects, portal.object + 1, "Kind"), "Door");
        EXPECT_NE(TextCell(objects, portal.object + 1, "Image"), "");
    }
    objects->Release();
}

// A state the living world puts on the player shows: the state of an aura,
// and a sealing monster's seal, names a state effect of the sample that is
// drawn round the character (a place and a picture) and has an icon that
// fits the cells of the state lists.  The seal's skill must be in the skill table: the client puts a
// state's attributes (the seal's item-use block) on only for a skill it knows.
TEST(SampleTables, TheLivingWorldsStatesHaveAStateEffectToDraw) {
    const ts::Scenario world = LivingWorld();
    KTabFileImpl* skills = LoadTable("settings/fightskill/skill.txt");
    KTabFileImpl* effects = LoadTable("settings/fightskill/stateeffect.txt");
    ASSERT_NE(skills, nullptr);
    ASSERT_NE(effects, nullptr);
    auto skillRow = [&](uint32_t id) {
        for (int row = 2; row <= skills->GetHeight(); ++row)
            if (Cell(skills, row, "SkillId") == int(id)) return row;
        return 0;
    };
    auto checkEffect = [&](int row) {
        const int effect = Cell(skills, row, "StateSpecialId");
        int effectRow = 0;
        for (int e = 2; e <= effects->GetHeight(); ++e)
            if (effect > 0 && Cell(effects, e, "Id") == effect) effectRow = e;
        ASSERT_GT(effectRow, 0) << "state effect " << effect;
        EXPECT_NE(TextCell(effects, effectRow, "PosType"), "");
        EXPECT_NE(TextCell(effects, effectRow, "ImageFile"), "");
        const std::string icon = TextCell(effects, effectRow, "IconFile");
        ASSERT_NE(icon, "");
        // The icon is drawn at its own size in a cell of the state lists,
        // and only the cell takes the pointer (for the state's tip).
        const auto [w, h] = RecipeSpriteSize(icon);
        ASSERT_GT(w, 0) << icon << " is not made by the recipe";
        for (const char* list : {"ui/001a/BuffBarMini.ini", "ui/001a/BuffBar.ini"}) {
            EXPECT_GE(IniNumber(list, "BuffList", "Width"), w) << list;
            EXPECT_GE(IniNumber(list, "BuffList", "Height"), h) << list;
            const int across = IniNumber(list, "BuffList", "Offset");  // the first of "x,y"
            EXPECT_GE(across, w) << list << ": the icons of neighbouring cells overlap";
        }
    };
    int auras = 0, seals = 0;
    for (const ts::SkillSpec& skill : world.skills) {
        const int row = skillRow(skill.id);
        if (row == 0 || Cell(skills, row, "IsAura") != 1) continue;
        SCOPED_TRACE("aura " + std::to_string(skill.id));
        ++auras;
        checkEffect(row);
    }
    for (const ts::NpcSpec& npc : world.npcs) {
        if (!npc.sealMs) continue;
        SCOPED_TRACE("the seal of monster " + std::to_string(npc.id));
        ++seals;
        const int row = skillRow(npc.skill);
        ASSERT_GT(row, 0) << "skill " << npc.skill << " is not in the skill table";
        checkEffect(row);
    }
    EXPECT_GT(auras, 0) << "the living world has an aura";
    EXPECT_GT(seals, 0) << "the living world has a sealing monster";
    skills->Release();
    effects->Release();
}

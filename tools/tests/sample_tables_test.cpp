// What the sample folder's tables must hold for the game to show them in
// play (read from the source of the folder, as vy3-samplegen copies it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/KTabFile.h"

namespace {

// The tests' data folder is tools/tests/data; the sample sits beside tools/.
std::string SampleText(const std::string& relative) {
    const std::filesystem::path tests = std::filesystem::path(VY_TEST_DATA_DIR).parent_path();
    std::ifstream in(tests.parent_path().parent_path() / "sample" / "game" / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

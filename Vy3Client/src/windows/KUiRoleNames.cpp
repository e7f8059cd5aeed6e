/*
 * Builds character sprite names and answers portrait queries from tables held in this source. The
 * name table is converted once from UTF-8 to the game's code pages and then stays fixed. The
 * portrait table is one global that the portrait getters fill from the current scheme folder on
 * first use and keep until it is freed or loaded again. Name lookups fall back to "" when the
 * index is out of range.
 */
#include "windows/KUiRoleNames.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "platform/TextEncoding.h"
#include "windows/KUiWindowPattern.h"

namespace {

const char* const kSeriesSections[6] = {"None", "Gold", "Wood", "Water", "Fire", "Earth"};

// The order is a contract: five TCVN3 entries take 0 to 4, then seven GBK entries take 5 to 11,
// and MakeRoleSpriteName computes indexes into the second group. Being static, the strings keep
// their addresses, so returned pointers stay valid.
const std::vector<std::string>& FactionTable() {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t;
        for (const char* s : {"T\u00e2n Th\u1ee7 ", "Gi\u00e1p s\u0129 ", "\u0110\u1ea1o s\u0129 ", "D\u1ecb nh\u00e2n", ""})
            t.push_back(plat::Utf8ToGame(s, plat::CodePage::Tcvn3));
        for (const char* s : {"\u91d1", "\u6728", "\u6c34", "\u706b", "\u571f", "\u7537", "\u5973"})
            t.push_back(plat::Utf8ToGame(s, plat::CodePage::Gbk));
        return t;
    }();
    return table;
}

struct PortraitTable {
    bool loaded = false;
    int width = 0, height = 0;
    // male large, male small, female large, female small; entry 0 empty.
    std::vector<std::string> images[4];
};
PortraitTable g_Portraits;

}  // namespace

const char* GetFactionName(int index) {
    const auto& t = FactionTable();
    return (index >= 0 && static_cast<size_t>(index) < t.size()) ? t[static_cast<size_t>(index)].c_str() : "";
}

const char* GetSeriesSectionName(int index) { return (index >= 0 && index < 6) ? kSeriesSections[index] : ""; }

void MakeRoleSpriteName(char* out, size_t size, const char* prefix, int series, int gender, int variant) {
    if (!out || !size) return;
    // Series 1 to 5 map to entries 5 to 9, so series 3 reads entry 7. Another series leaves its
    // part empty but keeps both underscores.
    const char* seriesChar = (series >= 1 && series <= 5) ? GetFactionName(4 + series) : "";
    const char* genderChar = GetFactionName(gender ? 11 : 10);
    std::snprintf(out, size, "%s_%s_%s_%d.spr", prefix ? prefix : "", seriesChar, genderChar, variant);
}

// Clearing loaded makes the next getter read the file again. Pointers given out by
// GetPortraitImage die here.
int FreePortraitTable() {
    for (auto& t : g_Portraits.images) t.clear();
    g_Portraits.loaded = false;
    g_Portraits.width = g_Portraits.height = 0;
    return 1;
}

int LoadPortraitTable() {
    FreePortraitTable();
    // Set before the file is opened, so a missing file is not tried again by every getter.
    g_Portraits.loaded = true;
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    KHeldIni ini(UiOpenSchemeFile(folder, "Portrait.ini"));
    if (!ini) return 0;
    ini->GetInteger("Main", "Width", 0, &g_Portraits.width);
    ini->GetInteger("Main", "Height", 0, &g_Portraits.height);
    int counts[2] = {};
    ini->GetInteger("Main", "MaleCount", 0, &counts[0]);
    ini->GetInteger("Main", "FemaleCount", 0, &counts[1]);
    const char* sections[4] = {"MaleImage", "MaleImageSmall", "FemaleImage", "FemaleImageSmall"};
    for (int t = 0; t < 4; ++t) {
        // Lists 0 and 1 share the male count, 2 and 3 the female one. A negative count becomes 0,
        // which still leaves entry 0.
        const int count = std::max(0, std::min(counts[t / 2], 1000));
        auto& list = g_Portraits.images[t];
        list.assign(static_cast<size_t>(count) + 1, std::string());
        for (int i = 1; i <= count; ++i) {
            char key[16], name[128] = {};
            std::snprintf(key, sizeof(key), "%d", i);
            ini->GetString(sections[t], key, "", name, sizeof(name));
            list[static_cast<size_t>(i)] = name;
        }
    }
    return 1;
}

int GetPortraitCount(int female) {
    if (!g_Portraits.loaded) LoadPortraitTable();
    const auto& list = g_Portraits.images[female ? 2 : 0];
    return list.empty() ? 0 : static_cast<int>(list.size()) - 1;
}

void GetPortraitCellSize(int* width, int* height) {
    if (!g_Portraits.loaded) LoadPortraitTable();
    if (width) *width = g_Portraits.width;
    if (height) *height = g_Portraits.height;
}

const char* GetPortraitImage(int female, int number, int small) {
    if (!g_Portraits.loaded) LoadPortraitTable();
    const auto& list = g_Portraits.images[(female ? 2 : 0) + (small ? 1 : 0)];
    if (list.empty() || number < 0) return nullptr;
    // With 5 portraits the list has 6 entries, so number 9 becomes 1; with none, only entry 0 is
    // left to give.
    if (static_cast<size_t>(number) >= list.size()) number = list.size() > 1 ? 1 : 0;
    return list[static_cast<size_t>(number)].c_str();
}

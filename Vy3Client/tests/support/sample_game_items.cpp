// The generated sample game folder as the window tests read it.
#include "support/sample_game_items.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/KSprite.h"

namespace {

namespace fs = std::filesystem;

// Finds the sample folder beside the test programs' folder and turns its files into data for
// tests. Game paths go through ReadSampleGameFile to raw bytes, which are then either loaded as a
// sprite to get a size or split into table rows. SampleWornItems joins both: it reads each
// equipment table by its column names and looks up the picture of each row. Unreadable files end
// as empty bytes or a 0 x 0 size instead of an error, so callers must check for those.
fs::path Root() { return fs::path(VY_BIN_DIR).parent_path() / "sample-game"; }

std::string ReadBytes(const fs::path& path) {
    // Binary mode keeps the bytes exact for sprites; the '\r' that text lines then keep is removed
    // in TabRows. A file that does not open gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a text, each split at its tabs.
std::vector<std::vector<std::string>> TabRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    // A final line break adds no row, but a blank line gives a row with one empty cell.
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string>& row = rows.emplace_back();
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            // Without a further tab the length is huge and substr cuts it at the line's end. A
            // trailing tab gives an empty last cell: "a\t" becomes "a" and "".
            row.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
    }
    return rows;
}

// The parts an item of a detail type is worn on, as the world puts it there.
std::vector<int> PartsOfDetail(int detail) {
    // By detail type 0..17; -1 where there is no (second) part.
    static constexpr int kParts[18][2] = {{-1, -1}, {3, -1},  {3, -1},  {1, -1},  {7, 8},   {6, -1},
                                          {4, -1},  {2, -1},  {0, -1},  {5, -1},  {9, -1},  {10, -1},
                                          {11, -1}, {12, -1}, {13, -1}, {14, -1}, {15, -1}, {16, -1}};
    std::vector<int> out;
    // Detail 4 gives parts 7 and 8, detail 1 gives only 3, and 0 or a value outside the table
    // gives none.
    if (detail < 0 || detail >= 18) return out;
    for (int part : kParts[detail])
        if (part >= 0) out.push_back(part);
    return out;
}

}  // namespace

std::string SampleGameFolder() { return Root().string(); }

std::string ReadSampleGameFile(const std::string& gamePath) {
    std::string relative = gamePath;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Leading slashes must go, since joining a path that starts at the root would discard Root().
    const size_t start = relative.find_first_not_of('/');
    if (start == std::string::npos) return {};
    return ReadBytes(Root() / relative.substr(start));
}

SamplePicture SamplePictureOf(const std::string& gamePath) {
    const std::string bytes = ReadSampleGameFile(gamePath);
    KSprite sprite;
    if (!sprite.LoadFromMemory(bytes.data(), bytes.size())) return {gamePath, 0, 0};
    return {gamePath, sprite.GetWidth(), sprite.GetHeight()};
}

std::vector<SamplePicture> SampleItemPictures() {
    std::vector<SamplePicture> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(Root() / "spr" / "item", ec)) {
        if (e.path().extension() != ".spr") continue;
        const SamplePicture read = SamplePictureOf("spr/item/" + e.path().filename().string());
        if (read.w > 0 && read.h > 0) out.push_back({e.path().filename().string(), read.w, read.h});
    }
    // Directory order is unspecified, so sorting keeps the result the same on every machine.
    std::sort(out.begin(), out.end(), [](const SamplePicture& a, const SamplePicture& b) { return a.name < b.name; });
    return out;
}

std::vector<SampleWornItem> SampleWornItems() {
    std::vector<SampleWornItem> out;
    const fs::path tables = Root() / "settings" / "item" / "001" / "equip";
    std::error_code ec;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tables, ec)) {
        if (e.path().extension() != ".txt") continue;
        const std::vector<std::vector<std::string>> rows = TabRows(ReadBytes(e.path()));
        if (rows.empty()) continue;
        const std::vector<std::string>& head = rows.front();
        // A missing column gives head.size(), which the checks below treat as not found.
        const auto column = [&](const char* name) {
            return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
        };
        const size_t name = column("Name"), detail = column("DetailType"), icon = column("Icon");
        // A table without these two columns is skipped; a missing Name column only leaves the
        // names empty.
        if (detail >= head.size() || icon >= head.size()) continue;
        for (size_t r = 1; r < rows.size(); ++r) {
            const std::vector<std::string>& row = rows[r];
            if (row.size() <= std::max(detail, icon) || row[icon].empty()) continue;
            const SamplePicture picture = SamplePictureOf(row[icon] + ".spr");
            // Text that is not a number becomes 0 in atoi, which has no part, so such a row adds
            // nothing.
            for (int part : PartsOfDetail(std::atoi(row[detail].c_str())))
                out.push_back({name < row.size() ? row[name] : "", row[icon], picture.w, picture.h, part});
        }
    }
    return out;
}

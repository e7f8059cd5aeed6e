// Who may include whom inside the world library.  Its folders are layers: a
// file includes its own folder and the folders below it, never one above.
// A folder with a public header keeps its other headers to itself, so the
// rest of the library sees the characters and the player through npc/Npc.h
// and player/Player.h only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/ArchitectureDoc.h"

namespace {

namespace fs = std::filesystem;

// The folders of src/, from the bottom: the world messages, the base (module
// slots, registrations, settings), the packets, the map, the characters,
// the skills, ground objects, items, the player, the social subsystems, the
// scene, missiles, map music, the shell's answers, the characters'
// synchronisation, clicks on the world, and on top the wiring that knows
// every subsystem (start-up, the shell class, the module table, the script
// functions).
const std::vector<std::string> kOrder = {"world",  "core",   "protocol", "map",     "npc",   "skill",
                                         "object", "item",   "player",   "social",  "scene", "missile",
                                         "sound",  "shell",  "sync",     "pick",    "assembly"};

using FolderPair = std::pair<std::string, std::string>;  // (including folder, included folder)

// Folders that still include one above them: none are left, and none may
// join.
const std::set<FolderPair> kStillUpward = {};

struct Face {
    const char* folder;     // a top folder of the sources
    const char* publicOne;  // the one header of it that other folders include
};
const Face kFaces[] = {{"npc", "npc/Npc.h"}, {"player", "player/Player.h"}};

// The header an include line names ("x/y.h" or <x/y.h>), or "" for any
// other line.
std::string IncludedHeader(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return "";
    const size_t end = line.find(line[at] == '"' ? '"' : '>', at + 1);
    return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
}

// The top folder of a path relative to src/ ("" for a bare file name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Calls `visit(file, header)` for every include line of every file under
// `root`, the file relative to `root`.
template <class Visit>
void ForEachInclude(const fs::path& root, Visit visit) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string file = entry.path().lexically_relative(root).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string header = IncludedHeader(line);
            if (!header.empty()) visit(file, header);
        }
    }
}

// Every include of a private header from outside its folder under `root`,
// as "file: header".
std::vector<std::string> PrivateIncludesFromOutside(const fs::path& root) {
    std::vector<std::string> found;
    ForEachInclude(root, [&](const std::string& file, const std::string& header) {
        for (const Face& face : kFaces) {
            const std::string prefix = std::string(face.folder) + "/";
            if (header.compare(0, prefix.size(), prefix) != 0) continue;
            if (FolderOf(file) == face.folder || header == face.publicOne) continue;
            found.push_back(file + ": " + header);
        }
    });
    return found;
}

struct LayerBreak {
    std::string what;  // "file: header" (or "file" for a folder out of the order)
    FolderPair pair;   // the two folders; the second empty for a folder out of the order
};

// Every include under `root` of a folder above the includer's in `order`,
// and every file whose folder the order does not place.  Headers outside
// the order's folders (the engine's, the platform's, the system's) and bare
// names of the includer's own folder are not judged.
std::vector<LayerBreak> UpwardIncludes(const fs::path& root, const std::vector<std::string>& order) {
    const auto rank = [&](const std::string& folder) {
        return std::find(order.begin(), order.end(), folder) - order.begin();
    };
    const std::ptrdiff_t outside = static_cast<std::ptrdiff_t>(order.size());
    std::vector<LayerBreak> found;
    std::set<std::string> unplaced;
    ForEachInclude(root, [&](const std::string& file, const std::string& header) {
        const std::string from = FolderOf(file);
        if (rank(from) == outside) {
            if (unplaced.insert(file).second) found.push_back({file, {from, ""}});
            return;
        }
        const std::string to = FolderOf(header);
        if (rank(to) == outside || rank(to) <= rank(from)) return;
        found.push_back({file + ": " + header, {from, to}});
    });
    return found;
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

fs::path SourceRoot() { return fs::path(VY_TEST_DATA_DIR) / ".." / ".." / "src"; }
// The headers the game program sees (include/core/), at the level of core/.
fs::path PublicRoot() { return fs::path(VY_TEST_DATA_DIR) / ".." / ".." / "include"; }

TEST(IncludeRules, NoFileOutsideNpcOrPlayerIncludesTheirPrivateHeaders) {
    const fs::path src = SourceRoot();
    ASSERT_TRUE(fs::is_directory(src / "npc")) << src;
    ASSERT_TRUE(fs::is_regular_file(src / "npc" / "Npc.h"));
    ASSERT_TRUE(fs::is_regular_file(src / "player" / "Player.h"));
    for (const std::string& wrong : PrivateIncludesFromOutside(src))
        ADD_FAILURE() << wrong << " is private to its folder: include its public header instead";
}

TEST(IncludeRules, OnlyAPrivateHeaderIncludedFromAnotherFolderIsReported) {
    const fs::path root = fs::current_path() / "include_rules_private";
    fs::remove_all(root);
    Write(root / "npc" / "KNpcMove.cpp", "#include \"npc/KNpc.h\"\n#include \"player/Player.h\"\n");
    Write(root / "player" / "KPlayer.h", "#pragma once\n#include \"npc/Npc.h\"\n#include \"player/KPlayerTask.h\"\n");
    Write(root / "skill" / "KSkillCast.cpp",
          "#include \"skill/KSkill.h\"\n#include \"npc/Npc.h\"\n  #  include \"npc/KNpcSet.h\"\n"
          "// #include is a word here, \"npc/KNpc.h\" a string\n");
    Write(root / "core" / "modules" / "IMapView.h", "#include \"player/KPlayerDialog.h\"\n");
    Write(root / "item" / "KItemRows.h", "#include \"npcs/KNpcList.h\"\n#include <npc/KNpc.h>\n");

    std::vector<std::string> found = PrivateIncludesFromOutside(root);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"core/modules/IMapView.h: player/KPlayerDialog.h",
                                               "item/KItemRows.h: npc/KNpc.h",
                                               "skill/KSkillCast.cpp: npc/KNpcSet.h"}));
    fs::remove_all(root);
}

TEST(IncludeRules, EveryFolderOfTheSourcesIsPlacedInTheOrder) {
    const fs::path src = SourceRoot();
    ASSERT_TRUE(fs::is_directory(src / "core")) << src;
    for (const fs::directory_entry& entry : fs::directory_iterator(src)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(entry.is_directory()) << name << " lies outside every folder";
        if (entry.is_directory())
            EXPECT_NE(std::find(kOrder.begin(), kOrder.end(), name), kOrder.end())
                << "the folder " << name << " has no place in the order of folders";
    }
}

TEST(IncludeRules, EveryIncludeOfTheLibraryPointsDownOrIsStillListedAsUpward) {
    const fs::path src = SourceRoot();
    ASSERT_TRUE(fs::is_directory(src / "core")) << src;
    std::set<FolderPair> upward;
    for (const LayerBreak& b : UpwardIncludes(src, kOrder)) {
        upward.insert(b.pair);
        EXPECT_TRUE(kStillUpward.count(b.pair))
            << b.what << ": " << b.pair.first << " may not include " << b.pair.second << ", a folder above it";
    }
    for (const FolderPair& pair : kStillUpward)
        EXPECT_TRUE(upward.count(pair)) << pair.first << " no longer includes " << pair.second
                                        << ": take the pair off the list of upward includes";
}

TEST(IncludeRules, TheArchitecturePageListsTheFoldersInThisOrder) {
    const fs::path doc = fs::path(VY_TEST_DATA_DIR) / ".." / ".." / ".." / "ARCHITECTURE.md";
    ASSERT_TRUE(fs::is_regular_file(doc)) << doc;
    EXPECT_EQ(ArchitectureLayers(doc, "### Layers of the world library, from the bottom"), kOrder)
        << "ARCHITECTURE.md and this test name the world library's layers differently";
}

TEST(IncludeRules, TheHeadersTheProgramSeesIncludeNothingAboveCore) {
    const fs::path include = PublicRoot();
    ASSERT_TRUE(fs::is_regular_file(include / "core" / "iCoreShell.h")) << include;
    for (const LayerBreak& b : UpwardIncludes(include, kOrder))
        ADD_FAILURE() << "include/" << b.what << ": the program's headers may include core/ only";
}

TEST(IncludeRules, APlantedUpwardIncludeIsReportedAndADownwardOneIsNot) {
    const fs::path root = fs::current_path() / "include_rules_layers";
    fs::remove_all(root);
    const std::vector<std::string> order = {"core", "map", "npc", "player", "assembly"};
    // Downward, its own folder, bare names and other libraries' headers keep the rules.
    Write(root / "npc" / "KNpc.cpp",
          "#include \"npc/KNpc.h\"\n#include \"KNpcDir.h\"\n#include \"map/KRegion.h\"\n"
          "#include \"core/iCoreShell.h\"\n#include \"engine/KDebug.h\"\n#include <vector>\n");
    Write(root / "assembly" / "KWorldAssembly.cpp", "#include \"player/Player.h\"\n#include \"core/WorldInstall.h\"\n");
    Write(root / "core" / "modules" / "AllModules.h", "#pragma once\n#include \"core/modules/INpcModule.h\"\n");
    // Each of these points up.
    Write(root / "map" / "KMapNpcLink.cpp", "#include \"map/KSubWorld.h\"\n  # include \"npc/Npc.h\"\n");
    Write(root / "core" / "WorldModules.cpp", "#include <player/Player.h>\n");
    Write(root / "npc" / "KNpcAI.h", "#pragma once\n#include \"assembly/KCoreShell.h\"\n");
    // A folder the order does not place is reported once, whatever it includes.
    Write(root / "social" / "KTeam.cpp", "#include \"core/WorldInstall.h\"\n#include \"npc/Npc.h\"\n");

    std::vector<std::string> found;
    for (const LayerBreak& b : UpwardIncludes(root, order))
        found.push_back(b.what + " (" + b.pair.first + " -> " + b.pair.second + ")");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{
                         "core/WorldModules.cpp: player/Player.h (core -> player)",
                         "map/KMapNpcLink.cpp: npc/Npc.h (map -> npc)",
                         "npc/KNpcAI.h: assembly/KCoreShell.h (npc -> assembly)",
                         "social/KTeam.cpp (social -> )",
                     }));
    fs::remove_all(root);
}

}  // namespace

// Who may include whom inside the world library: a folder with a public
// header keeps its other headers to itself, so the rest of the library sees
// the characters and the player through npc/Npc.h and player/Player.h only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

// Every include of a private header from outside its folder under `root`,
// as "file: header".
std::vector<std::string> PrivateIncludesFromOutside(const fs::path& root) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string file = entry.path().lexically_relative(root).generic_string();
        const std::string folder = file.substr(0, file.find('/'));
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string header = IncludedHeader(line);
            if (header.empty()) continue;
            for (const Face& face : kFaces) {
                const std::string prefix = std::string(face.folder) + "/";
                if (header.compare(0, prefix.size(), prefix) != 0) continue;
                if (folder == face.folder || header == face.publicOne) continue;
                found.push_back(file + ": " + header);
            }
        }
    }
    return found;
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(IncludeRules, NoFileOutsideNpcOrPlayerIncludesTheirPrivateHeaders) {
    const fs::path src = fs::path(VY_TEST_DATA_DIR) / ".." / ".." / "src";
    ASSERT_TRUE(fs::is_directory(src / "npc")) << src;
    ASSERT_TRUE(fs::is_regular_file(src / "npc" / "Npc.h"));
    ASSERT_TRUE(fs::is_regular_file(src / "player" / "Player.h"));
    for (const std::string& wrong : PrivateIncludesFromOutside(src))
        ADD_FAILURE() << wrong << " is private to its folder: include its public header instead";
}

TEST(IncludeRules, OnlyAPrivateHeaderIncludedFromAnotherFolderIsReported) {
    const fs::path root = fs::current_path() / "include_rules";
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

}  // namespace

// The layers of the game program point one way: each folder of src/ may
// include only the folders below it, read from the #include lines of every
// source file.  From the bottom: the window toolkit (ui/), the program's
// context (context/: the world shell, presentation and music it shares, the
// client states, the hooks into the user interface and what the lower layers
// ask of the program, which app/ implements and installs), the
// network agent (net/), the UI services (services/), the game windows and the dialogs they
// share (windows/), the login windows (login/), the program's start-up and
// states (app/), main.cpp.  The toolkit knows no game: of the libraries it
// includes only the engine, the platform layer and the presentation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/ArchitectureDoc.h"

namespace {

namespace fs = std::filesystem;

// The program's folders, each with the program folders it may include.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"ui", {"ui"}},
    {"context", {"context", "ui"}},
    {"net", {"net", "context"}},
    {"services", {"services", "net", "context", "ui"}},
    {"windows", {"windows", "services", "net", "context", "ui"}},
    {"login", {"login", "windows", "services", "net", "context", "ui"}},
    {"app", {"app", "login", "windows", "services", "net", "context", "ui"}},
    {"", {"app", "login", "windows", "services", "net", "context", "ui"}},  // main.cpp
};

// The libraries the toolkit may include (the others only above it).
const std::set<std::string> kToolkitLibraries = {"engine", "platform", "represent"};

// Includes that still point the wrong way, as (folder, included file): none
// are left, and none may join.
const std::set<std::pair<std::string, std::string>> kStillUpward = {};

struct Include {
    std::string file;      // the including file, relative to src/
    std::string included;  // as written between the quotes
};

// The folder of a path relative to src/ ("" for a file at the top).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Why the include breaks the rules, or "" when it keeps them.
std::string Broken(const std::string& file, const std::string& included) {
    const std::string from = FolderOf(file);
    const std::string to = FolderOf(included);
    const auto rule = kMayInclude.find(from);
    if (rule == kMayInclude.end()) return "the folder " + from + " has no rule";
    if (to.empty()) return "";  // a file of the same folder, by its bare name
    if (kMayInclude.count(to)) return rule->second.count(to) ? "" : from + " may not include " + to;
    if (from == "ui" && !kToolkitLibraries.count(to)) return "the toolkit may not include the library " + to;
    return "";
}

std::vector<Include> ReadIncludes(const fs::path& file, const std::string& relative) {
    std::vector<Include> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
        const size_t open = line.find('"', i + 7);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;  // <system> headers
        out.push_back({relative, line.substr(open + 1, close - open - 1)});
    }
    return out;
}

fs::path SourceRoot() { return fs::path(VY_TEST_DATA_DIR).parent_path().parent_path() / "src"; }

std::vector<Include> ReadTree() {
    std::vector<Include> all;
    const fs::path root = SourceRoot();
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".inc") continue;
        const std::vector<Include> some = ReadIncludes(e.path(), fs::relative(e.path(), root).generic_string());
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

TEST(LayerRules, JudgeEachIncludeByTheFoldersOnBothSides) {
    struct Case {
        const char* file;
        const char* included;
        bool keeps;
    } cases[] = {
        {"ui/KWndWindow.cpp", "ui/KWndRoot.h", true},
        {"ui/widgets/KWndList.cpp", "engine/KIniFile.h", true},
        {"ui/KWndWindow.h", "represent/iRepresentShell.h", true},
        {"ui/KWndEdit.cpp", "KWndEdit.h", true},
        {"ui/widgets/KWndObjectBox.cpp", "windows/KUiTipWindows.h", false},
        {"ui/KPopupMenu.cpp", "app/KWndClassRegistry.h", false},
        {"ui/KChatLinks.cpp", "services/UiWindowRegistry.h", false},
        {"ui/KChatLinks.cpp", "core/iCoreShell.h", false},
        {"ui/KWndEdit.cpp", "chatsieve/Sieve.h", false},
        {"ui/KWndRoot.cpp", "context/KAppContext.h", false},
        {"context/KAppContext.cpp", "net/KLogin.h", false},
        {"context/KUiHooks.cpp", "ui/KWndRoot.h", true},
        {"context/KState.cpp", "app/KClientStates.h", false},
        {"net/KNetConnectAgent.cpp", "context/KAppContext.h", true},
        {"net/KLogin.cpp", "ui/KWndRoot.h", false},
        {"net/KLogin.cpp", "zezaded/IClient.h", true},
        {"services/UiLifeCycle.cpp", "net/KLogin.h", true},
        {"services/UiLifeCycle.cpp", "windows/hud/KUiPlayerBar.h", false},
        {"services/UiLifeCycle.cpp", "login/KUiLogin.h", false},
        {"windows/chat/KUiChatBar.cpp", "services/UiScript.h", true},
        {"windows/chat/KUiChatBar.cpp", "core/iCoreShell.h", true},
        {"windows/dialogs/KUiMsgSel.cpp", "login/KUiLogin.h", false},
        {"windows/hud/KUiBuffBar.cpp", "app/KMyApp.h", false},
        {"login/KUiLogin.cpp", "windows/dialogs/KUiMsgBox.h", true},
        {"login/KUiLogin.cpp", "app/KState.h", false},
        {"app/KMyApp.cpp", "login/KUiLoginOpeners.h", true},
        {"main.cpp", "app/KMyApp.h", true},
        {"tools/Other.cpp", "ui/KWndRoot.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Broken(c.file, c.included).empty(), c.keeps) << c.file << " -> " << c.included;
}

TEST(LayerRules, EveryIncludeOfTheProgramPointsDownOrIsStillListedAsUpward) {
    const std::vector<Include> all = ReadTree();
    // The reader found the tree (a wrong root would find nothing to judge).
    ASSERT_FALSE(all.empty()) << SourceRoot();
    std::set<std::pair<std::string, std::string>> upward;
    for (const Include& i : all) {
        const std::string why = Broken(i.file, i.included);
        if (why.empty()) continue;
        const std::pair<std::string, std::string> pair{FolderOf(i.file), i.included};
        upward.insert(pair);
        EXPECT_TRUE(kStillUpward.count(pair)) << i.file << " includes " << i.included << ": " << why;
    }
    for (const auto& pair : kStillUpward)
        EXPECT_TRUE(upward.count(pair)) << pair.first << " no longer includes " << pair.second
                                        << ": take it off the list of upward includes";
}

// ARCHITECTURE.md lists the folders from the bottom: each one of the rules
// exactly once, and each after every folder it may include.
TEST(LayerRules, TheArchitecturePageListsTheFoldersInAnOrderTheRulesAllow) {
    const fs::path doc = SourceRoot().parent_path().parent_path() / "ARCHITECTURE.md";
    ASSERT_TRUE(fs::is_regular_file(doc)) << doc;
    const std::vector<std::string> listed = ArchitectureLayers(doc, "### Layers of the game program, from the bottom");
    std::set<std::string> folders;
    for (const auto& [folder, mayInclude] : kMayInclude)
        if (!folder.empty()) folders.insert(folder);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), folders);
    EXPECT_EQ(listed.size(), folders.size()) << "a folder is listed twice";
    for (size_t i = 0; i < listed.size(); ++i) {
        const auto rule = kMayInclude.find(listed[i]);
        if (rule == kMayInclude.end()) continue;
        for (size_t j = i + 1; j < listed.size(); ++j)
            EXPECT_FALSE(rule->second.count(listed[j]))
                << listed[i] << " may include " << listed[j] << ", which ARCHITECTURE.md lists above it";
    }
}

}  // namespace

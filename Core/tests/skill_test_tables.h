// Small skill tables for the skill tests: a skill.txt built from rows of
// named cells, a fight-settings file, a level script in a package, and the
// start of the skill manager on them.
#pragma once

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/KScriptMgr.h"
#include "engine/KDebug.h"
#include "skill/KFightSkillManager.h"
#include "support/TestGameFolder.h"

namespace skilltest {

// A tab-separated table whose columns are the cell names in first-use order.
class Table {
public:
    using Cells = std::vector<std::pair<std::string, std::string>>;
    Table& Row(Cells cells) {
        for (const auto& c : cells)
            if (std::find(columns_.begin(), columns_.end(), c.first) == columns_.end()) columns_.push_back(c.first);
        rows_.push_back(std::move(cells));
        return *this;
    }
    // Appends a line as it stands (for short or broken rows).
    Table& Raw(std::string line) {
        raw_.push_back(std::move(line));
        return *this;
    }
    std::string Text() const {
        std::string out;
        for (size_t i = 0; i < columns_.size(); ++i) out += (i ? "\t" : "") + columns_[i];
        out += "\n";
        for (const Cells& row : rows_) {
            for (size_t i = 0; i < columns_.size(); ++i) {
                if (i) out += "\t";
                for (const auto& c : row)
                    if (c.first == columns_[i]) out += c.second;
            }
            out += "\n";
        }
        for (const std::string& line : raw_) out += line + "\n";
        return out;
    }

private:
    std::vector<std::string> columns_;
    std::vector<Cells> rows_;
    std::vector<std::string> raw_;
};

// The fight settings with the four relation sets the skill table asks for.
inline const char* const kSkillSettingIni =
    "[Mix]\nDefenceMaxPercent=75\n"
    "[RelationSet]\nenemy=enemy,-dead\nally=team,camp,self\nallynoself=team,camp,-self\nself=+self\n";

// The level script: "B+S" gives B + S * level, "nil" gives nil, "bad" a
// table, anything else comes back as it stands.
inline const char* const kLevelScript =
    "function GetSkillLevelData(name, data, level)\n"
    "  local s, e, b, step = string.find(data, \"^(%-?%d+)%+(%-?%d+)$\")\n"
    "  if b then return b + step * level end\n"
    "  if data == \"nil\" then return nil end\n"
    "  if data == \"bad\" then return {} end\n"
    "  return data\n"
    "end\n";

constexpr const char* kLevelScriptName = "\\script\\skill\\level.lua";

// Writes skill.txt (and the settings and the packaged scripts), then starts
// the script manager and the skill manager.  Extra packaged scripts are
// listed with the level script.
inline void LoadSkills(TestGameFolder& folder, const std::string& skillTable,
                       std::vector<std::pair<std::string, std::string>> scripts = {},
                       const char* settings = kSkillSettingIni) {
    folder.Write("\\settings\\fightskill\\skillsetting.ini", settings);
    folder.Write("\\settings\\fightskill\\skill.txt", skillTable);
    scripts.emplace_back(kLevelScriptName, kLevelScript);
    std::string list;
    for (const auto& s : scripts) list += s.first + "\n";
    folder.Write("\\script\\script.pak.txt", list);
    folder.WritePackage(scripts);
    g_ScriptMgr.Init();
    g_FightSkillManager.Init();
}

// Sends the engine's debug lines to a file of the test's game folder while
// it lives.
class DebugLogCapture {
public:
    explicit DebugLogCapture(TestGameFolder& folder) : path_(folder.PathOf("\\debug.log").string()) {
        g_SetDebugLogTarget(path_.c_str());
    }
    ~DebugLogCapture() { g_SetDebugLogTarget(nullptr); }
    std::string Text() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

}  // namespace skilltest

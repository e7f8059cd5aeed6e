// A scripted world for the auto-play windows' tests: the heads-up windows'
// world shell that also keeps the auto-play options as the world library
// does (set ids, the get ids that read them back, the move-target record)
// and records every SetAutoAiOption call with what its pointers pointed at.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/hud_world_shell.h"
#include "windows/autoplay/KUiAutoAI.h"

class AutoPlayWorldShell : public HudWorldShell {
public:
    struct SetCall {
        int option;
        intptr_t record, value;
        std::string text;                 // option 36: the name
        std::array<int32_t, 9> words{};   // option 38: the record or the point
    };

    int SetAutoAiOption(int option, intptr_t record, intptr_t value) override {
        SetCall call{option, record, value, {}, {}};
        const int v = static_cast<int>(value);
        if (option == autoai::SET_FOLLOW_NAME) {
            call.text = record ? reinterpret_cast<const char*>(record) : "";
            if (!call.text.empty()) followName = call.text;
        } else if (option == autoai::SET_MOVE_TARGET) {
            const auto* p = reinterpret_cast<const int32_t*>(record);
            if (v == autoai::MOVE_RECORD && p) std::memcpy(call.words.data(), p, 36);
            if (v >= autoai::MOVE_POINT_1 && v < autoai::MOVE_POINT_1 + 3 && p) std::memcpy(call.words.data(), p, 8);
            if (v == autoai::MOVE_RECORD && p) std::memcpy(&move, p, sizeof(move));
            if (v == autoai::MOVE_SWITCH) move.on = static_cast<int32_t>(record);
            if (v == autoai::MOVE_RANGE) move.range = static_cast<int32_t>(record);
            if (v >= autoai::MOVE_POINT_1 && v < autoai::MOVE_POINT_1 + 3 && p) {
                move.points[v - autoai::MOVE_POINT_1][0] = p[0];
                move.points[v - autoai::MOVE_POINT_1][1] = p[1];
            }
        } else if (option == autoai::SET_ASSIST_SKILL || option == autoai::SET_COMBO_SKILL) {
            skills[{option, v}] = static_cast<int>(record);
        } else {
            options[option] = v;
        }
        sets.push_back(call);
        return 0;
    }
    int GetAutoAiOption(int option, intptr_t out, intptr_t param) override {
        switch (option) {
            case autoai::GET_KEEP_RANGE: return Option(autoai::SET_KEEP_RANGE);
            case autoai::GET_PRIORITY_SERIES: return Option(autoai::SET_PRIORITY_SERIES);
            case autoai::GET_PICK_FLAG: return Option(autoai::SET_PICK_FLAG);
            case autoai::GET_KEEP_FILTER: return Option(autoai::SET_KEEP_FILTER);
            case autoai::GET_REQ_LEVEL: return Option(autoai::SET_REQ_LEVEL);
            case autoai::GET_OPTION_COUNT: return Option(autoai::SET_OPTION_COUNT);
            case autoai::GET_CREATE_TEAM: return Option(31);
            case autoai::GET_REFUSE_TEAM: return Option(34);
            case autoai::GET_RUNNING: return Option(autoai::SET_RUN);
            case autoai::GET_MOVE_TARGET: {
                auto* p = reinterpret_cast<int32_t*>(out);
                if (param == autoai::MOVE_SWITCH)
                    return move.on && move.range > 0 && move.points[0][0] && move.points[0][1] ? 1 : 0;
                if (!p) return 0;
                if (param == autoai::MOVE_RECORD) std::memcpy(p, &move, sizeof(move));
                if (param >= autoai::MOVE_POINT_1 && param < autoai::MOVE_POINT_1 + 3) {
                    p[0] = move.points[param - autoai::MOVE_POINT_1][0];
                    p[1] = move.points[param - autoai::MOVE_POINT_1][1];
                }
                return 1;
            }
            default: return 0;
        }
    }
    int QueryData(int id, intptr_t a, intptr_t b) override {
        const int base = HudWorldShell::QueryData(id, a, b);
        switch (id) {
            case QRY_PLAYER_FIELD_85: return pet;
            case QRY_SKILL_LIST: {
                const auto& list = b ? fightSkills : rightSkills;
                if (a && !list.empty()) std::memcpy(reinterpret_cast<void*>(a), list.data(), list.size() * sizeof(KUiHandSkill));
                return static_cast<int>(list.size());
            }
            case QRY_NEARBY_PLAYERS: {
                const int room = static_cast<int>(b);
                auto* out = reinterpret_cast<KUiPlayerEntry*>(a);
                int n = 0;
                for (; out && n < room && n < static_cast<int>(nearby.size()); ++n) {
                    out[n] = KUiPlayerEntry{};
                    std::strncpy(out[n].ref.szName, nearby[static_cast<size_t>(n)].c_str(), 31);
                }
                return out ? n : static_cast<int>(nearby.size());
            }
            default: return base;
        }
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        if (id == ACT_GET_PLAYER_POS) {
            if (a) *reinterpret_cast<int32_t*>(a) = position[0];
            if (b) *reinterpret_cast<int32_t*>(b) = position[1];
        }
        return HudWorldShell::DoAction(id, a, b);
    }
    int ItemOperation(int kind, KUiObjectDesc*, int param) override {
        if (kind == 5) dropLock = param;
        return 1;
    }
    int QueryList(int id, intptr_t, intptr_t) override { return id == LST_35 ? dropLock : 0; }

    int Option(int id) const {
        const auto it = options.find(id);
        return it == options.end() ? 0 : it->second;
    }
    // The calls that set one option, in order.
    std::vector<SetCall> Sets(int option) const {
        std::vector<SetCall> out;
        for (const SetCall& c : sets)
            if (c.option == option) out.push_back(c);
        return out;
    }
    // Everything the world keeps, for comparing two worlds.
    bool SameState(const AutoPlayWorldShell& o) const {
        return options == o.options && followName == o.followName && skills == o.skills && dropLock == o.dropLock &&
               std::memcmp(&move, &o.move, sizeof(move)) == 0;
    }
    static KUiHandSkill Skill(int id, int column) { return KUiHandSkill{UOD_SHORTCUT_SKILL, id, column, 0}; }

    std::map<int, int> options;
    std::map<std::pair<int, int>, int> skills;  // (option, box) -> skill id
    std::string followName;
    autoai::MoveTarget move{};
    int dropLock = 0;
    int pet = 1;
    std::vector<KUiHandSkill> fightSkills, rightSkills;
    std::vector<std::string> nearby;
    int32_t position[2] = {0, 0};
    std::vector<SetCall> sets;
};

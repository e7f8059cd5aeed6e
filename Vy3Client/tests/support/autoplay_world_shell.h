// A scripted world for the auto-play windows' tests: the heads-up windows'
// world shell that also keeps the auto-play options as the world library
// does (set ids, the get ids that read them back, the move-target record)
// and records every option set, the follow name and the move target's
// record and points among them, with what they carried.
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
    // How the follow name, the move target's record and its points show
    // among the sets: under SET_FOLLOW_NAME, and under SET_MOVE_TARGET with
    // these values (the switch and the range keep theirs).
    static constexpr int kMoveRecord = 1, kMovePoint1 = 4;
    struct SetCall {
        int option;
        int record, value;                // record: the number that goes first
        std::string text;                 // the follow name
        std::array<int32_t, 9> words{};   // the move target's record or point
    };

    int SetAutoAiOption(int option, int first, int value) override {
        // As the world library: this id only answers the running state.
        if (option == autoai::SET_ASK_RUNNING) return Option(autoai::SET_RUN);
        if (option == autoai::SET_MOVE_TARGET) {
            if (value == autoai::MOVE_SWITCH) move.on = first;
            if (value == autoai::MOVE_RANGE) move.range = first;
        } else if (option == autoai::SET_ASSIST_SKILL || option == autoai::SET_COMBO_SKILL) {
            skills[{option, value}] = first;
        } else {
            options[option] = value;
        }
        sets.push_back({option, first, value, {}, {}});
        return 0;
    }
    int SetAutoFollowName(const char* name) override {
        SetCall call{autoai::SET_FOLLOW_NAME, 0, 0, name ? name : "", {}};
        if (!call.text.empty()) followName = call.text;
        sets.push_back(call);
        return 0;
    }
    int SetAutoMoveTarget(const KAutoMoveTarget* target) override {
        SetCall call{autoai::SET_MOVE_TARGET, 0, kMoveRecord, {}, {}};
        if (target) {
            std::memcpy(call.words.data(), target, sizeof(*target));
            move = *target;
        }
        sets.push_back(call);
        return 0;
    }
    int SetAutoMovePoint(int index, int x, int y) override {
        sets.push_back({autoai::SET_MOVE_TARGET, 0, kMovePoint1 + index, {}, {x, y}});
        if (index >= 0 && index < autoai::kMovePoints) {
            move.points[index][0] = x;
            move.points[index][1] = y;
        }
        return 0;
    }
    int GetAutoMoveTarget(KAutoMoveTarget* target) override {
        if (!target) return 0;
        *target = move;
        return 1;
    }
    int GetAutoAiOption(int option) override {
        switch (option) {
            case autoai::GET_KEEP_RANGE: return Option(autoai::SET_KEEP_RANGE);
            case autoai::GET_PRIORITY_SERIES: return Option(autoai::SET_PRIORITY_SERIES);
            case autoai::GET_PICK_FLAG: return Option(autoai::SET_PICK_FLAG);
            case autoai::GET_KEEP_FILTER: return Option(autoai::SET_KEEP_FILTER);
            case autoai::GET_REQ_LEVEL: return Option(autoai::SET_REQ_LEVEL);
            case autoai::GET_OPTION_COUNT: return Option(autoai::SET_OPTION_COUNT);
            case autoai::GET_CREATE_TEAM: return Option(31);
            case autoai::GET_REFUSE_TEAM: return Option(34);
            case autoai::GET_MOVE_TARGET_SET:
                return move.on && move.range > 0 && move.points[0][0] && move.points[0][1] ? 1 : 0;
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
    int SetItemDropLock(int locked) override {
        dropLock = locked;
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

// A scripted world for the skill windows' tests: the heads-up windows' world
// shell, answering also the hand skill lists, the two mouse skills, the
// quick slots and the route skills from values the test sets, and recording
// the hand-skill, quick-slot, cast, item-use and auto-play requests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "support/hud_world_shell.h"

// Answers the skill windows' queries from public fields that a test fills, and logs their requests
// in public lists. Queries and actions go to the base shell first, so whatever it does for them
// still happens, but its answer is used only for queries not handled here. The other overrides do
// not call the base. Records behind pointers are copied during the call, so the lists stay valid
// after the caller's buffers are gone.
class SkillWorldShell : public HudWorldShell {
public:
    struct Entry {
        int32_t kind, id, value, word;
    };
    struct HandSkill {
        int kind, id;
        intptr_t button;  // 0 left, 1 right
    };
    struct Cast {
        int x, y, id;
    };

    int QueryData(int id, intptr_t a, intptr_t b) override {
        const int base = HudWorldShell::QueryData(id, a, b);
        // Only the cases that know the argument is a buffer may use this pointer; for other ids it
        // may be a plain value.
        auto* out = reinterpret_cast<Entry*>(a);
        switch (id) {
            case QRY_LEFT_SKILLS:
            case QRY_RIGHT_SKILLS: {
                const std::vector<Entry>& list = id == QRY_LEFT_SKILLS ? left : right;
                // The caller's buffer must hold 65 entries of 16 bytes, 1040 in all, as the whole
                // of it is cleared even for a short list.
                std::memset(out, 0, 65 * sizeof(Entry));
                for (size_t i = 0; i < list.size() && i < 65; ++i) out[i] = list[i];
                // Setting handCount lets a test report a count that differs from the entries
                // written.
                return handCount != kRecordCount ? handCount : static_cast<int>(list.size());
            }
            case QRY_SHORTCUT_SKILLS: std::memcpy(reinterpret_cast<void*>(a), mouseSkills.data(), 16); return 1;
            case QRY_ROUTE_SKILLS: {
                std::memset(out, 0, 50 * sizeof(Entry));
                const auto it = routes.find(static_cast<int>(b));
                if (it != routes.end())
                    for (size_t i = 0; i < it->second.size() && i < 50; ++i) out[i] = it->second[i];
                // Answers 0 for known and unknown routes alike; the entries are found only in the
                // buffer.
                return 0;
            }
            default: return base;
        }
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        HudWorldShell::DoAction(id, a, b);
        if (id == ACT_SET_HAND_SKILL) {
            const auto* r = reinterpret_cast<const int32_t*>(a);
            // The first two integers of the record are the kind and id; the hand comes from the
            // second argument.
            handSkills.push_back({r[0], r[1], b});
        } else if (id == ACT_PUT_ON_QUICK_SLOT) {
            puts.push_back(*reinterpret_cast<const KUiObjectDesc*>(a));
        } else if (id == ACT_GET_QUICK_SLOT) {
            auto* r = reinterpret_cast<int32_t*>(a);
            // Outside slots 0 to 3, or when quickAnswer is 0, the caller's record stays untouched,
            // yet quickAnswer is still returned.
            if (b >= 0 && b < 4 && quickAnswer) {
                r[0] = quickSlots[static_cast<size_t>(b)][0];
                r[1] = quickSlots[static_cast<size_t>(b)][1];
            }
            return quickAnswer;
        }
        return 1;
    }
    int CastSkill(int x, int y, int id) override {
        casts.push_back({x, y, id});
        return 1;
    }
    int ItemOperation(int kind, KUiObjectDesc* object, int param) override {
        // Other kinds, and calls without an object, also answer 1 but leave no entry.
        if (kind == 1 && object) itemUses.push_back({*object, param});
        return 1;
    }
    int SetAutoAiOption(int option, int a, int b) override {
        autoAi.push_back({option, a, b});
        return 0;
    }
    void DrawObjectIcon(int kind, int index, int x, int y, int w, int h, KObjectIconStyle) override {
        icons.push_back({kind, index, x, y, w, h});
    }

    std::vector<Entry> left, right;
    int handCount = kRecordCount;  // what the hand lists answer; kRecordCount: their size
    std::array<int32_t, 4> mouseSkills{0, 0, 0, 0};
    std::map<int, std::vector<Entry>> routes;
    std::array<std::array<int32_t, 2>, 4> quickSlots{};
    int quickAnswer = 1;

    std::vector<HandSkill> handSkills;
    std::vector<KUiObjectDesc> puts;
    std::vector<Cast> casts;
    std::vector<std::pair<KUiObjectDesc, int>> itemUses;
    std::vector<Call> autoAi;
    struct Icon {
        int kind, index, x, y, w, h;
    };
    std::vector<Icon> icons;
};

// Skills usable with a hand, listed as the world library lists them.
inline std::vector<SkillWorldShell::Entry> HandSkills(std::initializer_list<int> ids) {
    std::vector<SkillWorldShell::Entry> out;
    int n = 0;
    for (int id : ids) {
        // The value goes up by one after every eight ids: the first eight get 0, the ninth gets 1.
        out.push_back({UOD_SHORTCUT_SKILL, id, n / 8, 0});
        ++n;
    }
    return out;
}

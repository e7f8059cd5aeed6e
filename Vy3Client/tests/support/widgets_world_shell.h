// A world shell double for the toolkit's widget tests: installed as
// the program's world shell for its lifetime, it records the operations the widgets ask
// for and answers the link, tip, icon and item queries from what the test
// sets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "support/app_fake_core_shell.h"
#include "ui/KChatLinks.h"
#include "windows/chat/KChatLinkWorld.h"

// Appends each QueryData, QueryList, SceneAction and DoAction call to `calls` before answering it,
// so a query that finds nothing still counts. A few ids are answered from the fields a test fills,
// and other queries go to the queryData and queryList callbacks, or give 0 when none is set.
// Answers are written through integer arguments used as pointers, so the caller's buffer must have
// the layout that id expects. Icons and item moves are copied into lists of their own. A test
// fills the fields, drives a widget, then checks with Count and Last or reads the lists.
class WidgetsWorldShell : public FakeCoreShell {
public:
    struct Call {
        std::string op;
        int id = 0;
        // Raw arguments, often addresses of the caller's buffers: they can be compared later, but
        // the memory may be gone once the call has returned.
        intptr_t a = 0, b = 0;
    };

    // Chat links ask the world library, as at the program's start-up.
    WidgetsWorldShell() : saved_(App().CoreOrNull()) {
        App().SetCore(this);
        SetChatLinkHost(WorldChatLinkHost());
    }
    // Puts back the shell found at construction, null included, so doubles that overlap must be
    // destroyed in reverse order of creation.
    ~WidgetsWorldShell() { App().SetCore(saved_); }
    WidgetsWorldShell(const WidgetsWorldShell&) = delete;
    WidgetsWorldShell& operator=(const WidgetsWorldShell&) = delete;

    int QueryData(int id, intptr_t a, intptr_t b) override {
        calls.push_back({"QueryData", id, a, b});
        switch (id) {
            case QRY_MAP_NAME: {
                const auto it = mapNames.find(static_cast<int>(b));
                // An unknown map leaves the caller's buffer untouched; a known name is cut to 31
                // characters and its terminator.
                if (it == mapNames.end()) return 0;
                std::snprintf(reinterpret_cast<char*>(a), 32, "%s", it->second.c_str());
                return 1;
            }
            case QRY_ITEM_LINK_INFO: {
                // Here the buffer is `b`, of at least 68 bytes: the name in the first 64, then the
                // colour in 4. The result is 0 although the record was filled.
                auto* out = reinterpret_cast<char*>(b);
                std::snprintf(out, 64, "%s", linkedItemName.c_str());
                std::memcpy(out + 64, &linkedItemColor, 4);
                return 0;
            }
            case QRY_IS_STATE_1: return state1;
            case QRY_IS_STATE_2: return state2;
            default: break;
        }
        // The ids handled above return before this, so the callback can't override them.
        return queryData ? queryData(id, a, b) : 0;
    }
    int QueryList(int id, intptr_t a, intptr_t b) override {
        calls.push_back({"QueryList", id, a, b});
        return queryList ? queryList(id, a, b) : 0;
    }
    int SceneAction(int id, intptr_t a, intptr_t b) override {
        calls.push_back({"SceneAction", id, a, b});
        if (id == SACT_MAP_INFO && a) std::memcpy(reinterpret_cast<char*>(a) + 64, &currentMap, 4);
        return 1;
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        calls.push_back({"DoAction", id, a, b});
        if (id == ACT_VIEW_EQUIP && a) lastRef = *reinterpret_cast<const KUiPlayerRef*>(a);
        if (id == ACT_PUT_ITEM && a && b) {
            // Both descriptions are copied, source first, so a test can read them after the
            // widget's own are gone.
            moves.push_back({*reinterpret_cast<const KUiObjectDesc*>(a), *reinterpret_cast<const KUiObjectDesc*>(b)});
        }
        return 1;
    }
    void DrawObjectIcon(int kind, int index, int x, int y, int w, int h, KObjectIconStyle style) override {
        icons.push_back({kind, index, x, y, w, h, style.placement, style.item != nullptr,
                         style.item ? *style.item : KItemPaintOptions{}});
    }

    int Count(const std::string& op, int id) const {
        int n = 0;
        for (const Call& c : calls) n += (c.op == op && c.id == id) ? 1 : 0;
        return n;
    }
    // A negative id matches any id. The pointer leads into `calls`, so the next recorded call may
    // invalidate it.
    const Call* Last(const std::string& op, int id = -1) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->op == op && (id < 0 || it->id == id)) return &*it;
        return nullptr;
    }

    std::vector<Call> calls;
    std::map<int, std::string> mapNames;
    std::string linkedItemName;
    int32_t linkedItemColor = 0;
    int state1 = 0, state2 = 0;
    int32_t currentMap = 0;
    KUiPlayerRef lastRef{};
    struct Move {
        KUiObjectDesc from, to;
    };
    std::vector<Move> moves;
    // An icon asked for, with its style (the item's options copied, or left
    // at their defaults when none came).
    struct Icon {
        int kind, index, x, y, w, h;
        KIconPlacement placement = KIconPlacement::None;
        bool hasItem = false;
        KItemPaintOptions item{};
    };
    std::vector<Icon> icons;
    std::function<int(int, intptr_t, intptr_t)> queryData;
    std::function<int(int, intptr_t, intptr_t)> queryList;

private:
    iCoreShell* saved_;
};

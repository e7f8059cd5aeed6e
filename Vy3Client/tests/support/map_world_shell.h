// A scripted world for the map windows' tests: installed as the world shell
// for its lifetime, it answers the scene requests the map windows make (map
// rectangle, view, map record, automatic walk) from values the test sets,
// and records every scene, action and auto-play request with its arguments
// (a route handed to auto-play is copied at the call).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "support/app_fake_core_shell.h"
#include "windows/map/KUiQueryPath.h"

class MapWorldShell : public RecordingCoreShell {
public:
    struct Call {
        int id;
        intptr_t a, b;
    };

    MapWorldShell() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~MapWorldShell() { App().SetCore(saved_); }
    MapWorldShell(const MapWorldShell&) = delete;
    MapWorldShell& operator=(const MapWorldShell&) = delete;

    int SceneAction(int id, intptr_t a, intptr_t b) override {
        scene.push_back({id, a, b});
        switch (id) {
        case SACT_MAP_INFO:
            if (a) std::memcpy(reinterpret_cast<void*>(a), &map, sizeof(map));
            return 1;
        case SACT_MAP_RECT:
            if (!hasRect) return 0;
            std::memcpy(reinterpret_cast<void*>(a), rect, sizeof(rect));
            return 1;
        case SACT_MAP_VIEW_INFO:
            if (!hasView) return 0;
            std::memcpy(reinterpret_cast<void*>(a), view, sizeof(view));
            return 1;
        case SACT_AUTO_PATH: return walkable ? 1 : 0;
        default: return 0;
        }
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        actions.push_back({id, a, b});
        if (id == ACT_GET_PLAYER_POS && a && b) {
            *reinterpret_cast<int*>(a) = playerX;
            *reinterpret_cast<int*>(b) = playerY;
        }
        return 1;
    }
    int QueryData(int id, intptr_t, intptr_t) override { return id == QRY_PARTNER_LEVEL_OK ? partnerLevelOk : 0; }
    int SetAutoAiOption(int option, int first, int value) override {
        autoAi.push_back({option, first, value});
        return 1;
    }
    int SetAutoRoute(const KAutoRoute* route) override {
        if (route)
            routes.push_back(*route);
        else
            ++routeClears;
        return 0;
    }

    std::vector<Call> Scene(int id) const { return Only(scene, id); }
    std::vector<Call> AutoAi(int option) const { return Only(autoAi, option); }

    // {_, _, map left, map top, _, _, centre x, centre y} in mini-map pixels.
    int32_t rect[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool hasRect = true;
    // {scale x, scale y, min x, min y, max x, max y, focus x, focus y, offset x, offset y}
    int32_t view[10] = {16, 32, 0, 0, 0, 0, 0, 0, 0, 0};
    bool hasView = true;
    KUiMapInfo map{};
    int playerX = 0, playerY = 0;
    int partnerLevelOk = 1;
    bool walkable = true;

    std::vector<Call> scene, actions, autoAi;
    std::vector<KAutoRoute> routes;
    int routeClears = 0;  // the routes emptied

private:
    static std::vector<Call> Only(const std::vector<Call>& calls, int id) {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.id == id) out.push_back(c);
        return out;
    }
    iCoreShell* saved_;
};

/*
 * Reads the map list into records kept by map id and drives the sub-worlds. LoadMap takes a map's
 * resource name from here; each Pulse updates the music and steps the sub-worlds, while their
 * queued messages wait for the separate ProcessMessages call. Clear ends play by leaving the maps
 * before it resets the player, the team, the music and the characters.
 */
#include "map/KSubWorldSet.h"

#include <cstdio>
#include <cstring>

#include "engine/KHeld.h"
#include "engine/KTabFile.h"
#include "core/modules/IMusicModule.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ITeamModule.h"
#include "map/KSubWorld.h"

KSubWorldSet g_SubWorldSet;

namespace {

// Cuts the text to size - 1 characters and terminates it; null text counts as empty.
void CopyText(char* out, int size, const char* text) {
    if (!out || size <= 0) return;
    std::snprintf(out, static_cast<size_t>(size), "%s", text ? text : "");
}

}  // namespace

int KSubWorldSet::Init() {
    KHeldTab t(g_OpenTabFile("\\settings\\maps\\maplist.txt"));
    if (!t) return 0;
    const int height = t->GetHeight();
    for (int row = 3; row <= height; ++row) {
        int id = 0;
        t->GetInteger(row, "TemplateId", 0, &id, 1);
        // A row without a usable id is skipped, since 0 is also the default.
        if (id == 0) continue;
        auto rec = std::make_unique<KMapRecord>();
        t->GetString(row, "MapName", "", rec->MapName, sizeof rec->MapName, 1);
        t->GetString(row, "ResName", "", rec->ResName, sizeof rec->ResName, 1);
        t->GetString(row, "MapType", "", rec->MapType, sizeof rec->MapType, 1);
        for (int i = 1; i <= 5; ++i) {
            char col[16];
            std::snprintf(col, sizeof col, "GoldNpc%d", i);
            char text[254];
            // The names stop at the first column that cannot be read, so a gap hides those after
            // it.
            if (!t->GetString(row, col, "", text, sizeof text, 1)) break;
            rec->GoldNpc.emplace_back(text);
        }
        rec->goldNpcCount = static_cast<uint16_t>(rec->GoldNpc.size());
        t->GetString(row, "NormalDropFile", "", rec->NormalDropFile, sizeof rec->NormalDropFile, 1);
        AddMap(static_cast<uint32_t>(id), std::move(rec));
    }
    m_nSubWorldCount = MaxSubWorldCount;
    return 1;
}

// A duplicate id answers false, and the new record is destroyed with the parameter.
bool KSubWorldSet::AddMap(uint32_t templateId, std::unique_ptr<KMapRecord> rec) {
    return m_MapList.emplace(templateId, std::move(rec)).second;
}

int KSubWorldSet::Release() {
    // Must come before the count is zeroed, because Clear does nothing at a count of 0.
    Clear();
    m_nSubWorldCount = 0;
    m_MapList.clear();
    return 1;
}

void KSubWorldSet::Clear() {
    if (m_nSubWorldCount == 0) return;
    for (int i = 0; i < m_nSubWorldCount && i < MaxSubWorldCount; ++i) SubWorld[i].LeaveMap();
    g_Modules.player->LogoutReset();
    g_Modules.team->Clear();
    g_Modules.music->Stop();
    g_Modules.npcs->RemoveAll();
}

const KMapRecord* KSubWorldSet::FindMap(int mapId) const {
    auto it = m_MapList.find(static_cast<uint32_t>(mapId));
    return it == m_MapList.end() ? nullptr : it->second.get();
}

// Unlike the other lookups, an unknown id below 70000 answers 1 with empty text.
int KSubWorldSet::GetMapName(int mapId, char* out, int size) const {
    CopyText(out, size, "");
    if (mapId >= 70000) return 0;
    if (const KMapRecord* r = FindMap(mapId)) CopyText(out, size, r->MapName);
    return 1;
}

int KSubWorldSet::GetResName(int mapId, char* out, int size) const {
    CopyText(out, size, "");
    const KMapRecord* r = FindMap(mapId);
    if (!r) return 0;
    CopyText(out, size, r->ResName);
    return 1;
}

int KSubWorldSet::GetMapType(int mapId, char* out, int size) const {
    CopyText(out, size, "");
    const KMapRecord* r = FindMap(mapId);
    if (!r) return 0;
    CopyText(out, size, r->MapType);
    return 1;
}

int KSubWorldSet::GetInfoPath(int mapId, char* out, int size) const {
    CopyText(out, size, "");
    if (!FindMap(mapId)) return 0;
    if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "\\settings\\maps\\%d\\info.txt", mapId);
    return 1;
}

int KSubWorldSet::SearchWorld(int subWorldId) const {
    // Asking for -1 finds a sub-world that has no map entered.
    for (int i = 0; i < MaxSubWorldCount; ++i)
        if (SubWorld[i].m_SubWorldID == subWorldId) return i;
    return -1;
}

void KSubWorldSet::ProcessMessages() {
    for (int i = 0; i < m_nSubWorldCount && i < MaxSubWorldCount; ++i) SubWorld[i].ProcessMessages();
}

void KSubWorldSet::Pulse() {
    // Rises before the step and m_nPulseCount after it, so the two drift apart by one while a
    // pulse runs.
    ++m_nLoopRate;
    g_Modules.music->Update(SubWorld[0].m_nMapId, SubWorld[0].m_dwCurrentTime);
    for (int i = 0; i < m_nSubWorldCount && i < MaxSubWorldCount; ++i) {
        SubWorld[i].Activate();
        g_Modules.npcs->RemoveOutdated();
    }
    ++m_nPulseCount;
}

void KSubWorldSet::Reset() {
    Clear();
    m_MapList.clear();
    m_nLoopRate = 0;
    m_nPulseCount = 0;
    // Release leaves the count at 0; here it returns to 1, its starting value.
    m_nSubWorldCount = 1;
}

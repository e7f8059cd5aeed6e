/*
 * Keeps the cool-down length of each type and, per list, the pulse at which a type's cool-down
 * ends. Start adds the length to the current pulse and stores the sum, and the queries compare
 * that sum with the pulse counter, so nothing has to tick. ClearAll has to run after the table is
 * loaded, because Start and Cancel refuse a type it has not entered.
 */
#include "item/KItemCD.h"

#include "engine/KTabFile.h"
#include "map/KSubWorldSet.h"

KItemCDTypes g_ItemCDTypes;

namespace {
unsigned Now() { return g_SubWorldSet.m_nPulseCount; }
}  // namespace

int KItemCDTypes::Load() {
    m_Times.clear();
    ITabFile* table = g_OpenTabFile("\\settings\\item\\cdtype.txt");
    if (!table) return 0;
    const int height = table->GetHeight();
    // Row 1 holds the column names that GetInteger looks up, so the data begins at row 2.
    for (int row = 2; row <= height; ++row) {
        int id = 0, time = 0;
            table->GetInteger(row, "ID", 0, &id, 1);
        table->GetInteger(row, "Time", 0, &time, 1);
        m_Times[id] = time;
    }
    table->Release();
    return 1;
}

int KItemCDTypes::GetTime(int type) const {
    auto it = m_Times.find(type);
    return it == m_Times.end() ? 0 : it->second;
}

int KItemCDList::Start(int type) {
    auto it = m_Ends.find(type);
    if (it == m_Ends.end()) return 0;
    it->second = Now() + static_cast<unsigned>(g_ItemCDTypes.GetTime(type));
    return 1;
}

int KItemCDList::Cancel(int type) {
    auto it = m_Ends.find(type);
    if (it == m_Ends.end()) return 0;
    it->second = 0;
    return 1;
}

int KItemCDList::IsReady(int type) const {
    auto it = m_Ends.find(type);
    return it == m_Ends.end() || it->second == 0 || it->second <= Now() ? 1 : 0;
}

int KItemCDList::GetEnd(int type) const {
    auto it = m_Ends.find(type);
    return it == m_Ends.end() ? 0 : static_cast<int>(it->second);
}

int KItemCDList::GetElapsed(int type) const {
    auto it = m_Ends.find(type);
    if (it == m_Ends.end() || it->second == 0) return -1;
    // End minus length gives back the start pulse: end 500 and length 200 at pulse 350 give 350 -
    // 300 = 50.
    return static_cast<int>(Now() - (it->second - static_cast<unsigned>(g_ItemCDTypes.GetTime(type))));
}

void KItemCDList::ClearAll() {
    m_Ends.clear();
    for (const auto& [type, time] : g_ItemCDTypes.Types()) m_Ends[type] = 0;
}

/*
 * Stores the player's task values in an ordered map where an absent id reads as 0, beside a fixed
 * array of temporary values.
 */
#include "player/KPlayerTask.h"

#include <cstring>

int KPlayerTask::GetValue(uint32_t id) const {
    auto it = m_Values.find(id);
    return it == m_Values.end() ? 0 : it->second;
}

void KPlayerTask::SetValue(uint32_t id, int value) {
    if (GetValue(id) == value) return;
    SetValueDirect(id, value);
}

void KPlayerTask::SetValueDirect(uint32_t id, int value) {
    if (value == 0)
        m_Values.erase(id);
    else
        m_Values[id] = value;
}

void KPlayerTask::EraseRange(uint32_t first, uint32_t last) {
    // A reversed range would give erase its iterators in the wrong order, which is undefined.
    if (first > last) return;
    // The upper bound lies just past `last`, so both ends are erased.
    m_Values.erase(m_Values.lower_bound(first), m_Values.upper_bound(last));
}

void KPlayerTask::SetPairValue(int a, int b, int value, int mode) {
    // A pair of 2 and 5 gives 131077. The mask keeps a negative b out of the upper half.
    const uint32_t key = (static_cast<uint32_t>(a) << 16) | (static_cast<uint32_t>(b) & 0xFFFFu);
    if (key == 0) return;
    if (mode == -1 || mode == 0) SetValueDirect(key, value);
}

int KPlayerTask::GetTempValue(int index) const { return index >= 0 && index < TEMP_VALUES ? m_Temp[index] : 0; }

void KPlayerTask::SetTempValue(int index, int value) {
    if (index >= 0 && index < TEMP_VALUES) m_Temp[index] = value;
}

void KPlayerTask::Reset() {
    m_Values.clear();
    std::memset(m_Temp, 0, sizeof m_Temp);
}

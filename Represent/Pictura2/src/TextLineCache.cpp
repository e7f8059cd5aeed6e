#include "TextLineCache.h"

#include <functional>

const KGlyphLine* KTextLineCache::Find(std::string_view key) const {
    const size_t hash = std::hash<std::string_view>{}(key);
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = m_Slots[i];
        if (s.index < 0) return nullptr;
        if (s.hash == hash && m_Kept[static_cast<size_t>(s.index)].key == key)
            return &m_Kept[static_cast<size_t>(s.index)].line;
    }
}

void KTextLineCache::Place(size_t hash, int32_t index) {
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    while (m_Slots[i].index >= 0) i = (i + 1) & mask;
    m_Slots[i] = {hash, index};
}

const KGlyphLine* KTextLineCache::Add(std::string_view key, KGlyphLine&& line) {
    const size_t bytes = line.Bytes() + key.size() + sizeof(Kept) + 2 * sizeof(Slot);
    if (m_nBytes + bytes > m_nBudget) Clear();
    m_nBytes += bytes;
    if ((m_Kept.size() + 1) * 2 > m_Slots.size()) {
        // Twice the slots, every kept line placed again.
        m_Slots.assign(m_Slots.size() * 2, Slot{0, -1});
        for (size_t k = 0; k < m_Kept.size(); ++k)
            Place(std::hash<std::string_view>{}(m_Kept[k].key), static_cast<int32_t>(k));
    }
    m_Kept.push_back({std::string(key), std::move(line)});
    Place(std::hash<std::string_view>{}(key), static_cast<int32_t>(m_Kept.size() - 1));
    return &m_Kept.back().line;
}

void KTextLineCache::Clear() {
    m_Kept.clear();
    m_Slots.assign(kFirstSlots, Slot{0, -1});
    m_nBytes = 0;
}

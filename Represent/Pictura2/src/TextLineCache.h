// Composed text lines kept by key (the font's output width and the text's
// bytes), within a memory budget: when a new line would pass it, every kept
// line is dropped and the cache starts again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/KGlyphLine.h"

class KTextLineCache {
public:
    explicit KTextLineCache(size_t budget) : m_nBudget(budget) {}

    // The line kept under key, or null.
    const KGlyphLine* Find(std::string_view key) const;
    // Keeps the line under key (not yet kept) and gives it back.
    const KGlyphLine* Add(std::string_view key, KGlyphLine&& line);
    void Clear();

    size_t Lines() const { return m_Kept.size(); }
    size_t Bytes() const { return m_nBytes; }

private:
    struct Kept {
        std::string key;
        KGlyphLine line;
    };
    // Open addressing: a power-of-two table at most half full, probed one
    // slot after the other from the key's hash; no line is ever removed
    // alone, so an empty slot ends every search.  A flat table is used
    // because a search takes one memory access where a node-based map
    // takes several, and every line drawn searches once per frame.
    struct Slot {
        size_t hash;
        int32_t index;  // into m_Kept; -1: empty
    };
    static constexpr size_t kFirstSlots = 256;

    void Place(size_t hash, int32_t index);

    size_t m_nBudget;
    size_t m_nBytes = 0;
    std::vector<Kept> m_Kept;
    std::vector<Slot> m_Slots = std::vector<Slot>(kFirstSlots, Slot{0, -1});
};

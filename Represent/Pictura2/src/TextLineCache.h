// Composed text lines kept by key (the font's output width and the text's
// bytes, never copied to look one up), within a memory budget of at least
// one chunk: when a new line would pass it, every kept line is dropped and
// the cache starts again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/KGlyphLine.h"

class KTextLineCache {
public:
    explicit KTextLineCache(size_t budget) : m_nBudget(budget) {}

    // The hash of a key, given to Find and Add (made once per look-up).
    static size_t Hash(int32_t width, std::string_view text);
    // The line kept under the key, or null; hash is Hash(width, text).
    // Lines are mostly looked up in the same order on every frame: the line
    // found after the previous one the last time is tried first, and
    // fetched into the processor's caches ahead of its turn.
    const KGlyphLine* Find(int32_t width, std::string_view text, size_t hash);
    // Composes the line of these glyphs (KGlyphLine::Compose) and keeps it
    // under the key (not yet kept); null, and the kept lines stay, when the
    // one line alone would pass the budget.  A line stays where it is until
    // the cache is emptied.
    const KGlyphLine* Add(int32_t width, std::string_view text, size_t hash, int cellWidth, int cellHeight,
                          const KGlyphLine::Glyph* glyphs, int count);
    void Clear();

    size_t Lines() const { return m_nLines; }
    // The memory held: the blocks of lines and the look-up table.
    size_t Bytes() const { return m_nChunkBytes + m_Slots.size() * sizeof(Slot); }

private:
    // A kept line is one block in a chunk: this head, the text's bytes, then
    // the line (at lineOffset from the head) with its mask, so a look-up and
    // the drawing read one stretch of memory.
    struct Head {
        size_t hash;
        Head* next;  // the line looked up after this one the last time, or null
        uint32_t nextBytes;  // next's block, to fetch it without reading it first
        int32_t width;
        uint32_t textBytes;
        uint32_t lineOffset;
        uint32_t bytes;  // the whole block
    };
    // Open addressing: a power-of-two table at most half full, probed one
    // slot after the other from the key's hash; no line is ever removed
    // alone, so an empty slot ends every search.
    struct Slot {
        size_t hash;
        Head* head;  // null: empty
    };
    static constexpr size_t kFirstSlots = 256;
    // Blocks are cut from chunks of this size (a larger line gets a chunk
    // of its own), so the lines of one frame lie close together.
    static constexpr size_t kChunkBytes = 64u << 10;

    void Place(size_t hash, Head* head);
    static bool Holds(const Head* head, int32_t width, std::string_view text, size_t hash);
    // Notes `head` as the line looked up after the previous one, and asks
    // for the line looked up after it the last time.
    void Follow(Head* head);
    // A block of `bytes` (a multiple of KGlyphLine::kAlign) from the
    // chunks; null when taking it would pass the budget.
    void* Take(size_t bytes, size_t slotBytes);

    size_t m_nBudget;
    size_t m_nLines = 0;
    // Chunks of 8-byte words (aligned for the lines); the last one is being
    // filled, m_nUsed bytes of it taken.
    std::vector<std::unique_ptr<uint64_t[]>> m_Chunks;
    size_t m_nChunkBytes = 0;
    size_t m_nLastBytes = 0;
    size_t m_nUsed = 0;
    std::vector<Slot> m_Slots = std::vector<Slot>(kFirstSlots, Slot{0, nullptr});
    Head* m_pLast = nullptr;  // the line looked up last
};

/*
 * Stores composed lines in blocks cut from chunks and finds them again through a hash table. A
 * caller hashes the key once, asks Find, and on null passes the same hash to Add, which takes a
 * block, composes the line in it and enters it in the table. A hit and an added line both go
 * through Follow, which links each line to the one used after it, so text drawn in an unchanged
 * order is found without probing.
 */
#include "TextLineCache.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {
// Rounds up: if kAlign were 16, 40 bytes would become 48.
size_t Aligned(size_t bytes) { return (bytes + KGlyphLine::kAlign - 1) / KGlyphLine::kAlign * KGlyphLine::kAlign; }
}  // namespace

size_t KTextLineCache::Hash(int32_t width, std::string_view text) {
    // The text's hash with the width mixed in by a multiplier of odd bits.
    return std::hash<std::string_view>{}(text) ^ (uint64_t(uint32_t(width)) * 0x9E3779B97F4A7C15ull);
}

bool KTextLineCache::Holds(const Head* head, int32_t width, std::string_view text, size_t hash) {
    // The sizes are compared before the bytes, so memcmp stays within the stored text.
    return head->hash == hash && head->width == width && head->textBytes == text.size() &&
           std::memcmp(head + 1, text.data(), text.size()) == 0;
}

void KTextLineCache::Follow(Head* head) {
    if (m_pLast && m_pLast->next != head) {
        m_pLast->next = head;
        m_pLast->nextBytes = head->bytes;
    }
    m_pLast = head;
    const auto* next = reinterpret_cast<const uint8_t*>(head->next);
    // One fetch per 64 bytes: a block of 200 is asked for at 0, 64, 128 and 192.
    for (size_t at = 0; next && at < head->nextBytes; at += 64) __builtin_prefetch(next + at);
}

const KGlyphLine* KTextLineCache::Find(int32_t width, std::string_view text, size_t hash) {
    // The link is only a guess, so the whole key is checked; a wrong guess falls through to the
    // probing.
    Head* found = m_pLast && m_pLast->next && Holds(m_pLast->next, width, text, hash) ? m_pLast->next : nullptr;
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = hash & mask; !found; i = (i + 1) & mask) {
        const Slot& s = m_Slots[i];
        // A miss leaves m_pLast alone, so a following Add links its line after the previous one.
        if (!s.head) return nullptr;
        if (s.hash == hash && Holds(s.head, width, text, hash)) found = s.head;
    }
    Follow(found);
    return reinterpret_cast<const KGlyphLine*>(reinterpret_cast<const uint8_t*>(found) + found->lineOffset);
}

void KTextLineCache::Place(size_t hash, Head* head) {
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    while (m_Slots[i].head) i = (i + 1) & mask;
    m_Slots[i] = {hash, head};
}

void* KTextLineCache::Take(size_t bytes, size_t slotBytes) {
    const bool full = m_nUsed + bytes > m_nLastBytes;
    // What is left of the last chunk is given up when the block does not fit.
    const size_t chunk = full ? std::max(bytes, kChunkBytes) : 0;
    if (m_nChunkBytes + chunk + slotBytes > m_nBudget) return nullptr;
    if (full) {
        m_Chunks.push_back(std::make_unique_for_overwrite<uint64_t[]>(chunk / sizeof(uint64_t)));
        m_nChunkBytes += chunk;
        m_nLastBytes = chunk;
        m_nUsed = 0;
    }
    void* at = reinterpret_cast<uint8_t*>(m_Chunks.back().get()) + m_nUsed;
    m_nUsed += bytes;
    return at;
}

const KGlyphLine* KTextLineCache::Add(int32_t width, std::string_view text, size_t hash, int cellWidth,
                                      int cellHeight, const KGlyphLine::Glyph* glyphs, int count) {
    const size_t lineOffset = Aligned(sizeof(Head) + text.size());
    const size_t bytes = lineOffset + KGlyphLine::SizeOf(cellWidth, cellHeight, glyphs, count);
    // Tested against an emptied cache, before anything is dropped for a line that could not fit
    // even there.
    if (std::max(bytes, kChunkBytes) + kFirstSlots * sizeof(Slot) > m_nBudget) return nullptr;
    // The table doubles when it would be more than half full.
    const bool grow = (m_nLines + 1) * 2 > m_Slots.size();
    void* block = Take(bytes, (grow ? 2 : 1) * m_Slots.size() * sizeof(Slot));
    if (!block) {
        // Frees every block, so line pointers handed out earlier end here.
        Clear();
        block = Take(bytes, m_Slots.size() * sizeof(Slot));
        if (!block) return nullptr;
    }
    // Tested again because Clear may have reset the count and the table. With 256 slots the 129th
    // line doubles them, as 129 * 2 is 258.
    if ((m_nLines + 1) * 2 > m_Slots.size()) {
        // Twice the slots, every kept line placed again.
        std::vector<Slot> old(m_Slots.size() * 2, Slot{0, nullptr});
        // Swapped first, because Place probes m_Slots at its new size.
        old.swap(m_Slots);
        for (const Slot& s : old)
            if (s.head) Place(s.hash, s.head);
    }
    auto* head = static_cast<Head*>(block);
    head->hash = hash;
    head->next = nullptr;
    head->nextBytes = 0;
    head->width = width;
    head->textBytes = static_cast<uint32_t>(text.size());
    head->lineOffset = static_cast<uint32_t>(lineOffset);
    head->bytes = static_cast<uint32_t>(bytes);
    std::memcpy(head + 1, text.data(), text.size());
    const KGlyphLine* line =
        KGlyphLine::Compose(static_cast<uint8_t*>(block) + lineOffset, cellWidth, cellHeight, glyphs, count);
    Place(hash, head);
    ++m_nLines;
    Follow(head);
    return line;
}

void KTextLineCache::Clear() {
    m_Chunks.clear();
    m_nChunkBytes = m_nLastBytes = m_nUsed = 0;
    m_nLines = 0;
    // Would otherwise point into a freed chunk, which the next Follow writes to.
    m_pLast = nullptr;
    m_Slots.assign(kFirstSlots, Slot{0, nullptr});
}

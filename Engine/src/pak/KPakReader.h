// One open package, and the element cache that all packages share.  Every
// function here expects the caller to hold kpak::CacheLock().
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/KFile.h"
#include "engine/KSprFormat.h"
#include "engine/KPakList.h"

namespace kpak {

std::mutex& CacheLock();

struct Entry {
    uint32_t id;
    uint32_t offset;
    uint32_t size;      // decoded
    uint32_t stored;    // low 24 bits: stored size; high 8 bits: flags
    uint32_t StoredSize() const { return stored & 0x00FFFFFFu; }
    uint32_t Method() const { return stored >> 24; }
    bool ByFrame() const { return (Method() & 0x10) != 0; }
};

// A buffer of decoded bytes and the bytes allocated for it (at least the
// element's size).
struct CacheBuffer {
    unsigned char* data = nullptr;
    uint32_t capacity = 0;
};

// Slots of the element cache: 0 to Used()-1 are in use.
struct CacheSlot {
    unsigned char* buffer = nullptr;
    uint32_t id = 0;
    int32_t size = 0;
    int32_t pak = -1;
    int32_t elem = -1;
    uint32_t recency = 0;
    uint32_t frameWords[2] = {0, 0};
    uint32_t capacity = 0;  // bytes allocated for buffer
};
int CacheUsed();
const CacheSlot& CacheSlotAt(int i);
// The slot holding element id of package pak (the hint first), or -1.
int CacheFind(uint32_t id, int pak, int hint);
int CacheInsert(CacheBuffer buffer, const Entry& e, int pak, int elem);
// Frees the slot and moves the last used slot into its place.
void CacheRemove(int slot);
// Hands the slot's buffer out and removes the slot.
unsigned char* CacheTake(int slot);
void CacheRemovePak(int pak);
// Empties the cache and frees the spare buffer.
void CacheClear();

// Buffers for decoded elements.  The buffer of an evicted slot is kept as a
// spare and serves the next element that fits in it, so that reading one
// element after another allocates nothing.  Null data when out of memory.
CacheBuffer CacheNewBuffer(uint32_t size);
// A buffer that nothing holds any more: kept as the spare or freed.
void CacheDropBuffer(CacheBuffer buffer);
// A buffer handed to a caller for good (freed with std::free): trimmed to
// size when it was allocated much larger.
unsigned char* CacheHandOut(CacheBuffer buffer, uint32_t size);
// Frees what the reads keep between them (the packed-bytes buffer).
void FreeReadBuffers();

class KPakReader {
public:
    ~KPakReader() { Close(); }

    int Open(const std::string& nativePath, int pakIndex);
    void Close();
    int PakIndex() const { return m_nPakIndex; }

    int FindElemIndex(uint32_t id) const;
    bool FindElemById(uint32_t id, XPackElemFileRef& ref);
    int ReadElem(XPackElemFileRef& ref, void* buffer, unsigned int count);
    void* GetElemBuffer(XPackElemFileRef& ref);
    SPRHEAD* GetSprHeader(XPackElemFileRef& ref, SPROFFS*& offsets);
    SPRFRAME* GetSprFrame(SPRHEAD* header, int frame);
    bool IsSprByFrame(int elemIndex) const;

private:
    CacheBuffer DecodeElem(int elemIndex);
    bool ReadBlock(void* dst, uint32_t decodedSize, uint32_t method, uint64_t offset, uint32_t storedSize);
    bool ReadRaw(void* dst, uint64_t offset, uint32_t length);
    int SlotFor(XPackElemFileRef& ref);
    // Where a frame of a sprite stored frame by frame starts, counted from
    // the end of its frame table; false when an earlier table entry cannot
    // be read.  h: the header, read by the caller.
    bool FrameStart(const SPRHEAD* header, const sprformat::Header& h, int frame, uint64_t* start);

    KAloneFile m_File;
    uint32_t m_uFileSize = 0;
    int m_nPakIndex = -1;
    std::vector<Entry> m_Entries;
    std::vector<uint32_t> m_Ids;  // the entries' ids, in the same order
    // The frame starts of the elements read frame by frame, summed once from
    // their frame tables (at most kMaxFrameStarts kept in all).
    std::unordered_map<uint32_t, std::vector<uint64_t>> m_FrameStarts;
    size_t m_nFrameStartsKept = 0;
};

// Reads the package list of a section of an ini file from disk: the folder
// ("Path") and the package names of keys "0" to "49" in key order (empty or
// over-long values left out).  False when the file or "Path" is missing.
bool ReadPackageSection(const char* iniFile, const char* section, std::string& path,
                        std::vector<std::string>& names);

}  // namespace kpak

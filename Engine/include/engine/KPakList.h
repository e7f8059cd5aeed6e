// Package files: large archives whose elements are found by the name id of
// their package path, stored plainly or NRV2B-compressed, and read through
// one element cache that any thread may use.
//
// Package file (little-endian): "PACK", element count, index offset, data
// offset, 16 reserved bytes; the index holds count entries of 16 bytes
// sorted by id: id, data offset, decoded size, stored size (low 24 bits)
// with storage flags (high 8 bits: 0 plain, 0x01 or 0x20 NRV2B, 0x1m a
// sprite stored frame by frame with method m for each frame).
#pragma once

#include <cstdint>

#include "engine/KSprHead.h"

// The handle of one element.
struct XPackElemFileRef {
    int32_t nElemId = 0;      // 0: none
    int32_t nPakIndex = -1;   // package in the list; -1: none
    int32_t nElemIndex = -1;  // entry within that package's index
    int32_t nCacheIndex = -1; // cache slot last used (a hint)
    int32_t nOffset = 0;      // read position in the decoded element
    int32_t nSize = 0;        // decoded size
};
static_assert(sizeof(XPackElemFileRef) == 24);

namespace kpak {
class KPakReader;
}

class KPakList {
public:
    static constexpr int kMaxPackages = 50;
    static constexpr int kCacheSlots = 10;
    // The largest decoded element or frame accepted.
    static constexpr uint32_t kMaxElemSize = 64u << 20;

    constexpr KPakList() = default;
    ~KPakList();
    KPakList(const KPakList&) = delete;
    KPakList& operator=(const KPakList&) = delete;

    // Opens the packages named in section (keys "Path", "0" to "49") of an
    // ini file read from disk; gives the number opened.
    int Open(const char* iniFile, const char* section);
    // Closes every package and empties the cache.
    void Close();
    int GetPakCount() const { return m_nPakCount; }

    bool FindElemFile(const char* name, XPackElemFileRef& ref);
    bool FindElemFileById(uint32_t id, XPackElemFileRef& ref);
    // Copies from the read position; bytes copied.
    int ElemFileRead(XPackElemFileRef& ref, void* buffer, unsigned int count);
    // The whole decoded element in a new block that the caller frees with
    // free(); null on failure.
    void* GetElemFileBuffer(XPackElemFileRef& ref);
    SPRHEAD* GetSprHeader(XPackElemFileRef& ref, SPROFFS*& offsets);
    SPRFRAME* GetSprFrame(int pakIndex, SPRHEAD* header, int frame);

    // The package element id: the name id with A-Z folded to a-z.
    static uint32_t FileNameToId(const char* name);

private:
    kpak::KPakReader* m_pPaks[kMaxPackages] = {};
    int m_nPakCount = 0;
};

extern KPakList* g_pPakList;

// KPakList::Open on the global list; 0 when an argument is null.
int g_LoadPackageFiles(const char* iniFile, const char* section);
void g_ClearPackageFiles();
// Records a mode word (initially 1) that nothing consults.
void g_SetPakFileMode(int mode);

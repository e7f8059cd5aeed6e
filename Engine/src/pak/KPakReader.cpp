/*
 * Opens a package, checks its header and index, and serves elements out of it, whole or as sprite
 * frames. A lookup fills a reference; ReadElem and GetElemBuffer take that reference through
 * SlotFor, which finds the element in the shared cache or has DecodeElem read and unpack it.
 * Sprite headers and frames bypass the cache slots and go to the caller as malloc'd buffers. Reads
 * of element data end in ReadRaw, where the range check against the file size sits. The
 * packed-bytes buffer and the cache are shared by all readers, so callers hold the cache lock
 * throughout.
 */
#include "KPakReader.h"

#include <ucl/ucl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/KDebug.h"
#include "engine/KSprFormat.h"
#include "platform/ByteReader.h"

namespace kpak {

namespace {

constexpr uint32_t kHeaderSize = 32;
// Frame starts kept for all sprite elements of one package.
constexpr size_t kMaxFrameStarts = size_t{1} << 20;

bool UclReady() {
    static const bool ok = ucl_init() == UCL_E_OK;
    return ok;
}

// The packed bytes of the block being decoded.  Every read runs under the
// cache lock, so one buffer serves them all; it is kept between reads (no
// allocation, no zeroing, no fresh pages per element) up to kKeepPacked.
constexpr uint32_t kKeepPacked = 256u << 10;
std::unique_ptr<unsigned char[]> g_packed;
uint32_t g_packedSize = 0;

// The result belongs to g_packed or, above kKeepPacked, to once, so the caller keeps once alive
// while using the bytes and does not hold them past the next call. A first need of 10,000 bytes
// allocates 20,000; a need of 200 KB allocates the 256 KB limit.
unsigned char* PackedBuffer(uint32_t size, std::unique_ptr<unsigned char[]>& once) {
    if (size > kKeepPacked) {
        once.reset(new (std::nothrow) unsigned char[size]);
        return once.get();
    }
    if (size > g_packedSize) {
        // Twice the need (up to kKeepPacked), so that it grows a few times
        // only.  Not value-initialised: the bytes are read in before use.
        const uint32_t grown = std::min(kKeepPacked, size * 2);
        g_packed.reset(new (std::nothrow) unsigned char[grown]);
        g_packedSize = g_packed ? grown : 0;
    }
    return g_packed.get();
}

}  // namespace

void FreeReadBuffers() {
    g_packed.reset();
    g_packedSize = 0;
}

// Returns 1 with the whole index in memory, or 0 with the reader closed again. m_Entries is filled
// last, so a failed open has put nothing in the cache for Close to remove.
int KPakReader::Open(const std::string& nativePath, int pakIndex) {
    Close();
    m_nPakIndex = pakIndex;
    if (!m_File.OpenNative(nativePath.c_str())) {
        Close();
        return 0;
    }
    m_uFileSize = m_File.Size();
    uint8_t head[kHeaderSize];
    if (m_uFileSize <= kHeaderSize || m_File.Read(head, kHeaderSize) != kHeaderSize) {
        g_DebugLog("package[%s]: too short", nativePath.c_str());
        Close();
        return 0;
    }
    plat::ByteReader r(head, sizeof(head));
    char magic[4];
    r.bytes(magic, 4);
    const uint32_t count = r.u32();
    const uint32_t indexOffset = r.u32();
    const uint32_t dataOffset = r.u32();
    // Dividing rather than multiplying count by 16 keeps the test from overflowing, and it bounds
    // the allocation below: 800 bytes from the index to the end of the file allow at most 50
    // entries.
    if (std::memcmp(magic, "PACK", 4) != 0 || count == 0 || indexOffset < kHeaderSize ||
        indexOffset >= m_uFileSize || dataOffset < kHeaderSize || dataOffset >= m_uFileSize ||
        count > (m_uFileSize - indexOffset) / 16) {
        g_DebugLog("package[%s]: bad header", nativePath.c_str());
        Close();
        return 0;
    }
    std::vector<uint8_t> index(static_cast<size_t>(count) * 16);
    if (m_File.Seek(static_cast<int>(indexOffset), 0) != static_cast<int>(indexOffset) ||
        m_File.Read(index.data(), static_cast<unsigned int>(index.size())) != index.size()) {
        g_DebugLog("package[%s]: index unreadable", nativePath.c_str());
        Close();
        return 0;
    }
    plat::ByteReader ir(index);
    m_Entries.resize(count);
    m_Ids.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry& e = m_Entries[i];
        e.id = ir.u32();
        e.offset = ir.u32();
        e.size = ir.u32();
        e.stored = ir.u32();
        // File order is kept, and FindElemIndex's binary search depends on it being ascending by
        // id.
        m_Ids[i] = e.id;
    }
    return 1;
}

void KPakReader::Close() {
    m_FrameStarts.clear();
    m_nFrameStartsKept = 0;
    // Must come before m_nPakIndex is reset, since the slots are found by that number.
    if (!m_Entries.empty()) CacheRemovePak(m_nPakIndex);
    m_Entries.clear();
    m_Entries.shrink_to_fit();
    m_Ids.clear();
    m_Ids.shrink_to_fit();
    m_File.Close();
    m_uFileSize = 0;
    m_nPakIndex = -1;
}

int KPakReader::FindElemIndex(uint32_t id) const {
    // The ids alone, packed together, are what the search touches.
    const uint32_t* ids = m_Ids.data();
    // With ids 10, 20, 30 and a search for 30, mid 1 holds 20, so lo becomes 2 and the next probe
    // hits.
    int lo = 0, hi = static_cast<int>(m_Ids.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const uint32_t v = ids[mid];
        if (v == id) return mid;
        // All ones when the id lies above mid: lo moves to mid + 1, else hi
        // to mid - 1 (masks, as the compiler turns a selection into a branch).
        const int above = -static_cast<int>(v < id);
        lo = (lo & ~above) | ((mid + 1) & above);
        hi = (hi & above) | ((mid - 1) & ~above);
    }
    return -1;
}

bool KPakReader::FindElemById(uint32_t id, XPackElemFileRef& ref) {
    if (id == 0 || m_Entries.empty()) return false;
    const int slot = CacheFind(id, m_nPakIndex, -1);
    if (slot >= 0) {
        const CacheSlot& s = CacheSlotAt(slot);
        ref.nPakIndex = s.pak;
        ref.nElemIndex = s.elem;
        ref.nSize = s.size;
    } else {
        const int i = FindElemIndex(id);
        if (i < 0) return false;
        ref.nPakIndex = m_nPakIndex;
        ref.nElemIndex = i;
        ref.nSize = static_cast<int32_t>(m_Entries[i].size);
    }
    ref.nElemId = static_cast<int32_t>(id);
    // On a miss this is -1: a lookup decodes nothing, and the slot number is only a hint that
    // CacheFind verifies.
    ref.nCacheIndex = slot;
    ref.nOffset = 0;
    return true;
}

bool KPakReader::IsSprByFrame(int elemIndex) const {
    return elemIndex >= 0 && static_cast<size_t>(elemIndex) < m_Entries.size() && m_Entries[elemIndex].ByFrame();
}

bool KPakReader::ReadRaw(void* dst, uint64_t offset, uint32_t length) {
    // The sum is made in 64 bits, so an offset near 4 GB plus a length cannot wrap round to a
    // small value and pass.
    if (!dst || offset + length > m_uFileSize || offset > 0x7FFFFFFFu) return false;
    // One positioned read: no seek, and no copy through the stream's buffer.
    return m_File.ReadAt(offset, dst, length);
}

bool KPakReader::ReadBlock(void* dst, uint32_t decodedSize, uint32_t method, uint64_t offset, uint32_t storedSize) {
    // Method 0 is a plain copy, whose two sizes must agree; 0x01 and 0x20 are both unpacked with
    // NRV2B.
    if (method == 0) {
        if (storedSize != decodedSize) return false;
        return decodedSize == 0 || ReadRaw(dst, offset, storedSize);
    }
    if (method != 0x01 && method != 0x20) return false;
    if (!UclReady() || storedSize == 0) return false;
    std::unique_ptr<unsigned char[]> large;
    unsigned char* packed = PackedBuffer(storedSize, large);
    if (!packed || !ReadRaw(packed, offset, storedSize)) return false;
    // Goes in as the room in dst, which the safe decoder does not exceed, and comes back as the
    // bytes written; a block that unpacks short counts as a failure.
    ucl_uint outLen = decodedSize;
    const int rc = ucl_nrv2b_decompress_safe_8(packed, storedSize, static_cast<unsigned char*>(dst), &outLen, nullptr);
    return rc == UCL_E_OK && outLen == decodedSize;
}

// The caller must already have checked elemIndex. An element of size 0 still gets a non-null
// buffer, since CacheNewBuffer allocates at least one step, so null data means failure.
CacheBuffer KPakReader::DecodeElem(int elemIndex) {
    const Entry& e = m_Entries[elemIndex];
    // A sprite stored frame by frame is read through its frames, never whole.
    if (e.ByFrame() || e.size > KPakList::kMaxElemSize) return {};
    // What cannot be read is refused before anything is allocated for it.
    const uint32_t method = e.Method();
    if ((method != 0 && method != 0x01 && method != 0x20) || (method == 0 && e.StoredSize() != e.size) ||
        uint64_t{e.offset} + e.StoredSize() > m_uFileSize) {
        g_DebugLog("package %d: element %d refused", m_nPakIndex, elemIndex);
        return {};
    }
    const CacheBuffer buf = CacheNewBuffer(e.size);
    if (!buf.data) return {};
    if (!ReadBlock(buf.data, e.size, e.Method(), e.offset, e.StoredSize())) {
        g_DebugLog("package %d: element %d unreadable", m_nPakIndex, elemIndex);
        CacheDropBuffer(buf);
        return {};
    }
    return buf;
}

// The cache slot holding ref's element, decoding it on a miss; -1 when the
// element cannot be had.
int KPakReader::SlotFor(XPackElemFileRef& ref) {
    int slot = CacheFind(static_cast<uint32_t>(ref.nElemId), m_nPakIndex, ref.nCacheIndex);
    if (slot < 0) {
        const int i = ref.nElemIndex;
        // The cast turns a negative index into a huge one, so one comparison covers both ends. The
        // id is compared as well, because the same index can hold another element in another
        // package.
        if (static_cast<size_t>(i) >= m_Entries.size() || m_Entries[i].id != static_cast<uint32_t>(ref.nElemId))
            return -1;
        const CacheBuffer buf = DecodeElem(i);
        if (!buf.data) return -1;
        slot = CacheInsert(buf, m_Entries[i], m_nPakIndex, i);
    }
    ref.nCacheIndex = slot;
    const CacheSlot& s = CacheSlotAt(slot);
    if (s.pak != ref.nPakIndex || s.elem != ref.nElemIndex || s.size != ref.nSize) return -1;
    return slot;
}

// Copies from the cached element at ref.nOffset and moves the offset on. With size 100, offset 90
// and count 20 it copies 10, leaves the offset at 100, and the next call returns 0.
int KPakReader::ReadElem(XPackElemFileRef& ref, void* buffer, unsigned int count) {
    if (!buffer || ref.nElemId == 0 || ref.nElemIndex < 0) return 0;
    const int slot = SlotFor(ref);
    if (slot < 0) return 0;
    const CacheSlot& s = CacheSlotAt(slot);
    if (ref.nOffset < 0) ref.nOffset = 0;
    if (ref.nOffset >= s.size) {
        ref.nOffset = s.size;
        return 0;
    }
    const uint32_t left = static_cast<uint32_t>(s.size - ref.nOffset);
    const uint32_t n = count < left ? count : left;
    std::memcpy(buffer, s.buffer + ref.nOffset, n);
    ref.nOffset += static_cast<int32_t>(n);
    return static_cast<int>(n);
}

void* KPakReader::GetElemBuffer(XPackElemFileRef& ref) {
    if (ref.nElemId == 0 || ref.nElemIndex < 0) return nullptr;
    const int slot = SlotFor(ref);
    if (slot < 0) return nullptr;
    // CacheTake removes the slot and may move another element into its place, so the hint is
    // dropped. The caller now owns the buffer, and a later read of the element decodes it again.
    ref.nCacheIndex = -1;
    return CacheTake(slot);
}

// Gives the caller a buffer to free with std::free. A sprite packed whole comes back complete,
// with offsets pointing at its frame table; one stored frame by frame yields only header, palette
// and table, and offsets stays null, which leaves its frames to GetSprFrame.
SPRHEAD* KPakReader::GetSprHeader(XPackElemFileRef& ref, SPROFFS*& offsets) {
    offsets = nullptr;
    const int i = ref.nElemIndex;
    if (ref.nElemId == 0 || i < 0 || static_cast<size_t>(i) >= m_Entries.size() ||
        m_Entries[i].id != static_cast<uint32_t>(ref.nElemId))
        return nullptr;
    const Entry& e = m_Entries[i];
    sprformat::Header h;
    if (!e.ByFrame()) {
        const CacheBuffer decoded = DecodeElem(i);
        if (!decoded.data) return nullptr;
        if (!sprformat::CheckImage(decoded.data, e.size, &h)) {
            g_DebugLog("package %d: element %d is not a sound sprite", m_nPakIndex, i);
            CacheDropBuffer(decoded);
            return nullptr;
        }
        unsigned char* buf = CacheHandOut(decoded, e.size);
        // Worked out from the buffer after CacheHandOut, whose realloc may move the bytes.
        offsets = reinterpret_cast<SPROFFS*>(buf + sprformat::TableOffset(h));
        sprformat::SetElemIndex(buf, static_cast<uint32_t>(i));
        return reinterpret_cast<SPRHEAD*>(buf);
    }
    uint8_t head[sprformat::kHeaderSize];
    if (!ReadRaw(head, e.offset, sizeof head) || !sprformat::ReadHeader(head, sizeof head, &h)) return nullptr;
    const size_t tableEnd = sprformat::DataOffset(h);
    auto* buf = static_cast<unsigned char*>(std::malloc(tableEnd));
    if (!buf) return nullptr;
    std::memcpy(buf, head, sizeof head);
    if (!ReadRaw(buf + sizeof head, uint64_t{e.offset} + sizeof head, static_cast<uint32_t>(tableEnd - sizeof head))) {
        std::free(buf);
        return nullptr;
    }
    // The stored frames must fit in the package.
    uint64_t total = uint64_t{e.offset} + tableEnd;
    // In this layout an entry's offset field holds the frame's stored size, not a position, so
    // adding them up gives the end of the last frame.
    for (int f = 0; f < h.frames; ++f) {
        sprformat::FrameEntry fe;
        sprformat::ReadFrameEntry(buf, tableEnd, h, f, &fe);
        total += fe.offset;
    }
    if (total > m_uFileSize) {
        g_DebugLog("package %d: element %d has a bad frame table", m_nPakIndex, i);
        std::free(buf);
        return nullptr;
    }
    sprformat::SetElemIndex(buf, static_cast<uint32_t>(i));
    return reinterpret_cast<SPRHEAD*>(buf);
}

// Stored sizes of 100, 50 and 70 give starts 0, 100 and 150. The sums are kept under the element
// index, so later frames need only a lookup.
bool KPakReader::FrameStart(const SPRHEAD* header, const sprformat::Header& h, int frame, uint64_t* start) {
    const size_t tableEnd = sprformat::DataOffset(h);
    auto it = m_FrameStarts.find(h.elemIndex);
    if (it == m_FrameStarts.end()) {
        // Each frame starts where the frames before it end: summed once,
        // reading a sprite frame by frame stays linear.
        if (m_nFrameStartsKept + h.frames > kMaxFrameStarts) {
            m_FrameStarts.clear();
            m_nFrameStartsKept = 0;
        }
        std::vector<uint64_t> starts;
        starts.reserve(h.frames);
        uint64_t pos = 0;
        sprformat::FrameEntry fe;
        for (int k = 0; k < h.frames; ++k) {
            // Pushed before the entry itself is read, as a start depends on the earlier entries
            // only. The list may end up shorter than h.frames, hence the size check below.
            starts.push_back(pos);
            if (!sprformat::ReadFrameEntry(header, tableEnd, h, k, &fe)) break;
            pos += fe.offset;
        }
        m_nFrameStartsKept += starts.size();
        it = m_FrameStarts.emplace(h.elemIndex, std::move(starts)).first;
    }
    if (frame < 0 || static_cast<size_t>(frame) >= it->second.size()) return false;
    *start = it->second[static_cast<size_t>(frame)];
    return true;
}

SPRFRAME* KPakReader::GetSprFrame(SPRHEAD* header, int frame) {
    sprformat::Header h;
    if (!header || !sprformat::ReadHeader(header, sprformat::kHeaderSize, &h)) return nullptr;
    // The header image holds the header, the palette and the frame table.
    const size_t tableEnd = sprformat::DataOffset(h);
    if (frame < 0 || frame >= h.frames || h.elemIndex >= m_Entries.size()) return nullptr;
    const Entry& e = m_Entries[h.elemIndex];
    if (!e.ByFrame()) return nullptr;
    // Drops the frame-by-frame bit: 0x11 becomes 1 and 0x10 becomes 0.
    const uint32_t method = e.Method() & 0x0F;
    if (method > 1) return nullptr;
    uint64_t start = 0;
    if (!FrameStart(header, h, frame, &start)) return nullptr;
    const uint64_t pos = uint64_t{e.offset} + tableEnd + start;
    sprformat::FrameEntry fe;
    if (!sprformat::ReadFrameEntry(header, tableEnd, h, frame, &fe)) return nullptr;
    const uint32_t stored = fe.offset;
    const int64_t length = sprformat::StoredFrameSize(fe.length);
    if (length < static_cast<int64_t>(sizeof(SPRFRAME)) || length > KPakList::kMaxElemSize) return nullptr;
    auto* buf = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (!buf) return nullptr;
    // Each frame chooses for itself: a raw one is read as it lies, with length as its byte count,
    // and the others go by the element's method.
    const bool ok = sprformat::StoredRaw(fe.length) ? ReadRaw(buf, pos, static_cast<uint32_t>(length))
                                                    : ReadBlock(buf, static_cast<uint32_t>(length), method, pos, stored);
    if (!ok) {
        g_DebugLog("package %d: element %u frame %d unreadable", m_nPakIndex, h.elemIndex, frame);
        std::free(buf);
        return nullptr;
    }
    return reinterpret_cast<SPRFRAME*>(buf);
}

}  // namespace kpak

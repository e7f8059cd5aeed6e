/*
 * Turns the bytes of a region file into plain records. KRegionFile::Parse checks the section table
 * and keeps only offsets into the caller's buffer. Section then hands out a bounded reader for one
 * section, which goes by value to the matching Parse...Section function to fill the caller's
 * containers. Those functions share no state and can run in any order, but the buffer must outlive
 * the KRegionFile and its readers.
 */
#include "map/KRegionFile.h"

#include <cstdio>
#include <cstring>

#include "engine/KDebug.h"
#include "engine/KScopedFile.h"

namespace map {

namespace {

// Two clamped values differ by at most 2^29, so a product of two such differences is at most 2^58.
int32_t ClampCoord(int32_t v) {
    return v < -kSceneCoordLimit ? -kSceneCoordLimit : (v > kSceneCoordLimit ? kSceneCoordLimit : v);
}

const char* LogName(const char* name) { return name ? name : "region file"; }

// Reads a name of length n into out (terminated) when it is short enough,
// else skips it; false when the bytes are not there.
bool ReadName(plat::ByteReader& r, size_t n, char* out, size_t outSize) {
    // Terminated before anything is read, so a skipped or cut name reads as an empty string.
    if (out && outSize) out[0] = '\0';
    // A name that is too long still has its bytes passed over, so the next record starts at the
    // right place and the caller keeps the record with an empty name.
    if (n > kMaxNameBytes || !out) return r.skip(n);
    const size_t keep = n < outSize ? n : outSize - 1;
    if (!r.bytes(out, keep)) return false;
    out[keep] = '\0';
    return r.skip(n - keep);
}

}  // namespace

// Starts from a blank object, so after a refusal every section is absent. A single bad section
// does not fail the file: it is logged, left absent, and the result is still true.
bool KRegionFile::Parse(const uint8_t* data, size_t size, const char* nameForLog) {
    *this = KRegionFile{};
    plat::ByteReader r(data, size);
    const uint32_t count = r.u32();
    if (!r.ok()) {
        g_DebugLog("%s: no section count", LogName(nameForLog));
        return false;
    }
    if (count > kRegionMaxSections) {
        g_DebugLog("%s: %u sections, at most %u are read", LogName(nameForLog), count, kRegionMaxSections);
        return false;
    }
    // With 6 entries the table ends at 4 + 8 * 6 = 52, and section offsets count from there.
    const uint64_t tableEnd = 4ull + 8ull * count;
    if (tableEnd > size) {
        g_DebugLog("%s: section table of %u entries does not fit %zu bytes", LogName(nameForLog), count, size);
        return false;
    }
    data_ = data;
    size_ = size;
    count_ = count;
    // A file with fewer than six entries leaves the remaining lengths at 0, which HasSection
    // reports as absent.
    for (uint32_t i = 0; i < count && i < kRegionSectionsRead; ++i) {
        const uint64_t off = r.u32();
        const uint64_t len = r.u32();
        if (len == 0) continue;
        // Added in 64 bits, so an offset near 2^32 cannot wrap round to a small start.
        const uint64_t start = tableEnd + off;
        // The start is tested first, which keeps size - start from going below zero. With a table
        // end of 52, offset 2048 and length 100 the section starts at 2100 and the file needs 2200
        // bytes.
        if (start > size || len > size - start) {
            g_DebugLog("%s: section %u (offset %llu, length %llu) lies outside the file", LogName(nameForLog), i,
                       static_cast<unsigned long long>(off), static_cast<unsigned long long>(len));
            continue;
        }
        start_[i] = static_cast<size_t>(start);
        length_[i] = static_cast<size_t>(len);
    }
    return true;
}

bool KRegionFile::HasSection(int index) const {
    return index >= 0 && index < kRegionSectionsRead && length_[index] != 0;
}

plat::ByteReader KRegionFile::Section(int index) const {
    if (!HasSection(index)) return plat::ByteReader(nullptr, 0);
    return plat::ByteReader(data_ + start_[index], length_[index]);
}

// An empty file counts as read and gives true with no bytes; on every failure out is left empty.
bool ReadGameFile(const char* name, std::vector<uint8_t>* out) {
    out->clear();
    KScopedFile f;
    if (!f.Open(name)) return false;
    const unsigned int size = f.Size();
    // Tested before the resize, so the reported size cannot cause an allocation above the limit.
    if (size > kRegionFileMaxBytes) {
        g_DebugLog("%s: %u bytes, too large to read", name, size);
        return false;
    }
    out->resize(size);
    if (size && f.Read(out->data(), size) != size) {
        g_DebugLog("%s: short read", name);
        out->clear();
        return false;
    }
    return true;
}

// The row names the folder and the column the file: rx 5, ry 12 and leaf "Region_C.dat" give
// "<mapPath>\v_012\005_Region_C.dat". On failure out, if there is one, holds an empty string.
bool RegionFileName(char* out, size_t size, const char* mapPath, int rx, int ry, const char* leaf) {
    if (!out || size == 0) return false;
    out[0] = '\0';
    if (!mapPath || !*mapPath || rx < 0 || ry < 0) return false;
    const int n = std::snprintf(out, size, "%s\\v_%03d\\%03d_%s", mapPath, ry, rx, leaf ? leaf : "");
    // snprintf returns the length without the terminator, so n equal to size already means a cut
    // name.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool ParseNpcSection(plat::ByteReader r, std::vector<KRegionNpcRecord>* out) {
    out->clear();
    // An absent section is a valid empty list; 1 to 11 bytes are a cut head.
    if (r.size() < 12) return r.size() == 0;
    uint32_t count = r.u32();
    r.skip(8);
    // Each record takes at least its fixed part: a count above what the
    // section can hold is cut to that, never trusted for an allocation.
    const size_t fit = r.remaining() / kNpcRecordBytes;
    bool sound = true;
    if (count > fit) {
        g_DebugLog("region NPC section: %u records claimed, room for %zu", count, fit);
        count = static_cast<uint32_t>(fit);
        sound = false;
    }
    out->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        KRegionNpcRecord rec;
        // The fixed part is read through its own 60-byte reader, while r moves on to the name,
        // which is skipped and not stored.
        plat::ByteReader f = r.take(kNpcRecordBytes);
        rec.templateId = f.u32();
        rec.x = f.i32();
        rec.y = f.i32();
        f.skip(38);
        rec.dir = f.i16();
        f.skip(2);
        rec.kind = f.u8();
        f.skip(3);
        const uint16_t nameLen = f.u16();
        if (!f.ok() || !r.skip(nameLen)) {
            g_DebugLog("region NPC section: record %u is cut", i);
            return false;
        }
        // The loop ends at the first cut record, so this number is also the position in out.
        rec.index = static_cast<int>(i);
        out->push_back(rec);
    }
    return sound;
}

// Works like ParseNpcSection with a 24-byte fixed part, in which the state comes before the
// coordinates.
bool ParseObjectSection(plat::ByteReader r, std::vector<KRegionObjRecord>* out) {
    out->clear();
    if (r.size() < 12) return r.size() == 0;
    uint32_t count = r.u32();
    r.skip(8);
    const size_t fit = r.remaining() / kObjRecordBytes;
    bool sound = true;
    if (count > fit) {
        g_DebugLog("region object section: %u records claimed, room for %zu", count, fit);
        count = static_cast<uint32_t>(fit);
        sound = false;
    }
    out->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        KRegionObjRecord rec;
        plat::ByteReader f = r.take(kObjRecordBytes);
        rec.templateId = f.u32();
        rec.state = f.i16();
        f.skip(2);
        rec.x = f.i32();
        rec.y = f.i32();
        f.skip(4);
        rec.dir = f.i8();
        f.skip(1);
        const uint16_t nameLen = f.u16();
        if (!f.ok() || !r.skip(nameLen)) {
            g_DebugLog("region object section: record %u is cut", i);
            return false;
        }
        rec.index = static_cast<int>(i);
        out->push_back(rec);
    }
    return sound;
}

bool ParseObstacleSection(plat::ByteReader r, uint32_t words[16][32]) {
    std::memset(words, 0, sizeof(uint32_t) * 16 * 32);
    if (r.size() < kObstacleSectionBytes) {
        // An absent section gives false without a log line, and bytes beyond 2048 are ignored.
        if (r.size()) g_DebugLog("region obstacle section: %zu bytes, 2048 needed", r.size());
        return false;
    }
    // Cell x is the outer loop because the file stores whole x columns: cell (2, 5) is word 2 * 32
    // + 5 = 69, at byte 276.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 32; ++y) words[x][y] = r.u32();
    return r.ok();
}

bool ParseGroundSection(plat::ByteReader r, std::vector<KGroundTile>* tiles, std::vector<KGroundObject>* objects) {
    tiles->clear();
    objects->clear();
    if (r.size() == 0) return true;
    const uint64_t n = r.u32();
    const uint64_t m = r.u32();
    const uint64_t end = r.u32();
    if (!r.ok()) {
        g_DebugLog("region ground section: head is cut");
        return false;
    }
    // The tile data must hold at least the N fixed parts and at most N names
    // of 128 bytes, and must end inside the section.
    if (end < 12 + 8 * n || end - 12 - 8 * n > 128 * n || end > r.size()) {
        g_DebugLog("region ground section: tile data end %llu does not match %llu tiles in %zu bytes",
                   static_cast<unsigned long long>(end), static_cast<unsigned long long>(n), r.size());
        return false;
    }
    bool sound = true;
    // Limited to the tile data, so a wrong name length cannot run on into the ground objects.
    plat::ByteReader t = r.sub(12, static_cast<size_t>(end - 12));
    tiles->reserve(static_cast<size_t>(n));
    for (uint64_t i = 0; i < n; ++i) {
        KGroundTile tile;
        tile.cellX = t.u16();
        tile.halfCellY = t.u16();
        tile.frame = t.i16();
        const uint16_t len = t.u16();
        if (!t.ok() || !ReadName(t, len, tile.name, sizeof tile.name)) {
            g_DebugLog("region ground section: tile %llu is cut", static_cast<unsigned long long>(i));
            sound = false;
            break;
        }
        tiles->push_back(tile);
    }
    // Starts at the end given in the head, not where tile reading stopped, so the objects are
    // still read after a cut tile.
    plat::ByteReader o = r.sub(static_cast<size_t>(end), r.size() - static_cast<size_t>(end));
    uint64_t fit = o.size() / kGroundObjectBytes;
    if (m > fit) {
        g_DebugLog("region ground section: %llu ground objects claimed, room for %llu",
                   static_cast<unsigned long long>(m), static_cast<unsigned long long>(fit));
        sound = false;
    } else {
        fit = m;
    }
    objects->reserve(static_cast<size_t>(fit));
    for (uint64_t i = 0; i < fit; ++i) {
        KGroundObject g;
        g.x = o.i32();
        g.y = o.i32();
        o.bytes(g.name, 128);
        // A name that fills all 128 bytes loses its last one to the terminator.
        g.name[127] = '\0';
        g.width = o.u16();
        g.height = o.u16();
        g.frame = o.i16();
        o.u8();  // the kind byte on file is replaced: every own object is 4
        g.kind = 4;
        g.layer = o.u8();
        g.order = o.i16();
        if (!o.ok()) break;
        objects->push_back(g);
    }
    return sound;
}

bool ParseScenerySection(plat::ByteReader r, KSceneryHeader* head, std::vector<KSceneryRecord>* records,
                         std::vector<KLightRecord>* lights) {
    *head = KSceneryHeader{};
    records->clear();
    lights->clear();
    if (r.size() == 0) return true;
    // Filled locally and copied to head only on success, so a refused section leaves the caller's
    // header zeroed.
    KSceneryHeader h;
    h.count = r.u32();
    h.walls = r.u16();
    h.lines = r.u16();
    h.points = r.u16();
    h.high = r.u16();
    h.unused = r.u16();
    h.lights = r.u16();
    // Summed in 64 bits because count * 228 can exceed 32. Two records and one light need 16 + 456
    // + 28 = 500 bytes.
    const uint64_t need = 16ull + uint64_t{h.count} * kSceneryRecordBytes + uint64_t{h.lights} * kLightRecordBytes;
    if (!r.ok() || need > r.size()) {
        g_DebugLog("region scenery section: %zu bytes, counts need %llu", r.size(),
                   static_cast<unsigned long long>(need));
        return false;
    }
    // The sum may be below count, the rest being the "others" group. The test also keeps count -
    // high, used below, from wrapping.
    if (uint64_t{h.walls} + h.lines + h.points + h.high > h.count) {
        g_DebugLog("region scenery section: group counts exceed %u records", h.count);
        return false;
    }
    records->resize(h.count);
    for (uint32_t i = 0; i < h.count; ++i) {
        KSceneryRecord& s = (*records)[i];
        s.flags = r.u32();
        for (auto& p : s.p) {
            p.x = ClampCoord(r.i32());
            p.y = ClampCoord(r.i32());
            p.h = ClampCoord(r.i32());
        }
        s.srcWidth = r.i16();
        s.srcHeight = r.i16();
        r.bytes(s.name, 128);
        s.name[127] = '\0';
        s.animStamp = r.u32();
        s.frame = r.i16();
        s.frameCount = r.i16();
        s.interval = r.i16();
        s.unused194 = r.i16();
        s.draw.x = ClampCoord(r.i32());
        s.draw.y = ClampCoord(r.i32());
        s.draw.h = ClampCoord(r.i32());
        s.endX = ClampCoord(r.i32());
        s.endY = ClampCoord(r.i32());
        s.unused216 = r.i32();
        s.key1 = r.f32();
        s.key2 = r.f32();
    }
    lights->resize(h.lights);
    for (auto& l : *lights) r.bytes(l.raw, sizeof l.raw);
    if (!r.ok()) {  // cannot happen after the length check; kept as a guard
        records->clear();
        lights->clear();
        return false;
    }
    // High scenery keeps its cached image id and store position where the
    // base-line end is; a measured animation starts again.
    for (uint32_t i = h.count - h.high; i < h.count; ++i) {
        KSceneryRecord& s = (*records)[i];
        s.endX = 0;
        s.endY = -1;
        if (s.interval != 0) s.interval = 1;
    }
    *head = h;
    return true;
}

}  // namespace map

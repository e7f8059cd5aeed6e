// Region files ("Region_C.dat", one a region, in the map's folder under
// "v_<ry>\<rx>_Region_C.dat", numbers written with at least three digits).
//
// Format (all numbers little-endian):
//   offset 0       uint32 section count n (at most 100)
//   offset 4       n entries {uint32 offset, uint32 length}; offsets count
//                  from the end of the table (4 + 8 n); length 0 = absent
//   4 + 8 n ...    section data
// Sections: 0 obstacle grid (2048 bytes: 16 x 32 uint32 words, word index
// cell x * 32 + cell y; low 4 bits barrier kind, bits 4-7 shape), 1 unused,
// 2 client-side NPCs, 3 client-side ground objects, 4 ground tiles and ground
// objects, 5 scenery and lights.  Only the first six entries are read.
//
// Section 2: {uint32 count, 8 unused bytes}, then per record 60 bytes
//   {uint32 template, int32 x, int32 y, 38 unused, int16 direction,
//    2 unused, uint8 kind, 3 unused, uint16 name length L} and L name bytes.
// Section 3: {uint32 count, 8 unused bytes}, then per record 24 bytes
//   {uint32 template, int16 state, 2 unused, int32 x, int32 y, 4 unused,
//    int8 direction, 1 unused, uint16 name length L} and L name bytes.
// Section 4: {uint32 tile count N, uint32 object count M, uint32 end E of the
//   tile data from the section start}; N tiles {uint16 cell x, uint16
//   half-cell y, uint16 frame, uint16 name length L, L name bytes} up to E,
//   then M ground objects of 146 bytes (see KGroundObject).
// Section 5: 16-byte head {uint32 scenery count, uint16 walls, uint16 lines,
//   uint16 points, uint16 high, uint16 unused, uint16 lights}, scenery count
//   records of 228 bytes (points, lines, walls, others, high last), then
//   light count records of 28 bytes.
//
// Every reader here works on the whole file in memory through
// plat::ByteReader: a table or section that does not fit the file is
// refused (absent), a record list is read as far as its records are whole,
// and each refusal leaves one debug-log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteReader.h"

namespace map {

constexpr uint32_t kRegionMaxSections = 100;
constexpr int kRegionSectionsRead = 6;
constexpr size_t kObstacleSectionBytes = 2048;
constexpr size_t kNpcRecordBytes = 60;
constexpr size_t kObjRecordBytes = 24;
constexpr size_t kGroundObjectBytes = 146;
constexpr size_t kSceneryRecordBytes = 228;
constexpr size_t kLightRecordBytes = 28;
constexpr size_t kMaxNameBytes = 127;  // names of 128 bytes or more are skipped
// Files above this size are refused before they are read.
constexpr size_t kRegionFileMaxBytes = 64u << 20;

enum KRegionSection { SEC_OBSTACLE = 0, SEC_UNUSED = 1, SEC_NPC = 2, SEC_OBJECT = 3, SEC_GROUND = 4, SEC_SCENERY = 5 };

// The container: a view of the section data inside the file bytes.
class KRegionFile {
public:
    // Checks the count and the table; false (and a debug line) for a file
    // whose table does not fit or whose count is above 100.  Sections that
    // lie outside the file are absent.
    bool Parse(const uint8_t* data, size_t size, const char* nameForLog = nullptr);
    uint32_t SectionCount() const { return count_; }
    // A bounded reader over a section; an empty, failed-free reader of size 0
    // when the section is absent.
    plat::ByteReader Section(int index) const;
    bool HasSection(int index) const;

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint32_t count_ = 0;
    size_t start_[kRegionSectionsRead] = {};
    size_t length_[kRegionSectionsRead] = {};
};

// Reads a whole game file (loose or packed) into bytes; false when it is
// missing or larger than kRegionFileMaxBytes.
bool ReadGameFile(const char* name, std::vector<uint8_t>* out);
// "<mapPath>\v_<ry>\<rx>_<leaf>"; false when it does not fit size.
bool RegionFileName(char* out, size_t size, const char* mapPath, int rx, int ry, const char* leaf);

struct KRegionNpcRecord {
    uint32_t templateId = 0;
    int32_t x = 0, y = 0;
    int16_t dir = 0;
    uint8_t kind = 0;
    int index = 0;  // record number in the section
};
struct KRegionObjRecord {
    uint32_t templateId = 0;
    int16_t state = 0;
    int32_t x = 0, y = 0;
    int8_t dir = 0;
    int index = 0;
};

// Section 2 and 3 (and the stand-alone object file): the records that are
// whole; false when the head is short or a record was cut (the records
// before it are still given).
bool ParseNpcSection(plat::ByteReader r, std::vector<KRegionNpcRecord>* out);
bool ParseObjectSection(plat::ByteReader r, std::vector<KRegionObjRecord>* out);

// Section 0: the 16 x 32 words [cell x][cell y]; false (words zeroed) when
// the section is shorter than 2048 bytes.
bool ParseObstacleSection(plat::ByteReader r, uint32_t words[16][32]);

// Ground tile and ground object of section 4.
struct KGroundTile {
    uint16_t cellX = 0, halfCellY = 0;
    int16_t frame = 0;
    char name[128] = {};
};
struct KGroundObject {
    int32_t x = 0, y = 0;
    char name[128] = {};
    uint16_t width = 0, height = 0;
    int16_t frame = 0;
    uint8_t kind = 4;  // 4 own; 0..8 the direction code of a merged copy
    uint8_t layer = 0;
    int16_t order = 0;
};
bool ParseGroundSection(plat::ByteReader r, std::vector<KGroundTile>* tiles, std::vector<KGroundObject>* objects);

// Scenery record of section 5 (228 bytes on file).
struct KScenePoint3 {
    int32_t x = 0, y = 0, h = 0;
};
struct KSceneryRecord {
    uint32_t flags = 0;
    KScenePoint3 p[4];  // P1..P4
    int16_t srcWidth = 0, srcHeight = 0;
    char name[128] = {};
    uint32_t animStamp = 0;
    int16_t frame = 0, frameCount = 0, interval = 0, unused194 = 0;
    KScenePoint3 draw;     // draw point / base-line start
    int32_t endX = 0, endY = 0;  // base-line end; high scenery: cached id, position
    int32_t unused216 = 0;
    float key1 = 0, key2 = 0;
};
struct KSceneryHeader {
    uint32_t count = 0;
    uint16_t walls = 0, lines = 0, points = 0, high = 0, unused = 0, lights = 0;
};
struct KLightRecord {
    uint8_t raw[kLightRecordBytes] = {};
};
// Scenery coordinates are kept within +-2^28 map units (a map is at most
// 2^25 units across): the drawing tree's products of coordinate
// differences then always fit 64 bits.
constexpr int32_t kSceneCoordLimit = 1 << 28;
// False (header zeroed, nothing kept) when the section is shorter than its
// counts ask or the group counts exceed the record count.
bool ParseScenerySection(plat::ByteReader r, KSceneryHeader* head, std::vector<KSceneryRecord>* records,
                         std::vector<KLightRecord>* lights);

}  // namespace map

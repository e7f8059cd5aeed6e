// Builds region files (the format of KRegionFile.h) for tests, benchmarks,
// fuzz seeds and the tools that make small sample maps.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "map/KRegionFile.h"
#include "platform/ByteReader.h"

namespace map {

// Collects region content through its Set and Add calls and joins it into file bytes in Build.
// Obstacles, scenery and raw bytes go straight into their section slot, while NPCs, objects, tiles
// and ground objects gather in separate buffers that get their heads, with the final counts, only
// in Build. Build therefore comes after the calls whose content it should hold, and it replaces
// raw bytes of sections 2, 3 or 4 when records were added for them.
class KRegionFileWriter {
public:
    KRegionFileWriter() : sections_(6) {}

    // Section 0 from words [cell x][cell y].
    void SetObstacles(const uint32_t words[16][32]) {
        plat::ByteWriter w;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 32; ++y) w.u32(words[x][y]);
        sections_[SEC_OBSTACLE] = w.buffer();
    }
    void AddNpc(uint32_t templateId, int32_t x, int32_t y, int16_t dir, uint8_t kind, const std::string& name = "npc") {
        plat::ByteWriter& w = npc_;
        // The fields before the name add up to kNpcRecordBytes: 12 + 38 + 2 + 2 + 1 + 3 + 2 = 60.
        // The zero runs must match the skips in ParseNpcSection.
        w.u32(templateId).i32(x).i32(y).zeros(38).i16(dir).zeros(2).u8(kind).zeros(3);
        w.u16(static_cast<uint16_t>(name.size())).str(name);
        ++npcCount_;
    }
    void AddObject(uint32_t templateId, int16_t state, int32_t x, int32_t y, int8_t dir,
                   const std::string& name = "obj") {
        plat::ByteWriter& w = obj_;
        w.u32(templateId).i16(state).zeros(2).i32(x).i32(y).zeros(4).i8(dir).zeros(1);
        w.u16(static_cast<uint16_t>(name.size())).str(name);
        ++objCount_;
    }
    void AddTile(uint16_t cellX, uint16_t halfCellY, uint16_t frame, const std::string& name) {
        // Tiles and ground objects have separate buffers, so their calls may be mixed although the
        // file wants the tiles first.
        tiles_.u16(cellX).u16(halfCellY).u16(frame).u16(static_cast<uint16_t>(name.size())).str(name);
        ++tileCount_;
    }
    void AddGroundObject(int32_t x, int32_t y, const std::string& name, uint16_t width, uint16_t height,
                         int16_t frame = 0, uint8_t layer = 0, int16_t order = 0) {
        // The kind byte is written as 0, since ParseGroundSection puts 4 in its place.
        ground_.i32(x).i32(y).fixedString(name, 128).u16(width).u16(height).i16(frame).u8(0).u8(layer).i16(order);
        ++groundCount_;
    }
    // Scenery records are given in file order: points, lines, walls,
    // others, high last; the counts are the header's.
    void SetScenery(const std::vector<KSceneryRecord>& recs, uint16_t walls, uint16_t lines, uint16_t points,
                    uint16_t high, int lightCount = 0) {
        plat::ByteWriter w;
        // The group counts are written as given, without a check against recs; ParseScenerySection
        // refuses a section whose groups add up to more than its records.
        w.u32(static_cast<uint32_t>(recs.size())).u16(walls).u16(lines).u16(points).u16(high).u16(0);
        w.u16(static_cast<uint16_t>(lightCount));
        for (const auto& s : recs) {
            w.u32(s.flags);
            for (const auto& p : s.p) w.i32(p.x).i32(p.y).i32(p.h);
            w.i16(s.srcWidth).i16(s.srcHeight).fixedString(s.name, 128);
            w.u32(s.animStamp).i16(s.frame).i16(s.frameCount).i16(s.interval).i16(s.unused194);
            w.i32(s.draw.x).i32(s.draw.y).i32(s.draw.h).i32(s.endX).i32(s.endY).i32(s.unused216);
            w.f32(s.key1).f32(s.key2);
        }
        w.zeros(static_cast<size_t>(lightCount) * kLightRecordBytes);
        sections_[SEC_SCENERY] = w.buffer();
    }
    // Replaces a section's bytes as they stand (for malformed files).
    void SetRaw(int section, std::vector<uint8_t> bytes) {
        // Setting section 9 grows the list to ten, and the slots between stay empty and so absent.
        if (section >= static_cast<int>(sections_.size())) sections_.resize(section + 1);
        sections_[section] = std::move(bytes);
    }
    // Number of table entries written (at least the sections given).
    void SetTableEntries(uint32_t n) { entries_ = n; }

    std::vector<uint8_t> Build() {
        if (npcCount_) {
            plat::ByteWriter w;
            w.u32(npcCount_).zeros(8).bytes(npc_.buffer().data(), npc_.size());
            sections_[SEC_NPC] = w.buffer();
        }
        if (objCount_) {
            plat::ByteWriter w;
            w.u32(objCount_).zeros(8).bytes(obj_.buffer().data(), obj_.size());
            sections_[SEC_OBJECT] = w.buffer();
        }
        if (tileCount_ || groundCount_) {
            plat::ByteWriter w;
            // The third number is where the tile data ends, counted from the section start, hence
            // the 12 bytes of the head.
            w.u32(tileCount_).u32(groundCount_).u32(static_cast<uint32_t>(12 + tiles_.size()));
            w.bytes(tiles_.buffer().data(), tiles_.size()).bytes(ground_.buffer().data(), ground_.size());
            sections_[SEC_GROUND] = w.buffer();
        }
        uint32_t n = entries_ ? entries_ : static_cast<uint32_t>(sections_.size());
        // A requested number below the section count is raised to it, so no section loses its
        // table entry.
        if (n < sections_.size()) n = static_cast<uint32_t>(sections_.size());
        plat::ByteWriter out;
        out.u32(n);
        uint32_t offset = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t len = i < sections_.size() ? static_cast<uint32_t>(sections_[i].size()) : 0;
            // Offsets count from the table end: sections of 2048 and 100 bytes get 0 and 2048.
            // Absent ones get offset 0 and do not move the running offset.
            out.u32(len ? offset : 0).u32(len);
            offset += len;
        }
        // Must follow the table's order without padding, or the offsets above would no longer fit.
        for (const auto& s : sections_) out.bytes(s.data(), s.size());
        return out.buffer();
    }

private:
    std::vector<std::vector<uint8_t>> sections_;
    plat::ByteWriter npc_, obj_, tiles_, ground_;
    uint32_t npcCount_ = 0, objCount_ = 0, tileCount_ = 0, groundCount_ = 0;
    uint32_t entries_ = 0;
};

}  // namespace map

// Region files: the container, the section readers, and files that are short
// or lie about their sizes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "map/KRegionFile.h"
#include "map/KRegionFileWriter.h"
#include "platform/ByteReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a bare container: the u32 count, the given offset and length pairs, then zero bytes. The
// count is not compared with entries.size(), so a test can claim more sections than it lists.
// Table(101, {}, 101 * 8) relies on this: its zero bytes serve as the 101 empty entries.
Bytes Table(uint32_t count, const std::vector<std::pair<uint32_t, uint32_t>>& entries, size_t dataBytes) {
    plat::ByteWriter w;
    w.u32(count);
    for (auto [off, len] : entries) w.u32(off).u32(len);
    w.zeros(dataBytes);
    return w.buffer();
}

TEST(RegionFile, ContainerFindsSectionsAfterTheTable) {
    map::KRegionFileWriter w;
    w.AddNpc(42, 600, 1200, 3, 3, "guard");
    w.AddObject(7, 1, 610, 1210, 16);
    Bytes file = w.Build();
    map::KRegionFile f;
    ASSERT_TRUE(f.Parse(file.data(), file.size()));
    // Two sections were filled, yet the writer emits a table of six. An unfilled section is an
    // entry without data, so Section() answers with an empty reader instead of failing.
    EXPECT_EQ(f.SectionCount(), 6u);
    EXPECT_TRUE(f.HasSection(map::SEC_NPC));
    EXPECT_TRUE(f.HasSection(map::SEC_OBJECT));
    EXPECT_FALSE(f.HasSection(map::SEC_OBSTACLE));
    EXPECT_EQ(f.Section(map::SEC_OBSTACLE).size(), 0u);

    std::vector<map::KRegionNpcRecord> npcs;
    ASSERT_TRUE(map::ParseNpcSection(f.Section(map::SEC_NPC), &npcs));
    ASSERT_EQ(npcs.size(), 1u);
    EXPECT_EQ(npcs[0].templateId, 42u);
    EXPECT_EQ(npcs[0].x, 600);
    EXPECT_EQ(npcs[0].y, 1200);
    EXPECT_EQ(npcs[0].dir, 3);
    EXPECT_EQ(npcs[0].kind, 3);
    std::vector<map::KRegionObjRecord> objs;
    ASSERT_TRUE(map::ParseObjectSection(f.Section(map::SEC_OBJECT), &objs));
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0].templateId, 7u);
    EXPECT_EQ(objs[0].state, 1);
    EXPECT_EQ(objs[0].x, 610);
    EXPECT_EQ(objs[0].dir, 16);
}

TEST(RegionFile, TableSizesAndCounts) {
    map::KRegionFile f;
    // Six empty entries fill exactly 52 bytes: accepted; one byte less is not.
    Bytes six = Table(6, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0);
    ASSERT_EQ(six.size(), 52u);
    EXPECT_TRUE(f.Parse(six.data(), six.size()));
    EXPECT_FALSE(f.Parse(six.data(), 51));
    // 101 sections are refused, 100 are read.
    Bytes many = Table(101, {}, 101 * 8);
    // The 101 * 8 zero bytes are a complete table, so the refusal can only come from the count and
    // not from a short file.
    EXPECT_FALSE(f.Parse(many.data(), many.size()));
    Bytes hundred = Table(100, {}, 100 * 8);
    EXPECT_TRUE(f.Parse(hundred.data(), hundred.size()));
    // Empty and too short files.
    EXPECT_FALSE(f.Parse(nullptr, 0));
    // Three bytes cannot even hold the u32 count.
    EXPECT_FALSE(f.Parse(six.data(), 3));
}

TEST(RegionFile, OffsetsCountFromTheEndOfALongerTable) {
    // Ten entries: sections 0..5 are read, 6..9 skipped, data after 4 + 80.
    plat::ByteWriter w;
    w.u32(10);
    w.u32(0).u32(0);   // 0
    w.u32(0).u32(0);   // 1
    w.u32(0).u32(12);  // 2: NPC head only
    // Entries 6 to 9 claim 999999 bytes, far beyond the end of the file. Parse still has to
    // succeed, which shows that entries after the sixth are not checked either.
    for (int i = 3; i < 10; ++i) w.u32(0).u32(i >= 6 ? 999999 : 0);
    w.u32(0).u32(0).u32(0);  // the NPC section: count 0
    Bytes file = w.buffer();
    map::KRegionFile f;
    ASSERT_TRUE(f.Parse(file.data(), file.size()));
    plat::ByteReader npc = f.Section(map::SEC_NPC);
    EXPECT_EQ(npc.size(), 12u);
    // The base is 4 + 10 * 8 = 84. A base fixed for six entries would be 52, which is still inside
    // this table. The equal pointers also show that a section is a view into the caller's bytes,
    // so the file buffer must outlive every reader taken from it.
    EXPECT_EQ(npc.data(), file.data() + 84);
}

TEST(RegionFile, SectionsOutsideTheFileAreAbsent) {
    struct Case {
        uint32_t offset, length;
    };
    // The data area is 16 bytes. The first lie is too long and the second starts past the end. The
    // last two wrap when added in 32 bits: 0xFFFFFFF0 + 0x20 gives 0x10, exactly the 16 bytes
    // available, and 4 + 0xFFFFFFFF gives 3. A bounds check on a 32-bit sum would accept both.
    const Case lies[] = {{0, 1000}, {200, 4}, {0xFFFFFFF0u, 0x20}, {4, 0xFFFFFFFFu}};
    for (const Case& c : lies) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        // Entry 2 is the NPC section and takes the lie. Entry 3, the object section, has 4 bytes
        // that fit. A bad entry costs only its own section and does not fail the whole Parse.
        Bytes file = Table(6, {{0, 0}, {0, 0}, {c.offset, c.length}, {0, 4}, {0, 0}, {0, 0}}, 16);
        map::KRegionFile f;
        ASSERT_TRUE(f.Parse(file.data(), file.size()));
        EXPECT_FALSE(f.HasSection(map::SEC_NPC));
        EXPECT_TRUE(f.HasSection(map::SEC_OBJECT));  // the sound one is still there
    }
}

TEST(RegionFile, RecordListsAreReadAsFarAsTheyAreWhole) {
    map::KRegionFileWriter w;
    w.AddNpc(1, 10, 20, 0, 0, "a");
    w.AddNpc(2, 30, 40, 0, 0, std::string(200, 'n'));  // a long name is skipped, not read
    w.AddNpc(3, 50, 60, 0, 0, "c");
    Bytes file = w.Build();
    map::KRegionFile f;
    ASSERT_TRUE(f.Parse(file.data(), file.size()));
    plat::ByteReader sec = f.Section(map::SEC_NPC);
    std::vector<map::KRegionNpcRecord> npcs;
    ASSERT_TRUE(map::ParseNpcSection(sec, &npcs));
    ASSERT_EQ(npcs.size(), 3u);
    // Template 3 at index 2 can only be read if the step over the 200-letter name landed exactly
    // on the next record.
    EXPECT_EQ(npcs[2].templateId, 3u);
    EXPECT_EQ(npcs[2].index, 2);

    // A count that lies is cut to the records that fit.
    Bytes lying(sec.data(), sec.data() + sec.size());
    // The record count is the first u32 of the section. A false result here means the list is
    // incomplete, not that it is empty: the three whole records are still handed out.
    plat::StoreLE32(lying.data(), 0x40000000u);
    EXPECT_FALSE(map::ParseNpcSection(plat::ByteReader(lying), &npcs));
    EXPECT_EQ(npcs.size(), 3u);
    // A record cut in its name ends the list after the whole ones.
    Bytes cut(sec.data(), sec.data() + sec.size() - 1);
    // The count still says 3, but the missing last byte belongs to the third record, so only two
    // are whole.
    EXPECT_FALSE(map::ParseNpcSection(plat::ByteReader(cut), &npcs));
    EXPECT_EQ(npcs.size(), 2u);
    // Sections below their head size hold nothing.
    EXPECT_FALSE(map::ParseNpcSection(plat::ByteReader(lying.data(), 11), &npcs));
    EXPECT_TRUE(npcs.empty());
    std::vector<map::KRegionObjRecord> objs;
    EXPECT_FALSE(map::ParseObjectSection(plat::ByteReader(lying.data(), 5), &objs));
    EXPECT_TRUE(objs.empty());
}

TEST(RegionFile, ObstacleGridWordsAreCellXMajor) {
    uint32_t words[16][32] = {};
    // The cell is off the diagonal on purpose: if the writer or the reader swapped the indexes,
    // the value would not come back at [3][7]. The second cell is the last word of the grid, 15 *
    // 32 + 31 = 511 of 0 to 511.
    words[3][7] = 0x21;
    words[15][31] = 0x04;
    map::KRegionFileWriter w;
    w.SetObstacles(words);
    Bytes file = w.Build();
    map::KRegionFile f;
    ASSERT_TRUE(f.Parse(file.data(), file.size()));
    // Left uninitialised, so the 0 expected at [7][3] has to be written by the parser.
    uint32_t out[16][32];
    ASSERT_TRUE(map::ParseObstacleSection(f.Section(map::SEC_OBSTACLE), out));
    EXPECT_EQ(out[3][7], 0x21u);
    EXPECT_EQ(out[15][31], 0x04u);
    EXPECT_EQ(out[7][3], 0u);
    // A short grid leaves every word 0.
    plat::ByteReader sec = f.Section(map::SEC_OBSTACLE);
    // A whole grid is 16 * 32 * 4 = 2048 bytes. The array still holds 0x21 from the good parse, so
    // reading 0 afterwards proves that a failure wipes it.
    EXPECT_FALSE(map::ParseObstacleSection(plat::ByteReader(sec.data(), 2047), out));
    EXPECT_EQ(out[3][7], 0u);
}

TEST(RegionFile, GroundSectionChecksItsTileDataEnd) {
    map::KRegionFileWriter w;
    w.AddTile(1, 2, 3, "\\spr\\ground.spr");
    w.AddGroundObject(100, 200, "\\spr\\rock.spr", 64, 32, 1, 2, 3);
    Bytes file = w.Build();
    map::KRegionFile f;
    ASSERT_TRUE(f.Parse(file.data(), file.size()));
    plat::ByteReader sec = f.Section(map::SEC_GROUND);
    std::vector<map::KGroundTile> tiles;
    std::vector<map::KGroundObject> objs;
    ASSERT_TRUE(map::ParseGroundSection(sec, &tiles, &objs));
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].cellX, 1);
    EXPECT_EQ(tiles[0].halfCellY, 2);
    EXPECT_STREQ(tiles[0].name, "\\spr\\ground.spr");
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0].kind, 4);  // own objects are kind 4 whatever the file says
    EXPECT_EQ(objs[0].height, 32);
    EXPECT_EQ(objs[0].layer, 2);
    EXPECT_EQ(objs[0].order, 3);

    Bytes bad(sec.data(), sec.data() + sec.size());
    // The u32 at offset 8 is where the tile data ends, counted from the start of the section. 0
    // and 11 fall inside the 12-byte head, 12 + 7 leaves a broken tile record, and the last two
    // lie past the end of the section.
    for (uint32_t end : {0u, 11u, 12u + 7u, 0xFFFFFFFFu, static_cast<uint32_t>(bad.size() + 1)}) {
        SCOPED_TRACE(end);
        plat::StoreLE32(bad.data() + 8, end);
        EXPECT_FALSE(map::ParseGroundSection(plat::ByteReader(bad), &tiles, &objs));
        // Both lists were filled by the good parse above. A wrong end leaves no way to tell where
        // the objects start, so nothing is kept, unlike a wrong object count.
        EXPECT_TRUE(tiles.empty());
        EXPECT_TRUE(objs.empty());
    }
    // More objects claimed than bytes: the whole ones are kept.
    Bytes more(sec.data(), sec.data() + sec.size());
    // The object count sits at offset 4, between the tile count and the tile data end.
    plat::StoreLE32(more.data() + 4, 1000000);
    EXPECT_FALSE(map::ParseGroundSection(plat::ByteReader(more), &tiles, &objs));
    EXPECT_EQ(objs.size(), 1u);
}

TEST(RegionFile, ScenerySectionNeedsRoomForItsCounts) {
    std::vector<map::KSceneryRecord> recs(3);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(recs[i].name, sizeof recs[i].name, "s%d", i);
        recs[i].draw = {10 * i, 20 * i, 0};
        recs[i].interval = i == 2 ? 5 : 0;
        recs[i].endX = 77;
    }
    map::KRegionFileWriter w;
    // The group counts alone decide what a record is. The records lie in group order, so the point
    // takes recs[0], the line recs[1] and the high one recs[2].
    w.SetScenery(recs, 0, 1, 1, 1, 2);  // one point, one line, one high; two lights
    Bytes file = w.Build();
    map::KRegionFile f;
    ASSERT_TRUE(f.Parse(file.data(), file.size()));
    map::KSceneryHeader h;
    std::vector<map::KSceneryRecord> out;
    std::vector<map::KLightRecord> lights;
    plat::ByteReader sec = f.Section(map::SEC_SCENERY);
    ASSERT_TRUE(map::ParseScenerySection(sec, &h, &out, &lights));
    EXPECT_EQ(h.count, 3u);
    EXPECT_EQ(lights.size(), 2u);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_STREQ(out[1].name, "s1");
    EXPECT_EQ(out[1].endX, 77);
    // The high record's cached id and position start empty, its animation unmeasured.
    EXPECT_EQ(out[2].endX, 0);
    EXPECT_EQ(out[2].endY, -1);
    EXPECT_EQ(out[2].interval, 1);

    // Coordinates far outside any map are kept within the scenery range.
    std::vector<map::KSceneryRecord> wild(1);
    // The limit applies to each coordinate by itself, in draw and in the points p alike: the
    // extremes are pulled to the limit, while -5 passes unchanged.
    wild[0].draw = {INT32_MIN, INT32_MAX, 0};
    wild[0].p[2] = {INT32_MAX, -5, INT32_MIN};
    map::KRegionFileWriter ww;
    ww.SetScenery(wild, 0, 0, 1, 0);
    Bytes wildFile = ww.Build();
    map::KRegionFile wf;
    ASSERT_TRUE(wf.Parse(wildFile.data(), wildFile.size()));
    ASSERT_TRUE(map::ParseScenerySection(wf.Section(map::SEC_SCENERY), &h, &out, &lights));
    EXPECT_EQ(out[0].draw.x, -map::kSceneCoordLimit);
    EXPECT_EQ(out[0].draw.y, map::kSceneCoordLimit);
    EXPECT_EQ(out[0].p[2].y, -5);
    EXPECT_EQ(out[0].p[2].h, -map::kSceneCoordLimit);

    // One missing byte empties the header as well as the records. There is no partial result here
    // as there is for the NPC list.
    Bytes shortSec(sec.data(), sec.data() + sec.size() - 1);
    EXPECT_FALSE(map::ParseScenerySection(plat::ByteReader(shortSec), &h, &out, &lights));
    EXPECT_EQ(h.count, 0u);
    EXPECT_TRUE(out.empty());
    Bytes groups(sec.data(), sec.data() + sec.size());
    plat::StoreLE16(groups.data() + 4, 60000);  // more walls than records
    EXPECT_FALSE(map::ParseScenerySection(plat::ByteReader(groups), &h, &out, &lights));
    Bytes huge(sec.data(), sec.data() + sec.size());
    plat::StoreLE32(huge.data(), 0xFFFFFFFFu);
    EXPECT_FALSE(map::ParseScenerySection(plat::ByteReader(huge), &h, &out, &lights));
}

TEST(RegionFile, FileNamesOfRegions) {
    char name[80];
    // The y number names the folder and the x number starts the file name, each padded to three
    // digits: (12, 7) becomes v_007 and 012_.
    ASSERT_TRUE(map::RegionFileName(name, sizeof name, "\\maps\\town", 12, 7, "Region_C.dat"));
    EXPECT_STREQ(name, "\\maps\\town\\v_007\\012_Region_C.dat");
    EXPECT_FALSE(map::RegionFileName(name, sizeof name, "", 1, 1, "Region_C.dat"));
    EXPECT_FALSE(map::RegionFileName(name, sizeof name, "\\maps\\x", -1, 1, "Region_C.dat"));
    // Ten bytes cannot hold the path. The buffer still had the good name in it and is emptied, so
    // a caller never sees a cut path.
    EXPECT_FALSE(map::RegionFileName(name, 10, "\\maps\\town", 12, 7, "Region_C.dat"));
    EXPECT_STREQ(name, "");
}

}  // namespace

// The sprite format module: headers, frame tables, whole images and frames,
// the one parser every sprite reader goes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/KSprFormat.h"
#include "engine/KSprite.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A frame of width x height with rows given as {count, alpha} runs (alpha
// runs followed by count index bytes).
Bytes Frame(uint16_t width, uint16_t height, const Bytes& runs) {
    // The offsets are fixed at 1 and 2, different from each other so that a reader which swaps
    // them is caught.
    plat::ByteWriter w;
    w.u16(width).u16(height).u16(1).u16(2);
    w.bytes(runs.data(), runs.size());
    return w.buffer();
}

// A whole sprite image with the given frames (table offsets back to back,
// unless offsets are given).
Bytes Image(const std::vector<Bytes>& frames, uint16_t colours = 2, std::vector<uint32_t> offsets = {}) {
    sprformat::Header h;
    h.width = 4;
    h.height = 2;
    h.centerX = 1;
    h.centerY = 1;
    h.frames = static_cast<uint16_t>(frames.size());
    h.colours = colours;
    h.directions = 1;
    h.interval = 3;
    plat::ByteWriter w;
    sprformat::WriteHeader(w, h);
    // The palette takes three bytes a colour and stays zero, as these tests look at the structure
    // and not at the colours.
    w.zeros(size_t{colours} * 3);
    uint32_t at = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // An offset given by the caller replaces the running one, which lets a test write a table
        // entry that does not match the data. Two frames of 20 bytes normally get offsets 0 and
        // 20.
        w.u32(i < offsets.size() ? offsets[i] : at).u32(static_cast<uint32_t>(frames[i].size()));
        at += static_cast<uint32_t>(frames[i].size());
    }
    for (const Bytes& f : frames) w.bytes(f.data(), f.size());
    return w.buffer();
}

// Row 0 is two pixels of alpha 1 with indices 7 and 8, then two clear ones; row 1 is four pixels
// of alpha 1. With the header that makes 8 + 12 = 20 bytes.
const Bytes kGoodFrame = Frame(4, 2, {2, 1, 7, 8, 2, 0, 4, 1, 1, 2, 3, 4});

TEST(SpriteFormat, HeadersRoundTripAndHostileOnesAreRefused) {
    const Bytes image = Image({kGoodFrame});
    sprformat::Header h;
    ASSERT_TRUE(sprformat::ReadHeader(image.data(), image.size(), &h));
    EXPECT_EQ(h.width, 4);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.frames, 1);
    EXPECT_EQ(h.colours, 2);
    EXPECT_EQ(h.interval, 3);
    // The palette follows the 32-byte header with 2 * 3 = 6 bytes, and each frame then adds a
    // table entry of 8.
    EXPECT_EQ(sprformat::TableOffset(h), 32u + 6);
    EXPECT_EQ(sprformat::DataOffset(h), 32u + 6 + 8);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes badMagic = image;
    badMagic[3] = 'X';
    Bytes manyColours = image;
    // One more than the 256 entries a one-byte index can reach.
    plat::StoreLE16(manyColours.data() + 14, 257);
    const Case bad[] = {
        {"empty", {}},
        {"31 bytes", Bytes(image.begin(), image.begin() + 31)},
        {"magic", badMagic},
        {"257 colours", manyColours},
    };
    for (const Case& c : bad) EXPECT_FALSE(sprformat::ReadHeader(c.bytes.data(), c.bytes.size(), &h)) << c.name;

    // The origin a package reader records comes back through the header.
    Bytes stamped = image;
    sprformat::SetOrigin(stamped.data(), 0xFFFF, 77);
    ASSERT_TRUE(sprformat::ReadHeader(stamped.data(), stamped.size(), &h));
    EXPECT_EQ(h.pakIndex, 0xFFFF);
    EXPECT_EQ(h.elemIndex, 77u);
    // The header stores 0xFFFF in an unsigned field, and the SPRHEAD accessor reads the same bits
    // back as -1.
    EXPECT_EQ(SprHeaderPakIndex(reinterpret_cast<const SPRHEAD*>(stamped.data())), -1);
    EXPECT_EQ(SprHeaderElemIndex(reinterpret_cast<const SPRHEAD*>(stamped.data())), 77);
}

TEST(SpriteFormat, WholeImagesAndTheirFrameTables) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
    };
    // These two frames make 32 + 6 + 16 + 40 = 94 bytes, with the table at 38 to 53, so the cuts
    // below at 34 and 50 fall in the palette and in the table. In "offset wraps", 0xFFFFFFF8 + 20
    // comes to 12 in 32 bits, which would look like a place inside the data unless the bound is
    // checked without wrapping.
    const Bytes good = Image({kGoodFrame, kGoodFrame});
    const Case cases[] = {
        {"two frames", good, true},
        {"no frames", Image({}), true},
        {"cut in the last frame", Bytes(good.begin(), good.end() - 1), false},
        {"cut in the table", Bytes(good.begin(), good.begin() + 32 + 6 + 12), false},
        {"cut in the palette", Bytes(good.begin(), good.begin() + 34), false},
        {"offset past the data", Image({kGoodFrame}, 2, {1}), false},
        {"offset wraps", Image({kGoodFrame}, 2, {0xFFFFFFF8u}), false},
    };
    for (const Case& c : cases) {
        sprformat::Header h;
        EXPECT_EQ(sprformat::CheckImage(c.bytes.data(), c.bytes.size(), &h), c.ok) << c.name;
    }

    sprformat::Header h;
    ASSERT_TRUE(sprformat::CheckImage(good.data(), good.size(), &h));
    sprformat::FrameEntry e;
    ASSERT_TRUE(sprformat::ReadFrameEntry(good.data(), good.size(), h, 1, &e));
    EXPECT_EQ(e.offset, kGoodFrame.size());
    EXPECT_EQ(e.length, kGoodFrame.size());
    EXPECT_FALSE(sprformat::ReadFrameEntry(good.data(), good.size(), h, 2, &e));
    EXPECT_FALSE(sprformat::ReadFrameEntry(good.data(), good.size(), h, -1, &e));
    // Entry 1 takes bytes 8 to 15 of the table, so with only 12 present it has its offset but not
    // its length.
    EXPECT_FALSE(sprformat::ReadFrameEntry(good.data(), sprformat::TableOffset(h) + 12, h, 1, &e));

    // Frames stored frame by frame: a negative length field means stored raw.
    EXPECT_EQ(sprformat::StoredFrameSize(100), 100u);
    // The field is unsigned, so -100 arrives as 4294967196; the size is its magnitude and the sign
    // only tells how the frame is stored.
    EXPECT_EQ(sprformat::StoredFrameSize(static_cast<uint32_t>(-100)), 100u);
    EXPECT_TRUE(sprformat::StoredRaw(static_cast<uint32_t>(-100)));
    EXPECT_FALSE(sprformat::StoredRaw(100));

    // The sprite loader takes exactly the images the module accepts.
    for (const Case& c : cases) {
        KSprite s;
        EXPECT_EQ(s.LoadFromMemory(c.bytes.data(), c.bytes.size()), c.ok ? 1 : 0) << c.name;
    }
}

TEST(SpriteFormat, FramesAreCheckedRunByRun) {
    struct Case {
        const char* name;
        Bytes frame;
        bool ok;
    };
    // A height of 0 is valid because there are no rows to fill, whereas "header only" declares two
    // rows and has no runs. "index bytes cut" promises four indices and brings three.
    const Case cases[] = {
        {"good", kGoodFrame, true},
        {"no rows", Frame(4, 0, {}), true},
        {"empty run", Frame(4, 1, {0, 0, 4, 0}), false},
        {"run crosses the row end", Frame(4, 1, {3, 0, 2, 0}), false},
        {"index bytes cut", Frame(4, 1, {4, 1, 1, 2, 3}), false},
        {"row missing", Frame(4, 2, {4, 0}), false},
        {"header only", Bytes(kGoodFrame.begin(), kGoodFrame.begin() + 8), false},
        {"header cut", Bytes(kGoodFrame.begin(), kGoodFrame.begin() + 7), false},
    };
    for (const Case& c : cases) {
        // Both entry points are run on the same cases, so neither can accept a frame the other
        // refuses here.
        EXPECT_EQ(sprformat::ValidateFrame(c.frame.data(), c.frame.size()), c.ok) << c.name;
        EXPECT_EQ(SprValidateFrame(c.frame.data(), c.frame.size()), c.ok) << c.name;
    }
    EXPECT_FALSE(sprformat::ValidateFrame(nullptr, 100));
    sprformat::FrameHeader fh;
    ASSERT_TRUE(sprformat::ReadFrameHeader(kGoodFrame.data(), kGoodFrame.size(), &fh));
    EXPECT_EQ(fh.width, 4);
    EXPECT_EQ(fh.height, 2);
    EXPECT_EQ(fh.offsetX, 1);
    EXPECT_EQ(fh.offsetY, 2);
    // Seven bytes are one short of the frame header, even though the buffer behind the pointer is
    // longer: the given length decides.
    EXPECT_FALSE(sprformat::ReadFrameHeader(kGoodFrame.data(), 7, &fh));
}

}  // namespace

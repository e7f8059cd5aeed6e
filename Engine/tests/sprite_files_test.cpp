/*
 * Takes sprites through their whole life: KSpriteMaker encodes small pictures, the result is
 * saved, and KSprite and a second maker load it back from a loose file, a package or memory. The
 * FrameBytes overloads bring frames from the reader and the maker into one form, so that they can
 * be compared byte for byte. Other tests look at the encoder's runs, the cache, and images with a
 * few bytes patched that the loaders must refuse. The fixture supplies files and packages as well
 * as a 64 x 32 canvas for the drawing checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas_fixture.h"
#include "engine/KBitmap.h"
#include "engine/KSprite.h"
#include "support/PakFixture.h"

namespace {
// A missing frame gives an empty vector, so two missing frames would compare equal; the tests
// check the frame counts as well.
std::vector<uint8_t> FrameBytes(const KSprite& s, int n) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.GetFrame(n));
    return p ? std::vector<uint8_t>(p, p + s.GetFrameLength(n)) : std::vector<uint8_t>{};
}
std::vector<uint8_t> FrameBytes(const KSpriteMaker& m, int n) {
    const KSprNode* node = m.GetFrame(n);
    return node ? std::vector<uint8_t>(node->GetBytes(), node->GetBytes() + node->m_nLength) : std::vector<uint8_t>{};
}

// An 8-bit picture of w x h with a palette of `colors` entries.
KBitmap Picture(int w, int h, int colors, int seed) {
    // Indices are taken modulo `colors`, so each pixel has a palette entry. The seed shifts the
    // pattern to make pictures differ.
    KBitmap b;
    b.Init(w, h, colors);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.PutPixel(x, y, (x * 7 + y * 3 + seed) % colors);
    // The third field is red: entry 2 is {6, 10, 14}, and the round trip below expects Red to be
    // 14.
    for (int i = 0; i < colors; ++i) b.GetPal32()[i] = KPAL32{uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 7), 0};
    return b;
}
}  // namespace

class SpriteFiles : public PakFixture {
protected:
    CanvasEnv env{false, 64, 32};
};

TEST_F(SpriteFiles, EncoderFileReaderRoundTrip) {
    KSpriteMaker maker;
    KBitmap a = Picture(9, 6, 16, 1);
    a.PutPixel(0, 0, 15);  // the key: pixel (0, 0)
    // With column 0 all key colour, the encoder can trim it: 8 of the 9 columns remain and the
    // first lies at x = 1, as the OffsetX and Width checks expect.
    for (int y = 0; y < 6; ++y) a.PutPixel(0, y, 15);
    ASSERT_EQ(maker.AddFrame(&a, 1), 1);
    KBitmap colour = Picture(12, 5, 8, 2), alpha;
    alpha.Init(12, 5, 256);
    // Only columns 2 to 9 of rows 1 to 4 are covered. The alpha wraps at 256, 80 at x = 2 and 280
    // - 256 = 24 at x = 7, but is never 0 inside that box.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) alpha.PutPixel(x, y, (x >= 2 && x < 10 && y >= 1) ? (x * 40) & 255 : 0);
    ASSERT_EQ(maker.AddAlphaFrame(&colour, &alpha), 1);
    EXPECT_EQ(maker.GetFrames(), 2);
    EXPECT_EQ(maker.GetWidth(), 12);  // widened to the largest bitmap
    EXPECT_EQ(maker.GetHeight(), 6);
    EXPECT_EQ(maker.GetColors(), 16);
    maker.SetCenter(4, 5);
    maker.SetDirections(8);
    maker.SetInterval(3);
    // A later frame with more colours than the first is refused.
    KBitmap many = Picture(4, 4, 64, 0);
    // The first frame fixed the palette at 16 colours; this one has 64. The refusal must also
    // leave the two existing frames in place.
    EXPECT_EQ(maker.AddFrame(&many, 0), 0);
    EXPECT_EQ(maker.GetFrames(), 2);

    ASSERT_EQ(maker.Save("spr\\made.spr"), 1);
    const std::vector<SPROFFS> table = maker.MakeOffset();
    ASSERT_EQ(table.size(), 2u);
    // Frame data lies back to back, so the second frame starts where the first ends.
    EXPECT_EQ(table[1].Offset, table[0].Length);

    KSprite s;
    ASSERT_EQ(s.Load("\\spr\\made.spr"), 1);
    EXPECT_EQ(s.GetFrames(), 2);
    EXPECT_EQ(s.GetWidth(), 12);
    EXPECT_EQ(s.GetCenterX(), 4);
    EXPECT_EQ(s.GetCenterY(), 5);
    EXPECT_EQ(s.GetDirections(), 8);
    EXPECT_EQ(s.GetInterval(), 3);
    EXPECT_EQ(s.GetColors(), 16);
    EXPECT_EQ(s.Get24Palette()[2].Red, 14);
    EXPECT_EQ(s.GetPalette()[2], g_RGB(14, 10, 6));
    KSpriteMaker again;
    ASSERT_EQ(again.Load("\\spr\\made.spr"), 1);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(FrameBytes(s, n), FrameBytes(maker, n)) << n;
        EXPECT_EQ(FrameBytes(again, n), FrameBytes(maker, n)) << n;
    }
    // Loading and saving again must give the same bytes, header, palette and table included, not
    // just the same frames.
    EXPECT_EQ(again.SaveToMemory(), maker.SaveToMemory());
    const std::string onDisk = ReadFile("spr/made.spr");
    EXPECT_EQ(std::vector<uint8_t>(onDisk.begin(), onDisk.end()), maker.SaveToMemory());

    // The keyed frame leaves out column 0.
    const SPRFRAME* f0 = s.GetFrame(0);
    EXPECT_EQ(f0->OffsetX, 1);
    EXPECT_EQ(f0->Width, 8);
    // Alpha lookup: the frame's own alpha, 0 outside its rectangle.
    EXPECT_EQ(s.GetPixelAlpha(1, 4, 2), (4 * 40) & 255);
    // The position is given in the whole picture, not in the trimmed frame: x = 2 is the first
    // covered column, with alpha 2 * 40 = 80.
    EXPECT_EQ(s.GetPixelAlpha(1, 2, 1), 80);
    EXPECT_EQ(s.GetPixelAlpha(1, 1, 2), 0);
    EXPECT_EQ(s.GetPixelAlpha(1, 5, 0), 0);
    // Frame 7 does not exist, which reads as alpha 0.
    EXPECT_EQ(s.GetPixelAlpha(7, 5, 2), 0);
    EXPECT_EQ(s.NextFrame(0), 1);
    EXPECT_EQ(s.NextFrame(1), 0);
    EXPECT_EQ(s.GetFrame(2), nullptr);

    // Drawing places the frame by its offsets (and the centre).
    env.Fill(0);
    s.Draw(10, 10, 0);
    // Frame 0 has offset 1, so its first column lands at x = 11. Picture pixel (1, 0) has index (7
    // + 0 + 1) % 16 = 8.
    EXPECT_EQ(env.At(11, 10), s.GetPalette()[a.GetPixel(1, 0)]);
    EXPECT_EQ(env.At(10, 10), 0);
    env.Fill(0);
    s.DrawCenter(10, 10, 0);
    // The centre (4, 5) is subtracted from the draw position, which moves the same pixel to (7,
    // 5).
    EXPECT_EQ(env.At(11 - 4, 10 - 5), s.GetPalette()[a.GetPixel(1, 0)]);
    env.Fill(0);
    s.Draw(0, 0, 5);  // no such frame
    maker.Draw(10, 10, 0);
    EXPECT_EQ(env.At(11, 10), s.GetPalette()[a.GetPixel(1, 0)]);

    EXPECT_EQ(maker.DelFrame(0), 1);
    // After the first deletion the old frame 1 has become frame 0, so index 1 is out of range.
    EXPECT_EQ(maker.DelFrame(1), 0);
    EXPECT_EQ(maker.GetFrames(), 1);
    EXPECT_EQ(FrameBytes(maker, 0), FrameBytes(s, 1));
    maker.Free();
    EXPECT_EQ(maker.GetFrames(), 0);
    EXPECT_EQ(maker.GetDirections(), 1);
    EXPECT_EQ(maker.Save("spr/made.spr/x.spr"), 0);  // cannot be created

    s.Make4444Palette();
    // Each channel keeps its top four bits. Entry 1 holds 3, 5 and 7, all below 16, so it becomes
    // 0.
    EXPECT_EQ(s.GetPalette()[1], 0);
    EXPECT_EQ(s.GetPalette()[10], (4 << 8) | (3 << 4) | 1);  // red 70, green 50, blue 30
    s.Free();
    EXPECT_EQ(s.GetFrames(), 0);
    EXPECT_EQ(s.GetFrame(0), nullptr);
}

TEST_F(SpriteFiles, CodecRuns) {
    KBitmap colour = Picture(300, 1, 4, 0), alpha;
    alpha.Init(300, 1, 256);
    alpha.Clear(77);
    KSpriteCodec codec;
    ASSERT_EQ(codec.Convert(&colour, &alpha), 1);
    const uint8_t* f = codec.GetSprite();
    // The run count is one byte, so 300 equal-alpha pixels must be split into 255 and 45. The
    // first run starts right after the 8-byte frame header, and the second after the first run's
    // two head bytes and 255 indices.
    EXPECT_EQ(f[8], 255);
    EXPECT_EQ(f[9], 77);
    EXPECT_EQ(f[8 + 2 + 255], 45);
    EXPECT_EQ(codec.GetLength(), 8 + 2 + 255 + 2 + 45);
    EXPECT_TRUE(SprValidateFrame(f, static_cast<size_t>(codec.GetLength())));

    alpha.Clear(0);  // nothing covered: a 1 x 1 transparent frame
    ASSERT_EQ(codec.Convert(&colour, &alpha), 1);
    EXPECT_EQ(std::vector<uint8_t>(codec.GetSprite(), codec.GetSprite() + codec.GetLength()),
              (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
    KBitmap none;
    // A bitmap that was never given a size is refused as the alpha source.
    EXPECT_EQ(codec.Convert(&colour, &none), 0);
}

TEST_F(SpriteFiles, PackagesWholeAndFrameByFrame) {
    using paktest::Frame;
    const std::vector<std::vector<uint8_t>> frames = {Frame(3, 2, 1), Frame(5, 1, 2), Frame(2, 4, 3)};
    paktest::PakWriter w;
    w.SpriteByFrame("\\spr\\packed.spr", frames, true);
    w.SpriteByFrame("\\spr\\plain.spr", frames, false);
    w.Plain("\\spr\\whole.spr", paktest::SpriteFile(frames));
    ASSERT_EQ(Load({{"spr.pak", w.Build()}}), 1);
    for (const char* name : {"\\spr\\packed.spr", "\\spr\\plain.spr", "\\spr\\whole.spr"}) {
        KSprite s;
        ASSERT_EQ(s.Load(name), 1) << name;
        ASSERT_EQ(s.GetFrames(), 3);
        EXPECT_EQ(s.GetWidth(), 64);
        // The frames must come back byte for byte whichever of the three ways they were stored.
        for (int n = 0; n < 3; ++n) EXPECT_EQ(FrameBytes(s, n), frames[n]) << name << " " << n;
    }

    // The cache loads by name and keeps what it loaded.
    KSpriteCache cache;
    cache.Init(2);
    KSprite* a = cache.GetSprite("\\spr\\packed.spr");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetFrames(), 3);
    // The same pointer shows that the second request was served from the cache and not loaded
    // again.
    EXPECT_EQ(cache.GetSprite("\\spr\\packed.spr"), a);
    EXPECT_EQ(cache.GetSprite("\\spr\\missing.spr"), nullptr);
    EXPECT_NE(cache.GetSprite("\\spr\\whole.spr"), nullptr);
}

TEST_F(SpriteFiles, HostileFilesAreRefused) {
    using paktest::Frame;
    const std::vector<uint8_t> good = paktest::SpriteFile({Frame(3, 2, 1), Frame(2, 2, 2)});
    KSprite s;
    ASSERT_EQ(s.LoadFromMemory(good.data(), good.size()), 1);
    // Overwrites bytes in a copy of the good image. The copy does not grow, so the patch has to
    // fit inside it.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
        return v;
    };
    // The header takes 32 bytes, the palette 12 and the table 16, 8 for each of two frames. Hence
    // table + 4 is the first frame's length, and frames + 8 the count byte of its first run, just
    // past the frame header.
    const size_t table = 32 + 12, frames = table + 16;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool makerToo = true;  // the builder reads frames in table order, without the offsets
    } cases[] = {
        {"empty", {}},
        {"magic", patched(0, {'S', 'P', 'X'})},
        {"too many colours", patched(14, {0x01, 0x01})},
        {"more frames than the table holds", patched(12, {0x40, 0})},
        {"frame offset past the end", patched(table, {0xFF, 0xFF, 0, 0}), false},
        {"frame length past the end", patched(table + 4, {0xFF, 0, 0, 0})},
        {"frame too short for its header", patched(table + 4, {4, 0, 0, 0})},
        {"run crossing the row", patched(frames + 8, {4})},
        {"zero-length run", patched(frames + 8, {0})},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto& c : cases) {
        KSprite t;
        EXPECT_EQ(t.LoadFromMemory(c.bytes.data(), c.bytes.size()), 0) << c.what;
        // The same bytes are also given to a sprite that is already loaded, so that the check
        // after the loop can show it kept its two frames.
        EXPECT_EQ(s.LoadFromMemory(c.bytes.data(), c.bytes.size()), 0) << c.what;
        KSpriteMaker m;
        if (c.makerToo) {
            EXPECT_EQ(m.LoadFromMemory(c.bytes.data(), c.bytes.size()), 0) << c.what;
        }
    }
    EXPECT_EQ(s.GetFrames(), 2);  // a refused load leaves the sprite as it was

    WriteFile("spr/broken.spr", patched(frames + 8, {4}));
    EXPECT_EQ(s.Load("\\spr\\broken.spr"), 0);
    EXPECT_EQ(s.Load("\\spr\\missing.spr"), 0);
    EXPECT_EQ(s.GetFrames(), 2);
    paktest::PakWriter w;
    // The first frame is sound and the second declares a width of 3 but has a run of only 2. One
    // bad frame must fail the whole load.
    w.SpriteByFrame("\\spr\\bad.spr", {Frame(3, 2, 1), {3, 0, 1, 0, 0, 0, 0, 0, 2, 0}}, false);
    ASSERT_EQ(Load({{"bad.pak", w.Build()}}), 1);
    EXPECT_EQ(s.Load("\\spr\\bad.spr"), 0);
}

// Plain text lines drawn from their composed form give exactly the pixels of
// drawing glyph by glyph: compared with a per-pixel model of the bordered
// glyph drawing over clipping on every side, overlapping cells, colours and
// single- and double-byte text; a line is drawn anew when its text, colour,
// output size or font changes.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "KFont2.h"
#include "PaletteMath.h"
#include "support/ShellFixture.h"

namespace {

constexpr int kCellW = 8;
constexpr int kCellH = 9;

// The glyph runs of byte c: every row a mix of levels 0 to 7 and lengths 1
// to 5, different for each byte and row; a row's last run may run past the
// row end (the drawing cuts it).
std::vector<uint8_t> GlyphRuns(unsigned c) {
    std::vector<uint8_t> runs;
    uint32_t seed = c * 2654435761u + 12345u;
    for (int r = 0; r < kCellH; ++r) {
        int n = 0;
        while (n < kCellW) {
            seed = seed * 1103515245u + 12345u;
            const int len = 1 + int((seed >> 16) % 5);
            const int level = int((seed >> 24) % 8);
            runs.push_back(uint8_t(level << 5 | len));
            n += len;
        }
    }
    return runs;
}

// A font with the glyphs of GlyphRuns for the given bytes (shifted by
// `variant` to make another font of the same bytes).
std::vector<uint8_t> FontFile(const std::string& bytes, unsigned variant = 0) {
    std::vector<uint8_t> data(1, 0);
    std::vector<uint32_t> offsets(256, 0);
    for (unsigned char c : bytes) {
        offsets[c] = uint32_t(data.size());
        const auto runs = GlyphRuns(c + variant);
        data.insert(data.end(), runs.begin(), runs.end());
    }
    plat::ByteWriter f;
    f.str(std::string("ASF\0", 4)).u32(uint32_t(data.size())).u32(256).u16(kCellW).u16(kCellH);
    for (uint32_t o : offsets) f.u32(o);
    f.bytes(data.data(), data.size());
    return f.buffer();
}

// ASCII letters and marks, TCVN3 letters and the bytes of two GBK
// characters; the space and '~' have no glyph.
const std::string kGlyphBytes = "HeroWlfNgiChn0123456789%[]()" "\xB7\xEA\xAC\xB0\xA1\xD6\xD0";

struct Screen {
    int w, h;
    std::vector<uint16_t> px;
};

// The bordered glyph drawing, pixel by pixel: a glyph whose cell the clip
// rectangle cuts on the left or right is left out; rows outside it are.
void ModelText(Screen& s, const RECT& clip, unsigned variant, const std::string& text, int x, int y, int outW,
               uint16_t colour, uint16_t border) {
    const int L = std::max(clip.left, 0), T = std::max(clip.top, 0);
    const int R = std::min(clip.right, s.w), B = std::min(clip.bottom, s.h);
    int advance = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int cx = x + advance;
        advance += i % 2 ? (outW + 1) / 2 : outW / 2;
        if (kGlyphBytes.find(char(c)) == std::string::npos) continue;
        if (cx < L || cx + kCellW > R) continue;
        const auto runs = GlyphRuns(c + variant);
        size_t k = 0;
        for (int r = 0; r < kCellH; ++r) {
            int n = 0;
            while (n < kCellW) {
                const int len = runs[k] & 31, level = runs[k] >> 5;
                ++k;
                for (int j = n; j < n + len && j < kCellW; ++j) {
                    const int py = y + r;
                    if (level && py >= T && py < B) s.px[size_t(py * s.w + cx + j)] = level == 7 ? colour : border;
                }
                n += len;
            }
        }
    }
}

class TextLines : public pictest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WriteFile("font/a.asf", FontFile(kGlyphBytes));
        WriteFile("font/b.asf", FontFile(kGlyphBytes, 1));
        ASSERT_TRUE(shell->LoadFont("\\font\\a.asf", 0, 12));
        font = shell->FontById(12);
        ASSERT_NE(font, nullptr);
        full = {0, 0, kW, kH};
    }
    // A background of different pixels everywhere, so untouched pixels show.
    Screen Background() {
        Screen s{kW, kH, std::vector<uint16_t>(size_t(kW) * kH)};
        for (int i = 0; i < kW * kH; ++i) s.px[size_t(i)] = uint16_t(i * 40503u + 7);
        return s;
    }
    void Put(const Screen& s) {
        int pitch = 0;
        auto* p = static_cast<uint8_t*>(shell->Canvas().LockCanvas(pitch));
        for (int y = 0; y < kH; ++y)
            std::memcpy(p + size_t(y) * pitch, &s.px[size_t(y) * kW], size_t(kW) * 2);
        shell->Canvas().UnlockCanvas();
    }
    Screen Get() {
        Screen s = Background();
        int pitch = 0;
        auto* p = static_cast<uint8_t*>(shell->Canvas().LockCanvas(pitch));
        for (int y = 0; y < kH; ++y)
            std::memcpy(&s.px[size_t(y) * kW], p + size_t(y) * pitch, size_t(kW) * 2);
        shell->Canvas().UnlockCanvas();
        return s;
    }
    // Draws the text on the background and compares the whole canvas with
    // the model; the first differing pixel is reported.
    void Check(const std::string& what, const std::string& text, int x, int y, int outW, uint32_t rgb,
               uint32_t borderRgb, const RECT& clip, unsigned variant = 0) {
        Put(Background());
        shell->Canvas().SetClipRect(&clip);
        font->SetOutputSize(outW, kCellH);
        font->SetBorderColor(borderRgb);
        font->DrawString(text.data(), int(text.size()), x, y, rgb, 0);
        shell->Canvas().SetClipRect(&full);
        Screen want = Background();
        ModelText(want, clip, variant, text, x, y, outW, pictura::PixelOf(rgb), pictura::PixelOf(borderRgb));
        const Screen got = Get();
        for (int i = 0; i < kW * kH; ++i)
            if (got.px[size_t(i)] != want.px[size_t(i)]) {
                ADD_FAILURE() << what << ": pixel (" << i % kW << ", " << i / kW << ") is " << got.px[size_t(i)]
                              << ", drawn glyph by glyph it is " << want.px[size_t(i)];
                return;
            }
    }
    KFont2* font = nullptr;
    RECT full{};
};

TEST_F(TextLines, SamePixelsAsGlyphByGlyphOverClippingAndOverlaps) {
    const std::string tcvn = "Ng\xB7\xEAi Ch\xAC" "i";  // two words in TCVN3
    const std::string gbk = "\xB0\xA1\xD6\xD0" "ab";    // two GBK characters, then bytes without glyphs
    struct Case {
        const char* what;
        std::string text;
        int x, y, outW;
        RECT clip;
        uint32_t rgb, border;
    } cases[] = {
        {"inside, half cells", "Hero", 5, 5, 8, {0, 0, kW, kH}, 0xFFEE00, 0x000000},
        {"odd output width", tcvn, 3, 20, 9, {0, 0, kW, kH}, 0x00FF00, 0x2040FF},
        {"cells side by side", gbk, 0, 0, 16, {0, 0, kW, kH}, 0xFFFFFF, 0x000000},
        {"heavy overlap", "Wolf 12%", 1, 30, 4, {0, 0, kW, kH}, 0xFF00CC, 0x101010},
        {"colour equals border", "Hero", 7, 7, 8, {0, 0, kW, kH}, 0x808080, 0x808080},
        {"exactly canvas wide", "0123456789[]()%", 0, 39, 8, {0, 0, kW, kH}, 0x00FFFF, 0xFF0000},
        {"cut by the canvas left", "Hero", -2, 4, 8, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
        {"cut by the canvas right", "Wolf", 44, 4, 8, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
        {"cut by the clip left", tcvn, 8, 10, 8, {10, 0, kW, kH}, 0xFFFFFF, 0x000000},
        {"cut by the clip right", tcvn, 8, 10, 8, {0, 0, 30, kH}, 0xFFFFFF, 0x000000},
        {"cut at the canvas top", "Hero", 5, -3, 8, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
        {"cut at the clip top", "Hero", 5, 2, 8, {0, 6, kW, kH}, 0xFFEE00, 0x0000FF},
        {"cut at the canvas bottom", gbk, 5, kH - 4, 9, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
        {"cut at the clip bottom", gbk, 5, 20, 9, {0, 0, kW, 25}, 0xFFEE00, 0x0000FF},
        {"cut on all sides", "0123456789012", -3, -2, 8, {2, 3, 40, 8}, 0xFFEE00, 0x0000FF},
        {"above the canvas", "Hero", 5, -20, 8, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
        {"below the canvas", "Hero", 5, kH, 8, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
        {"left of the canvas", "Hero", -40, 5, 8, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
        {"right of the canvas", "Hero", kW, 5, 8, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
        {"no glyph at all", " ~ ~", 5, 5, 8, {0, 0, kW, kH}, 0xFFEE00, 0x0000FF},
    };
    for (const Case& c : cases) {
        // Twice: the line composed on first use, then drawn from the cache.
        Check(c.what, c.text, c.x, c.y, c.outW, c.rgb, c.border, c.clip);
        Check(std::string(c.what) + " (again)", c.text, c.x, c.y, c.outW, c.rgb, c.border, c.clip);
        const int n = int(c.text.size());
        EXPECT_EQ(font->PenX(), c.x + n / 2 * c.outW + n % 2 * (c.outW / 2)) << c.what;
        EXPECT_EQ(font->PenY(), c.y) << c.what;
    }
    EXPECT_GT(font->CachedLines(), 0u);
}

TEST_F(TextLines, ChangedTextsAreDrawnAnew) {
    // A name with its level, its colour, a life percentage, the same line at
    // another output size, and the same bytes in another font, at one place:
    // each draw shows the new state, never the line kept from before.
    const RECT all{0, 0, kW, kH};
    Check("name", "Hero 9", 4, 4, 8, 0xFFFFFF, 0x000000, all);
    Check("level", "Hero 10", 4, 4, 8, 0xFFFFFF, 0x000000, all);
    Check("colour", "Hero 10", 4, 4, 8, 0xFF0000, 0x000000, all);
    Check("border", "Hero 10", 4, 4, 8, 0xFF0000, 0x00FF00, all);
    Check("life", "75%", 4, 4, 8, 0xFFFFFF, 0x000000, all);
    Check("life", "74%", 4, 4, 8, 0xFFFFFF, 0x000000, all);
    Check("output size", "74%", 4, 4, 11, 0xFFFFFF, 0x000000, all);
    ASSERT_TRUE(font->LoadFromFile("\\font\\b.asf"));
    Check("other font", "74%", 4, 4, 11, 0xFFFFFF, 0x000000, all, 1);
}

TEST_F(TextLines, AmongManyKeptLinesEachTextFindsItsOwn) {
    const RECT all{0, 0, kW, kH};
    std::vector<std::string> texts;
    for (size_t i = 0; i < 600; ++i)
        texts.push_back({kGlyphBytes[i % 35], kGlyphBytes[i / 35 % 35], 'e', kGlyphBytes[i * 7 % 30]});
    font->SetOutputSize(8, kCellH);
    for (const std::string& t : texts) font->DrawString(t.data(), int(t.size()), 3, 3, 0xFFFFFF, 0);
    ASSERT_EQ(font->CachedLines(), texts.size());
    for (const std::string& t : texts) Check("kept line " + t, t, 3, 3, 8, 0xFFFFFF, 0x000000, all);
}

TEST_F(TextLines, KeptLinesStayWithinTheBudget) {
    const RECT all{0, 0, kW, kH};
    std::string text(128, 'W');
    size_t most = 0;
    for (int i = 0; i < 1200; ++i) {
        text[size_t(i % 128)] = kGlyphBytes[size_t(i) % kGlyphBytes.size()];
        text[size_t(i * 7 % 128)] = char('0' + i % 10);
        font->DrawString(text.data(), int(text.size()), 0, 0, 0xFFFFFF, 0);
        most = std::max(most, font->CachedBytes());
    }
    EXPECT_LE(most, KFont2::kLineBudget);
    EXPECT_GT(most, KFont2::kLineBudget / 2);
    // Still drawn right after the cache was emptied.
    Check("after the budget", "Hero", 3, 3, 8, 0xFFFFFF, 0x000000, all);
}

// The line cache alone: each look-up finds the line kept under its own key,
// whatever the order of the look-ups (the cache tries the line that came
// next the last time first), and none once the cache was emptied at its
// budget.
TEST(TextLineCache, EachLookUpFindsItsOwnLineInAnyOrder) {
    const std::vector<uint8_t> runs = GlyphRuns('H');
    const KGlyphLine::Glyph glyph{0, runs.data()};
    KTextLineCache cache(1u << 20);
    using Key = std::pair<int, std::string>;  // output width, text
    std::map<Key, const KGlyphLine*> kept;
    std::vector<Key> keys;
    for (int i = 0; i < 60; ++i)
        keys.push_back({8, std::string(size_t(1 + i % 7), char('a' + i % 26)) + std::to_string(i)});
    keys.push_back({8, "ab"});
    keys.push_back({8, "abc"});  // the one before as its start
    keys.push_back({8, "abd"});  // as long as the one before
    keys.push_back({9, "abd"});  // the same text at another width
    keys.push_back({-8, "abd"});
    auto find = [&](const Key& k) { return cache.Find(k.first, k.second, KTextLineCache::Hash(k.first, k.second)); };
    for (const Key& k : keys) {
        const KGlyphLine* line =
            cache.Add(k.first, k.second, KTextLineCache::Hash(k.first, k.second), kCellW, kCellH, &glyph, 1);
        ASSERT_NE(line, nullptr);
        kept[k] = line;
    }
    auto lookUps = [&](const std::vector<Key>& order, const char* what) {
        for (const Key& k : order) {
            const auto it = kept.find(k);
            EXPECT_EQ(find(k), it == kept.end() ? nullptr : it->second) << what << ": " << k.first << " " << k.second;
        }
    };
    std::vector<Key> order = keys;
    for (int frame = 0; frame < 3; ++frame) lookUps(order, "same order");
    std::reverse(order.begin(), order.end());
    lookUps(order, "reversed");
    lookUps(order, "reversed again");
    std::mt19937 random(7);
    for (int frame = 0; frame < 3; ++frame) {
        std::shuffle(order.begin(), order.end(), random);
        lookUps(order, "shuffled");
    }
    std::vector<Key> withUnknown;
    for (const Key& k : keys) {
        withUnknown.push_back(k);
        withUnknown.push_back({k.first, k.second + "?"});
        withUnknown.push_back({k.first + 1000, k.second});
    }
    withUnknown.push_back({8, ""});
    lookUps(withUnknown, "unknown keys between");
    lookUps(keys, "back to the first order");
}

TEST(TextLineCache, AtTheBudgetEveryLineIsDroppedAndLookUpsGoOn) {
    // Big glyph cells make big lines, so the budget is reached often.
    constexpr int kBigW = 64, kBigH = 64;
    std::vector<uint8_t> runs;
    for (int r = 0; r < kBigH; ++r)
        for (int n = 0; n < kBigW; n += 16) runs.push_back(uint8_t((r + n) % 8 << 5 | 16));
    std::vector<KGlyphLine::Glyph> glyphs;
    for (int i = 0; i < 4; ++i) glyphs.push_back({i * 32, runs.data()});
    const size_t budget = 300u << 10;
    KTextLineCache cache(budget);
    auto find = [&](const std::string& k) { return cache.Find(8, k, KTextLineCache::Hash(8, k)); };
    std::vector<std::pair<std::string, const KGlyphLine*>> live;
    int emptied = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string k = "line " + std::to_string(i);
        const size_t before = cache.Lines();
        const KGlyphLine* line = cache.Add(8, k, KTextLineCache::Hash(8, k), kBigW, kBigH, glyphs.data(), 4);
        ASSERT_NE(line, nullptr);
        ASSERT_LE(cache.Bytes(), budget);
        if (cache.Lines() != before + 1) {
            ASSERT_EQ(cache.Lines(), 1u);
            ++emptied;
            for (const auto& [old, unused] : live) EXPECT_EQ(find(old), nullptr) << old;
            live.clear();
        }
        live.push_back({k, line});
        // The kept lines in the order of the last frames, then one behind.
        for (const auto& [key, kept] : live) ASSERT_EQ(find(key), kept) << key;
        if (live.size() > 1) ASSERT_EQ(find(live[0].first), live[0].second);
    }
    EXPECT_GT(emptied, 2);
    // A line larger than the budget is not kept, and the kept ones stay.
    std::vector<KGlyphLine::Glyph> wide;
    for (int i = 0; i < 600; ++i) wide.push_back({i * 32, runs.data()});
    EXPECT_EQ(cache.Add(8, "wide", KTextLineCache::Hash(8, "wide"), kBigW, kBigH, wide.data(), 600), nullptr);
    EXPECT_EQ(find("wide"), nullptr);
    for (const auto& [key, kept] : live) EXPECT_EQ(find(key), kept) << key;
}

}  // namespace

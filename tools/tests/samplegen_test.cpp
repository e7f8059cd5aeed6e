// The sample folder's writers produce files that the engine's own readers take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Recipe.h"
#include "Scenario.h"
#include "Writers.h"
#include "engine/KMp3Decoder.h"
#include "engine/KWavFile.h"
#include "engine/KCanvas.h"
#include "engine/KColors.h"
#include "engine/KDirectDraw.h"
#include "engine/KJpgDecoder.h"
#include "engine/KFont.h"
#include "engine/KPakList.h"
#include "engine/KFilePath.h"
#include "engine/KSprite.h"
#include "platform/Backend.h"
#include "platform/ByteReader.h"
#include "platform/ScratchFolder.h"
#include "platform/TextEncoding.h"
#include "support/SourceText.h"

TEST(SampleGen, SpritesOfEveryStyleLoadBack) {
    for (const char* style : {"fill", "frame", "button", "bar", "panel", "figure", "tile", "item", "gate", "halo", "burst", "face", "portrait"}) {
        sg::SpriteSpec s;
        s.path = "\\x.spr";
        s.width = 40;
        s.height = 30;
        s.style = style;
        s.r = 200;
        s.g = 100;
        s.b = 50;
        s.frames = std::string(style) == "button" ? 3 : std::string(style) == "figure" ? 8 : 1;
        s.centreX = 20;
        s.centreY = 28;
        const auto bytes = sg::MakeSprite(s);
        ASSERT_FALSE(bytes.empty()) << style;
        KSpriteMaker back;
        ASSERT_TRUE(back.LoadFromMemory(bytes.data(), bytes.size())) << style;
        EXPECT_EQ(back.GetWidth(), 40) << style;
        EXPECT_EQ(back.GetHeight(), 30) << style;
        EXPECT_EQ(back.GetFrames(), s.frames) << style;
        EXPECT_EQ(back.GetDirections(), std::string(style) == "figure" ? 8 : 1) << style;
    }
}

// The screen a test draws sprites on, as the game draws them.
struct SpriteScreen {
    KDirectDraw dd;
    KCanvas canvas;
    bool Open(int width, int height) {
        plat::SetBackend(plat::Backend::Null);
        dd.Mode(0, width, height);
        return dd.Init() && canvas.Init(width, height);
    }
    ~SpriteScreen() {
        canvas.Terminate();
        dd.Exit();
    }
    // Fills the canvas with `ground` and draws frame `frame` of the sprite
    // `spec` makes at (x, y); false when the sprite does not load back.
    bool Draw(const sg::SpriteSpec& spec, int frame, int x, int y, uint16_t ground) {
        const auto bytes = sg::MakeSprite(spec);
        KSprite spr;
        if (!spr.LoadFromMemory(bytes.data(), bytes.size())) return false;
        canvas.FillCanvas(ground);
        spr.Draw(x, y, frame);
        return true;
    }
    // The canvas pixel at (x, y).
    uint16_t At(int x, int y) {
        int pitch = 0;
        const auto* px = static_cast<const uint8_t*>(canvas.LockCanvas(pitch));
        const uint16_t pixel = px ? *reinterpret_cast<const uint16_t*>(px + y * pitch + x * 2) : 0;
        canvas.UnlockCanvas();
        return pixel;
    }
};

// What the game draws of a generated button: its colour inside, a white
// border in the up frame, nothing where the sprite is transparent.
TEST(SampleGen, ButtonSpriteDrawsItsColours) {
    SpriteScreen screen;
    ASSERT_TRUE(screen.Open(64, 48));
    sg::SpriteSpec s;
    s.width = 20;
    s.height = 10;
    s.style = "button";
    s.r = 200;
    s.g = 40;
    s.b = 80;
    s.frames = 3;
    ASSERT_TRUE(screen.Draw(s, 0, 10, 10, 0));
    const uint16_t inside = screen.At(20, 15), border = screen.At(10, 10), outside = screen.At(5, 5);
    EXPECT_EQ(inside, g_RGB(200, 40, 80));
    EXPECT_EQ(border, g_RGB(255, 255, 255));
    EXPECT_EQ(outside, 0);

    // A frame is see-through inside.
    s.style = "frame";
    s.frames = 1;
    ASSERT_TRUE(screen.Draw(s, 0, 10, 10, g_RGB(0, 0, 255)));
    const uint16_t edge = screen.At(15, 10), centre = screen.At(20, 15);
    EXPECT_EQ(edge, g_RGB(255, 56, 112));  // the light colour: 1.4 times the colour, capped
    EXPECT_EQ(centre, g_RGB(0, 0, 255));

    // An item picture is solid: its body covers what lies under it, in its
    // colour's shades with a dark outline, and only its margin and cut
    // corners let it through.
    s.style = "item";
    s.width = 24;
    s.height = 24;
    ASSERT_TRUE(screen.Draw(s, 0, 10, 10, g_RGB(0, 0, 255)));
    const uint16_t body = screen.At(22, 22), outline = screen.At(22, 11), margin = screen.At(22, 10),
                   corner = screen.At(12, 12);
    EXPECT_NE(body, g_RGB(0, 0, 255));
    EXPECT_NE(body, 0);
    EXPECT_EQ(outline, g_RGB(16, 16, 16));
    EXPECT_EQ(margin, g_RGB(0, 0, 255));
    EXPECT_EQ(corner, g_RGB(0, 0, 255));

    // A gate: its posts and beam are solid, the way between the posts and
    // the sides under the beam let the ground through.
    s.style = "gate";
    s.width = 48;
    s.height = 42;
    ASSERT_TRUE(screen.Draw(s, 0, 10, 10, g_RGB(0, 0, 255)));
    const uint16_t leftPost = screen.At(19, 40), rightPost = screen.At(48, 40), beam = screen.At(34, 13),
                   way = screen.At(34, 40), beside = screen.At(12, 40), topLeft = screen.At(10, 10);
    for (const uint16_t solid : {leftPost, rightPost, beam}) {
        EXPECT_NE(solid, g_RGB(0, 0, 255));
        EXPECT_NE(solid, 0);
    }
    for (const uint16_t clear : {way, beside, topLeft}) EXPECT_EQ(clear, g_RGB(0, 0, 255));
}

// The moving pictures drawn frame by frame: an effect's ring rising from a
// character's feet to above its head, a burst's ring growing from the
// middle to the edge, a face whose mouth opens on every other frame.  Each
// point of a frame is solid, dark or lets the ground through.
TEST(SampleGen, EffectsAndFacesMoveFromFrameToFrame) {
    SpriteScreen screen;
    ASSERT_TRUE(screen.Open(128, 128));
    enum Look { kClear, kSolid, kDark };
    struct Point {
        int frame, x, y;
        Look look;
    };
    struct Case {
        const char* style;
        int width, height, frames;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"halo", 64, 100, 24, {{0, 32, 98, kSolid}, {0, 32, 20, kClear}, {23, 32, 1, kSolid}, {23, 32, 90, kClear}}},
        {"burst", 40, 40, 4, {{0, 1, 20, kClear}, {3, 1, 20, kSolid}, {3, 20, 20, kClear}, {0, 0, 0, kClear}}},
        {"face", 16, 16, 4,
         {{0, 4, 8, kSolid}, {0, 5, 6, kDark}, {0, 0, 0, kClear}, {1, 8, 11, kDark}, {0, 8, 11, kSolid},
          {0, 8, 10, kDark}}},
    };
    const uint16_t ground = g_RGB(0, 0, 255), dark = g_RGB(16, 16, 16);
    for (const Case& c : cases) {
        sg::SpriteSpec s;
        s.path = "\\x.spr";
        s.style = c.style;
        s.width = c.width;
        s.height = c.height;
        s.frames = c.frames;
        s.r = 200;
        s.g = 100;
        s.b = 50;
        for (const Point& p : c.points) {
            ASSERT_TRUE(screen.Draw(s, p.frame, 0, 0, ground)) << c.style;
            const uint16_t got = screen.At(p.x, p.y);
            SCOPED_TRACE(testing::Message() << c.style << " frame " << p.frame << " at " << p.x << "," << p.y);
            if (p.look == kClear) EXPECT_EQ(got, ground);
            else if (p.look == kDark) EXPECT_EQ(got, dark);
            else EXPECT_TRUE(got != ground && got != dark && got != 0) << got;
        }
    }
}

TEST(SampleGen, FontsDrawTcvn3LettersByByte) {
    sg::FontSpec f;
    f.size = 12;
    std::string err;
    const auto bytes = sg::MakeFont(f, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", err);
    ASSERT_FALSE(bytes.empty()) << err;
    KFont font;
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size(), CHARASET_GBK));
    EXPECT_EQ(font.GetCount(), 256);
    EXPECT_EQ(font.GetWidth(), 7);
    EXPECT_EQ(font.GetHeight(), 12);
    EXPECT_GT(font.GetGlyphOffset('A'), 0);
    EXPECT_EQ(font.GetGlyphOffset(' '), 0);
    const std::string ee = plat::Utf8ToGame("ệ", plat::CodePage::Tcvn3);
    ASSERT_EQ(ee.size(), 1u);
    EXPECT_GT(font.GetGlyphOffset(static_cast<uint8_t>(ee[0])), 0);
    EXPECT_FALSE(sg::MakeFont(f, "/nonexistent/face.ttf", err).size());
}

// A labelled button carries its text: white letters ringed by the outline
// colour in the middle of each frame, the button colour around them; a
// missing face fails the sprite rather than leaving the label out.
TEST(SampleGen, LabelledButtonShowsItsText) {
    SpriteScreen screen;
    ASSERT_TRUE(screen.Open(128, 48));
    KCanvas& canvas = screen.canvas;
    sg::SpriteSpec s;
    s.width = 96;
    s.height = 24;
    s.style = "button";
    s.r = 70;
    s.g = 90;
    s.b = 150;
    s.frames = 3;
    s.text = "Đăng nhập";
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
    const auto bytes = sg::MakeSprite(s, face);
    KSprite spr;
    ASSERT_TRUE(spr.LoadFromMemory(bytes.data(), bytes.size()));
    for (int f = 0; f < 3; ++f) {
        canvas.FillCanvas(0);
        spr.Draw(0, 0, f);
        int pitch = 0;
        auto* px = static_cast<uint8_t*>(canvas.LockCanvas(pitch));
        ASSERT_TRUE(px);
        int white = 0, dark = 0, whiteNearEdge = 0;
        for (int y = 2; y < 22; ++y)
            for (int x = 2; x < 94; ++x) {
                const uint16_t v = *reinterpret_cast<uint16_t*>(px + y * pitch + x * 2);
                if (v == g_RGB(255, 255, 255)) {
                    ++white;
                    if (x < 12 || x > 84) ++whiteNearEdge;
                }
                dark += v == g_RGB(16, 16, 16);
            }
        canvas.UnlockCanvas();
        EXPECT_GT(white, 40) << f;
        EXPECT_GT(dark, white) << f;
        EXPECT_EQ(whiteNearEdge, 0) << f << ": the label is centred";
    }
    EXPECT_TRUE(sg::MakeSprite(s, "/nonexistent/face.ttf").empty());
}

// A picture whose frames show different things carries one label per
// frame: the frames' pixels differ, and a frame past the list shows the
// common text.
TEST(SampleGen, FrameTextsGoToTheirOwnFrames) {
    sg::Recipe r;
    std::string err;
    ASSERT_TRUE(sg::ParseRecipe("sprite \\h.spr 48 24 fill 60 60 90 frames=3 text=O frametext=K\xc3\xa9o frametext=Bao\n",
                                r, err))
        << err;
    ASSERT_EQ(r.sprites.size(), 1u);
    EXPECT_EQ(r.sprites[0].frameTexts, (std::vector<std::string>{"K\xc3\xa9o", "Bao"}));
    EXPECT_FALSE(sg::ParseRecipe("sprite \\h.spr 48 24 fill 1 2 3 frametext=\n", r, err));

    SpriteScreen screen;
    ASSERT_TRUE(screen.Open(64, 32));
    KCanvas& canvas = screen.canvas;
    const auto bytes = sg::MakeSprite(r.sprites[0], "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
    KSprite spr;
    ASSERT_TRUE(spr.LoadFromMemory(bytes.data(), bytes.size()));
    std::vector<std::vector<uint16_t>> frames;
    for (int f = 0; f < 3; ++f) {
        canvas.FillCanvas(0);
        spr.Draw(0, 0, f);
        int pitch = 0;
        auto* px = static_cast<uint8_t*>(canvas.LockCanvas(pitch));
        ASSERT_TRUE(px);
        std::vector<uint16_t> pixels;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 48; ++x) pixels.push_back(*reinterpret_cast<uint16_t*>(px + y * pitch + x * 2));
        canvas.UnlockCanvas();
        frames.push_back(std::move(pixels));
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    EXPECT_NE(frames[0], frames[2]);
}

// A window picture carries labels from their points and sunken wells for
// its edits: white letters only right of and level with each label's point,
// the well dark inside.
TEST(SampleGen, PanelShowsLabelsAtTheirPointsAndWells) {
    SpriteScreen screen;
    ASSERT_TRUE(screen.Open(160, 80));
    KCanvas& canvas = screen.canvas;
    sg::SpriteSpec s;
    s.width = 150;
    s.height = 70;
    s.style = "panel";
    s.r = 40;
    s.g = 48;
    s.b = 72;
    s.labels.push_back({10, 4, "Tài khoản"});
    s.wells.push_back({90, 40, 50, 20});
    const auto bytes = sg::MakeSprite(s, "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
    KSprite spr;
    ASSERT_TRUE(spr.LoadFromMemory(bytes.data(), bytes.size()));
    canvas.FillCanvas(0);
    spr.Draw(0, 0, 0);
    int pitch = 0;
    auto* px = static_cast<uint8_t*>(canvas.LockCanvas(pitch));
    ASSERT_TRUE(px);
    auto at = [&](int x, int y) { return *reinterpret_cast<uint16_t*>(px + y * pitch + x * 2); };
    int inLine = 0, elsewhere = 0;
    for (int y = 2; y < 68; ++y)
        for (int x = 2; x < 148; ++x)
            if (at(x, y) == g_RGB(255, 255, 255)) (x >= 10 && y >= 4 && y < 28 ? inLine : elsewhere)++;
    EXPECT_GT(inLine, 30);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(at(110, 50), g_RGB(16, 16, 16));
    EXPECT_NE(at(80, 50), g_RGB(16, 16, 16));
    canvas.UnlockCanvas();
}

// A check box's ticked frame shows its tick across the box, plain to see,
// in both kinds of check box picture; the other frames show none.
TEST(SampleGen, TickedFramesShowABoldTickAcrossTheBox) {
    for (const char* style : {"frame", "button"}) {
        SCOPED_TRACE(style);
        sg::SpriteSpec s;
        s.width = s.height = 16;
        s.style = style;
        s.r = 120;
        s.g = 200;
        s.b = 120;
        s.frames = 3;
        s.frameTexts = {" ", "\u2713", " "};
        const auto bytes = sg::MakeSprite(s, "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
        KSprite spr;
        ASSERT_TRUE(spr.LoadFromMemory(bytes.data(), bytes.size()));
        SpriteScreen screen;
        ASSERT_TRUE(screen.Open(32, 32));
        for (int f = 0; f < 3; ++f) {
            screen.canvas.FillCanvas(0);
            spr.Draw(0, 0, f);
            int pitch = 0;
            auto* px = static_cast<uint8_t*>(screen.canvas.LockCanvas(pitch));
            ASSERT_TRUE(px);
            // Inside the box's edge (a button's edge is white).
            int white = 0, left = 16, right = -1, top = 16, bottom = -1;
            for (int y = 2; y < 14; ++y)
                for (int x = 2; x < 14; ++x)
                    if (*reinterpret_cast<uint16_t*>(px + y * pitch + x * 2) == g_RGB(255, 255, 255)) {
                        ++white;
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            screen.canvas.UnlockCanvas();
            if (f != 1) {
                EXPECT_EQ(white, 0) << "frame " << f;
                continue;
            }
            EXPECT_GE(white, 30);
            EXPECT_GE(right - left + 1, 10) << "the tick's width";
            EXPECT_GE(bottom - top + 1, 8) << "the tick's height";
        }
    }
}

// A placed sprite keeps its frames' pictures and moves them in a larger canvas.
TEST(SampleGen, PlacedSpriteFramesSitAtThePlace) {
    sg::SpriteSpec s;
    s.path = "\\x.spr";
    s.width = 48;
    s.height = 80;
    s.style = "figure";
    s.r = 60;
    s.g = 90;
    s.b = 200;
    s.frames = 8;
    s.centreX = 96;
    s.centreY = 120;
    s.placeX = 72;
    s.placeY = 46;
    const auto bytes = sg::MakeSprite(s);
    ASSERT_FALSE(bytes.empty());
    KSpriteMaker back;
    ASSERT_TRUE(back.LoadFromMemory(bytes.data(), bytes.size()));
    s.placeX = s.placeY = 0;
    const auto plainBytes = sg::MakeSprite(s);
    KSpriteMaker plain;
    ASSERT_TRUE(plain.LoadFromMemory(plainBytes.data(), plainBytes.size()));
    EXPECT_EQ(back.GetWidth(), 120);
    EXPECT_EQ(back.GetHeight(), 126);
    ASSERT_EQ(back.GetFrames(), 8);
    for (int f = 0; f < 8; ++f) {
        const SPRFRAME* fr = back.GetFrame(f)->GetFrame();
        const SPRFRAME* was = plain.GetFrame(f)->GetFrame();
        EXPECT_EQ(fr->OffsetX, was->OffsetX + 72) << f;
        EXPECT_EQ(fr->OffsetY, was->OffsetY + 46) << f;
        EXPECT_EQ(fr->Width, was->Width) << f;
        EXPECT_EQ(fr->Height, was->Height) << f;
        EXPECT_EQ(back.GetFrame(f)->m_nLength, plain.GetFrame(f)->m_nLength) << f;
    }
}

// The glyph levels of one character of a generated font, row by row (empty
// when the font has no glyph for it).
std::vector<int> GlyphCells(const std::vector<uint8_t>& font, uint8_t ch, int* width, int* height) {
    plat::ByteReader r(font.data(), font.size());
    r.skip(4);
    const uint32_t dataSize = r.u32(), count = r.u32();
    *width = r.u16();
    *height = r.u16();
    std::vector<uint32_t> table(count);
    for (auto& t : table) t = r.u32();
    const uint8_t* data = r.view(dataSize);
    if (!r.ok() || ch >= count || table[ch] == 0 || table[ch] >= dataSize) return {};
    std::vector<int> cell;
    plat::ByteReader g(data + table[ch], dataSize - table[ch]);
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width;) {
            const uint8_t run = g.u8();
            if (!g.ok() || (run & 0x1F) == 0) return {};
            for (int i = 0; i < (run & 0x1F); ++i) cell.push_back(run >> 5);
            x += run & 0x1F;
        }
    return cell;
}

// The sample's glyph font of a size, as the writer makes it from the face
// the sample uses.
std::vector<uint8_t> SampleFont(int size) {
    sg::FontSpec f;
    f.size = size;
    std::string err;
    auto bytes = sg::MakeFont(f, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", err);
    EXPECT_FALSE(bytes.empty()) << err;
    return bytes;
}

// Tails (g, y, q), the underscore and the dot-below tone hang below the
// baseline: at every size each keeps letter pixels below the lowest row of
// "a", and the marks above a small letter stay in the cell.
TEST(SampleGen, FontKeepsWhatHangsBelowTheBaselineAndTheMarksAbove) {
    for (const int size : {12, 14, 16}) {
        SCOPED_TRACE(size);
        const auto bytes = SampleFont(size);
        ASSERT_FALSE(bytes.empty());
        // The lowest and the highest row of letter pixels.
        auto rows = [&](const char* utf8) {
            const std::string b = plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3);
            int w = 0, h = 0;
            const std::vector<int> cell = GlyphCells(bytes, static_cast<uint8_t>(b.at(0)), &w, &h);
            int low = -1, high = h;
            for (int y = 0; y < h && !cell.empty(); ++y)
                for (int x = 0; x < w; ++x)
                    if (cell[static_cast<size_t>(y * w + x)] == 7) {
                        low = std::max(low, y);
                        high = std::min(high, y);
                    }
            return std::pair<int, int>{high, low};
        };
        const int baseline = rows("a").second;
        for (const char* hanging : {"g", "y", "q", "_", "\u1ea1", "\u1ee3", "\u1ee5"})
            EXPECT_GT(rows(hanging).second, baseline) << hanging;
        // The circumflex and the hook above a small letter stay whole, and a
        // capital keeps at least the lower of its marks.
        EXPECT_LE(rows("\u1ed5").first + 3, rows("o").first);
        EXPECT_LT(rows("\u1ed4").first, rows("O").first);
    }
}

// A small letter with a hat and a tone (ầ, ắ, ể, ỗ...) keeps its plain
// letter's body whole under both marks, and its marks stand apart from each
// other (two groups of pixels above the body), at every size; no two such
// letters look alike.
TEST(SampleGen, FontLettersWithTwoMarksKeepTheirBodyAndBothMarksApart) {
    for (const int size : {12, 14, 16}) {
        SCOPED_TRACE(size);
        const auto bytes = SampleFont(size);
        ASSERT_FALSE(bytes.empty());
        int w = 0, h = 0;
        const auto cells = [&](const char* utf8) {
            const std::string b = plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3);
            EXPECT_EQ(b.size(), 1u) << utf8;
            std::vector<int> c = GlyphCells(bytes, static_cast<uint8_t>(b.at(0)), &w, &h);
            for (int& v : c) v = v == 7;  // the letter's pixels, not its outline
            return c;
        };
        std::set<std::vector<int>> seen;
        const std::pair<const char*, std::vector<const char*>> letters[] = {
            {"a", {"\u1ea7", "\u1ea5", "\u1ea9", "\u1eab", "\u1eb1", "\u1eaf", "\u1eb3", "\u1eb5"}},
            {"e", {"\u1ec1", "\u1ebf", "\u1ec3", "\u1ec5"}},
            {"o", {"\u1ed3", "\u1ed1", "\u1ed5", "\u1ed7"}},
        };
        for (const auto& [plainLetter, marked] : letters) {
            const std::vector<int> plain = cells(plainLetter);
            ASSERT_FALSE(plain.empty());
            int top = 0;
            while (top < h && std::count(plain.begin() + top * w, plain.begin() + (top + 1) * w, 1) == 0) ++top;
            for (const char* letter : marked) {
                SCOPED_TRACE(letter);
                const std::vector<int> c = cells(letter);
                ASSERT_EQ(c.size(), plain.size());
                EXPECT_TRUE(std::equal(c.begin() + top * w, c.end(), plain.begin() + top * w)) << "the body";
                // Groups of pixels above the body, side by side or one over
                // the other (4-neighbours).
                std::vector<int> group(c.size(), 0);
                int groups = 0;
                for (int i = 0; i < top * w; ++i) {
                    if (!c[size_t(i)] || group[size_t(i)]) continue;
                    ++groups;
                    std::vector<int> todo{i};
                    group[size_t(i)] = groups;
                    while (!todo.empty()) {
                        const int at = todo.back();
                        todo.pop_back();
                        const int x = at % w, y = at / w;
                        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                            const int nx = x + dx, ny = y + dy, n = ny * w + nx;
                            if (nx < 0 || nx >= w || ny < 0 || ny >= top || !c[size_t(n)] || group[size_t(n)]) continue;
                            group[size_t(n)] = groups;
                            todo.push_back(n);
                        }
                    }
                }
                EXPECT_GE(groups, 2) << "the hat and the tone apart";
                EXPECT_TRUE(seen.insert(c).second) << "looks like another letter";
            }
        }
    }
}

// The game draws glyph level 7 in the text colour and every other level in
// the outline colour: a generated letter is a solid body ringed by outline,
// with no shades in between (they would come out as outline specks).
TEST(SampleGen, FontGlyphsAreASolidBodyWithAnOutline) {
    const auto bytes = SampleFont(12);
    ASSERT_FALSE(bytes.empty());
    plat::ByteReader r(bytes.data(), bytes.size());
    r.skip(4);
    const uint32_t dataSize = r.u32(), count = r.u32();
    const int w = r.u16(), h = r.u16();
    std::vector<uint32_t> table(count);
    for (auto& t : table) t = r.u32();
    const uint8_t* data = r.view(dataSize);
    ASSERT_TRUE(r.ok());
    for (uint8_t ch : {'A', 'e', 'm', '0'}) {
        std::vector<int> cell;
        plat::ByteReader g(data + table[ch], dataSize - table[ch]);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w;) {
                const uint8_t run = g.u8();
                ASSERT_TRUE(g.ok() && (run & 0x1F) > 0) << ch;
                for (int i = 0; i < (run & 0x1F); ++i) cell.push_back(run >> 5);
                x += run & 0x1F;
            }
        ASSERT_EQ(cell.size(), static_cast<size_t>(w * h)) << ch;
        auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : cell[y * w + x]; };
        int body = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = at(x, y);
                EXPECT_TRUE(v == 0 || v == 1 || v == 7) << ch << " level " << v;
                body += v == 7;
                bool nearBody = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) nearBody = nearBody || at(x + dx, y + dy) == 7;
                if (v == 1) {
                    EXPECT_TRUE(nearBody) << ch << " stray outline at " << x << "," << y;
                } else if (v == 0) {
                    EXPECT_FALSE(nearBody) << ch << " body without outline at " << x << "," << y;
                }
            }
        EXPECT_GE(body, 6) << ch;
    }
    // Vietnamese letters get glyphs of their own, not one shared box.
    std::vector<std::vector<uint8_t>> seen;
    for (const char* letter : {"ế", "ủ", "ử", "ẩ", "đ", "ả"}) {
        const std::string b = plat::Utf8ToGame(letter, plat::CodePage::Tcvn3);
        ASSERT_EQ(b.size(), 1u) << letter;
        const uint32_t off = table[static_cast<uint8_t>(b[0])];
        ASSERT_GT(off, 0u) << letter;
        std::vector<uint8_t> glyph(data + off, data + std::min<uint32_t>(dataSize, off + 48));
        for (const auto& other : seen) EXPECT_NE(glyph, other) << letter;
        seen.push_back(glyph);
    }
}

TEST(SampleGen, RegionFileHasTheSixSections) {
    const auto bytes = sg::MakeRegion();
    plat::ByteReader r(bytes.data(), bytes.size());
    ASSERT_EQ(r.u32(), 6u);
    uint32_t off[6], len[6];
    for (int i = 0; i < 6; ++i) {
        off[i] = r.u32();
        len[i] = r.u32();
    }
    EXPECT_EQ(len[0], 2048u);
    EXPECT_EQ(len[2], 12u);
    EXPECT_EQ(len[3], 12u);
    EXPECT_EQ(len[4], 0u);
    const size_t base = 4 + 8 * 6;
    for (int i = 0; i < 6; ++i) EXPECT_LE(base + off[i] + len[i], bytes.size()) << i;
    EXPECT_EQ(plat::LoadLE32(&bytes[base + off[2]]), 0u);  // no client-side characters

    // With a ground sprite, section 4 covers the 16 x 16 ground cells.
    const std::string tile = "\\spr\\g.spr";
    const auto g = sg::MakeRegion(tile, 3);
    plat::ByteReader head(g.data() + 4 + 4 * 8, 8);
    const uint32_t gOff = head.u32(), gLen = head.u32();
    ASSERT_EQ(gLen, 12u + 256u * (8u + tile.size()));
    ASSERT_LE(base + gOff + gLen, g.size());
    plat::ByteReader sec(g.data() + base + gOff, gLen);
    EXPECT_EQ(sec.u32(), 256u);
    EXPECT_EQ(sec.u32(), 0u);
    EXPECT_EQ(sec.u32(), gLen);  // the tile data ends with the section
    sec.seek(12 + 17 * (8 + tile.size()));  // tile (1, 1)
    EXPECT_EQ(sec.u16(), 1);
    EXPECT_EQ(sec.u16(), 1);
    EXPECT_EQ(sec.u16(), 2);  // frame (1 + 1) % 3
    EXPECT_EQ(sec.u16(), tile.size());
    EXPECT_EQ(sec.fixedString(tile.size()), tile);
}

// A map's small picture as the little map reads it: decoded by the engine's
// own decoder into 5-6-5 pixels.
struct MiniMapPixels {
    JPG_IMAGE_DESC desc{};
    std::vector<uint16_t> px;
    bool Decode(const std::vector<uint8_t>& jpeg) {
        KJpgDecoder d;
        d.Init(0, 1);
        if (!d.ParseHeader(jpeg.data(), jpeg.size(), &desc)) return false;
        px.assign(static_cast<size_t>(desc.width) * desc.height, 0);
        return d.Decode(px.data(), px.size(), desc.width * 2, &desc) == 1;
    }
    // The pixel's colour within `tolerance` of r, g, b (a JPEG's loss and
    // the 5-6-5 steps).
    testing::AssertionResult Near(int x, int y, int r, int g, int b, int tolerance = 24) const {
        const uint16_t p = px[static_cast<size_t>(y) * desc.width + x];
        const int pr = (p >> 11) * 255 / 31, pg = ((p >> 5) & 63) * 255 / 63, pb = (p & 31) * 255 / 31;
        if (std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "(" << x << "," << y << ") is " << pr << "," << pg << "," << pb
                                           << ", not " << r << "," << g << "," << b;
    }
};

// The little map's picture of a map: 32 x 32 pixels a region from the
// left-top region, the ground's colour, and rings and gates where the map
// points fall (16 map units a pixel across, 32 down).
TEST(SampleGen, MiniMapShowsTheGroundAndTheMarksAtTheirMapPoints) {
    sg::Recipe r;
    std::string err;
    // Regions (2,3) on grass, (3,3) with no ground, (2,4) on grass; (3,4)
    // is not part of the map.  The picture's corner is region (2,3):
    // map point (1024, 3072).
    const std::string regions =
        "sprite \\g.spr 32 32 tile 70 120 60\n"
        "region \\maps\\m 2 3 ground=\\g.spr\nregion \\maps\\m 3 3\n"
        "region \\maps\\m 2 4 ground=\\g.spr\nregion \\maps\\other 0 0 ground=\\g.spr\n";
    ASSERT_TRUE(
        sg::ParseRecipe(regions + "minimap \\maps\\m ring=1184,3392,250,150,40 gate=1280,4608,220,190,90", r, err))
        << err;
    ASSERT_EQ(r.miniMaps.size(), 1u);
    const auto jpeg = sg::MakeMiniMap(r.miniMaps[0], r, err);
    ASSERT_FALSE(jpeg.empty()) << err;
    MiniMapPixels pic;
    ASSERT_TRUE(pic.Decode(jpeg));
    EXPECT_EQ(pic.desc.width, 64);
    EXPECT_EQ(pic.desc.height, 64);
    EXPECT_EQ(pic.desc.layout, 2) << "colour at every pixel: the marks keep their colours";
    const struct {
        int x, y, r, g, b;
        const char* what;
    } cases[] = {
        {20, 25, 70, 120, 60, "the ground of region (2,3)"},
        {45, 10, 64, 64, 64, "a region without a ground sprite"},
        {50, 50, 0, 0, 0, "no region: not part of the map"},
        {10, 10, 70, 120, 60, "the ring's inside, where the dot goes, is ground"},
        {12, 10, 250, 150, 40, "the ring"},
        {10, 8, 250, 150, 40, "the ring"},
        {13, 10, 16, 16, 16, "the ring's outline"},
        {15, 10, 70, 120, 60, "ground beside the ring"},
        {16, 48, 220, 190, 90, "the gate's middle"},
        {21, 50, 220, 190, 90, "the gate's corner, 80 units east and 64 south"},
        {22, 48, 16, 16, 16, "the gate's outline"},
        {16, 53, 70, 120, 60, "ground below the gate"},
    };
    for (const auto& c : cases) EXPECT_TRUE(pic.Near(c.x, c.y, c.r, c.g, c.b)) << c.what;

    // A map without regions, or a mark off the map, makes no picture.
    for (const char* bad : {"minimap \\maps\\none", "minimap \\maps\\m ring=1000,3100,1,2,3",
                            "minimap \\maps\\m gate=1100,5200,1,2,3"}) {
        sg::Recipe more;
        ASSERT_TRUE(sg::ParseRecipe(regions + bad, more, err)) << bad;
        err.clear();
        EXPECT_TRUE(sg::MakeMiniMap(more.miniMaps.at(0), more, err).empty()) << bad;
        EXPECT_FALSE(err.empty()) << bad;
    }
}

// Every map of the sample folder has its small picture, starting at the
// map's left-top region, with a ring where the living world
// (tools/testserver/scenarios/world.txt) puts each character one talks to
// (kind 3) and a gate block on each portal: a place moved in the world and
// not on the picture fails here.
TEST(SampleGen, TheSampleMapsPicturesMarkTheLivingWorldsPlaces) {
    sg::Recipe recipe;
    std::string err;
    ASSERT_TRUE(sg::ParseRecipe(SourceText("sample/recipe.txt"), recipe, err)) << err;
    ts::Scenario world;
    ASSERT_TRUE(ts::ParseScenario(SourceText("tools/testserver/scenarios/world.txt"), world, err)) << err;

    // The map list: id, shown name, folder below \maps.
    std::map<uint32_t, std::string> folders;
    std::istringstream list(SourceText("sample/game/settings/maps/maplist.txt"));
    std::string line;
    std::getline(list, line);  // the column names
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string id, name, folder;
        std::getline(cols, id, '\t');
        std::getline(cols, name, '\t');
        std::getline(cols, folder, '\t');
        folders[static_cast<uint32_t>(std::atoi(id.c_str()))] = folder;
    }
    ASSERT_EQ(folders.size(), 2u);

    for (const auto& [id, folder] : folders) {
        SCOPED_TRACE(folder);
        const sg::MiniMapSpec* spec = nullptr;
        for (const auto& m : recipe.miniMaps)
            if (m.mapFolder == "\\maps\\" + folder) spec = &m;
        ASSERT_NE(spec, nullptr) << "no small picture";
        EXPECT_FALSE(sg::MakeMiniMap(*spec, recipe, err).empty()) << err;

        // The picture starts at the recipe's left-top region of the map,
        // which the map's settings must name.
        int minX = 1 << 30, minY = 1 << 30;
        for (const auto& g : recipe.regions)
            if (g.mapFolder == spec->mapFolder) minX = std::min(minX, g.rx), minY = std::min(minY, g.ry);
        const std::string wor = SourceText("sample/game/maps/" + folder + ".wor");
        const size_t at = wor.find("MapLTRegionIndex=");
        ASSERT_NE(at, std::string::npos);
        int rx = -1, ry = -1;
        ASSERT_EQ(std::sscanf(wor.c_str() + at, "MapLTRegionIndex=%d,%d", &rx, &ry), 2);
        EXPECT_EQ(rx, minX);
        EXPECT_EQ(ry, minY);

        auto marked = [&](int x, int y, bool gate) {
            for (const auto& k : spec->marks)
                if (k.x == x && k.y == y && k.gate == gate) return true;
            return false;
        };
        const uint32_t worldMap = world.world.mapId;
        int places = 0;
        for (const auto& n : world.npcs) {
            if (n.kind != 3 || (n.mapId ? n.mapId : worldMap) != id) continue;
            EXPECT_TRUE(marked(n.at.x, n.at.y, false)) << "no ring at " << n.name;
            ++places;
        }
        for (const auto& p : world.portals) {
            if ((p.map ? p.map : worldMap) != id) continue;
            EXPECT_TRUE(marked(p.at.x, p.at.y, true)) << "no gate at " << p.at.x << "," << p.at.y;
            ++places;
        }
        EXPECT_EQ(static_cast<size_t>(places), spec->marks.size()) << "a mark where the world has nothing";
    }
}

TEST(SampleGen, CursorFileIsOneIconDirectoryEntry) {
    sg::CursorSpec c;
    const auto bytes = sg::MakeCursor(c);
    plat::ByteReader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.u16(), 0);
    EXPECT_EQ(r.u16(), 2);  // cursor
    EXPECT_EQ(r.u16(), 1);
    EXPECT_EQ(r.u8(), 32);
    EXPECT_EQ(r.u8(), 32);
    r.skip(6);
    const uint32_t size = r.u32(), offset = r.u32();
    EXPECT_EQ(size_t{offset} + size, bytes.size());
    ASSERT_TRUE(r.seek(offset));
    EXPECT_EQ(r.u32(), 40u);
    EXPECT_EQ(r.i32(), 32);
    EXPECT_EQ(r.i32(), 64);  // colour and mask planes
    r.skip(2);
    EXPECT_EQ(r.u16(), 32);
    // The tip pixel (top-left) is opaque, the top-right corner transparent;
    // rows are stored bottom-up.
    const size_t pixels = offset + 40;
    EXPECT_EQ(bytes[pixels + (31 * 32 + 0) * 4 + 3], 0xFF);
    EXPECT_EQ(bytes[pixels + (31 * 32 + 31) * 4 + 3], 0);
}

// The game reads the sounds with its own wave reader: the tone is PCM of the
// asked length that is not silent and fades out.
TEST(SampleGen, SoundsReadBackThroughTheEngine) {
    sg::Recipe r;
    std::string err;
    ASSERT_TRUE(sg::ParseRecipe("sound \\s\\a.wav 200 440\n", r, err)) << err;
    ASSERT_EQ(r.sounds.size(), 1u);
    const auto wav = sg::MakeSound(r.sounds[0]);
    KWaveHeader h;
    ASSERT_EQ(g_ParseWaveHeader(wav.data(), wav.size(), h), KWaveHeaderResult::Ok);
    EXPECT_EQ(h.format.nChannels, 1);
    EXPECT_EQ(h.format.wBitsPerSample, 16);
    EXPECT_EQ(h.dataSize, 22050u * 200 / 1000 * 2);
    ASSERT_EQ(size_t{h.dataOffset} + h.dataSize, wav.size());
    auto sample = [&](size_t i) { return static_cast<int16_t>(wav[h.dataOffset + 2 * i] | wav[h.dataOffset + 2 * i + 1] << 8); };
    int loudFirst = 0, loudLast = 0;
    for (size_t i = 0; i < 400; ++i) {
        loudFirst = std::max(loudFirst, std::abs(int{sample(i)}));
        loudLast = std::max(loudLast, std::abs(int{sample(h.dataSize / 2 - 1 - i)}));
    }
    EXPECT_GT(loudFirst, 8000);
    EXPECT_LT(loudLast, loudFirst / 10);
}

// The world reads its scripts from package files only: each script packed
// is found by its game name (in any case) and reads back whole.
TEST(SampleGen, ScriptPackageReadsBackThroughTheEngine) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"\\script\\fightskill\\autoskill.lua", "function F() return 1 end"},
        {"\\script\\task\\TaskPanel.lua", std::string(3000, 'x')},
        {"\\script\\empty.lua", ""},
    };
    const auto pak = sg::MakePackage(files);
    // The game folder is a scratch folder of the test's own, the engine's
    // root while the test runs: nothing is written where the test was started.
    plat::ScratchFolder folder("SampleGen_ScriptPackage");
    ASSERT_TRUE(folder.IsValid());
    const std::filesystem::path game = folder.Path();
    std::filesystem::create_directories(game / "pak");
    std::ofstream(game / "pak" / "script.pak", std::ios::binary)
        .write(reinterpret_cast<const char*>(pak.data()), static_cast<std::streamsize>(pak.size()));
    std::ofstream(game / "package.ini", std::ios::binary) << "[Package]\r\nPath=\\pak\r\n0=script.pak\r\n";
    char savedRoot[KFILE_PATH_MAX];
    g_GetRootPath(savedRoot);
    g_SetRootPath(folder.Path().c_str());
    struct RootBack {
        const char* path;
        ~RootBack() { g_SetRootPath(path); }
    } rootBack{savedRoot};
    KPakList list;
    ASSERT_EQ(list.Open("\\package.ini", "Package"), 1);
    for (const auto& [name, bytes] : files) {
        XPackElemFileRef ref;
        ASSERT_TRUE(list.FindElemFile(name.c_str(), ref)) << name;
        ASSERT_EQ(ref.nSize, static_cast<int32_t>(bytes.size())) << name;
        if (bytes.empty()) continue;
        void* data = list.GetElemFileBuffer(ref);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(std::string(static_cast<const char*>(data), bytes.size()), bytes) << name;
        std::free(data);
    }
    XPackElemFileRef ref;
    EXPECT_TRUE(list.FindElemFile("\\script\\task\\taskpanel.lua", ref));
    EXPECT_FALSE(list.FindElemFile("\\script\\missing.lua", ref));
    list.Close();
}

TEST(SampleGen, TextBecomesTcvn3WithCrLfAndKeepsTabs) {
    const std::string game = sg::TextToGame("[Main]\nName=Hiệp\tKhách\r\nx=1");
    EXPECT_EQ(game, "[Main]\r\nName=" + plat::Utf8ToGame("Hiệp", plat::CodePage::Tcvn3) + "\t" +
                        plat::Utf8ToGame("Khách", plat::CodePage::Tcvn3) + "\r\nx=1");
}

TEST(SampleGen, RecipeStatementsAndErrors) {
    sg::Recipe r;
    std::string err;
    ASSERT_TRUE(sg::ParseRecipe("# c\nsprite \\a\\b.spr 10 20 figure 1 2 3 frames=8 centre=5,18\n"
                                "font \\f\\12.asf 12\nregion \\maps\\m 3 4\ncursor \\c.cur 1 2 3\n"
                                "pathmap \\p\\1.map 0 0 1 0 wall=3,0,4,30\n"
                                "minimap \\maps\\m ring=1450,3100,1,2,3 gate=1600,3500,7,8,9\n"
                                "sprite \\k.spr 28 28 button 1 2 3 text=3# # a comment\n"
                                "sprite \\u.spr 28 28 button 1 2 3 text=-__\n"
                                "sprite \\w.spr 28 28 button 1 2 3 text=Two_words\n"
                                "sprite \\p.spr 300 150 panel 1 2 3 label=14,22,T\xc3\xa0i_kho\xe1\xba\xa3n well=96,21,188,26\n",
                                r, err))
        << err;
    ASSERT_EQ(r.sprites.size(), 5u);
    // Key labels keep '#' and '_' (written "__"); '_' alone joins words.
    EXPECT_EQ(r.sprites[1].text, "3#");
    EXPECT_EQ(r.sprites[2].text, "-_");
    EXPECT_EQ(r.sprites[3].text, "Two words");
    ASSERT_EQ(r.sprites[4].labels.size(), 1u);
    EXPECT_EQ(r.sprites[4].labels[0].y, 22);
    EXPECT_EQ(r.sprites[4].labels[0].text, "T\xc3\xa0i kho\xe1\xba\xa3n");
    ASSERT_EQ(r.sprites[4].wells.size(), 1u);
    EXPECT_EQ(r.sprites[4].wells[0].h, 26);
    EXPECT_EQ(r.sprites[0].frames, 8);
    EXPECT_EQ(r.sprites[0].centreY, 18);
    EXPECT_EQ(r.fonts[0].size, 12);
    EXPECT_EQ(r.regions[0].ry, 4);
    ASSERT_EQ(r.cursors.size(), 1u);
    EXPECT_EQ(r.cursors[0].b, 3);
    ASSERT_EQ(r.pathMaps.size(), 1u);
    EXPECT_EQ(r.pathMaps[0].wallY1, 30);
    ASSERT_EQ(r.miniMaps.size(), 1u);
    EXPECT_EQ(r.miniMaps[0].mapFolder, "\\maps\\m");
    ASSERT_EQ(r.miniMaps[0].marks.size(), 2u);
    EXPECT_FALSE(r.miniMaps[0].marks[0].gate);
    EXPECT_EQ(r.miniMaps[0].marks[0].y, 3100);
    EXPECT_TRUE(r.miniMaps[0].marks[1].gate);
    EXPECT_EQ(r.miniMaps[0].marks[1].b, 9);
    // 32 x 32 cells after the bounds; the wall's cells hold 1, the others 0.
    const auto map = sg::MakePathMap(r.pathMaps[0]);
    ASSERT_EQ(map.size(), 16u + 2u * 32 * 32);
    auto cell = [&](int x, int y) { return map[16 + 2 * (x * 32 + y)]; };
    EXPECT_EQ(cell(3, 0), 1);
    EXPECT_EQ(cell(4, 30), 1);
    EXPECT_EQ(cell(4, 31), 0);
    EXPECT_EQ(cell(5, 10), 0);
    for (const char* bad : {"sprite \\a.spr 10 20 blob 1 2 3", "sprite a.spr 10 20 fill 1 2 3",
                            "sprite \\..\\x.spr 1 1 fill 1 1 1", "sprite \\a.spr 0 20 fill 1 2 3",
                            "sprite \\a.spr 10 20 fill 1 2 300", "sprite \\a.spr 10 20 fill 1 2 3 frames=0",
                            "font \\f.asf 40", "region \\maps\\m 3", "region \\maps\\m 3 4 grass=\\g.spr", "cursor \\c.cur 1 2",
                            "pathmap \\p.map 2 0 1 0", "pathmap \\p.map 0 0 1 0 wall=1,2,3",
                            "pathmap \\p.map 0 0 1 0 door=1,2,3,4", "minimap", "minimap maps\\m",
                            "minimap \\maps\\m ring=1,2,3,4", "minimap \\maps\\m ring=1,2,3,4,5,6",
                            "minimap \\maps\\m ring=1,2,3,4,256", "minimap \\maps\\m ring=-1,2,3,4,5",
                            "minimap \\maps\\m door=1,2,3,4,5",
                            "paint \\x", "sprite \\a.spr 9 9 panel 1 2 3 label=1,2",
                            "sprite \\a.spr 9 9 panel 1 2 3 label=1,x,A", "sprite \\a.spr 9 9 panel 1 2 3 well=1,2,3",
                            "sprite \\a.spr 9 9 panel 1 2 3 well=1,2,3,-4",
                            "music \\m.mp3 2000", "music \\m.mp3 2000 32000 1 120 sine A4",
                            "music \\m.mp3 2000 22050 3 120 sine A4", "music \\m.mp3 2000 22050 1 120 saw A4",
                            "music \\m.mp3 2000 22050 1 120 sine H4", "music \\m.mp3 2000 22050 1 120 sine A8",
                            "music \\m.mp3 2000 22050 1 120 sine A4,,B4", "music \\m.mp3 2000 22050 1 120 sine A4:17",
                            "music \\m.mp3 2000 22050 1 120 sine Ax4", "music \\m.mp3 2000 22050 1 120 sine A4,"}) {
        sg::Recipe keep;
        keep.fonts.resize(1);
        EXPECT_FALSE(sg::ParseRecipe(bad, keep, err)) << bad;
        EXPECT_EQ(keep.fonts.size(), 1u);
    }
}

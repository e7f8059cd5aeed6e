// Kept frames: the same scripted frames painted only where they changed give
// exactly the pixels of frames drawn whole, on the canvas and on the display;
// a frame like the last presents nothing and a small change paints little.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DirtyArea.h"
#include "platform/Display.h"
#include "support/ShellFixture.h"

using pictest::FrameOf;
using pictest::SpriteOf;
using pictura::DirtyArea;

namespace {

class KeptFrames : public pictest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Solid, soft-edged and half-transparent sprites; a wide one for parts.
        WriteFile("spr/a.spr", SpriteOf(6, 5, 3, 2, {0, 0xF80000, 0x00FC00, 0x3050F8},
                                        {FrameOf(6, 5, 0, 0, {{1, 0, 0}, {4, 255, 1}, {1, 128, 2}}),
                                         FrameOf(6, 5, 1, 1, {{2, 255, 2}, {2, 64, 3}, {2, 255, 3}})}));
        WriteFile("spr/soft.spr",
                  SpriteOf(10, 4, 0, 0, {0, 0xFFFFFF, 0x808000}, {FrameOf(10, 4, 0, 0, {{5, 100, 1}, {5, 200, 2}})}));
        WriteFile("spr/wide.spr", SpriteOf(40, 3, 0, 0, {0, 0x00FCF8}, {FrameOf(40, 3, 0, 0, {{40, 160, 1}})}));
        WriteFile("font/f.asf", pictest::FontOf(3, 4, "abcdxyz0123"));
    }

    // A shell with its pictures and font, tracking on or off.
    void Open(bool tracking) {
        if (shell) shell->Release();
        shell = new KRepresentShell2();
        ASSERT_TRUE(shell->Initialize(width, height, 0, REPRESENT_INTERFACE_VERSION));
        shell->SetChangeTracking(tracking);
        ASSERT_TRUE(shell->LoadFont("\\font\\f.asf", 0, 12));
        shell->CreateImage("bg", width, height, IMAGE_TYPE_BITMAP16);
        Paint("bg", [](int x, int y) { return uint16_t((x * 977 + y * 131) & 0xFFFF); });
    }
    template <class F>
    void Paint(const char* name, F colour) {
        KImageBitsInfo info{};
        auto* bits = static_cast<uint8_t*>(shell->LockImageBits(name, &info));
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x)
                reinterpret_cast<uint16_t*>(bits + size_t(y) * info.pitch)[x] = colour(x, y);
        shell->UnlockImageBits(name, 0);
    }
    static KDrawImagePart Part(const char* name, int x, int y, int left, int right) {
        KDrawImagePart p{};
        static_cast<KDrawImage&>(p) = ImageRecord(name, IMAGE_TYPE_SPRITE, x, y, 0, 0);
        p.left = left, p.top = 0, p.right = right, p.bottom = 3;
        return p;
    }
    static KDrawLine Line(int x1, int y1, int x2, int y2, uint32_t argb) {
        KDrawLine l{};
        l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
        std::memcpy(&l.color, &argb, 4);
        return l;
    }

    // Frame n of the script: the same picture with something changed from
    // frame to frame (a moving sprite over a blended one, a sprite's frame,
    // a text, the camera, a picture's bits, a call left out and put back,
    // a frame without a clear), and frames like the one before.
    void Frame(int n) {
        static const int kMove[] = {4, 4, 7, 7, 30, 30, 30, 30, 30, 30, 12, 12, 12, 40};
        const int move = kMove[n];
        if (n == 8) Paint("bg", [](int x, int y) { return uint16_t(x < 10 && y < 10 ? 0xFFFF : (x * 977 + y * 131)); });
        shell->BeginFrame(n == 11 ? 0 : 1, 0x102030);
        KDrawImage bg = ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0);
        shell->DrawBatch(1, &bg, DRAW_KIND_IMAGES, 1);
        KDrawImage soft = ImageRecord("\\spr\\soft.spr", IMAGE_TYPE_SPRITE, 20, 10, 0, 0);
        KDrawImage sprites[3] = {ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, move, 12, 0, 0),
                                 ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, 40, 30, n >= 3 && n < 6 ? 1 : 0, 0,
                                             DRAW_FLAG_CENTRED),
                                 ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, 50, 5, 0, 6)};
        sprites[2].alpha = 120;
        sprites[2].r = 0x40;
        // A point under a sprite blended as a whole (refused where a clip
        // cuts both its sides) changes in frame 5 alone.
        KDrawPoint under{24, 11, 0, {uint8_t(n == 5 ? 0xFF : 0x10), 0x20, 0x30, 0}};
        shell->DrawBatch(1, &under, DRAW_KIND_POINTS, 1);
        soft.alpha = 150;
        shell->DrawBatch(1, &soft, DRAW_KIND_IMAGES, 1);
        shell->DrawBatch(n == 9 ? 2 : 3, sprites, DRAW_KIND_IMAGES, 1);
        // Blended over the moving sprite, in world points under the camera.
        shell->SetCamera(n >= 6 && n < 10 ? 70 : 64, 48, 0);
        KDrawImage overWorld = ImageRecord("\\spr\\soft.spr", IMAGE_TYPE_SPRITE, 40, 50, 0, 0);
        overWorld.alpha = 200;
        shell->DrawBatch(1, &overWorld, DRAW_KIND_IMAGES, 0);
        // A part cut on both sides by its own rectangle draws nothing; one
        // cut on one side draws.
        KDrawImagePart parts[2] = {Part("\\spr\\wide.spr", 2, 40, 5, 20), Part("\\spr\\wide.spr", 30, 42, 0, 25)};
        shell->DrawBatch(2, parts, DRAW_KIND_IMAGE_PARTS, 1);
        // An extended part (a piece of scenery) on the move; its extra bytes,
        // which the shell never reads, change every frame.
        KDrawImagePartEx ex{};
        static_cast<KDrawImagePart&>(ex) = Part("\\spr\\wide.spr", 8 + move / 3, 44, 2, 30);
        std::memset(ex.extra, n, sizeof ex.extra);
        shell->DrawBatch(1, &ex, DRAW_KIND_IMAGE_PARTS_EX, 1);
        KDrawLine lines[3] = {Line(0, 2, 63, 20, 0xFF00FF00), Line(5, 45, 60, 25, 0x80FFFFFF),
                              Line(n == 12 ? 8 : 6, 30, 16, 38, 0x00FF8000)};
        shell->DrawBatch(2, lines, DRAW_KIND_LINES, 1);
        shell->DrawBatch(1, &lines[2], DRAW_KIND_ALPHA_RECTS, 1);
        KDrawPoint points[2] = {{61, 1, 0, {0xFF, 0xFF, 0, 0}}, {move, 2, 0, {0, 0xFF, 0xFF, 0}}};
        shell->DrawBatch(2, points, DRAW_KIND_POINTS, 1);
        shell->DrawPlainText(12, n < 4 ? "abc" : "abd", -1, 3, 22, 0xFFFFFF, 0, REPRESENT_SCREEN_Z, 0x000080);
        KRichTextParam p{};
        p.x = 30, p.y = 36, p.z = REPRESENT_SCREEN_Z, p.maxLines = 3, p.color = 0xFFFF00, p.borderColor = 0xFF0000;
        const char* rich = n < 12 ? "xyz\n0123" : "xy\n0123";
        answers.push_back(shell->DrawRichText(12, &p, rich, int(std::strlen(rich)), 24));
        answers.push_back(p.x * 1000 + p.y);
        shell->EndFrame();
    }
    static constexpr int kFrames = 14;
    std::vector<int> answers;  // what the rich text calls answered

    std::vector<uint16_t> CanvasPixels() {
        std::vector<uint16_t> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(Px(x, y));
        return out;
    }
    // The canvas Open makes.
    int width = kW, height = kH;

    // A crowd in the four corners, some of it moving, growing and shrinking
    // from frame to frame, in both frames of its sprite, with a long run of
    // calls that never change between its groups.
    void Crowd(int n) {
        shell->BeginFrame(1, 0x102030);
        KDrawImage bg = ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0);
        shell->DrawBatch(1, &bg, DRAW_KIND_IMAGES, 1);
        const int corners[4][2] = {{1, 1}, {52, 2}, {2, 38}, {51, 39}};
        for (int c = 0; c < 4; ++c) {
            const int step = (n + c) % 4 == 0 ? 0 : (n * (c + 1)) % 3;  // some groups stand still
            const int count = 2 + (n + c) % 3;
            std::vector<KDrawImage> group;
            for (int i = 0; i < count; ++i)
                group.push_back(ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, corners[c][0] + step + (i % 2),
                                            corners[c][1] + (i % 3 == 2 ? 1 : 0), (n + i) % 2, 0));
            // The first one again, on the same place: inside what it changed.
            group.push_back(group.front());
            shell->DrawBatch(int(group.size()), group.data(), DRAW_KIND_IMAGES, 1);
            // Calls that never change between the groups.
            std::vector<KDrawPoint> still;
            for (int i = 0; i < 60; ++i) still.push_back(KDrawPoint{20 + i % 24, 18 + i / 24, 0, {0x40, 0x80, 0xC0, 0}});
            shell->DrawBatch(int(still.size()), still.data(), DRAW_KIND_POINTS, 1);
        }
        shell->EndFrame();
    }

    // Every frame of script(n) painted where it changed gives the frame
    // drawn whole on the canvas, then, on a new shell, on the display alone
    // (a read of the canvas would send the next frame whole); the display's
    // last frame after.
    template <class Script>
    plat::null::PresentedFrame ExpectCanvasAndDisplayOfWholePaints(int frames, Script script) {
        Open(false);
        std::vector<std::vector<uint16_t>> whole;
        for (int n = 0; n < frames; ++n) {
            script(n);
            whole.push_back(CanvasPixels());
        }
        Open(true);
        for (int n = 0; n < frames; ++n) {
            script(n);
            EXPECT_EQ(CanvasPixels(), whole[n]) << "frame " << n;
            if (CanvasPixels() != whole[n]) return {};
        }
        Open(true);
        plat::null::ResetPresentedFrame();
        for (int n = 0; n < frames; ++n) {
            script(n);
            EXPECT_EQ(plat::null::LastPresentedFrame().pixels, whole[n]) << "frame " << n;
            if (plat::null::LastPresentedFrame().pixels != whole[n]) return {};
        }
        return plat::null::LastPresentedFrame();
    }

    // Every frame of script(n) painted where it changed gives the canvas of
    // the same frame drawn whole; setUp runs on each new shell first.
    template <class SetUpShell, class Script>
    void ExpectFramesOfWholePaints(int frames, SetUpShell setUp, Script script, const char* what) {
        Open(false);
        setUp();
        std::vector<std::vector<uint16_t>> whole;
        for (int n = 0; n < frames; ++n) {
            script(n);
            whole.push_back(CanvasPixels());
        }
        Open(true);
        setUp();
        for (int n = 0; n < frames; ++n) {
            script(n);
            ASSERT_EQ(CanvasPixels(), whole[n]) << what << ": frame " << n;
        }
    }
};

TEST_F(KeptFrames, PaintingOnlyWhatChangedGivesTheFramesOfWholePaints) {
    Open(false);
    std::vector<std::vector<uint16_t>> whole;
    for (int n = 0; n < kFrames; ++n) {
        Frame(n);
        whole.push_back(CanvasPixels());
    }
    const std::vector<int> wholeAnswers = answers;
    answers.clear();
    Open(true);
    for (int n = 0; n < kFrames; ++n) {
        plat::null::ResetPresentedFrame();
        Frame(n);
        ASSERT_EQ(CanvasPixels(), whole[n]) << "frame " << n;
        const plat::null::PresentedFrame shown = plat::null::LastPresentedFrame();
        // The display shows the frame (a frame like the last presents nothing).
        if (shown.presentCount) EXPECT_EQ(shown.pixels, whole[n]) << "frame " << n;
    }
    EXPECT_EQ(answers, wholeAnswers);
}

// The check run by VY_PAINT_CHECK paints each frame whole as well: it tells
// a pixel the frame painted where it changed got wrong, and keeps quiet
// about a blend over what no call covers (a whole paint would blend it again
// every frame; the frame painted where it changed rightly leaves it).
TEST_F(KeptFrames, TheWholePaintCheckTellsWrongPixelsAndNotBlendsOverNothing) {
    struct Case {
        const char* what;
        bool marked;    // a pixel under the background picture changed behind the shell's back
        bool covered;   // the background picture is drawn under the blend
        bool told;
    };
    const Case cases[] = {
        {"a blend over nothing, frame after frame", false, false, false},
        {"a blend over the background", false, true, false},
        {"a wrong pixel under the background", true, true, true},
    };
    for (const Case& c : cases) {
        setenv("VY_PAINT_CHECK", "1", 1);
        Open(true);
        unsetenv("VY_PAINT_CHECK");
        testing::internal::CaptureStderr();
        std::vector<uint16_t> shown;
        for (int n = 0; n < 4; ++n) {
            if (n == 2 && c.marked) {
                int pitch = 0;
                auto* base = static_cast<uint8_t*>(shell->Canvas().LockCanvas(pitch));
                reinterpret_cast<uint16_t*>(base + size_t(40) * pitch)[50] ^= 0x0821;
                shell->Canvas().UnlockCanvas();
            }
            shell->BeginFrame(0, 0);
            if (c.covered) {
                KDrawImage bg = ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0);
                shell->DrawBatch(1, &bg, DRAW_KIND_IMAGES, 1);
            }
            // Half the pixel under it stays (16 of 32).
            KDrawAlphaRect shade = Line(4, 4, 30, 20, 0x10204080);
            shell->DrawBatch(1, &shade, DRAW_KIND_ALPHA_RECTS, 1);
            shell->EndFrame();
            if (n == 1) shown = CanvasPixels();
        }
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told.find("differs from its whole paint") != std::string::npos, c.told) << c.what << ": " << told;
        // The check leaves the frame as painted where it changed: the shade
        // is not blended again frame after frame.
        if (!c.marked) EXPECT_EQ(CanvasPixels(), shown) << c.what;
    }
}

TEST_F(KeptFrames, AFrameLikeTheLastPresentsNothingAndAMoveRepaintsLittle) {
    Open(true);
    Frame(0);
    plat::null::ResetPresentedFrame();
    Frame(1);  // like frame 0
    EXPECT_EQ(plat::null::LastPresentedFrame().presentCount, 0);
    // A mark on the canvas far from the moving sprite outlives its move;
    // one under its new place does not.
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(shell->Canvas().LockCanvas(pitch));
    auto px = [&](int x, int y) -> uint16_t& { return reinterpret_cast<uint16_t*>(base + size_t(y) * pitch)[x]; };
    px(60, 45) = 0x1234;
    px(8, 13) = 0x1234;
    shell->Canvas().UnlockCanvas();
    Frame(2);  // the sprite moves from x 4 to 7
    EXPECT_EQ(Px(60, 45), 0x1234);
    EXPECT_NE(Px(8, 13), 0x1234);
    EXPECT_EQ(plat::null::LastPresentedFrame().presentCount, 1);
}

// The crowd in the corners: the frames painted where they changed (rectangles far apart,
// calls inside rectangles already found, calls met again further on) are
// those of whole paints, on the canvas and on the display, and some of them
// are sent as changed rectangles.
TEST_F(KeptFrames, ACrowdInTheCornersPaintsTheFramesOfWholePaints) {
    constexpr int kCrowdFrames = 24;
    const plat::null::PresentedFrame shown = ExpectCanvasAndDisplayOfWholePaints(kCrowdFrames, [&](int n) { Crowd(n); });
    EXPECT_GT(shown.areaCount, kCrowdFrames / 2);
}

// A crowd moving all over the screen changes too much to paint in parts:
// after two such frames the next ones are drawn at once (their calls not
// kept nor compared), still giving the frames of whole paints on the canvas
// and the display; once the crowd stands still, comparing starts again and a
// frame like the last presents nothing.
TEST_F(KeptFrames, ACrowdOnTheMoveIsDrawnAtOnceUntilItStandsStill) {
    std::vector<int> marks;  // the kept-call mark of each frame (-1: drawn at once)
    auto crowd = [&](int n) {
        shell->BeginFrame(1, 0x102030);
        uint32_t frame = 0;
        marks.push_back(shell->KeptCallMark(&frame));
        KDrawImage bg = ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0);
        shell->DrawBatch(1, &bg, DRAW_KIND_IMAGES, 1);
        std::vector<KDrawImage> people;
        for (int i = 0; i < 40; ++i)
            people.push_back(ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, (i * 13 + n * (1 + i % 3)) % kW,
                                         (i * 7 + n * (i % 2)) % kH, (n + i) % 2, 0));
        shell->DrawBatch(int(people.size()), people.data(), DRAW_KIND_IMAGES, 1);
        shell->DrawPlainText(12, "abc", -1, 3, 22, 0xFFFFFF, 0, REPRESENT_SCREEN_Z, 0x000080);
        shell->EndFrame();
    };
    constexpr int kMoving = 40, kStill = 20;
    auto script = [&](int n) { crowd(n < kMoving ? n : kMoving - 1); };
    Open(false);
    std::vector<std::vector<uint16_t>> whole;
    for (int n = 0; n < kMoving + kStill; ++n) {
        script(n);
        whole.push_back(CanvasPixels());
    }
    Open(true);
    marks.clear();
    plat::null::ResetPresentedFrame();
    int presented = 0, quietFrames = 0;
    for (int n = 0; n < kMoving + kStill; ++n) {
        script(n);
        const plat::null::PresentedFrame& shown = plat::null::LastPresentedFrame();
        if (shown.presentCount > presented) {
            ASSERT_EQ(shown.pixels, whole[n]) << "frame " << n;
        } else if (n >= kMoving) {
            ++quietFrames;
        }
        presented = shown.presentCount;
        ASSERT_EQ(CanvasPixels(), whole[n]) << "frame " << n;
    }
    const int atOnce = int(std::count(marks.begin(), marks.begin() + kMoving, -1));
    EXPECT_GT(atOnce, kMoving / 2) << "frames of the moving crowd drawn at once";
    EXPECT_GE(marks.back(), 0) << "the still crowd is kept again";
    EXPECT_GT(quietFrames, 0) << "no frame of the still crowd presented nothing";
}

// A call's look-ups made once in a frame's paint serve its other paints,
// and the same call of the next frame, only while the image store keeps
// what they point at: a standing sprite under a moving one is drawn again
// every frame, while the store drops every frame in screen pixels and takes
// them up again.
TEST_F(KeptFrames, AStandingSpriteOutlivesTheStoreDroppingItsScreenPixels) {
    auto frame = [&](int n) {
        if (n == 4) shell->Store().SetScreenLimit(0);
        if (n == 7) shell->Store().SetScreenLimit(KImageStore::kScreenBytes);
        shell->BeginFrame(1, 0x102030);
        KDrawImage records[3] = {ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0),
                                 ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, 30, 20, 0, 0),
                                 ImageRecord("\\spr\\soft.spr", IMAGE_TYPE_SPRITE, 22 + n, 21, 0, 0)};
        records[2].alpha = 150;
        shell->DrawBatch(3, records, DRAW_KIND_IMAGES, 1);
        shell->EndFrame();
    };
    ExpectFramesOfWholePaints(12, [] {}, frame, "dropped screen pixels");
}

// A kept call holds its picture by the store's id, not by its name: when
// the store lets the picture go between the call and the frame's paint (or
// the next frame's), the paint takes it up again under the name it came
// with, and the frames stay those of whole paints.
TEST_F(KeptFrames, APictureTheStoreLetsGoIsTakenUpAgainByItsCall) {
    WriteFile("spr/b.spr", SpriteOf(6, 5, 3, 2, {0, 0x0000F8, 0xF8F800}, {FrameOf(6, 5, 0, 0, {{6, 255, 2}})}));
    auto frame = [&](int n) {
        shell->BeginFrame(1, 0x102030);
        KDrawImage records[3] = {ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0),
                                 ImageRecord("\\spr\\b.spr", IMAGE_TYPE_SPRITE, 30, 20, 0, 0),
                                 ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, 26 + n, 21, 0, 0)};
        shell->DrawBatch(3, records, DRAW_KIND_IMAGES, 1);
        // Let go behind the shell's back, after the call.
        if (n % 3 == 1) shell->Store().Destroy("\\spr\\b.spr");
        shell->EndFrame();
    };
    ExpectFramesOfWholePaints(8, [] {}, frame, "a picture let go after its call");
}

// What makes a call differ from the last frame's at the same length: another
// picture, or the picture's bits written under its name in other letters
// (the store knows both names as one picture).
TEST_F(KeptFrames, ACallChangedAtTheSameLengthIsDrawnAnew) {
    WriteFile("spr/b.spr", SpriteOf(6, 5, 3, 2, {0, 0x0000F8, 0xF8F800}, {FrameOf(6, 5, 0, 0, {{6, 255, 2}})}));
    struct Case {
        const char* what;
        const char* sprite[2];  // the standing sprite before and after frame 2
        const char* paintAs;    // the name the bits are written under at frame 2, or null
    };
    const Case cases[] = {
        {"another picture", {"\\spr\\a.spr", "\\spr\\b.spr"}, nullptr},
        {"bits written under the name in capitals", {"\\spr\\a.spr", "\\spr\\a.spr"}, "BG"},
    };
    for (const Case& c : cases) {
        auto frame = [&](int n) {
            if (n == 2 && c.paintAs) Paint(c.paintAs, [](int x, int y) { return uint16_t(x * 31 + y * 2047); });
            shell->BeginFrame(1, 0);
            KDrawImage records[3] = {ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0),
                                     ImageRecord(c.sprite[n >= 2], IMAGE_TYPE_SPRITE, 30, 20, 0, 0),
                                     ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, 2 + n, 2, 0, 0)};
            shell->DrawBatch(3, records, DRAW_KIND_IMAGES, 1);
            shell->EndFrame();
        };
        ExpectFramesOfWholePaints(4, [] {}, frame, c.what);
    }
}

// A call that only moved (the same picture and frame, or the same text, at
// another point or under another camera) takes its last plan and pixels
// moved with it: it is drawn at its new place, whether it stays inside the
// canvas, leaves it on a side or comes back, and never from a plan the
// store has taken away since.
TEST_F(KeptFrames, AMovedCallIsDrawnAtItsNewPlace) {
    WriteFile("spr/c.spr", SpriteOf(8, 6, 4, 5, {0, 0xF8F800, 0x00FCF8},
                                    {FrameOf(8, 6, 2, 1, {{2, 0, 0}, {3, 255, 1}, {2, 128, 2}, {1, 255, 2}})}));
    // Where the mover is in frame n: inside, leaving on the left, right,
    // top and bottom, and back; standing still in between.
    static const int kX[] = {10, 14, 14, 61, 58, -3, 2, 2, 20, 30, 30, 5, 12};
    static const int kY[] = {10, 12, 12, 20, 46, 30, -2, 3, 20, 44, 44, 1, 30};
    constexpr int kFramesMoved = int(sizeof kX / sizeof kX[0]);
    auto standing = [&] {
        shell->BeginFrame(1, 0x102030);
        KDrawImage records[2] = {ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0),
                                 ImageRecord("\\spr\\soft.spr", IMAGE_TYPE_SPRITE, 26, 18, 0, 0)};
        records[1].alpha = 150;
        shell->DrawBatch(2, records, DRAW_KIND_IMAGES, 1);
    };
    auto sprite = [&](int n, KDrawImage r, int singlePlane) {
        standing();
        if (!singlePlane) shell->SetCamera(64 + (n % 3) * 5, 48 + (n % 4) * 6, 0);
        shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, singlePlane);
        shell->EndFrame();
    };
    struct Case {
        const char* what;
        std::function<void(int)> frame;
    };
    const Case cases[] = {
        {"a sprite",
         [&](int n) { sprite(n, ImageRecord("\\spr\\c.spr", IMAGE_TYPE_SPRITE, kX[n], kY[n], 0, 0), 1); }},
        {"a centred sprite drawn through its palette",
         [&](int n) {
             KDrawImage r = ImageRecord("\\spr\\c.spr", IMAGE_TYPE_SPRITE, kX[n], kY[n], 0, 0, DRAW_FLAG_CENTRED);
             r.alpha = 90;
             sprite(n, r, 1);
         }},
        {"a mixed sprite in world points under a moving camera",
         [&](int n) {
             KDrawImage r = ImageRecord("\\spr\\c.spr", IMAGE_TYPE_SPRITE, 40 + kX[n], 2 * (10 + kY[n]), 0, 6);
             r.alpha = 160;
             r.g = 0x80;
             sprite(n, r, 0);
         }},
        {"a picture",
         [&](int n) {
             KDrawImage r = ImageRecord("small", IMAGE_TYPE_BITMAP16, kX[n], kY[n]);
             sprite(n, r, 1);
         }},
        {"a part of a sprite",
         [&](int n) {
             standing();
             KDrawImagePart part = Part("\\spr\\wide.spr", kX[n] - 10, kY[n], 4, 30);
             shell->DrawBatch(1, &part, DRAW_KIND_IMAGE_PARTS, 1);
             shell->EndFrame();
         }},
        {"a text",
         [&](int n) {
             standing();
             shell->DrawPlainText(12, "ab0", -1, kX[n], kY[n], 0xFFFFFF, 0, REPRESENT_SCREEN_Z, 0x000080);
             shell->EndFrame();
         }},
        {"a name in world points under a moving camera",
         [&](int n) {
             standing();
             shell->SetCamera(64 + (n % 3) * 5, 48 + (n % 4) * 6, 0);
             shell->DrawPlainText(12, "xyz", -1, 40 + kX[n], 2 * (20 + kY[n]), 0x00FF00, 0, 16, 0x800000);
             shell->EndFrame();
         }},
        {"a life bar in world points under a moving camera",
         [&](int n) {
             standing();
             shell->SetCamera(64 + (n % 3) * 5, 48 + (n % 4) * 6, 0);
             const int x = 40 + kX[n], y = 2 * (10 + kY[n]);
             KDrawLine bar[2] = {Line(x, y, x + 9, y + 6, 0xFF00FF00), Line(x, y, x + 6, y + 3, 0x60FF0000)};
             bar[0].z2 = bar[1].z2 = 0;
             shell->DrawBatch(1, &bar[0], DRAW_KIND_ALPHA_RECTS, 0);
             shell->DrawBatch(1, &bar[1], DRAW_KIND_LINES, 0);
             KDrawPoint tip{x + 12, y, 0, {0xFF, 0xFF, 0xFF, 0}};
             shell->DrawBatch(1, &tip, DRAW_KIND_POINTS, 0);
             shell->EndFrame();
         }},
        {"a sprite whose screen pixels the store drops and takes up again",
         [&](int n) {
             if (n == 4) shell->Store().SetScreenLimit(0);
             if (n == 8) shell->Store().SetScreenLimit(KImageStore::kScreenBytes);
             sprite(n, ImageRecord("\\spr\\c.spr", IMAGE_TYPE_SPRITE, kX[n], kY[n], 0, 0), 1);
         }},
        {"a picture made again at another size",
         [&](int n) {
             if (n == 3 || n == 9) {
                 shell->DestroyImage("small");
                 shell->CreateImage("small", n == 3 ? 9 : 4, n == 3 ? 3 : 7, IMAGE_TYPE_BITMAP16);
                 Paint("small", [n](int x, int y) { return uint16_t(0x8000 + n * 64 + x * 7 + y); });
             }
             sprite(n, ImageRecord("small", IMAGE_TYPE_BITMAP16, kX[n], kY[n]), 1);
         }},
    };
    auto setUp = [&] {
        shell->CreateImage("small", 5, 4, IMAGE_TYPE_BITMAP16);
        Paint("small", [](int x, int y) { return uint16_t(0xF000 + x * 3 + y * 300); });
    };
    for (const Case& c : cases) ExpectFramesOfWholePaints(kFramesMoved, setUp, c.frame, c.what);
}

// Calls that changed ahead of the rest do not keep the rest from being
// lined up with the last frame, whether a few changed (looked for call by
// call) or many (looked for by hash): a call left out and one put in
// further on cost only their own pixels, and the calls around them are not
// painted again.
TEST_F(KeptFrames, CallsAfterManyChangedOnesAreStillLinedUp) {
    for (const int changed : {3, 100}) {
        Open(true);
        auto frame = [&](int n) {
            shell->BeginFrame(1, 0);
            std::vector<KDrawPoint> points;
            // Changed in place in frame 1, along the top rows.
            for (int k = 0; k < changed; ++k)
                points.push_back(KDrawPoint{k % kW, k / kW, 0, {uint8_t(n ? 0x80 : 0x10), uint8_t(k), 0xFF, 0}});
            // Unchanged, in the middle; one left out near the bottom left and
            // one put in near the bottom right between them.
            for (int k = 0; k < 30; ++k) {
                if (k == 15 && n == 0) points.push_back(KDrawPoint{1, 46, 0, {0, 0, 0xFF, 0}});
                if (k == 20 && n == 1) points.push_back(KDrawPoint{62, 46, 0, {0, 0xFF, 0, 0}});
                points.push_back(KDrawPoint{20 + k, 22 + k % 4, 0, {0xFF, uint8_t(k * 8), 0x40, 0}});
            }
            shell->DrawBatch(int(points.size()), points.data(), DRAW_KIND_POINTS, 1);
            shell->EndFrame();
        };
        frame(0);
        // Marks on the unchanged points outlive the next frame; the left-out
        // point is gone and the new one is there.
        int pitch = 0;
        auto* base = static_cast<uint8_t*>(shell->Canvas().LockCanvas(pitch));
        for (int k = 0; k < 30; ++k) reinterpret_cast<uint16_t*>(base + size_t(22 + k % 4) * pitch)[20 + k] = 0x1234;
        shell->Canvas().UnlockCanvas();
        frame(1);
        for (int k = 0; k < 30; ++k) EXPECT_EQ(Px(20 + k, 22 + k % 4), 0x1234) << changed << " changed: point " << k;
        EXPECT_EQ(Px(1, 46), 0) << changed << " changed";
        EXPECT_EQ(Px(62, 46), Rgb(0x00FF00)) << changed << " changed";
        EXPECT_EQ(Px((changed - 1) % kW, (changed - 1) / kW), Rgb(0xFF0080 + ((changed - 1) << 8)))
            << changed << " changed";
    }
}

// A picture's bits changed between frames draw anew where it is drawn.
TEST_F(KeptFrames, ChangedPictureBitsAreDrawnAnew) {
    Open(true);
    Frame(0);
    Frame(1);
    Paint("bg", [](int, int) { return uint16_t(0x0F0F); });
    Frame(1);
    EXPECT_EQ(Px(1, 47), 0x0F0F);
}

// The frame's drawing holds the image store for itself: another thread that
// asks the store in the middle of a frame is answered once the frame ends,
// whatever kind of frame it was, and between frames at once.
TEST_F(KeptFrames, AnotherThreadHasTheStoreBetweenFrames) {
    // Asks for the picture's size on a thread of its own; true when the
    // answer came within the wait (the thread is left behind otherwise).
    auto askFromAnotherThread = [&](std::chrono::milliseconds wait, std::future<bool>* pending = nullptr) {
        auto answered = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = answered->get_future();
        KRepresentShell2* s = shell;
        std::thread([s, answered] {
            KImageInfo info{};
            answered->set_value(s->GetImageInfo("bg", &info, IMAGE_TYPE_BITMAP16) && info.width == kW);
        }).detach();
        if (answer.wait_for(wait) != std::future_status::ready) {
            if (pending) *pending = std::move(answer);
            return false;
        }
        return answer.get();
    };
    const struct {
        const char* what;
        bool tracking;
        bool readCanvas;  // a read of the canvas draws the rest of the frame at once
    } kinds[] = {{"kept", true, false}, {"drawn at once after a read", true, true}, {"untracked", false, false}};
    for (const auto& kind : kinds) {
        Open(kind.tracking);
        shell->CreateImage("copy", 4, 4, IMAGE_TYPE_BITMAP16);
        for (int n = 0; n < 3; ++n) {
            Frame(n);
            ASSERT_TRUE(askFromAnotherThread(std::chrono::seconds(10))) << kind.what << ": between frames " << n;
        }
        shell->BeginFrame(1, 0);
        KDrawImage bg = ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0);
        shell->DrawBatch(1, &bg, DRAW_KIND_IMAGES, 1);
        if (kind.readCanvas) ASSERT_TRUE(shell->CopyScreenToImage("copy", 0, 0, 0, 0, 4, 4));
        std::future<bool> pending;
        const bool duringFrame = askFromAnotherThread(std::chrono::milliseconds(50), &pending);
        shell->DrawBatch(1, &bg, DRAW_KIND_IMAGES, 1);
        shell->EndFrame();
        if (!duringFrame) {
            ASSERT_TRUE(pending.valid());
            ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << kind.what << ": the frame's end lets go of the store";
            EXPECT_TRUE(pending.get()) << kind.what;
        }
    }
}

// A crowd spread over a canvas of several strips, some of it walking beside
// lines of text that cross a strip's edge (so that a rectangle reaches into
// part of a text's rows, from one side): the frames painted where they
// changed are those of whole paints, on the canvas and on the display, and
// they paint far less than the box round the crowd.
TEST_F(KeptFrames, AScatteredCrowdBesideTextsAcrossTheStripsPaintsTheFramesOfWholePaints) {
    width = 200;
    height = 3 * DirtyArea::kStripRows + 20;
    const int edge = DirtyArea::kStripRows;
    auto scene = [&](int n) {
        shell->BeginFrame(1, 0x102030);
        KDrawImage bg = ImageRecord("bg", IMAGE_TYPE_BITMAP16, 0, 0);
        shell->DrawBatch(1, &bg, DRAW_KIND_IMAGES, 1);
        // Walkers in the four corners and beside the texts: one comes up to
        // a text's left end, one to its right end, one passes under it.
        std::vector<KDrawImage> people;
        const int spots[][2] = {{2, 2}, {180, 4}, {3, 170}, {185, 175}, {20, edge - 3}, {70, edge + 1},
                                {40, 2 * edge - 4}, {110, 2 * edge + 1}};
        int i = 0;
        for (const auto& at : spots) {
            people.push_back(
                ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, at[0] + (n * (1 + i % 3)) % 7, at[1], (n + i) % 2, 0));
            ++i;
        }
        shell->DrawBatch(int(people.size()), people.data(), DRAW_KIND_IMAGES, 1);
        // Texts across a strip's edge, standing or walking.
        shell->DrawPlainText(12, "abcdxyz", -1, 24, edge - 2, 0xFFFFFF, 0, REPRESENT_SCREEN_Z, 0x000080);
        shell->DrawPlainText(12, "a0b1c2", -1, 100 + n % 3, 2 * edge - 2, 0xFFFF00, 0, REPRESENT_SCREEN_Z, 0x800000);
        KRichTextParam p{};
        p.x = 140, p.y = edge - 3, p.z = REPRESENT_SCREEN_Z, p.maxLines = 3, p.color = 0x00FFFF, p.borderColor = 0;
        shell->DrawRichText(12, &p, "xyz\n0123", 8, 40);
        shell->EndFrame();
    };
    constexpr int kScenes = 16;
    const int64_t sent = ExpectCanvasAndDisplayOfWholePaints(kScenes, scene).lastCopied;
    // The last frame sent what moved, not the canvas (the corners alone span it).
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, int64_t{width} * height / 3);
}

// The rectangles of a frame: never overlapping, each within a strip, all
// that was added covered, no text reached into from a side, the area and
// count as they are; added far apart they stay apart, and a row of points
// joined one by one does not grow into the box round them.
TEST(DirtyAreaTest, RectanglesApartWithinStripsCoveringAllAndTextsWhole) {
    constexpr int kW2 = 300, kH2 = 5 * DirtyArea::kStripRows + 7;
    const int strip = DirtyArea::kStripRows;
    auto check = [&](const std::vector<RECT>& added, const std::vector<RECT>& texts, const char* what) {
        DirtyArea area;
        area.Reset(kW2, kH2);
        for (const RECT& r : added) area.Add(r);
        area.TakeInTexts(texts);
        std::vector<RECT> out;
        area.CopyTo(&out);
        std::vector<uint8_t> cover(size_t(kW2) * kH2, 0);
        int64_t sum = 0;
        for (const RECT& d : out) {
            EXPECT_LT(d.left, d.right) << what;
            EXPECT_LT(d.top, d.bottom) << what;
            EXPECT_TRUE(d.left >= 0 && d.top >= 0 && d.right <= kW2 && d.bottom <= kH2) << what;
            EXPECT_EQ(d.top / strip, (d.bottom - 1) / strip) << what << ": a rectangle over two strips";
            sum += int64_t{d.right - d.left} * (d.bottom - d.top);
            for (LONG y = d.top; y < d.bottom; ++y)
                for (LONG x = d.left; x < d.right; ++x) {
                    uint8_t& c = cover[size_t(y) * kW2 + size_t(x)];
                    EXPECT_EQ(c, 0) << what << ": rectangles overlap at " << x << "," << y;
                    if (c) return;
                    c = 1;
                }
        }
        EXPECT_EQ(area.Area(), sum) << what;
        EXPECT_EQ(area.Count(), out.size()) << what;
        for (const RECT& r : added)
            for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, kH2); ++y)
                for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, kW2); ++x)
                    if (!cover[size_t(y) * kW2 + size_t(x)]) {
                        ADD_FAILURE() << what << ": " << x << "," << y << " was added and is not painted";
                        return;
                    }
        for (const RECT& t : texts)
            for (const RECT& d : out) {
                const bool meets = t.left < d.right && d.left < t.right && t.top < d.bottom && d.top < t.bottom;
                if (meets)
                    EXPECT_TRUE(std::max<LONG>(t.left, 0) >= d.left && std::min<LONG>(t.right, kW2) <= d.right)
                        << what << ": a rectangle reaches into a text from a side";
            }
    };
    // A seeded scatter: figures of a crowd, their names, off the canvas too.
    uint32_t seed = 12345;
    auto next = [&](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(below));
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<RECT> added, texts;
        for (int i = 0; i < 60; ++i) {
            const LONG x = next(kW2 + 40) - 20, y = next(kH2 + 40) - 20;
            added.push_back(RECT{x, y, x + 1 + next(60), y + 1 + next(90)});
        }
        for (int i = 0; i < 12; ++i) {
            const LONG x = next(kW2) - 10, y = next(kH2) - 4;
            texts.push_back(RECT{x, y, x + 20 + next(60), y + 12});
        }
        check(added, texts, "scatter");
    }
    // Exactly across an edge; a text over two strips reached from each side.
    check({RECT{10, strip - 1, 30, strip + 1}, RECT{60, strip - 6, 70, strip - 2}, RECT{118, strip + 2, 130, strip + 6}},
          {RECT{50, strip - 4, 120, strip + 8}}, "edges");

    // Two squares in one strip: far apart, two rectangles and no box round
    // them; side by side with a gap of a pixel, one, a pixel-wide column
    // more.
    struct Pair {
        const char* what;
        RECT second;
        size_t count;
        int64_t area;
    };
    DirtyArea area;
    for (const Pair& pair : {Pair{"far apart", RECT{280, 20, 290, 30}, 2u, 200},
                             Pair{"a pixel apart", RECT{11, 0, 21, 10}, 1u, 210}}) {
        area.Reset(kW2, kH2);
        area.Add(RECT{0, 0, 10, 10});
        area.Add(pair.second);
        area.Finish();
        EXPECT_EQ(area.Count(), pair.count) << pair.what;
        EXPECT_EQ(area.Area(), pair.area) << pair.what;
    }
    // Points along a row and its strip's foot, one by one: each joint box
    // holds little more than its points, so they never become the box round
    // them all (which a joint allowed a little on top of its two boxes
    // would grow into, a column at a time).
    area.Reset(kW2, kH2);
    for (LONG x = 0; x < 200; ++x) {
        area.Add(RECT{x, 0, x + 1, 1});
        area.Add(RECT{x, strip - 1, x + 1, strip});
    }
    area.Finish();
    EXPECT_LE(area.Area(), 2 * 400);
}

// A narrow canvas keeps a strip's pieces side by side by edge, a wide one
// in a list: the same adds give the same area and count after each, the
// same rectangles in the same order and the same pieces, up to the widest
// narrow canvas (pieces at its right edge) beside the narrowest wide one.
TEST(DirtyAreaTest, NarrowAndWideCanvasesJoinAlike) {
    const int strip = DirtyArea::kStripRows, height = 5 * strip + 7;
    DirtyArea narrow, wide;
    uint32_t seed = 777;
    auto next = [&](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(below));
    };
    for (const int width : {300, DirtyArea::kLanesWidth}) {
        for (int round = 0; round < 40; ++round) {
            const std::string what = "width " + std::to_string(width) + ", round " + std::to_string(round);
            narrow.Reset(width, height);
            wide.Reset(DirtyArea::kLanesWidth + 1, height);
            // Figures, points and bars over a stretch of columns ending at
            // the canvas's right edge, above and left of it too.
            const int from = std::max(0, width - 400);
            for (int i = 0; i < 150; ++i) {
                const LONG x = from + next(width - from + 30) - 30, y = next(height + 40) - 20;
                RECT r;
                switch (round % 3) {
                case 0: r = RECT{x, y, x + 1 + next(60), y + 1 + next(90)}; break;
                case 1: r = RECT{x, y, x + 1 + next(3), y + 1 + next(3)}; break;
                default: r = RECT{x, y, x + 1 + next(250), y + 1 + next(12)}; break;
                }
                r.right = std::min<LONG>(r.right, width);
                narrow.Add(r);
                wide.Add(r);
                ASSERT_EQ(narrow.Area(), wide.Area()) << what << ", add " << i;
                ASSERT_EQ(narrow.Count(), wide.Count()) << what << ", add " << i;
            }
            std::vector<RECT> texts;
            for (int i = 0; i < 8; ++i) {
                const LONG x = from + next(width - from), y = next(height) - 4;
                texts.push_back(RECT{x, y, std::min<LONG>(x + 20 + next(80), width), y + 12});
            }
            narrow.TakeInTexts(texts);
            wide.TakeInTexts(texts);
            EXPECT_EQ(narrow.Area(), wide.Area()) << what;
            std::vector<RECT> a, b;
            narrow.CopyTo(&a);
            wide.CopyTo(&b);
            ASSERT_EQ(a.size(), b.size()) << what;
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_TRUE(a[i].left == b[i].left && a[i].top == b[i].top && a[i].right == b[i].right &&
                            a[i].bottom == b[i].bottom)
                    << what << ", rectangle " << i;
            for (size_t s = 0; s < narrow.StripCount(); ++s) {
                ASSERT_EQ(narrow.Strip(s).size(), wide.Strip(s).size()) << what << ", strip " << s;
                for (size_t i = 0; i < narrow.Strip(s).size(); ++i)
                    EXPECT_EQ(narrow.Strip(s)[i].added, wide.Strip(s)[i].added) << what << ", strip " << s;
            }
        }
    }
}

}  // namespace

// The UI clock, the frame stepping of animated images, the cursor set and
// the cursor file reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/ui_cursor_files.h"
#include "support/ui_harness.h"
#include "ui/CursorFile.h"
#include "ui/KWndCursor.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"
#include "platform/Backend.h"
#include "platform/Window.h"

namespace {

// Moves a fake clock by exact amounts and checks what hangs on it: interval timers, image frames
// and the steps of animated cursors. The other tests cover choosing cursor shapes and reading
// cursor files. File bytes built in memory go through ParseCursorFile into a KUiCursorImage with
// frames, a sequence and rates; KWndCursor keeps such images by shape number and hands the chosen
// one to the UI system. Animated cursors step during a paint, so those tests advance the clock
// first and then paint. Most cursor tests read the harness's recording system, while one sends
// shapes to a window of the null backend.
TEST(UiClock, TimerCatchesUpOneIntervalPerCall) {
    UiHarness ui;
    uint32_t last = UiGetCurrentTime();
    uint32_t first = last;
    ui.Advance(2500);
    EXPECT_EQ(UiTimerElapsed(1000, last), 1);
    EXPECT_EQ(UiTimerElapsed(1000, last), 1);
    EXPECT_EQ(UiTimerElapsed(1000, last), 0);
    // Each successful call moved last by one whole interval, not to the present, so the 500 ms
    // left over still count towards the next.
    EXPECT_EQ(last - first, 2000u);
    // 500 of the 1000 ms have passed since last, which leaves 500. For an interval of 100 the time
    // is already over, and the answer stops at 0 instead of wrapping below it.
    EXPECT_EQ(UiGetRemainingTime(1000, last), 500u);
    EXPECT_EQ(UiGetRemainingTime(100, last), 0u);
}

TEST(UiClock, ClockWrapDoesNoHarm) {
    UiHarness ui;
    // Starts the clock 0x100 ms short of the 32-bit wrap.
    ui.system.now = 0xFFFFFF00u;
    UiUpdateCurrentTime();
    uint32_t last = UiGetCurrentTime();
    ui.Advance(0x200);  // wraps past zero
    // The clock now reads 0x100, less than last, yet the unsigned difference is still the true
    // 0x200, so the interval of 0x100 has passed.
    EXPECT_EQ(UiTimerElapsed(0x100, last), 1);
    // The start is given as a number because the timer call has moved last. 0x300 less the 0x200
    // elapsed leaves 0x100.
    EXPECT_EQ(UiGetRemainingTime(0x300, 0xFFFFFF00u), 0x100u);
}

TEST(UiClock, AnimationStepsOneFramePerCall) {
    UiHarness ui;
    ui.shell.AddImage("\\spr\\anim.spr", 10, 10, 4, 100);
    KImageDrawParam r;
    InitImageDrawParam(r);
    EXPECT_EQ(r.alpha, 255);
    std::strcpy(r.name, "\\spr\\anim.spr");
    r.type = IMAGE_TYPE_SPRITE;
    EXPECT_EQ(AdvanceImageFrame(r), 0);  // first use asks the shell
    EXPECT_EQ(r.frameCount, 4);
    // Three full intervals of 100 ms are due, plus 50 ms. They are taken one per call, 0 to 1 to 2
    // to 3, and none is skipped.
    ui.Advance(350);
    EXPECT_EQ(AdvanceImageFrame(r), 0);
    EXPECT_EQ(AdvanceImageFrame(r), 0);
    EXPECT_EQ(AdvanceImageFrame(r), 0);
    EXPECT_EQ(r.frame, 3);
    EXPECT_EQ(AdvanceImageFrame(r), 0);  // the fourth waits for the clock
    EXPECT_EQ(r.frame, 3);
    // Completes the fourth interval: 350 + 50 = 400 ms.
    ui.Advance(50);
    EXPECT_EQ(AdvanceImageFrame(r), 1);  // past the last frame: back to 0, once
    EXPECT_EQ(r.frame, 0);
    EXPECT_EQ(AdvanceImageFrame(r), 0);
    EXPECT_EQ(r.frame, 0);

    KImageDrawParam missing;
    InitImageDrawParam(missing);
    // The shell has no such image. A frame count of 1 is stored all the same, and that keeps the
    // next call from asking again.
    std::strcpy(missing.name, "\\spr\\none.spr");
    AdvanceImageFrame(missing);
    EXPECT_EQ(missing.frameCount, 1);  // asked once only
    size_t asked = ui.shell.CallsOf("GetImageInfo").size();
    AdvanceImageFrame(missing);
    EXPECT_EQ(ui.shell.CallsOf("GetImageInfo").size(), asked);
}

TEST(UiCursor, ShapeSelection) {
    UiHarness ui;
    KWndCursor& c = WndRoot_Cursor();
    // Both temporary files live until the end of the statement, so the bytes are still there when
    // the string copies them; equal specs give equal sizes.
    ui.WriteFile("\\ui\\cursor\\hand.cur", std::string(reinterpret_cast<const char*>(UiMakeCurFile({}).data()),
                                                       UiMakeCurFile({}).size()));
    c.SetShape(60);  // out of range: the arrow, shape kept
    EXPECT_TRUE(ui.system.cursorArrow);
    EXPECT_EQ(c.GetShape(), 0);
    // Shape 10 is not the current one, so it is only stored; SetShape below puts it on screen.
    c.SetShapeImage(10, "\\ui\\cursor\\hand.cur");
    ASSERT_NE(c.GetShapeImage(10), nullptr);
    EXPECT_EQ(c.GetShapeImage(10)->frames[0].hotX, 1);
    c.SetShape(10);
    EXPECT_EQ(ui.system.cursorImage, c.GetShapeImage(10));
    EXPECT_FALSE(ui.system.cursorArrow);
    // Counts calls to the system, to show that choosing the current shape again makes none.
    int sets = ui.system.cursorSets;
    c.SetShape(10);  // current: nothing
    EXPECT_EQ(ui.system.cursorSets, sets);
    // Loading the current shape shows it at once; a bad file clears it.
    c.SetShapeImage(10, "\\ui\\cursor\\missing.cur");
    EXPECT_EQ(c.GetShapeImage(10), nullptr);
    // For the moment neither an image nor the arrow is set.
    EXPECT_EQ(ui.system.cursorImage, nullptr);
    EXPECT_FALSE(ui.system.cursorArrow);
    c.RestoreShape();  // the next WM_SETCURSOR shows the arrow
    EXPECT_TRUE(ui.system.cursorArrow);
    // The arrow is only what is shown; shape 10 remains the chosen one. That is why loading its
    // file again below puts the image up without another SetShape.
    EXPECT_EQ(c.GetShape(), 10);
    c.SetShapeImage(10, "\\ui\\cursor\\hand.cur");
    EXPECT_EQ(ui.system.cursorImage, c.GetShapeImage(10));
    // 50 is out of range, so nothing is stored and asking for it gives null.
    c.SetShapeImage(50, "\\ui\\cursor\\hand.cur");
    c.SetShapeImage(3, nullptr);
    EXPECT_EQ(c.GetShapeImage(50), nullptr);
    c.Reset();
    EXPECT_EQ(c.GetShapeImage(10), nullptr);
    EXPECT_TRUE(ui.system.cursorArrow);
    WndRoot_ShowCursor(false);
    EXPECT_FALSE(ui.system.cursorShown);
}

// An animated shape steps through its sequence as the paint sees the UI
// clock pass each step's rate (sixtieths of a second); a clock that jumped
// far ahead does not make it run through rounds of steps.
TEST(UiCursor, AnimatedShapesStepAtTheirRates) {
    UiHarness ui;
    // Three frames played as three steps, with one rate per step: 6, 12 and 3 sixtieths are 100,
    // 200 and 50 ms, so a round lasts 350 ms. The sequence starts at frame 2, which keeps step
    // numbers and frame numbers apart.
    const std::vector<uint8_t> ani = UiMakeAniFile(3, 3, {6, 12, 3}, {2, 0, 1});
    ui.WriteFile("\\ui\\cursor\\busy.ani", std::string(ani.begin(), ani.end()));
    KWndCursor& c = WndRoot_Cursor();
    c.SetShapeImage(7, "\\ui\\cursor\\busy.ani");
    ASSERT_NE(c.GetShapeImage(7), nullptr);
    c.SetShape(7);
    EXPECT_EQ(ui.system.cursorImage, c.GetShapeImage(7));
    // This is the place in the sequence, not the frame: step 0 shows frame 2.
    EXPECT_EQ(ui.system.cursorStep, 0u);
    // Each pair of rows stops 1 ms short of a change and then reaches it: 99 + 1 ends the first
    // step, 199 + 1 the second, 49 + 1 the third and with it the round. The last row shows the
    // second round keeping the same time.
    const struct {
        uint32_t advance;
        size_t step;
    } timeline[] = {{99, 0}, {1, 1}, {199, 1}, {1, 2}, {49, 2}, {1, 0}, {100, 1}};
    for (const auto& t : timeline) {
        ui.Advance(t.advance);
        ui.Paint();
        EXPECT_EQ(ui.system.cursorStep, t.step) << "after " << t.advance;
        EXPECT_EQ(c.GetStep(), t.step);
    }
    const int sets = ui.system.cursorSets;
    ui.Paint();  // no time passed: nothing shown anew
    EXPECT_EQ(ui.system.cursorSets, sets);
    // Worth over 14000 rounds of 350 ms. One round from step 1 leads through 2 and 0 back to 1,
    // where stepping stops.
    ui.Advance(5'000'000);
    ui.Paint();  // one round at most, then the step starts anew
    EXPECT_EQ(c.GetStep(), 1u);
    // Step 1 lasts 200 ms counted from the jump, so 199 keep it and one more ends it. The rest of
    // the long gap must not be carried over.
    ui.Advance(199);
    ui.Paint();
    EXPECT_EQ(c.GetStep(), 1u);
    ui.Advance(1);
    ui.Paint();
    EXPECT_EQ(c.GetStep(), 2u);
    // Another shape starts at its first step; a static one never steps.
    ui.WriteFile("\\ui\\cursor\\hand.cur", std::string(reinterpret_cast<const char*>(UiMakeCurFile({}).data()),
                                                       UiMakeCurFile({}).size()));
    c.SetShapeImage(8, "\\ui\\cursor\\hand.cur");
    c.SetShape(8);
    // Taken after the static shape is shown, so a later set could only come from the paint.
    const int staticSets = ui.system.cursorSets;
    ui.Advance(1000);
    ui.Paint();
    EXPECT_EQ(ui.system.cursorSets, staticSets);
    c.SetShape(7);
    // The shape was at step 2 when it was left; choosing it again starts from the beginning.
    EXPECT_EQ(ui.system.cursorStep, 0u);
    c.Reset();
}

// Without a test system the shapes reach the main window's pointer: the
// first frame shown, with its hot spot; the arrow for none.
TEST(UiCursor, ShapesReachTheMainWindowsPointer) {
    // The null backend gives a window whose pointer state can be read back without a real screen.
    plat::SetBackend(plat::Backend::Null);
    auto window = plat::Window::Create(plat::WindowOptions{});
    ASSERT_NE(window, nullptr);
    KUiSystem* sys = UiDefaultSystem();
    KUiCursorImage image;
    KUiCursorFrame f;
    f.width = 4;
    f.height = 3;
    f.hotX = 2;
    f.hotY = 1;
    // 4 x 3 pixels. The second frame becomes 2 x 6, also 12, so both copies stay fully filled and
    // can be told apart by size.
    f.pixels.assign(12, 0xFFFFFFFFu);
    image.frames = {f, f};
    image.frames[1].width = 2;
    image.frames[1].height = 6;
    // Plays the frames in reverse: step 0 is frame 1, the one 2 wide and 6 high, and step 1 is
    // frame 0.
    image.sequence = {1, 0};
    sys->SetCursor(&image, false);
    auto info = window->CursorImage();
    EXPECT_FALSE(info.arrow);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 6);
    // The hot spot was copied as x = 2, which lies outside a frame 2 wide, so it is pulled back to
    // the last column, 1.
    EXPECT_EQ(info.hotX, 1);
    // A later step of the animation shows its frame.
    sys->SetCursor(&image, false, 1);
    EXPECT_EQ(window->CursorImage().width, 4);
    sys->SetCursor(&image, false, 9);  // no such step: the first
    EXPECT_EQ(window->CursorImage().width, 2);
    // The flag asks for the arrow and wins even though a usable image is passed.
    sys->SetCursor(&image, true);
    EXPECT_TRUE(window->CursorImage().arrow);
    // A frame whose pixels do not fill it, or a sequence past the frames,
    // shows the arrow rather than reading past the pixels.
    image.sequence = {0};
    // Frame 0 needs 12 pixels and now has 5.
    image.frames[0].pixels.resize(5);
    sys->SetCursor(&image, false);
    EXPECT_TRUE(window->CursorImage().arrow);
    image.sequence = {7};
    sys->SetCursor(&image, false);
    EXPECT_TRUE(window->CursorImage().arrow);
    sys->SetCursor(nullptr, false);
    EXPECT_TRUE(window->CursorImage().arrow);
    // A drag's capture reaches the window too.
    sys->CaptureMouse(true);
    EXPECT_TRUE(window->MouseCaptured());
    sys->CaptureMouse(false);
    EXPECT_FALSE(window->MouseCaptured());
}

TEST(UiCursorFile, ReadsStaticCursorsOfEveryDepth) {
    // Depths up to 8 bits go through a palette, while 24 and 32 carry the colour in the pixel, so
    // each takes its own way to the same 32-bit result.
    for (int bits : {1, 4, 8, 24, 32}) {
        UiCursorSpec spec;
        spec.bits = bits;
        spec.width = 5;  // rows padded to four bytes
        spec.height = 3;
        spec.fill = 0x11;
        spec.mask = 0x00;
        std::vector<uint8_t> file = UiMakeCurFile(spec);
        KUiCursorImage img;
        std::string error;
        ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img, &error)) << bits << ": " << error;
        ASSERT_EQ(img.frames.size(), 1u);
        const KUiCursorFrame& f = img.frames[0];
        EXPECT_EQ(f.width, 5);
        EXPECT_EQ(f.height, 3);
        EXPECT_EQ(f.hotX, 1);
        EXPECT_EQ(f.hotY, 2);
        // 5 x 3 pixels exactly: the padding that ends the rows in the file must not reach the
        // result.
        ASSERT_EQ(f.pixels.size(), 15u);
        // At 32 bits the top byte comes from the pixel itself, here the fill 0x11. The other
        // depths have no alpha of their own, so an unmasked pixel becomes opaque, 0xFF.
        EXPECT_EQ(f.pixels[0] >> 24, bits == 32 ? 0x11u : 0xFFu) << bits;
        // A static cursor is stored as an animation of one step, so callers need no separate case
        // for it.
        EXPECT_EQ(img.sequence, std::vector<uint32_t>{0});
    }
    // The mask makes pixels transparent.
    UiCursorSpec masked;
    masked.mask = 0xFF;
    std::vector<uint8_t> file = UiMakeCurFile(masked);
    KUiCursorImage img;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img));
    // The whole pixel becomes 0, colour as well as alpha.
    EXPECT_EQ(img.frames[0].pixels[0], 0u);
    // A bare resource reads the same.
    file = UiMakeCursorResource({});
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img));
    EXPECT_EQ(img.frames[0].hotY, 2);
}

TEST(UiCursorFile, ReadsAnimatedCursors) {
    // Four steps over three frames, with frame 2 used twice. Rates belong to steps, so there are
    // four of them.
    std::vector<uint8_t> file = UiMakeAniFile(3, 4, {5, 6, 7, 8}, {0, 2, 1, 2});
    KUiCursorImage img;
    std::string error;
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img, &error)) << error;
    EXPECT_EQ(img.frames.size(), 3u);
    EXPECT_EQ(img.sequence, (std::vector<uint32_t>{0, 2, 1, 2}));
    EXPECT_EQ(img.rates, (std::vector<uint32_t>{5, 6, 7, 8}));
    // Without its own tables the file plays its frames in order, each for the default of 6
    // sixtieths, 100 ms.
    file = UiMakeAniFile(2, 2, {}, {});
    ASSERT_TRUE(ParseCursorFile(file.data(), file.size(), img, &error)) << error;
    EXPECT_EQ(img.sequence, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(img.rates, (std::vector<uint32_t>{6, 6}));
}

TEST(UiCursorFile, RefusesBadFiles) {
    // Takes the file by value, so each case spoils its own copy and cur stays good for the next.
    // Bytes that would fall past the end are dropped, so the size never changes.
    auto patched = [](std::vector<uint8_t> f, size_t at, std::vector<uint8_t> bytes) {
        for (size_t i = 0; i < bytes.size() && at + i < f.size(); ++i) f[at + i] = bytes[i];
        return f;
    };
    auto cut = [](std::vector<uint8_t> f, size_t n) {
        f.resize(n);
        return f;
    };
    std::vector<uint8_t> cur = UiMakeCurFile({});
    UiCursorSpec pal;
    pal.bits = 4;
    pal.colorsUsed = 2;
    pal.fill = 0x37;  // index 3 and 7 with only 2 colours
    constexpr size_t kDib = 22;  // directory and one entry
    // Each case breaks one thing in an otherwise good file. The entry count is at 4, the image
    // size at 14 and its offset at 18; from the header at kDib, width is at 4, height at 8, bit
    // count at 14, compression at 16 and colours used at 32. Values are little-endian, so {0, 0,
    // 1, 0} as a width is 65536.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0}},
        {"cut in the directory", cut(cur, 10)},
        {"cut in the header", cut(cur, kDib + 20)},
        {"cut in the planes", cut(cur, cur.size() - 1)},
        {"no entries", patched(cur, 4, {0, 0})},
        {"too many entries", patched(cur, 4, {0xFF, 0xFF})},
        {"entry beyond the file", patched(cur, 18, {0xF0, 0xFF, 0xFF, 0x7F})},
        {"entry size beyond the file", patched(cur, 14, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"header size huge", patched(cur, kDib, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"header size small", patched(cur, kDib, {8, 0, 0, 0})},
        {"width zero", patched(cur, kDib + 4, {0, 0, 0, 0})},
        {"width negative", patched(cur, kDib + 4, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"width huge", patched(cur, kDib + 4, {0, 0, 1, 0})},
        {"height huge", patched(cur, kDib + 8, {0, 0, 0, 0x40})},
        {"bit count 7", patched(cur, kDib + 14, {7, 0})},
        {"compressed", patched(cur, kDib + 16, {1, 0, 0, 0})},
        {"palette too large", patched(cur, kDib + 32, {0, 1, 0, 0})},
        {"palette index out of range", UiMakeCurFile(pal)},
        {"PNG frame", patched(cur, kDib, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})},
        {"animated without frames", cut(UiMakeAniFile(2, 2, {}, {}), 60)},
        {"animated sequence past the frames", UiMakeAniFile(2, 3, {}, {0, 1, 5})},
        {"animated more steps than frames", UiMakeAniFile(2, 3, {}, {})},
        {"animated short rates", UiMakeAniFile(2, 2, {1}, {})},
        {"animated zero frames", UiMakeAniFile(0, 0, {}, {})},
        {"animated chunk past the end", patched(UiMakeAniFile(1, 1, {}, {}), 16, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"animated raw frames", patched(UiMakeAniFile(1, 1, {}, {}), 16 + 4 + 32, {0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        KUiCursorImage img;
        // Starts with a frame in place, so the last check proves that a failed parse clears what
        // the image held before.
        img.frames.resize(1);
        std::string error;
        EXPECT_FALSE(ParseCursorFile(c.file.data(), c.file.size(), img, &error)) << c.what;
        // A refusal must also say why, so an empty message counts as a failure here.
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(img.frames.empty()) << c.what;
    }
}

TEST(UiCursorFile, LoadsFromGameFolderAndRefusesBadOnes) {
    UiHarness ui;
    ui.WriteFile("\\ui\\bad.cur", "not a cursor at all");
    ui.WriteFile("\\ui\\empty.cur", "");
    // Wrong content, an empty file and a missing one all end the same way for the caller: a null
    // image.
    EXPECT_EQ(KWndCursor::LoadShapeFile("\\ui\\bad.cur"), nullptr);
    EXPECT_EQ(KWndCursor::LoadShapeFile("\\ui\\empty.cur"), nullptr);
    EXPECT_EQ(KWndCursor::LoadShapeFile("\\ui\\none.cur"), nullptr);
    std::vector<uint8_t> ani = UiMakeAniFile(2, 2, {}, {});
    ui.WriteFile("\\ui\\wait.ani", std::string(ani.begin(), ani.end()));
    auto img = KWndCursor::LoadShapeFile("\\ui\\wait.ani");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->frames.size(), 2u);
}

}  // namespace

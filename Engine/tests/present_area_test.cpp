// A frame presented straight from the canvas after the display's frame came
// from it too: only the rectangle around what was drawn since goes to the
// display, and the display then shows exactly the canvas, whatever was drawn,
// filled, copied in or re-made in between.
#include <gtest/gtest.h>

#include <vector>

#include "canvas_fixture.h"

namespace {

constexpr int kW = 64, kH = 32;

enum class Op {
    Box,         // a box of colour inside the clip rectangle `clip` (whole canvas when empty)
    Fill,        // the whole canvas
    Blt,         // a small surface copied in at the rectangle
    Surface,     // the surface handed out (anyone may write anywhere): a box written straight into it
    OtherWay,    // a frame shown through the back buffer
    Restore,     // the display restores its device
    Present,     // the canvas shown; `area`: whether only a rectangle may go
};
struct Step {
    Op op;
    RECT rect{0, 0, 0, 0};
    RECT clip{0, 0, 0, 0};
    bool area = false;
};

TEST(PresentArea, TheDisplayShowsTheCanvasAfterEveryFrame) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const RECT bar{10, 20, 30, 24}, clip{12, 0, 20, kH};
    const Case cases[] = {
        {"a box after a whole frame", {{Op::Fill}, {Op::Present}, {Op::Box, bar}, {Op::Present, {}, {}, true}}},
        {"boxes in two clips",
         {{Op::Fill}, {Op::Present}, {Op::Box, bar, clip}, {Op::Box, {40, 2, 50, 6}, {40, 0, 44, 4}},
          {Op::Present, {}, {}, true}}},
        {"nothing drawn", {{Op::Fill}, {Op::Present}, {Op::Present, {}, {}, true}, {Op::Present, {}, {}, true}}},
        {"a fill between", {{Op::Present}, {Op::Box, bar}, {Op::Present, {}, {}, true}, {Op::Fill}, {Op::Present, {}, {}, true}}},
        {"a surface copied in", {{Op::Present}, {Op::Blt, {50, 1, 60, 9}}, {Op::Present, {}, {}, true}}},
        {"the surface handed out", {{Op::Present}, {Op::Surface, bar}, {Op::Present, {}, {}, true}}},
        {"a frame shown another way", {{Op::Present}, {Op::OtherWay}, {Op::Box, bar}, {Op::Present}}},
        {"a restored device", {{Op::Present}, {Op::Restore}, {Op::Box, bar}, {Op::Present}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasEnv env(false, kW, kH);
        plat::null::ResetPresentedFrame();
        KDDSurface small(16, 16);
        small.Fill(0x1234);
        // The pixels read without telling the display (the test's own reads
        // must not count as drawing).
        const uint16_t* pixels = env.canvas->GetSurface()->Pixels();
        uint16_t colour = 0x0841;
        for (const Step& s : c.steps) {
            colour = static_cast<uint16_t>(colour * 5 + 0x3117);
            const int areasBefore = plat::null::LastPresentedFrame().areaCount;
            RECT saved;
            env.canvas->GetClipRect(&saved);
            switch (s.op) {
                case Op::Box:
                    if (s.clip.right > s.clip.left) env.canvas->SetClipRect(&s.clip);
                    env.canvas->ClearAlpha(s.rect.left, s.rect.top, s.rect.right - s.rect.left,
                                           s.rect.bottom - s.rect.top, colour, 0);
                    env.canvas->SetClipRect(&saved);
                    break;
                case Op::Fill: env.canvas->FillCanvas(colour); break;
                case Op::Blt: env.canvas->BltSurface(&small, &s.rect); break;
                case Op::Surface: env.canvas->GetSurface()->Fill(colour, &s.rect); break;
                case Op::OtherWay: {
                    const RECT whole{0, 0, kW, kH};
                    env.dd->BltToBackBuffer(&small, &whole, &whole);
                    env.dd->UpdateScreen(&whole);
                    break;
                }
                case Op::Restore: env.dd->RestoreSurface(); break;
                case Op::Present: {
                    env.canvas->UpdateScreen();
                    const auto f = plat::null::LastPresentedFrame();
                    ASSERT_EQ(f.width, kW);
                    ASSERT_EQ(f.height, kH);
                    EXPECT_TRUE(std::equal(f.pixels.begin(), f.pixels.end(), pixels));
                    EXPECT_EQ(f.areaCount - areasBefore, s.area ? 1 : 0);
                    break;
                }
            }
        }
    }
}

// The count of changes moves with every drawing and every frame shown, and
// only then.
TEST(PresentArea, TheChangeCountMovesWithDrawingAndFrames) {
    CanvasEnv env(false, kW, kH);
    uint64_t n = env.dd->ChangeCount();
    env.canvas->UpdateScreen();
    EXPECT_NE(env.dd->ChangeCount(), n);
    n = env.dd->ChangeCount();
    RECT clip;
    env.canvas->GetClipRect(&clip);
    env.canvas->MakeClip(0, 0, 4, 4, nullptr);  // no drawing
    EXPECT_EQ(env.dd->ChangeCount(), n);
    env.canvas->DrawPixel(1, 1, 0xFFFF);
    EXPECT_NE(env.dd->ChangeCount(), n);
    n = env.dd->ChangeCount();
    env.canvas->FillCanvas(0);
    EXPECT_NE(env.dd->ChangeCount(), n);
}

}  // namespace

// Image windows: layout from the image, missing images, frame animation and
// its notifications, the pixel-exact hit test, partial images, moving
// images and windows that slide in and out.
#include <gtest/gtest.h>

#include "support/ui_harness.h"
#include "ui/KWndImage.h"
#include "ui/KWndImagePart.h"

namespace {

// Lays image windows out from ini text over a recording shell, then checks their geometry, the
// draw records the shell received and the notifications a parent probe wrote to the log. AddImage
// tells the shell an image's size and, where given, its frame count and frame interval; a name
// never added counts as missing. Playback and slides follow the clock at a paint, so the tests
// call Advance first and Paint after it. The slide interval is static in KWndShowAnimate and stays
// set after the test that changes it.
TEST(UiImage, TakesItsSizeFromTheImageAndSurvivesMissingOnes) {
    UiHarness ui;
    ui.shell.AddImage("\\spr\\panel.spr", 120, 80, 6, 50);
    KWndImage img, sized, missing, autosize;
    ASSERT_TRUE(ui.Layout("[Img]\nImage=\\spr\\panel.spr\nFrame=2\n"
                          "[Sized]\nImage=\\spr\\panel.spr\nWidth=10\n"
                          "[Missing]\nImage=\\spr\\none.spr\nWidth=30\nHeight=30\nFrame=4\n"
                          "[Auto]\nImage=\\spr\\none.spr\nWidth=30\nHeight=30\nAutoSize=1\n",
                          {{&img, "Img"}, {&sized, "Sized"}, {&missing, "Missing"}, {&autosize, "Auto"}}));
    int w, h;
    img.GetSize(&w, &h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(img.GetFrame(), 2);
    EXPECT_EQ(img.GetFrameCount(), 6);
    sized.GetSize(&w, &h);
    EXPECT_EQ(w, 10);  // only the missing side comes from the image
    EXPECT_EQ(h, 80);
    missing.GetSize(&w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(missing.GetFrameCount(), 0);
    EXPECT_EQ(missing.GetFrame(), 0);  // nothing more was read
    // AutoSize=1 lets the image decide, so a missing image gives 0 by 0 in spite of the 30 by 30
    // in the section; the window without that key kept its 30.
    autosize.GetSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    ui.Paint();  // drawing a missing image asks the shell and shows nothing
    img.Resize(0, 0);
    img.GetSize(&w, &h);
    EXPECT_EQ(w, 120);  // Resize fits the window to its image
    // An image name longer than the record keeps 127 characters.
    KWndImage longName;
    std::string name(300, 'n');
    EXPECT_EQ(longName.SetImage(IMAGE_TYPE_SPRITE, name.c_str(), false), 0);
    EXPECT_EQ(std::string(longName.GetDrawParam().name).size(), 127u);
}

// Hangs one image of eight frames, 100 ms apart, under a probe, so that its notifications are
// logged under the name "parent". The member order matters: parent's constructor takes ui.log, so
// ui has to be built before it.
struct AnimFixture : ::testing::Test {
    AnimFixture() : parent(ui.log, "parent") {
        ui.shell.AddImage("\\spr\\anim.spr", 10, 10, 8, 100);
        parent.AppendChild(&img);
        WndRoot_AddWindow(&parent, 1);
        EXPECT_TRUE(ui.Layout("[P]\nWidth=100\nHeight=100\n[Img]\nImage=\\spr\\anim.spr\nAnimation=1\n",
                              {{&parent, "P"}, {&img, "Img"}}));
    }
    // Paints after the clock moved by ms; the frame then shown.
    int PaintAfter(uint32_t ms) {
        ui.Advance(ms);
        ui.Paint();
        // Needs at least one recorded image part, since back() on an empty list is undefined; the
        // newest record is the one from the paint just made.
        return ui.shell.ImageParts().back().frame;
    }
    UiHarness ui;
    UiProbe parent;
    KWndImage img;
};

TEST_F(AnimFixture, PlayOnceEndsOnceOnTheLastFrame) {
    ui.Paint();
    img.PlayAnimation(0, 100, 2, 5);
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) frames.push_back(PaintAfter(100));
    // Playing once from frame 2, three paints 100 ms apart show 3, 4 and 5; the two further paints
    // stay on 5 and add no second end notification.
    EXPECT_EQ(frames, (std::vector<int>{3, 4, 5, 5, 5}));
    EXPECT_FALSE(img.IsPlaying());
    EXPECT_EQ(ui.log.Count("parent", WND_NOTIFY_ANIM_END), 1);
    // A paint that jumps past the end from frame 3 shows 5 and says nothing.
    ui.log.Clear();
    img.PlayAnimation(0, 100, 2, 5);
    EXPECT_EQ(PaintAfter(100), 3);
    EXPECT_EQ(PaintAfter(1000), 5);
    // Code that waits for the end notification can therefore miss it after a long gap between
    // paints; IsPlaying is the other thing to ask.
    EXPECT_EQ(ui.log.Count("parent", WND_NOTIFY_ANIM_END), 0);
}

TEST_F(AnimFixture, LoopNotifiesEachWrap) {
    ui.Paint();
    img.PlayAnimation(1, 0, -1, 99);  // the image's interval, its whole range
    std::vector<int> frames;
    for (int i = 0; i < 10; ++i) frames.push_back(PaintAfter(100));
    // The range -1 to 99 is cut to frames 0 to 7, and the eighth step goes from 7 back to 0, which
    // is the one wrap logged.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1, 2}));
    EXPECT_EQ(ui.log.Count("parent", WND_NOTIFY_ANIM_LOOP), 1);
    PaintAfter(800);
    EXPECT_EQ(ui.log.Count("parent", WND_NOTIFY_ANIM_LOOP), 1);  // same frame: no wrap seen
    // From frame 2, 600 ms make six steps: 2 + 6 = 8, which is frame 0 again. The 800 ms before it
    // were a full turn from 2 to 2, so that wrap could not be told from standing still.
    PaintAfter(600);
    EXPECT_EQ(ui.log.Count("parent", WND_NOTIFY_ANIM_LOOP), 2);
}

TEST_F(AnimFixture, EmptyRangeDoesNotPlayAndNeedsTheAnimationKey) {
    img.PlayAnimation(1, 100, 4, 4);
    EXPECT_FALSE(img.IsPlaying());
    KWndImage still;
    ASSERT_TRUE(ui.Layout("[S]\nImage=\\spr\\anim.spr\n", {{&still, "S"}}));
    // The range is a good one here, so it is the missing Animation key that keeps the image from
    // playing.
    still.PlayAnimation(1, 100, 0, 7);
    EXPECT_FALSE(still.IsPlaying());
}

TEST(UiImage, TransparentPixelsAreNotHit) {
    UiHarness ui;
    ui.shell.AddImage("\\spr\\round.spr", 20, 20);
    // The left half of the 20 pixel image is opaque and the right half clear. With the window at
    // 100, screen x 105 is image x 5 and hits; 115 is image x 15 and falls through to the window
    // behind.
    ui.shell.pixelAlpha = [](const std::string&, int, int x, int) { return x < 10 ? 255 : 0; };
    UiProbe win(ui.log, "win");
    KWndImage button;
    win.AppendChild(&button);
    WndRoot_AddWindow(&win, 1);
    ASSERT_TRUE(ui.Layout("[W]\nLeft=100\nTop=100\nWidth=100\nHeight=100\n[B]\nImage=\\spr\\round.spr\nTrans=1\n",
                          {{&win, "W"}, {&button, "B"}}));
    EXPECT_EQ(WndRoot_FindTarget(105, 105, &win), &button);
    EXPECT_EQ(WndRoot_FindTarget(115, 105, &win), &win);
    auto calls = ui.shell.CallsOf("GetPixelAlpha");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().args[1], 15);  // window coordinates
    // A bitmap image never asks the pixels.
    KWndImage bitmap;
    ASSERT_TRUE(ui.Layout("[B]\nImage=\\spr\\round.spr\nTrans=1\nImgType=1\n", {{&bitmap, "B"}}));
    EXPECT_FALSE(bitmap.GetStyle() & WNDIMG_ES_TRANS);
}

TEST(UiImage, SendsTheStoresIdOfItsImageBackUntilTheNameChanges) {
    UiHarness ui;
    ui.shell.fillImageIds = true;  // the shell hands back an id and position, as the store does
    ui.shell.AddImage("\\spr\\a.spr", 20, 20);
    ui.shell.AddImage("\\spr\\b.spr", 20, 20);
    UiProbe win(ui.log, "win");
    KWndImage img;
    win.AppendChild(&img);
    WndRoot_AddWindow(&win, 1);
    ASSERT_TRUE(ui.Layout("[W]\nWidth=100\nHeight=100\n[I]\nImage=\\spr\\a.spr\n", {{&win, "W"}, {&img, "I"}}));
    // Clears the recording first, so the part returned comes from this paint; with nothing drawn a
    // blank record is returned and the name check fails.
    auto sent = [&] {
        ui.shell.Clear();
        ui.Paint();
        const auto parts = ui.shell.ImageParts();
        return parts.empty() ? KDrawImagePart{} : parts.back();
    };
    struct Step {
        const char* name;  // set before the paint when not null
        const char* drawn;
        uint32_t id;
        int pos;
    };
    const uint32_t a = RecordingRepresentShell::ImageIdOf("\\spr\\a.spr");
    const uint32_t b = RecordingRepresentShell::ImageIdOf("\\spr\\b.spr");
    // The steps depend on their order. The first paint sends id 0 and position -1, the shell fills
    // both in, and the next two paints send them back; SetImage with another name drops them, so
    // the fourth step starts from 0 and -1 again.
    for (const Step& s : {Step{nullptr, "\\spr\\a.spr", 0, -1}, Step{nullptr, "\\spr\\a.spr", a, 5},
                          Step{nullptr, "\\spr\\a.spr", a, 5}, Step{"\\spr\\b.spr", "\\spr\\b.spr", 0, -1},
                          Step{nullptr, "\\spr\\b.spr", b, 5}}) {
        if (s.name) img.SetImage(IMAGE_TYPE_SPRITE, s.name, false);
        const KDrawImagePart r = sent();
        EXPECT_STREQ(r.name, s.drawn);
        EXPECT_EQ(r.nameId, s.id) << s.drawn;
        EXPECT_EQ(r.pos, s.pos) << s.drawn;
    }
}

TEST(UiImagePart, FillsByDirection) {
    UiHarness ui;
    ui.shell.AddImage("\\spr\\bar.spr", 100, 8);
    // The part expected for a value out of a maximum on the 100 by 8 image. Type 0 with 30 of 120
    // gives 100 * 30 / 120 = 25 as the right edge, type 1 puts the same width at the right, from
    // 75; types 2 and 3 do this with the height. A value above the maximum fills the bar, a
    // negative one empties it.
    struct Case {
        int type, value, maximum;
        int left, top, right, bottom;
    } cases[] = {
        {0, 30, 120, 0, 0, 25, 8},   {1, 30, 120, 75, 0, 100, 8}, {2, 1, 2, 0, 0, 100, 4},
        {3, 1, 2, 0, 4, 100, 8},     {0, 200, 100, 0, 0, 100, 8}, {0, -1, 100, 0, 0, 0, 0},
        {9, 50, 100, 0, 0, 50, 8},  // unknown direction: from the left
        {0, 2000000000, 2100000000, 0, 0, 95, 8},  // no overflow in the product
    };
    for (const Case& c : cases) {
        KWndImagePart part;
        ASSERT_TRUE(ui.Layout("[Bar]\nImage=\\spr\\bar.spr\nPartType=" + std::to_string(c.type) + "\n", {{&part, "Bar"}}));
        part.SetPartValue(c.value, c.maximum);
        const KDrawImagePart& r = part.GetPart();
        EXPECT_EQ(r.left, c.left) << c.type << " " << c.value;
        EXPECT_EQ(r.top, c.top) << c.type << " " << c.value;
        EXPECT_EQ(r.right, c.right) << c.type << " " << c.value;
        EXPECT_EQ(r.bottom, c.bottom) << c.type << " " << c.value;
    }
    KWndImagePart part;
    ASSERT_TRUE(ui.Layout("[Bar]\nImage=\\spr\\bar.spr\n", {{&part, "Bar"}}));
    part.SetPartValue(50, 100);
    part.SetPartValue(5, 0);  // no maximum: unchanged
    EXPECT_EQ(part.GetPart().right, 50);
    KWndImagePart none;
    ASSERT_TRUE(ui.Layout("[Bar]\nImage=\\spr\\nothing.spr\n", {{&none, "Bar"}}));
    none.SetPartValue(1, 2);
    EXPECT_EQ(none.GetPart().name[0], 0);  // unknown image: dropped, nothing drawn
    ui.shell.ClearDrawn();
    // Painted directly because this window was never put on a layer, so ui.Paint would not reach
    // it.
    none.PaintWindow();
    EXPECT_TRUE(ui.shell.batches.empty());
}

TEST(UiMovingImage, PlacedByProgress) {
    UiHarness ui;
    KWndMovingImage m;
    ASSERT_TRUE(ui.Layout("[M]\nLeft=10\nTop=20\nEndPos=110,20\n", {{&m, "M"}}));
    m.SetProgress(30, 120);
    int x, y;
    m.GetPosition(&x, &y);
    // A quarter of the way from 10 to 110: 10 + 100 * 30 / 120 = 35.
    EXPECT_EQ(x, 35);
    EXPECT_EQ(y, 20);
    m.SetProgress(5, 0);  // a zero count counts as one
    m.GetPosition(&x, &y);
    // Progress is not held to the count, so 5 of 1 goes past the end position: 10 + 100 * 5 = 510.
    EXPECT_EQ(x, 510);
}

// Counts the OnShowAgain calls. The count rises by one for a finished slide in, for Show on a
// window already shown, and also for a finished slide out.
class SlideProbe : public KWndShowAnimate {
public:
    void OnShowAgain() override { ++again; }
    int again = 0;
};

TEST(UiShowAnimate, SlidesInTenStepsAndOutAgain) {
    UiHarness ui;
    KWndShowAnimate::SetSlideInterval(5);
    // Intervals below 10 ms are raised to 10.
    EXPECT_EQ(KWndShowAnimate::GetSlideInterval(), 10u);
    KWndShowAnimate::SetSlideInterval(20);
    SlideProbe slide, plain;
    WndRoot_AddWindow(&slide, 1);
    WndRoot_AddWindow(&plain, 1);
    ASSERT_TRUE(ui.Layout("[S]\nLeft=100\nTop=50\nWidth=10\nHeight=10\nStartPos=100,-50\nEndPos=300,50\n"
                          "[P]\nLeft=7\nTop=8\nWidth=10\nHeight=10\nVisible=1\n",
                          {{&slide, "S"}, {&plain, "P"}}));
    EXPECT_FALSE(slide.IsVisible());  // hidden whatever its layout says
    EXPECT_FALSE(plain.IsVisible());
    plain.Show();
    EXPECT_EQ(plain.again, 1);
    int x, y;
    plain.GetPosition(&x, &y);
    EXPECT_EQ(x, 7);

    slide.Show();
    slide.GetPosition(&x, &y);
    EXPECT_EQ(y, -50);
    int steps = 0;
    // The limit of 50 turns a slide that never ends into a failed step count instead of a hang.
    while (slide.IsSliding() && steps < 50) {
        ui.Advance(20);
        ui.Paint();
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    slide.GetPosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(slide.again, 1);
    slide.Show();  // already shown
    EXPECT_EQ(slide.again, 2);

    slide.Hide();
    EXPECT_TRUE(slide.IsVisible());  // still sliding out
    // Ten steps of 20 ms make 200 ms, the whole length of the slide.
    ui.Advance(200);
    ui.Paint();  // one paint catches up the whole slide
    EXPECT_FALSE(slide.IsVisible());
    slide.GetPosition(&x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(slide.again, 3);
}

}  // namespace

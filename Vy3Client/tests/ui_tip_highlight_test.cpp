// The highlight frames of the tip body: a pulsing frame with running lights
// around each picture's background, stepping with the body's pulse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui_harness.h"
#include "ui/KPureTextWnd.h"

TEST(UiTipHighlight, PictureBackgroundsGetPulsingFrames) {
    UiHarness ui;
    ui.shell.AddImage("\\spr\\bg.spr", 40, 40);
    ui.shell.AddImage("\\spr\\small.spr", 20, 20);
    ui.shell.AddImage("\\spr\\item.spr", 30, 30);
    ui.shell.AddImage("\\spr\\worn.spr", 10, 10);
    UiProbe parent(ui.log, "parent");
    KPureTextWnd body;
    parent.AppendChild(&body);
    WndRoot_AddWindow(&parent, 1);
    ASSERT_TRUE(ui.Layout("[P]\nWidth=500\nHeight=500\n"
                          "[Body]\nLeft=30\nTop=40\nTitleFont=12\nFont=12\nBGImage=\\spr\\bg.spr\n"
                          "SmallBGImage=\\spr\\small.spr\nBorderColor=255,0,0\nSpriteColor=0,255,0\n",
                          {{&parent, "P"}, {&body, "Body"}}));
    body.SetText("title", "some body text", "\\spr\\item.spr", "\\spr\\worn.spr", 0, 0, 0xFFFFFFFF);
    ui.shell.ClearDrawn();
    ui.Paint();

    // Where the two backgrounds went, in screen pixels.
    std::vector<KDrawImagePart> backgrounds;
    for (const auto& part : ui.shell.ImageParts())
        if (std::string(part.name) == "\\spr\\bg.spr" || std::string(part.name) == "\\spr\\small.spr")
            backgrounds.push_back(part);
    ASSERT_EQ(backgrounds.size(), 2u);
    std::vector<KDrawFrameRect> frames;
    int points = 0;
    for (const auto& b : ui.shell.batches) {
        if (b.kind == DRAW_KIND_FRAME_RECTS)
            for (int i = 0; i < b.count; ++i) frames.push_back(b.Record<KDrawFrameRect>(i));
        if (b.kind == DRAW_KIND_POINTS) {
            points += b.count;
            EXPECT_EQ(b.Record<KDrawPoint>(0).color.g, 255);
        }
    }
    // The body's own outline, then two frames (outer and inset) per picture.
    int around = 0;
    for (const auto& bg : backgrounds) {
        const int w = std::string(bg.name) == "\\spr\\bg.spr" ? 40 : 20;
        for (const auto& f : frames)
            if (f.x1 == bg.x && f.y1 == bg.y && f.x2 == bg.x + w - 1) {
                ++around;
                EXPECT_GT(f.color.r, 0);
                EXPECT_EQ(f.color.g, 0);
            }
    }
    EXPECT_EQ(around, 2);
    EXPECT_EQ(points, 2 * (40 + 20) + 2 * (20 + 10));

    // The body's pulse moves the lights and the pulse value.
    const int before = body.GetGlow(0).GetPulse();
    body.Pulse();
    EXPECT_EQ(body.GetGlow(0).GetPulse(), before - 12);
    int rx = 0, ry = 0;
    body.GetGlow(0).GetRunningPoint(&rx, &ry);
    EXPECT_EQ(rx, 1);
    EXPECT_EQ(ry, 0);
}

// Calls repeated from the last frame (what a window unchanged since asks
// for) paint exactly as the calls themselves would; the shell refuses a
// repeat it cannot honour, and the caller then draws.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/IInlinePicEngineSink.h"

#include "platform/Display.h"
#include "support/ShellFixture.h"

using pictest::FrameOf;
using pictest::SpriteOf;

namespace {

class RepeatCalls : public pictest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WriteFile("spr/a.spr", SpriteOf(6, 5, 3, 2, {0, 0xF80000, 0x00FC00, 0x3050F8},
                                        {FrameOf(6, 5, 0, 0, {{1, 0, 0}, {4, 255, 1}, {1, 128, 2}}),
                                         FrameOf(6, 5, 1, 1, {{2, 255, 2}, {2, 64, 3}, {2, 255, 3}})}));
        WriteFile("font/f.asf", pictest::FontOf(3, 4, "abcdxyz0123"));
    }

    void Open(bool tracking) {
        if (shell) shell->Release();
        shell = new KRepresentShell2();
        ASSERT_TRUE(shell->Initialize(kW, kH, 0, REPRESENT_INTERFACE_VERSION));
        shell->SetChangeTracking(tracking);
        ASSERT_TRUE(shell->LoadFont("\\font\\f.asf", 0, 12));
        shell->CreateImage("pic", 8, 8, IMAGE_TYPE_BITMAP16);
        Fill("pic", 0x7BEF);
    }
    void Fill(const char* name, uint16_t pixel) {
        KImageBitsInfo info{};
        auto* bits = static_cast<uint8_t*>(shell->LockImageBits(name, &info));
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x) reinterpret_cast<uint16_t*>(bits + size_t(y) * info.pitch)[x] = pixel;
        shell->UnlockImageBits(name, 0);
    }

    // The "window": a picture, a sprite, a text and a line; its text
    // changes at frame 3.
    void DrawPanel(int n) {
        KDrawImage pic = ImageRecord("pic", IMAGE_TYPE_BITMAP16, 30, 4);
        shell->DrawBatch(1, &pic, DRAW_KIND_IMAGES, 1);
        KDrawImage spr = ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, 34, 8, 1, 0);
        shell->DrawBatch(1, &spr, DRAW_KIND_IMAGES, 1);
        KRichTextParam p{};
        p.x = 28, p.y = 20, p.z = REPRESENT_SCREEN_Z, p.maxLines = 2, p.color = 0xFFFF00;
        const char* text = n < 3 ? "abc\n01" : "xyz\n23";
        shell->DrawRichText(12, &p, text, int(std::strlen(text)), 30);
        KDrawLine line{};
        line.x1 = 26, line.y1 = 2, line.x2 = 60, line.y2 = 40;
        const uint32_t argb = 0xFF00FFFF;
        std::memcpy(&line.color, &argb, 4);
        shell->DrawBatch(1, &line, DRAW_KIND_LINES, 1);
    }

    // Frame n: a sprite that moves from frame to frame, then the panel;
    // with `repeat`, the panel's calls come from the last frame whenever
    // the panel did not change.
    void Frame(int n, bool repeat) {
        shell->BeginFrame(1, 0x102030);
        KDrawImage mover = ImageRecord("\\spr\\a.spr", IMAGE_TYPE_SPRITE, 4 + n * 3, 30, 0, 0);
        shell->DrawBatch(1, &mover, DRAW_KIND_IMAGES, 1);
        uint32_t frame = 0;
        const int from = shell->KeptCallMark(&frame);
        const bool changed = n == 0 || n == 3;
        if (!(repeat && !changed && panelFrom >= 0 && shell->RepeatKeptCalls(panelFrame, panelFrom, panelTo)))
            DrawPanel(n);
        else
            ++repeated;
        panelFrom = from;
        panelTo = shell->KeptCallMark(nullptr);
        panelFrame = frame;
        shell->EndFrame();
    }
    std::vector<uint16_t> CanvasPixels() {
        std::vector<uint16_t> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(Px(x, y));
        return out;
    }
    int panelFrom = -1, panelTo = -1;
    uint32_t panelFrame = 0;
    int repeated = 0;
};

TEST_F(RepeatCalls, RepeatedCallsPaintAsTheCallsThemselves) {
    constexpr int kFrames = 7;
    Open(false);
    std::vector<std::vector<uint16_t>> whole;
    for (int n = 0; n < kFrames; ++n) {
        if (n == 5) Fill("pic", 0x001F);  // the picture's bits change under a repeat
        Frame(n, false);
        whole.push_back(CanvasPixels());
    }
    Open(true);
    for (int n = 0; n < kFrames; ++n) {
        if (n == 5) Fill("pic", 0x001F);
        Frame(n, true);
        ASSERT_EQ(CanvasPixels(), whole[n]) << "frame " << n;
    }
    // Frames 1, 2, 4 and 5; in frame 6 the calls of the picture changed in
    // frame 5 are not repeated (the panel draws itself).
    EXPECT_EQ(repeated, kFrames - 3);
}

TEST_F(RepeatCalls, AFrameOfRepeatedCallsLikeTheLastPresentsNothing) {
    Open(true);
    shell->BeginFrame(1, 0);
    DrawPanel(0);
    const int end = shell->KeptCallMark(nullptr);
    shell->EndFrame();
    uint32_t frame = 0;
    shell->BeginFrame(1, 0);
    ASSERT_EQ(shell->KeptCallMark(&frame), 1);  // after the clear
    plat::null::ResetPresentedFrame();
    ASSERT_TRUE(shell->RepeatKeptCalls(frame - 1, 1, end));
    shell->EndFrame();
    EXPECT_EQ(plat::null::LastPresentedFrame().presentCount, 0);
}

TEST_F(RepeatCalls, RepeatsThatCannotBeHonouredAreRefused) {
    Open(true);
    uint32_t first = 0;
    shell->BeginFrame(1, 0);
    shell->KeptCallMark(&first);
    DrawPanel(0);
    const int end = shell->KeptCallMark(nullptr);
    shell->EndFrame();
    shell->BeginFrame(1, 0);
    EXPECT_FALSE(shell->RepeatKeptCalls(first, 0, end + 1)) << "past the last frame's calls";
    EXPECT_FALSE(shell->RepeatKeptCalls(first, 2, 1)) << "a turned range";
    EXPECT_FALSE(shell->RepeatKeptCalls(first, -1, 1)) << "before the first call";
    EXPECT_FALSE(shell->RepeatKeptCalls(first + 1, 0, 1)) << "this frame is not the last";
    EXPECT_EQ(shell->KeptCallMark(nullptr), 1) << "a refused repeat appends nothing";
    shell->EndFrame();
    shell->BeginFrame(1, 0);
    EXPECT_FALSE(shell->RepeatKeptCalls(first, 0, end)) << "two frames back";
    // A read of the canvas draws the frame at once from there on.
    shell->CreateImage("copy", 4, 4, IMAGE_TYPE_BITMAP16);
    ASSERT_TRUE(shell->CopyScreenToImage("copy", 0, 0, 0, 0, 4, 4));
    EXPECT_EQ(shell->KeptCallMark(nullptr), -1);
    EXPECT_FALSE(shell->RepeatKeptCalls(first + 1, 0, 1));
    shell->EndFrame();
    // Without change tracking nothing is kept.
    Open(false);
    shell->BeginFrame(1, 0);
    EXPECT_EQ(shell->KeptCallMark(nullptr), -1);
    EXPECT_FALSE(shell->RepeatKeptCalls(0, 0, 0));
    shell->EndFrame();
}

// Inline pictures by number, each drawn as one of the shell's pictures
// under the look key the test gives it.
class PicSink : public IInlinePicEngineSink {
public:
    struct Pic {
        const char* image;
        uint32_t key;
    };
    std::map<int, Pic> pics;
    iRepresentShell* shell = nullptr;
    KDrawImage (*record)(const char* image, int x, int y) = nullptr;
    HRESULT GetPicSize(uint16_t n, int* w, int* h) override {
        if (!pics.count(n)) return -1;
        *w = *h = 8;
        return 0;
    }
    HRESULT DrawPic(uint16_t n, int x, int y) override {
        const auto it = pics.find(n);
        if (it == pics.end()) return -1;
        KDrawImage r = record(it->second.image, x, y);
        shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, 1);
        return 0;
    }
    HRESULT AddCustomPic(uint16_t*, const char*) override { return -1; }
    HRESULT RemoveCustomPic(uint16_t) override { return -1; }
    uint32_t PicLookKey(uint16_t n) override {
        const auto it = pics.find(n);
        return it == pics.end() ? 0 : it->second.key;
    }
};

// A text showing inline pictures stays what it was while its pictures keep
// their looks: drawn again it paints nothing, and its calls are repeated.
// A picture that may change, or another picture under the same number,
// draws the text anew.
TEST_F(RepeatCalls, ATextWithInlinePicturesIsKeptWhileItsPicturesLookTheSame) {
    Open(true);
    shell->CreateImage("other", 8, 8, IMAGE_TYPE_BITMAP16);
    Fill("other", 0xF800);
    PicSink sink;
    sink.shell = shell;
    sink.record = [](const char* image, int x, int y) { return ImageRecord(image, IMAGE_TYPE_BITMAP16, x, y); };
    sink.pics[5] = {"pic", 7};
    ASSERT_GE(shell->SetInlinePicSink(&sink), 0);
    const std::string text = "ab" + std::string{6, 5, 0} + "c";
    int from = -1, to = -1;
    uint32_t last = 0;
    // One frame: the text repeated from the last frame when `repeat` and
    // the shell takes it, else drawn; true when it was repeated.
    auto frame = [&](bool repeat) {
        shell->BeginFrame(1, 0x102030);
        uint32_t now = 0;
        const int at = shell->KeptCallMark(&now);
        const bool repeated = repeat && from >= 0 && shell->RepeatKeptCalls(last, from, to);
        if (!repeated) {
            KRichTextParam p{};
            p.x = 10, p.y = 10, p.z = REPRESENT_SCREEN_Z, p.maxLines = 1, p.color = 0xFFFF00;
            shell->DrawRichText(12, &p, text.data(), int(text.size()), 60);
        }
        from = at;
        to = shell->KeptCallMark(nullptr);
        last = now;
        shell->EndFrame();
        return repeated;
    };
    auto shows = [&](uint16_t pixel) { return CountPixels(pixel) > 0; };
    frame(false);
    ASSERT_TRUE(shows(0x7BEF)) << "the picture is drawn with the text";
    plat::null::ResetPresentedFrame();
    frame(false);
    EXPECT_EQ(plat::null::LastPresentedFrame().presentCount, 0) << "the text drawn again is the same call";
    EXPECT_TRUE(frame(true)) << "the text's calls are repeated";
    EXPECT_EQ(plat::null::LastPresentedFrame().presentCount, 0);

    // Another picture under the number: the repeat is refused and the text
    // shows the new picture.
    sink.pics[5] = {"other", 8};
    EXPECT_FALSE(frame(true));
    EXPECT_TRUE(shows(0xF800));
    EXPECT_FALSE(shows(0x7BEF));
    EXPECT_TRUE(frame(true));

    // A picture that may look different at each draw: drawn every frame,
    // and each frame compared afresh.
    sink.pics[5] = {"pic", 0};
    EXPECT_FALSE(frame(true));
    EXPECT_TRUE(shows(0x7BEF));
    EXPECT_FALSE(frame(true));
    const int presented = plat::null::LastPresentedFrame().presentCount;
    frame(false);
    EXPECT_GT(plat::null::LastPresentedFrame().presentCount, presented);
    shell->RemoveInlinePicSink(&sink);
}

}  // namespace

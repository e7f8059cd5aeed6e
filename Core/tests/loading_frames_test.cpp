// The loading screen's frames: a frame whose bar only grew draws only the
// new columns, and after every frame the display shows what a whole frame of
// the same records shows, whatever was drawn, shown or re-made in between.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/KLoadingFrames.h"
#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "platform/Backend.h"
#include "platform/Display.h"
#include "support/RecordingRepresentShell.h"

namespace {

constexpr int kW = 96, kH = 48;

// A shell that paints on a real canvas shown through the null display.  An
// image is a box of its size in a colour of its name, blended half over the
// canvas (drawn twice it shows); a part is clipped to its source rectangle
// placed at the record's point and drawn at the point less the rectangle's
// top left, as the presentation shell places sprite parts.
class PaintingShell : public RecordingRepresentShell {
public:
    PaintingShell() {
        plat::SetBackend(plat::Backend::Null);
        plat::null::SetDisplayOptions({});
        plat::null::ResetPresentedFrame();
        display = std::make_unique<KDirectDraw>();
        display->Mode(0, kW, kH);
        EXPECT_EQ(display->Init(), 1);
        Remake();
    }
    void Remake() {
        canvas = std::make_unique<KCanvas>();
        EXPECT_TRUE(canvas->Init(kW, kH));
    }
    bool BeginFrame(int clear, uint32_t rgb) override {
        const bool ok = RecordingRepresentShell::BeginFrame(clear, rgb);
        if (ok && clear) canvas->FillCanvas(0);
        return ok;
    }
    void DrawBatch(int count, void* records, int kind, int singlePlane) override {
        RecordingRepresentShell::DrawBatch(count, records, kind, singlePlane);
        const auto* r = static_cast<const KDrawImage*>(records);
        const auto it = images.find(r->name);
        if (it == images.end()) return;
        const int colour = static_cast<int>(RecordingRepresentShell::ImageIdOf(r->name) & 0xFFFF);
        RECT saved;
        canvas->GetClipRect(&saved);
        int x = r->x, y = r->y;
        if (kind == DRAW_KIND_IMAGE_PARTS) {
            const auto* p = static_cast<const KDrawImagePart*>(records);
            const RECT clip{p->x, p->y, p->x - p->left + p->right, p->y - p->top + p->bottom};
            if (clip.right <= clip.left || clip.bottom <= clip.top) return;
            canvas->SetClipRect(&clip);
            x -= p->left;
            y -= p->top;
        }
        canvas->ClearAlpha(x, y, it->second.width, it->second.height, colour, 16);
        canvas->SetClipRect(&saved);
    }
    void EndFrame() override {
        RecordingRepresentShell::EndFrame();
        canvas->UpdateScreen();
    }
    ~PaintingShell() {
        canvas.reset();
        display.reset();
    }

    std::unique_ptr<KDirectDraw> display;
    std::unique_ptr<KCanvas> canvas;
};

enum class Between { Frame, OtherDrawing, OtherFrame, CanvasRemade, FrameMoved, BeginFails };
struct Step {
    Between what;
    int right = 0;          // the bar's right edge (Frame)
    bool onlyBar = false;   // whether the frame may draw the bar's growth alone
};

TEST(LoadingFrames, EveryFrameShowsAWholeFrame) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    using B = Between;
    const Case cases[] = {
        {"the bar grows", {{B::Frame, 0}, {B::Frame, 10, true}, {B::Frame, 25, true}, {B::Frame, 40, true}}},
        {"the bar stays", {{B::Frame, 12}, {B::Frame, 12, true}, {B::Frame, 12, true}}},
        {"the bar shrinks", {{B::Frame, 30}, {B::Frame, 12}, {B::Frame, 20, true}}},
        {"other drawing between", {{B::Frame, 5}, {B::OtherDrawing}, {B::Frame, 20}, {B::Frame, 30, true}}},
        {"another frame between", {{B::Frame, 5}, {B::OtherFrame}, {B::Frame, 20}}},
        {"the canvas made anew", {{B::Frame, 5}, {B::CanvasRemade}, {B::Frame, 20}}},
        {"the bar's frame moved", {{B::Frame, 5}, {B::FrameMoved}, {B::Frame, 20}, {B::Frame, 22, true}}},
        {"a frame that could not begin", {{B::Frame, 5}, {B::BeginFails}, {B::Frame, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same steps twice: as they come, and with every frame whole.
        std::vector<std::vector<uint16_t>> shown[2];
        for (int whole = 0; whole < 2; ++whole) {
            PaintingShell shell;
            shell.images["bg"] = KImageInfo{1, 0, kW, kH, 0, 0, 1, 0, 0};
            shell.images["frame"] = KImageInfo{1, 0, 60, 12, 0, 0, 1, 0, 0};
            shell.images["bar"] = KImageInfo{1, 0, 50, 6, 0, 0, 1, 0, 0};
            KDrawImage bg{}, frame{};
            KDrawImagePart bar{};
            std::strcpy(bg.name, "bg");
            std::strcpy(frame.name, "frame");
            std::strcpy(bar.name, "bar");
            frame.x = 18;
            frame.y = 30;
            bar.x = 24;
            bar.y = 33;
            KLoadingFrames frames;
            for (const Step& s : c.steps) {
                switch (s.what) {
                    case B::Frame: {
                        if (whole) frames.Forget();
                        bar.right = s.right;
                        bar.bottom = s.right > 0 ? 6 : 0;
                        shell.Clear();
                        ASSERT_TRUE(frames.Draw(shell, bg, frame, &bar));
                        shown[whole].push_back(plat::null::LastPresentedFrame().pixels);
                        if (!whole) EXPECT_EQ(shell.CallsOf("BeginFrame")[0].args[0], s.onlyBar ? 0 : 1);
                        break;
                    }
                    case B::OtherDrawing: shell.canvas->ClearAlpha(0, 0, 20, 40, 0x7777, 0); break;
                    case B::OtherFrame:
                        shell.canvas->FillCanvas(0x1111);
                        shell.canvas->UpdateScreen();
                        break;
                    case B::CanvasRemade: shell.Remake(); break;
                    case B::FrameMoved: frame.x += 2; break;
                    case B::BeginFails:
                        shell.beginFrameResult = false;
                        EXPECT_FALSE(frames.Draw(shell, bg, frame, &bar));
                        shell.beginFrameResult = true;
                        break;
                }
            }
        }
        ASSERT_EQ(shown[0].size(), shown[1].size());
        for (size_t i = 0; i < shown[0].size(); ++i) EXPECT_TRUE(shown[0][i] == shown[1][i]) << "frame " << i;
    }
}

}  // namespace

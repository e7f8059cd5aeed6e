// The presentation shell: owns the canvas, the display, the image store, five
// font slots and the camera, and turns draw records and text into pixels.
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "DirtyArea.h"
#include "KImageStore.h"
#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "represent/iRepresentShell.h"

class iFont;
class KFont2;

// Library-wide state shared by every shell object.
namespace pictura {
IInlinePicEngineSink*& InlineSink();
uint32_t& BlendMask();
// Writes the last presented frame (the canvas area of the primary buffer).
bool SaveScreen(KDirectDraw& dd, int width, int height, const char* path, int asJpeg, uint32_t quality);
}  // namespace pictura

class KRepresentShell2 final : public iRepresentShell {
public:
    KRepresentShell2();

    void Release() override;
    bool Initialize(int width, int height, int fullScreen, int version) override;
    bool ResetDevice(int width, int height, int fullScreen, int version) override;
    bool LoadFont(const char* file, int unused, int fontId) override;
    void DrawPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color, int lineWidth, int z,
                       uint32_t borderColor) override;
    int DrawRichText(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth) override;
    int HitTestRichText(int x, int y, int fontId, KRichTextParam* param, const char* text, int length,
                        int lineWidth) override;
    void UnloadFont(int fontId) override;
    uint32_t CreateImage(const char* name, int width, int height, int type) override;
    void DestroyImage(const char* name) override;
    void DestroyAllImages() override;
    void* LockImageBits(const char* name, KImageBitsInfo* out) override;
    void UnlockImageBits(const char* name, int unused) override;
    bool GetImageInfo(const char* name, KImageInfo* out, int type) override;
    bool GetImageFrameInfo(const char* name, int frame, int* offset, int* size, int type) override;
    int GetPixelAlpha(const char* name, int frame, int x, int y, int type) override;
    void SetImagePurgeLimits(int entryThreshold, int fetchInterval) override;
    int QueryImageStore(int a, int b, int c) override;
    void DrawBatch(int count, void* records, int kind, int singlePlane) override;
    void DrawBatchOnImage(int count, KDrawImage* records, int kind, const char* target, uint32_t targetId,
                          int16_t* targetPos) override;
    void ClearImage(const char* name, uint32_t idHint, int32_t posHint) override;
    void SetCamera(int x, int y, int z) override;
    bool CopyScreenToImage(const char* name, int srcX, int srcY, int dstX, int dstY, int width,
                           int height) override;
    bool BeginFrame(int clear, uint32_t rgb) override;
    void EndFrame() override;
    int KeptCallMark(uint32_t* frame) override;
    bool RepeatKeptCalls(uint32_t frame, int from, int to) override;
    void ScreenToWorld(int* x, int* y, int z) override;
    void NotifyScenePosition(int, int, intptr_t) override {}
    bool UsesLightMap() const override { return false; }
    void ReservedHook27(int, int) override {}
    int SetInlinePicSink(IInlinePicEngineSink* sink) override;
    int RemoveInlinePicSink(IInlinePicEngineSink* sink) override;
    bool SaveScreenshot(const char* path, int asJpeg, uint32_t quality) override;
    void ReservedHook31(int) override {}
    int QueryOption(int, int) override { return 0; }

    // For tests and the benchmark.
    KImageStore& Store() { return m_Store; }
    KCanvas& Canvas() { return m_Canvas; }
    KDirectDraw& Display() { return m_Display; }
    int OriginX() const { return m_nOriginX; }
    int OriginY() const { return m_nOriginY; }
    KFont2* FontById(int fontId);
    // Change tracking (on unless VY_PAINT_WHOLE_FRAMES=1): a frame's drawing
    // is kept as a list and painted at its end only where it differs from
    // the last frame's; a frame like the last one paints and presents
    // nothing.  Off: every call draws at once, the whole frame is presented.
    void SetChangeTracking(bool on);
    bool ChangeTracking() const { return m_bTracking; }

private:
    ~KRepresentShell2();
    struct FontSlot {
        int id = 0;
        iFont* font = nullptr;
    };
    void ToScreen(int& x, int& y, int z) const;
    // What drawing an image record takes, looked up once: the picture or
    // frame, its palette and screen pixels, where it goes.  A kept call's
    // plan is made at its first paint in a frame (or taken over from the
    // same call of the last frame) and serves the frame's other paints of it
    // (one for each rectangle it reaches) while the image store moves nothing.
    enum class PlanResult : uint8_t { Skip, Draw, Stop };
    struct ImagePlan {
        uint64_t stamp = 0;  // paint and store generation it holds for
        PlanResult result = PlanResult::Skip;
        bool sprite = false, part = false;
        // Drawn in screen pixels the store had not made yet: planned again
        // in the next frame (the store makes them at the second draw).
        bool screenLater = false;
        uint8_t mode = 0, alpha = 0;
        uint8_t rgb[3] = {};
        int drawX = 0, drawY = 0, width = 0, height = 0;
        RECT partRect{0, 0, 0, 0};
        const uint8_t* runs = nullptr;
        const uint16_t* palette = nullptr;
        const void* screen = nullptr;
        const uint16_t* pixels = nullptr;
    };
    // A plan copied in a few wide moves (a string move costs more to start
    // than the copy itself, and plans are copied at every call of a frame).
    static void CopyPlan(ImagePlan& to, const ImagePlan& from) {
        static_assert(std::is_trivially_copyable_v<ImagePlan> && sizeof(ImagePlan) % 8 == 0);
        auto* d = reinterpret_cast<unsigned char*>(&to);
        const auto* s = reinterpret_cast<const unsigned char*>(&from);
        size_t i = 0;
        for (; i + 16 <= sizeof(ImagePlan); i += 16) {
            uint64_t w[2];
            std::memcpy(w, s + i, 16);
            std::memcpy(d + i, w, 16);
        }
        if (i < sizeof(ImagePlan)) std::memcpy(d + i, s + i, 8);
    }
    PlanResult PlanImage(uint8_t* record, int kind, bool singlePlane, ImagePlan* plan);
    void DrawPlanned(const ImagePlan& plan, const RECT& batchClip);
    // kept: the plan of a kept call of one record, used when it holds and
    // made when it does not.
    void DrawImages(int count, uint8_t* records, int kind, bool singlePlane, ImagePlan* kept);
    void DrawSurfaces(int count, uint8_t* records);
    // screen: the frame in screen pixels for palette (KImageStore::ScreenFrame), or null.
    void DrawSpriteFrame(const KFrameRef& f, int x, int y, int mode, const uint16_t* palette, const void* screen,
                         int alpha, const uint8_t* rgb);
    int RichCall(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth,
                 const int* hitPoint, int* hit);

    // What the world library and the windows ask for, drawn at once (also
    // while a kept frame is painted).
    void ExecBatch(int count, uint8_t* records, int kind, int singlePlane, ImagePlan* plan = nullptr);
    void ExecPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color, int lineWidth,
                       int z, uint32_t borderColor);

    // One kept drawing call: a fill of the frame, one record of a batch, or
    // a text; its bytes (the image store's hints left out), the camera it
    // was asked under, and the pixels it covers once known.  One cache line
    // each (the comparison and the paint walk the lists of two frames call
    // by call); the calls' hashes are kept beside them (FrameList::hashes).
    enum class Op : uint8_t { Fill, Record, PlainText, RichText };
    struct alignas(64) FrameCall {
        Op op = Op::Fill;
        uint8_t kind = 0;
        uint8_t singlePlane = 0;
        bool fresh = false;  // never the same as a call of the last frame
        bool measured = false;
        bool looks = false;  // a text whose inline pictures' look keys follow it
        int16_t pos = -1;
        uint32_t offset = 0, size = 0;
        uint32_t nameId = 0;
        int originX = 0, originY = 0;
        RECT rect{0, 0, 0, 0};
        // A call repeated from the last frame: its place there.
        uint32_t repeatOf = UINT32_MAX;
        // The same call of the last frame, found while comparing: its place.
        uint32_t matchOf = UINT32_MAX;
        // A rich text's answer and the screen point it converted to.
        int answer = 0, answerX = 0, answerY = 0;
    };
    static_assert(sizeof(FrameCall) == 64);
    struct FrameList {
        std::vector<FrameCall> calls;
        std::vector<uint8_t> bytes;
        // The calls' hashes side by side (compared before the calls are read).
        std::vector<uint64_t> hashes;
        void Clear() {
            calls.clear();
            bytes.clear();
            hashes.clear();
        }
    };
    bool Keeping() const { return m_bTracking && m_bInFrame && m_nDrawing == 0; }
    FrameCall& Keep(Op op, const void* bytes, size_t size, bool world);
    // A text call: its numbers (headSize bytes at head), then its text.
    FrameCall& KeepText(Op op, const void* head, size_t headSize, const char* text, int length, bool world);
    // Appends the look keys of the inline pictures a text shows (each
    // picture code's, in order); false when one may look different at
    // its next draw.
    static bool AppendPicLooks(const char* text, int length, std::vector<uint8_t>* out);
    // Whether a kept text's inline pictures still look as when it was kept.
    bool LooksHold(const FrameList& list, const FrameCall& c);
    // A call whose bytes are the last `size` kept, from `at` on; `hash`
    // is the quick check of its bytes.
    FrameCall& KeepAt(Op op, size_t at, size_t size, bool world, uint64_t hash, int kind = 0, int singlePlane = 0);
    // A call kept whole: drawn now as well after a read of the canvas.
    void Kept(FrameCall& c);
    void KeepRecord(const uint8_t* record, size_t size, int kind, int singlePlane, uint32_t id, int16_t pos);
    const uint8_t* Bytes(const FrameList& list, const FrameCall& c) const { return list.bytes.data() + c.offset; }
    // Whether a call of the last frame and one of this frame are the same;
    // their hashes agree already.
    bool Same(const FrameCall& a, const FrameCall& b) const;
    // Draws a kept call inside the clip rectangle; measuring it instead
    // when `measureOnly`, or as well while drawing when `measure`.
    void Run(FrameCall& c, bool measure, bool measureOnly);
    // The kept frame's calls painted: whole, only where it differs, or not.
    void PaintKept();
    // Where this frame differs from the last (m_DirtyArea); false when it
    // is better painted whole.
    bool Differences();
    // True when c is call `was` of the last frame moved (the same picture
    // and frame, or the same text, at another point or under another
    // camera): c then takes was's plan moved with it while the image store
    // has moved nothing since, and was's pixels moved (cut by `bounds`, the
    // clip rectangle on the canvas) when nothing had cut them.
    bool MovedFrom(const FrameCall& was, FrameCall& c, const RECT& bounds);
    // Draws the calls kept so far and the rest of the frame at once (a
    // read of the canvas in the middle of a frame).
    void DrawKeptNow();
    void ImageChanged(const char* name);
    void DrawnOutside();
    std::vector<uint16_t> CanvasCopy();
    // The check of VY_PAINT_CHECK: the frame painted whole over the last
    // frame's pixels (`before`) gives the pixels painted where it changed,
    // except where a whole paint blends over what no call covers; a
    // difference is told on the standard error.  The canvas keeps the frame
    // as painted where it changed.
    void CheckAgainstWhole(const std::vector<uint16_t>& before);
    bool m_bCheck = false;
    // The store's lock for a batch; none when this thread holds it for the
    // frame (from BeginFrame to EndFrame: the drawing of a frame asks for it
    // at every batch).
    std::unique_lock<std::recursive_mutex> HoldStore() {
        if (m_FrameHolder.load(std::memory_order_relaxed) == std::this_thread::get_id()) return {};
        return m_Store.Hold();
    }
    void HoldStoreForFrame();
    void LetGoOfStore();

    bool m_bTracking = true;
    bool m_bInFrame = false;
    bool m_bWholeNext = true;
    bool m_bDrawAtOnce = false;
    int m_nDrawing = 0;
    FrameList m_Kept, m_Last;
    // Frames begun while tracking; the last list is frame m_uFrame - 1's
    // when m_bLastWhole (it holds every call of that frame).
    uint32_t m_uFrame = 0;
    bool m_bLastWhole = false;
    // A crowd on the move: compared frames in a row that changed too much
    // to paint in parts, and frames left to draw at once without keeping
    // their calls (the comparison would find the same again).
    int m_nCrowdMisses = 0;
    int m_nCrowdFrames = 0;
    // The two frames' calls by hash while compared (kept for the next frame's tables).
    std::vector<uint64_t> m_ChainHash[2];
    std::vector<uint32_t> m_ChainFirst[2], m_ChainNext[2];
    // Lists a comparison fills, kept from frame to frame.
    std::vector<FrameCall*> m_Fresh;
    pictura::DirtyArea m_DirtyArea;
    std::vector<RECT> m_Dirty, m_DirtyTexts;
    // The look keys of a repeated text's inline pictures, read again.
    std::vector<uint8_t> m_LooksNow;
    std::unordered_set<uint32_t> m_Changed;  // ids of pictures changed since the last frame
    // The kept calls' plans (by place in the kept list) while a frame is
    // painted, and the number of that paint; the last frame's plans (by
    // place in the last list) serve the calls found the same in this one
    // while the store has moved nothing since.
    std::vector<ImagePlan> m_Plans, m_LastPlans;
    uint32_t m_uPlanFrame = 0;
    uint64_t PlanStamp(uint32_t paint) const { return (uint64_t{paint} << 32) | m_Store.Generation(); }
    ImagePlan* PlanOf(const FrameCall& c);
    bool m_bPlanning = false;

    KCanvas m_Canvas;
    KDirectDraw m_Display;
    KImageStore m_Store;
    std::unique_lock<std::recursive_mutex> m_FrameHold;  // after m_Store: let go of first
    std::atomic<std::thread::id> m_FrameHolder{};
    int m_nOriginX = 0;
    int m_nOriginY = 0;
    FontSlot m_Fonts[5];
};

// The presentation the Core benchmarks draw through: it draws nothing, and
// tells every image it has 8 frames, 100 ms apart.  A benchmark overrides
// what it counts or keeps of what it is asked to draw.
#pragma once

#include <cstdint>
#include <cstring>

#include "represent/iRepresentShell.h"

// Takes the place of the presentation shell so that a benchmark times the code that issues drawing
// calls and not the drawing. Calls that set things up report success, so callers carry on, while
// hit tests, pixel locks and frame look-ups answer zero, null or false. It has no state of its
// own, so calls may come in any order; a subclass adds the counters or buffers it needs.
class QuietShell : public iRepresentShell {
public:
    void Release() override {}
    bool Initialize(int, int, int, int) override { return true; }
    bool ResetDevice(int, int, int, int) override { return true; }
    bool LoadFont(const char*, int, int) override { return true; }
    void DrawPlainText(int, const char*, int, int, int, uint32_t, int, int, uint32_t) override {}
    int DrawRichText(int, KRichTextParam*, const char*, int, int) override { return 0; }
    int HitTestRichText(int, int, int, KRichTextParam*, const char*, int, int) override { return 0; }
    void UnloadFont(int) override {}
    // Every name gets the same number, 1. Where images must be told apart a subclass overrides
    // this, as KeepingShell does by counting up.
    uint32_t CreateImage(const char*, int, int, int) override { return 1; }
    void DestroyImage(const char*) override {}
    void DestroyAllImages() override {}
    void* LockImageBits(const char*, KImageBitsInfo*) override { return nullptr; }
    void UnlockImageBits(const char*, int) override {}
    // Clearing the whole record first leaves width and height at 0. NullShell calls this version
    // and then sets its own size; the other way round the clear would wipe it.
    bool GetImageInfo(const char*, KImageInfo* out, int) override {
        std::memset(out, 0, sizeof *out);
        out->frames = 8;
        out->interval = 100;
        return true;
    }
    bool GetImageFrameInfo(const char*, int, int*, int*, int) override { return false; }
    int GetPixelAlpha(const char*, int, int, int, int) override { return 0; }
    void SetImagePurgeLimits(int, int) override {}
    int QueryImageStore(int, int, int) override { return 0; }
    void DrawBatch(int, void*, int, int) override {}
    void DrawBatchOnImage(int, KDrawImage*, int, const char*, uint32_t, int16_t*) override {}
    void ClearImage(const char*, uint32_t, int32_t) override {}
    void SetCamera(int, int, int) override {}
    bool CopyScreenToImage(const char*, int, int, int, int, int, int) override { return false; }
    bool BeginFrame(int, uint32_t) override { return true; }
    void EndFrame() override {}
    void ScreenToWorld(int*, int*, int) override {}
    void NotifyScenePosition(int, int, intptr_t) override {}
    void ReservedHook27(int, int) override {}
    int SetInlinePicSink(IInlinePicEngineSink*) override { return 0; }
    int RemoveInlinePicSink(IInlinePicEngineSink*) override { return 0; }
    bool SaveScreenshot(const char*, int, uint32_t) override { return false; }
    void ReservedHook31(int) override {}
    int QueryOption(int, int) override { return 0; }
};

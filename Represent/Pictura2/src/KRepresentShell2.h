// The presentation shell: owns the canvas, the display, the image store, five
// font slots and the camera, and turns draw records and text into pixels.
#pragma once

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

private:
    ~KRepresentShell2();
    struct FontSlot {
        int id = 0;
        iFont* font = nullptr;
    };
    void ToScreen(int& x, int& y, int z) const;
    void DrawImages(int count, uint8_t* records, int kind, bool singlePlane);
    void DrawSurfaces(int count, uint8_t* records);
    // screen: the frame in screen pixels for palette (KImageStore::ScreenFrame), or null.
    void DrawSpriteFrame(const KFrameRef& f, int x, int y, int mode, const uint16_t* palette, const void* screen,
                         int alpha, const uint8_t* rgb);
    int RichCall(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth,
                 const int* hitPoint, int* hit);

    KCanvas m_Canvas;
    KDirectDraw m_Display;
    KImageStore m_Store;
    int m_nOriginX = 0;
    int m_nOriginY = 0;
    FontSlot m_Fonts[5];
};

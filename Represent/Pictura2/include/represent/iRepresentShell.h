// The presentation interface: the drawing plug-in's shell through which the
// world library and the game's windows draw every frame, and the fixed-size
// draw records handed to DrawBatch.  Records are little-endian and packed;
// their sizes are part of the interface between deliverables.
#pragma once

#include <cstddef>
#include <cstdint>

class IInlinePicEngineSink;

#define REPRESENT_INTERFACE_VERSION 19

// Kinds of DrawBatch.
enum {
    DRAW_KIND_POINTS = 0,
    DRAW_KIND_LINES = 1,
    DRAW_KIND_FRAME_RECTS = 2,
    DRAW_KIND_IMAGES = 3,
    DRAW_KIND_IMAGE_PARTS = 4,
    DRAW_KIND_IMAGE_PARTS_EX = 5,
    DRAW_KIND_SURFACES = 6,
    DRAW_KIND_ALPHA_RECTS = 8,
};

// Draw modes of image records (byte 28).
enum {
    DRAW_MODE_ALPHA = 0,
    DRAW_MODE_COPY = 1,
    DRAW_MODE_3LEVEL = 2,
    DRAW_MODE_TINT = 5,
    DRAW_MODE_MIX = 6,
};

// Draw flags of image records (byte 29).
enum {
    DRAW_FLAG_CENTRED = 0x01,
    DRAW_FLAG_RAW_POINT = 0x02,
};

// Image types.
enum {
    IMAGE_TYPE_BITMAP16 = 0,
    IMAGE_TYPE_SPRITE = 1,
};

// The point of a record that is a screen point rather than a world point.
#define REPRESENT_SCREEN_Z (-32767)

#pragma pack(push, 1)

// A colour as it lies in a record: 0xAARRGGBB read little-endian.
struct KDrawColor {
    uint8_t b, g, r, a;
};

struct KDrawPoint {
    int32_t x, y, z;
    KDrawColor color;  // the alpha byte is not read
};

struct KDrawLine {
    int32_t x1, y1, z1;
    int32_t x2, y2, z2;
    KDrawColor color;
};
using KDrawFrameRect = KDrawLine;
using KDrawAlphaRect = KDrawLine;

struct KDrawImage {
    int32_t x, y, z;
    int32_t x2, y2, z2;      // kind 6: right and bottom
    uint8_t b, g, r;         // tint (mode 5) and mix colour (mode 6)
    uint8_t alpha;           // 0..255
    uint8_t mode;            // DRAW_MODE_...
    uint8_t flags;           // DRAW_FLAG_...
    int16_t type;            // IMAGE_TYPE_...
    char name[128];          // read within these 128 bytes only
    uint32_t nameId;         // 0 until the store fills it
    int16_t pos;             // store position hint; start at -1
    int16_t frame;
    uint32_t hueShift;       // degrees; 0 and 0xFFFFFFFF: none
};

struct KDrawImagePart : KDrawImage {
    int32_t left, top, right, bottom;  // source rectangle in frame pixels
};

struct KDrawImagePartEx : KDrawImagePart {
    uint8_t extra[24];  // not read by the shell
};

struct KImageInfo {
    int16_t frames;
    int16_t interval;
    int16_t width;
    int16_t height;
    int16_t centreX;
    int16_t centreY;
    int16_t directions;
    uint8_t reserved;  // sprite header byte 22
    uint8_t unused;    // not written
};

struct KImageBitsInfo {
    int32_t width;
    int32_t height;
    int32_t pitch;   // bytes
    int32_t format;  // 1 = 5-5-5, 2 = 5-6-5
    uint16_t* pixels;
};

struct KRichTextParam {
    int32_t x;
    int32_t y;
    int32_t z;           // REPRESENT_SCREEN_Z: x, y are screen pixels
    int16_t skipLines;
    int16_t maxLines;
    uint32_t color;      // 0x00RRGGBB
    uint32_t borderColor;
    uint16_t placement;  // 0, 1 or 2
    uint16_t unused;
    int32_t noTallLines;
};

#pragma pack(pop)

static_assert(sizeof(KDrawColor) == 4);
static_assert(sizeof(KDrawPoint) == 16);
static_assert(sizeof(KDrawLine) == 28);
static_assert(sizeof(KDrawImage) == 172);
static_assert(sizeof(KDrawImagePart) == 188);
static_assert(sizeof(KDrawImagePartEx) == 212);
static_assert(sizeof(KImageInfo) == 16);
static_assert(sizeof(KRichTextParam) == 32);
static_assert(offsetof(KDrawImage, name) == 32 && offsetof(KDrawImage, nameId) == 160 &&
              offsetof(KDrawImage, pos) == 164 && offsetof(KDrawImage, frame) == 166 &&
              offsetof(KDrawImage, hueShift) == 168 && offsetof(KDrawImage, type) == 30);
static_assert(offsetof(KRichTextParam, placement) == 24 && offsetof(KRichTextParam, noTallLines) == 28);

// The size of one record of a draw batch of the kind; 0 for kinds without
// records of their own.
inline size_t DrawRecordSize(int kind) {
    switch (kind) {
        case DRAW_KIND_POINTS: return sizeof(KDrawPoint);
        case DRAW_KIND_LINES:
        case DRAW_KIND_FRAME_RECTS:
        case DRAW_KIND_ALPHA_RECTS: return sizeof(KDrawLine);
        case DRAW_KIND_IMAGES:
        case DRAW_KIND_SURFACES: return sizeof(KDrawImage);
        case DRAW_KIND_IMAGE_PARTS: return sizeof(KDrawImagePart);
        case DRAW_KIND_IMAGE_PARTS_EX: return sizeof(KDrawImagePartEx);
        default: return 0;
    }
}

class iRepresentShell {
public:
    virtual void Release() = 0;
    virtual bool Initialize(int width, int height, int fullScreen, int version) = 0;
    virtual bool ResetDevice(int width, int height, int fullScreen, int version) = 0;
    virtual bool LoadFont(const char* file, int unused, int fontId) = 0;
    virtual void DrawPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color,
                               int lineWidth, int z, uint32_t borderColor) = 0;
    virtual int DrawRichText(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth) = 0;
    virtual int HitTestRichText(int x, int y, int fontId, KRichTextParam* param, const char* text, int length,
                                int lineWidth) = 0;
    virtual void UnloadFont(int fontId) = 0;
    virtual uint32_t CreateImage(const char* name, int width, int height, int type) = 0;
    virtual void DestroyImage(const char* name) = 0;
    virtual void DestroyAllImages() = 0;
    virtual void* LockImageBits(const char* name, KImageBitsInfo* out) = 0;
    virtual void UnlockImageBits(const char* name, int unused) = 0;
    virtual bool GetImageInfo(const char* name, KImageInfo* out, int type) = 0;
    virtual bool GetImageFrameInfo(const char* name, int frame, int* offset, int* size, int type) = 0;
    virtual int GetPixelAlpha(const char* name, int frame, int x, int y, int type) = 0;
    virtual void SetImagePurgeLimits(int entryThreshold, int fetchInterval) = 0;
    virtual int QueryImageStore(int a, int b, int c) = 0;
    virtual void DrawBatch(int count, void* records, int kind, int singlePlane) = 0;
    virtual void DrawBatchOnImage(int count, KDrawImage* records, int kind, const char* target, uint32_t targetId,
                                  int16_t* targetPos) = 0;
    virtual void ClearImage(const char* name, uint32_t idHint, int32_t posHint) = 0;
    virtual void SetCamera(int x, int y, int z) = 0;
    virtual bool CopyScreenToImage(const char* name, int srcX, int srcY, int dstX, int dstY, int width,
                                   int height) = 0;
    virtual bool BeginFrame(int clear, uint32_t rgb) = 0;
    virtual void EndFrame() = 0;
    virtual void ScreenToWorld(int* x, int* y, int z) = 0;
    // c: the light map (48 x 96 ARGB cells) of the grid whose corner is (a, b).
    virtual void NotifyScenePosition(int a, int b, intptr_t c) = 0;
    // Whether NotifyScenePosition reads the light map (a shell that ignores
    // it spares the scene making it).
    virtual bool UsesLightMap() const { return true; }
    virtual void ReservedHook27(int a, int b) = 0;
    virtual int SetInlinePicSink(IInlinePicEngineSink* sink) = 0;
    virtual int RemoveInlinePicSink(IInlinePicEngineSink* sink) = 0;
    virtual bool SaveScreenshot(const char* path, int asJpeg, uint32_t quality) = 0;
    virtual void ReservedHook31(int a) = 0;
    virtual int QueryOption(int a, int b) = 0;
    // Painting a part of the frame again as the last frame painted it: the
    // place of this frame's next drawing call (and the frame's number in
    // *frame), -1 when the shell keeps no calls.
    virtual int KeptCallMark(uint32_t* frame) {
        (void)frame;
        return -1;
    }
    // Appends the calls [from, to) of frame `frame`, which must be the last
    // one painted, to this frame, as if they were asked again; false (and
    // nothing appended) when they cannot be.
    virtual bool RepeatKeptCalls(uint32_t frame, int from, int to) {
        (void)frame, (void)from, (void)to;
        return false;
    }

protected:
    ~iRepresentShell() = default;
};

// The plug-in's one export.
extern "C" {
typedef iRepresentShell* (*CreateRepresentShellFn)();
}

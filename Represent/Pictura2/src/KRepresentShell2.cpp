/*
 * Turns the shell's drawing calls into 16-bit canvas pixels, with fonts held in slots and pictures
 * taken from m_Store. BeginFrame takes the store's lock for the drawing thread; with tracking on,
 * a frame's calls are normally kept, painted at EndFrame and then held as the last frame.
 * ExecBatch reads raw records by byte offset, ToScreen applies the SetCamera origin, and image
 * records go through PlanImage and DrawPlanned. Plans point into store memory, so they are reused
 * only while the store's generation and the plan frame stand still. Code that alters pictures,
 * fonts or the sink reports it through ImageChanged or m_bWholeNext.
 */
#include "KRepresentShell2.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "KFont2.h"
#include "PaletteMath.h"
#include "RichText.h"
#include "engine/IInlinePicEngineSink.h"

namespace pictura {
// One sink for the whole process, not one per shell: the static is shared by every
// KRepresentShell2, and it stays null until SetInlinePicSink stores one.
IInlinePicEngineSink*& InlineSink() {
    static IInlinePicEngineSink* sink = nullptr;
    return sink;
}
// The mask that Spread and Fold work with, shared by the process. It starts out for 5-6-5 pixels,
// and Initialize sets it again once the display is up.
uint32_t& BlendMask() {
    static uint32_t mask = 0x07E0F81F;
    return mask;
}
}  // namespace pictura

namespace {

// Screen rows that a world height z lifts a point: z * 887 / 1024, so z = 100 gives 88700 >> 10 =
// 86. The product is taken in 64 bits so that a large z cannot overflow before the shift.
int32_t Height(int z) { return static_cast<int32_t>((static_cast<int64_t>(z) * 887) >> 10); }

// Records are read and written through byte copies: callers' arrays need no
// particular alignment.
template <class T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
void Put(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// The image name of a record lies in a 128-byte field that need not end in a
// zero; the store reads it within the field and copies it only to load.
constexpr size_t kRecordNameBytes = 128;
const char* RecordNameField(const uint8_t* rec) { return reinterpret_cast<const char*>(rec + 32); }

// The name of a record as a terminated text.
struct RecordName {
    char text[kRecordNameBytes + 1];
    explicit RecordName(const char* field) {
        // strnlen stops at the field's 128 bytes, so a name that fills the field is still copied
        // whole; the extra byte of text holds the zero.
        const size_t n = strnlen(field, kRecordNameBytes);
        std::memcpy(text, field, n);
        text[n] = 0;
    }
};

// Copies the pixel into both halves and keeps green in the upper one, red and blue in the lower.
// That leaves at least five free bits above each colour, so one multiplication by a weight up to
// 32 serves all three without a carry from one into the next.
uint32_t Spread(uint16_t p, uint32_t m) { return (uint32_t{p} * 0x10001u) & m; }
// Undoes Spread after a weighted sum was shifted down: the mask drops the fraction bits that slid
// into the gaps, then the upper half's green is merged into the lower half.
uint16_t Fold(uint32_t v, uint32_t m) {
    v &= m;
    return static_cast<uint16_t>(v | (v >> 16));
}

// Record colours lie with the lowest byte first: c[2] becomes bits 16 to 23 of the value given to
// PixelOf and c[0] the lowest eight. A fourth byte, the alpha, is left to the caller.
int RecordPixel(const uint8_t* c) {
    return pictura::PixelOf((uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0]);
}

// Rectangles that do not meet give a result with right <= left or bottom <= top, not an empty one
// at zero; callers must test for that as DrawPlanned does.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

}  // namespace

KRepresentShell2::KRepresentShell2() {
    const char* whole = std::getenv("VY_PAINT_WHOLE_FRAMES");
    // Tracking is on unless the variable begins with '1'; an unset or empty variable leaves it on.
    m_bTracking = !(whole && whole[0] == '1');
    // Every frame painted where it changed is painted whole as well and
    // compared (a test of the plays; slow).
    const char* check = std::getenv("VY_PAINT_CHECK");
    m_bCheck = check && check[0] == '1';
}

// The frame's hold on the store is given up first, in case the shell is destroyed between
// BeginFrame and EndFrame on this thread. Each slot owns one reference to its font, so a font
// shared by two slots is released twice, once for each.
KRepresentShell2::~KRepresentShell2() {
    LetGoOfStore();
    m_Display.Exit();
    m_Store.DestroyAll();
    for (FontSlot& s : m_Fonts) {
        if (s.font) s.font->Release();
        s.font = nullptr;
        s.id = 0;
    }
}

// The shell deletes itself, so it must have been made with new, and the caller's pointer is dead
// afterwards.
void KRepresentShell2::Release() {
    m_Canvas.Terminate();
    delete this;
}

// A wrong version is refused before anything is touched. When the display fails to start, the
// canvas, the store and the blend mask stay as they were, though the display mode has already been
// set.
bool KRepresentShell2::Initialize(int width, int height, int fullScreen, int version) {
    if (version != REPRESENT_INTERFACE_VERSION) return false;
    m_Display.Mode(fullScreen & 0xFF, width, height);
    if (!m_Display.Init()) return false;
    m_Canvas.Init(width, height);
    m_Store.Reset();
    m_bWholeNext = true;
    // A display mask of 0xFFFF means that all 16 bits carry colour (5-6-5); with any other value
    // the blends use the 5-5-5 layout, whose green is one bit narrower.
    pictura::BlendMask() = m_Display.GetRGBBitMask16() == 0xFFFF ? 0x07E0F81Fu : 0x03E07C1Fu;
    return true;
}

bool KRepresentShell2::ResetDevice(int width, int height, int fullScreen, int version) {
    // A reset runs the whole of Initialize, version check included, so the image store is reset
    // along with the display and the canvas.
    return Initialize(width, height, fullScreen, version);
}

// ---------------------------------------------------------------------------
// Fonts and text

bool KRepresentShell2::LoadFont(const char* file, int, int fontId) {
    // A slot whose font already has this id is preferred, else the first free one. The loop must
    // not stop at a free slot, because the id may still turn up in a later one.
    FontSlot* slot = nullptr;
    FontSlot* freeSlot = nullptr;
    for (FontSlot& s : m_Fonts) {
        if (!s.font) {
            if (!freeSlot) freeSlot = &s;
            continue;
        }
        if (s.id == fontId) {
            slot = &s;
            break;
        }
    }
    if (!slot) slot = freeSlot;
    // Id 0 is refused because UnloadFont uses it to mark an empty slot. Refusals here come before
    // the slot's present font is touched.
    if (!slot || !file || fontId == 0) return false;
    m_bWholeNext = true;
    // The old font goes before the new one is known to load, so a failure further down leaves this
    // slot without a font.
    if (slot->font) {
        slot->font->Release();
        slot->font = nullptr;
    }
    // A name such as "#12" loads no file: it shares the font already loaded under id 12, taking a
    // reference of its own so that either id can be unloaded first.
    if (file[0] == '#') {
        const int n = std::atoi(file + 1);
        for (FontSlot& s : m_Fonts) {
            // The target slot is passed over since its font has just been released; an id that
            // refers to itself therefore ends in false.
            if (&s == slot || s.id != n || !s.font) continue;
            iFont* shared = s.font->AddRef();
            if (!shared) return false;
            slot->id = fontId;
            slot->font = shared;
            return true;
        }
        return false;
    }
    iFont* font = CreateFont2();
    if (!font) return false;
    font->Attach(&m_Canvas);
    if (!font->LoadFromFile(file)) {
        font->Release();
        slot->font = nullptr;
        return false;
    }
    slot->id = fontId;
    slot->font = font;
    // The id doubles as the output size: font 16 is set to 16 by 17.
    font->SetOutputSize(fontId, fontId + 1);
    return true;
}

// Gives up only this slot's reference; another slot that shares the font through a "#" name keeps
// it alive. An unknown id changes no slot.
void KRepresentShell2::UnloadFont(int fontId) {
    m_bWholeNext = true;
    for (FontSlot& s : m_Fonts) {
        if (s.id != fontId) continue;
        s.id = 0;
        if (s.font) s.font->Release();
        s.font = nullptr;
        return;
    }
}

// Gives null for an unknown id or an emptied slot. The cast relies on the slots holding nothing
// but KFont2 objects, which LoadFont takes from CreateFont2 or from AddRef on one of them.
KFont2* KRepresentShell2::FontById(int fontId) {
    for (FontSlot& s : m_Fonts)
        if (s.id == fontId) return static_cast<KFont2*>(s.font);
    return nullptr;
}

void KRepresentShell2::ExecPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color,
                                     int lineWidth, int z, uint32_t borderColor) {
    KFont2* font = FontById(fontId);
    if (!font) return;
    // REPRESENT_SCREEN_Z marks a position that is already in screen pixels; any other z makes it a
    // world position to be projected.
    if (z != REPRESENT_SCREEN_Z) ToScreen(x, y, z);
    font->SetBorderColor(borderColor);
    // Set at every draw, not just at loading: ids joined by a "#" name can share one font object,
    // which may still carry the other id's size.
    font->SetOutputSize(fontId, fontId + 1);
    font->DrawString(text, length, x, y, color, lineWidth);
}

int KRepresentShell2::RichCall(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth,
                               const int* hitPoint, int* hit) {
    KFont2* font = FontById(fontId);
    // The test for a positive fontId also guards the division by it on the next line.
    if (!font || !param || fontId <= 0) return -1;
    // The line width in pixels becomes a count of half-size columns: 240 pixels in font 12 give
    // 240 * 2 / 12 = 40.
    KTextLayout layout(text, length, lineWidth * 2 / fontId);
    if (param->z != REPRESENT_SCREEN_Z) {
        int x = param->x, y = param->y;
        ToScreen(x, y, param->z);
        // The projected position is written back into the caller's param, because DrawRich reads
        // it from there; z itself is left alone.
        param->x = x;
        param->y = y;
    }
    font->SetBorderColor(param->borderColor);
    font->SetOutputSize(fontId, fontId + 1);
    return richtext::DrawRich(layout, font, fontId, *param, pictura::InlineSink(), hitPoint, hit);
}

int KRepresentShell2::HitTestRichText(int x, int y, int fontId, KRichTextParam* param, const char* text,
                                      int length, int lineWidth) {
    // Laid out as drawn, without drawing a pixel.
    const int point[2] = {x, y};
    int hit = 0;
    RECT unused{0, 0, 0, 0};
    // The drawing count and the canvas's measuring mode are both put back before the return,
    // whatever RichCall gives, so that later calls draw pixels again.
    ++m_nDrawing;
    m_Canvas.SetMeasure(&unused, false);
    const int r = RichCall(fontId, param, text, length, lineWidth, point, &hit);
    m_Canvas.SetMeasure(nullptr, true);
    --m_nDrawing;
    // -1 means that nothing could be laid out (no such font, no param); otherwise the answer is
    // what DrawRich left in hit, which starts at 0.
    return r < 0 ? -1 : hit;
}

int KRepresentShell2::SetInlinePicSink(IInlinePicEngineSink* sink) {
    pictura::InlineSink() = sink;
    m_bWholeNext = true;
    return 0;
}

int KRepresentShell2::RemoveInlinePicSink(IInlinePicEngineSink* sink) {
    // Only the sink now in place is cleared, so an owner that was already replaced cannot remove
    // its successor.
    if (pictura::InlineSink() == sink) pictura::InlineSink() = nullptr;
    m_bWholeNext = true;
    return 0;
}

// ---------------------------------------------------------------------------
// Images

uint32_t KRepresentShell2::CreateImage(const char* name, int width, int height, int type) {
    // The change is reported by name because a call that draws this picture can have exactly the
    // same record as in the last frame and must still be drawn anew.
    ImageChanged(name);
    return m_Store.Create(name, width, height, type);
}
void KRepresentShell2::DestroyImage(const char* name) {
    ImageChanged(name);
    m_Store.Destroy(name);
}
void KRepresentShell2::DestroyAllImages() {
    m_bWholeNext = true;
    m_Store.DestroyAll();
}

void* KRepresentShell2::LockImageBits(const char* name, KImageBitsInfo* out) {
    // Whoever holds the bits may write them until the next frame.
    ImageChanged(name);
    KDDSurface* surface = nullptr;
    auto* pic = static_cast<KImagePicture*>(
        m_Store.Fetch(name, nullptr, nullptr, 0, IMAGE_TYPE_BITMAP16, nullptr, &surface));
    if (!pic) return nullptr;
    uint16_t* pixels = pic->pixels;
    // Rows of a picture in memory are packed, two bytes a pixel: 100 pixels wide gives a pitch of
    // 200. A surface that can be locked replaces both the pointer and the pitch, so callers must
    // step by the pitch and not by the width.
    int pitch = pic->width * 2;
    if (surface) {
        int sp = 0;
        if (uint16_t* p = surface->Lock(&sp)) {
            pixels = p;
            pitch = sp;
        }
    }
    if (out) {
        out->width = pic->width;
        out->height = pic->height;
        out->pitch = pitch;
        // 1 stands for a display whose mask is 0x7FFF (5-5-5), 2 for any other.
        out->format = m_Display.GetRGBBitMask16() == 0x7FFF ? 1 : 2;
        out->pixels = pixels;
    }
    return pixels;
}

void KRepresentShell2::UnlockImageBits(const char* name, int) {
    // Reported again as well as at the lock: a frame may have been painted in between, and the
    // bits written since then would otherwise go unnoticed.
    ImageChanged(name);
    if (KDDSurface* s = m_Store.SurfaceOf(name)) s->Unlock();
}

bool KRepresentShell2::GetImageInfo(const char* name, KImageInfo* out, int type) {
    return m_Store.Info(name, type, out);
}

bool KRepresentShell2::GetImageFrameInfo(const char* name, int frame, int* offset, int* size, int type) {
    return m_Store.FrameInfo(name, type, frame, offset, size);
}

int KRepresentShell2::GetPixelAlpha(const char* name, int frame, int x, int y, int type) {
    return m_Store.PixelAlpha(name, type, frame, x, y);
}

void KRepresentShell2::SetImagePurgeLimits(int entryThreshold, int fetchInterval) {
    m_Store.SetPurgeLimits(entryThreshold, fetchInterval);
}

int KRepresentShell2::QueryImageStore(int, int, int) { return m_Store.Query(); }

// The hints are copied into locals, so the caller's id and position are not brought up to date.
// The position is cut to 16 bits, which is enough because the store keeps at most 32767 entries.
void KRepresentShell2::ClearImage(const char* name, uint32_t idHint, int32_t posHint) {
    ImageChanged(name);
    uint32_t id = idHint;
    int16_t pos = static_cast<int16_t>(posHint);
    auto* pic = static_cast<KImagePicture*>(m_Store.Fetch(name, &id, &pos, 0, IMAGE_TYPE_BITMAP16, nullptr, nullptr));
    if (pic) std::memset(pic->pixels, 0, size_t(pic->width) * size_t(pic->height) * 2);
}

bool KRepresentShell2::CopyScreenToImage(const char* name, int srcX, int srcY, int dstX, int dstY, int width,
                                         int height) {
    // Negative coordinates would reach outside both pixel arrays.
    if (srcX < 0 || srcY < 0 || dstX < 0 || dstY < 0 || width < 0 || height < 0) return false;
    // Compared by subtraction so that a huge width cannot overflow the sum. A source corner beyond
    // the canvas makes the right side negative and is refused too, since width is at least 0 here.
    if (width > m_Canvas.GetWidth() - srcX || height > m_Canvas.GetHeight() - srcY) return false;
    KImagePicture* pic = m_Store.FindProgramImage(name, 0, nullptr);
    if (!pic || pic->width < dstX + width || pic->height < dstY + height) return false;
    ImageChanged(name);
    // The canvas is read as the frame drawn so far.
    if (Keeping()) DrawKeptNow();
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(m_Canvas.LockCanvas(pitch));
    if (!base) return false;
    // The two sides step differently: canvas rows are pitch bytes apart, picture rows exactly
    // width pixels. In a picture 100 wide, row 3 and column 5 is pixel 305.
    for (int r = 0; r < height; ++r) {
        const auto* src = reinterpret_cast<const uint16_t*>(base + size_t(srcY + r) * size_t(pitch)) + srcX;
        std::memcpy(pic->pixels + size_t(dstY + r) * size_t(pic->width) + dstX, src, size_t(width) * 2);
    }
    m_Canvas.UnlockCanvas();
    return true;
}

// ---------------------------------------------------------------------------
// Camera and frames

void KRepresentShell2::SetCamera(int x, int y, int z) {
    // The origin is the projected position of the screen's top left corner, chosen so that the
    // camera's point falls in the middle. On an 800 by 600 canvas, camera (1000, 2000, 0) gives
    // the origin (600, 700).
    m_nOriginX = x - m_Canvas.GetWidth() / 2;
    m_nOriginY = y / 2 - m_Canvas.GetHeight() / 2 - Height(z);
}

// World y is halved and height lifts a point up the screen. With the origin (600, 700), the point
// (1000, 2000, 0) lands at 400 and 1000 - 700 = 300.
void KRepresentShell2::ToScreen(int& x, int& y, int z) const {
    x = x - m_nOriginX;
    y = y / 2 - Height(z) - m_nOriginY;
}

// The inverse of ToScreen for a height the caller has to know: screen y 300 with origin 700 and z
// 0 gives 2000. The halving loses the lowest bit, so an odd world y comes back one off. Either
// pointer may be null.
void KRepresentShell2::ScreenToWorld(int* x, int* y, int z) {
    if (x) *x += m_nOriginX;
    if (y) *y = (Height(z) + m_nOriginY + *y) * 2;
}

void KRepresentShell2::HoldStoreForFrame() {
    // A thread can find its own id here only if it stored it itself, so relaxed order is enough. A
    // second BeginFrame without an EndFrame keeps the hold it has; a different thread waits in
    // Hold until the frame lets go.
    if (m_FrameHolder.load(std::memory_order_relaxed) == std::this_thread::get_id()) return;
    m_FrameHold = m_Store.Hold();
    m_FrameHolder.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void KRepresentShell2::LetGoOfStore() {
    if (m_FrameHolder.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
    // Cleared before the unlock: done afterwards, it could wipe the id of a thread that had taken
    // the lock in the meantime. A thread that does not hold the frame has already returned, as a
    // mutex must be unlocked by its owner.
    m_FrameHolder.store(std::thread::id{}, std::memory_order_relaxed);
    m_FrameHold.unlock();
}

// Picks one of three ways for the frame: untracked and drawn at once, drawn at once during a
// crowded run, or kept for EndFrame to paint.
bool KRepresentShell2::BeginFrame(int clear, uint32_t rgb) {
    HoldStoreForFrame();
    if (!m_bTracking) {
        if (clear) m_Canvas.FillCanvas(pictura::PixelOf(rgb));
        return true;
    }
    ++m_uFrame;
    if (m_nCrowdFrames > 0) {
        // Drawn at once like an untracked frame; the frame after the run is
        // painted whole and kept, and the one after it compared again.
        --m_nCrowdFrames;
        m_bInFrame = false;
        m_bDrawAtOnce = false;
        m_bLastWhole = false;
        m_bWholeNext = true;
        m_Last.Clear();
        m_Kept.Clear();
        if (clear) m_Canvas.FillCanvas(pictura::PixelOf(rgb));
        return true;
    }
    m_bInFrame = true;
    m_bDrawAtOnce = false;
    m_Kept.Clear();
    if (clear) {
        const uint16_t pixel = static_cast<uint16_t>(pictura::PixelOf(rgb));
        // The clear becomes the frame's first kept call and so lies under the rest. Its rectangle
        // is known to be the full canvas, hence measured is set by hand.
        FrameCall& c = Keep(Op::Fill, &pixel, sizeof pixel, false);
        c.rect = RECT{0, 0, m_Canvas.GetWidth(), m_Canvas.GetHeight()};
        c.measured = true;
    }
    return true;
}

void KRepresentShell2::EndFrame() {
    m_Canvas.Changed(1);
    // A frame painted without plans: none of the plans at hand is this
    // frame's, and none may serve the next.
    if (!m_bTracking || !m_bInFrame) {
        // A new plan frame makes the stamps of older plans fail the comparison in DrawImages.
        ++m_uPlanFrame;
        LetGoOfStore();
        m_Canvas.UpdateScreen();
        return;
    }
    m_bInFrame = false;
    // The calls of this frame have already gone to the canvas, so it only has to be shown, and the
    // older plans are retired.
    if (m_bDrawAtOnce) {
        m_bDrawAtOnce = false;
        ++m_uPlanFrame;
        m_Canvas.UpdateScreen();
    } else {
        // Painted while the frame still holds the store, since the plans point at runs and
        // palettes that another thread's fetch could free.
        PaintKept();
    }
    LetGoOfStore();
    // This frame becomes the one the next is compared with; what was the last frame's list is
    // emptied for new calls.
    std::swap(m_Last, m_Kept);
    m_Plans.swap(m_LastPlans);
    m_Kept.Clear();
    m_bLastWhole = true;
}

bool KRepresentShell2::SaveScreenshot(const char* path, int asJpeg, uint32_t quality) {
    return pictura::SaveScreen(m_Display, m_Canvas.GetWidth(), m_Canvas.GetHeight(), path, asJpeg, quality);
}

// ---------------------------------------------------------------------------
// Batched drawing

void KRepresentShell2::ExecBatch(int count, uint8_t* rec, int kind, int singlePlane, ImagePlan* plan) {
    // singlePlane means that positions are already screen pixels and z is ignored; otherwise each
    // point goes through ToScreen. The pointer advances by the size of the record type the kind
    // implies, so a kind that does not match the array would misread it.
    switch (kind) {
        case DRAW_KIND_POINTS:
            for (int i = 0; i < count; ++i, rec += sizeof(KDrawPoint)) {
                int x = Load<int32_t>(rec), y = Load<int32_t>(rec + 4);
                if (!singlePlane) ToScreen(x, y, Load<int32_t>(rec + 8));
                m_Canvas.DrawPixel(x, y, RecordPixel(rec + 12));
            }
            break;
        case DRAW_KIND_LINES:
        case DRAW_KIND_FRAME_RECTS:
        case DRAW_KIND_ALPHA_RECTS:
            for (int i = 0; i < count; ++i, rec += sizeof(KDrawLine)) {
                // Three kinds share this layout: first point at bytes 0, 4 and 8, second at 12, 16
                // and 20, colour at 24 with its alpha in byte 27.
                int x1 = Load<int32_t>(rec), y1 = Load<int32_t>(rec + 4);
                int x2 = Load<int32_t>(rec + 12), y2 = Load<int32_t>(rec + 16);
                if (!singlePlane) {
                    ToScreen(x1, y1, Load<int32_t>(rec + 8));
                    ToScreen(x2, y2, Load<int32_t>(rec + 20));
                }
                const int pixel = RecordPixel(rec + 24);
                const int a = rec[27];
                if (kind == DRAW_KIND_LINES) {
                    // Alpha is reduced to 32 steps and turned round for DrawLineAlpha: 128 gives
                    // 31 - 16 = 15, and 8 gives 30. From 248 up the line is drawn solid, below 8
                    // not at all.
                    if (a >= 248)
                        m_Canvas.DrawLine(x1, y1, x2, y2, pixel);
                    else if (a >= 8)
                        m_Canvas.DrawLineAlpha(x1, y1, x2, y2, pixel, 31 - a / 8);
                } else if (kind == DRAW_KIND_FRAME_RECTS) {
                    // Outlines are drawn solid; their alpha byte is not used.
                    m_Canvas.DrawLine(x1, y1, x2, y1, pixel);
                    m_Canvas.DrawLine(x1, y2, x2, y2, pixel);
                    m_Canvas.DrawLine(x1, y1, x1, y2, pixel);
                    m_Canvas.DrawLine(x2, y1, x2, y2, pixel);
                } else if (x2 > x1 && y2 > y1) {  // an empty or turned-over rectangle covers nothing
                    m_Canvas.ClearAlpha(x1, y1, x2 - x1, y2 - y1, pixel, a);
                }
            }
            break;
        case DRAW_KIND_IMAGES:
        case DRAW_KIND_IMAGE_PARTS:
        case DRAW_KIND_IMAGE_PARTS_EX:
            DrawImages(count, rec, kind, singlePlane != 0, plan);
            break;
        case DRAW_KIND_SURFACES:
            // Surfaces are drawn in screen positions only; with world positions the batch is
            // ignored.
            if (singlePlane) DrawSurfaces(count, rec);
            break;
        default:
            break;
    }
}

// Sends one frame to the canvas routine for its mode. Alpha counts in steps of eight, and
// DRAW_MODE_COPY and DRAW_MODE_3LEVEL ignore it. A mode not listed draws nothing.
void KRepresentShell2::DrawSpriteFrame(const KFrameRef& f, int x, int y, int mode, const uint16_t* palette,
                                       const void* screen, int alpha, const uint8_t* rgb) {
    switch (mode) {
        case 0:
        case 4:
        case DRAW_MODE_TINT:
            // The block in screen pixels knows only the frame's own alpha, so it serves just for a
            // record alpha of 248 or more; anything fainter is drawn from the runs and the
            // palette.
            if (screen && (alpha >> 3) >= 31)
                m_Canvas.DrawScreenFrame(x, y, screen);
            else
                m_Canvas.DrawSpriteAlpha(x, y, f.width, f.height, f.runs, palette, alpha >> 3);
            break;
        case DRAW_MODE_COPY:
            m_Canvas.DrawSprite(x, y, f.width, f.height, f.runs, palette);
            break;
        case DRAW_MODE_3LEVEL:
            m_Canvas.DrawSprite3LevelAlpha(x, y, f.width, f.height, f.runs, palette);
            break;
        case DRAW_MODE_MIX:
            m_Canvas.DrawSpriteAlphaEx(x, y, f.width, f.height, f.runs, palette, alpha >> 3, rgb[2], rgb[1], rgb[0]);
            break;
        default:
            break;
    }
}

// Works out everything needed to draw one record without touching the canvas: fetch, position,
// palette, then the window for a part. The plan only borrows the store's pointers, so the caller
// must hold the store and check its generation before using the plan again. Skip passes over this
// record, Stop ends the batch.
KRepresentShell2::PlanResult KRepresentShell2::PlanImage(uint8_t* rec, int kind, bool singlePlane, ImagePlan* p) {
    const bool part = kind != DRAW_KIND_IMAGES;
    const int mode = rec[28];
    const int flags = rec[29];
    int type = Load<int16_t>(rec + 30);
    if (kind == DRAW_KIND_IMAGE_PARTS_EX) type = IMAGE_TYPE_SPRITE;
    if (type != IMAGE_TYPE_BITMAP16 && type != IMAGE_TYPE_SPRITE) return PlanResult::Skip;
    uint32_t id = Load<uint32_t>(rec + 160);
    int16_t pos = Load<int16_t>(rec + 164);
    const int frame = Load<int16_t>(rec + 166);
    KFrameRef f;
    void* data = m_Store.FetchHeld(RecordNameField(rec), &id, &pos, type == IMAGE_TYPE_SPRITE ? frame : 0, type, &f,
                                   nullptr, kRecordNameBytes);
    // The id and position found are written into the caller's record, so its next draw can skip
    // hashing the name and start the search at the right entry. This happens even when the fetch
    // failed.
    Put<uint32_t>(rec + 160, id);
    Put<int16_t>(rec + 164, pos);
    // A missing picture costs only its own record, except for DRAW_KIND_IMAGE_PARTS_EX, where it
    // ends the whole batch.
    if (!data) return kind == DRAW_KIND_IMAGE_PARTS_EX ? PlanResult::Stop : PlanResult::Skip;
    if (type == IMAGE_TYPE_SPRITE && (mode == 3 || mode > 6 || (part && mode == DRAW_MODE_MIX))) return PlanResult::Skip;
    int x = Load<int32_t>(rec), y = Load<int32_t>(rec + 4);
    if (!singlePlane) ToScreen(x, y, Load<int32_t>(rec + 8));
    p->sprite = type == IMAGE_TYPE_SPRITE;
    p->part = part;
    p->mode = static_cast<uint8_t>(mode);
    p->alpha = rec[27];
    std::memcpy(p->rgb, rec + 24, 3);
    // The plan may be one kept from an earlier paint, so pointers from that time are cleared
    // before the branches fill in their own.
    p->palette = nullptr;
    p->screen = nullptr;
    p->screenLater = false;
    p->pixels = nullptr;
    if (p->sprite) {
        const auto* hb = static_cast<const uint8_t*>(data);
        // Read from the sprite header the fetch returned: the centre at bytes 8 and 10, the width
        // at byte 4.
        const int cx = Load<uint16_t>(hb + 8), cy = Load<uint16_t>(hb + 10), sw = Load<uint16_t>(hb + 4);
        if ((flags & DRAW_FLAG_CENTRED) && kind != DRAW_KIND_IMAGE_PARTS_EX) {
            // A stored centre is used when either half is set. Without one, a whole sprite wider
            // than 160 is moved by a fixed 160 and 192; narrower ones and parts stay where they
            // are.
            if (cx || cy) {
                x -= cx;
                y -= cy;
            } else if (!part && sw > 160) {
                x -= 160;
                y -= 192;
            }
        }
        if (!(flags & DRAW_FLAG_RAW_POINT)) {
            // A frame may cover only a piece of its sprite; its offset puts that piece in place
            // unless the record asks for the raw point.
            x += f.offsetX;
            y += f.offsetY;
        }
        const uint16_t* palette = m_Store.OwnPalette(pos);
        const uint32_t shift = Load<uint32_t>(rec + 168);
        // The tint takes the whole four-byte colour, alpha included. For other modes a shift of 0
        // or 0xFFFFFFFF means none. If the store gives no derived palette, the sprite's own one
        // stays in use.
        if (mode == DRAW_MODE_TINT) {
            if (const uint16_t* t = m_Store.TintedPalette(pos, Load<uint32_t>(rec + 24))) palette = t;
        } else if (!part && (mode == 0 || mode == 4 || mode == DRAW_MODE_MIX) && shift != 0 && shift != 0xFFFFFFFFu) {
            if (const uint16_t* t = m_Store.ShiftedPalette(pos, shift)) palette = t;
        }
        if (!palette) return PlanResult::Skip;
        p->palette = palette;
        p->runs = f.runs;
        p->width = f.width;
        p->height = f.height;
        // Drawn through the frame's own alpha alone, a frame is drawn in
        // the screen pixels the store keeps, when it has them or room.
        const bool ownAlpha = (mode == 0 || mode == 4 || mode == DRAW_MODE_TINT) && (rec[27] >> 3) >= 31;
        if (ownAlpha) p->screen = m_Store.ScreenFrame(pos, frame, f, palette);
        // Notes that the frame could use a block in screen pixels but got none this time: the
        // store makes it only at the second draw, or has no room.
        p->screenLater = ownAlpha && !p->screen;
    } else {
        const auto* pic = static_cast<const KImagePicture*>(data);
        p->width = pic->width;
        p->height = pic->height;
        p->pixels = pic->pixels;
    }
    p->drawX = x;
    p->drawY = y;
    // The position is where the part's own corner lands, so the image is drawn further up and left
    // and cut to a window. With x = 100, left = 20 and right = 50, drawing starts at 80 and the
    // window runs from 100 to 130.
    if (part) {
        const int left = Load<int32_t>(rec + 172), top = Load<int32_t>(rec + 176);
        const int right = Load<int32_t>(rec + 180), bottom = Load<int32_t>(rec + 184);
        p->drawX = x - left;
        p->drawY = y - top;
        p->partRect = RECT{x, y, x - left + right, y - top + bottom};
    }
    return PlanResult::Draw;
}

// Draws a finished plan and leaves the clip as it was on entry. A part that lies outside the
// batch's clip returns before the clip is changed.
void KRepresentShell2::DrawPlanned(const ImagePlan& p, const RECT& batchClip) {
    if (p.part) {
        const RECT clip = Intersect(batchClip, p.partRect);
        if (clip.right <= clip.left || clip.bottom <= clip.top) return;
        m_Canvas.SetClipRect(&clip);
    }
    if (p.sprite) {
        // Only the runs and the size are needed: the frame's offset is already part of drawX and
        // drawY.
        KFrameRef f;
        f.runs = p.runs;
        f.width = p.width;
        f.height = p.height;
        DrawSpriteFrame(f, p.drawX, p.drawY, p.mode, p.palette, p.screen, p.alpha, p.rgb);
    } else {
        m_Canvas.DrawBitmap16(p.drawX, p.drawY, p.width, p.height, p.pixels);
    }
    if (p.part) m_Canvas.SetClipRect(&batchClip);
}

void KRepresentShell2::DrawImages(int count, uint8_t* rec, int kind, bool singlePlane, ImagePlan* kept) {
    const size_t stride = kind == DRAW_KIND_IMAGES       ? sizeof(KDrawImage)
                          : kind == DRAW_KIND_IMAGE_PARTS ? sizeof(KDrawImagePart)
                                                          : sizeof(KDrawImagePartEx);
    RECT batchClip;
    m_Canvas.GetClipRect(&batchClip);
    const auto held = HoldStore();  // once for the batch, not at every record
    // A kept call's plan holds while the store has moved nothing since it
    // was made in this frame's paint.
    const uint64_t stamp = PlanStamp(m_uPlanFrame);
    if (kept && count == 1 && kept->stamp == stamp) {
        // A kept Skip or Stop is reused as well: the record is passed over without another fetch.
        if (kept->result == PlanResult::Draw) DrawPlanned(*kept, batchClip);
        return;
    }
    ImagePlan local;
    // A plan describes one record, so only a call with a single record may fill the kept one;
    // longer batches reuse a local.
    ImagePlan& p = kept && count == 1 ? *kept : local;
    for (int i = 0; i < count; ++i, rec += stride) {
        // Marked as unusable before planning starts, so a plan whose making moved the store is
        // never taken for a current one. The stamp's low 32 bits are the store's generation, which
        // the test below compares.
        p.stamp = 0;
        p.result = PlanResult::Skip;
        const PlanResult r = PlanImage(rec, kind, singlePlane, &p);
        // Made without moving the store (a picture loaded or frames swept
        // away while planning): kept for the call's next paint.
        p.result = r;
        if (&p == kept && m_Store.Generation() == static_cast<uint32_t>(stamp)) p.stamp = stamp;
        if (r == PlanResult::Stop) break;
        if (r == PlanResult::Draw) DrawPlanned(p, batchClip);
    }
    m_Canvas.SetClipRect(&batchClip);
}

// Copies pictures that have a surface into the record's screen rectangle. The first draw of a
// picture without one shows nothing: it only has the surface made, and a later frame draws it.
void KRepresentShell2::DrawSurfaces(int count, uint8_t* rec) {
    const auto held = HoldStore();  // once for the batch, not at every record
    for (int i = 0; i < count; ++i, rec += sizeof(KDrawImage)) {
        if (Load<int16_t>(rec + 30) != IMAGE_TYPE_BITMAP16) continue;
        uint32_t id = Load<uint32_t>(rec + 160);
        int16_t pos = Load<int16_t>(rec + 164);
        KDDSurface* surface = nullptr;
        void* data =
            m_Store.FetchHeld(RecordNameField(rec), &id, &pos, 0, IMAGE_TYPE_BITMAP16, nullptr, &surface,
                              kRecordNameBytes);
        if (data && surface) {
            const RECT dst{Load<int32_t>(rec), Load<int32_t>(rec + 4), Load<int32_t>(rec + 12),
                           Load<int32_t>(rec + 16)};
            // Bytes 0, 4, 12 and 16 are the corners; an empty or turned-over rectangle is not
            // drawn.
            if (dst.right > dst.left && dst.bottom > dst.top) m_Canvas.BltSurface(surface, &dst);
        } else if (data) {
            // MakeSurface and ImageChanged take no length, so the name, which may fill its field
            // without a zero, is copied into a terminated text first.
            const RecordName name(RecordNameField(rec));
            m_Store.MakeSurface(name.text, &id, &pos);
            // Drawn from the next frame on: the same call draws anew then.
            ImageChanged(name.text);
        }
        Put<uint32_t>(rec + 160, id);
        Put<int16_t>(rec + 164, pos);
    }
}

// Draws whole images into a program-made picture instead of the canvas. Record positions are
// pixels of the target, so neither the camera nor z plays a part, and the shift value that
// PlanImage reads is not used.
void KRepresentShell2::DrawBatchOnImage(int count, KDrawImage* records, int kind, const char* target,
                                        uint32_t targetId, int16_t* targetPos) {
    if (count <= 0 || !records || kind != DRAW_KIND_IMAGES) return;
    KImagePicture* dst = m_Store.FindProgramImage(target, targetId, targetPos);
    if (!dst || !dst->width || !dst->height) return;
    ImageChanged(target);
    const int W = dst->width, H = dst->height;
    const uint32_t M = pictura::BlendMask();
    const auto held = HoldStore();  // once for the batch, not at every record
    auto* rec = reinterpret_cast<uint8_t*>(records);
    for (int i = 0; i < count; ++i, rec += sizeof(KDrawImage)) {
        const int type = Load<int16_t>(rec + 30);
        if (type != IMAGE_TYPE_BITMAP16 && type != IMAGE_TYPE_SPRITE) continue;
        uint32_t id = Load<uint32_t>(rec + 160);
        int16_t pos = Load<int16_t>(rec + 164);
        const int frame = Load<int16_t>(rec + 166);
        KFrameRef f;
        void* data = m_Store.FetchHeld(RecordNameField(rec), &id, &pos, type == IMAGE_TYPE_SPRITE ? frame : 0, type,
                                       &f, nullptr, kRecordNameBytes);
        Put<uint32_t>(rec + 160, id);
        Put<int16_t>(rec + 164, pos);
        // The store may have moved while fetching: the target is looked up again.
        dst = m_Store.FindProgramImage(target, targetId, targetPos);
        if (!data || !dst) continue;
        int x = Load<int32_t>(rec), y = Load<int32_t>(rec + 4);
        if (type == IMAGE_TYPE_BITMAP16) {
            const auto* src = static_cast<const KImagePicture*>(data);
            int sx = 0, sy = 0, w = src->width, h = src->height;
            // A negative start is turned into skipped source rows: y = -10 with h = 50 gives sy =
            // 10, h = 40 and y = 0. Columns are treated the same way, and what is left is copied
            // without blending.
            if (y < 0) sy = -y, h += y, y = 0;
            if (h > H - y) h = H - y;
            if (h <= 0) continue;
            if (x < 0) sx = -x, w += x, x = 0;
            if (w > W - x) w = W - x;
            if (w <= 0) continue;
            for (int r = 0; r < h; ++r)
                std::memcpy(dst->pixels + size_t(y + r) * W + x, src->pixels + size_t(sy + r) * src->width + sx,
                            size_t(w) * 2);
            continue;
        }
        const int mode = rec[28];
        const int flags = rec[29];
        if (mode == 3 || mode >= 6) continue;
        const uint16_t* palette = m_Store.OwnPalette(pos);
        if (mode == DRAW_MODE_TINT) {
            if (const uint16_t* t = m_Store.TintedPalette(pos, Load<uint32_t>(rec + 24))) palette = t;
        }
        if (!palette) continue;
        // The centre counts here only when DRAW_FLAG_RAW_POINT is clear, while PlanImage treats
        // the two flags apart; the fixed 160 and 192 shift is not applied here either.
        if (!(flags & DRAW_FLAG_RAW_POINT)) {
            x += f.offsetX;
            y += f.offsetY;
            if (flags & DRAW_FLAG_CENTRED) {
                const auto* hb = static_cast<const uint8_t*>(data);
                x -= Load<uint16_t>(hb + 8);
                y -= Load<uint16_t>(hb + 10);
            }
        }
        // Rows and columns outside the target still consume their runs.
        const uint8_t* s = f.runs;
        for (int row = 0; row < f.height; ++row) {
            const int ty = y + row;
            uint16_t* line = (ty >= 0 && ty < H) ? dst->pixels + size_t(ty) * W : nullptr;
            int n = 0;
            while (n < f.width) {
                // A run is a length byte, an alpha byte and then, if the alpha is not 0, one
                // palette index per pixel; a transparent run carries no indices. Both loops rely
                // on the runs of a row adding up to the frame's width, which the store checks.
                const int len = s[0], a = s[1];
                s += 2;
                // An opaque run wholly inside the row (every run of a ground
                // tile) is a straight palette copy.
                const bool opaque = mode == DRAW_MODE_COPY || (mode == DRAW_MODE_3LEVEL ? a >= 200 : a == 255);
                // Taken in 64 bits so that a position near the int limit cannot wrap round and
                // pass the range test.
                const int64_t at = int64_t{x} + n;
                if (a && opaque && line && at >= 0 && at + len <= W) {
                    uint16_t* d = line + at;
                    for (int k = 0; k < len; ++k) d[k] = palette[s[k]];
                    s += len;
                } else if (a) {
                    // On a row outside the target nothing is written, but s still moves on by len
                    // below, or the next run would be read from the middle of this one.
                    for (int k = 0; k < len && line; ++k) {
                        const int tx = x + n + k;
                        if (tx < 0 || tx >= W) continue;
                        const uint16_t src = palette[s[k]];
                        uint16_t& d = line[tx];
                        if (mode == DRAW_MODE_COPY) {
                            d = src;
                        } else if (mode == DRAW_MODE_3LEVEL) {
                            // Below 200 the pixel becomes one quarter source and three quarters
                            // target; the weights add up to 4, hence the shift by 2.
                            d = a >= 200 ? src : Fold((Spread(src, M) + 3 * Spread(d, M)) >> 2, M);
                        } else if (a == 255) {
                            d = src;
                        } else {
                            // Weights are in 32nds: alpha 128 gives 16, an even mix, and below 8
                            // the target stays as it is. 255 is taken out above because 255 / 8 =
                            // 31 would leave a trace of the background.
                            const uint32_t w8 = static_cast<uint32_t>(a) / 8;
                            d = Fold((w8 * Spread(src, M) + (32 - w8) * Spread(d, M)) >> 5, M);
                        }
                    }
                    s += len;
                }
                n += len;
            }
        }
    }
}

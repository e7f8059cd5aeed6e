/*
 * Stands in for the drawing engine without drawing. Batches go to `batches` with their bytes
 * copied, while other requests go to `calls` as a name, numbers and one text. Queries get fixed
 * answers, except image information, which comes from the `images` map that a test fills
 * beforehand. The two lists are separate, so the order between a batch and another call is not
 * kept.
 */
#include "support/RecordingRepresentShell.h"

namespace {
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

size_t RecordingRepresentShell::RecordSize(int kind) { return DrawRecordSize(kind); }

bool RecordingRepresentShell::Initialize(int w, int h, int fs, int version) {
    calls.push_back({"Initialize", {w, h, fs, version}, {}});
    return true;
}
bool RecordingRepresentShell::ResetDevice(int w, int h, int fs, int version) {
    calls.push_back({"ResetDevice", {w, h, fs, version}, {}});
    return true;
}
bool RecordingRepresentShell::LoadFont(const char* file, int unused, int fontId) {
    calls.push_back({"LoadFont", {unused, fontId}, Str(file)});
    return true;
}
void RecordingRepresentShell::DrawPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color,
                                            int lineWidth, int z, uint32_t borderColor) {
    // Without a positive length the text is read up to its terminator: "abc" with length 2 records
    // "ab", with 0 "abc".
    std::string t = text && length > 0 ? std::string(text, static_cast<size_t>(length)) : Str(text);
    // The colours are cast because braces refuse a narrowing conversion where intptr_t has 32
    // bits.
    calls.push_back({"DrawPlainText", {fontId, length, x, y, static_cast<intptr_t>(color), lineWidth, z,
                                       static_cast<intptr_t>(borderColor)}, t});
}
int RecordingRepresentShell::DrawRichText(int fontId, KRichTextParam* param, const char* text, int length,
                                          int lineWidth) {
    // Unlike in DrawPlainText, a length of zero or less records empty text.
    std::string t = text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
    calls.push_back({"DrawRichText",
                     {fontId, param ? param->x : 0, param ? param->y : 0, length, lineWidth, param ? param->z : 0}, t});
    return 0;
}
int RecordingRepresentShell::HitTestRichText(int x, int y, int fontId, KRichTextParam*, const char*, int length,
                                             int lineWidth) {
    calls.push_back({"HitTestRichText", {x, y, fontId, length, lineWidth}, {}});
    return 0;
}
void RecordingRepresentShell::UnloadFont(int fontId) { calls.push_back({"UnloadFont", {fontId}, {}}); }
// Answers 1 for every name and adds nothing to `images`, so GetImageInfo still knows just what the
// test listed.
uint32_t RecordingRepresentShell::CreateImage(const char* name, int width, int height, int type) {
    calls.push_back({"CreateImage", {width, height, type}, Str(name)});
    return 1;
}
void RecordingRepresentShell::DestroyImage(const char* name) { calls.push_back({"DestroyImage", {}, Str(name)}); }
void RecordingRepresentShell::DestroyAllImages() { calls.push_back({"DestroyAllImages", {}, {}}); }
// Null tells the caller that there are no bits to write, and the information record is left
// untouched.
void* RecordingRepresentShell::LockImageBits(const char* name, KImageBitsInfo*) {
    calls.push_back({"LockImageBits", {}, Str(name)});
    return nullptr;
}
void RecordingRepresentShell::UnlockImageBits(const char* name, int unused) {
    calls.push_back({"UnlockImageBits", {unused}, Str(name)});
}
bool RecordingRepresentShell::GetImageInfo(const char* name, KImageInfo* out, int type) {
    // Recorded before the lookup, so requests for unknown images can be counted too.
    calls.push_back({"GetImageInfo", {type}, Str(name)});
    auto it = images.find(Str(name));
    if (it == images.end()) {
        // A miss clears the caller's record, so no values from an earlier query remain in it.
        if (out) *out = KImageInfo{};
        return false;
    }
    if (out) *out = it->second;
    return true;
}
bool RecordingRepresentShell::GetImageFrameInfo(const char* name, int frame, int* offset, int* size, int type) {
    calls.push_back({"GetImageFrameInfo", {frame, type}, Str(name)});
    auto it = images.find(Str(name));
    // A miss here leaves `offset` and `size` as they were, unlike GetImageInfo. The frame number
    // is not checked against the image's frame count.
    if (it == images.end()) return false;
    if (offset) offset[0] = offset[1] = 0;
    if (size) size[0] = it->second.width, size[1] = it->second.height;
    return true;
}
int RecordingRepresentShell::GetPixelAlpha(const char* name, int frame, int x, int y, int type) {
    calls.push_back({"GetPixelAlpha", {frame, x, y, type}, Str(name)});
    return 0;
}
void RecordingRepresentShell::SetImagePurgeLimits(int a, int b) { calls.push_back({"SetImagePurgeLimits", {a, b}, {}}); }
int RecordingRepresentShell::QueryImageStore(int a, int b, int c) {
    calls.push_back({"QueryImageStore", {a, b, c}, {}});
    return 0;
}
void RecordingRepresentShell::DrawBatch(int count, void* records, int kind, int singlePlane) {
    Batch b;
    b.kind = kind;
    b.count = count;
    b.singlePlane = singlePlane;
    const size_t size = RecordSize(kind);
    // An unknown kind has size 0: the batch is still noted with its count, but without bytes, and
    // Batch::Record then returns a default value.
    if (records && count > 0 && size) {
        const uint8_t* p = static_cast<const uint8_t*>(records);
        // Copied before the ids are filled in below, so the batch shows what the caller passed and
        // not what it got back.
        b.records.assign(p, p + size * static_cast<size_t>(count));
    }
    batches.push_back(std::move(b));
    // The write-back treats each record as a KDrawImage, so it is limited to the two image kinds.
    if (!fillImageIds || !records || (kind != DRAW_KIND_IMAGES && kind != DRAW_KIND_IMAGE_PARTS)) return;
    auto* p = static_cast<uint8_t*>(records);
    // Steps by the size of the kind's record, not by sizeof(KDrawImage), so that it lands on the
    // start of each record.
    for (int i = 0; i < count; ++i, p += size) {
        auto* r = reinterpret_cast<KDrawImage*>(p);
        r->nameId = ImageIdOf(r->name);
        r->pos = 5;
    }
}

uint32_t RecordingRepresentShell::ImageIdOf(const char* name) {
    // The loop also stops at the end of the field, so a name that fills it needs no terminator.
    uint32_t h = 2166136261u;  // FNV-1a over the name within its field
    for (size_t i = 0; i < sizeof(KDrawImage::name) && name[i]; ++i) h = (h ^ uint8_t(name[i])) * 16777619u;
    // Setting the lowest bit keeps the id from being 0: "a" hashes to 0xE40C292C and gives
    // 0xE40C292D. Two hashes that differ in that bit alone share an id.
    return h | 1;
}
void RecordingRepresentShell::DrawBatchOnImage(int count, KDrawImage*, int kind, const char* target, uint32_t,
                                               int16_t*) {
    // Goes to `calls`, not `batches`, and the records themselves are not copied.
    calls.push_back({"DrawBatchOnImage", {count, kind}, Str(target)});
}
void RecordingRepresentShell::ClearImage(const char* name, uint32_t, int32_t) {
    calls.push_back({"ClearImage", {}, Str(name)});
}
void RecordingRepresentShell::SetCamera(int x, int y, int z) { calls.push_back({"SetCamera", {x, y, z}, {}}); }
bool RecordingRepresentShell::CopyScreenToImage(const char* name, int sx, int sy, int dx, int dy, int w, int h) {
    calls.push_back({"CopyScreenToImage", {sx, sy, dx, dy, w, h}, Str(name)});
    return true;
}
bool RecordingRepresentShell::BeginFrame(int clear, uint32_t rgb) {
    calls.push_back({"BeginFrame", {clear, static_cast<intptr_t>(rgb)}, {}});
    // A refused frame is recorded in `calls` but not counted, whereas EndFrame counts
    // unconditionally; the two counters therefore differ if a caller ends a frame that was
    // refused.
    if (beginFrameResult) ++framesBegun;
    return beginFrameResult;
}
void RecordingRepresentShell::EndFrame() {
    calls.push_back({"EndFrame", {}, {}});
    ++framesEnded;
}
void RecordingRepresentShell::ScreenToWorld(int* x, int* y, int z) {
    // Reads the point but does not change it, so the caller keeps its screen coordinates as the
    // world position.
    calls.push_back({"ScreenToWorld", {x ? *x : 0, y ? *y : 0, z}, {}});
}
void RecordingRepresentShell::NotifyScenePosition(int a, int b, intptr_t c) {
    calls.push_back({"NotifyScenePosition", {a, b, c}, {}});
}
void RecordingRepresentShell::ReservedHook27(int a, int b) { calls.push_back({"ReservedHook27", {a, b}, {}}); }
// The sink is not kept, so it is never called back from here.
int RecordingRepresentShell::SetInlinePicSink(IInlinePicEngineSink*) {
    calls.push_back({"SetInlinePicSink", {}, {}});
    return 1;
}
int RecordingRepresentShell::RemoveInlinePicSink(IInlinePicEngineSink*) {
    calls.push_back({"RemoveInlinePicSink", {}, {}});
    return 1;
}
bool RecordingRepresentShell::SaveScreenshot(const char* path, int asJpeg, uint32_t quality) {
    calls.push_back({"SaveScreenshot", {asJpeg, static_cast<intptr_t>(quality)}, Str(path)});
    return true;
}
void RecordingRepresentShell::ReservedHook31(int a) { calls.push_back({"ReservedHook31", {a}, {}}); }
int RecordingRepresentShell::QueryOption(int a, int b) {
    calls.push_back({"QueryOption", {a, b}, {}});
    return 0;
}

// Returns copies in call order, which stay valid after Clear.
std::vector<RecordingRepresentShell::Call> RecordingRepresentShell::CallsOf(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

// Encoded text laid out, drawn and hit-tested with arbitrary bytes and box
// settings; sprite frame runs checked.  The first 6 bytes choose the line
// capacity, lines to skip, maximum lines, placement and the tall-line flag.
#include <cstddef>
#include <cstdint>

#include "KFont2.h"
#include "KImageStore.h"
#include "RichText.h"
#include "engine/IInlinePicEngineSink.h"
#include "represent/iRepresentShell.h"

namespace {
class Sink : public IInlinePicEngineSink {
public:
    HRESULT GetPicSize(uint16_t n, int* w, int* h) override {
        if (n % 5 == 0) return -1;
        *w = n % 97;
        *h = (n >> 4) % 113;
        return 0;
    }
    HRESULT DrawPic(uint16_t n, int, int) override { return n % 7 == 0 ? -1 : 0; }
    HRESULT AddCustomPic(uint16_t*, const char*) override { return -1; }
    HRESULT RemoveCustomPic(uint16_t) override { return -1; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    static Sink sink;
    static iFont* font = CreateFont2();
    const int capacity = data[0] % 64;
    const int fontSize = 4 + data[1] % 30;
    KRichTextParam p{};
    p.skipLines = int16_t(data[2] % 8);
    p.maxLines = int16_t(data[3] % 40);
    p.placement = uint16_t(data[4] % 3);
    p.noTallLines = data[5] & 1;
    p.color = 0xFFFFFF;
    p.z = REPRESENT_SCREEN_Z;
    const char* text = reinterpret_cast<const char*>(data + 6);
    const int len = static_cast<int>(size - 6);
    IInlinePicEngineSink* s = (data[5] & 2) ? &sink : nullptr;
    KFont2* f = static_cast<KFont2*>(font);
    {
        KTextLayout l(text, len, capacity);
        richtext::DrawRich(l, f, fontSize, p, s);
    }
    {
        KTextLayout l(text, len, capacity);
        richtext::HitTest(l, data[0], data[1], f, fontSize, p, s);
    }
    CheckFrameRuns(data, size);
    return 0;
}

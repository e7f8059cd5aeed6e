// Encodes random bytes as markup, then runs every filter, search, measure and
// cut over the result with parameters taken from the input's first bytes, in
// either code page.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/KEncodeText.h"
#include "engine/KTextLayout.h"

namespace {

// Knows every even picture number, sized from the number itself.
class Sink : public IInlinePicEngineSink {
public:
    HRESULT GetPicSize(uint16_t n, int* w, int* h) override {
        if (n & 1) return E_FAIL;
        *w = (n * 7) % 97 - 3;  // a few negative sizes too
        *h = (n * 13) % 131;
        return S_OK;
    }
    HRESULT DrawPic(uint16_t, int, int) override { return E_FAIL; }
    HRESULT AddCustomPic(uint16_t*, const char*) override { return E_FAIL; }
    HRESULT RemoveCustomPic(uint16_t) override { return E_FAIL; }
};
Sink g_sink;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const int width = static_cast<int8_t>(data[0]);
    const int font = static_cast<int8_t>(data[1]);
    const int lines = data[2] % 6;
    const int bufSize = data[3] % 80;
    const int flags = data[4];
    const int ctrl = data[5];
    const plat::CodePage cp = (data[3] & 0x80) ? plat::CodePage::Gbk : plat::CodePage::Tcvn3;
    data += 6;
    size -= 6;
    if (size > 4096) size = 4096;
    const int len = static_cast<int>(size);

    AdviseEngine((flags & 1) ? &g_sink : nullptr);

    std::vector<char> text(data, data + size);
    const int n = TEncodeText(text.data(), len, cp);
    Check(n >= 0 && n <= len);
    text.resize(n);  // exactly the encoded bytes: any read past them is caught
    const char* t = n ? text.data() : nullptr;

    int widest = 0, pics = 0, units = 0, bytes = 0;
    const int count = TGetEncodedTextLineCount(t, n, width, &widest, font, flags >> 4, lines, flags & 2, cp);
    Check(count >= 0 && widest >= 0);
    TGetItemChatLineCount(t, n, width, &widest, font, &pics, &units, &bytes, 0, lines, flags & 2, cp);
    Check(bytes <= n);
    TGetTextWidth(t, n, font);
    const int limitPos = TGetEncodedTextSingleLineLimitPos(t, n, width * 4, font);
    Check(limitPos >= -1 && limitPos < (n > 0 ? n : 1));
    int wanted = width;
    const int outPos = TGetEncodedTextOutputLenPos(t, n, &wanted, flags & 4, font, cp);
    Check(outPos >= 0 && outPos <= n);
    const int split = TSplitEncodedString(t, n, bufSize, flags & 8, cp);
    Check(split >= 0 && split <= n);
    char effect[4], border[4];
    Check(TGetEncodedTextEffectCtrls(t, n, effect, border) <= n);
    const int found = TFindSpecialCtrlInEncodedText(t, n, bufSize % 8, ctrl);
    Check(found >= -1 && found < n);
    for (int i = 0; i + 1 < n; ++i) TGetSecondVisibleCharacterThisLine(t, i, n, cp);

    // Broken at the spaces: a break or a space after a lead byte at most for
    // each byte.
    const std::string wrapped = WrapEncodedTextAtSpaces({text.data(), text.size()}, width, font, cp);
    Check(wrapped.size() <= 2 * text.size());

    std::vector<char> out(bufSize > 0 ? bufSize : 1);
    int outSize = bufSize;
    if (TGetLimitLenEncodedString(t, n, font, width, out.data(), &outSize, lines, flags & 2, cp))
        Check(outSize >= 0 && outSize <= bufSize);

    // Plain-text cutting works on a zero-terminated copy of the raw input.
    std::vector<char> plain(data, data + size);
    plain.push_back(0);
    const int cut = TSplitString(plain.data(), bufSize, 1);
    Check(cut >= 0 && cut <= bufSize);
    if (bufSize > 0) {
        std::vector<char> limited(bufSize);
        const char* r = TGetLimitLenString(plain.data(), -1, limited.data(), bufSize);
        Check(!r || r == plain.data() || std::strlen(r) < static_cast<size_t>(bufSize));
    }

    std::vector<char> copy(text);
    Check(TFilterEncodedText(copy.data(), n, cp) <= n);
    copy = text;
    Check(TClearSpecialCtrlInEncodedText(copy.data(), n, ctrl, cp) <= n);
    copy = text;
    Check(TRemoveCtrlInEncodedText(copy.data(), n, cp) <= n);

    AdviseEngine(nullptr);
    return 0;
}

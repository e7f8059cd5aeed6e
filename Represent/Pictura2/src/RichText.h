// Laying encoded text out in a box: runs of one colour and border, line
// breaks by width, lines made taller by inline pictures, lines to skip, and
// finding the text position under a point.
#pragma once

#include <cstdint>

#include "engine/KEncodeText.h"

class KFont2;
class IInlinePicEngineSink;
struct KRichTextParam;

// The cursor over one encoded text; columns are half-width character units.
// In GBK a byte from 129 up leads a double-byte character; in TCVN3 every
// byte is a character of its own.
struct KTextLayout {
    const char* text = nullptr;
    int length = 0;
    int column = 0;
    float exact = 0.0f;
    int capacity = 0;  // 0: no limit
    int position = 0;
    plat::CodePage codePage = plat::CodePage::Tcvn3;

    KTextLayout(const char* t, int len, int cap, plat::CodePage cp = TGameCodePage()) : codePage(cp) {
        if (t && len > 0) {
            text = t;
            length = len;
            capacity = cap > 0 ? cap : 0;
        }
    }
    void SetExact(float e) {
        exact = e;
        column = static_cast<int>(exact + 0.9999f);
    }
};

namespace richtext {

// A control as read from the text: the control byte and up to three data
// bytes; byte 0 = 0 for none.  0xFF ends the text.
struct Control {
    uint8_t b[4] = {0, 0, 0, 0};
};

struct Run {
    int start = 0;
    int length = 0;
    Control open;
    Control end;
};

int NextRun(KTextLayout& l, int fontSize, Run& run, IInlinePicEngineSink* sink);
// Line units of the line at the cursor and the tallest thing on it.
int MeasureLine(const KTextLayout& l, int fontSize, int noTallLines, IInlinePicEngineSink* sink, int* tallest);

// Lines drawn (in font-size units); hitX/hitY non-null makes it a hit test
// whose answer goes to *hit.
int DrawRich(KTextLayout& l, KFont2* font, int fontSize, const KRichTextParam& param, IInlinePicEngineSink* sink,
             const int* hitPoint = nullptr, int* hit = nullptr);
int HitTest(KTextLayout& l, int x, int y, KFont2* font, int fontSize, const KRichTextParam& param,
            IInlinePicEngineSink* sink);

}  // namespace richtext

// Encoding of chat markup into control bytes, and the small filters and
// searches over encoded text.
#include "engine/KEncodeText.h"

#include <cstring>

#include "platform/Window.h"

namespace {

using uchar = unsigned char;

// nameLen is compared before the bytes, so "c" cannot match as a prefix of "color".
struct TagEntry {
    char name[8];
    int16_t nameLen;
    int16_t code;
};
constexpr int kTagItem = 7;  // <item=...>: recognised, writes nothing
constexpr TagEntry kTags[] = {
    {"enter", 5, KTC_ENTER}, {"color", 5, KTC_COLOR},        {"c", 1, KTC_COLOR},
    {"bclr", 4, KTC_BORDER_COLOR}, {"pic", 3, KTC_INLINE_PIC}, {"item", 4, kTagItem},
};

// FindColor calls strlen on the name, so it must stay within 7 characters plus the terminator.
struct ColorEntry {
    char name[8];
    uchar r, g, b;
};
constexpr ColorEntry kColors[] = {
    {"Black", 0, 0, 0},        {"White", 255, 255, 255},  {"Red", 255, 0, 0},
    {"Green", 0, 255, 0},      {"DGreen", 0, 100, 0},     {"Blue", 100, 100, 255},
    {"DBlue", 120, 120, 120},  {"Yellow", 255, 255, 0},   {"DYellow", 78, 90, 40},
    {"Purple", 188, 64, 255},  {"DPurple", 102, 51, 102}, {"Gold", 243, 194, 90},
    {"DGold", 101, 80, 36},    {"Orange", 227, 186, 0},   {"DOrange", 115, 77, 0},
    {"Cyan", 0, 255, 255},     {"Metal", 246, 255, 117},  {"Wood", 0, 255, 120},
    {"Water", 78, 124, 255},   {"Fire", 255, 90, 0},      {"Earth", 254, 207, 179},
    {"SBrown", 255, 168, 94},  {"Plum", 255, 146, 255},   {"SGreen", 85, 255, 45},
    {"gray", 128, 128, 128},   {"hgray", 164, 164, 164},  {"yel", 255, 255, 0},
};

constexpr int kMaxColorValue = 7;  // longer colour names write nothing
constexpr int kMaxPicValue = 15;   // longer picture numbers write nothing

uchar AsciiLower(uchar c) { return (c >= 'A' && c <= 'Z') ? static_cast<uchar>(c + 32) : c; }

// Ignores case for ASCII letters, unlike tag names, which must match exactly. Returns null for an
// unknown colour.
const ColorEntry* FindColor(const uchar* value, int len) {
    for (const ColorEntry& e : kColors) {
        if (static_cast<int>(std::strlen(e.name)) != len) continue;
        bool same = true;
        for (int k = 0; k < len && same; ++k)
            same = AsciiLower(value[k]) == AsciiLower(static_cast<uchar>(e.name[k]));
        if (same) return &e;
    }
    return nullptr;
}

// The decimal value of a picture tag, read as atoi reads it (leading white
// space, an optional sign, digits); only its low 16 bits are kept.
uint16_t PicNumber(const uchar* value, int len) {
    int k = 0;
    while (k < len && (value[k] == ' ' || (value[k] >= 9 && value[k] <= 13))) ++k;
    bool negative = false;
    if (k < len && (value[k] == '+' || value[k] == '-')) negative = value[k++] == '-';
    int64_t n = 0;  // at most 15 digits: no overflow
    while (k < len && value[k] >= '0' && value[k] <= '9') n = n * 10 + (value[k++] - '0');
    if (negative) n = -n;
    // Negative numbers wrap: -1 is stored as 65535.
    return static_cast<uint16_t>(static_cast<uint64_t>(n) & 0xFFFF);
}

// Parses the tag whose '<' is at position a.  On success the control bytes are
// written at *o (never past a) and the position after the closing '>' is
// returned; -1 means the '<' stays an ordinary character.
int ParseTag(uchar* t, int len, int a, int* o) {
    int j = a + 1;
    // The name must end within 7 bytes of the '<', which allows up to 6 name characters and never
    // reads past the text.
    const int last = (a + 7 < len - 1) ? a + 7 : len - 1;
    while (j <= last && t[j] != '>' && t[j] != '=') ++j;
    if (j > last) return -1;

    const int nameLen = j - a - 1;
    const TagEntry* tag = nullptr;
    for (const TagEntry& e : kTags) {
        if (e.nameLen == nameLen && std::memcmp(e.name, t + a + 1, nameLen) == 0) {
            tag = &e;
            break;
        }
    }
    if (!tag) return -1;

    int valueStart = j, valueEnd = j;
    if (t[j] == '=') {
        int k = j + 1;
        while (k < len && t[k] != '>') ++k;
        // A value without a closing '>' makes the tag invalid, so its '<' is kept as text.
        if (k >= len) return -1;
        valueStart = j + 1;
        valueEnd = k;
    }
    const int end = valueEnd + 1;
    const int valueLen = valueEnd - valueStart;
    // The value is copied out before anything is written over the tag.
    uchar value[kMaxPicValue + 1] = {};
    // A longer value stays zeroed here; the length checks in the switch keep it from being used.
    if (valueLen <= kMaxPicValue) std::memcpy(value, t + valueStart, valueLen);

    uchar out[4];
    int n = 0;
    switch (tag->code) {
    case KTC_COLOR:
    case KTC_BORDER_COLOR:
        if (valueLen == 0) {
            // Both "<color>" and "<color=>" arrive here with an empty value and write the restore
            // code.
            out[n++] = tag->code == KTC_COLOR ? KTC_COLOR_RESTORE : KTC_BORDER_RESTORE;
        } else if (valueLen <= kMaxColorValue) {
            // An unknown name writes nothing, yet the tag is still consumed and vanishes from the
            // text.
            if (const ColorEntry* c = FindColor(value, valueLen)) {
                out[n++] = static_cast<uchar>(tag->code);
                out[n++] = c->r;
                out[n++] = c->g;
                out[n++] = c->b;
            }
        }
        break;
    case KTC_INLINE_PIC:
        if (valueLen <= kMaxPicValue) {
            const uint16_t pic = PicNumber(value, valueLen);
            out[n++] = KTC_INLINE_PIC;
            // Low byte first: picture 300 is written as 44, 1. Either byte can be zero, so encoded
            // text must be handled by length, not as a C string.
            out[n++] = static_cast<uchar>(pic & 0xFF);
            out[n++] = static_cast<uchar>(pic >> 8);
        }
        break;
    case KTC_ENTER:
        out[n++] = KTC_ENTER;
        break;
    default:  // <item=...>
        break;
    }
    // The shortest tag that writes n bytes is longer than n ("<c>" 3 for 1,
    // "<pic>" 5 for 3, "<c=X>" 5 for 4), so the output stays behind the input.
    std::memcpy(t + *o, out, n);
    *o += n;
    return end;
}

// Byte length of the item that begins with b.
int ItemLen(uchar b, plat::CodePage cp) {
    if (b == KTC_COLOR || b == KTC_BORDER_COLOR) return 4;
    if (b == KTC_INLINE_PIC) return 3;
    if (b >= 129 && cp == plat::CodePage::Gbk) return 2;
    return 1;
}

}  // namespace

plat::CodePage TGameCodePage() {
    const plat::Window* w = plat::MainWindow();
    // Without a main window the code page falls back to Tcvn3.
    return w ? w->GetCodePage() : plat::CodePage::Tcvn3;
}

extern "C" {

int IsSpecialAllowChar(unsigned char c) {
    return (c == 133 || c == 149 || (c >= 161 && c <= 174) || (c >= 181 && c <= 190) || c == 196 ||
            c >= 198)
               ? 1
               : 0;
}

// Encodes in place and returns the new length. The write position o never passes the read position
// i, because each step writes no more than it consumes, except for the padding space, which is
// checked against nLen.
int TEncodeText(char* pText, int nLen, plat::CodePage cp) {
    if (!pText || nLen <= 0) return 0;
    uchar* t = reinterpret_cast<uchar*>(pText);
    const bool doubleByte = cp == plat::CodePage::Gbk;
    int i = 0, o = 0;
    while (i < nLen) {
        const uchar b = t[i];
        // Both bytes are copied as a pair, so a second byte of 128 is not dropped by the control
        // test further down.
        if (b >= 129 && doubleByte) {
            if (i + 1 < nLen) {
                const uchar second = t[i + 1];
                t[o++] = b;
                t[o++] = second;
                i += 2;
            } else {
                // A lead byte that ends the text gets a space as its second
                // byte, when there is room for it inside the text.
                t[o++] = b;
                if (o < nLen) t[o++] = ' ';
                i += 1;
            }
        } else if (b == 13) {
            t[o++] = KTC_ENTER;
            // CR LF is consumed as one line end, not two.
            i += (i + 1 < nLen && t[i + 1] == 10) ? 2 : 1;
        } else if (b == '<') {
            const int end = ParseTag(t, nLen, i, &o);
            // A valid end is at least one past the '<', so a positive result is enough to tell
            // success from -1.
            if (end > 0) {
                i = end;
            } else {
                t[o++] = b;
                ++i;
            }
        } else if ((b < 32 && b != KTC_TAB && b != KTC_ENTER) || b == 127 || b == 128) {
            ++i;
        } else {
            t[o++] = b;
            ++i;
        }
    }
    // A terminator is written only when the text became shorter. At o == nLen there is none, and
    // the caller must rely on the returned length.
    if (o < nLen) t[o] = 0;
    return o;
}

// Keeps printable ASCII, tabs, line ends, high bytes and complete colour or picture records, and
// drops other bytes one at a time. Working in place, it closes the gaps as it goes.
int TFilterEncodedText(char* pText, int nLen, plat::CodePage cp) {
    if (!pText || nLen <= 0) return 0;
    uchar* t = reinterpret_cast<uchar*>(pText);
    int i = 0, o = 0;
    while (i < nLen) {
        const uchar b = t[i];
        int keep = 0;
        if ((b >= 32 && b <= 126) || b == KTC_TAB || b == KTC_ENTER) {
            keep = 1;
        } else if (b >= 129 || b == KTC_COLOR || b == KTC_BORDER_COLOR || b == KTC_INLINE_PIC) {
            keep = ItemLen(b, cp);
            // The incomplete item is left out entirely, so later passes can step by ItemLen
            // without running over the end.
            if (i + keep > nLen) break;  // cut off by the end of the text
        }
        if (keep) {
            std::memmove(t + o, t + i, keep);
            o += keep;
            i += keep;
        } else {
            ++i;
        }
    }
    if (o < nLen) t[o] = 0;
    return o;
}

int TClearSpecialCtrlInEncodedText(char* pText, int nLen, int nCtrl, plat::CodePage cp) {
    // Codes from 129 up are refused because they begin ordinary characters, not controls.
    if (!pText || nLen <= 0 || nCtrl < 0 || nCtrl >= 129) return 0;
    uchar* t = reinterpret_cast<uchar*>(pText);
    const int removeLen = ItemLen(static_cast<uchar>(nCtrl), cp);
    int i = 0, o = 0;
    while (i < nLen) {
        const uchar b = t[i];
        // The walk moves item by item, so a colour component that happens to equal nCtrl is not
        // taken for a control. A record cut off by the end may push i past nLen, which just ends
        // the loop.
        if (b == nCtrl) {
            i += removeLen;
            continue;
        }
        int n = ItemLen(b, cp);
        // A cut-off last item is copied as far as it goes, unlike in TFilterEncodedText.
        if (n > nLen - i) n = nLen - i;
        std::memmove(t + o, t + i, n);
        o += n;
        i += n;
    }
    if (o < nLen) t[o] = 0;
    return o;
}

int TRemoveCtrlInEncodedText(char* pText, int nLen, plat::CodePage cp) {
    // Filtering first guarantees whole items, so the loop below needs no length checks of its own.
    const int len = TFilterEncodedText(pText, nLen, cp);
    if (len <= 0) return 0;
    uchar* t = reinterpret_cast<uchar*>(pText);
    int i = 0, o = 0;
    while (i < len) {
        const uchar b = t[i];
        const int n = ItemLen(b, cp);  // the filter left only whole items
        // Drops each item whose first byte lies from KTC_COLOR to KTC_INLINE_PIC, so the numeric
        // order of those codes matters here.
        if (b < KTC_COLOR || b > KTC_INLINE_PIC) {
            std::memmove(t + o, t + i, n);
            o += n;
        }
        i += n;
    }
    // Compares with nLen, the caller's buffer, since filtering may already have shortened len.
    if (o < nLen) t[o] = 0;
    return o;
}

// nStart must be the start of an item; from the middle of a record its data bytes would be read as
// codes.
int TFindSpecialCtrlInEncodedText(const char* pText, int nLen, int nStart, int nCtrl) {
    if (!pText || nStart < 0 || nCtrl < -128 || nCtrl > 255) return -1;
    const uchar* t = reinterpret_cast<const uchar*>(pText);
    // Lets callers pass a plain char that is negative: -1 searches for byte 255.
    const uchar ctrl = static_cast<uchar>(nCtrl & 0xFF);
    int i = nStart;
    while (i < nLen) {
        const uchar b = t[i];
        if (b == ctrl) return i;
        // No code page is passed in, so the byte decides: 200 is in the allowed set and steps 1,
        // while 176 is not and steps 2 as a GBK pair.
        if (b >= 129 && IsSpecialAllowChar(b))
            i += 1;
        else
            i += ItemLen(b, plat::CodePage::Gbk);
    }
    return -1;
}

// Finds the colour and border records in force at the end of the text. Each output takes 4 bytes,
// the code and its three components, or all zeros if none is in force. Returns the position
// reached, which is below nLen when a record is cut off.
int TGetEncodedTextEffectCtrls(const char* pText, int nLen, char* pColor, char* pBorder) {
    char color[4] = {}, border[4] = {}, savedColor[4] = {}, savedBorder[4] = {};
    int i = 0;
    if (pText) {
        while (i < nLen) {
            const uchar b = static_cast<uchar>(pText[i]);
            if (b == KTC_COLOR || b == KTC_BORDER_COLOR) {
                if (i + 4 > nLen) break;
                char* record = b == KTC_COLOR ? color : border;
                // Only one earlier record is remembered: after red, then blue, a restore gives
                // red, and a second restore gives red again.
                std::memcpy(b == KTC_COLOR ? savedColor : savedBorder, record, 4);
                std::memcpy(record, pText + i, 4);
                i += 4;
            } else {
                if (b == KTC_COLOR_RESTORE) std::memcpy(color, savedColor, 4);
                if (b == KTC_BORDER_RESTORE) std::memcpy(border, savedBorder, 4);
                ++i;
            }
        }
    }
    if (pColor) std::memcpy(pColor, color, 4);
    if (pBorder) std::memcpy(pBorder, border, 4);
    return i;
}

}  // extern "C"

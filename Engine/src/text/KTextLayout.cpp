// Measuring, line breaking and cutting of encoded text.
#include "engine/KTextLayout.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/KEncodeText.h"

namespace {

using uchar = unsigned char;

IInlinePicEngineSink* g_pInlinePicSink = nullptr;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The pixel size of an inline picture; false when there is no provider or it
// does not know the picture.
bool GetPicSize(uint16_t pic, int* w, int* h) {
    if (!g_pInlinePicSink) return false;
    int cw = 0, ch = 0;
    if (g_pInlinePicSink->GetPicSize(pic, &cw, &ch) < 0) return false;
    // Picture sizes are 16-bit; anything else is taken within 0..32767.
    *w = Clamp(cw, 0, 32767);
    *h = Clamp(ch, 0, 32767);
    return true;
}

uint16_t PicAt(const uchar* t, int i) { return static_cast<uint16_t>(t[i + 1] | (t[i + 2] << 8)); }

bool Gbk(plat::CodePage cp) { return cp == plat::CodePage::Gbk; }

int ItemLen(uchar b, plat::CodePage cp) {
    if (b == KTC_COLOR || b == KTC_BORDER_COLOR) return 4;
    if (b == KTC_INLINE_PIC) return 3;
    if (b >= 129 && Gbk(cp)) return 2;
    return 1;
}

// Whether a line ending before position i cuts a word: the next thing shown
// (after the colour items at i) is neither a space nor a line break.
bool WordGoesOn(const uchar* t, int len, int i) {
    while (i < len) {
        const uchar b = t[i];
        if (b == KTC_COLOR || b == KTC_BORDER_COLOR) {
            i += 4;
        } else if (b == KTC_COLOR_RESTORE || b == KTC_BORDER_RESTORE) {
            i += 1;
        } else {
            return b != ' ' && b != KTC_ENTER;
        }
    }
    return false;
}

int ZeroTerminatedLength(const char* p) { return static_cast<int>(strnlen(p, 0x7FFFFFFF)); }

struct LineWalk {
    int lines = 0;       // lines counted
    float widest = 0;    // widest counted line, in units
    int stopPos = 0;     // where the walk stopped: the start of the line after the
                         // last counted one when the limit was reached, else the end
    int picsOnLine = 0;  // pictures on the current line
    int unitsOnLine = 0;
    int bytesWalked = 0;
};

// Lays out encoded text at `width` units a line (0 or less: no limit) with the
// font size z (already clamped, at least 1).  With atSpaces (TCVN3) a line
// that would end inside a word ends at its last space instead, when it has
// one after something shown: the spaces there are left out and the word
// opens the next line.
LineWalk WalkLines(const uchar* t, int len, int width, int z, int skip, int maxLines,
                   bool noPicLines, plat::CodePage cp, bool atSpaces) {
    LineWalk r;
    const float limit = width > 0 ? static_cast<float>(width) : FLT_MAX;
    const bool doubleByte = Gbk(cp);
    atSpaces = atSpaces && !doubleByte && width > 0;
    if (skip < 0) skip = 0;
    float m = 0;  // width of the current line
    float c = 0;  // width that the next line starts with
    int x = 0;    // extra lines of the current line (tall pictures)
    // The last place of the current line where it may break between words:
    // the line as it was before a run of spaces, and where the word after
    // them begins.
    struct {
        bool has = false;
        float m = 0;
        int x = 0;
        int resume = 0;
        int bytesWalked = 0;
    } gap;
    bool afterSpace = false;  // the last thing shown on the line was a space
    int i = 0;
    while (i < len) {
        const int start = i;
        const uchar b = t[i];
        bool ended = false;
        bool pictureEnded = false;
        bool shown = true;  // the item takes a place on the line
        if (b == KTC_COLOR || b == KTC_BORDER_COLOR) {
            i = std::min(i + 4, len);
            shown = false;
        } else if (b == KTC_COLOR_RESTORE || b == KTC_BORDER_RESTORE) {
            i += 1;
            shown = false;
        } else if (b == KTC_INLINE_PIC) {
            if (i + 3 > len) break;  // a picture cut off by the end of the text
            const uint16_t pic = PicAt(t, i);
            i += 3;
            ++r.picsOnLine;
            r.bytesWalked += 3;
            int w = 0, h = 0;
            if (GetPicSize(pic, &w, &h)) {
                if (!noPicLines && h > z) x = std::max(x, (h - z + z - 1) / z);
                const float p = static_cast<float>(w) * 2 / static_cast<float>(z);
                if (m + p < limit) {
                    m += p;
                } else {
                    ended = pictureEnded = true;
                    if (m + p == limit || m == 0)
                        m += p;
                    else
                        c = p;
                }
            }
        } else if (b == KTC_ENTER) {
            i += 1;
            r.bytesWalked += 1;
            ended = true;
        } else if (b >= 129 && doubleByte) {
            if (i + 2 > len) break;  // a lead byte without its second byte
            i += 2;
            r.unitsOnLine += 2;
            r.bytesWalked += 2;
            if (m + 2 < limit) {
                m += 2;
            } else {
                ended = true;
                if (m + 2 == limit || m == 0)
                    m += 2;
                else
                    c = 2;
            }
        } else {
            if (b == ' ' && atSpaces) {
                if (!afterSpace) {
                    gap.has = m > 0;
                    gap.m = m;
                    gap.x = x;
                }
                gap.resume = i + 1;
                gap.bytesWalked = r.bytesWalked + 1;
            }
            i += 1;
            m += 1;
            r.unitsOnLine += 1;
            r.bytesWalked += 1;
            if (m >= limit) ended = true;
        }

        // Closing punctuation may not start a line: when the line is nearly
        // full and the character after the next one is such a mark, the line
        // ends here and the next character goes down with the mark.
        if (!ended && m != 0 && limit <= m + 3) {
            const char* second = TGetSecondVisibleCharacterThisLine(reinterpret_cast<const char*>(t), i, len, cp);
            if (second && TIsCharacterNotAlowAtLineHead(second, cp)) ended = true;
        }
        const bool wasAfterSpace = afterSpace;
        if (shown) afterSpace = b == ' ';
        if (!ended) continue;

        int nextStart = c != 0 ? start : i;  // a carried item opens the next line
        if (atSpaces && b != KTC_ENTER && gap.has) {
            // The line ends after a letter (or before a carried picture
            // that follows one) and the word goes on: it moves down whole.
            const bool cutsWord = c != 0 ? !wasAfterSpace : (b != ' ' && WordGoesOn(t, len, i));
            if (cutsWord) {
                m = gap.m;
                x = gap.x;
                c = 0;
                pictureEnded = false;
                nextStart = i = gap.resume;
                r.bytesWalked = gap.bytesWalked;
            }
        }
        gap.has = false;
        afterSpace = false;
        bool counted = false;
        if (skip == 0) {
            r.lines += x + 1;
            counted = true;
        } else {
            skip -= x + 1;
            if (skip < 0) {
                r.lines += -skip;
                skip = 0;
                counted = true;
            }
        }
        if (counted) {
            r.widest = std::max(r.widest, m);
            if (maxLines > 0 && r.lines >= maxLines) {
                r.stopPos = nextStart;
                return r;
            }
        }
        m = c;
        x = 0;
        c = 0;
        r.picsOnLine = pictureEnded ? 1 : 0;
        r.unitsOnLine = 0;
    }
    if (m > 0 && skip == 0) {
        r.lines += x + 1;
        r.widest = std::max(r.widest, m);
    }
    r.stopPos = len;
    return r;
}

int RoundUpUnits(float w) {
    const float up = w + 0.9999f;
    return up < 2147483520.0f ? static_cast<int>(up) : 2147483520;  // the largest float below 2^31
}

void CopyWithEllipsis(char* buffer, const char* text, int n) {
    std::memmove(buffer, text, n);
    buffer[n] = '.';
    buffer[n + 1] = '.';
}

}  // namespace

extern "C" {

int AdviseEngine(IInlinePicEngineSink* pSink) {
    g_pInlinePicSink = pSink;
    return 0;
}

int UnAdviseEngine(IInlinePicEngineSink* pSink) {
    if (pSink == g_pInlinePicSink) g_pInlinePicSink = nullptr;
    return 0;
}

int TIsCharacterNotAlowAtLineHead(const char* p, plat::CodePage cp) {
    if (!p) return 0;
    const uchar b = static_cast<uchar>(p[0]);
    if (b < 128) return std::strchr("!),:;>?", b) && b != 0 ? 1 : 0;
    if (!Gbk(cp)) return 0;  // the bytes 0xA1 and 0xA3 are letters of TCVN3
    if (b == 0xA1) {
        switch (static_cast<uchar>(p[1])) {
        case 0xA2: case 0xA3: case 0xAF: case 0xB1: case 0xB3: case 0xB5:
        case 0xB7: case 0xB9: case 0xBB: case 0xBD: case 0xBF:
            return 2;
        default:
            return 0;
        }
    }
    if (b == 0xA3) {
        switch (static_cast<uchar>(p[1])) {
        case 0xA1: case 0xA9: case 0xAC: case 0xAE: case 0xBA:
        case 0xBB: case 0xBE: case 0xBF: case 0xDD: case 0xFD:
            return 2;
        default:
            return 0;
        }
    }
    return 0;
}

const char* TGetSecondVisibleCharacterThisLine(const char* pText, int nPos, int nLen, plat::CodePage cp) {
    if (!pText || nLen <= 0 || nPos < 0 || nPos >= nLen) return nullptr;
    const uchar* t = reinterpret_cast<const uchar*>(pText);
    if (t[nPos] < 32) return nullptr;
    const bool doubleByte = Gbk(cp);
    const int next = nPos + (t[nPos] >= 129 && doubleByte ? 2 : 1);
    if (next >= nLen || t[next] < 32) return nullptr;
    if (doubleByte && t[next] >= 129 && next + 1 >= nLen) return nullptr;  // its second byte is missing
    return pText + next;
}

int TGetTextWidth(const char* pText, int nLen, int nFontSize) {
    if (!pText || nLen <= 0) return 0;
    const uchar* t = reinterpret_cast<const uchar*>(pText);
    const int64_t half = nFontSize / 2;
    int64_t width = 0;
    int i = 0;
    while (i < nLen) {
        const uchar b = t[i];
        if (b == KTC_COLOR || b == KTC_BORDER_COLOR) {
            i += 4;
        } else if (b == KTC_COLOR_RESTORE || b == KTC_BORDER_RESTORE || b == KTC_TAB || b == KTC_ENTER) {
            i += 1;
        } else if (b == KTC_INLINE_PIC) {
            if (i + 3 > nLen) break;
            int w = 0, h = 0;
            if (GetPicSize(PicAt(t, i), &w, &h)) width += w;
            i += 3;
        } else {
            width += half;
            i += 1;
        }
    }
    return static_cast<int>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

int TGetEncodedTextLineCount(const char* pText, int nLen, int nLineWidth, int* pMaxLineLen,
                             int nFontSize, int nSkipLines, int nMaxLines, int bNoPicLines, plat::CodePage cp) {
    return TGetItemChatLineCount(pText, nLen, nLineWidth, pMaxLineLen, nFontSize, nullptr, nullptr,
                                 nullptr, nSkipLines, nMaxLines, bNoPicLines, cp);
}

int TGetItemChatLineCount(const char* pText, int nLen, int nLineWidth, int* pMaxLineLen,
                          int nFontSize, int* pPicsOnLine, int* pUnitsOnLine, int* pBytesWalked,
                          int nSkipLines, int nMaxLines, int bNoPicLines, plat::CodePage cp) {
    LineWalk r;
    if (pText) {
        if (nLen < 0) nLen = ZeroTerminatedLength(pText);
        r = WalkLines(reinterpret_cast<const uchar*>(pText), nLen, nLineWidth, Clamp(nFontSize, 4, 64),
                      nSkipLines, nMaxLines, bNoPicLines != 0, cp, true);
    }
    if (pMaxLineLen) *pMaxLineLen = RoundUpUnits(r.widest);
    if (pPicsOnLine) *pPicsOnLine = r.picsOnLine;
    if (pUnitsOnLine) *pUnitsOnLine = r.unitsOnLine;
    if (pBytesWalked) *pBytesWalked = r.bytesWalked;
    return r.lines;
}

int TGetEncodedTextSingleLineLimitPos(const char* pText, int nLen, int nWidth, int nFontSize) {
    if (!pText) return 0;
    if (nLen < 0) nLen = ZeroTerminatedLength(pText);
    const uchar* t = reinterpret_cast<const uchar*>(pText);
    const int half = Clamp(nFontSize, 4, 64) / 2;
    int64_t sum = 0;
    int i = 0;
    while (i < nLen) {
        const int start = i;
        const uchar b = t[i];
        if (b == KTC_ENTER) return i;
        if (b == KTC_COLOR || b == KTC_BORDER_COLOR) {
            i += 4;
            continue;
        }
        if (b == KTC_COLOR_RESTORE || b == KTC_BORDER_RESTORE) {
            i += 1;
            continue;
        }
        if (b == KTC_INLINE_PIC) {
            if (i + 3 > nLen) break;
            int w = 0, h = 0;
            if (GetPicSize(PicAt(t, i), &w, &h)) sum += w;
            i += 3;
        } else {
            sum += half;
            i += 1;
        }
        if (nWidth > 0) {
            if (sum == nWidth) return start;
            if (sum > nWidth) return start - 1;
        }
    }
    return nLen - 1;
}

int TGetEncodedTextOutputLenPos(const char* pText, int nLen, int* pnUnits, int bStopShort,
                                int nFontSize, plat::CodePage cp) {
    if (!pnUnits) return 0;
    if (!pText || *pnUnits <= 0) {
        *pnUnits = 0;
        return 0;
    }
    const uchar* t = reinterpret_cast<const uchar*>(pText);
    const int64_t wanted = *pnUnits;
    const int z = std::max(nFontSize, 4);
    int64_t taken = 0;
    int i = 0;
    while (i < nLen) {
        const uchar b = t[i];
        const int size = ItemLen(b, cp);
        if (i + size > nLen) break;
        int units = 1;
        if (b == KTC_COLOR || b == KTC_BORDER_COLOR) {
            units = 0;
        } else if (b == KTC_INLINE_PIC) {
            int w = 0, h = 0;
            units = (GetPicSize(PicAt(t, i), &w, &h) && w > 0) ? (2 * w + z - 1) / z : 0;
        } else if (size == 2) {
            units = 2;
        }
        if (taken + units < wanted) {
            taken += units;
            i += size;
            continue;
        }
        if (taken + units == wanted || !bStopShort) {
            taken += units;
            i += size;
        }
        break;
    }
    *pnUnits = static_cast<int>(std::min<int64_t>(taken, INT32_MAX));
    return i;
}

int TSplitEncodedString(const char* pText, int nLen, int nWanted, int bNotBeyond, plat::CodePage cp) {
    if (!pText || nLen <= 0) return 0;
    if (nWanted >= nLen) return nLen;
    const uchar* t = reinterpret_cast<const uchar*>(pText);
    int i = 0;
    while (i < nWanted) {
        const int size = ItemLen(t[i], cp);
        if (i + size > nWanted) {
            if (!bNotBeyond) i += size;
            break;
        }
        i += size;
    }
    return std::min(i, nLen);
}

int TSplitString(const char* pText, int nWanted, int bNotBeyond) {
    if (!pText) return 0;
    const uchar* t = reinterpret_cast<const uchar*>(pText);
    const int64_t wanted = nWanted;
    int pos = 0;
    int lastLen = 0;  // byte length of the last character from 129 up taken so far
    while (pos < wanted - 2) {
        const uchar b = t[pos];
        if (b == 0) return pos;
        if (b < 129) {
            pos += 1;
        } else if (IsSpecialAllowChar(b)) {
            pos += 1;
            lastLen = 1;
        } else if (t[pos + 1] == 0) {
            return pos + 1;
        } else {
            pos += 2;
            lastLen = 2;
        }
    }
    if (pos >= wanted) return pos;

    int64_t count = pos + lastLen;
    while (pos < wanted) {
        const uchar b = t[pos];
        if (b == 0) break;
        if (b <= 128) {
            count += 1;
            pos += 1;
            continue;
        }
        if (bNotBeyond && count > wanted) break;
        if (t[pos + 1] == 0) return pos + 1;
        if (IsSpecialAllowChar(b)) {
            count += 1;
            pos += 1;
        } else {
            // With bNotBeyond a double-byte character never ends past nWanted.
            if (bNotBeyond && pos + 2 > wanted) break;
            count += 2;
            pos += 2;
        }
    }
    return pos;
}

const char* TGetLimitLenString(const char* pText, int nLen, char* pBuffer, int nLimit) {
    if (!pText || !pBuffer || nLimit <= 0) return nullptr;
    if (nLen < 0) nLen = ZeroTerminatedLength(pText);
    if (nLen < nLimit) return pText;
    if (nLimit > 2) {
        const int n = TSplitString(pText, nLimit - 3, 1);
        CopyWithEllipsis(pBuffer, pText, n);
        pBuffer[n + 2] = 0;
        return pBuffer;
    }
    if (nLimit == 2) {
        pBuffer[0] = '.';
        pBuffer[1] = 0;
        return pBuffer;
    }
    return nullptr;
}

char* TGetLimitLenEncodedString(const char* pText, int nLen, int nFontSize, int nLineWidth,
                                char* pBuffer, int* pnSize, int nMaxLines, int bNoPicLines, plat::CodePage cp) {
    if (!pnSize) return nullptr;
    if (!pText || !pBuffer || nLen <= 0 || *pnSize <= 1 || nMaxLines <= 0 || nLineWidth <= 1) {
        *pnSize = 0;
        return nullptr;
    }
    const uchar* t = reinterpret_cast<const uchar*>(pText);
    const int size = *pnSize;
    const int z = Clamp(nFontSize, 1, 64);
    const bool noPicLines = bNoPicLines != 0;

    // Cut into the lines before the last one, with "..".
    auto cutShort = [&]() {
        const int n = TSplitEncodedString(pText, nLen, size - 2, 1, cp);
        CopyWithEllipsis(pBuffer, pText, n);
        *pnSize = n + 2;
        return pBuffer;
    };

    int h = 0;  // start of the last line allowed
    if (nMaxLines >= 2) {
        h = WalkLines(t, nLen, nLineWidth, z, 0, nMaxLines - 1, noPicLines, cp, true).stopPos;
        if (h > size) return cutShort();
    }
    // The last line is filled up to its ".." wherever that falls in a word.
    const int nextEnd = h + WalkLines(t + h, nLen - h, nLineWidth, z, 0, 1, noPicLines, cp, false).stopPos;
    if (nextEnd >= nLen) {
        const int n = TSplitEncodedString(pText, nLen, size, 1, cp);
        std::memmove(pBuffer, pText, n);
        *pnSize = n;
        return pBuffer;
    }

    int room = std::min(size, nextEnd) - 2 - h;
    if (room < 0) return cutShort();  // no room for ".." after the earlier lines
    int cut = TSplitEncodedString(pText + h, nLen - h, room, 1, cp);
    while (cut > 0) {
        int widest = 0;
        TGetEncodedTextLineCount(pText + h, cut, 0, &widest, nFontSize, 0, 1, 0, cp);
        if (widest <= nLineWidth - 2) break;
        --room;
        cut = TSplitEncodedString(pText + h, nLen - h, room, 1, cp);
    }
    CopyWithEllipsis(pBuffer, pText, h + cut);
    *pnSize = h + cut + 2;
    return pBuffer;
}

}  // extern "C"

std::string WrapEncodedTextAtSpaces(std::string_view text, int lineWidth, int fontSize, plat::CodePage cp) {
    if (lineWidth <= 0 || text.size() > 0x7FFFFFFF) return std::string(text);
    const auto* t = reinterpret_cast<const uchar*>(text.data());
    const int n = static_cast<int>(text.size());
    // One line of the layout at the line width, a break after it included:
    // a line that fills the width ends there, and a break right after it
    // would make an empty line.
    auto fits = [&](std::string s) {
        s += static_cast<char>(KTC_ENTER);
        return TGetEncodedTextLineCount(s.data(), static_cast<int>(s.size()), lineWidth, nullptr, fontSize, 0, 2,
                                        1, cp) <= 1;
    };
    // Whether the text ends in a lead byte without its second byte.
    auto hangs = [cp](const std::string& s) {
        size_t i = 0;
        bool lone = false;
        while (i < s.size()) {
            const size_t k = static_cast<size_t>(ItemLen(static_cast<uchar>(s[i]), cp));
            lone = k == 2 && i + 1 == s.size();
            i += k;
        }
        return lone;
    };
    std::string out, line, spaces, word;  // spaces: those before `word`
    out.reserve(text.size() + 8);
    auto placeWord = [&] {
        if (word.empty()) return;
        if (line.empty()) {
            line = spaces + word;  // a paragraph keeps its leading spaces
        } else {
            std::string next = line + spaces + word;
            std::string laid = next;
            if (hangs(laid)) laid += ' ';
            if (fits(laid)) {
                line = std::move(next);
            } else {
                if (hangs(line)) line += ' ';
                out += line;
                out += static_cast<char>(KTC_ENTER);
                line = word;  // the spaces at the break are dropped
            }
        }
        spaces.clear();
        word.clear();
    };
    auto endParagraph = [&] {
        placeWord();
        if (!spaces.empty() && fits(line + spaces)) line += spaces;
        if (hangs(line)) line += ' ';
        out += line;
        line.clear();
        spaces.clear();
    };
    int i = 0;
    while (i < n) {
        const uchar b = t[i];
        if (b == ' ') {
            placeWord();
            spaces += ' ';
            ++i;
        } else if (b == KTC_ENTER) {
            endParagraph();
            out += static_cast<char>(KTC_ENTER);
            ++i;
        } else {
            int k = std::min(ItemLen(b, cp), n - i);
            if (k == 2 && b >= 129 && t[i + 1] <= ' ') {
                // A lead byte before a space or a break stands alone (the
                // line may end after it); before a control item it takes a
                // space as its second byte.
                word += static_cast<char>(b);
                if (t[i + 1] != ' ' && t[i + 1] != KTC_ENTER) word += ' ';
                k = 1;
            } else {
                word.append(text.data() + i, static_cast<size_t>(k));
            }
            i += k;
        }
    }
    endParagraph();
    return out;
}

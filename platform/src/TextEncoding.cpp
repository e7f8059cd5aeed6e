#include "platform/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <mutex>

namespace plat {
namespace {

struct TcvnEntry {
    uint8_t byte;
    uint16_t codePoint;
};

// TCVN3: the letters of Vietnamese above ASCII.  Only lower-case letters carry
// tone marks; the seven base letters exist in both cases.
constexpr TcvnEntry kTcvn3[] = {
    {0xA1, 0x0102}, {0xA2, 0x00C2}, {0xA3, 0x00CA}, {0xA4, 0x00D4}, {0xA5, 0x01A0}, {0xA6, 0x01AF},
    {0xA7, 0x0110}, {0xA8, 0x0103}, {0xA9, 0x00E2}, {0xAA, 0x00EA}, {0xAB, 0x00F4}, {0xAC, 0x01A1},
    {0xAD, 0x01B0}, {0xAE, 0x0111}, {0xB5, 0x00E0}, {0xB6, 0x1EA3}, {0xB7, 0x00E3}, {0xB8, 0x00E1},
    {0xB9, 0x1EA1}, {0xBB, 0x1EB1}, {0xBC, 0x1EB3}, {0xBD, 0x1EB5}, {0xBE, 0x1EAF}, {0xC6, 0x1EB7},
    {0xC7, 0x1EA7}, {0xC8, 0x1EA9}, {0xC9, 0x1EAB}, {0xCA, 0x1EA5}, {0xCB, 0x1EAD}, {0xCC, 0x00E8},
    {0xCE, 0x1EBB}, {0xCF, 0x1EBD}, {0xD0, 0x00E9}, {0xD1, 0x1EB9}, {0xD2, 0x1EC1}, {0xD3, 0x1EC3},
    {0xD4, 0x1EC5}, {0xD5, 0x1EBF}, {0xD6, 0x1EC7}, {0xD7, 0x00EC}, {0xD8, 0x1EC9}, {0xDC, 0x0129},
    {0xDD, 0x00ED}, {0xDE, 0x1ECB}, {0xDF, 0x00F2}, {0xE1, 0x1ECF}, {0xE2, 0x00F5}, {0xE3, 0x00F3},
    {0xE4, 0x1ECD}, {0xE5, 0x1ED3}, {0xE6, 0x1ED5}, {0xE7, 0x1ED7}, {0xE8, 0x1ED1}, {0xE9, 0x1ED9},
    {0xEA, 0x1EDD}, {0xEB, 0x1EDF}, {0xEC, 0x1EE1}, {0xED, 0x1EDB}, {0xEE, 0x1EE3}, {0xEF, 0x00F9},
    {0xF1, 0x1EE7}, {0xF2, 0x0169}, {0xF3, 0x00FA}, {0xF4, 0x1EE5}, {0xF5, 0x1EEB}, {0xF6, 0x1EED},
    {0xF7, 0x1EEF}, {0xF8, 0x1EE9}, {0xF9, 0x1EF1}, {0xFA, 0x1EF3}, {0xFB, 0x1EF7}, {0xFC, 0x1EF9},
    {0xFD, 0x00FD}, {0xFE, 0x1EF5},
};

const std::array<uint32_t, 256>& ByteToCodePoint() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t b = 0x20; b < 0x7F; ++b) t[b] = b;
        for (const TcvnEntry& e : kTcvn3) t[e.byte] = e.codePoint;
        return t;
    }();
    return table;
}

int TcvnByteOf(uint32_t cp) {
    for (const TcvnEntry& e : kTcvn3)
        if (e.codePoint == cp) return e.byte;
    return -1;
}

// Upper-case Vietnamese letter with a tone mark -> its lower-case form.
uint32_t FoldToneLetter(uint32_t cp) {
    if (cp >= 0x1EA0 && cp <= 0x1EF9 && (cp & 1) == 0) return cp + 1;
    if (cp >= 0xC0 && cp <= 0xDD) return cp + 0x20;
    if (cp == 0x128 || cp == 0x168) return cp + 1;
    return cp;
}

// Canonical composition of the letters TCVN3 can hold: a vowel followed by
// combining marks (a tone mark, and the circumflex, breve or horn that make
// the hatted vowels) becomes the precomposed letter, as NFC makes it.  Only
// Vietnamese vowels compose here; nothing else the game's text can hold
// takes a combining mark.
struct ToneVowel {
    uint16_t lower, upper;  // the vowel without a tone mark
    uint16_t toned[5];      // lower case, with the marks of kToneMarks in order
};
constexpr uint16_t kToneMarks[5] = {0x0300, 0x0301, 0x0303, 0x0309, 0x0323};
constexpr ToneVowel kToneVowels[] = {
    {'a', 'A', {0x00E0, 0x00E1, 0x00E3, 0x1EA3, 0x1EA1}},
    {0x0103, 0x0102, {0x1EB1, 0x1EAF, 0x1EB5, 0x1EB3, 0x1EB7}},
    {0x00E2, 0x00C2, {0x1EA7, 0x1EA5, 0x1EAB, 0x1EA9, 0x1EAD}},
    {'e', 'E', {0x00E8, 0x00E9, 0x1EBD, 0x1EBB, 0x1EB9}},
    {0x00EA, 0x00CA, {0x1EC1, 0x1EBF, 0x1EC5, 0x1EC3, 0x1EC7}},
    {'i', 'I', {0x00EC, 0x00ED, 0x0129, 0x1EC9, 0x1ECB}},
    {'o', 'O', {0x00F2, 0x00F3, 0x00F5, 0x1ECF, 0x1ECD}},
    {0x00F4, 0x00D4, {0x1ED3, 0x1ED1, 0x1ED7, 0x1ED5, 0x1ED9}},
    {0x01A1, 0x01A0, {0x1EDD, 0x1EDB, 0x1EE1, 0x1EDF, 0x1EE3}},
    {'u', 'U', {0x00F9, 0x00FA, 0x0169, 0x1EE7, 0x1EE5}},
    {0x01B0, 0x01AF, {0x1EEB, 0x1EE9, 0x1EEF, 0x1EED, 0x1EF1}},
    {'y', 'Y', {0x1EF3, 0x00FD, 0x1EF9, 0x1EF7, 0x1EF5}},
};
// The hats: (vowel, mark) -> hatted vowel, as indexes of kToneVowels.
struct HatRule {
    uint8_t vowel;
    uint16_t mark;
    uint8_t hatted;
};
constexpr HatRule kHats[] = {{0, 0x0306, 1}, {0, 0x0302, 2}, {3, 0x0302, 4},
                             {6, 0x0302, 7}, {6, 0x031B, 8}, {9, 0x031B, 10}};

// Capital of a lower-case toned vowel (each has one in Unicode).
uint32_t ToneCapital(uint32_t lower) {
    if (lower >= 0x1EA0) return lower - 1;
    if (lower == 0x0129 || lower == 0x0169) return lower - 1;
    return lower - 0x20;  // Latin-1
}

// A vowel split into its parts: which vowel, its tone (-1 none) and case.
struct VowelParts {
    int vowel = -1, tone = -1;
    bool upper = false;
};

VowelParts SplitVowel(uint32_t cp) {
    for (int v = 0; v < static_cast<int>(std::size(kToneVowels)); ++v) {
        const ToneVowel& tv = kToneVowels[v];
        if (cp == tv.lower || cp == tv.upper) return {v, -1, cp == tv.upper};
        for (int t = 0; t < 5; ++t)
            if (cp == tv.toned[t] || cp == ToneCapital(tv.toned[t])) return {v, t, cp != tv.toned[t]};
    }
    return {};
}

uint32_t JoinVowel(const VowelParts& p) {
    const ToneVowel& tv = kToneVowels[p.vowel];
    if (p.tone < 0) return p.upper ? tv.upper : tv.lower;
    return p.upper ? ToneCapital(tv.toned[p.tone]) : tv.toned[p.tone];
}

bool IsCombiningMark(uint32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

// The letter `base` with the combining `mark` composed into it; 0 when they
// do not compose.
uint32_t ComposeMark(uint32_t base, uint32_t mark) {
    VowelParts p = SplitVowel(base);
    if (p.vowel < 0) return 0;
    for (int t = 0; t < 5; ++t)
        if (mark == kToneMarks[t]) {
            if (p.tone >= 0) return 0;
            p.tone = t;
            return JoinVowel(p);
        }
    for (const HatRule& h : kHats)
        if (h.vowel == p.vowel && h.mark == mark) {
            p.vowel = h.hatted;
            return JoinVowel(p);
        }
    return 0;
}

// Decodes one UTF-8 sequence at s[i]; advances i.  Returns -1 for a malformed
// sequence (i then moves past its first byte).
int32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    int len;
    uint32_t cp;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return -1;
    }
    if (i + len > s.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return static_cast<int32_t>(cp);
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One iconv conversion of a short text; false when iconv cannot convert it
// whole.  Converters are opened once and shared under a lock.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    bool Convert(std::string_view in, std::string& out) {
        std::lock_guard<std::mutex> g(lock_);
        out.clear();
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof(buf);
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, dst - buf);
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        char* dst = buf;
        size_t dstLeft = sizeof(buf);
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, dst - buf);
        return true;
    }

private:
    iconv_t cd_;
    std::mutex lock_;
};

Converter& ToGbk() {
    static Converter c("GBK", "UTF-8");
    return c;
}
Converter& FromGbk() {
    static Converter c("UTF-8", "GBK");
    return c;
}

// The game's character for one code point (as Utf8ToGameChars gives it), 0
// when the code page has none.
uint16_t GameCharOf(uint32_t c, CodePage cp) {
    if (c < 0x80) return c >= 0x20 && c != 0x7F ? static_cast<uint16_t>(c) : 0;
    if (cp == CodePage::Tcvn3) {
        int b = TcvnByteOf(c);
        if (b < 0) b = TcvnByteOf(FoldToneLetter(c));
        return b < 0 ? 0 : static_cast<uint16_t>(b);
    }
    std::string utf8Char, one;
    AppendUtf8(utf8Char, c);
    if (!ToGbk().Convert(utf8Char, one) || one.empty() || one.size() > 2) return 0;
    const auto lead = static_cast<uint8_t>(one[0]);
    return one.size() == 1 ? lead : static_cast<uint16_t>((lead << 8) | static_cast<uint8_t>(one[1]));
}

// The code point of one game character, 0 when it stands for nothing.
uint32_t CodePointOf(uint16_t character, CodePage cp) {
    if (character < 0x80) return character >= 0x20 && character != 0x7F ? character : 0;
    if (cp == CodePage::Tcvn3) return character <= 0xFF ? ByteToCodePoint()[character] : 0;
    std::string bytes, utf8;
    if (character > 0xFF) bytes += static_cast<char>(character >> 8);
    bytes += static_cast<char>(character & 0xFF);
    if (!FromGbk().Convert(bytes, utf8) || utf8.empty()) return 0;
    size_t i = 0;
    const int32_t c = DecodeUtf8(utf8, i);
    return c > 0 && i == utf8.size() ? static_cast<uint32_t>(c) : 0;
}

}  // namespace

uint32_t Tcvn3ToCodePoint(uint8_t byte) { return ByteToCodePoint()[byte]; }

std::vector<uint16_t> Utf8ToGameChars(std::string_view utf8, CodePage cp, int* dropped) {
    int lost = 0;
    // The code points, each letter with the combining marks after it composed.
    std::vector<uint32_t> points;
    points.reserve(utf8.size());
    bool letterOpen = false;  // the last point may still take marks
    for (size_t i = 0; i < utf8.size();) {
        const int32_t c = DecodeUtf8(utf8, i);
        if (c < 0x20 || c == 0x7F) {
            ++lost;
            letterOpen = false;
            continue;
        }
        const auto point = static_cast<uint32_t>(c);
        if (IsCombiningMark(point)) {
            const uint32_t composed = letterOpen ? ComposeMark(points.back(), point) : 0;
            if (composed)
                points.back() = composed;
            else
                ++lost;  // a mark that composes with nothing
            continue;
        }
        points.push_back(point);
        letterOpen = true;
    }
    std::vector<uint16_t> out;
    out.reserve(points.size());
    for (const uint32_t c : points) {
        if (const uint16_t g = GameCharOf(c, cp)) out.push_back(g);
        else ++lost;
    }
    if (dropped) *dropped = lost;
    return out;
}

std::string_view TakeLeadingMarks(std::string_view utf8, std::vector<uint32_t>& marks) {
    size_t i = 0;
    while (i < utf8.size()) {
        size_t next = i;
        const int32_t c = DecodeUtf8(utf8, next);
        if (c < 0 || !IsCombiningMark(static_cast<uint32_t>(c))) break;
        marks.push_back(static_cast<uint32_t>(c));
        i = next;
    }
    return utf8.substr(i);
}

uint16_t ComposeGameChar(uint16_t character, uint32_t mark, CodePage cp) {
    if (!IsCombiningMark(mark)) return 0;
    const uint32_t base = CodePointOf(character, cp);
    const uint32_t composed = base ? ComposeMark(base, mark) : 0;
    return composed ? GameCharOf(composed, cp) : 0;
}

std::string Utf8ToGame(std::string_view utf8, CodePage cp, int* dropped) {
    std::string out;
    for (uint16_t c : Utf8ToGameChars(utf8, cp, dropped)) {
        if (c > 0xFF) out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

std::string GameToUtf8(std::string_view text, CodePage cp) {
    std::string out;
    if (cp == CodePage::Tcvn3) {
        for (char ch : text) {
            const uint8_t b = static_cast<uint8_t>(ch);
            if (b < 0x20) {
                out += ch;  // line breaks and tabs stay
                continue;
            }
            if (const uint32_t c = ByteToCodePoint()[b]) AppendUtf8(out, c);
        }
        return out;
    }
    std::string one;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            out += text[i++];
            continue;
        }
        const size_t n = (i + 1 < text.size()) ? 2 : 1;
        if (FromGbk().Convert(text.substr(i, n), one)) {
            out += one;
            i += n;
        } else {
            ++i;  // a byte that starts nothing valid
        }
    }
    return out;
}

}  // namespace plat

/*
 * Tests the in-place encoder that turns markup such as <c=Red> into control bytes, and the
 * functions that filter, clear, strip, search and summarise the encoded text. An encoded item is a
 * 2 (colour) or 4 (border) with three data bytes, a lone 3 or 5 that ends one, or a 6 with a
 * picture number, low byte first. Most in-place calls go through InPlace, which checks the
 * result's length and the 0 byte after it before the bytes are compared. Many cases name a code
 * page, because a byte from 129 up leads a pair in GBK and is a whole letter in TCVN3.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/KEncodeText.h"

namespace {

using Bytes = std::string;
using plat::CodePage;

// Runs an in-place function on a heap buffer of exactly the text's length, so
// that the sanitizer sees any access past it.
template <typename F>
Bytes InPlace(const Bytes& in, F f, int* result = nullptr, bool terminated = true) {
    // An empty text is passed as null with length 0, so a function run here has to accept that
    // pair.
    std::vector<char> buf(in.begin(), in.end());
    const int n = f(buf.empty() ? nullptr : buf.data(), static_cast<int>(buf.size()));
    if (result) *result = n;
    EXPECT_GE(n, 0);
    // The result has to fit where the input stood, so no encoded form may be longer than its
    // markup: "<c>" is 3 bytes and becomes 1.
    EXPECT_LE(n, static_cast<int>(buf.size()));
    // The 0 byte is required only when the result is shorter than the text. At full length it
    // would have to lie past the buffer, where nothing may be written.
    if (terminated && n < static_cast<int>(buf.size())) {
        EXPECT_EQ(buf[n], 0) << "no 0 byte after the result";
    }
    // A failed EXPECT does not leave the function, so a negative count is raised to 0 here to keep
    // the range from running backwards.
    return Bytes(buf.data(), buf.data() + std::max(n, 0));
}

Bytes Encode(const Bytes& in, int* result = nullptr, CodePage cp = CodePage::Gbk) {
    return InPlace(in, [cp](char* p, int n) { return TEncodeText(p, n, cp); }, result);
}

// Takes ints so that values above 127 can be listed without a narrowing error, and appends one by
// one so that 0 bytes are kept, which a C string would end at.
Bytes B(std::initializer_list<int> bytes) {
    Bytes s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

struct EncodeCase {
    const char* name;
    Bytes in;
    Bytes out;
};

TEST(TextEncode, MarkupBecomesControlBytes) {
    // A known tag with a bad value vanishes, while an unknown or unterminated tag stays as text.
    // For the picture numbers, 70000 is 0x11170, whose low 16 bits 0x1170 are stored as 0x70,
    // 0x11; " -1x" reads as -1 and gives 0xFF, 0xFF.
    const EncodeCase cases[] = {
        {"colour name ignores case", "<color=red>Hi<color>", B({2, 255, 0, 0, 'H', 'i', 3})},
        {"short colour tag", "<c=Gold>", B({2, 243, 194, 90})},
        {"empty short colour tag", "a<c>b", B({'a', 3, 'b'})},
        {"empty value after =", "<color=>", B({3})},
        {"DBlue is a grey", "<c=dblue>", B({2, 120, 120, 120})},
        {"seven-letter name", "<c=DYellow>", B({2, 78, 90, 40})},
        {"border colour", "<bclr=Black>", B({4, 0, 0, 0})},
        {"end of border", "<bclr>", B({5})},
        {"picture", "<pic=12>", B({6, 12, 0})},
        {"picture without number", "<pic>", B({6, 0, 0})},
        {"picture number keeps low 16 bits", "<pic=70000>", B({6, 0x70, 0x11})},
        {"picture number read like atoi", "<pic= -1x>", B({6, 0xFF, 0xFF})},
        {"picture number too long", "<pic=1234567890123456>z", "z"},
        {"line break", "a<enter>b", "a\nb"},
        {"line break ignores its value", "<enter=5>", "\n"},
        {"item tag writes nothing", "<item=123>x", "x"},
        {"unknown colour writes nothing", "<color=Pink>x", "x"},
        {"colour name of eight letters", "<color=Yellowish>x", "x"},
        {"unknown tag stays text", "<colour=Red>", "<colour=Red>"},
        {"tag names are case-sensitive", "<Color=Red>", "<Color=Red>"},
        {"tag name of seven letters", "<enterxx>", "<enterxx>"},
        {"lone less-than", "a<b", "a<b"},
        {"unterminated value", "<color=Red", "<color=Red"},
        {"unterminated name", "<enter", "<enter"},
        {"empty tag name", "<>x", "<>x"},
        {"less-than before a tag", "<<c=Red>", B({'<', 2, 255, 0, 0})},
        {"CR LF", "x\r\ny", "x\ny"},
        {"lone CR", "x\ry", "x\ny"},
        {"CR at the end", "x\r", "x\n"},
        {"dropped bytes", B({'a', 127, 128, 1, 27, 'b'}), "ab"},
        {"tab and LF stay", "a\tb\nc", "a\tb\nc"},
    };
    // None of these inputs holds a byte from 129 up, so both code pages must give the same output.
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(Encode(c.in, nullptr, CodePage::Gbk), c.out) << c.name;
        EXPECT_EQ(Encode(c.in, nullptr, CodePage::Tcvn3), c.out) << c.name;
    }
}

// Bytes from 129 up: in GBK the lead of a pair, whatever follows it; in TCVN3
// a letter of its own, after which markup is read and nothing is added.
struct CodePageCase {
    const char* name;
    CodePage cp;
    Bytes in;
    Bytes out;
};

// Gives the game's bytes for a UTF-8 literal, so that the Vietnamese cases can be written
// readably.
Bytes Tcvn(const char* utf8) { return plat::Utf8ToGame(utf8, CodePage::Tcvn3); }

TEST(TextEncode, LettersFrom129UpByCodePage) {
    // In GBK the '<' or CR after a lead byte is its second byte, so the tag or break is never
    // seen. The padded case has room because "<c>" shrinks from 3 bytes to 1: the 5 input bytes
    // become 3, 'a', 0xE0 and a space, 4 in all.
    const CodePageCase cases[] = {
        {"tag after a lead byte is plain text", CodePage::Gbk, "\xE0<c=Red>", "\xE0<c=Red>"},
        {"tag after a letter is read", CodePage::Tcvn3, "\xE0<c=Red>", B({0xE0, 2, 255, 0, 0})},
        {"double-byte pair copied whole", CodePage::Gbk, B({0xB0, 0x0D, 'a'}), B({0xB0, 0x0D, 'a'})},
        {"CR after a letter", CodePage::Tcvn3, B({0xB0, 0x0D, 'a'}), B({0xB0, '\n', 'a'})},
        {"dangling lead byte padded when markup made room", CodePage::Gbk, B({'<', 'c', '>', 'a', 0xE0}),
         B({3, 'a', 0xE0, ' '})},
        {"no pad after a last letter", CodePage::Tcvn3, B({'<', 'c', '>', 'a', 0xE0}), B({3, 'a', 0xE0})},
        {"a line ending in a toned letter", CodePage::Tcvn3, Tcvn("Việt nhé"), Tcvn("Việt nhé")},
        {"a picture after a toned letter", CodePage::Tcvn3, Tcvn("quá<pic=3>"), Tcvn("quá") + B({6, 3, 0})},
        {"a picture after a lead byte", CodePage::Gbk, "\xB0<pic=3>", "\xB0<pic=3>"},
    };
    for (const CodePageCase& c : cases) EXPECT_EQ(Encode(c.in, nullptr, c.cp), c.out) << c.name;
    // The converted cases above mean something only if a toned letter is one byte from 129 up. The
    // size is asserted first so that index 0 exists.
    ASSERT_EQ(Tcvn("é").size(), 1u);
    EXPECT_GE(static_cast<unsigned char>(Tcvn("é")[0]), 129);
}

TEST(TextEncode, ResultAndTerminator) {
    int n = 0;
    EXPECT_EQ(Encode("<c=Red>Hi", &n), B({2, 255, 0, 0, 'H', 'i'}));
    EXPECT_EQ(n, 6);  // InPlace checked the 0 byte at 6

    // A lead byte that ends the text with no room for its pad stays unpadded:
    // nothing is written past the text.
    EXPECT_EQ(Encode(B({'a', 'b', 0xE0}), &n), B({'a', 'b', 0xE0}));
    // The result fills the buffer, so InPlace asks for no 0 byte here.
    EXPECT_EQ(n, 3);

    // Where the code page is not given, it is the game's: TCVN3 without a window.
    EXPECT_EQ(TGameCodePage(), CodePage::Tcvn3);
    std::vector<char> last = {'<', 'c', '>', 'a', static_cast<char>(0xE0)};
    // The same bytes give 4 in GBK, where the last one is padded with a space; 3 shows that the
    // default code page treats it as a finished letter.
    EXPECT_EQ(TEncodeText(last.data(), 5), 3);

    char one[1] = {'x'};
    // The array has no room for a 0 byte, so a text that keeps its full length must be left
    // without one.
    EXPECT_EQ(TEncodeText(one, 1), 1);
    // Null, zero and negative lengths all return 0, and the buffer stays as it was.
    EXPECT_EQ(TEncodeText(nullptr, 5), 0);
    EXPECT_EQ(TEncodeText(one, 0), 0);
    EXPECT_EQ(TEncodeText(one, -4), 0);
    EXPECT_EQ(one[0], 'x');
}

TEST(TextEncode, SpecialAllowChars) {
    std::string allowed;
    // The accepted bytes are gathered into one string, so a failure prints the whole list instead
    // of a single value.
    for (int c = 128; c < 256; ++c)
        if (IsSpecialAllowChar(static_cast<unsigned char>(c))) allowed += std::to_string(c) + " ";
    std::string expected = "133 149 ";
    for (int c = 161; c <= 174; ++c) expected += std::to_string(c) + " ";
    for (int c = 181; c <= 190; ++c) expected += std::to_string(c) + " ";
    expected += "196 ";
    for (int c = 198; c <= 255; ++c) expected += std::to_string(c) + " ";
    EXPECT_EQ(allowed, expected);
    // Below 128 the answer is exactly 0, so plain ASCII is never on the list.
    for (int c = 0; c < 128; ++c) EXPECT_EQ(IsSpecialAllowChar(static_cast<unsigned char>(c)), 0);
}

TEST(TextEncode, FilterKeepsWellFormedItems) {
    // An end byte 3 or 5 with nothing open before it is dropped, while a colour that is never
    // closed stays. An item cut off by the end stops the walk and is left out, together with the
    // bytes it still had.
    const CodePageCase cases[] = {
        {"colour and text", CodePage::Gbk, B({2, 1, 2, 3, 'a'}), B({2, 1, 2, 3, 'a'})},
        {"stray and unknown bytes go", CodePage::Gbk, B({3, 'a', 5, 127, 128, 1, 'b', 7}), "ab"},
        {"stray and unknown bytes go", CodePage::Tcvn3, B({3, 'a', 5, 127, 128, 1, 'b', 7}), "ab"},
        {"tab, LF and pairs stay", CodePage::Gbk, B({'\t', '\n', 0xB0, 0xA1}), B({'\t', '\n', 0xB0, 0xA1})},
        {"tab, LF and letters stay", CodePage::Tcvn3, B({'\t', '\n', 0xB0, 0xA1}), B({'\t', '\n', 0xB0, 0xA1})},
        {"cut-off colour ends the walk", CodePage::Gbk, B({'a', 2, 1, 2}), "a"},
        {"cut-off pair ends the walk", CodePage::Gbk, B({'a', 0xE0}), "a"},
        {"a last letter stays", CodePage::Tcvn3, B({'a', 0xE0}), B({'a', 0xE0})},
        {"a control byte is a second byte", CodePage::Gbk, B({0xE0, 3, 'b'}), B({0xE0, 3, 'b'})},
        {"a stray end of colour after a letter goes", CodePage::Tcvn3, B({0xE0, 3, 'b'}), B({0xE0, 'b'})},
        {"a colour after a letter stays", CodePage::Tcvn3, B({0xE0, 2, 1, 2, 3, 'b'}), B({0xE0, 2, 1, 2, 3, 'b'})},
        {"cut-off picture ends the walk", CodePage::Gbk, B({'a', 6, 1}), "a"},
        {"picture at the end stays", CodePage::Gbk, B({'a', 6, 1, 0}), B({'a', 6, 1, 0})},
    };
    for (const CodePageCase& c : cases)
        EXPECT_EQ(InPlace(c.in, [&c](char* p, int n) { return TFilterEncodedText(p, n, c.cp); }), c.out) << c.name;
}

TEST(TextEncode, ClearRemovesOneKindOfItem) {
    // Reads in GBK as 'a', colour 3 3 3, 'b', end of colour, picture 2, the pair 0xB0 2, border 9
    // 9 9, end of border, 'c'. The data bytes repeat item codes on purpose, so a plain byte search
    // would remove too much.
    const Bytes text = B({'a', 2, 3, 3, 3, 'b', 3, 6, 2, 0, 0xB0, 2, 4, 9, 9, 9, 5, 'c'});
    auto clear = [&](int code) {
        return InPlace(text,
                       [code](char* p, int n) { return TClearSpecialCtrlInEncodedText(p, n, code, CodePage::Gbk); });
    };
    // Colour data and second bytes that equal the code are not items.
    EXPECT_EQ(clear(2), B({'a', 'b', 3, 6, 2, 0, 0xB0, 2, 4, 9, 9, 9, 5, 'c'}));
    // Only the lone 3 after 'b' goes; the three 3s before it are colour data.
    EXPECT_EQ(clear(3), B({'a', 2, 3, 3, 3, 'b', 6, 2, 0, 0xB0, 2, 4, 9, 9, 9, 5, 'c'}));
    // The border start goes with its three data bytes, but its end byte 5 is a different kind and
    // stays.
    EXPECT_EQ(clear(4), B({'a', 2, 3, 3, 3, 'b', 3, 6, 2, 0, 0xB0, 2, 5, 'c'}));
    EXPECT_EQ(clear(6), B({'a', 2, 3, 3, 3, 'b', 3, 0xB0, 2, 4, 9, 9, 9, 5, 'c'}));
    // No item has code 7, so the text keeps its full length.
    EXPECT_EQ(clear(7), text);
    std::vector<char> buf(text.begin(), text.end());
    // The return value is 0 although the buffer still holds the whole text, so 0 does not mean
    // here that the text became empty.
    EXPECT_EQ(TClearSpecialCtrlInEncodedText(buf.data(), static_cast<int>(buf.size()), 200), 0);
    EXPECT_EQ(Bytes(buf.begin(), buf.end()), text) << "a code from 129 up changes nothing";

    // An item cut off by the end is copied as far as it goes, or removed.
    EXPECT_EQ(InPlace(B({'a', 6, 1}), [](char* p, int len) { return TClearSpecialCtrlInEncodedText(p, len, 3); }),
              B({'a', 6, 1}));
    // The cut-off item is the kind being cleared, so its 2 and the one data byte it has both go.
    EXPECT_EQ(InPlace(B({'a', 2, 1}), [](char* p, int len) { return TClearSpecialCtrlInEncodedText(p, len, 2); }),
              "a");

    // After a letter from 129 up: in GBK the control byte is its second
    // byte; in TCVN3 it is an item of its own.
    const CodePageCase cases[] = {
        {"colour after a lead byte", CodePage::Gbk, B({'a', 0xE1, 2, 1, 2, 3, 'b', 3}), B({'a', 0xE1, 2, 1})},
        {"colour after a letter", CodePage::Tcvn3, B({'a', 0xE1, 2, 1, 2, 3, 'b', 3}), B({'a', 0xE1, 'b', 3})},
        {"picture after a letter", CodePage::Tcvn3, B({0xE1, 6, 2, 0, 'b'}), B({0xE1, 6, 2, 0, 'b'})},
    };
    // In the first case GBK reads 0xE1 2 as a pair, 1 as a plain byte and 2 3 'b' 3 as a colour
    // item, so just the last four bytes are removed. TCVN3 removes 2 1 2 3 instead and keeps 'b'
    // 3.
    for (const CodePageCase& c : cases)
        EXPECT_EQ(InPlace(c.in, [&c](char* p, int n) { return TClearSpecialCtrlInEncodedText(p, n, 2, c.cp); }),
                  c.out)
            << c.name;
}

TEST(TextEncode, RemoveCtrlLeavesPlainText) {
    // The tail holds a stray 1 and a colour with one of its three data bytes; neither may reach
    // the output.
    const Bytes text = B({2, 9, 9, 9, 'H', 'i', 3, 6, 1, 0, '\t', 4, 9, 9, 9, 0xB0, 0xA1, 5, '\n', 1, 2, 7});
    for (CodePage cp : {CodePage::Gbk, CodePage::Tcvn3})
        EXPECT_EQ(InPlace(text, [cp](char* p, int n) { return TRemoveCtrlInEncodedText(p, n, cp); }),
                  B({'H', 'i', '\t', 0xB0, 0xA1, '\n'}));
    EXPECT_EQ(TRemoveCtrlInEncodedText(nullptr, 3), 0);
    // A toned letter before a colour, a picture and a line that ends in one.
    const Bytes toned = B({'a', 0xE1, 2, 9, 9, 9, 'b', 0xE1, 6, 1, 0, 0xE1});
    EXPECT_EQ(InPlace(toned, [](char* p, int n) { return TRemoveCtrlInEncodedText(p, n, CodePage::Tcvn3); }),
              B({'a', 0xE1, 'b', 0xE1, 0xE1}));
    // GBK pairs 0xE1 with the 2, which leaves 9 9 9 as plain text, and later with the 6, after
    // which 1 and 0 are dropped; the last 0xE1 has no second byte and goes too.
    EXPECT_EQ(InPlace(toned, [](char* p, int n) { return TRemoveCtrlInEncodedText(p, n, CodePage::Gbk); }),
              B({'a', 0xE1, 2, 9, 9, 9, 'b', 0xE1, 6}));
}

TEST(TextEncode, FindStepsOverItems) {
    // ':' hides in colour data, in a picture number and as a second byte; the
    // single-byte letter 0xE0 does not swallow the ':' after it.
    const Bytes text = B({'a', 2, ':', ':', ':', 6, ':', ':', 0xB0, ':', 0xE0, ':', 'b', ':'});
    const int len = static_cast<int>(text.size());
    // The ':' at 2 to 4 is colour data, at 6 and 7 a picture number and at 9 the second byte of
    // 0xB0, so 11 is the first real one.
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, ':'), 11);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 12, ':'), 13);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, 6), 5);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, 0xE0), 10);
    // As a signed char 0xE0 is -32, as an int 224; both must find the same byte.
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, static_cast<char>(0xE0)), 10);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, '%'), -1);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, -1, ':'), -1);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 99, ':'), -1);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(nullptr, len, 0, ':'), -1);
    // A colour item cut off by the end: the walk stops at the length.
    const Bytes cut = B({'a', 2, 'x'});
    // The 'x' is data of the unfinished colour, so it must not be found as text.
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(cut.data(), 3, 0, 'x'), -1);
}

TEST(TextEncode, EffectCtrlsAtTheEnd) {
    char color[4], border[4];
    // Fills color and border and returns how many bytes were walked.
    auto run = [&](const Bytes& text) {
        std::vector<char> buf(text.begin(), text.end());
        return TGetEncodedTextEffectCtrls(buf.data(), static_cast<int>(buf.size()), color, border);
    };
    // The 3 closes colour 7 7 7 and brings back 1 1 1, so open colours are kept as a stack and not
    // just as the last one seen.
    EXPECT_EQ(run(B({2, 1, 1, 1, 'a', 2, 7, 7, 7, 'b', 3, 4, 9, 8, 7})), 15);
    EXPECT_EQ(Bytes(color, 4), B({2, 1, 1, 1})) << "one level restored";
    EXPECT_EQ(Bytes(border, 4), B({4, 9, 8, 7}));

    run(B({4, 9, 8, 7, 5, 2, 1, 2, 3}));
    EXPECT_EQ(color[0], 2);
    EXPECT_EQ(border[0], 0) << "restored to none";

    EXPECT_EQ(run(B({'a', 2, 1, 2, 3, 'b', 2, 5})), 6) << "stops at a cut-off colour";
    EXPECT_EQ(Bytes(color, 4), B({2, 1, 2, 3}));

    // Even a null text clears both outputs, so values from an earlier call cannot linger.
    EXPECT_EQ(TGetEncodedTextEffectCtrls(nullptr, 5, color, border), 0);
    EXPECT_EQ(color[0], 0);
    EXPECT_EQ(border[0], 0);
    // Either output may be null; the walk still returns its length.
    EXPECT_EQ(TGetEncodedTextEffectCtrls("ab", 2, nullptr, nullptr), 2);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/KEncodeText.h"

namespace {

using Bytes = std::string;

// Runs an in-place function on a heap buffer of exactly the text's length, so
// that the sanitizer sees any access past it.
template <typename F>
Bytes InPlace(const Bytes& in, F f, int* result = nullptr, bool terminated = true) {
    std::vector<char> buf(in.begin(), in.end());
    const int n = f(buf.empty() ? nullptr : buf.data(), static_cast<int>(buf.size()));
    if (result) *result = n;
    EXPECT_GE(n, 0);
    EXPECT_LE(n, static_cast<int>(buf.size()));
    if (terminated && n < static_cast<int>(buf.size())) {
        EXPECT_EQ(buf[n], 0) << "no 0 byte after the result";
    }
    return Bytes(buf.data(), buf.data() + std::max(n, 0));
}

Bytes Encode(const Bytes& in, int* result = nullptr) { return InPlace(in, TEncodeText, result); }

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
        {"tag after a lead byte is plain text", "\xE0<c=Red>", "\xE0<c=Red>"},
        {"double-byte pair copied whole", B({0xB0, 0x0D, 'a'}), B({0xB0, 0x0D, 'a'})},
        {"dangling lead byte padded when markup made room", B({'<', 'c', '>', 'a', 0xE0}),
         B({3, 'a', 0xE0, ' '})},
    };
    for (const EncodeCase& c : cases) EXPECT_EQ(Encode(c.in), c.out) << c.name;
}

TEST(TextEncode, ResultAndTerminator) {
    int n = 0;
    EXPECT_EQ(Encode("<c=Red>Hi", &n), B({2, 255, 0, 0, 'H', 'i'}));
    EXPECT_EQ(n, 6);  // InPlace checked the 0 byte at 6

    // A lead byte that ends the text with no room for its pad stays unpadded:
    // nothing is written past the text.
    EXPECT_EQ(Encode(B({'a', 'b', 0xE0}), &n), B({'a', 'b', 0xE0}));
    EXPECT_EQ(n, 3);

    char one[1] = {'x'};
    EXPECT_EQ(TEncodeText(one, 1), 1);
    EXPECT_EQ(TEncodeText(nullptr, 5), 0);
    EXPECT_EQ(TEncodeText(one, 0), 0);
    EXPECT_EQ(TEncodeText(one, -4), 0);
    EXPECT_EQ(one[0], 'x');
}

TEST(TextEncode, SpecialAllowChars) {
    std::string allowed;
    for (int c = 128; c < 256; ++c)
        if (IsSpecialAllowChar(static_cast<unsigned char>(c))) allowed += std::to_string(c) + " ";
    std::string expected = "133 149 ";
    for (int c = 161; c <= 174; ++c) expected += std::to_string(c) + " ";
    for (int c = 181; c <= 190; ++c) expected += std::to_string(c) + " ";
    expected += "196 ";
    for (int c = 198; c <= 255; ++c) expected += std::to_string(c) + " ";
    EXPECT_EQ(allowed, expected);
    for (int c = 0; c < 128; ++c) EXPECT_EQ(IsSpecialAllowChar(static_cast<unsigned char>(c)), 0);
}

TEST(TextEncode, FilterKeepsWellFormedItems) {
    const EncodeCase cases[] = {
        {"colour and text", B({2, 1, 2, 3, 'a'}), B({2, 1, 2, 3, 'a'})},
        {"stray and unknown bytes go", B({3, 'a', 5, 127, 128, 1, 'b', 7}), "ab"},
        {"tab, LF and pairs stay", B({'\t', '\n', 0xB0, 0xA1}), B({'\t', '\n', 0xB0, 0xA1})},
        {"cut-off colour ends the walk", B({'a', 2, 1, 2}), "a"},
        {"cut-off pair ends the walk", B({'a', 0xE0}), "a"},
        {"cut-off picture ends the walk", B({'a', 6, 1}), "a"},
        {"picture at the end stays", B({'a', 6, 1, 0}), B({'a', 6, 1, 0})},
    };
    for (const EncodeCase& c : cases) EXPECT_EQ(InPlace(c.in, TFilterEncodedText), c.out) << c.name;
}

TEST(TextEncode, ClearRemovesOneKindOfItem) {
    const Bytes text = B({'a', 2, 3, 3, 3, 'b', 3, 6, 2, 0, 0xB0, 2, 4, 9, 9, 9, 5, 'c'});
    auto clear = [&](int code) {
        return InPlace(text, [code](char* p, int n) { return TClearSpecialCtrlInEncodedText(p, n, code); });
    };
    // Colour data and second bytes that equal the code are not items.
    EXPECT_EQ(clear(2), B({'a', 'b', 3, 6, 2, 0, 0xB0, 2, 4, 9, 9, 9, 5, 'c'}));
    EXPECT_EQ(clear(3), B({'a', 2, 3, 3, 3, 'b', 6, 2, 0, 0xB0, 2, 4, 9, 9, 9, 5, 'c'}));
    EXPECT_EQ(clear(4), B({'a', 2, 3, 3, 3, 'b', 3, 6, 2, 0, 0xB0, 2, 5, 'c'}));
    EXPECT_EQ(clear(6), B({'a', 2, 3, 3, 3, 'b', 3, 0xB0, 2, 4, 9, 9, 9, 5, 'c'}));
    EXPECT_EQ(clear(7), text);
    std::vector<char> buf(text.begin(), text.end());
    EXPECT_EQ(TClearSpecialCtrlInEncodedText(buf.data(), static_cast<int>(buf.size()), 200), 0);
    EXPECT_EQ(Bytes(buf.begin(), buf.end()), text) << "a code from 129 up changes nothing";

    // An item cut off by the end is copied as far as it goes, or removed.
    EXPECT_EQ(InPlace(B({'a', 6, 1}), [](char* p, int len) { return TClearSpecialCtrlInEncodedText(p, len, 3); }),
              B({'a', 6, 1}));
    EXPECT_EQ(InPlace(B({'a', 2, 1}), [](char* p, int len) { return TClearSpecialCtrlInEncodedText(p, len, 2); }),
              "a");
}

TEST(TextEncode, RemoveCtrlLeavesPlainText) {
    const Bytes text = B({2, 9, 9, 9, 'H', 'i', 3, 6, 1, 0, '\t', 4, 9, 9, 9, 0xB0, 0xA1, 5, '\n', 1, 2, 7});
    EXPECT_EQ(InPlace(text, TRemoveCtrlInEncodedText), B({'H', 'i', '\t', 0xB0, 0xA1, '\n'}));
    EXPECT_EQ(TRemoveCtrlInEncodedText(nullptr, 3), 0);
}

TEST(TextEncode, FindStepsOverItems) {
    // ':' hides in colour data, in a picture number and as a second byte; the
    // single-byte letter 0xE0 does not swallow the ':' after it.
    const Bytes text = B({'a', 2, ':', ':', ':', 6, ':', ':', 0xB0, ':', 0xE0, ':', 'b', ':'});
    const int len = static_cast<int>(text.size());
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, ':'), 11);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 12, ':'), 13);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, 6), 5);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, 0xE0), 10);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, static_cast<char>(0xE0)), 10);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 0, '%'), -1);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, -1, ':'), -1);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(text.data(), len, 99, ':'), -1);
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(nullptr, len, 0, ':'), -1);
    // A colour item cut off by the end: the walk stops at the length.
    const Bytes cut = B({'a', 2, 'x'});
    EXPECT_EQ(TFindSpecialCtrlInEncodedText(cut.data(), 3, 0, 'x'), -1);
}

TEST(TextEncode, EffectCtrlsAtTheEnd) {
    char color[4], border[4];
    auto run = [&](const Bytes& text) {
        std::vector<char> buf(text.begin(), text.end());
        return TGetEncodedTextEffectCtrls(buf.data(), static_cast<int>(buf.size()), color, border);
    };
    EXPECT_EQ(run(B({2, 1, 1, 1, 'a', 2, 7, 7, 7, 'b', 3, 4, 9, 8, 7})), 15);
    EXPECT_EQ(Bytes(color, 4), B({2, 1, 1, 1})) << "one level restored";
    EXPECT_EQ(Bytes(border, 4), B({4, 9, 8, 7}));

    run(B({4, 9, 8, 7, 5, 2, 1, 2, 3}));
    EXPECT_EQ(color[0], 2);
    EXPECT_EQ(border[0], 0) << "restored to none";

    EXPECT_EQ(run(B({'a', 2, 1, 2, 3, 'b', 2, 5})), 6) << "stops at a cut-off colour";
    EXPECT_EQ(Bytes(color, 4), B({2, 1, 2, 3}));

    EXPECT_EQ(TGetEncodedTextEffectCtrls(nullptr, 5, color, border), 0);
    EXPECT_EQ(color[0], 0);
    EXPECT_EQ(border[0], 0);
    EXPECT_EQ(TGetEncodedTextEffectCtrls("ab", 2, nullptr, nullptr), 2);
}

}  // namespace

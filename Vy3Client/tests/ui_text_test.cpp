// Labels: cutting at character boundaries, alignment, multi-line boxes and
// the number and money setters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/KTextLayout.h"
#include "platform/TextEncoding.h"
#include "support/ui_harness.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndText.h"

namespace {

TEST(UiText, LongTextIsCutOnACharacterBoundary) {
    UiHarness ui;
    KWndText32 label;
    // 29 single bytes, then a double-byte character across the cut at 30.
    std::string text = std::string(29, 'a') + "\x81\x41" + std::string(9, 'b');
    label.SetText(text.c_str(), static_cast<int>(text.size()));
    EXPECT_EQ(label.GetLength(), 29);
    std::string plain(40, 'c');
    label.SetText(plain.c_str(), -1);
    EXPECT_EQ(label.GetLength(), 30);
    char small[8];
    EXPECT_EQ(label.GetText(small, sizeof(small)), 31);  // too small: the size needed
    char big[64];
    EXPECT_EQ(label.GetText(big, sizeof(big)), 30);
    EXPECT_EQ(std::string(big), plain.substr(0, 30));
    label.SetText("", -1);
    EXPECT_EQ(label.GetLength(), 0);
    ui.shell.ClearDrawn();
    label.PaintWindow();
    EXPECT_TRUE(ui.shell.texts.empty());
    // Before the presentation shell exists nothing changes.
    label.SetText("abc", -1);
    g_UiServices.represent = nullptr;
    label.SetText("xyz", -1);
    EXPECT_STREQ(label.GetTextPtr(), "abc");
    KWndText bare;  // no buffer at all
    bare.SetText("abc", -1);
    EXPECT_EQ(bare.GetLength(), 0);
    bare.SetIntText(5);
    bare.SetMoneyText(5, "x");
}

TEST(UiText, AlignmentPlacesTheLine) {
    UiHarness ui;
    static const std::string wide(30, 'w');
    struct Case {
        const char* keys;
        const char* text;
        int x, y, maxLines;
    } cases[] = {
        {"HAlign=1\n", "0123456789", 120, 200, 1},           // (100 - 60) / 2
        {"HAlign=2\n", "0123456789", 140, 200, 1},           // 100 - 60
        {"HAlign=2\n", wide.c_str(), 104, 200, 1},  // wider than the window: cut to 16 bytes with ".." 
        {"VAlign=1\n", "x", 100, 200 + (40 - 13) / 2, 1},
        {"VAlign=2\n", "x", 100, 200 + 40 - 13, 1},
        {"MultiLine=1\n", "x", 100, 200, 3},                 // 40 / 13 lines
    };
    for (const Case& c : cases) {
        KWndText80 label;
        ASSERT_TRUE(ui.Layout(std::string("[L]\nLeft=100\nTop=200\nWidth=100\nHeight=40\nColor=255,0,0\n") + c.keys,
                              {{&label, "L"}}));
        label.SetText(c.text, -1);
        ui.shell.ClearDrawn();
        label.PaintWindow();
        ASSERT_EQ(ui.shell.texts.size(), 1u) << c.keys;
        const auto& t = ui.shell.texts[0];
        EXPECT_EQ(t.x, c.x) << c.keys;
        EXPECT_EQ(t.y, c.y) << c.keys;
        EXPECT_EQ(t.maxLines, c.maxLines) << c.keys;
        EXPECT_EQ(t.color, 0xFF0000u) << c.keys;
        EXPECT_EQ(t.lineWidth, 100) << c.keys;
    }
}

// A text laid out in its label: one that fits is drawn whole; a wider one
// (or one of more lines than a multi-line label holds) is cut with ".."
// where it would leave the label, at a character boundary.
TEST(UiText, TextsStayInsideTheirLabel) {
    UiHarness ui;
    const struct {
        const char* keys;
        std::string text, drawn;
    } cases[] = {
        {"", "0123456789", "0123456789"},                         // 60 of 100 pixels
        {"", std::string(16, 'a'), std::string(16, 'a')},          // 96 pixels: whole
        {"", std::string(17, 'a'), std::string(14, 'a') + ".."},   // 102 pixels: cut
        {"", "Thi\xAAn Long H\xe9i x\xB8 xa", "Thi\xAAn Long H\xe9i.."},
        // Several lines break at the words (16 bytes a line here), a word
        // longer than a line where it fills it; the last line is cut.
        {"MultiLine=1\n", "aaaa bbbb cccc dddd eeee ffff", "aaaa bbbb cccc\ndddd eeee ffff"},
        {"MultiLine=1\n", "Tr\xAD\xEAng ki\xD5m", "Tr\xAD\xEAng ki\xD5m"},
        // A line never fills the label's width before a break: the
        // presentation ends a full line by itself, and the break after it
        // would draw an empty line.
        {"MultiLine=1\n", std::string(40, 'a'), std::string(15, 'a') + "\n" + std::string(15, 'a') + "\n" +
                                                     std::string(10, 'a')},
        {"MultiLine=1\n", "aaaa bbbb cccccc dddd", "aaaa bbbb\ncccccc dddd"},
        {"MultiLine=1\n", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii",
         "aaaa bbbb cccc\ndddd eeee ffff\ngggg hhhh iiii"},
        {"MultiLine=1\n", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj",
         "aaaa bbbb cccc\ndddd eeee ffff\ngggg hhhh iiii.."},
        // A letter of the upper half never comes just before a break (the
        // presentation would read the two as one character and lose the
        // line): a space goes between them, a word ending in such a letter
        // needs that column, and a line with none left gives the letter to
        // the next line.
        {"MultiLine=1\n", "aaaa bbbb cc\xF6 dddd eeee", "aaaa bbbb cc\xF6 \ndddd eeee"},
        {"MultiLine=1\n", "aaaa bbbb ccccc\xF6 dddd", "aaaa bbbb\nccccc\xF6 dddd"},
        {"MultiLine=1\n", std::string(15, 'a') + "\xF6\xF6" + "bb", std::string(15, 'a') + "\n\xF6\xF6" + "bb"},
        {"MultiLine=1\n", "aaaa bbbb ccccc\xF6\ndd", "aaaa bbbb\nccccc\xF6 \ndd"},
        // A word as long as a line that ends in such a letter: the letter
        // opens the next line, with the space after it.
        {"MultiLine=1\n", std::string(15, 'a') + "\xF6 bb", std::string(15, 'a') + "\n\xF6 bb"},
    };
    for (const auto& c : cases) {
        KWndText80 label;
        ASSERT_TRUE(ui.Layout(std::string("[L]\nLeft=100\nTop=200\nWidth=100\nHeight=40\n") + c.keys, {{&label, "L"}}));
        label.SetText(c.text.c_str(), -1);
        ui.shell.ClearDrawn();
        label.PaintWindow();
        ASSERT_EQ(ui.shell.texts.size(), 1u) << c.text;
        EXPECT_EQ(ui.shell.texts[0].text, c.drawn) << c.keys << c.text;
        const std::string& drawn = ui.shell.texts[0].text;
        for (size_t k = 1; k < drawn.size(); ++k)
            EXPECT_FALSE(drawn[k] == '\n' && static_cast<uint8_t>(drawn[k - 1]) > 0x80) << c.text;
        // Laid out at the label's 16 columns, the text has the lines its
        // breaks make, no more.
        const int breaks = static_cast<int>(std::count(drawn.begin(), drawn.end(), '\n'));
        EXPECT_EQ(TGetEncodedTextLineCount(drawn.data(), static_cast<int>(drawn.size()), 16, nullptr, 12, 0, 0, 1),
                  breaks + 1)
            << c.text;
    }
}

// Text with colours (the revive box's question) in several lines: in TCVN3
// broken at the last space that fits a line, colour items counting as
// neither letters nor spaces; a word longer than a line is left for the
// presentation to cut; GBK text is drawn as it is, broken where lines fill.
TEST(UiText, ColouredLinesBreakBetweenWordsInTheOneByteCodePage) {
    UiHarness ui;
    auto tcvn = [](const char* utf8) { return plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3); };
    const std::string yellow = "\x02\xFF\xFF\x00", end = "\x03";
    const std::string revive =
        tcvn("Bạn đã bị trọng thương! Chọn cách hồi sinh. Số lần hồi sinh tại chỗ: ") + yellow + "3" + end;
    const struct {
        plat::CodePage cp;
        std::string text, drawn;
    } cases[] = {
        {plat::CodePage::Tcvn3, revive,
         tcvn("Bạn đã bị trọng") + "\n" + tcvn("thương! Chọn") + "\n" + tcvn("cách hồi sinh.") + "\n" +
             tcvn("Số lần hồi sinh") + "\n" + tcvn("tại chỗ: ") + yellow + "3" + end},
        {plat::CodePage::Tcvn3, yellow + "aaaa" + end + " bbbb" + yellow + "cccc dd" + end + "dd",
         yellow + "aaaa" + end + " bbbb" + yellow + "cccc\ndd" + end + "dd"},
        {plat::CodePage::Tcvn3, yellow + std::string(20, 'a') + end, yellow + std::string(20, 'a') + end},
        {plat::CodePage::Gbk, revive, revive},
    };
    for (const auto& c : cases) {
        ui.system.codePage = c.cp;
        KWndText512 label;
        ASSERT_TRUE(ui.Layout("[L]\nLeft=0\nTop=0\nWidth=100\nHeight=80\nMultiLine=1\n", {{&label, "L"}}));
        label.SetText(c.text.c_str(), static_cast<int>(c.text.size()));
        ui.shell.ClearDrawn();
        label.PaintWindow();
        ASSERT_EQ(ui.shell.texts.size(), 1u) << c.text;
        EXPECT_EQ(ui.shell.texts[0].text, c.drawn) << c.text;
    }
}

TEST(UiText, ButtonLabelsAreCutAndCentred) {
    UiHarness ui;
    // A button's label is cut the same way and centred on what is left.
    KWndLabeledButton button;
    ASSERT_TRUE(ui.Layout("[B]\nLeft=10\nTop=10\nWidth=60\nHeight=22\nFont=12\nLabel=Xem trang b\xDE\n", {{&button, "B"}}));
    ui.shell.ClearDrawn();
    button.PaintWindow();
    ASSERT_EQ(ui.shell.texts.size(), 1u);
    EXPECT_EQ(ui.shell.texts[0].text, "Xem tran..");
    EXPECT_EQ(ui.shell.texts[0].x, 10);
}

TEST(UiText, InitTextAndFont) {
    UiHarness ui;
    KWndText256 label;
    ASSERT_TRUE(ui.Layout("[L]\nWidth=100\nHeight=20\nFont=16\nText=Hello\n", {{&label, "L"}}));
    EXPECT_STREQ(label.GetTextPtr(), "Hello");
    EXPECT_EQ(label.GetFontSize(), 16);
}

TEST(UiText, NumberSetters) {
    UiHarness ui;
    KWndText80 t;
    struct Case {
        std::function<void()> set;
        const char* want;
    } cases[] = {
        {[&] { t.SetIntText(-42); }, "-42"},
        {[&] { t.SetIntText(7, '%'); }, "7%"},
        {[&] { t.SetUIntText(4000000000u); }, "4000000000"},
        {[&] { t.SetFractionText(3, 10, '/'); }, "3/10"},
        {[&] { t.SetInt64Fraction(9000000000LL, -1, '/'); }, "9000000000/-1"},
        {[&] { t.SetText2(0, 'x'); }, "?"},
        {[&] { t.SetText2(-5, 0); }, "?"},
        {[&] { t.SetText2(-5, 'x'); }, "-5"},
        {[&] { t.SetText2(12, 0); }, "12"},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_STREQ(t.GetTextPtr(), c.want);
    }
}

TEST(UiText, MoneyInUnits) {
    UiHarness ui;
    const std::string uc = plat::Utf8ToGame("\xe1\xbb\xa9" "c", plat::CodePage::Tcvn3);
    const std::string van = plat::Utf8ToGame("v\xe1\xba\xa1n", plat::CodePage::Tcvn3);
    ASSERT_EQ(uc.size(), 2u);
    ASSERT_EQ(van.size(), 3u);
    KWndText80 t;
    struct Case {
        int64_t amount;
        std::string want;
    } cases[] = {
        {123456789, "1" + uc + "2345" + van + "6789 gold"},
        {50000, "5" + van + " gold"},
        {100000005, "1" + uc + " gold"},
        {200000000, "2" + uc + " gold"},
        {130000000, "1" + uc + "3000" + van + " gold"},
        {12345, "1" + van + "2345 gold"},
        {9999, "9999 gold"},
        {-50000, "-50000 gold"},
    };
    for (const Case& c : cases) {
        t.SetMoneyText(c.amount, " gold");
        EXPECT_EQ(std::string(t.GetTextPtr()), c.want) << c.amount;
    }
    t.SetMoneyText(1, nullptr);  // no word: unchanged
    EXPECT_EQ(std::string(t.GetTextPtr()), "-50000 gold");
}

}  // namespace

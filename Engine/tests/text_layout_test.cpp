/*
 * Tests how encoded text is measured, broken into lines, cut at a position and shortened with
 * "..". Line widths count units of half the font size: a letter is one unit, a double-byte
 * character two, and a picture takes the size its provider reports. The TextLayout fixture
 * registers a fake provider with the engine before each test and takes it back afterwards, since
 * that registration is shared state. Texts mostly sit in a Buf of exactly their size, and results
 * are compared with tables of cases or, for random texts, with rules that must hold for every cut.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/KEncodeText.h"
#include "engine/KTextLayout.h"

namespace {

using Bytes = std::string;
using plat::CodePage;
// The tables below are of GBK unless they say otherwise: there a byte from
// 129 up leads a double-byte character; in TCVN3 it is a letter of its own.
constexpr CodePage kGbk = CodePage::Gbk;
constexpr CodePage kTcvn = CodePage::Tcvn3;

Bytes B(std::initializer_list<int> bytes) {
    Bytes s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}
// A picture item as the encoder writes it, low byte first: Pic(1) is 6, 1, 0.
Bytes Pic(int n) { return B({6, n & 0xFF, n >> 8}); }
const Bytes kWide = "\xB0\xA1";  // one double-byte character

// Picture provider with a fixed table; unknown numbers fail.
class FakeSink : public IInlinePicEngineSink {
public:
    // Picture number to width and height in pixels.
    std::map<int, std::pair<int, int>> sizes;
    // Counts the size queries, so a test can show that a provider no longer registered is not
    // asked.
    int calls = 0;
    HRESULT GetPicSize(uint16_t n, int* w, int* h) override {
        ++calls;
        auto it = sizes.find(n);
        // On failure the outputs stay unwritten, so the layout has to go by the result and not by
        // the sizes.
        if (it == sizes.end()) return E_FAIL;
        *w = it->second.first;
        *h = it->second.second;
        return S_OK;
    }
    // These tests only measure, so drawing and custom pictures simply fail.
    HRESULT DrawPic(uint16_t, int, int) override { return E_FAIL; }
    HRESULT AddCustomPic(uint16_t*, const char*) override { return E_FAIL; }
    HRESULT RemoveCustomPic(uint16_t) override { return E_FAIL; }
};

// Each test starts with the same three pictures known to the layout; other numbers fail.
class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        sink.sizes[1] = {32, 48};  // 4 units and 2 extra lines at font 16
        sink.sizes[2] = {10, 10};  // 1.25 units at font 16
        sink.sizes[3] = {60, 16};  // 7.5 units at font 16
        AdviseEngine(&sink);
    }
    // The sink dies with the fixture, so it must be unregistered first or the engine would keep a
    // pointer to a dead object.
    void TearDown() override { UnAdviseEngine(&sink); }
    FakeSink sink;
};

// The text in a heap buffer of exactly its size, so that reads past the length
// are caught.
struct Buf {
    explicit Buf(const Bytes& s) : v(s.begin(), s.end()) {}
    // An empty text becomes a null pointer with length 0, so cases with empty text also test that
    // pair.
    const char* p() const { return v.empty() ? nullptr : v.data(); }
    int n() const { return static_cast<int>(v.size()); }
    std::vector<char> v;
};

// Width and widest are in units, and a width of 0 means no limit. At the default font of 16 a unit
// is 8 pixels.
struct LineCase {
    const char* name;
    Bytes text;
    int width;
    int lines;
    int widest;
    int font = 16;
    // With 1 a picture adds no lines for its height; with 0 picture 1, 48 pixels high at font 16,
    // takes three lines.
    int noPicLines = 0;
};

TEST_F(TextLayout, LineCount) {
    // Some cases worked out: "abcdefgha," is 10 units, yet 'a' moves down with the comma and
    // leaves a line of 8. After 8 letters picture 1 needs 12 units, so it moves down and its three
    // lines make four. Font 1 is raised to 4, a unit of 2 pixels, so the 10 by 10 picture is 5
    // units wide and 2.5, rounded up to 3, lines high. A line break at the very end opens no
    // further line.
    const LineCase cases[] = {
        {"twelve letters at 10", "abcdefghijkl", 10, 2, 10},
        {"double-byte char does not fit", "abcdefghi" + kWide, 10, 2, 9},
        {"double-byte char fills the line", "abcdefgh" + kWide, 10, 1, 10},
        {"comma may not start a line", "abcdefgha,", 10, 2, 8},
        {"full-width comma likewise", "abcdefgha\xA3\xAC", 10, 2, 8},
        {"full stop of the other table", "abcdefgha\xA1\xA3", 10, 2, 8},
        {"ordinary letter after", "abcdefghab", 10, 1, 10},
        {"line breaks", "ab\ncde\n", 0, 2, 3},
        {"no limit never breaks on punctuation", "ab,cd,ef,gh,ij,kl", 0, 1, 17},
        {"colour items have no width", B({2, 1, 2, 3}) + "abc" + B({3}), 3, 1, 3},
        {"empty text", "", 10, 0, 0},
        {"tall picture adds lines", Pic(1), 0, 3, 4},
        {"no picture lines", Pic(1), 0, 1, 4, 16, 1},
        {"picture fraction rounds up", "a" + Pic(2), 0, 1, 3},
        {"unknown picture counts nothing", "a" + Pic(99), 0, 1, 1},
        {"picture moves to the next line", "abcdefgh" + Pic(1), 10, 4, 8, 16, 0},
        {"picture that exactly fills", "abcdef" + Pic(1), 10, 1, 10, 16, 1},
        {"picture wider than an empty line stays", Pic(1) + "a", 3, 2, 4, 16, 1},
        {"font size below 4 counts as 4", Pic(2), 0, 3, 5, 1},
        {"font size above 64 counts as 64", Pic(3), 0, 1, 2, 200},
        {"odd font size", Pic(3), 0, 2, 10, 13},
    };
    for (const LineCase& c : cases) {
        Buf b(c.text);
        int widest = -1;
        EXPECT_EQ(TGetEncodedTextLineCount(b.p(), b.n(), c.width, &widest, c.font, 0, 0, c.noPicLines, kGbk), c.lines)
            << c.name;
        // Widest starts at -1, so a call that never wrote it would show, even where 0 is expected.
        EXPECT_EQ(widest, c.widest) << c.name;
    }
}

// Where the first line ends: in TCVN3 at the last space that fits when the
// line would end inside a word (the spaces there left out), by character
// when the line has no such space; in GBK by character always.  Colour items
// are neither letters nor spaces.
TEST_F(TextLayout, LinesOfOneByteTextBreakBetweenWords) {
    const Bytes colour = B({2, 1, 2, 3}), end = B({3});
    const Bytes vn = plat::Utf8ToGame("Số lần hồi sinh", kTcvn);  // 2 + 1 + 3 + 1 + 3 + 1 + 4 letters
    // Here first is the width of the first line, not of the widest one. In the case with the face
    // after "ab cd", the break falls back to the space, and then "cd" and the 7.5 unit picture do
    // not fit in 8 together either, which makes three lines.
    struct {
        const char* name;
        CodePage cp;
        Bytes text;
        int width, lines, first;
    } cases[] = {
        {"at the last space that fits", kTcvn, "aaa bbb cccc", 9, 2, 7},
        {"by character in GBK", kGbk, "aaa bbb cccc", 9, 2, 9},
        {"a run of spaces at the break is left out", kTcvn, "aaa   bbbbb", 8, 2, 3},
        {"no space: by character", kTcvn, "abcdefghijkl", 10, 2, 10},
        {"a word longer than a line goes down, then is cut", kTcvn, "aa bbbbbb", 5, 3, 2},
        {"the same in GBK", kGbk, "aa bbbbbb", 5, 2, 5},
        {"toned letters are letters of one unit", kTcvn, vn, 8, 2, 6},
        {"leading spaces are no place to break", kTcvn, "  abcdefghij", 5, 3, 5},
        {"a line that fills before a space ends there", kTcvn, "abcdefgh ij", 8, 2, 8},
        {"colour items inside the word that goes on", kTcvn, "aaaa bbb" + colour + "b" + end + " ccc", 8, 2, 4},
        {"the same in GBK", kGbk, "aaaa bbb" + colour + "b" + end + " ccc", 8, 2, 8},
        {"a colour item before the space", kTcvn, "aaaa" + colour + " bbbbb", 8, 2, 4},
        {"a colour item after the full line", kTcvn, "aaaa bbb" + colour + " ccc", 8, 2, 8},
        {"a closing mark goes down with its word", kTcvn, "aaaaa bbb, c", 10, 2, 5},
        {"the same in GBK", kGbk, "aaaaa bbb, c", 10, 2, 8},
        {"a face stays with the word before it", kTcvn, "ab cd" + Pic(3), 8, 3, 2},
        {"the same in GBK", kGbk, "ab cd" + Pic(3), 8, 2, 5},
        {"a face after a space moves alone", kTcvn, "ab " + Pic(3) + "c", 8, 2, 3},
        {"no width: one line", kTcvn, "aaa bbb ccc", 0, 1, 11},
    };
    for (auto& c : cases) {
        Buf b(c.text);
        int widest = -1;
        EXPECT_EQ(TGetEncodedTextLineCount(b.p(), b.n(), c.width, &widest, 16, 0, 0, 1, c.cp), c.lines) << c.name;
        // A limit of one line makes the widest line the first one, which is how the place of the
        // first break is checked.
        EXPECT_EQ(TGetEncodedTextLineCount(b.p(), b.n(), c.width, &widest, 16, 0, 1, 1, c.cp), 1) << c.name;
        EXPECT_EQ(widest, c.first) << c.name;
    }

    // A word moved down is walked once in the counters: the space before
    // it counts, its letters count on the new line.
    Buf w("aa bbbbbb");
    int pics = -1, units = -1, bytes = -1;
    // The lines are "aa", "bbbbb" and "b", so one unit stands on the last line, and the 9 bytes
    // are the whole text with the left-out space.
    EXPECT_EQ(TGetItemChatLineCount(w.p(), w.n(), 5, nullptr, 16, &pics, &units, &bytes, 0, 0, 1, kTcvn), 3);
    EXPECT_EQ(units, 1);
    EXPECT_EQ(bytes, 9);
    // Skipping the first line starts at the word.
    EXPECT_EQ(TGetEncodedTextLineCount(w.p(), w.n(), 5, nullptr, 16, 1, 0, 1, kTcvn), 2);
}

TEST_F(TextLayout, LineCountSkipAndLimit) {
    const Bytes text = "abcd\nbbbbbb\ncc";
    Buf b(text);
    struct {
        // The widest line is taken from the counted lines only: a limit of 1 sees "abcd" and gives
        // 4. Skipping more lines than there are gives 0 for both, and a negative skip acts as 0.
        int skip, limit, lines, widest;
    } cases[] = {{0, 0, 3, 6}, {1, 0, 2, 6}, {0, 1, 1, 4}, {1, 1, 1, 6}, {5, 0, 0, 0}, {-3, 2, 2, 6}};
    for (auto& c : cases) {
        int widest = -1;
        EXPECT_EQ(TGetEncodedTextLineCount(b.p(), b.n(), 0, &widest, 12, c.skip, c.limit, 0), c.lines)
            << c.skip << "," << c.limit;
        EXPECT_EQ(widest, c.widest) << c.skip << "," << c.limit;
    }
    // Skipping partly into a picture's extra lines counts the rest of them.
    Buf tall(Pic(1) + "\nab");
    int widest = 0;
    // Picture 1 takes three lines and "ab" a fourth, so skipping two leaves two. The picture's 4
    // units still count towards the widest line, although its first lines were skipped.
    EXPECT_EQ(TGetEncodedTextLineCount(tall.p(), tall.n(), 0, &widest, 16, 2, 0, 0), 2);
    EXPECT_EQ(widest, 4);
    // A negative length means up to the 0 byte.
    EXPECT_EQ(TGetEncodedTextLineCount("abcdefghijkl", -1, 10, &widest, 16, 0, 0, 0), 2);
    EXPECT_EQ(TGetEncodedTextLineCount(nullptr, 5, 10, &widest, 16, 0, 0, 0), 0);
    // A null text must also reset the widest line, which still held 10 from the call before.
    EXPECT_EQ(widest, 0);
}

TEST_F(TextLayout, LineCountWithoutProvider) {
    UnAdviseEngine(&sink);
    Buf b("a" + Pic(1));
    int widest = 0;
    // With no provider the picture has neither width nor height, so only the 'a' is measured.
    EXPECT_EQ(TGetEncodedTextLineCount(b.p(), b.n(), 0, &widest, 16, 0, 0, 0), 1);
    EXPECT_EQ(widest, 1);
    EXPECT_EQ(sink.calls, 0);

    // Forgetting another provider leaves the registered one in place.
    FakeSink other;
    AdviseEngine(&sink);
    UnAdviseEngine(&other);
    // Three lines can only come from the picture's height, so the first provider is still in use.
    EXPECT_EQ(TGetEncodedTextLineCount(b.p(), b.n(), 0, &widest, 16, 0, 0, 0), 3);
}

TEST_F(TextLayout, CutOffItemsEndTheWalk) {
    // The tails are a picture without its last byte, a lead byte without its second and a colour
    // with one data byte of three. GBK is needed for the middle one, as 0xB0 alone is a whole
    // letter in TCVN3.
    for (const Bytes& text : {"ab" + B({6, 1}), "ab" + B({0xB0}), "ab" + B({2, 1})}) {
        Buf b(text);
        int widest = 0;
        // The bytes of the cut-off item add neither width nor a line, so just "ab" is left.
        EXPECT_EQ(TGetEncodedTextLineCount(b.p(), b.n(), 10, &widest, 16, 0, 0, 0, kGbk), 1);
        EXPECT_EQ(widest, 2);
    }
}

TEST_F(TextLayout, ItemChatCounters) {
    Buf b("ab" + kWide + Pic(1) + B({2, 1, 2, 3}) + "\n" + "c" + kWide);
    int widest = 0, pics = -1, units = -1, bytes = -1;
    EXPECT_EQ(TGetItemChatLineCount(b.p(), b.n(), 0, &widest, 16, &pics, &units, &bytes, 0, 0, 1, kGbk), 2);
    // The first line is 2 for "ab", 2 for the wide character and 4 for the picture; the colour is
    // free.
    EXPECT_EQ(widest, 8);
    // The picture and unit counters describe the last line only: the break reset them, and "c"
    // with a wide character makes 3 units.
    EXPECT_EQ(pics, 0);
    EXPECT_EQ(units, 3);
    // Two letters, a wide character, a picture, the break, 'c' and a wide character make 11; the
    // four bytes of the colour item are not counted.
    EXPECT_EQ(bytes, 2 + 2 + 3 + 1 + 1 + 2);

    // A picture that ended its line leaves 1 picture on the new one.
    Buf c("abcdefgh" + Pic(1));
    // 8 letters and a 4 unit picture exceed 10, so the picture opens the second line. It is
    // counted as a picture there and adds nothing to the units.
    EXPECT_EQ(TGetItemChatLineCount(c.p(), c.n(), 10, &widest, 16, &pics, &units, &bytes, 0, 0, 1), 2);
    EXPECT_EQ(pics, 1);
    EXPECT_EQ(units, 0);
    // Each output may be null when the caller wants just the number of lines.
    EXPECT_EQ(TGetItemChatLineCount(c.p(), c.n(), 10, nullptr, 16, nullptr, nullptr, nullptr, 0, 0, 1), 2);
}

TEST_F(TextLayout, TextWidth) {
    // This width is in pixels: four units of 6 at font 12.
    EXPECT_EQ(TGetTextWidth(("ab" + kWide).data(), 4, 12), 24);
    const Bytes text = B({2, 1, 2, 3}) + "a\tb\n" + B({3, 4, 1, 2, 3, 5}) + Pic(1) + Pic(99);
    // Just 'a', 'b' and the known picture have a width: 8 + 8 + 32. The tab, the line break, the
    // colour and border items and the unknown picture add nothing.
    EXPECT_EQ(TGetTextWidth(text.data(), static_cast<int>(text.size()), 16), 16 + 32);
    // Half of 13 is rounded down to 6 pixels, so three letters give 18.
    EXPECT_EQ(TGetTextWidth("abc", 3, 13), 18);
    Buf cut("a" + B({6, 1}));
    EXPECT_EQ(TGetTextWidth(cut.p(), cut.n(), 16), 8);
    // A negative length gives 0 here, whereas the line count takes it as the length up to the 0
    // byte.
    EXPECT_EQ(TGetTextWidth("abc", -1, 16), 0);
    EXPECT_EQ(TGetTextWidth(nullptr, 3, 16), 0);
}

TEST_F(TextLayout, SingleLineLimitPos) {
    // The result is the index of the last byte that fits, not a length: at font 12 a letter is 6
    // pixels, so a width of 24 holds four letters and gives 3. A picture that just fits gives the
    // index of its first byte, as 8 + 32 = 40 gives 1.
    struct {
        const char* name;
        Bytes text;
        int width, font, pos;
    } cases[] = {
        {"exact fit", "abcdef", 24, 12, 3},
        {"overflow gives the byte before", "abcdef", 26, 12, 3},
        {"no limit", "abcdef", 0, 12, 5},
        {"line break gives its index", "ab\ncd", 0, 12, 2},
        {"colour items are free", B({2, 1, 2, 3}) + "ab" + B({3}) + "cd", 12, 12, 5},
        {"picture adds its pixels", "a" + Pic(1) + "b", 40, 16, 1},
        {"unknown picture adds nothing", "a" + Pic(9) + "b", 16, 16, 4},
        {"double-byte counts per byte", kWide + "a", 6, 12, 0},
        {"first byte too wide", "ab", 3, 12, -1},
        {"font size clamped", "abcdef", 4, 1, 1},
        {"cut-off picture ends the text", "ab" + B({6, 1}), 100, 12, 3},
    };
    for (auto& c : cases) {
        Buf b(c.text);
        // Widths are pixels here, not units. A result of -1 means that not even the first byte
        // fits.
        EXPECT_EQ(TGetEncodedTextSingleLineLimitPos(b.p(), b.n(), c.width, c.font), c.pos) << c.name;
    }
    EXPECT_EQ(TGetEncodedTextSingleLineLimitPos("abcdef", -1, 24, 12), 3);
    // An empty text gives -1 but a null one gives 0, the same answer as when only the first byte
    // fits.
    EXPECT_EQ(TGetEncodedTextSingleLineLimitPos("", 0, 10, 12), -1);
    EXPECT_EQ(TGetEncodedTextSingleLineLimitPos(nullptr, 4, 24, 12), 0);
}

TEST_F(TextLayout, OutputLenPos) {
    // Here pos is the number of bytes to output and taken the units they fill. Wanting 3 of "ab",
    // a wide character and "c" gives 2 bytes when stopping short, or 4 bytes and 4 units when the
    // wide character may pass the limit.
    struct {
        const char* name;
        Bytes text;
        int wanted, stopShort, pos, taken;
    } cases[] = {
        {"stop short before a wide char", "ab" + kWide + "c", 3, 1, 2, 2},
        {"take the wide char", "ab" + kWide + "c", 3, 0, 4, 4},
        {"exact", "ab" + kWide + "c", 4, 1, 4, 4},
        {"colour before the first char", B({2, 1, 2, 3}) + "ab", 1, 1, 5, 1},
        {"end markers count one", B({3}) + "ab", 1, 1, 1, 1},
        {"picture by its pixels", "a" + Pic(1) + "b", 5, 1, 4, 5},
        {"picture fraction rounds up", Pic(2) + "b", 2, 1, 3, 2},
        {"unknown picture is free", Pic(9) + "b", 1, 1, 4, 1},
        {"more than the text", "abc", 10, 1, 3, 3},
        {"cut-off item is not taken", "a" + B({0xB0}), 5, 0, 1, 1},
        {"nothing wanted", "abc", 0, 1, 0, 0},
    };
    for (auto& c : cases) {
        Buf b(c.text);
        // The count goes in as the units wanted and comes back as the units taken, so it is set
        // afresh for each case.
        int units = c.wanted;
        EXPECT_EQ(TGetEncodedTextOutputLenPos(b.p(), b.n(), &units, c.stopShort, 16, kGbk), c.pos) << c.name;
        EXPECT_EQ(units, c.taken) << c.name;
    }
    // In TCVN3 the bytes of kWide are two letters of a unit each.
    Buf t("ab" + kWide + "c");
    int units = 3;
    // With each byte a letter, three units end after 0xB0, a cut that GBK would not allow.
    EXPECT_EQ(TGetEncodedTextOutputLenPos(t.p(), t.n(), &units, 1, 16, kTcvn), 3);
    EXPECT_EQ(units, 3);
    units = 5;
    EXPECT_EQ(TGetEncodedTextOutputLenPos(nullptr, 5, &units, 1, 16), 0);
    // A null text also resets the count, so no stale number of units is left behind.
    EXPECT_EQ(units, 0);
    EXPECT_EQ(TGetEncodedTextOutputLenPos("abc", 3, nullptr, 1, 16), 0);
}

TEST_F(TextLayout, SplitEncodedString) {
    Buf b("abc" + B({2, 1, 2, 3}) + "de");
    // The colour item is bytes 3 to 6, so a cut wanted at 5 falls inside it: the last argument
    // picks the item's start, 3, or the byte after its end, 7.
    EXPECT_EQ(TSplitEncodedString(b.p(), b.n(), 5, 1), 3);
    EXPECT_EQ(TSplitEncodedString(b.p(), b.n(), 5, 0), 7);
    EXPECT_EQ(TSplitEncodedString(b.p(), b.n(), 8, 1), 8);
    EXPECT_EQ(TSplitEncodedString(b.p(), b.n(), 9, 1), 9);
    // Lengths past the end are held to the text's 9 bytes, and negative ones below give 0.
    EXPECT_EQ(TSplitEncodedString(b.p(), b.n(), 50, 1), 9);
    EXPECT_EQ(TSplitEncodedString(b.p(), b.n(), 0, 0), 0);
    EXPECT_EQ(TSplitEncodedString(b.p(), b.n(), -5, 0), 0);
    // Byte 0 is 'a', bytes 1 and 2 the wide character and 3 to 5 the picture.
    Buf w("a" + kWide + Pic(1));
    EXPECT_EQ(TSplitEncodedString(w.p(), w.n(), 2, 1, kGbk), 1);
    EXPECT_EQ(TSplitEncodedString(w.p(), w.n(), 2, 0, kGbk), 3);
    EXPECT_EQ(TSplitEncodedString(w.p(), w.n(), 4, 1, kGbk), 3);
    EXPECT_EQ(TSplitEncodedString(w.p(), w.n(), 4, 0, kGbk), 6);
    // In TCVN3 the bytes of "a" + kWide are three letters.
    EXPECT_EQ(TSplitEncodedString(w.p(), w.n(), 2, 1, kTcvn), 2);
    EXPECT_EQ(TSplitEncodedString(w.p(), w.n(), 4, 1, kTcvn), 3);
    EXPECT_EQ(TSplitEncodedString(w.p(), w.n(), 4, 0, kTcvn), 6);
    // A cut-off item taken whole still ends at the length.
    Buf cut("abcd" + B({2, 1}));
    // The complete colour item would end at 8, but the text has just 6 bytes.
    EXPECT_EQ(TSplitEncodedString(cut.p(), cut.n(), 5, 0), 6);
    EXPECT_EQ(TSplitEncodedString(nullptr, 5, 3, 0), 0);
}

TEST_F(TextLayout, SplitString) {
    // Plain text without items, and no code page is given: 0xE0 stands alone because it is one of
    // the special allowed characters, while 0xB0 takes the next byte with it. The literals are
    // split after \xE0 because a following letter such as 'c' is a hex digit and would join the
    // escape.
    struct {
        const char* name;
        Bytes text;
        int wanted, notBeyond, pos;
    } cases[] = {
        {"plain", "abcdefghij", 3, 1, 3},
        {"shorter text", "abc", 10, 1, 3},
        {"wide char left out", "ab" + kWide + "cd", 3, 1, 2},
        {"wide char taken", "ab" + kWide + "cd", 3, 0, 4},
        {"single-byte letter stands alone", "ab\xE0" "cd", 3, 1, 3},
        {"lead byte before the end", "a\xB0", 5, 1, 2},
        {"wide chars in both phases", kWide + kWide + kWide, 5, 1, 4},
        {"wide char at the edge after a letter", "\xE0" "ab" + kWide, 4, 1, 3},
        {"nothing wanted", "abc", 0, 1, 0},
        {"negative", "abc", -7, 0, 0},
    };
    for (auto& c : cases) EXPECT_EQ(TSplitString(c.text.c_str(), c.wanted, c.notBeyond), c.pos) << c.name;
    EXPECT_EQ(TSplitString(nullptr, 3, 1), 0);
}

// With notBeyond the cut never passes the wanted length and never splits a
// double-byte character, whatever the text.
TEST_F(TextLayout, SplitStringNeverPassesTheLimit) {
    // A fixed seed gives the same texts on every run, so the round number in a failure message is
    // enough to find the text again.
    std::mt19937 rng(7);
    // Of these only 0xB0 starts a pair; 0xA1, 0xE0, 0x85 and 0xC4 are special allowed characters
    // that stand alone unless they follow it. There is no 0 byte, since the text is passed as a C
    // string.
    const unsigned char alphabet[] = {'a', 'b', 0xB0, 0xA1, 0xE0, 0x85, 0xC4};
    for (int round = 0; round < 2000; ++round) {
        Bytes text;
        const int len = static_cast<int>(rng() % 24);
        for (int i = 0; i < len; ++i) text.push_back(static_cast<char>(alphabet[rng() % sizeof alphabet]));
        // Goes up to 27 while texts end at 23 letters, so cuts past the end are tried too.
        const int wanted = static_cast<int>(rng() % 28);
        const int pos = TSplitString(text.c_str(), wanted, 1);
        ASSERT_LE(pos, std::max(wanted, 0)) << round;
        // Walk characters from the start: pos must fall on a boundary.
        int i = 0;
        while (i < pos) {
            const unsigned char b = static_cast<unsigned char>(text[i]);
            // A lead byte at the very end has no partner and counts as one.
            i += (b >= 129 && !IsSpecialAllowChar(b) && i + 1 < len) ? 2 : 1;
        }
        // If pos lay inside a pair, the walk would step over it and end at pos + 1.
        ASSERT_EQ(i, pos) << "split inside a character, round " << round;
    }
}

TEST_F(TextLayout, LimitLenString) {
    std::vector<char> buf(6, '#');
    const char* ten = "abcdefghij";
    EXPECT_EQ(TGetLimitLenString(ten, -1, buf.data(), 6), buf.data());
    // A buffer of 6 holds three letters, the two dots and the 0 byte.
    EXPECT_STREQ(buf.data(), "abc..");
    // A text that fits is not copied, so the caller must use the returned pointer and not the
    // buffer it passed.
    EXPECT_EQ(TGetLimitLenString(ten, -1, buf.data(), 11), ten) << "fits: the text itself";
    EXPECT_EQ(TGetLimitLenString(ten, 4, buf.data(), 6), ten) << "the given length counts";

    const Bytes wide = "ab" + kWide + "cdefgh";
    EXPECT_EQ(TGetLimitLenString(wide.c_str(), -1, buf.data(), 6), buf.data());
    // The cut at 3 would fall inside the wide character, so it moves back to 2 and one byte of the
    // buffer is left over.
    EXPECT_STREQ(buf.data(), "ab..") << "the wide char that would pass the limit stays out";

    std::vector<char> two(2, '#');
    EXPECT_EQ(TGetLimitLenString(ten, -1, two.data(), 2), two.data());
    // Two bytes have room for just one dot and the 0 byte; with less there is no result at all.
    EXPECT_STREQ(two.data(), ".");
    EXPECT_EQ(TGetLimitLenString(ten, -1, two.data(), 1), nullptr);
    EXPECT_EQ(TGetLimitLenString(ten, -1, two.data(), 0), nullptr);
    EXPECT_EQ(TGetLimitLenString(nullptr, -1, two.data(), 5), nullptr);
    EXPECT_EQ(TGetLimitLenString(ten, -1, nullptr, 5), nullptr);
}

struct LimitCase {
    const char* name;
    Bytes text;
    // Width is in units, size is the output buffer in bytes.
    int width, lines, size;
    Bytes out;
    int font = 16;
    CodePage cp = kGbk;
};

TEST_F(TextLayout, LimitLenEncodedString) {
    const Bytes a30(30, 'a');
    // For thirty letters at width 10 in two lines, the first line keeps 10 and the second 8 and
    // the dots, so 18 letters remain. With a size of 15 the bytes run out first and 13 remain. In
    // TCVN3 "aaa bbb " takes the first line, and "ccc ddd " with the dots fills the second at
    // exactly 10.
    const LimitCase cases[] = {
        {"fits whole", "hello", 10, 1, 64, "hello"},
        {"fits in the lines", "abc\ndef", 10, 2, 64, "abc\ndef"},
        {"last line cut", a30, 10, 2, 64, Bytes(18, 'a') + ".."},
        {"earlier lines pass the size", a30, 10, 3, 15, Bytes(13, 'a') + ".."},
        {"no room for the ellipsis", a30, 10, 2, 11, Bytes(9, 'a') + ".."},
        {"one line of wide chars", kWide + kWide + kWide + kWide + kWide + kWide, 10, 1, 64,
         kWide + kWide + kWide + kWide + ".."},
        {"picture measured until it fits", Pic(3) + "abcdefg", 10, 1, 64, Pic(3) + ".."},
        {"cut to the size without ellipsis", "ab\ncdefgh", 10, 2, 5, "ab\ncd"},
        {"two bytes of the last line make room for the ellipsis", "ab\ncd\nef", 10, 2, 64, "ab\nc.."},
        // TCVN3: lines broken between words; the last one filled up to its "..".
        {"one line of letters", "\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1", 10, 1, 64,
         "\xB0\xA1\xB0\xA1\xB0\xA1\xB0\xA1..", 16, kTcvn},
        {"earlier lines end at a space", "aaa bbb ccc ddd eee", 10, 2, 64, "aaa bbb ccc ddd ..", 16, kTcvn},
        {"the last line fills inside a word", "aaa bbbbbbbbbbbbbb", 10, 2, 64, "aaa bbbbbbbb..", 16, kTcvn},
        {"fits at the words", "aaa bbb ccc ddd", 10, 2, 64, "aaa bbb ccc ddd", 16, kTcvn},
    };
    for (const LimitCase& c : cases) {
        Buf b(c.text);
        std::vector<char> out(c.size, '#');
        // Goes in as the room in the buffer and comes back as the bytes written, so the case's own
        // size must not be passed.
        int size = c.size;
        char* r = TGetLimitLenEncodedString(b.p(), b.n(), c.font, c.width, out.data(), &size, c.lines, 1, c.cp);
        ASSERT_EQ(r, out.data()) << c.name;
        // The output is read by the returned size, so no 0 byte after it is relied on.
        EXPECT_EQ(Bytes(out.data(), size), c.out) << c.name;
    }
}

TEST_F(TextLayout, LimitLenEncodedStringRefusals) {
    std::vector<char> out(16);
    auto run = [&](const char* text, int len, int width, int size, int lines) {
        int s = size;
        char* r = TGetLimitLenEncodedString(text, len, 12, width, out.data(), &s, lines, 0);
        // Each refusal must also set the size to 0, so that a caller who looks only at the size
        // copies nothing.
        EXPECT_EQ(s, 0);
        return r;
    };
    EXPECT_EQ(run(nullptr, 3, 10, 16, 1), nullptr);
    EXPECT_EQ(run("abc", 0, 10, 16, 1), nullptr);
    // A negative length is refused here; it does not mean up to the 0 byte.
    EXPECT_EQ(run("abc", -1, 10, 16, 1), nullptr);
    // One unit of width, and below it one byte of room, cannot hold the two dots.
    EXPECT_EQ(run("abc", 3, 1, 16, 1), nullptr);
    EXPECT_EQ(run("abc", 3, 10, 1, 1), nullptr);
    EXPECT_EQ(run("abc", 3, 10, 16, 0), nullptr);
    int s = 16;
    EXPECT_EQ(TGetLimitLenEncodedString("abc", 3, 12, 10, nullptr, &s, 1, 0), nullptr);
    EXPECT_EQ(TGetLimitLenEncodedString("abc", 3, 12, 10, out.data(), nullptr, 1, 0), nullptr);
}

// Random texts at random widths and sizes: the output never passes the
// buffer, never splits an item, and is a prefix of the text (plus "..").
TEST_F(TextLayout, LimitLenEncodedStringStaysInItsBuffer) {
    std::mt19937 rng(11);
    // Built from whole items only, so an item that is split in the output was split by the
    // function.
    const Bytes pieces[] = {"a", "b", ",", " ", "\n", kWide, Pic(1), Pic(2), Pic(3), B({2, 1, 2, 3}), B({3})};
    for (int round = 0; round < 3000; ++round) {
        const CodePage cp = round % 2 ? kTcvn : kGbk;
        Bytes text;
        const int n = static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i) text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        // An empty text would be refused, and the test expects a result every round.
        if (text.empty()) text = "x";
        // Size and width start at 2 and lines at 1, the smallest values that are not refused.
        const int size = 2 + static_cast<int>(rng() % 30);
        const int width = 2 + static_cast<int>(rng() % 14);
        const int lines = 1 + static_cast<int>(rng() % 4);
        Buf b(text);
        std::vector<char> out(size);
        int s = size;
        ASSERT_EQ(TGetLimitLenEncodedString(b.p(), b.n(), 16, width, out.data(), &s, lines, static_cast<int>(rng() % 2), cp),
                  out.data());
        ASSERT_LE(s, size);
        Bytes got(out.data(), s);
        // No piece contains a '.', so a ".." that does not match the text at that place is the
        // added ellipsis and is taken off before comparing.
        if (got.size() >= 2 && got.compare(got.size() - 2, 2, "..") == 0 &&
            text.compare(0, got.size(), got) != 0)
            got.resize(got.size() - 2);
        ASSERT_EQ(text.compare(0, got.size(), got), 0) << "not a prefix, round " << round;
        // Asking for a cut at the length already reached returns that same length only if it lies
        // between two items.
        ASSERT_EQ(TSplitEncodedString(b.p(), b.n(), static_cast<int>(got.size()), 1, cp), static_cast<int>(got.size()))
            << "splits an item, round " << round;
    }
}

TEST(TextLayoutChars, NotAllowedAtLineHead) {
    // The result is the length of the mark in bytes, 1 for ASCII and 2 for a double-byte one, and
    // 0 for a character that may start a line.
    for (const char* s : {"!", ")", ",", ":", ";", ">", "?"}) EXPECT_EQ(TIsCharacterNotAlowAtLineHead(s), 1) << s;
    for (int second : {0xA2, 0xA3, 0xAF, 0xB1, 0xB3, 0xB5, 0xB7, 0xB9, 0xBB, 0xBD, 0xBF}) {
        EXPECT_EQ(TIsCharacterNotAlowAtLineHead(B({0xA1, second}).c_str(), kGbk), 2) << second;
        // In TCVN3 the same two bytes are letters, and a letter may start a line.
        EXPECT_EQ(TIsCharacterNotAlowAtLineHead(B({0xA1, second}).c_str(), kTcvn), 0) << "two letters";
    }
    for (int second : {0xA1, 0xA9, 0xAC, 0xAE, 0xBA, 0xBB, 0xBE, 0xBF, 0xDD, 0xFD}) {
        EXPECT_EQ(TIsCharacterNotAlowAtLineHead(B({0xA3, second}).c_str(), kGbk), 2) << second;
        EXPECT_EQ(TIsCharacterNotAlowAtLineHead(B({0xA3, second}).c_str(), kTcvn), 0) << "two letters";
    }
    EXPECT_EQ(TIsCharacterNotAlowAtLineHead(",", kTcvn), 1);
    // An opening bracket and, unlike the comma, the ASCII full stop may start a line.
    for (const Bytes& s : {Bytes("a"), Bytes("("), Bytes("."), B({0xA1, 0xA1}), B({0xA3, 0xA8}), B({0xB0, 0xA2})})
        EXPECT_EQ(TIsCharacterNotAlowAtLineHead(s.c_str()), 0);
    EXPECT_EQ(TIsCharacterNotAlowAtLineHead(""), 0);
    EXPECT_EQ(TIsCharacterNotAlowAtLineHead(nullptr), 0);
}

TEST(TextLayoutChars, SecondVisibleCharacter) {
    // The offsets are 'a' 0, 'b' 1, the wide character 2 and 3, 'c' 4, the break 5, 'd' 6 and the
    // colour item from 7.
    const Bytes text = "ab" + kWide + "c\nd" + B({2, 1, 2, 3});
    const char* p = text.data();
    const int n = static_cast<int>(text.size());
    // The result points at the character after the one at the given offset, or is null when
    // something other than a character of the same line follows.
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 0, n), p + 1);
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 1, n), p + 2);
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 2, n, kGbk), p + 4);
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 2, n, kTcvn), p + 3) << "a letter of its own";
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 4, n), nullptr) << "line break follows";
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 6, n), nullptr) << "colour item follows";
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 0, 1), nullptr) << "text ends first";
    // With a length of 3 only the first byte of the wide character is left. GBK sees half a
    // character, TCVN3 on the next line a complete letter.
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 1, 3, kGbk), nullptr) << "second char cut off";
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 1, 3, kTcvn), p + 2);
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, 0, 0), nullptr);
    EXPECT_EQ(TGetSecondVisibleCharacterThisLine(p, -1, n), nullptr);
}

// Markup encoded and then measured, the way chat lines are shown.
TEST_F(TextLayout, EncodedMarkupLaysOut) {
    // An array and not a pointer to a literal, since the encoder writes its result over the
    // markup.
    char text[] = "<color=Red>abcdefgh<pic=1><color> done";
    const int len = TEncodeText(text, static_cast<int>(std::strlen(text)));
    int widest = 0;
    EXPECT_EQ(TGetEncodedTextLineCount(text, len, 10, &widest, 16, 0, 0, 1), 2);
    EXPECT_EQ(widest, 9);  // "abcdefgh" 8 and, on the next line, the picture 4 and " done" 5
    // The 13 letters are the 8 before the picture and the 5 of " done", at 8 pixels each, and the
    // picture adds 32; line breaking plays no part in this width.
    EXPECT_EQ(TGetTextWidth(text, len, 16), 13 * 8 + 32);
}

// Lines broken at the spaces: the layout then cuts no word that fits a line
// (a broken line stays narrower than the width: one that fills it ends there
// and the break after it would make an empty line), and a toned letter (a lead byte with nothing after it in its word) never
// takes a break or a control item as its second byte.
TEST_F(TextLayout, WrapAtSpaces) {
    const Bytes toned = "\xE0";  // a lead byte standing for one letter
    struct Case {
        const char* name;
        Bytes text;
        int width;
        Bytes wrapped;
    };
    // The cases run in GBK, where 0xE0 would take a following break or colour code as its second
    // byte. So the space after it is kept before an added break, and one is put in where a break
    // or colour follows directly.
    const Case cases[] = {
        {"fits whole", "aaa bbb", 8, "aaa bbb"},
        {"breaks at the last space that fits", "aaa bbb ccc", 8, "aaa bbb\nccc"},
        {"the spaces at a break are dropped", "aaa   bbb", 4, "aaa\nbbb"},
        {"leading spaces stay", "  aa bb", 5, "  aa\nbb"},
        {"a word wider than a line is left whole", "abcdefghij kl", 5, "abcdefghij\nkl"},
        {"existing breaks start a new count", "aaa\nbbb ccc", 8, "aaa\nbbb ccc"},
        {"a toned letter before a break gets a space", "x" + toned + " yy", 4, "x" + toned + " \nyy"},
        {"a toned letter before a line break", "ab" + toned + "\ncd", 10, "ab" + toned + " \ncd"},
        {"a toned letter before a colour", toned + B({2, 255, 0, 0}) + "b", 10, toned + " " + B({2, 255, 0, 0}) + "b"},
        {"a toned letter inside a line keeps its space", "x" + toned + " y", 10, "x" + toned + " y"},
        {"a double-byte character stays whole", kWide + kWide + " " + kWide, 5, kWide + kWide + "\n" + kWide},
        {"colours take no width", B({2, 1, 2, 3}) + "aaa" + B({3}) + " bbb", 8, B({2, 1, 2, 3}) + "aaa" + B({3}) + " bbb"},
        {"a picture moves with its word", "ab " + Pic(3) + "c", 8, "ab\n" + Pic(3) + "c"},
        {"trailing spaces kept where they fit", "ab  \ncd", 6, "ab  \ncd"},
        {"no width: unchanged", "aaa bbb ccc", 0, "aaa bbb ccc"},
        {"empty", "", 5, ""},
    };
    for (const Case& c : cases) {
        const std::string out = WrapEncodedTextAtSpaces(c.text, c.width, 16, kGbk);
        EXPECT_EQ(out, c.wrapped) << c.name;
        // Without a width there is nothing to compare, and a word wider than the line is cut by
        // the layout itself, which then has more lines than the text has breaks.
        if (c.width <= 0 || c.name == std::string("a word wider than a line is left whole")) continue;
        // Laid out at the width, the text has exactly the lines its breaks make.
        const int breaks = static_cast<int>(std::count(out.begin(), out.end(), '\n'));
        // An empty text has no lines at all, so it is the one case where breaks + 1 does not hold.
        EXPECT_EQ(TGetEncodedTextLineCount(out.data(), static_cast<int>(out.size()), c.width, nullptr, 16, 0, 0, 1, kGbk),
                  out.empty() ? 0 : breaks + 1)
            << c.name;
    }
}

// In TCVN3 a toned letter is a letter like any other: nothing is added after
// it, and the layout itself breaks at the same spaces.
TEST_F(TextLayout, WrapAtSpacesInTcvn3) {
    const Bytes toned = "\xE0";
    // The first three texts are also in the GBK table, where each gains or keeps a space after the
    // toned letter; here the letter is followed directly by the break or the colour.
    struct {
        const char* name;
        Bytes text;
        int width;
        Bytes wrapped;
    } cases[] = {
        {"a toned letter before a break", "x" + toned + " yy", 4, "x" + toned + "\nyy"},
        {"a toned letter before a line break", "ab" + toned + "\ncd", 10, "ab" + toned + "\ncd"},
        {"a toned letter before a colour", toned + B({2, 255, 0, 0}) + "b", 10, toned + B({2, 255, 0, 0}) + "b"},
        {"letters from 129 up are one unit", toned + toned + toned + " " + toned, 6, toned + toned + toned + " " + toned},
    };
    for (auto& c : cases) {
        const std::string out = WrapEncodedTextAtSpaces(c.text, c.width, 16, kTcvn);
        EXPECT_EQ(out, c.wrapped) << c.name;
        const int breaks = static_cast<int>(std::count(out.begin(), out.end(), '\n'));
        // The wrapped text must need no break beyond its own, or the layout would have cut a line
        // again.
        EXPECT_EQ(TGetEncodedTextLineCount(out.data(), static_cast<int>(out.size()), c.width, nullptr, 16, 0, 0, 1, kTcvn),
                  breaks + 1)
            << c.name;
        // The layout breaks the text as given where the wrapping does.
        EXPECT_EQ(TGetEncodedTextLineCount(c.text.data(), static_cast<int>(c.text.size()), c.width, nullptr, 16, 0, 0, 1,
                                           kTcvn),
                  breaks + 1)
            << c.name;
    }
}

// A long sentence of short words and toned letters, at several widths: no
// line the layout makes ends inside a word.
TEST_F(TextLayout, WrappedSentenceBreaksOnlyBetweenWords) {
    const Bytes toned = "\xE0";
    // The toned letters stand inside words, at the end of words and before a '/', so in GBK they
    // pair with letters, spaces and marks alike.
    const Bytes text = "Nh" + toned + "n " + B({2, 0, 255, 0}) + "Ctrl+D" + B({3}) + " c" + toned + " th" + toned +
                       " m" + toned + "/" + toned + "ng so s" + toned + "nh trang b" + toned + ".";
    // The longest words, such as "Ctrl+D", have 6 letters, so even at 8 each word fits on a line
    // and no cut inside one can be excused.
    for (int width = 8; width <= 40; ++width) {
        const std::string out = WrapEncodedTextAtSpaces(text, width, 12, kGbk);
        const int breaks = static_cast<int>(std::count(out.begin(), out.end(), '\n'));
        EXPECT_EQ(TGetEncodedTextLineCount(out.data(), static_cast<int>(out.size()), width, nullptr, 12, 0, 0, 1, kGbk),
                  breaks + 1)
            << "width " << width;
        // Without its breaks and their added spaces the text is the original.
        std::string back;
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i] == '\n') {
                // The byte before the break is a space and the one before that is from 129 up, so
                // the space was kept for the toned letter and is dropped again; the break itself
                // then turns back into the original space.
                if (!back.empty() && back.back() == ' ' && i >= 2 && static_cast<uint8_t>(out[i - 2]) >= 129)
                    back.pop_back();
                back += ' ';
            } else {
                back += out[i];
            }
        }
        // Equality shows that wrapping changed nothing but spaces and breaks: no letter was lost
        // and no item damaged.
        EXPECT_EQ(back, text) << "width " << width;
    }
}

}  // namespace

// Fonts, plain text and encoded text laid out in a box, with inline pictures
// and hit testing.
#include <map>
#include <string>
#include <vector>

#include "KFont2.h"
#include "RichText.h"
#include "engine/IInlinePicEngineSink.h"
#include "support/ShellFixture.h"

namespace {

// Pictures by number: a size each; draws are recorded.
class FakeSink : public IInlinePicEngineSink {
public:
    std::map<int, std::pair<int, int>> sizes;
    std::vector<std::tuple<int, int, int>> drawn;
    HRESULT GetPicSize(uint16_t n, int* w, int* h) override {
        auto it = sizes.find(n);
        if (it == sizes.end()) return -1;
        *w = it->second.first;
        *h = it->second.second;
        return 0;
    }
    HRESULT DrawPic(uint16_t n, int x, int y) override {
        if (!sizes.count(n)) return -1;
        drawn.emplace_back(n, x, y);
        return 0;
    }
    HRESULT AddCustomPic(uint16_t*, const char*) override { return -1; }
    HRESULT RemoveCustomPic(uint16_t) override { return -1; }
};

std::string Pic(int n) { return std::string{6, char(n & 0xFF), char(n >> 8)}; }
std::string Colour(uint8_t r, uint8_t g, uint8_t b) { return std::string{2, char(r), char(g), char(b)}; }

class TextTest : public pictest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Glyphs 2 x 2 solid for letters, digits, ')' and the double-byte bytes used.
        std::string glyphs = "abcdefghijklmnopqrstuvwxyzABC0123456789)";
        glyphs += char(0xB0);
        glyphs += char(0xA1);
        WriteFile("font/f.asf", pictest::FontOf(2, 2, glyphs));
        ASSERT_TRUE(shell->LoadFont("\\font\\f.asf", 0, 12));
        font = shell->FontById(12);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        shell->RemoveInlinePicSink(&sink);
        ShellTest::TearDown();
    }
    KRichTextParam Param(int x, int y, int maxLines = 100, int skip = 0) {
        KRichTextParam p{};
        p.x = x, p.y = y, p.z = REPRESENT_SCREEN_Z;
        p.maxLines = int16_t(maxLines);
        p.skipLines = int16_t(skip);
        p.color = 0xFFFFFF;
        return p;
    }
    int Rich(const std::string& t, KRichTextParam p, int lineWidth) {
        return shell->DrawRichText(12, &p, t.data(), int(t.size()), lineWidth);
    }
    KFont2* font = nullptr;
    FakeSink sink;
};

TEST_F(TextTest, FontSlotsLoadShareAndUnload) {
    EXPECT_FALSE(shell->LoadFont("\\font\\f.asf", 0, 0));
    EXPECT_FALSE(shell->LoadFont(nullptr, 0, 14));
    EXPECT_FALSE(shell->LoadFont("\\font\\missing.asf", 0, 14));
    WriteFile("font/bad.asf", {'A', 'S', 'G', 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 2, 0});
    EXPECT_FALSE(shell->LoadFont("\\font\\bad.asf", 0, 14));
    WriteFile("font/short.asf", {'A', 'S', 'F', 0, 100, 0, 0, 0, 1, 0});
    EXPECT_FALSE(shell->LoadFont("\\font\\short.asf", 0, 14));
    // Sharing by '#': the count grows; unloading the first keeps the second.
    EXPECT_TRUE(shell->LoadFont("#12", 0, 16));
    EXPECT_EQ(shell->FontById(16), font);
    EXPECT_EQ(font->RefCount(), 2);
    EXPECT_FALSE(shell->LoadFont("#99", 0, 18));
    shell->UnloadFont(12);
    EXPECT_EQ(shell->FontById(12), nullptr);
    shell->DrawPlainText(16, "a", 1, 5, 5, 0xFFFFFF, 0, REPRESENT_SCREEN_Z, 0);
    EXPECT_EQ(Px(5, 5), Rgb(0xFFFFFF));
    // All five slots in use and a new id: no room.
    for (int id : {20, 22, 24, 26}) EXPECT_TRUE(shell->LoadFont("\\font\\f.asf", 0, id));
    EXPECT_FALSE(shell->LoadFont("\\font\\f.asf", 0, 28));
    EXPECT_TRUE(shell->LoadFont("\\font\\f.asf", 0, 24));  // an id in use is reloaded
    // Text with an unknown font draws nothing and answers 0 or -1.
    KRichTextParam p = Param(0, 0);
    EXPECT_EQ(shell->DrawRichText(99, &p, "ab", 2, 100), 0);
    EXPECT_EQ(shell->HitTestRichText(0, 0, 99, &p, "ab", 2, 100), -1);
    EXPECT_EQ(shell->DrawRichText(16, nullptr, "ab", 2, 100), 0);
}

TEST_F(TextTest, PlainTextAdvancesByHalfWidthsAndWraps) {
    font->SetOutputSize(13, 14);
    font->DrawString("abc", 3, 0, 0, 0xFFFFFF, 0);
    EXPECT_EQ(font->PenX(), 19);
    font->DrawString("abcd", 4, 0, 0, 0xFFFFFF, 0);
    EXPECT_EQ(font->PenX(), 26);
    // Less than twice the output width: no wrapping.
    EXPECT_EQ(font->DrawString("abcdefgh", 8, 0, 0, 0xFFFFFF, 25), 0);
    // Wrapping at 30 pixels: the pen moves down a line height.
    EXPECT_EQ(font->DrawString("abcdefgh", 8, 0, 0, 0xFFFFFF, 30), 14 * 2);
    // The pen continues from where the last string stopped.
    font->DrawString("ab", 2, 3, 4, 0xFFFFFF, 0);
    const int kKeep = KFont2::kPenKeep;
    font->DrawString("a", 1, kKeep, kKeep, 0xFFFFFF, 0);
    EXPECT_EQ(font->PenX(), 3 + 13 + 6);
    EXPECT_EQ(font->PenY(), 4);
    // Through the shell, with a world point and a screen point.
    shell->BeginFrame(1, 0);
    shell->DrawPlainText(12, "a\nb", -1, 10, 10, 0x00FF00, 0, REPRESENT_SCREEN_Z, 0);
    EXPECT_EQ(Px(10, 10), Rgb(0x00FF00));
    EXPECT_EQ(Px(10, 23), Rgb(0x00FF00));  // next line: output height 13
    shell->SetCamera(100, 100, 0);
    shell->DrawPlainText(12, "a", 1, 100, 100, 0xFF0000, 0, 0, 0);
    EXPECT_EQ(Px(32, 24), Rgb(0xFF0000));
    shell->DrawPlainText(12, nullptr, 3, 0, 0, 0xFF0000, 0, REPRESENT_SCREEN_Z, 0);
}

TEST_F(TextTest, RunsSplitOnColoursAndLines) {
    const std::string t = "ab" + Colour(1, 2, 3) + "cd" + std::string(1, 3) + "e\nf";
    KTextLayout l(t.data(), int(t.size()), 0);
    richtext::Run r;
    EXPECT_EQ(richtext::NextRun(l, 12, r, nullptr), 2);
    EXPECT_EQ(r.end.b[0], 2);
    EXPECT_EQ(r.end.b[3], 3);
    EXPECT_EQ(richtext::NextRun(l, 12, r, nullptr), 2);
    EXPECT_EQ(r.end.b[0], 3);
    EXPECT_EQ(richtext::NextRun(l, 12, r, nullptr), 1);
    EXPECT_EQ(r.end.b[0], 10);
    EXPECT_EQ(richtext::NextRun(l, 12, r, nullptr), 1);
    EXPECT_EQ(r.end.b[0], 0xFF);
    EXPECT_EQ(l.position, 0);
}

TEST_F(TextTest, DoubleByteCharactersAndLineHeads) {
    const std::string wide = "\xB0\xA1";
    struct {
        std::string text;
        int capacity;
        int firstRun;
    } cases[] = {
        {"abc" + wide, 5, 5},    // ends exactly at the capacity: stays
        {"abcd" + wide, 5, 4},   // one column past: moves to the next line
        {"abcdefg)h", 8, 6},     // breaks early so that ')' does not open a line
        {wide + wide, 1, 2},     // wider than the whole line: stays alone
        {"ab\xB0", 0, 3},        // a lone lead byte at the end is one byte
    };
    for (auto& c : cases) {
        KTextLayout l(c.text.data(), int(c.text.size()), c.capacity, plat::CodePage::Gbk);
        richtext::Run r;
        EXPECT_EQ(richtext::NextRun(l, 12, r, nullptr), c.firstRun) << c.text;
    }
}

// In TCVN3 a letter from 129 up is one byte of one column: the picture, the
// colour or the line break after it is read as such, and a line may end
// after it.  In GBK the byte after a lead byte is its second byte.
TEST_F(TextTest, LettersOfTheOneByteCodePageStandAlone) {
    const plat::CodePage vn = plat::CodePage::Tcvn3, gbk = plat::CodePage::Gbk;
    struct {
        plat::CodePage cp;
        std::string text;
        int capacity;
        int firstRun;
        uint8_t end;
    } cases[] = {
        {vn, "\xE1" + Pic(5) + "b", 0, 1, 6},
        {vn, "\xE1\nb", 0, 1, 10},
        {vn, "\xE1" + Colour(1, 2, 3) + "b", 0, 1, 2},
        {gbk, "\xE1\nb", 0, 3, 0xFF},
        {vn, "abcd\xE1\xE1", 5, 5, 10},
        {gbk, "abcd\xE1\xE1", 5, 4, 10},
    };
    for (auto& c : cases) {
        KTextLayout l(c.text.data(), int(c.text.size()), c.capacity, c.cp);
        richtext::Run r;
        EXPECT_EQ(richtext::NextRun(l, 12, r, nullptr), c.firstRun) << c.text;
        EXPECT_EQ(r.end.b[0], c.end) << c.text;
    }
    // Without a window the game's text is TCVN3.
    const std::string face = "\xE1" + Pic(5);
    KTextLayout l(face.data(), int(face.size()), 0);
    richtext::Run r;
    EXPECT_EQ(richtext::NextRun(l, 12, r, nullptr), 1);
}

TEST_F(TextTest, RichTextCountsLinesAndHonoursTheMaximum) {
    EXPECT_EQ(Rich("ab\ncd\nef\ngh\nij", Param(0, 0, 2), 200), 2);
    EXPECT_EQ(Rich("ab\ncd\nef\ngh\nij", Param(0, 0), 200), 5);
    // A wrapped line counts like a broken one: 12 letters at 4 columns a line.
    EXPECT_EQ(Rich("abcdefghijkl", Param(0, 0), 24), 3);
    KRichTextParam none = Param(0, 0, 0);
    EXPECT_EQ(Rich("ab", none, 100), 0);
    EXPECT_EQ(Rich("", Param(0, 0), 100), 0);
    // Skipping past the end draws nothing.
    EXPECT_EQ(Rich("ab\ncd", Param(0, 0, 10, 5), 100), 0);
    // Skipping two lines starts at the third.
    shell->BeginFrame(1, 0);
    EXPECT_EQ(Rich("ab\ncd\nef", Param(0, 0, 10, 2), 100), 1);
    EXPECT_EQ(Px(0, 0), Rgb(0xFFFFFF));
    EXPECT_EQ(Px(0, 12), 0);
}

TEST_F(TextTest, ColourSpansRememberOneLevel) {
    const std::string t = "a" + Colour(0xFF, 0, 0) + "b" + Colour(0, 0xFF, 0) + "c" + std::string(1, 3) + "d" +
                          std::string(1, 3) + "e";
    shell->BeginFrame(1, 0);
    Rich(t, Param(0, 0), 200);
    // Columns of 6 pixels (font size 12): a b c d e.
    EXPECT_EQ(Px(0, 0), Rgb(0xFFFFFF));
    EXPECT_EQ(Px(6, 0), Rgb(0xFF0000));
    EXPECT_EQ(Px(12, 0), Rgb(0x00FF00));
    EXPECT_EQ(Px(18, 0), Rgb(0xFF0000));
    EXPECT_EQ(Px(24, 0), Rgb(0xFF0000));  // the outer colour of two nested spans is lost
}

TEST_F(TextTest, PicturesMakeLinesTaller) {
    sink.sizes[5] = {10, 40};
    sink.sizes[6] = {12, 12};
    shell->SetInlinePicSink(&sink);
    KTextLayout l(("ab" + Pic(5)).data(), 5, 0);
    int tallest = 0;
    const std::string t = "ab" + Pic(5) + "\ncd";
    KTextLayout m(t.data(), int(t.size()), 0);
    EXPECT_EQ(richtext::MeasureLine(m, 12, 0, &sink, &tallest), 4);
    EXPECT_EQ(tallest, 40);
    EXPECT_EQ(richtext::MeasureLine(m, 12, 1, &sink, &tallest), 1);
    // The 40-pixel picture makes the first line 4 units; the next starts 48 lower.
    shell->BeginFrame(1, 0);
    EXPECT_EQ(Rich(t, Param(0, -40), 200), 5);
    ASSERT_EQ(sink.drawn.size(), 1u);
    EXPECT_EQ(std::get<1>(sink.drawn[0]), 12);
    EXPECT_EQ(Px(0, 8), Rgb(0xFFFFFF));
    EXPECT_EQ(Px(0, 7), 0);
    // Skipping 3 units starts inside the tall line: partial 1, 3 units counted for it.
    sink.drawn.clear();
    EXPECT_EQ(Rich(t, Param(0, 0, 100, 3), 200), 3 + 1);
    // Text ending in a picture: the picture is drawn, the line counted.
    sink.drawn.clear();
    EXPECT_EQ(Rich("ab" + Pic(6), Param(0, 0), 200), 1);
    EXPECT_EQ(sink.drawn.size(), 1u);
    // A face right after a toned letter of the game's text (TCVN3).
    sink.drawn.clear();
    EXPECT_EQ(Rich("ab\xE1" + Pic(6), Param(0, 0), 200), 1);
    ASSERT_EQ(sink.drawn.size(), 1u);
    EXPECT_EQ(std::get<0>(sink.drawn[0]), 6);
    EXPECT_EQ(std::get<1>(sink.drawn[0]), 18);
    // Unknown pictures take no room and draw nothing; without a sink neither.
    sink.drawn.clear();
    EXPECT_EQ(Rich("a" + Pic(77) + "b", Param(0, 0), 200), 1);
    EXPECT_TRUE(sink.drawn.empty());
    shell->RemoveInlinePicSink(&sink);
    EXPECT_EQ(Rich("ab" + Pic(5), Param(0, 0), 200), 1);
    EXPECT_TRUE(sink.drawn.empty());
    // A cut-off picture or colour at the end is dropped.
    EXPECT_EQ(Rich("ab" + std::string{6, 5}, Param(0, 0), 200), 1);
    EXPECT_EQ(Rich("ab" + std::string{2, 1}, Param(0, 0), 200), 1);
}

TEST_F(TextTest, HitTestFindsTheTextPosition) {
    const std::string t = "abcd\nefgh";
    struct {
        int x, y, pos;
    } cases[] = {
        {-5, 0, 0},   // left of the text
        {7, 0, 1},    // inside the second character
        {13, 2, 2},
        {100, 0, 5},  // right of the first line: start of the next
        {0, 13, 5},   // second line
        {14, 14, 7},
        {3, 100, 6},  // below everything: the last line answers
        {100, 100, 0},  // past its end: 0 after the end of the text
    };
    for (auto& c : cases) {
        KRichTextParam p = Param(0, 0);
        EXPECT_EQ(shell->HitTestRichText(c.x, c.y, 12, &p, t.data(), int(t.size()), 200), c.pos)
            << c.x << "," << c.y;
    }
    sink.sizes[5] = {24, 12};
    shell->SetInlinePicSink(&sink);
    const std::string withPic = "a" + Pic(5) + "b";
    KRichTextParam p = Param(0, 0);
    // Inside the picture's right half: the run's start plus one.
    EXPECT_EQ(shell->HitTestRichText(20, 0, 12, &p, withPic.data(), int(withPic.size()), 200), 1);
}

}  // namespace

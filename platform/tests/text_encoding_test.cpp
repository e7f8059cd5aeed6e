#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/TextEncoding.h"

using plat::CodePage;

namespace {
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

// What glibc's converter makes of one byte of the Vietnamese standard.
std::string IconvTcvnToUtf8(uint8_t b) {
    iconv_t cd = iconv_open("UTF-8", "TCVN5712-1");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
    char in[1] = {static_cast<char>(b)};
    char out[16];
    char* src = in;
    size_t srcLeft = 1;
    char* dst = out;
    size_t dstLeft = sizeof(out);
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "?";
    return std::string(out, dst - out);
}
}  // namespace

TEST(TextEncoding, Utf8ToTcvn3) {
    struct Case {
        const char* utf8;
        std::string tcvn;
        int dropped;
    } cases[] = {
        {"abc XYZ 123", "abc XYZ 123", 0},
        {"Tiếng Việt", Bytes({'T', 'i', 0xD5, 'n', 'g', ' ', 'V', 'i', 0xD6, 't'}), 0},
        {"Đường", Bytes({0xA7, 0xAD, 0xEA, 'n', 'g'}), 0},
        {"đĂâÊôƠư", Bytes({0xAE, 0xA1, 0xA9, 0xA3, 0xAB, 0xA5, 0xAD}), 0},
        // Capitals with tone marks have no byte of their own: the lower-case one.
        {"ẤÀỸ", Bytes({0xCA, 0xB5, 0xFC}), 0},
        // No TCVN3 form, control characters and broken UTF-8 are left out.
        {"a€b", "ab", 1},
        {"x中y", "xy", 1},
        {"a\tb\x7f", "ab", 2},
        {"a\xC3(b", "a(b", 1},
        {"\xE1\xBA", "", 2},
        {"\xF0\x9F\x98\x80!", "!", 1},
        {"\xC0\xAF", "", 2},  // overlong form of '/'
    };
    for (const Case& c : cases) {
        int dropped = -1;
        EXPECT_EQ(plat::Utf8ToGame(c.utf8, CodePage::Tcvn3, &dropped), c.tcvn) << c.utf8;
        EXPECT_EQ(dropped, c.dropped) << c.utf8;
    }
}

// Keyboards that type a letter and then its tone mark (the XKB vn layout):
// each of the five marks on every vowel, plain and hatted, in both cases,
// gives what the precomposed letter gives.
TEST(TextEncoding, CombiningToneMarksComposeWithTheirVowel) {
    const char* const kMarks[5] = {"\u0300", "\u0301", "\u0303", "\u0309", "\u0323"};
    // Each vowel, then its five toned forms in the marks' order.
    const char* const kRows[][6] = {
        {"a", "à", "á", "ã", "ả", "ạ"}, {"ă", "ằ", "ắ", "ẵ", "ẳ", "ặ"}, {"â", "ầ", "ấ", "ẫ", "ẩ", "ậ"},
        {"e", "è", "é", "ẽ", "ẻ", "ẹ"}, {"ê", "ề", "ế", "ễ", "ể", "ệ"}, {"i", "ì", "í", "ĩ", "ỉ", "ị"},
        {"o", "ò", "ó", "õ", "ỏ", "ọ"}, {"ô", "ồ", "ố", "ỗ", "ổ", "ộ"}, {"ơ", "ờ", "ớ", "ỡ", "ở", "ợ"},
        {"u", "ù", "ú", "ũ", "ủ", "ụ"}, {"ư", "ừ", "ứ", "ữ", "ử", "ự"}, {"y", "ỳ", "ý", "ỹ", "ỷ", "ỵ"},
        {"A", "À", "Á", "Ã", "Ả", "Ạ"}, {"Ă", "Ằ", "Ắ", "Ẵ", "Ẳ", "Ặ"}, {"Â", "Ầ", "Ấ", "Ẫ", "Ẩ", "Ậ"},
        {"E", "È", "É", "Ẽ", "Ẻ", "Ẹ"}, {"Ê", "Ề", "Ế", "Ễ", "Ể", "Ệ"}, {"I", "Ì", "Í", "Ĩ", "Ỉ", "Ị"},
        {"O", "Ò", "Ó", "Õ", "Ỏ", "Ọ"}, {"Ô", "Ồ", "Ố", "Ỗ", "Ổ", "Ộ"}, {"Ơ", "Ờ", "Ớ", "Ỡ", "Ở", "Ợ"},
        {"U", "Ù", "Ú", "Ũ", "Ủ", "Ụ"}, {"Ư", "Ừ", "Ứ", "Ữ", "Ử", "Ự"}, {"Y", "Ỳ", "Ý", "Ỹ", "Ỷ", "Ỵ"},
    };
    for (const auto& row : kRows)
        for (int t = 0; t < 5; ++t) {
            const std::string typed = std::string("x") + row[0] + kMarks[t] + "y";
            const std::string expected = plat::Utf8ToGame(std::string("x") + row[t + 1] + "y", CodePage::Tcvn3);
            ASSERT_EQ(expected.size(), 3u) << row[t + 1];
            int dropped = -1;
            EXPECT_EQ(plat::Utf8ToGame(typed, CodePage::Tcvn3, &dropped), expected) << typed;
            EXPECT_EQ(dropped, 0) << typed;
        }
    struct Case {
        const char* utf8;
        const char* same;  // what it gives, typed precomposed
        int dropped;
    } cases[] = {
        // "Việt" typed on the vn layout: the hatted letter, then the dot below.
        {"Vi\u00EA\u0323t", "Việt", 0},
        // The hat as a mark too, before or after the tone mark.
        {"e\u0302\u0323", "ệ", 0},
        {"e\u0323\u0302", "ệ", 0},
        {"u\u031B\u0300", "ừ", 0},
        {"A\u0306\u0301", "Ắ", 0},
        // Marks that compose with nothing are left out, as before.
        {"\u0301a", "a", 1},
        {"n\u0301", "n", 1},
        {"\u00E1\u0300", "á", 1},
        {"i\u0302", "i", 1},
        {"a\t\u0301", "a", 2},
    };
    for (const Case& c : cases) {
        int dropped = -1;
        EXPECT_EQ(plat::Utf8ToGame(c.utf8, CodePage::Tcvn3, &dropped), plat::Utf8ToGame(c.same, CodePage::Tcvn3))
            << c.utf8;
        EXPECT_EQ(dropped, c.dropped) << c.utf8;
    }
    // The same composition before the GBK form (its pinyin letters).
    EXPECT_EQ(plat::Utf8ToGame("a\u0300", CodePage::Gbk), plat::Utf8ToGame("à", CodePage::Gbk));
}

// A mark that came alone, put onto a character already typed: the same
// letters as a mark in the same text, and nothing for what takes no mark.
TEST(TextEncoding, AMarkComposesWithAGameCharacter) {
    auto tcvn = [](const char* utf8) {
        return static_cast<uint16_t>(static_cast<uint8_t>(plat::Utf8ToGame(utf8, CodePage::Tcvn3).at(0)));
    };
    struct Case {
        uint16_t character;
        uint32_t mark;
        CodePage cp;
        uint16_t composed;
    } cases[] = {
        {tcvn("ê"), 0x0323, CodePage::Tcvn3, tcvn("ệ")},
        {'A', 0x0300, CodePage::Tcvn3, tcvn("à")},
        {tcvn("Ơ"), 0x0309, CodePage::Tcvn3, tcvn("ở")},
        {'a', 0x0302, CodePage::Tcvn3, tcvn("â")},
        {tcvn("á"), 0x0302, CodePage::Tcvn3, tcvn("ấ")},
        {'a', 0x0301, CodePage::Gbk, 0xA8A2},
        {0xA8A2, 0x0301, CodePage::Gbk, 0},
        {tcvn("á"), 0x0300, CodePage::Tcvn3, 0},
        {'n', 0x0300, CodePage::Tcvn3, 0},
        {tcvn("đ"), 0x0301, CodePage::Tcvn3, 0},
        {'a', 'b', CodePage::Tcvn3, 0},
        {'a', 0x0338, CodePage::Tcvn3, 0},
        {9, 0x0300, CodePage::Tcvn3, 0},
        {0xB0, 0x0300, CodePage::Tcvn3, 0},
        {0x1B5, 0x0300, CodePage::Tcvn3, 0},
        {0xD6D0, 0x0300, CodePage::Gbk, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ComposeGameChar(c.character, c.mark, c.cp), c.composed)
            << std::hex << c.character << " " << c.mark;
}

TEST(TextEncoding, Tcvn3TableAgreesWithTheSystemConverterAndRoundTrips) {
    int letters = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        const uint32_t cp = plat::Tcvn3ToCodePoint(static_cast<uint8_t>(b));
        if (!cp) continue;
        ++letters;
        const std::string one(1, static_cast<char>(b));
        const std::string utf8 = plat::GameToUtf8(one, CodePage::Tcvn3);
        EXPECT_EQ(utf8, IconvTcvnToUtf8(static_cast<uint8_t>(b))) << std::hex << b;
        EXPECT_EQ(plat::Utf8ToGame(utf8, CodePage::Tcvn3), one) << std::hex << b;
    }
    // 14 base letters in both cases and 60 lower-case letters with tone marks.
    EXPECT_EQ(letters, 74);
    // Bytes that stand for nothing in TCVN3 are left out, line breaks stay.
    EXPECT_EQ(plat::GameToUtf8(Bytes({'a', 0x80, 0xB0, '\n', 0xFF, 'b'}), CodePage::Tcvn3), "a\nb");
}

TEST(TextEncoding, GbkCharactersAreDoubleByteValues) {
    const std::vector<uint16_t> chars = plat::Utf8ToGameChars("a中文", CodePage::Gbk);
    EXPECT_EQ(chars, (std::vector<uint16_t>{'a', 0xD6D0, 0xCEC4}));
    EXPECT_EQ(plat::Utf8ToGame("男女", CodePage::Gbk), Bytes({0xC4, 0xD0, 0xC5, 0xAE}));
    EXPECT_EQ(plat::GameToUtf8(Bytes({0xC4, 0xD0, 'x', 0xC5, 0xAE}), CodePage::Gbk), "男x女");

    int dropped = 0;
    EXPECT_EQ(plat::Utf8ToGame("中\xF0\x9F\x98\x80", CodePage::Gbk, &dropped), Bytes({0xD6, 0xD0}));
    EXPECT_EQ(dropped, 1);
    // A lead byte cut off at the end is dropped, not read past.
    EXPECT_EQ(plat::GameToUtf8(Bytes({'a', 0xD6}), CodePage::Gbk), "a");
}

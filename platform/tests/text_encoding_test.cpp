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

/*
 * Checks a scrambler that rewrites a buffer in place and keeps its length: fixed outputs first,
 * then round trips, output range, other constants and empty input. The constants are shared by the
 * whole process, so a test that changes them has to put the default back.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/KOneTimePad.h"

namespace {

// Works on a copy, as the cipher overwrites its buffer. An empty text is passed as a null pointer
// with length 0.
std::string Enc(std::string s) {
    std::vector<char> buf(s.begin(), s.end());
    EDOneTimePad_Encipher(buf.empty() ? nullptr : buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.begin(), buf.end());
}
std::string Dec(std::string s) {
    std::vector<char> buf(s.begin(), s.end());
    EDOneTimePad_Decipher(buf.empty() ? nullptr : buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.begin(), buf.end());
}

std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

// Stored files depend on the default constants: these texts must keep
// scrambling to the same bytes.
TEST(CryptoOneTimePad, DefaultConstantsAreStable) {
    EXPECT_EQ(Hex(Enc("abc")), "36544d");
    EXPECT_EQ(Hex(Enc("Password1")), "bc03d2685aea0ca2c4");
    EXPECT_EQ(Hex(Enc("hello world, 123")), "575339355ae690355ddb88ce4462cf63");
}

TEST(CryptoOneTimePad, RoundTripsPrintableTexts) {
    std::mt19937 rng(3);
    for (int len = 1; len <= 400; ++len) {
        for (int round = 0; round < 4; ++round) {
            std::string text;
            // Half the rounds stay in ASCII, half use the whole range 32..254.
            const int top = round & 1 ? 254 : 126;
            // Yields 32 up to and including top: for 126 the remainder runs from 0 to 94, which
            // gives 32 to 126.
            for (int i = 0; i < len; ++i) text.push_back(static_cast<char>(32 + rng() % (top - 31)));
            const std::string scrambled = Enc(text);
            ASSERT_EQ(scrambled.size(), text.size());
            // Read as unsigned char, since bytes above 127 would be negative in a signed char and
            // fail the lower bound.
            for (unsigned char c : scrambled) ASSERT_TRUE(c >= 32 && c <= 254) << len;
            ASSERT_EQ(Dec(scrambled), text) << "length " << len;
        }
    }
}

// No round trip is asked for here. Arbitrary bytes have 256 values but the output has 223 (32 to
// 254), so different inputs of one length must share an output.
TEST(CryptoOneTimePad, OutputStaysPrintableForAnyInput) {
    std::mt19937 rng(5);
    for (int len = 1; len <= 64; ++len) {
        std::string text;
        for (int i = 0; i < len; ++i) text.push_back(static_cast<char>(rng() % 256));
        for (unsigned char c : Enc(text)) ASSERT_TRUE(c >= 32 && c <= 254) << len;
    }
}

TEST(CryptoOneTimePad, OtherConstants) {
    // Texts of up to 3 bytes use the first three seed bytes, 5 bytes the fixed
    // byte, longer ones the last three seed bytes (chosen by the last byte).
    for (const std::string text : {"ab", "abcde", "remembered accounts"}) {
        const std::string withDefault = Enc(text);
        const KOneTimePadKey other = {{1, 2, 3, 4, 5, 6}, 7};
        EDOneTimePad_SetKey(other);
        EXPECT_EQ(EDOneTimePad_GetKey().fixed, 7);
        const std::string withOther = Enc(text);
        // The checks up to SetKey below are EXPECTs, which carry on after a failure. An ASSERT
        // here would leave the function with the other constants still set.
        EXPECT_NE(withOther, withDefault) << text;
        EXPECT_EQ(Dec(withOther), text);
        EDOneTimePad_SetKey(kDefaultOneTimePadKey);
        EXPECT_EQ(Enc(text), withDefault);
    }
}

// With a length of 0 or less, or with a null buffer, the calls must return without touching
// memory; the single byte shows it.
TEST(CryptoOneTimePad, NothingForEmptyInput) {
    char c[1] = {'a'};
    EDOneTimePad_Encipher(c, 0);
    EDOneTimePad_Encipher(c, -3);
    EDOneTimePad_Decipher(c, -3);
    EDOneTimePad_Encipher(nullptr, 5);
    EDOneTimePad_Decipher(nullptr, 5);
    EXPECT_EQ(c[0], 'a');
}

}  // namespace

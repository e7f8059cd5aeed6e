/*
 * Checks the MD5 routines against published digests, then against themselves with the input cut
 * into pieces, and last the helpers that give the digest as text. A digest takes md5_init, any
 * number of md5_append calls and one md5_finish, with the running state kept in a struct owned by
 * the caller.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <string>

#include "engine/KMD5.h"

namespace {

// Each call writes two digits and a terminator, and the next one overwrites that terminator. The
// last lands at index 32, hence 33 bytes.
std::string Hex(const uint8_t d[16]) {
    char s[33];
    for (int i = 0; i < 16; ++i) std::snprintf(s + i * 2, 3, "%02x", d[i]);
    return s;
}

// The test suite of RFC 1321.
const struct {
    const char* text;
    const char* digest;
} kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(CryptoMd5, KnownDigests) {
    for (const auto& c : kSuite) {
        md5_state_s s;
        md5_init(&s);
        md5_append(&s, reinterpret_cast<const uint8_t*>(c.text), static_cast<int>(std::string(c.text).size()));
        uint8_t d[16];
        md5_finish(&s, d);
        EXPECT_EQ(Hex(d), c.digest) << c.text;
    }
}

// Feeding the text in pieces of any size, across block boundaries, gives the
// same digest as one piece.
TEST(CryptoMd5, PiecesMatchOneAppend) {
    std::string text;
    // The values wrap at 256, so the data covers high bytes and also zeros (i = 219 gives 1536).
    // Its length must come from size(), not from a search for a terminator.
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>(i * 7 + 3));
    md5_state_s whole;
    md5_init(&whole);
    md5_append(&whole, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    uint8_t expected[16];
    md5_finish(&whole, expected);
    // MD5 works on 64-byte blocks and needs 9 bytes for the end mark and length, so 55 is the most
    // that fits a last block. The sizes sit on both sides of 56 and 64, and 129 spans two blocks
    // and a byte.
    for (int piece : {1, 3, 55, 56, 63, 64, 65, 129}) {
        md5_state_s s;
        md5_init(&s);
        for (size_t at = 0; at < text.size(); at += piece) {
            // The last piece may be shorter: 300 bytes in pieces of 129 go in as 129, 129 and 42.
            const int n = static_cast<int>(std::min<size_t>(piece, text.size() - at));
            md5_append(&s, reinterpret_cast<const uint8_t*>(text.data() + at), n);
            md5_append(&s, reinterpret_cast<const uint8_t*>(text.data()), 0);   // nothing
            md5_append(&s, reinterpret_cast<const uint8_t*>(text.data()), -5);  // nothing
        }
        uint8_t d[16];
        md5_finish(&s, d);
        EXPECT_EQ(Hex(d), Hex(expected)) << piece;
    }
}

TEST(CryptoMd5, HexStrings) {
    char out[33] = "junk";
    EXPECT_EQ(KVD_StringToMD5String(out, "abc"), 1);
    EXPECT_STREQ(out, "900150983CD24FB0D6963F7D28E17F72");

    EXPECT_EQ(KVD_StringToMD5String(out, ""), 0);
    EXPECT_STREQ(out, "");
    // The buffer was just emptied, so it is filled again; otherwise a refusal that leaves it
    // untouched would go unnoticed.
    std::snprintf(out, sizeof out, "junk");
    EXPECT_EQ(KVD_StringToMD5String(out, nullptr), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(KVD_StringToMD5String(nullptr, "abc"), 0);

    EXPECT_TRUE(KVD_StringToMD5String2(out, "abc"));
    EXPECT_STREQ(out, "CE272D1EE327FC6E08E283CC883782A3");  // three rounds over upper-case hex
    EXPECT_FALSE(KVD_StringToMD5String2(out, ""));
    EXPECT_FALSE(KVD_StringToMD5String2(out, nullptr));
    EXPECT_FALSE(KVD_StringToMD5String2(nullptr, "abc"));
}

}  // namespace

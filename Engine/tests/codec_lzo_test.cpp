#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/KCodec.h"
#include "engine/KCodecLzo.h"

namespace {

std::vector<uint8_t> Sample(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = (i / 50) % 2 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>("repeat me "[i % 10]);
    }
    return v;
}

std::vector<uint8_t> Encode(KCodec& codec, const std::vector<uint8_t>& in) {
    std::vector<uint8_t> packed(codec.GetPackLen(static_cast<uint32_t>(in.size())));
    TCodeInfo ci{const_cast<uint8_t*>(in.data()), static_cast<uint32_t>(in.size()), packed.data(), 0};
    EXPECT_EQ(codec.Encode(&ci), 1);
    EXPECT_LE(ci.dwPackLen, packed.size());
    packed.resize(ci.dwPackLen);
    return packed;
}

// Decodes into a buffer of `capacity` bytes; false when the codec refuses.
bool Decode(KCodec& codec, std::vector<uint8_t> packed, size_t capacity, std::vector<uint8_t>& out) {
    out.assign(capacity, 0xEE);
    TCodeInfo ci{out.data(), static_cast<uint32_t>(capacity), packed.data(), static_cast<uint32_t>(packed.size())};
    int r = codec.Decode(&ci);
    if (!r) {
        EXPECT_EQ(ci.dwDataLen, 0u);
        return false;
    }
    out.resize(ci.dwDataLen);
    return true;
}

TEST(Codec, MethodsAndPackLength) {
    KCodec* c = reinterpret_cast<KCodec*>(0x1);
    g_InitCodec(&c, 1);
    EXPECT_EQ(c, nullptr);
    g_InitCodec(&c, 3);
    EXPECT_EQ(c, nullptr);
    g_FreeCodec(&c, 1);  // a null codec is left alone

    g_InitCodec(&c, CODEC_NONE);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(dynamic_cast<KCodecLzo*>(c), nullptr);
    EXPECT_EQ(c->GetPackLen(0), 1024u);
    EXPECT_EQ(c->GetPackLen(1000), 2124u);
    g_FreeCodec(&c, CODEC_NONE);
    EXPECT_EQ(c, nullptr);

    g_InitCodec(&c, CODEC_LZO);
    ASSERT_NE(dynamic_cast<KCodecLzo*>(c), nullptr);
    EXPECT_EQ(c->GetPackLen(1000), 2124u);
    g_FreeCodec(&c, CODEC_LZO);
    EXPECT_EQ(c, nullptr);
}

TEST(Codec, CopyCodecRoundTripAndBound) {
    KCodec copy;
    auto data = Sample(300);
    auto packed = Encode(copy, data);
    EXPECT_EQ(packed, data);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(copy, packed, 300, out));
    EXPECT_EQ(out, data);
    // A packed block larger than the unpacked buffer is refused.
    EXPECT_FALSE(Decode(copy, packed, 299, out));
}

TEST(Codec, LzoRoundTrips) {
    KCodecLzo lzo;
    for (size_t n : {0u, 1u, 13u, 14u, 100u, 4096u, 300000u}) {
        auto data = Sample(n);
        auto packed = Encode(lzo, data);
        std::vector<uint8_t> out;
        ASSERT_TRUE(Decode(lzo, packed, n, out)) << n;
        EXPECT_EQ(out, data) << n;
        // A larger buffer is fine: the length says what came out.
        ASSERT_TRUE(Decode(lzo, packed, n + 64, out)) << n;
        EXPECT_EQ(out, data) << n;
    }
    // Repetitive data shrinks.
    std::vector<uint8_t> zeros(100000, 0);
    EXPECT_LT(Encode(lzo, zeros).size(), 1000u);
}

TEST(Codec, LzoStreamForms) {
    KCodecLzo lzo;
    // Nothing at all: the end marker alone.
    EXPECT_EQ(Encode(lzo, {}), (std::vector<uint8_t>{0x11, 0x00, 0x00}));
    // Up to 13 bytes: one literal run (length + 17), then the end marker.
    std::vector<uint8_t> thirteen(13);
    for (int i = 0; i < 13; ++i) thirteen[i] = static_cast<uint8_t>('a' + i);
    auto packed = Encode(lzo, thirteen);
    std::vector<uint8_t> expect{30};
    expect.insert(expect.end(), thirteen.begin(), thirteen.end());
    expect.insert(expect.end(), {0x11, 0x00, 0x00});
    EXPECT_EQ(packed, expect);
}

TEST(Codec, LzoRefusesBadStreams) {
    KCodecLzo lzo;
    auto data = Sample(5000);
    auto packed = Encode(lzo, data);
    std::vector<uint8_t> out;

    auto trailing = packed;
    trailing.push_back(0);
    EXPECT_FALSE(Decode(lzo, trailing, data.size(), out));

    // The output would run past the caller's buffer.
    EXPECT_FALSE(Decode(lzo, packed, data.size() - 1, out));
    EXPECT_FALSE(Decode(lzo, packed, 0, out));

    // Cut short: the input runs out before the end marker.
    for (size_t cut : {size_t(0), size_t(1), packed.size() / 2, packed.size() - 1}) {
        std::vector<uint8_t> shorter(packed.begin(), packed.begin() + static_cast<long>(cut));
        EXPECT_FALSE(Decode(lzo, shorter, data.size(), out)) << cut;
    }

    // A match that reaches back before the start of the output.
    EXPECT_FALSE(Decode(lzo, {0x12, 'a', 0x2C, 0xFF, 0xFF, 0x11, 0, 0}, 100, out));
    // Bytes that are no stream at all.
    std::vector<uint8_t> junk(64, 0xFF);
    EXPECT_FALSE(Decode(lzo, junk, 100000, out));
}

TEST(Codec, LzoWorkMemoryIsKeptAndFreed) {
    KCodec* c = nullptr;
    g_InitCodec(&c, CODEC_LZO);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(KCodecLzo::WorkMemorySize(), 65536u);
    auto a = Sample(2000), b = Sample(3000);
    auto pa = Encode(*c, a);
    auto pb = Encode(*c, b);
    std::vector<uint8_t> out;
    ASSERT_TRUE(Decode(*c, pa, a.size(), out));
    EXPECT_EQ(out, a);
    ASSERT_TRUE(Decode(*c, pb, b.size(), out));
    EXPECT_EQ(out, b);
    g_FreeCodec(&c, CODEC_LZO);
    EXPECT_EQ(c, nullptr);
}

}  // namespace

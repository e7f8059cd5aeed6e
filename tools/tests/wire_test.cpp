/*
 * Checks the wire format byte by byte: the XOR scrambling, the server's greeting and frames, and
 * the reader that cuts client frames out of a byte stream. The reader is driven as a receive loop
 * would: Append what arrived, then call Next until it stops returning Frame. It carries the
 * current key and unread bytes between calls, so each case builds a new one.
 */
#include <gtest/gtest.h>

#include "Wire.h"

using ts::ClientFrameReader;

namespace {
using Bytes = std::vector<uint8_t>;
}

TEST(Wire, ScrambleMatchesKnownBytesAndIsItsOwnInverse) {
    Bytes b = {1, 2, 3, 4, 5, 6, 7};
    ts::Scramble(b.data(), b.size(), 0x11223344);
    // The key is applied low byte first and repeats every four bytes: 1^0x44 = 0x45, 2^0x33 =
    // 0x31, and the fifth byte meets 0x44 again.
    EXPECT_EQ(b, (Bytes{0x45, 0x31, 0x21, 0x15, 0x41, 0x35, 0x25}));
    ts::Scramble(b.data(), b.size(), 0x11223344);
    EXPECT_EQ(b, (Bytes{1, 2, 3, 4, 5, 6, 7}));
}

TEST(Wire, GreetingCarriesComplementedKeys) {
    const Bytes g = ts::BuildGreeting(0x12345678, 0xA5A5A5A5);
    ASSERT_EQ(g.size(), 34u);
    EXPECT_EQ(g[0], 34);
    EXPECT_EQ(g[1], 0);
    EXPECT_EQ(g[2], 0x20);
    EXPECT_EQ(g[3], 0);  // accepted
    // ~0x12345678 is 0xEDCBA987, stored low byte first.
    EXPECT_EQ(Bytes(g.begin() + 10, g.begin() + 18), (Bytes{0x87, 0xA9, 0xCB, 0xED, 0x5A, 0x5A, 0x5A, 0x5A}));
}

TEST(Wire, ServerFrameKnownBytesAndLimits) {
    const Bytes payload = {0x43, 0x98, 0x10};
    EXPECT_EQ(ts::BuildServerFrame(payload, 0x000000FF), (Bytes{5, 0, 0xBC, 0x98, 0x10}));
    EXPECT_TRUE(ts::BuildServerFrame(Bytes{}, 1).empty());
    // The 16-bit length counts its own two bytes, so 65533 payload bytes give 65535; one more
    // would not fit and yields an empty frame.
    EXPECT_EQ(ts::BuildServerFrame(Bytes(65533, 1), 1).size(), 65535u);
    EXPECT_TRUE(ts::BuildServerFrame(Bytes(65534, 1), 1).empty());
}

TEST(Wire, ClientFramesFollowTheAnnouncedKeysAcrossSplitReads) {
    // Frame 1: payload 'A' under key 0x01020304, announcing 0xCAFEBABE.
    // Frame 2: payload "bc" under 0xCAFEBABE, announcing 0x00000001.
    const Bytes stream = {7, 0, 0xBE, 0xBA, 0xFE, 0xCA, 'A' ^ 0x04,
                          8, 0, 0x01, 0x00, 0x00, 0x00, 'b' ^ 0xBE, 'c' ^ 0xBA};
    // Splits at 0 and at the full size also cover an empty Append.
    for (size_t split = 0; split <= stream.size(); ++split) {
        ClientFrameReader r(0x01020304);
        Bytes payload;
        ASSERT_TRUE(r.Append(stream.data(), split));
        std::vector<Bytes> got;
        while (r.Next(payload) == ClientFrameReader::Status::Frame) got.push_back(payload);
        ASSERT_TRUE(r.Append(stream.data() + split, stream.size() - split));
        while (r.Next(payload) == ClientFrameReader::Status::Frame) got.push_back(payload);
        ASSERT_EQ(got.size(), 2u) << "split at " << split;
        EXPECT_EQ(got[0], Bytes{'A'});
        EXPECT_EQ(got[1], (Bytes{'b', 'c'}));
        // The last announced key is kept for a third frame.
        EXPECT_EQ(r.CurrentKey(), 1u);
        EXPECT_EQ(r.Buffered(), 0u);
    }
}

TEST(Wire, ClientFrameLengthsOutsideTheFormatPoisonTheStream) {
    struct Case {
        uint16_t length;
        ClientFrameReader::Status want;
    } cases[] = {
        {0, ClientFrameReader::Status::Bad},    {6, ClientFrameReader::Status::Bad},
        {7, ClientFrameReader::Status::NeedMore}, {4096, ClientFrameReader::Status::NeedMore},
        {4097, ClientFrameReader::Status::Bad}, {0xFFFF, ClientFrameReader::Status::Bad},
    };
    for (const auto& c : cases) {
        ClientFrameReader r(0);
        // Only length and key are sent, so a valid length (7 to 4096) still waits for its payload.
        const Bytes head = {static_cast<uint8_t>(c.length), static_cast<uint8_t>(c.length >> 8), 0, 0, 0, 0};
        ASSERT_TRUE(r.Append(head.data(), head.size()));
        Bytes payload;
        EXPECT_EQ(r.Next(payload), c.want) << c.length;
        if (c.want == ClientFrameReader::Status::Bad) {
            // Well-formed on its own, yet Bad must persist.
            const Bytes good = {7, 0, 0, 0, 0, 0, 'x'};
            r.Append(good.data(), good.size());
            EXPECT_EQ(r.Next(payload), ClientFrameReader::Status::Bad);
        }
    }
}

TEST(Wire, ReaderRefusesToBufferBeyondItsLimit) {
    ClientFrameReader r(0, 16);
    const Bytes chunk(10, 0);
    EXPECT_TRUE(r.Append(chunk.data(), chunk.size()));
    EXPECT_FALSE(r.Append(chunk.data(), chunk.size()));
    // The refused chunk is dropped whole: 10 + 10 exceeds 16, and no 6 bytes are taken to fill up.
    EXPECT_EQ(r.Buffered(), 10u);
}

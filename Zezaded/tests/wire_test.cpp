// The byte format without sockets: scrambling, greetings, client frames and
// the assembly of server frames from received bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameAssembler.h"
#include "IOBuffer.h"
#include "WireFormat.h"
#include "support/FakeServer.h"

using namespace RodovoDuzaZad;

namespace {

std::string Str(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

}  // namespace

TEST(Wire, ScrambleXorsBytesWithTheKeyLowestByteFirst) {
    uint8_t run[7] = {0, 0, 0, 0, 0, 0, 0};
    // Zero bytes come out as the key itself, and seven of them show the wrap: bytes 4 to 6 start
    // again at the key's lowest byte, 0x11.
    g_PacketScramble(run, 7, 0x44332211);
    const uint8_t expect[7] = {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33};
    EXPECT_EQ(Str(run, 7), Str(expect, 7));
    uint8_t text[11] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    g_PacketScramble(text, 11, 0xCAFEBABE);
    EXPECT_NE(Str(text, 11), "hello world");
    // XOR with the same key undoes itself, so the second pass must restore the text.
    g_PacketScramble(text, 11, 0xCAFEBABE);
    EXPECT_EQ(Str(text, 11), "hello world");
    g_PacketScramble(nullptr, 5, 1);  // tolerated
}

TEST(Wire, GreetingChecks) {
    ConnectionKeys keys;
    fake::Bytes g = fake::Greeting(0x12345678, 0x9ABCDEF0);
    ASSERT_EQ(ParseGreeting(g.data(), g.size(), &keys), GreetingCheck::Accepted);
    EXPECT_EQ(keys.receiveKey, 0x12345678u);
    EXPECT_EQ(keys.sendKey, 0x9ABCDEF0u);

    struct Case {
        fake::Bytes bytes;
        GreetingCheck expect;
    } cases[] = {
        {fake::Greeting(1, 2, 0x21, 0), GreetingCheck::WrongKind},
        {fake::Greeting(1, 2, 0x20, 7), GreetingCheck::Refused},
        {fake::Bytes(g.begin(), g.begin() + 33), GreetingCheck::Short},
        {fake::Bytes(), GreetingCheck::Short},
    };
    for (const Case& c : cases) {
        // The preset 7 and 8 must survive each of the four rejections: keys are written only for
        // an accepted greeting, so a caller never sees half-filled ones.
        ConnectionKeys untouched{7, 8};
        EXPECT_EQ(ParseGreeting(c.bytes.data(), c.bytes.size(), &untouched), c.expect);
        EXPECT_EQ(untouched.receiveKey, 7u);
        EXPECT_EQ(untouched.sendKey, 8u);
    }
}

TEST(Wire, ClientFramesCarryLengthNextKeyAndScrambledPayload) {
    CIOBuffer::Allocator alloc(kIOBufferSize, 2);
    CIOBufferHolder b(alloc.Allocate());
    ASSERT_TRUE(BuildClientFrame(*b.get(), "Z", 1, 0x000000FF, 0xA1B2C3D4));
    ASSERT_EQ(b->GetUsed(), 7u);
    // Length 7 is 2 + 4 + 1. The next key 0xA1B2C3D4 follows in clear, lowest byte first, and the
    // payload is scrambled with the current key 0xFF, not with the one being announced.
    const uint8_t expect[7] = {7, 0, 0xD4, 0xC3, 0xB2, 0xA1, 'Z' ^ 0xFF};
    EXPECT_EQ(Str(b->GetBuffer(), 7), Str(expect, 7));

    std::string largest(kMaxClientPayload, 'q');
    b->ClearData();
    EXPECT_TRUE(BuildClientFrame(*b.get(), largest.data(), largest.size(), 1, 2));
    // The largest payload fills the buffer to the last byte, so kMaxClientPayload is the buffer
    // size less the 6 bytes of length and key.
    EXPECT_EQ(b->GetUsed(), kIOBufferSize);
    b->ClearData();
    // One byte too many and an empty payload are both refused, and the zero use count below shows
    // that a refused build leaves nothing in the buffer.
    EXPECT_FALSE(BuildClientFrame(*b.get(), largest.data(), largest.size() + 1, 1, 2));
    EXPECT_FALSE(BuildClientFrame(*b.get(), "x", 0, 1, 2));
    EXPECT_EQ(b->GetUsed(), 0u);
}

TEST(Wire, KeysFromTheGeneratorVary) {
    g_InitKeySeed();
    const uint32_t a = g_NextKeyValue(), b = g_NextKeyValue(), c = g_NextKeyValue();
    // Random values may repeat by chance, so only three equal values in a row count as a failure.
    EXPECT_FALSE(a == b && b == c);
}

class Assembler : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, not of this list: the allocator
    // must come before the buffers, and the buffers before the assembler that refers to them.
    explicit Assembler(size_t capacity = 64) : alloc(capacity, 2), in(alloc.Allocate()), out(alloc.Allocate()), frames(*in, *out) {}
    ~Assembler() override {
        // The body of the destructor runs before the members are destroyed, so both buffers are
        // released while their allocator still exists.
        out->Release();
        in->Release();
    }
    CFrameAssembler::AppendResult Feed(const fake::Bytes& b) { return frames.Append(b.data(), b.size()); }
    // An empty result means that no complete frame is waiting; it cannot be mistaken for a frame
    // without payload, because the assembler skips those.
    std::string Take() {
        size_t n = frames.TakeFrame(kKey);
        return Str(out->GetBuffer(), n);
    }
    static constexpr uint32_t kKey = 0x0BADF00D;
    CIOBuffer::Allocator alloc;
    CIOBuffer* in;
    CIOBuffer* out;
    CFrameAssembler frames;
};

TEST_F(Assembler, TakesOneFrameAtATimeAndWaitsForIncompleteOnes) {
    fake::Bytes a = fake::ServerFrame("alpha", kKey), b = fake::ServerFrame("b", kKey),
                c = fake::ServerFrame("charlie", kKey);
    fake::Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    // "charlie" makes a 9-byte frame, of which 7 bytes arrive here; the whole length field is
    // there, but the frame must wait for its last two bytes.
    all.insert(all.end(), c.begin(), c.end() - 2);  // the third one is cut short
    ASSERT_EQ(Feed(all), CFrameAssembler::AppendResult::Ok);
    EXPECT_EQ(Take(), "alpha");
    EXPECT_EQ(Take(), "b");  // length field 3: a 1-byte payload
    EXPECT_EQ(Take(), "");
    ASSERT_EQ(Feed(fake::Bytes(c.end() - 2, c.end())), CFrameAssembler::AppendResult::Ok);
    EXPECT_EQ(Take(), "charlie");
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(frames.Pending(), 0u);
}

TEST_F(Assembler, EmptyFramesAreSkipped) {
    fake::Bytes s = {2, 0, 2, 0};  // two frames of length 2: no payload
    fake::Bytes tail = fake::ServerFrame("after", kKey);
    s.insert(s.end(), tail.begin(), tail.end());
    ASSERT_EQ(Feed(s), CFrameAssembler::AppendResult::Ok);
    EXPECT_EQ(Take(), "after");
    EXPECT_EQ(frames.Pending(), 0u);
}

TEST_F(Assembler, ImpossibleLengthsMarkTheStreamBadButKeepEarlierFrames) {
    // Length 0 is below the 2 bytes of the field itself; 65 and 0xFFFF exceed the 64-byte
    // capacity, so such frames could never be completed.
    for (fake::Bytes bad : {fake::Bytes{0, 0, 9, 9}, fake::Bytes{65, 0}, fake::Bytes{0xFF, 0xFF, 1}}) {
        frames.Reset();
        fake::Bytes s = fake::ServerFrame("ok", kKey);
        s.insert(s.end(), bad.begin(), bad.end());
        EXPECT_EQ(Feed(s), CFrameAssembler::AppendResult::BadStream);
        EXPECT_TRUE(frames.IsBad());
        EXPECT_EQ(frames.Room(), 0u);
        // The bad state lasts until Reset: later bytes are refused, yet the good frame received
        // before can still be taken.
        EXPECT_EQ(Feed(fake::Bytes{1}), CFrameAssembler::AppendResult::BadStream);
        EXPECT_EQ(Take(), "ok");
        EXPECT_EQ(Take(), "");
        EXPECT_EQ(frames.Pending(), 0u);
    }
    // A bad header that arrives one byte at a time is caught once complete.
    frames.Reset();
    // A single byte is not judged, since the length is known only with its second byte.
    EXPECT_EQ(Feed(fake::Bytes{0}), CFrameAssembler::AppendResult::Ok);
    EXPECT_EQ(Feed(fake::Bytes{0}), CFrameAssembler::AppendResult::BadStream);
}

TEST_F(Assembler, RoomIsNeverExceededAndAFullFrameFitsExactly) {
    EXPECT_EQ(frames.Room(), 64u);
    fake::Bytes big = fake::ServerFrame(std::string(62, 'x'), kKey);  // length 64 = capacity
    ASSERT_EQ(Feed(fake::Bytes(big.begin(), big.begin() + 10)), CFrameAssembler::AppendResult::Ok);
    EXPECT_EQ(frames.Room(), 54u);
    // 55 bytes against a room of 54 are refused as a whole: Pending stays at 10, so nothing was
    // copied in part and the stream can go on.
    EXPECT_EQ(Feed(fake::Bytes(55, 0)), CFrameAssembler::AppendResult::NoRoom);
    EXPECT_EQ(frames.Pending(), 10u);
    ASSERT_EQ(Feed(fake::Bytes(big.begin() + 10, big.end())), CFrameAssembler::AppendResult::Ok);
    EXPECT_EQ(frames.Room(), 0u);
    EXPECT_EQ(Take(), std::string(62, 'x'));
    EXPECT_EQ(frames.Room(), 64u);
}

TEST_F(Assembler, ManySmallFramesThroughASmallBufferKeepTheirOrder) {
    // Frames never line up with the buffer's end, so space is reused from the front.
    std::string expectAll, gotAll;
    fake::Bytes stream;
    for (int i = 0; i < 300; ++i) {
        // Payloads of 1 to 13 bytes give frames of 3 to 15 bytes, so their boundaries drift
        // against the 7-byte pieces fed below.
        std::string p(1 + i % 13, static_cast<char>('a' + i % 26));
        expectAll += p + "|";
        fake::Bytes f = fake::ServerFrame(p, kKey);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    size_t pos = 0;
    while (pos < stream.size()) {
        // Limited by Room, so Append must never answer NoRoom. Taking every complete frame after
        // each piece leaves less than one frame pending, which keeps Room above 0; otherwise n
        // would be 0 and the loop would stand still.
        size_t n = std::min<size_t>({frames.Room(), stream.size() - pos, 7});
        ASSERT_EQ(frames.Append(stream.data() + pos, n), CFrameAssembler::AppendResult::Ok);
        pos += n;
        for (std::string s = Take(); !s.empty(); s = Take()) gotAll += s + "|";
    }
    EXPECT_EQ(gotAll, expectAll);
}

// The length table, the frame splitter, the dispatcher's checks, the ping
// measurement, and hostile frames against every registered handler.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/CoreConsole.h"
#include "core/CoreGlobals.h"
#include "assembly/KCoreShell.h"
#include "core/WorldInstall.h"
#include "protocol/Protocol.h"
#include "protocol/S2CDispatch.h"
#include "support/WorldFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the dispatcher was handed, message by message.
std::vector<Bytes> g_Seen;
// The bytes are copied because the pointer leads into the caller's frame buffer. g_Seen is global
// since this plain function has no fixture to store them in.
void Observe(const uint8_t* message, uint32_t length) { g_Seen.emplace_back(message, message + length); }

// Frames are built from small byte helpers and sent through the real splitter. The observer
// records what reaches the dispatcher, and the console capture holds what is reported. Both
// records start empty for each test.
class ProtocolDispatchTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_Seen.clear();
        // The observer is set after the base SetUp and once g_Seen is empty, so a test sees only
        // its own messages.
        SetS2CDispatchObserver(Observe);
        SetConsoleCapture(true);
    }
    void TearDown() override {
        SetConsoleCapture(false);
        g_Seen.clear();
        WorldFixture::TearDown();
    }
    // Splits a frame held in a buffer of exactly its size (so that a read past
    // it is caught by the address sanitizer).
    static int Split(const Bytes& frame) {
        Bytes exact(frame);
        // An empty vector may have no storage to point to, so the empty frame is passed plainly as
        // null with length 0.
        return CoreHandleServerFrame(exact.empty() ? nullptr : exact.data(), static_cast<uint32_t>(exact.size()));
    }
    // The total must be at least 1, since the id is written into the first byte. It need not match
    // the id's true length, which is how the cut messages are made.
    static Bytes Message(uint8_t id, size_t total, uint8_t fill = 0) {
        Bytes b(total, fill);
        b[0] = id;
        return b;
    }
    // The field counts the bytes after the id, itself included, so an honest message has total =
    // field + 1. The two are given separately so that a test can make them disagree. Below 3 bytes
    // there is no room and the field is left out.
    static Bytes Variable(uint8_t id, uint16_t field, size_t total, uint8_t fill = 0) {
        Bytes b(total, fill);
        b[0] = id;
        if (total >= 3) {
            b[1] = static_cast<uint8_t>(field);
            b[2] = static_cast<uint8_t>(field >> 8);
        }
        return b;
    }
    static Bytes Cat(std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

TEST_F(ProtocolDispatchTest, LengthTableAnswersFixedVariableAndUnknownIds) {
    struct Case {
        int id;
        int before;  // before start-up marks the late ids
        int after;
    } cases[] = {
        {0x40, -1, -1},  {0xFE, -1, -1},     {0x00, -1, -1},   {0x41, -1, -1}, {0x43, 1, 1},
        {0x44, 49, 49},  {0x63, -1, -1},     {0x71, 549, 549}, {0x8A, 66, 66}, {0x90, 1683, 1683},
        {0x93, 5, 5},    {0xAC, 816, 816},   {0xB5, -1, -1},   {0xB6, 0, 0},   {0xC0, 0, 0},
        {0xF9, 0, 0},    {0xFA, 0, -1},      {0xFD, 0, -1},    {0x143, 1, 1},  {0x7FFFFF90, 1683, 1683},
    };
    for (const Case& c : cases) EXPECT_EQ(Shell()->GetPacketLength(c.id), c.before) << std::hex << c.id;
    // The switch moves the late ids from 0 to -1, that is from unsized to variable; the other rows
    // must not change.
    S2CSetLateIdsVariable(true);
    for (const Case& c : cases) EXPECT_EQ(Shell()->GetPacketLength(c.id), c.after) << std::hex << c.id;
}

TEST_F(ProtocolDispatchTest, OneListNamesTheIds) {
    EXPECT_STREQ(S2CName(S2C_PING_ECHO), "S2C_PING_ECHO");
    EXPECT_STREQ(S2CName(0xFD), "S2C_EXT_GUILD");
    EXPECT_EQ(S2CName(0xC0), nullptr);
    EXPECT_FALSE(S2CIsNamed(0x8A));
    int named = 0;
    for (int id = 0; id < 256; ++id) named += S2CIsNamed(id);
    // The exact number guards the list against an id lost or added by accident, so it has to
    // change together with the list.
    EXPECT_EQ(named, 116);
    EXPECT_STREQ(C2SName(C2S_PING), "C2S_PING");
    EXPECT_EQ(C2SSize(C2S_NPC_WALK), 25);
    // The two special answers differ: C2S_CHAT is listed but has size 0, while an id that is not
    // listed gives -1.
    EXPECT_EQ(C2SSize(C2S_CHAT), 0);
    EXPECT_EQ(C2SSize(0x99), -1);
}

TEST_F(ProtocolDispatchTest, EveryHandlerFitsItsIdsLength) {
    // Without this the late ids would answer length 0 and their handlers would fail the check
    // below.
    S2CSetLateIdsVariable(true);
    for (int id = 0; id < 256; ++id) {
        const S2CHandlerEntry* e = GetS2CHandler(id);
        if (!e) continue;
        const int length = S2CGetLength(id);
        EXPECT_NE(length, 0) << "handler for an id that can never be sized: " << std::hex << id;
        // A minimum above the fixed length would mean that no message of that id could ever reach
        // its handler.
        if (length > 0) EXPECT_LE(e->minLength, static_cast<uint32_t>(length)) << std::hex << id;
    }
    // Registered with 0: the list's fixed length is the minimum.
    ASSERT_NE(GetS2CHandler(S2C_NPC_WALK), nullptr);
    EXPECT_EQ(GetS2CHandler(S2C_NPC_WALK)->minLength, 21u);
    EXPECT_EQ(GetS2CHandler(S2C_TASK_LIST)->minLength, 641u);
}

TEST_F(ProtocolDispatchTest, RegistrationRefusesBadIdsAndSecondHandlers) {
    auto noop = [](plat::ByteReader&) {};
    // The three refusals have different causes: an id below the range, an id above it, and a null
    // handler for an id inside it.
    EXPECT_FALSE(RegisterS2CHandler(0x40, 1, noop));
    EXPECT_FALSE(RegisterS2CHandler(0xFE, 1, noop));
    EXPECT_FALSE(RegisterS2CHandler(0x60, 1, nullptr));
    ASSERT_NE(GetS2CHandler(S2C_PING_ECHO), nullptr);
    const S2CHandler before = GetS2CHandler(S2C_PING_ECHO)->handler;
    // The counter is read after the refusals above, so only the one caused by the second handler
    // is measured.
    const int refused = RefusedRegistrations();
    EXPECT_FALSE(RegisterS2CHandler(S2C_PING_ECHO, 1, noop));
    EXPECT_EQ(GetS2CHandler(S2C_PING_ECHO)->handler, before);
    EXPECT_EQ(RefusedRegistrations(), refused + 1);
}

TEST_F(ProtocolDispatchTest, FrameIsSplitIntoEachMessageWithItsLength) {
    S2CSetLateIdsVariable(true);
    const Bytes a = Message(0x43, 1);
    const Bytes b = Variable(0x63, 10, 11, 0x22);  // u16 10 -> 11 bytes
    const Bytes c = Message(0x8A, 66, 0x33);      // sized, no handler
    const Bytes d = Message(0x93, 5, 0x44);
    const Bytes e = Variable(0xFB, 2, 3);          // the least variable message
    // The lengths are 1 + 11 + 66 + 5 + 3 = 86 bytes, and each message starts where the one before
    // it ended. Message c counts and is observed although nothing handles it.
    EXPECT_EQ(Split(Cat({a, b, c, d, e})), 5);
    ASSERT_EQ(g_Seen.size(), 5u);
    EXPECT_EQ(g_Seen[0], a);
    EXPECT_EQ(g_Seen[1], b);
    EXPECT_EQ(g_Seen[2], c);
    EXPECT_EQ(g_Seen[3], d);
    EXPECT_EQ(g_Seen[4], e);
    EXPECT_EQ(Split({}), 0);
}

TEST_F(ProtocolDispatchTest, MessagesThatCannotBeSizedEndTheFrame) {
    const Bytes ok = Message(0x43, 1);
    // Each bad message stands between good ones. Without its size the start of the next message is
    // unknown, so the walk has to end there. A field of 1 is less than the two bytes the field
    // itself takes, and a field of 50 needs 51 bytes where only 12 are left.
    struct Case {
        const char* what;
        Bytes bad;
    } cases[] = {
        {"unknown length", Message(0xC0, 4)},
        {"late id before start-up", Variable(0xFA, 3, 4)},
        {"fixed message cut short", Message(0x90, 100)},
        {"variable length field below its own size", Variable(0x63, 1, 8)},
        {"variable length field zero", Variable(0x63, 0, 8)},
        {"variable length field past the frame", Variable(0x63, 50, 10)},
        {"variable length field 0xFFFF", Variable(0x63, 0xFFFF, 10, 0xFF)},
        {"no room for the length field", Bytes{0x63, 0x05}},
        {"id below the world's range", Message(0x35, 7)},
        {"id above the world's range", Message(0xFF, 7, 0xFF)},
    };
    for (const Case& c : cases) {
        g_Seen.clear();
        EXPECT_EQ(Split(Cat({ok, c.bad, ok, ok})), 1) << c.what;
        ASSERT_GE(g_Seen.size(), 1u) << c.what;
        EXPECT_EQ(g_Seen[0], ok) << c.what;
        EXPECT_EQ(g_Seen.size(), 1u) << c.what;  // nothing after the bad message was dispatched
    }
}

TEST_F(ProtocolDispatchTest, TheSplitterReportsWhereAndWhyItStopped) {
    const Bytes ok = Message(0x43, 1);
    // The offset is where the walk stopped, at the start of the message it could not take: two
    // one-byte messages followed by an unsized one give 2. In the last row the length field is
    // honest, 4 for 5 bytes, but the message is shorter than its handler needs and counts as cut.
    struct Case {
        const char* what;
        Bytes frame;
        int messages;
        uint32_t offset;
        int stop;
    } cases[] = {
        {"whole frame", Cat({ok, ok}), 2, 2, CORE_FRAME_DONE},
        {"empty frame", {}, 0, 0, CORE_FRAME_DONE},
        {"the caller's own id", Cat({ok, Message(0x35, 23), ok}), 1, 1, CORE_FRAME_UNSIZED},
        {"unknown length", Cat({ok, ok, Message(0xC0, 4)}), 2, 2, CORE_FRAME_UNSIZED},
        {"fixed message cut short", Cat({ok, Message(0x90, 100)}), 1, 1, CORE_FRAME_CUT},
        {"below its handler's minimum", Cat({ok, Variable(S2C_PLAYER_LOOK, 4, 5), ok}), 1, 1, CORE_FRAME_CUT},
    };
    for (const Case& c : cases) {
        g_Seen.clear();
        Bytes exact(c.frame);
        std::vector<Bytes> got;
        // The receiver captures nothing and gets its vector through the context pointer. Returning
        // 1 asks for the next message.
        const CoreFrameResult r = CoreSplitServerFrame(
            exact.empty() ? nullptr : exact.data(), static_cast<uint32_t>(exact.size()),
            [](void* context, const void* m, uint32_t n) {
                auto* out = static_cast<std::vector<Bytes>*>(context);
                out->emplace_back(static_cast<const uint8_t*>(m), static_cast<const uint8_t*>(m) + n);
                return 1;
            },
            &got);
        EXPECT_EQ(r.messages, c.messages) << c.what;
        EXPECT_EQ(r.offset, c.offset) << c.what;
        EXPECT_EQ(r.stop, c.stop) << c.what;
        EXPECT_EQ(static_cast<int>(got.size()), c.messages) << c.what;
        EXPECT_TRUE(g_Seen.empty()) << c.what << ": the receiver, not the dispatcher, gets the messages";
    }
    // A receiver that says stop halts the walk after its message.
    Bytes three = Cat({ok, ok, ok});
    // The message that was handed over still counts: one message, with the offset already past it
    // at 1.
    const CoreFrameResult r = CoreSplitServerFrame(
        three.data(), 3, [](void*, const void*, uint32_t) { return 0; }, nullptr);
    EXPECT_EQ(r.messages, 1);
    EXPECT_EQ(r.offset, 1u);
    EXPECT_EQ(r.stop, CORE_FRAME_HALTED);
    // The caller's own id is not reported as an invalid protocol; the
    // dispatching form reports it.
    EXPECT_EQ(TakeConsoleCapture(), "");
    EXPECT_EQ(Split(Cat({ok, Message(0x35, 3)})), 1);
    // 53 is 0x35 in decimal.
    EXPECT_EQ(TakeConsoleCapture(), "Invalid Protocol 53\n");
}

TEST_F(ProtocolDispatchTest, InvalidIdsAreReportedAndUnhandledIdsIgnored) {
    const uint8_t low[] = {0x40, 1, 2};
    Shell()->HandlePacket(low, sizeof low);
    const uint8_t high[] = {0xFE};
    Shell()->HandlePacket(high, sizeof high);
    EXPECT_EQ(TakeConsoleCapture(), "Invalid Protocol 64\nInvalid Protocol 254\n");
    // An id outside the range is turned away before the observer, so nothing is recorded for it.
    EXPECT_TRUE(g_Seen.empty());

    Bytes unhandled = Message(0x8A, 66);
    Shell()->HandlePacket(unhandled.data(), static_cast<uint32_t>(unhandled.size()));
    EXPECT_EQ(TakeConsoleCapture(), "");
    // An id inside the range without a handler is still observed, but nothing is reported on the
    // console.
    EXPECT_EQ(g_Seen.size(), 1u);

    // A null pointer or a zero length is dropped before the observer, so the count stays at 1.
    Shell()->HandlePacket(nullptr, 10);
    Shell()->HandlePacket(unhandled.data(), 0);
    EXPECT_EQ(g_Seen.size(), 1u);
}

TEST_F(ProtocolDispatchTest, PingIsHalfTheRoundTripOfTheEchoedTick) {
    FixedTicks ticks;
    EXPECT_EQ(Shell()->GetPing(), 0);
    struct Case {
        uint32_t now, sent;
        int ping;
    } cases[] = {{1000, 800, 100}, {5, 5, 0}, {100, 0xFFFFFF9Cu, 100}, {7, 0, 3}};
    for (const Case& c : cases) {
        FixedTicks::now = c.now;
        uint8_t echo[5] = {S2C_PING_ECHO};
        plat::StoreLE32(echo + 1, c.sent);
        Shell()->HandlePacket(echo, sizeof echo);
        EXPECT_EQ(Shell()->GetPing(), c.ping) << c.now << " " << c.sent;
    }
    // A message shorter than the handler's minimum is dropped.
    const uint8_t shortEcho[3] = {S2C_PING_ECHO, 1, 2};
    Shell()->HandlePacket(shortEcho, sizeof shortEcho);
    // 3 is what the last case left; the dropped echo did not touch it.
    EXPECT_EQ(Shell()->GetPing(), 3);
}

// Hostile messages for one id: truncated, lying lengths, overlong, all 0xFF.
std::vector<Bytes> HostileMessages(int id, uint32_t minLength, std::mt19937& rng) {
    std::vector<Bytes> out;
    const int length = S2CGetLength(id);
    // A variable id has no size of its own, so one is made from the handler's minimum: a minimum
    // of 3 gives 43 bytes, enough to get past the minimum check.
    const uint32_t full = length > 0 ? static_cast<uint32_t>(length) : std::max<uint32_t>(minLength, 3) + 40;
    auto make = [&](uint32_t size, uint8_t fill) {
        Bytes b(size, fill);
        if (size) b[0] = static_cast<uint8_t>(id);
        return b;
    };
    // The sizes run from 1 to just past the handler's minimum, so both sides of its limit are met,
    // but they stop short of the full length.
    for (uint32_t n = 1; n < full && n <= minLength + 2; ++n) out.push_back(make(n, 0xFF));  // truncated
    for (uint8_t fill : {0x00, 0xFF, 0x80, 0x7F}) out.push_back(make(full, fill));
    Bytes random = make(full, 0);
    // Starts at 1 to keep the id; otherwise the message would go to some other handler.
    for (size_t i = 1; i < random.size(); ++i) random[i] = static_cast<uint8_t>(rng());
    out.push_back(random);
    if (length < 0) {
        const uint32_t room = full - 1;  // what the u16 should say for `full` bytes
        // 0 and 1 are too small for the field itself, 2 claims an empty body, and the others miss
        // the true count by one, by a hundred or by far. With 43 bytes the honest count is 42, so
        // 41 and 43 are among the lies.
        for (uint32_t lie : {0u, 1u, 2u, room - 1, room + 1, room + 100, 0xFFFFu}) {
            Bytes b = make(full, 0xFF);
            b[1] = static_cast<uint8_t>(lie);
            b[2] = static_cast<uint8_t>(lie >> 8);
            out.push_back(b);
        }
        // Here the length is right and only the contents are wild, so the message gets past the
        // size checks and the handler itself has to cope with 0xFF in every field.
        Bytes honest = make(full, 0xFF);
        honest[1] = static_cast<uint8_t>(room);
        honest[2] = static_cast<uint8_t>(room >> 8);
        out.push_back(honest);
        Bytes overlong = make(full + 300, 0xFF);  // a large but honest message
        overlong[1] = static_cast<uint8_t>(full + 299);
        overlong[2] = static_cast<uint8_t>((full + 299) >> 8);
        out.push_back(overlong);
    } else {
        out.push_back(make(full + 20, 0xFF));  // more bytes than the id's length
    }
    return out;
}

TEST_F(ProtocolDispatchTest, EveryIdOfTheLengthTableHasItsHandler) {
    // So the hostile frames below reach every message the world handles.
    int named = 0;
    for (int id = S2C_PROTOCOL_FIRST; id <= S2C_PROTOCOL_LAST; ++id) {
        if (!S2CIsNamed(id)) continue;
        ++named;
        EXPECT_NE(GetS2CHandler(id), nullptr) << S2CName(id);
    }
    // Keeps the test from passing with an empty list, where the loop would check nothing.
    EXPECT_GT(named, 100);
}

TEST_F(ProtocolDispatchTest, HostileFramesForEveryRegisteredHandlerLeaveTheWorldAnswering) {
    S2CSetLateIdsVariable(true);
    // The observer would copy every one of these many messages into g_Seen, which this test never
    // reads.
    SetS2CDispatchObserver(nullptr);
    // Handlers may notify the client or send an answer, so both ends are lent before any of them
    // runs.
    LendCallback();
    LendNetClient();
    // The seed is fixed, so the same random bytes come on every run and a failure can be repeated.
    std::mt19937 rng(1234);
    int handlers = 0;
    for (int id = S2C_PROTOCOL_FIRST; id <= S2C_PROTOCOL_LAST; ++id) {
        const S2CHandlerEntry* e = GetS2CHandler(id);
        if (!e) continue;
        ++handlers;
        for (const Bytes& m : HostileMessages(id, e->minLength, rng)) {
            // Straight to the dispatcher with the message's own size ...
            Bytes exact(m);
            Shell()->HandlePacket(exact.data(), static_cast<uint32_t>(exact.size()));
            // ... and inside a frame between well-formed messages.
            Split(Cat({Message(0x43, 1), m, Message(0x43, 1)}));
        }
        // A frame of nothing but 0xFF bytes after the id.
        Split(Message(static_cast<uint8_t>(id), 64, 0xFF));
    }
    EXPECT_GE(handlers, 2);

    // The last check is an ordinary ping after all that input: (5000 - 4000) / 2 = 500 shows that
    // the splitter, the dispatcher and a handler still do their work.
    FixedTicks ticks;
    FixedTicks::now = 5000;
    uint8_t echo[5] = {S2C_PING_ECHO};
    plat::StoreLE32(echo + 1, 4000);
    Split(Bytes(echo, echo + 5));
    EXPECT_EQ(Shell()->GetPing(), 500);
}

}  // namespace

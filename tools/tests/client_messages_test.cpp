/*
 * Checks how the test server reads and describes the packets of a client. The helpers assemble raw
 * packets byte by byte, in a standard form with a fixed header or an extended form with a byte
 * count, and Describe hands them to the decoder under test. One test compares the whole
 * description of well-formed packets; the other gives packets that each break a rule of their
 * layout and checks the reason reported. The helpers let a caller pass wrong counts on purpose,
 * which the second test relies on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ClientMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first: 300 in two bytes becomes 2C 01. n may be at most 4,
// since a shift by 32 or more is undefined for a 32-bit value.
void Put(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The standard form: id, the player's id, the tick count, the fields.
Bytes Standard(uint8_t id, std::initializer_list<std::pair<uint32_t, int>> fields) {
    Bytes b = {id};
    // These two values make the header nine bytes long with the id. They are arbitrary, as no
    // expected text shows them.
    Put(b, 500, 4);
    Put(b, 12345, 4);
    for (const auto& [v, n] : fields) Put(b, v, n);
    return b;
}

// The extended form: id, the count of the bytes after the id (given, or
// the right one), the sub-command, the body.
Bytes Extended(uint8_t id, uint8_t sub, const Bytes& body, int count = -1) {
    Bytes b = {id};
    // The right count is the body plus three: two bytes for the count itself and one for the
    // sub-command. A body of three bytes gives a count of 6 in a packet of 7.
    Put(b, count >= 0 ? uint32_t(count) : uint32_t(body.size() + 3), 2);
    b.push_back(sub);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A line on a channel: {u16 length + 14, i32 -1, u8 1, u32 channel, u8
// cost, u16 length, text}, with the text length field given.
Bytes ChannelLine(const std::string& text, uint16_t lengthField, uint16_t innerField) {
    // The right inner count includes its own two bytes and the twelve between it and the text. For
    // an eight-byte text it is 22, and the packet has 26 bytes.
    Bytes body;
    Put(body, innerField, 2);
    Put(body, 0xFFFFFFFFu, 4);
    body.push_back(1);
    Put(body, 3, 4);
    body.push_back(0);
    Put(body, lengthField, 2);
    body.insert(body.end(), text.begin(), text.end());
    return Extended(0xFB, 34, body);
}

std::string Describe(const Bytes& b) { return ts::DescribeClientMessage(b.data(), b.size()); }

TEST(ClientMessages, RequestsAreReadFieldByField) {
    // Eight bytes in the game's encoding, while the expected description is UTF-8, so this row
    // also checks the conversion. The hex escape stops before the o, which is no hex digit.
    const std::string hello = "xin ch\xB5o";  // TCVN3
    // The 4 is the list operation; FF 01 is the number 511, low byte first.
    const Bytes friendList = Extended(0xFC, 8, {4, 0xFF, 0x01});
    Bytes channelName(32, 0);
    channelName[0] = 'G';
    channelName[1] = 'M';
    // The two cast rows differ in the first coordinate: -1 turns the second into a character's id,
    // while another negative value such as -5 is still a point. In the locked offer, 2C 01 00 00
    // is the money, 300, and the ninth byte counts the items.
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    } cases[] = {
        {"the friend-list request", friendList, "C2S_EXT_FRIEND (7 bytes) list request 511"},
        {"a line on a channel", ChannelLine(hello, 8, 22), "C2S_EXT_CHAT (26 bytes) channel 3 cost 0 text \"xin chào\""},
        {"a cast at a character", Standard(0x4D, {{2, 4}, {0xFFFFFFFFu, 4}, {3001, 4}}),
         "C2S_NPC_SKILL (21 bytes) skill 2 at npc 3001"},
        {"a cast at a point", Standard(0x4D, {{2, 4}, {uint32_t(-5), 4}, {3300, 4}}),
         "C2S_NPC_SKILL (21 bytes) skill 2 at (-5,3300)"},
        {"a purchase", Standard(0x5A, {{2, 1}, {3, 2}, {0, 1}}), "C2S_SHOP_BUY_GOODS (13 bytes) position 2 count 3 bound 0"},
        {"a pick-up", Standard(0x58, {{0, 4}, {1000, 4}}), "C2S_OBJ_PICKUP (17 bytes) object 1000 value 0"},
        {"a trade confirmation", Extended(0x67, 7, {0, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}),
         "C2S_TRADE (12 bytes) confirm hand 0 check 0x0A0B0C0D"},
        {"a locked offer with one item", Extended(0x67, 6, {0x2C, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 0}),
         "C2S_TRADE (18 bytes) lock money 300 items 1"},
        {"a channel subscription", Extended(0xFA, 5, [&] {
             Bytes b = {33};
             b.insert(b.end(), channelName.begin(), channelName.end());
             return b;
         }()),
         "C2S_EXT_CHANNEL (37 bytes) subscribe \"GM\""},
        {"an item move", {0x53, 1, 0, 2, 0, 3, 0}, "C2S_ITEM_MOVE (7 bytes) from room 1 (0,2) to room 0 (3,0)"},
        {"an item use", {0x57, 3, 1, 2}, "C2S_ITEM_USE (4 bytes) room 3 (1,2)"},
        // The team requests run from a mode byte (5) to an invitation by a
        // 32-byte name (36).
        {"a team's pick-up mode", Extended(0x52, 4, {1}), "C2S_TEAM (5 bytes) sub 4"},
        {"an invitation by name", Extended(0x52, 14, Bytes(32, 'a')), "C2S_TEAM (36 bytes) sub 14"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(c.bytes), c.text) << c.what;
}

TEST(ClientMessages, WhatDoesNotFitItsLayoutIsMalformed) {
    // The channel lines each break one rule. The first claims nine bytes of text, with an inner
    // count that agrees (9 + 14 = 23), but holds two. The second has the right text length but an
    // inner count of 20 instead of 16. In the third both counts agree on two bytes, and the c is
    // left over.
    struct Case {
        const char* what;
        Bytes bytes;
        std::string why;
    } cases[] = {
        {"a walk a byte short", Standard(0x4B, {{0, 4}, {0, 4}, {1, 4}, {2, 3}}), "24 bytes, not 25"},
        {"a byte count that is not the size", Extended(0xFC, 8, {4, 0xFF, 1}, 9), "its byte count does not match its size"},
        {"a line whose text runs past its end", ChannelLine("ab", 9, 23), "its text runs past its end"},
        {"a line whose inner count does not fit its text", ChannelLine("ab", 2, 20),
         "its inner count does not match its text"},
        {"a line with bytes after its text", ChannelLine("abc", 2, 16), "bytes left over after its fields"},
        {"a confirmation a byte long", Extended(0x67, 7, {0, 0, 0, 0, 1, 2, 3, 4, 5}), "bytes left over after its fields"},
        {"a trade request no client sends", Extended(0x67, 9, {0}), "no trade request 9"},
        {"a friend operation no client sends", Extended(0xFC, 8, {7, 0, 0}), "no friend operation 7"},
        {"a chat kind no client sends", Extended(0xFB, 35, {0, 0, 0, 0, 0, 0}), "no chat kind 35"},
        {"a team request longer than an invitation by name", Extended(0x52, 14, Bytes(33, 'a')),
         "37 bytes, outside 5 to 36"},
    };
    for (const Case& c : cases) {
        const ts::DecodedClientMessage d = ts::DecodeClientMessage(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(d.wellFormed) << c.what;
        EXPECT_EQ(d.problem, c.why) << c.what;
        // The description must carry the fault too, since it is built by a separate call.
        EXPECT_NE(Describe(c.bytes).find(" malformed ("), std::string::npos) << c.what;
    }
    EXPECT_EQ(Describe({0x99, 1, 2}), "unknown message 0x99 (3 bytes)");
    // An empty packet has no id to look up, so it needs an answer of its own.
    EXPECT_EQ(Describe({}), "empty message");
}

}  // namespace

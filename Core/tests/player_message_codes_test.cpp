// The server's message codes: each code's text and kind bytes, the team
// codes that depend on the team, the item that arrived, the pet log lines
// and the territory event.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/KSysMsg.h"
#include "core/modules/IGuildModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/ITeamModule.h"
#include "item/KItem.h"
#include "npc/KNpc.h"
#include "platform/ByteReader.h"
#include "player/KPlayer.h"
#include "protocol/Protocol.h"
#include "support/PlayerWorld.h"

namespace {

// A team whose answers the tests switch between codes: inTeam turns the member count from 3 to 0,
// leader decides who may see code 1. MemberName knows id 42 only and returns null for others,
// which drives the case of an unknown member.
struct FakeTeam final : ITeamModule {
    int inTeam = 1, leader = 0;
    int MemberCount() override { return inTeam ? 3 : 0; }
    int IsLeader() override { return leader; }
    const char* TeamName() override { return "Rongbay"; }
    const char* MemberName(uint32_t id) override { return id == 42 ? "Ana" : nullptr; }
};

// Item ids 900 and 901 are both held at index 5 of g_Item, where the test puts its item, but only
// 900 has a nonzero entry. Other ids return 0, which means not held.
struct FakeItems final : IItemModule {
    int FindHeldItem(uint32_t serverId, int* entry) override {
        if (entry) *entry = serverId == 900 ? 7 : 0;
        return serverId == 900 || serverId == 901 ? 5 : 0;
    }
};

struct FakeGuild final : IGuildModule {
    // Forty letters are more than the event's name field takes, so the territory test can see the
    // cut to 31.
    void GetSecondText(char* buffer, int size) override { std::snprintf(buffer, size, "%s", std::string(40, 'T').c_str()); }
};

// Packs event and value into one number, so one comparison checks both: event 13 with value 7
// becomes 13007. This stays readable while values are below 1000.
struct Observer final : KObserver {
    std::vector<int> events;
    void Notify(KSubject*, int event, int value, void*) override { events.push_back(event * 1000 + value); }
};

struct Shown {
    std::string text;
    uint8_t mode, kind, option;
};

// Routes the notifications of a message code into plain members. A test sends a code with Code()
// and then compares what arrived in shown, petLog and guildEvent; the lists keep growing, so tests
// clear shown between steps.
class MessageCodes : public PlayerWorldFixture {
protected:
    void SetUp() override {
        PlayerWorldFixture::SetUp();
        // The fixture puts start-up's modules back when the test ends.
        g_Modules.team = &team;
        callback.onNotify = [this](int id, intptr_t p1, intptr_t p2) {
            if (id == NTF_SYSTEM_MESSAGE) {
                const auto* r = reinterpret_cast<const KSysMsgRecord*>(p1);
                // strnlen stops at the end of the field, so a text that filled it without a
                // terminator would not be read past its end.
                shown.push_back({std::string(r->text, strnlen(r->text, sizeof r->text)), r->mode, r->kind, r->option});
            }
            if (id == NTF_PET_LOG) petLog.push_back({reinterpret_cast<const char*>(p1), static_cast<int>(p2)});
            if (id == NTF_GUILD_EVENT) {
                guildEvent = *reinterpret_cast<const KGuildEventRecord*>(p1);
                guildFlag = static_cast<int>(p2);
            }
            return 0;
        };
    }
    // A message code with its parameter bytes.
    void Code(uint16_t code, const std::vector<uint8_t>& param = {}) {
        plat::ByteWriter w;
        // The length counts itself and the code, two bytes each, plus the parameters, but not the
        // leading id byte. A code with one 32-bit number therefore announces 8 in a message of 9
        // bytes.
        w.u8(S2C_MESSAGE_CODE).u16(static_cast<uint16_t>(param.size() + 4)).u16(code);
        w.bytes(param.data(), param.size());
        Dispatch(w.buffer());
    }
    static std::vector<uint8_t> U32(uint32_t v) {
        plat::ByteWriter w;
        w.u32(v);
        return w.buffer();
    }
    static std::vector<uint8_t> Name(const std::string& s) {
        plat::ByteWriter w;
        w.fixedString(s, 32);
        return w.buffer();
    }

    std::vector<Shown> shown;
    std::vector<std::pair<std::string, int>> petLog;
    KGuildEventRecord guildEvent{};
    // Starts at -1, so a test can tell an event with flag 0 or 1 from no event at all.
    int guildFlag = -1;
    FakeTeam team;
};

TEST_F(MessageCodes, PlainCodesShowTheirTextAndKindBytes) {
    struct Case {
        uint16_t code;
        // The texts are raw single-byte strings. Some literals are split, as in "\xF1" "a",
        // because a hex escape swallows every hex digit after it and \xF1a would be one value too
        // large for a char.
        const char* text;
        // Only mode, kind and option are compared from here; its text stays empty, as the expected
        // text has its own field.
        Shown kind;
    } cases[] = {
        {7, "Kh\xABng th\xD3 m\xEAi \xAE\xE8i ph\xAD\xACng v\xB5o \xAE\xE9i!", {"", 0, 0, 0}},
        {15, "Kho\xB6ng tr\xE8ng h\xB5nh trang c\xF1" "a b\xB9n kh\xABng \xAE\xF1!", {"", 1, 1, 1}},
        {21, "Trang b\xDE m\xC6" "c qu\xB8 l\xA9u, \xAE\xB7 b\xDE h\xAD h\xB9i ho\xB5n to\xB5n!", {"", 0, 0, 1}},
        {35, "B\xB9n \xAE\xB7 t\xF6 vong.", {"", 0, 0, 0}},
        {51, "M\xCBt m\xB7 b\xB6o v\xD6 kh\xABng ch\xDDnh x\xB8" "c!", {"", 0, 0, 0}},
        {60, "Ng\xAD\xEAi ch\xACi kh\xABng tr\xF9" "c tuy\xD5n ho\xC6" "c \xEB khu v\xF9" "c kh\xB8" "c!", {"", 0, 0, 0}},
    };
    for (const Case& c : cases) {
        shown.clear();
        Code(c.code);
        // An assertion rather than an expectation, because the next lines read shown[0].
        ASSERT_EQ(shown.size(), 1u) << c.code;
        EXPECT_EQ(shown[0].text, c.text) << c.code;
        EXPECT_EQ(shown[0].mode, c.kind.mode) << c.code;
        EXPECT_EQ(shown[0].kind, c.kind.kind) << c.code;
        EXPECT_EQ(shown[0].option, c.kind.option) << c.code;
    }
    // Ignored codes and codes outside 1..61 show nothing.
    shown.clear();
    // Each of these codes carries a number, so a silent result comes from the code itself and not
    // from a parameter that was too short.
    for (uint16_t code : {0, 16, 17, 18, 39, 42, 59, 62, 0xFFFF}) Code(code, U32(1));
    EXPECT_TRUE(shown.empty());
}

TEST_F(MessageCodes, CodesWithANameOrANumberFormatThem) {
    Code(4, Name(std::string(40, 'N')));  // a full name field is cut to 31 bytes
    // The number travels as unsigned 32 bits but is printed as signed: the bytes of -250 come back
    // as -250, not as 4294967046.
    Code(14, U32(static_cast<uint32_t>(-250)));
    Code(38, {'S', 'w', 'o'});             // a name cut at the message's end
    // Code 61 picks its text by the number: 0 gives the line in shown[3], 3 the one in shown[4].
    Code(61, U32(0));
    Code(61, U32(3));
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].text, "<c=metal>" + std::string(31, 'N') + " <c> t\xF5 ch\xE8i l\xEAi m\xEAi t\xE6 \xAE\xE9i c\xF1" "a b\xB9n!");
    EXPECT_EQ(shown[1].text, "B\xB9n b\xDE t\xE6n th\xCAt <c=gold>-250<c> l\xAD\xEEng b\xB9" "c!");
    EXPECT_EQ(shown[2].text, "B\xB9n b\xDE m\xCAt v\xCBt ph\xC8m <c=green>[Swo]<c>.");
    EXPECT_EQ(shown[3].text, "Linh th\xF3 \xAE\xB7 ngh\xD8 ng\xACi!");
    EXPECT_EQ(shown[4].text, "Linh th\xF3 \xAE\xB7 xu\xCAt chi\xD5n!");
    // A number code without its number shows nothing.
    shown.clear();
    Code(14);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MessageCodes, TeamCodesDependOnTheTeam) {
    const int me = AddCharacter(100, 12, 77);
    // Ties the player to the character with player id 77, which code 3 below needs to recognise
    // the player itself.
    g_Player[1].m_nIndex = me;
    // Code 1 only for the leader; mode 3 shows an empty text.
    Code(1, U32(1));
    // The code sent before this line had no leader and shows nothing, so three sends leave two
    // records.
    team.leader = 1;
    Code(1, U32(1));
    Code(1, U32(3));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "T\xE6 \xAE\xE9i c\xF1" "a b\xB9n hi\xD6n t\xB9i cho ph\xD0p ti\xD5p nh\xCBn \xAE\xE9i vi\xAAn m\xEDi!");
    EXPECT_EQ(shown[1].text, "");
    // Code 2 is shown twice, the second time with kind bytes 3, 1, 1.
    shown.clear();
    team.leader = 0;
    Code(2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Rongbay gi\xB6i t\xB8n t\xE6 \xAE\xE9i!");
    EXPECT_EQ(shown[0].mode, 0);
    EXPECT_EQ(shown[1].text, shown[0].text);
    EXPECT_EQ(shown[1].mode, 3);
    EXPECT_EQ(shown[1].option, 1);
    // Code 3: the player itself, a member, an unknown id.
    shown.clear();
    // 77 is the player's own id and gets its own wording, 42 is resolved to Ana, and for 5
    // MemberName returns null, which leaves an empty name inside the colour tag.
    Code(3, U32(77));
    Code(3, U32(42));
    Code(3, U32(5));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "B\xB9n r\xEAi kh\xE1i t\xE6 \xAE\xE9i <c=metal>Rongbay <c>");
    EXPECT_EQ(shown[1].text, "<c=metal>Ana <c>r\xEAi kh\xE1i t\xE6 \xAE\xE9i!");
    EXPECT_EQ(shown[2].text, "<c=metal> <c>r\xEAi kh\xE1i t\xE6 \xAE\xE9i!");
    // Code 24: reason 4 gives an empty text.
    shown.clear();
    Code(24, U32(2));
    Code(24, U32(4));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "\xA7\xE9i \xAE\xE8i ph\xAD\xACng \xAE\xB7 \xAE\xC7y!");
    EXPECT_EQ(shown[1].text, "");
    // Outside a team, codes 1, 2 and 3 show nothing.
    shown.clear();
    team.inTeam = 0;
    // Leader is set on purpose: code 1 must now be stopped by the member count of 0 and not by a
    // lack of leadership.
    team.leader = 1;
    Code(1, U32(0));
    Code(2);
    Code(3, U32(77));
    EXPECT_TRUE(shown.empty());
    // Code 20 writes a pet-log line of the member's name and the text.
    Code(20, {42, 0, 0, 0, 'h', 'i'});
    // The line is written although the team is still switched off, since the name comes from
    // MemberName. The id is sent low byte first and the text "hi" ends with the message, without a
    // terminator.
    ASSERT_EQ(petLog.size(), 1u);
    EXPECT_EQ(petLog[0].second, 3);
    // The search begins at the closing bracket, so whatever stands before it in the line is not
    // compared.
    EXPECT_NE(petLog[0].first.find("]\tAna hi\t"), std::string::npos);
}

TEST_F(MessageCodes, AnArrivedItemIsMarkedLoggedAndAnnounced) {
    FakeItems items;
    // Declared after items, so the slot is put back before the fake it points to goes away.
    ScopedOverride<IItemModule*> itemSlot(g_Modules.items, &items);
    Observer observer;
    g_Player[1].Attach(&observer, SE_ITEM_OBTAINED);
    KItem& item = g_Item[5];
    // g_Item is global; the slot is cleared before use and again at the end, so no name or mark
    // passes between tests.
    item.Clear();
    std::strcpy(item.m_Name, "Kiem");
    // Code 19 takes eight parameter bytes: a 32-bit item id, a 16-bit count and a 16-bit kind.
    auto arrived = [this](uint32_t id, uint16_t count, uint16_t kind) {
        plat::ByteWriter w;
        w.u32(id).u16(count).u16(kind);
        Code(19, w.buffer());
    };
    arrived(900, 3, 7);
    // Only this first arrival reaches the observer. Id 901 is held with entry 0 and id 5 is not
    // held, so the list still has one event at the end.
    EXPECT_EQ(observer.events, (std::vector<int>{13007}));
    ASSERT_EQ(petLog.size(), 1u);
    EXPECT_EQ(petLog[0].second, 2);
    EXPECT_NE(petLog[0].first.find("x3\t"), std::string::npos);
    EXPECT_EQ(item.m_NewMark, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "B\xB9n nh\xCBn \xAE\xAD\xEE" "c <c=green>3 [Kiem]<c>.");
    // Kind 1 neither marks nor logs; a name of 94 bytes is not announced.
    item.SetNewMark(0);
    std::memset(item.m_Name, 'x', 94);
    // memset has overwritten the old terminator, so a new one is needed to make the length exactly
    // 94.
    item.m_Name[94] = 0;
    arrived(901, 1, 1);
    EXPECT_EQ(item.m_NewMark, 0);
    EXPECT_EQ(petLog.size(), 1u);
    EXPECT_EQ(shown.size(), 1u);
    // Kind 2 marks the item even though its name is still too long to announce, so marking does
    // not depend on the announcement.
    arrived(901, 1, 2);
    EXPECT_EQ(item.m_NewMark, 1);
    // An item the player does not hold changes nothing.
    arrived(5, 1, 7);
    EXPECT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(shown.size(), 1u);
    // The observer is local and must be detached before it goes out of scope, or the player would
    // keep a dangling pointer.
    g_Player[1].Detach(&observer, SE_ITEM_OBTAINED);
    item.Clear();
}

TEST_F(MessageCodes, TerritoryCodesSendTheGuildEvent) {
    FakeGuild guild;
    ScopedOverride<IGuildModule*> guildSlot(g_Modules.guild, &guild);
    Code(45);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "B\xB9n \xAE\xAD\xEE" "c b\xE6 nhi\xD6m l\xB5m l\xB7nh ch\xF3" "a!!");
    // One code does two things: it shows its own text and also sends the event, whose name comes
    // from the guild module.
    EXPECT_EQ(guildFlag, 1);
    EXPECT_EQ(std::string(guildEvent.szName), std::string(31, 'T'));
    EXPECT_EQ(guildEvent.szText[0], 0);
    EXPECT_EQ(guildEvent.nKind, 2);
}

TEST_F(MessageCodes, ARefusedWagerNamesAKnownCharacterOnly) {
    // Only id 555 has a character, so the second code finds no name and shows nothing: two sends,
    // one line.
    const int other = AddCharacter(555);
    std::strcpy(g_Npc[other].m_szName, "Lao");
    Code(52, U32(555));
    Code(52, U32(556));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "<c=metal>Lao <c>t\xF5 ch\xE8i l\xEAi m\xEAi \xAE\xB8nh b\xB9" "c c\xF1" "a b\xB9n!");
}

}  // namespace

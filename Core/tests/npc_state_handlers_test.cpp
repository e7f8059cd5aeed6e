// The server messages about characters' skill states, looks, protection,
// relation values, trade state and overhead texts, fed through the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/KSysMsg.h"
#include "core/iCoreShell.h"
#include "npc/KNpc.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"
#include "support/WorldFixture.h"
#include "ServerMessages.h"

namespace {

using testkit::Bytes;

// Stands in for the map view with plain fields, so a test can pick the client's character and know
// the exact frame number. The odd default 77 lets a stored sync stamp be told from zero.
struct StateLink : KNpcLink {
    int GetClientNpc() override { return client; }
    uint32_t GetFrame() override { return frame; }
    uint32_t GetMilliseconds() override { return ms; }
    int client = 0;
    uint32_t frame = 77;
    uint32_t ms = 1000;
};

// Holds two characters in region 0: index 1 is a player and the client's own, index 2 an ordinary
// one. Many handlers treat the two differently, so tests often send the same message to both.
class NpcStateHandlers : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendCallback();
        g_Modules.mapView = &link;
        // Copies the text of each system message out of its record while the call lasts, so tests
        // can compare texts after the handler has returned.
        callback.onNotify = [this](int id, intptr_t a, intptr_t) {
            if (id == NTF_SYSTEM_MESSAGE && a) messages.push_back(reinterpret_cast<const KSysMsgRecord*>(a)->text);
            return 0;
        };
        me = &Make(1, kind_player);
        other = &Make(2, kind_normal);
        link.client = 1;
    }
    void TearDown() override {
        // Slots 1 to 7 cover every index the tests fill. The arrays are global, so states left
        // here would leak into the next test.
        for (int i = 1; i < 8; ++i) g_Npc[i].Reset();
        g_NpcInfoDraw.Clear();
        WorldFixture::TearDown();
    }
    // Resets the slot before filling it, then writes the id both to the set and to the character.
    // Region 0 matters: a character at -1 is passed over by the state effects message.
    KNpc& Make(int i, int kind) {
        KNpc& n = g_Npc[i];
        n.Reset();
        n.m_nIndex = i;
        n.m_nKind = kind;
        n.m_nRegion = 0;
        NpcSet.SetNpcId(i, Id(i));
        n.m_dwID = Id(i);
        return n;
    }
    // Ids lie 500 above the index, so index 2 has id 502. A handler that confused the two would
    // miss its character.
    static uint32_t Id(int i) { return 500u + uint32_t(i); }
    void Send(const Bytes& m) { Shell()->HandlePacket(m.data(), uint32_t(m.size())); }

    StateLink link;
    KNpc* me = nullptr;
    KNpc* other = nullptr;
    std::vector<std::string> messages;
};

TEST_F(NpcStateHandlers, SkillStatesAreAddedRefreshedAndRemoved) {
    testkit::NpcSkillStateFields f;
    f.npcId = Id(2);
    f.skillId = 300;
    f.level = 5;
    f.time = 90;
    f.paused = 1;
    f.records = {{{85, 10, 0, 0}}, {{86, 20, 0, 0}}};
    Send(testkit::NpcSkillState(f));
    ASSERT_EQ(other->m_SkillStates.count(300), 1u);
    EXPECT_EQ(other->m_SkillStates[300].level, 5);
    EXPECT_EQ(other->m_SkillStates[300].time, 90);
    EXPECT_EQ(other->m_SkillStates[300].paused, 1);

    // Level 0 removes it and reads no record.
    testkit::NpcSkillStateFields off = f;
    off.level = 0;
    off.records.clear();
    Send(testkit::NpcSkillState(off));
    EXPECT_EQ(other->m_SkillStates.count(300), 0u);

    // More than 20 records, records the message does not hold, an unknown
    // character: nothing changes.
    testkit::NpcSkillStateFields many = f;
    // One record over the limit of 20, with the count and the records in agreement, so the limit
    // alone is tested.
    many.records.assign(21, {{85, 1, 0, 0}});
    Send(testkit::NpcSkillState(many));
    testkit::NpcSkillStateFields lying = f;
    lying.recordCount = 5;  // two records follow
    Send(testkit::NpcSkillState(lying));
    testkit::NpcSkillStateFields unknown = f;
    unknown.npcId = 9999;
    Send(testkit::NpcSkillState(unknown));
    // The level 0 message had already emptied the list, so an entry here could come only from one
    // of the three refused messages.
    EXPECT_TRUE(other->m_SkillStates.empty());
}

TEST_F(NpcStateHandlers, TradeStatesOfTheClientCharacter) {
    // Each step gives the menu state before the message, the state sent, and what must follow:
    // lock, texts and stall notice. Step {6, 6} repeats the present state, so it must stay silent.
    struct Step {
        int menuBefore, state;
        int lockAfter;
        // Raw bytes as the client shows them. Literals are split after some escapes because a
        // following "c" or "a" would be read as another hex digit.
        std::vector<std::string> said;
        int stallNotify;  // -1 none
    } steps[] = {
        {0, 4, 1, {}, -1},
        {4, 3, 0, {"B\xA9y gi\xEA b\xB9n c\xE3 th\xD3 giao d\xDE" "ch."}, -1},
        {0, 6, 1, {"M\xEB c\xF6" "a h\xB5ng th\xB5nh c\xABng."}, 1},
        {6, 6, 1, {}, -1},
        {6, 0, 0, {"\xA7\xB7 \xAE\xE3ng c\xF6" "a h\xB5ng."}, 0},
        {3, 1, 0, {"B\xA9y gi\xEA b\xB9n kh\xABng th\xD3 giao d\xDE" "ch."}, -1},
    };
    for (const Step& s : steps) {
        me->SetMenuState(s.menuBefore, nullptr, 0);
        // Starts locked only from state 4, so step {4, 3} shows the lock being released and {6, 6}
        // shows the message setting it from 0.
        me->m_nTradeLock = s.menuBefore == 4 ? 1 : 0;
        messages.clear();
        // Cleared after the menu state is prepared, so that only notices caused by the message are
        // counted.
        callback.Clear();
        Send(testkit::NpcTradeState(Id(1), uint8_t(s.state), ""));
        EXPECT_EQ(me->m_nTradeLock, s.lockAfter) << s.menuBefore << " " << s.state;
        EXPECT_EQ(messages, s.said) << s.menuBefore << " " << s.state;
        const auto stall = callback.Notifications(NTF_STALL_STATE);
        if (s.stallNotify < 0) {
            EXPECT_TRUE(stall.empty()) << s.menuBefore << " " << s.state;
        } else {
            ASSERT_EQ(stall.size(), 1u) << s.menuBefore << " " << s.state;
            // The parameter is 1 when the stall state 6 is entered and 0 when it is left.
            EXPECT_EQ(stall[0].param1, s.stallNotify);
        }
        EXPECT_EQ(me->m_nMenuState, s.state);
    }
    // The shop goods view is told when a shop closes.
    me->SetMenuState(7, nullptr, 0);
    callback.Clear();
    Send(testkit::NpcTradeState(Id(1), 2, ""));
    EXPECT_EQ(callback.Notifications(NTF_PLAYER_SHOP).size(), 1u);
}

TEST_F(NpcStateHandlers, TradeStateOfAnotherCharacterShowsItsSignOnly) {
    Send(testkit::NpcTradeState(Id(2), 6, "Shop"));
    EXPECT_EQ(other->m_nMenuState, 6);
    // The same state 6 locks the client's own character and brings a text; for another character
    // it does neither.
    EXPECT_EQ(other->m_nTradeLock, 0);
    EXPECT_TRUE(messages.empty());
    // A count that claims more text than the message holds reads only the
    // message; an unknown character changes nothing.
    Bytes lying = testkit::NpcTradeState(Id(2), 1, "ab");
    // Bytes 1 and 2 hold the length, low byte first, so these two claim 0x7FFF = 32767 bytes while
    // the message ends after "ab".
    lying[1] = 0xFF;
    lying[2] = 0x7F;
    Send(lying);
    EXPECT_EQ(other->m_nMenuState, 1);
    Send(testkit::NpcTradeState(9999, 3, ""));
    EXPECT_EQ(other->m_nMenuState, 1);
}

TEST_F(NpcStateHandlers, StateEffectsReplaceTheShownOnesExceptOnOwnCharacters) {
    other->SetStateEffect(9, 40, -1, 5);
    other->AddSkillState(8, 1, 30, 0);
    Send(testkit::NpcStateEffects(Id(2), {3, 0, 7, 0, 0, 0}));
    EXPECT_EQ(other->m_StateEffects.size(), 2u);
    // Together with the size of 2 this proves that the old effect 9 is gone and that the zero
    // entries added nothing.
    EXPECT_EQ(other->m_StateEffects.count(3) + other->m_StateEffects.count(7), 2u);
    EXPECT_TRUE(other->m_SkillStates.empty()) << "the server's list replaces the states";
    EXPECT_EQ(other->m_StateEffects[3].priority, 0);
    EXPECT_EQ(other->m_StateEffects[3].time, INT32_MAX);
    // The client's own character and its partner keep theirs; another
    // player's partner takes them; a character in no region is skipped.
    KNpc& mine = Make(3, kind_partner);
    // The owner's id decides whose partner this is: index 3 belongs to the client's character,
    // index 4 to character 2.
    mine.m_dwPlayerId = Id(1);
    KNpc& theirs = Make(4, kind_partner);
    theirs.m_dwPlayerId = Id(2);
    KNpc& away = Make(5, kind_normal);
    away.m_nRegion = -1;
    for (int i : {1, 3, 4, 5}) Send(testkit::NpcStateEffects(Id(i), {11, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(me->m_StateEffects.empty());
    EXPECT_TRUE(mine.m_StateEffects.empty());
    EXPECT_EQ(theirs.m_StateEffects.count(11), 1u);
    EXPECT_TRUE(away.m_StateEffects.empty());
}

TEST_F(NpcStateHandlers, SmallStateMessagesStoreTheirValues) {
    // Zeroed first, so the 77 checked below can come only from the link's frame number.
    other->m_uLastSync = 0;
    Send(testkit::NpcMenuState(Id(2), 1));
    EXPECT_EQ(other->m_nMenuState, 1);
    EXPECT_EQ(other->m_Res.GetMenuState(), 5);  // the flag shows the fight sign
    EXPECT_EQ(other->m_uLastSync, 77u);
    Send(testkit::NpcMenuState(Id(2), 0));
    EXPECT_EQ(other->m_Res.GetMenuState(), 0);

    Send(testkit::NpcProtectFlags(Id(2), 0xFF, 0x12345678));
    // The top bit of the flag byte is dropped here: 0xFF becomes 0x7F. The plain protect message
    // below writes the same field but keeps all eight bits, as 0xC8 shows.
    EXPECT_EQ(other->m_nProtected, 0x7F);
    EXPECT_EQ(other->m_uSyncFlags, 0x12345678u);
    Send(testkit::NpcProtect(Id(2), 0xC8));
    EXPECT_EQ(other->m_nProtected, 0xC8);
    Send(testkit::NpcRelationIds(Id(2), 9, 0xABCDEF01));
    EXPECT_EQ(other->m_nRelationId1, 9);
    EXPECT_EQ(other->m_uRelationId2, 0xABCDEF01u);

    // Elite templates only for ordinary characters.
    Send(testkit::NpcGoldTemplate(Id(2), 3));
    EXPECT_EQ(other->GetGoldTemplate(), 3);
    // Index 1 is a player, so the same message that worked for index 2 leaves the template at 0.
    Send(testkit::NpcGoldTemplate(Id(1), 3));
    EXPECT_EQ(me->GetGoldTemplate(), 0);

    // Unknown characters change nothing.
    Send(testkit::NpcProtect(9999, 1));
    Send(testkit::NpcRelationIds(9999, 1, 1));
    EXPECT_EQ(other->m_nProtected, 0xC8);
}

TEST_F(NpcStateHandlers, ChangeFeatureFillsTheLookRecord) {
    testkit::NpcFeatureFields f;
    f.npcId = Id(2);
    f.templateId = -1;
    f.part4 = 300;
    f.part4Colour = 2;
    f.serial = 42;
    f.parts[0][0] = 5;
    f.parts[0][1] = 1;
    f.parts[1][0] = 6;
    f.parts[2][0] = 127;
    f.parts[2][1] = 7;
    f.parts[4][0] = 9;
    f.parts[4][1] = 3;
    // A value above 127 on purpose: kept in a signed byte, 200 would come back as -56.
    f.mode = 200;
    f.changeKind = 1;
    Send(testkit::NpcChangeFeature(f));
    EXPECT_EQ(other->m_nLookSerial, 42);
    EXPECT_EQ(other->m_Look.mode, 200);
    EXPECT_EQ(other->m_Look.lookTemplate, -1);
    // The fourth entry comes from the separate part4 field, not from parts[3], which is left
    // unset. Its 300 would not fit in one byte.
    const int resources[5] = {5, 6, 127, 300, 9};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(other->m_Look.parts[0][p][0], resources[p]) << p;
}

TEST_F(NpcStateHandlers, SayAndFlyingTexts) {
    Send(testkit::NpcSay(Id(2), "Hello there"));
    EXPECT_GT(other->m_nChatLength, 0);
    EXPECT_STREQ(other->m_szChat, "Hello there");
    EXPECT_EQ(other->m_nChatLines, 1);
    // A message whose text has no zero byte ends at the message's end.
    Bytes open = testkit::NpcSay(Id(1), "abc");
    // Drops the closing zero and then lowers the length to match, so the missing terminator is the
    // one irregular thing. The length leaves out the first byte, hence size - 1.
    open.pop_back();
    open[1] = uint8_t(open.size() - 1);
    Send(open);
    EXPECT_STREQ(me->m_szChat, "abc");

    // The shell's chat line over a player, checked against the record.
    KUiPlayerRef ref{};
    ref.nIndex = 1;
    ref.uId = Id(1);
    EXPECT_EQ(Shell()->SetNpcChatText(&ref, "yo", 2), 1);
    EXPECT_STREQ(me->m_szChat, "yo");
    // Index 1 with the id of character 2: both must name the same character, or the text is
    // refused.
    ref.uId = Id(2);
    EXPECT_EQ(Shell()->SetNpcChatText(&ref, "no", 2), 0);
    ref.nIndex = 2;
    EXPECT_EQ(Shell()->SetNpcChatText(&ref, "no", 2), 0);  // not a player
    // Neither refused call touched character 2, which still shows the text from the server's
    // message.
    EXPECT_STREQ(other->m_szChat, "Hello there");

    g_NpcInfoDraw.m_FlyTypes[1].size = 1;
    // The doubled percent sign leaves "-%d" in the format, so the value 35 is drawn as "-35". Kind
    // 2 in the message uses entry 1, as kinds count from one.
    std::snprintf(g_NpcInfoDraw.m_FlyTypes[1].format, 8, "-%%d");
    Send(testkit::NpcFlyText(Id(2), 2, 35));
    ASSERT_EQ(other->m_FlyChars.size(), 1u);
    EXPECT_STREQ(other->m_FlyChars.front().text, "-35");
    Send(testkit::NpcFlyText(Id(2), 8, 35));  // no such kind
    Send(testkit::NpcFlyText(9999, 2, 35));
    EXPECT_EQ(other->m_FlyChars.size(), 1u);
}

}  // namespace

// System messages and chat lines as the interface receives them: the records
// are filled with bounded copies that always terminate.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/KSysMsg.h"
#include "support/WorldFixture.h"

namespace {

// Copies each record by value as it arrives, so tests can compare them after the call that sent
// them has returned.
class PlayerMessages : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendCallback();
        callback.onNotify = [this](int id, intptr_t p1, intptr_t p2) {
            if (id == NTF_SYSTEM_MESSAGE) {
                const auto* rec = reinterpret_cast<const KSysMsgRecord*>(p1);
                system.push_back(*rec);
                const auto* extra = reinterpret_cast<const uint8_t*>(p2);
                // Every system message adds an entry here, an empty one when there is no extra
                // data, so extras[i] belongs to system[i]. The length is taken from the record,
                // since the pointer alone does not carry one.
                extras.emplace_back(extra ? std::vector<uint8_t>(extra, extra + rec->extraLength)
                                          : std::vector<uint8_t>());
            } else if (id == NTF_MESSAGE_LINE) {
                chat.push_back(*reinterpret_cast<const KChatLineRecord*>(p1));
            }
            return 0;
        };
    }
    std::vector<KSysMsgRecord> system;
    std::vector<std::vector<uint8_t>> extras;
    std::vector<KChatLineRecord> chat;
};

TEST_F(PlayerMessages, SystemMessagesCarryTheirBytesAndAreCutToTheField) {
    const std::string longText(200, 'x');
    EXPECT_EQ(g_ShowSystemMessage(longText.c_str(), 3, 7, 3, 0, 0xDEADBEEF), 1);
    ASSERT_EQ(system.size(), 1u);
    // Of 200 characters 127 remain, followed by the terminator.
    EXPECT_EQ(std::string(system[0].text), std::string(127, 'x'));
    EXPECT_EQ(system[0].param, 0xDEADBEEFu);
    EXPECT_EQ(system[0].mode, 3);
    EXPECT_EQ(system[0].kind, 7);
    EXPECT_EQ(system[0].option, 3);
    EXPECT_EQ(system[0].extraLength, 0);

    // Mode 1 with kind 0 is not sent; mode 1 with kind 2 is.
    EXPECT_EQ(g_ShowSystemMessage("quiet", 1, 0), 1);
    // The call before this returned 1 although nothing arrived, so the result does not tell
    // whether a message was delivered.
    EXPECT_EQ(system.size(), 1u);
    g_ShowSystemMessage("loud", 1, 2);
    ASSERT_EQ(system.size(), 2u);
    EXPECT_STREQ(system[1].text, "loud");

    // Extra data follows the record with its announced length.
    uint8_t ref[64];
    // Each byte holds its own index, so a copy that starts at the wrong place or stops early would
    // not compare equal.
    for (int i = 0; i < 64; ++i) ref[i] = static_cast<uint8_t>(i);
    g_ShowSystemMessageEx("invite", 1, 11, 3, ref, 64);
    ASSERT_EQ(system.size(), 3u);
    EXPECT_EQ(system[2].extraLength, 64);
    EXPECT_EQ(extras[2], std::vector<uint8_t>(ref, ref + 64));
    // An extra length without data announces nothing.
    g_ShowSystemMessage("no data", 0, 0, 0, 64);
    EXPECT_EQ(system.back().extraLength, 0);
    EXPECT_TRUE(extras.back().empty());
}

TEST_F(PlayerMessages, FormattedMessagesArePlainAndBounded) {
    g_ShowSystemMessageF("%s trên mạng.", "Hero");
    ASSERT_EQ(system.size(), 1u);
    EXPECT_STREQ(system[0].text, "Hero trên mạng.");
    EXPECT_EQ(system[0].mode, 0);
    EXPECT_EQ(system[0].param, 0u);
    const std::string name(300, 'n');
    g_ShowSystemMessageF("%s!", name.c_str());
    // The cut comes after formatting: 300 letters and the "!" are reduced to the first 127
    // letters, and the "!" is lost.
    EXPECT_EQ(std::strlen(system[1].text), 127u);
    g_ShowSystemMessageModeF(2, "%d", 42);
    EXPECT_EQ(system[2].mode, 2);
    EXPECT_STREQ(system[2].text, "42");
}

TEST_F(PlayerMessages, ChatLinesAreEncodedWithTheirLength) {
    g_ShowChatLine("<color=red>A<color>");
    ASSERT_EQ(chat.size(), 1u);
    const KChatLineRecord& line = chat[0];
    // The colour tag becomes a four-byte item, the closing tag one byte.
    ASSERT_EQ(line.length, 6);
    EXPECT_EQ(static_cast<uint8_t>(line.text[0]), 2);
    EXPECT_EQ(line.text[4], 'A');
    EXPECT_EQ(static_cast<uint8_t>(line.text[5]), 3);
    EXPECT_EQ(line.text[6], 0);
    EXPECT_EQ(line.marker[0], 0);
    EXPECT_EQ(line.lastFlag, 0);

    const std::string huge(700, 'z');
    g_ShowChatLine(huge.c_str());
    ASSERT_EQ(chat.size(), 2u);
    // 700 letters are cut to 511, which leaves the last place, index 511, for the terminator.
    EXPECT_EQ(chat[1].length, 511);
    EXPECT_EQ(chat[1].text[511], 0);
}

// A plain TEST, so no fixture lends a callback. The calls still return 1, the same as when a
// message is delivered.
TEST(PlayerMessagesWithoutCallback, NothingIsDeliveredAndNothingBreaks) {
    ResetWorldState();
    EXPECT_EQ(g_ShowSystemMessage("x"), 1);
    EXPECT_EQ(g_ShowChatLine("y"), 1);
    EXPECT_EQ(g_ShowSystemMessageF("%d", 1), 1);
}

}  // namespace

// The chat: channel definitions and their send limits, subscription names
// from format templates, binding, opening and leaving, the flood queue with
// its delays and its byte bound, the four packets, the path of a typed line
// to each channel and to a player (game-master guard, chat filter, add-in
// veto), faces typed as shortcuts, emotes and their commands, and phrases
// saved as script lines that come back unchanged without running.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "context/KState.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/services_recording_windows.h"
#include "support/chat_world_shell.h"
#include "support/ui_harness.h"
#include "support/world_fake_shell.h"
#include "windows/KUiGameSpace.h"
#include "windows/chat/KChatChannels.h"
#include "windows/chat/KChatFaces.h"
#include "windows/chat/KChatSend.h"
#include "windows/chat/KUiEmoteTable.h"
#include "windows/chat/KUiChatStatus.h"
#include "windows/chat/KUiFaceSelector.h"

namespace {

using Bytes = std::vector<uint8_t>;

using ChatShell = ChatWorldShell;

// Four channels: a team channel (one message waits, 3 s apart), the
// plain chat of kind 4, the game masters' channel and a world channel
// with short names that may never be closed.
constexpr const char* kMsgPad =
    "[Channels]\nChannel0=Team\nChannel1=Near\nChannel2=GM\nChannel3=World\nDefaultChannel=Near\n"
    "[Team]\nFormatName=Team<Team#>\nMenuText=T\nDeactivateMenuText=t\nSendMsgInterval=3000\nSendMsgNum=0\n"
    "[Near]\nFormatName=Near\\S\nMenuText=N\nSendMsgNum=9\n"
    "[GM]\nFormatName=GM\nMenuText=G\n"
    "[World]\nFormatName=World\nMenuText=W\nNeverClose=1\nShortName0=w\nShortName3=Wo\nSendMsgNum=9\n";

// Copies n bytes by count, not up to a zero byte, so a text is compared at the length the packet
// states. There is no bounds check: from + n must lie inside p.
std::string Text(const Bytes& p, size_t from, size_t n) {
    return std::string(reinterpret_cast<const char*>(p.data()) + from, n);
}
// Reads two bytes, low byte first: 36, 0 gives 36 and 0, 1 gives 256. Both at and at + 1 must be
// inside the packet.
uint32_t U16(const Bytes& p, size_t at) { return p[at] | (p[at + 1] << 8); }
// Joins two U16 reads. The upper half is already a uint32_t when it is shifted by 16, so four
// bytes of 255 give 0xFFFFFFFF without passing through a negative int.
uint32_t U32(const Bytes& p, size_t at) { return U16(p, at) | (U16(p, at + 2) << 16); }

// Holds one set of channels built from kMsgPad, a fake core that records packets, and a bar state
// without a real window. Tests type or queue a line, drain the queues and then read shell.packets,
// texts and bar. Binding is left to each test, as some check the state before it.
struct ChatTest : ::testing::Test {
    ChatTest() {
        // The application is handed a pointer to a member of this fixture. The destructor body
        // sets it back to null before the members are destroyed, so no later test can reach a dead
        // shell.
        App().SetCore(&shell);
        shell.inTeam = 1;
        // This value fills the <Team#> tag, so the definition "Team<Team#>" expands to "Team42",
        // the name that BindAll has to use. inTeam must be set as well, or the team channel is not
        // asked for.
        shell.teamInfo[3] = 42;
        ui.WriteFile("\\ui\\MsgPad.ini", kMsgPad);
        KHeldIni ini(g_OpenIniFile("\\ui\\MsgPad.ini", 0, 0));
        channels.LoadDefinitions(ini.Get());
        // Stands in for the message pad: each system text is kept in texts, in order of arrival.
        // The length argument is ignored, so the text is read up to its zero byte.
        windows.OnCall("KUiMsgPad", "ShowSystemText", [this](intptr_t text, intptr_t) {
            texts.emplace_back(reinterpret_cast<const char*>(text));
            return 1;
        });
        // The filter answers 0 to refuse a line and 1 to let it pass. Tests that need a refusal
        // put "badword" somewhere in the line.
        bar.checkText = [](const char* text) { return std::strstr(text, "badword") ? 0 : 1; };
        ui.Advance(100000);
    }
    ~ChatTest() override { App().SetCore(nullptr); }

    // Binds every channel as the server would: ids 10, 11, 12, 13.
    void BindAll() {
        // The names must equal the expanded format names, or nothing is bound. The order fixes the
        // entry indexes 0 to 3, which here match the definition order and are used directly, as in
        // GetEntry(3) for World. The last argument is the cost kind that later appears in the
        // channel packet. Binding sends open packets, so these are cleared to let tests count from
        // zero.
        channels.AddChannel("Team42", 10, 1);
        channels.AddChannel("Near\\S", 11, 2);
        channels.AddChannel("GM", 12, 3);
        channels.AddChannel("World", 13, 4);
        shell.packets.clear();
    }
    // The channel packets sent, as (id, text).
    std::vector<std::pair<int, std::string>> ChannelLines() const {
        std::vector<std::pair<int, std::string>> out;
        for (const Bytes& p : shell.packets)
            if (p.size() >= 18 && p[0] == 251 && p[3] == 34)
                out.emplace_back(static_cast<int>(U32(p, 11)), Text(p, 18, U16(p, 16)));
        return out;
    }
    // Sends a line as if it had been typed and drains once at the current time. A line that still
    // has to wait for its channel's interval therefore stays queued and is missing from
    // ChannelLines. The input is replaced first, so whatever an earlier refused line left there
    // does not matter.
    void Type(const std::string& line, bool control = false) {
        bar.input = line;
        ChatSendInput(channels, bar, control);
        channels.DrainQueues();
    }

    UiHarness ui;
    ChatShell shell;
    RecordingWindowSet windows{{"KUiMsgPad", "KUiPlayerBar"}};
    KChatChannels channels;
    KChatBarState bar;
    std::vector<std::string> texts;
};

TEST_F(ChatTest, DefinitionsReadCapacitiesAndTheDefaultChannel) {
    ASSERT_EQ(channels.GetDefinitionCount(), 4);
    // DefaultChannel gives a section name, and the answer is its position in the channel list:
    // Near is Channel1, so 1.
    EXPECT_EQ(channels.GetDefaultChannel(), 1);
    EXPECT_STREQ(channels.GetDefinition(0)->closedMenuText, "t");
    EXPECT_STREQ(channels.GetDefinition(1)->closedMenuText, "N") << "defaults to the menu text";

    // From 0 to 9 the capacity is the number plus one, so 0 lets one message wait and 9 lets ten.
    // 20 is held at ten. Of the negative values, -1 gives one like 0, while -5 gives ten.
    const std::pair<const char*, int> capacities[] = {{"0", 1}, {"9", 10}, {"20", 10}, {"-1", 1}, {"-5", 10}};
    for (const auto& [num, capacity] : capacities) {
        ui.WriteFile("\\ui\\one.ini", std::string("[Channels]\nChannel0=A\n[A]\nSendMsgNum=") + num + "\n");
        KHeldIni ini(g_OpenIniFile("\\ui\\one.ini", 0, 0));
        // A new object for each number, so the count of one definition and the capacity come from
        // this pass alone.
        KChatChannels one;
        one.LoadDefinitions(ini.Get());
        ASSERT_EQ(one.GetDefinitionCount(), 1);
        EXPECT_EQ(one.GetDefinition(0)->sendCapacity, capacity) << num;
    }
}

// Covers the rules of the template: tag names match in any case, and a tag that is unknown,
// unclosed or without a value fails the whole name. In "x<team#>y>z" the tag becomes 42 and the
// stray '>' is dropped, which leaves "x42yz". The tong value is not set here, so "T<Tong#>" fails.
TEST(ChatFormatName, TagsExpandOrTheChannelIsNotAskedFor) {
    KChatTagValues values;
    values.team = "42";
    values.faction = "3";
    struct Case {
        const char* format;
        bool ok;
        const char* out;
    } cases[] = {
        {"Team<Team#>", true, "Team42"},   {"x<team#>y>z", true, "x42yz"}, {"F<Faction#>", true, "F3"},
        {"T<Tong#>", false, ""},           {"<Unknown>", false, ""},       {"<\\S>", false, ""},
        {"Open<Team#", false, ""},         {"Plain", true, "Plain"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(KChatChannels::ExpandFormatName(c.format, values, &out), c.ok) << c.format;
        // The output is compared after a success only; what it holds after a failure is not part
        // of the contract tested here.
        if (c.ok) EXPECT_EQ(out, c.out) << c.format;
    }
}

TEST_F(ChatTest, SubscribingBindingOpeningAndLeaving) {
    channels.SubscribeAllChannels();
    ASSERT_EQ(shell.packets.size(), 4u);
    // The length in bytes 1 and 2 leaves out the first byte: 37 bytes give 36. The name starts at
    // byte 5 and is read up to its zero byte, in a field that runs to the packet's end: 37 - 5 =
    // 32 bytes.
    const Bytes& sub = shell.packets[0];
    ASSERT_EQ(sub.size(), 37u);
    EXPECT_EQ(sub[0], 250);
    EXPECT_EQ(U16(sub, 1), 36u);
    EXPECT_EQ(sub[3], 5);
    EXPECT_EQ(sub[4], 33);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sub.data()) + 5), "Team42");

    shell.packets.clear();
    channels.AddChannel("Team42", 10, 1);
    channels.AddChannel("Nobody", 99, 1);  // no definition gives this name
    channels.AddChannel("Near\\S", -1, 1);    // id -1 binds nothing
    channels.AddChannel("Near\\S", 11, 2);
    channels.AddChannel("Near\\S", 11, 7);  // known id: kept as it was
    ASSERT_EQ(channels.GetChannelCount(), 2);
    EXPECT_EQ(channels.GetChannelCostKind(11), 2);
    EXPECT_EQ(channels.GetChannelCostKind(99), 255);
    // Five calls give three packets: one for Team42 and two for id 11. Binding a known id again
    // still sends an open packet, although the entry keeps its cost kind 2 and the count stays at
    // two. The unknown name and the id -1 send nothing.
    ASSERT_EQ(shell.packets.size(), 3u) << "an open packet for each binding of a known name";
    const Bytes& open = shell.packets[0];
    // After the header come the channel id in four bytes, low byte first (10, 0, 0, 0), and then
    // the open flag at byte 9. Closing a channel sends the same packet with that flag at 0.
    EXPECT_EQ(open, (Bytes{250, 12, 0, 5, 36, 10, 0, 0, 0, 1, 0, 0, 0}));
    // The first argument is the entry's index, not its id, and the second is the kind: 0 for the
    // team channel, 4 for the plain chat.
    EXPECT_TRUE(channels.IsChannelOfKind(0, 0));
    EXPECT_TRUE(channels.IsChannelOfKind(1, 4));

    shell.packets.clear();
    channels.SubscribeAllChannels();
    // Four definitions less the two bound ones leave GM and World.
    EXPECT_EQ(shell.packets.size(), 2u) << "bound channels are not asked for again";

    channels.AddChannel("World", 13, 4);
    // World was bound third, so its index is 2 here, not the 3 it has after BindAll. NeverClose
    // makes the call answer 0.
    EXPECT_EQ(channels.SetChannelOpen(2, 0), 0) << "never close";
    EXPECT_EQ(channels.SetChannelOpen(0, 1), 1);
    EXPECT_TRUE(texts.empty()) << "already open: nothing happens";
    shell.packets.clear();
    // This time the state really changes, so there is a text, which starts with the team's
    // DeactivateMenuText "t", and a packet to the server.
    EXPECT_EQ(channels.SetChannelOpen(0, 0), 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(0, 2), "t ");
    EXPECT_EQ(shell.packets.at(0)[9], 0);

    channels.RemoveChannelOfKind(0);
    EXPECT_EQ(channels.GetChannelCount(), 2);
    // Removing the team entry moves Near from index 1 to 0. An index kept across a removal names
    // another channel; the id stays the same.
    EXPECT_EQ(channels.GetChannelId(0), 11) << "the entries behind move down";
    channels.ClearChannels();
    EXPECT_EQ(channels.GetChannelCount(), 0);
}

// Out of a team the world answers 0 (whatever its record holds): no team
// channel is asked for, least of all "Team0".
TEST_F(ChatTest, NoTeamChannelWithoutATeam) {
    shell.inTeam = 0;
    // Both ids lead to the same result, which shows that the answer about being in a team decides
    // and not the id in the record.
    for (const int32_t id : {0, -1}) {
        shell.teamInfo[3] = id;
        shell.packets.clear();
        channels.SubscribeAllChannels();
        // The other three definitions have no tag to fill, so they are still asked for.
        ASSERT_EQ(shell.packets.size(), 3u) << id;
        for (const Bytes& p : shell.packets)
            EXPECT_NE(std::string(reinterpret_cast<const char*>(p.data()) + 5).substr(0, 4), "Team") << id;
    }
}

// Follows one channel through its 3,000 ms interval and then fills two others up to their limits,
// first by number of messages and then by bytes. The steps share the clock and the packet list, so
// moving one changes the counts expected after it.
TEST_F(ChatTest, TheFloodQueueDelaysAndRefuses) {
    BindAll();
    // A first message right after binding goes out in the same frame.
    channels.SendChannelMessage(10, "one", 3);
    EXPECT_TRUE(texts.empty());
    channels.DrainQueues();
    ASSERT_EQ(ChannelLines().size(), 1u);

    // One second of the three has passed since "one" went out, so "two" has 3,000 - 1,000 = 2,000
    // ms to wait, and the player is told 2.
    ui.Advance(1000);
    channels.SendChannelMessage(10, "two", 3);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(" 2 "), std::string::npos) << "waits 2 s";
    // Capacity 1: a third message is refused while the second waits.
    channels.SendChannelMessage(10, "three", 5);
    ASSERT_EQ(texts.size(), 2u);
    // A search backwards that may start at position 0 alone, so a result of 0 means that the text
    // begins with these letters.
    EXPECT_EQ(texts[1].rfind("Thi", 0), 0u);

    // 1,000 + 1,999 = 2,999 ms after the first message, one short of the interval, so nothing may
    // leave. The next millisecond releases the line.
    ui.Advance(1999);
    channels.DrainQueues();
    EXPECT_EQ(ChannelLines().size(), 1u);
    ui.Advance(1);
    channels.DrainQueues();
    ASSERT_EQ(ChannelLines().size(), 2u);
    EXPECT_EQ(ChannelLines()[1], (std::pair<int, std::string>{10, "two"}));

    // Near: 10 may wait; with interval 0 none is delayed, the next waits
    // behind none, and the cost check drops a message it refuses.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(channels.QueueChannelMessage(11, "x", 1), 0);
    // SendMsgNum=9 gives a capacity of ten, so the eleventh message is refused with -1. An
    // accepted one answers its delay, which is 0 on this channel.
    EXPECT_EQ(channels.QueueChannelMessage(11, "x", 1), -1);
    // The cost is checked when the queue is drained, not when a message is queued. The ten waiting
    // ones are taken out without being sent: the count of lines stays at two and the queue ends
    // empty.
    shell.costRefused = 1;
    channels.DrainQueues();
    EXPECT_EQ(ChannelLines().size(), 2u);
    EXPECT_EQ(channels.GetEntry(1)->queue.size(), 0u);
    shell.costRefused = 0;

    // Records past the 10,240-byte buffer are refused like a full queue.
    const std::string big(kChatMessageMax, 'b');
    int queued = 0;
    while (channels.QueueChannelMessage(13, big.data(), kChatMessageMax) >= 0) ++queued;
    // Each record takes its text plus 8 bytes, and the division drops a last record that would fit
    // only in part. World lets ten messages wait, so if a smaller kChatMessageMax let more than
    // ten records fit, the capacity would end the loop first and this count would no longer hold.
    EXPECT_EQ(queued, kChatQueueBytes / (kChatMessageMax + 8));
    EXPECT_LE(channels.GetEntry(3)->queueUsed, kChatQueueBytes);
    // An empty text and an id that no entry has get the same -1 as a full queue.
    EXPECT_EQ(channels.QueueChannelMessage(13, "", 0), -1);
    EXPECT_EQ(channels.QueueChannelMessage(77, "x", 1), -1);
}

// Six lines are typed and four go out. After '&' the word must be a definition's section name or
// one of its short names, not the expanded format name: "&Team" works and "&Team42" does not.
// ShortName3 is found although ShortName1 and ShortName2 are absent, so a gap does not end the
// list.
TEST_F(ChatTest, TypedLinesGoToEachChannelAndToPlayers) {
    BindAll();
    Type("hello near");                // kind 4 by default
    Type("&Team42 ignored");           // not a definition name
    Type("&team x");                   // not a short name either: kept
    Type("&wo to the world");          // ShortName3, any case
    Type("&GM ?gm tp", true);          // the GM prefix on the GM channel
    Type("&Team go go");               // the team channel by name
    const auto lines = ChannelLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (std::pair<int, std::string>{11, "hello near"}));
    EXPECT_EQ(lines[1], (std::pair<int, std::string>{13, "to the world"}));
    EXPECT_EQ(lines[2], (std::pair<int, std::string>{12, "?gm tp"}));
    EXPECT_EQ(lines[3], (std::pair<int, std::string>{10, "go go"}));
    EXPECT_EQ(bar.current, 0) << "the channel used becomes current";

    // The first packet, for "hello near": 18 header bytes and 10 of text, 28 in all. The length at
    // byte 1 leaves out the first byte (27), and the one at byte 4 counts from its own position
    // (24).
    const Bytes& p = shell.packets[0];
    EXPECT_EQ(p[0], 251);
    EXPECT_EQ(U16(p, 1), 10u + 17);
    EXPECT_EQ(U16(p, 4), 10u + 14);
    EXPECT_EQ(U32(p, 6), 0xFFFFFFFFu);
    EXPECT_EQ(p[10], 1);
    EXPECT_EQ(p[15], 2) << "the cost kind of the channel";

    // A private line, then the partner is current and prefilled.
    shell.packets.clear();
    Type("/Bob hi there");
    ASSERT_EQ(shell.packets.size(), 1u);
    const Bytes& w = shell.packets[0];
    EXPECT_EQ(w[3], 33);
    // A private packet has 44 header bytes: 8 of text make 52, less the first byte 51. The
    // partner's name starts at byte 10 and the text length is at byte 42.
    EXPECT_EQ(U16(w, 1), 8u + 43);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data()) + 10), "Bob");
    EXPECT_EQ(Text(w, 44, U16(w, 42)), "hi there");
    // Partners are numbered behind the channels, so the first one has the index that equals the
    // channel count, here 4.
    EXPECT_EQ(bar.current, channels.GetChannelCount());
    EXPECT_EQ(bar.input, "/Bob ");
    // A partner's name after '&' names no channel: nothing goes, the input stays.
    shell.packets.clear();
    Type("&Bob hey");
    EXPECT_TRUE(shell.packets.empty());
    EXPECT_EQ(bar.input, "&Bob hey");
}

// A line of the game's text as it goes to the server: nothing added after a
// toned letter of TCVN3 and a face found right after one; GBK lines keep a
// double-byte character whole, a lead byte at the end with a space.
TEST_F(ChatTest, TypedLinesInEitherCodePage) {
    // The face selector has to be registered before UiCall can reach its table functions.
    UiRegisterListedWindows();
    ui.WriteFile("\\Ui\\FaceDetail.ini", "[List]\nCount=1\n[Face1]\nText=:)\nTip=smile\n");
    UiCall<UIOP(KUiFaceSelector, LoadFaceTable)>();
    BindAll();
    // The literals in this source are UTF-8. Converting them first gives the single-byte letters
    // the game uses, so that the comparison is made on the bytes that are sent.
    auto tcvn = [](const char* utf8) { return plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3); };
    const struct {
        plat::CodePage cp;
        std::string typed, sent;
    } cases[] = {
        {plat::CodePage::Tcvn3, tcvn("Việt nhé"), tcvn("Việt nhé")},
        {plat::CodePage::Tcvn3, tcvn("vui quá:)"), tcvn("vui quá") + "<pic=0>"},
        {plat::CodePage::Tcvn3, tcvn("chào<c=red>bạn"), tcvn("chàobạn")},
        {plat::CodePage::Gbk, "ab\xC4:)", "ab\xC4:)"},
        {plat::CodePage::Gbk, "ab\xC4", "ab\xC4 "},
    };
    for (const auto& c : cases) {
        // The same bytes are read differently in each code page, so it is set before the line is
        // typed. In GBK the byte \xC4 takes the ':' as its second half, which leaves a lone ')'
        // and no face. The plain chat has no interval, so the lines follow each other without
        // waiting.
        ui.system.codePage = c.cp;
        shell.packets.clear();
        Type(c.typed);
        const auto lines = ChannelLines();
        ASSERT_EQ(lines.size(), 1u) << c.typed;
        EXPECT_EQ(lines[0].second, c.sent) << c.typed;
    }
    // The face table is shared by the whole program and not tied to this fixture, so it is emptied
    // for the tests that follow.
    UiCall<UIOP(KUiFaceSelector, FreeFaceTable)>();
}

TEST_F(ChatTest, GuardsFilterAndVeto) {
    BindAll();
    // The GM prefix off the GM channel is dropped and the input cleared;
    // as a private message it goes.
    Type("?GM kick", true);
    EXPECT_TRUE(bar.input.empty());
    // The same prefix typed to a player is not stopped: one packet goes out, and it is not a
    // channel line.
    Type("/Bob ?GM kick");
    channels.DrainQueues();
    EXPECT_TRUE(ChannelLines().empty());
    EXPECT_EQ(shell.packets.size(), 1u);

    // The chat filter refuses: a text, the input kept, nothing sent.
    shell.packets.clear();
    Type("some badword here");
    channels.DrainQueues();
    EXPECT_TRUE(shell.packets.empty());
    EXPECT_EQ(bar.input, "some badword here");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Xin vui", 0), 0u);
    // The filter can be asked directly: 0 stops the message and 1 lets it go. It belongs to the
    // bar, so with a null bar the same words pass.
    EXPECT_EQ(ChatSendEvent(&bar, "a badword", 9, "Bob", -1), 0);
    EXPECT_EQ(ChatSendEvent(&bar, "fine", 4, "Bob", -1), 1);
    EXPECT_EQ(ChatSendEvent(nullptr, "a badword", 9, "Bob", -1), 1) << "without a chat bar";

    // An add-in that answers 0 stops the line; the input stays.
    static std::vector<std::string> events;
    // The sink is a lambda without captures and needs a static list to write to. A static keeps
    // its contents when the test is repeated in one process, so it is emptied first.
    events.clear();
    App().UiContext().RegisterEvent("Chat", 7);
    App().UiContext().SetEventSink([](intptr_t, const char* line) {
        events.emplace_back(line);
        return 0;
    });
    Type("vetoed");
    channels.DrainQueues();
    EXPECT_TRUE(shell.packets.empty());
    EXPECT_EQ(bar.input, "vetoed");
    ASSERT_EQ(events.size(), 1u);
    // An add-in receives the line as a script call with the channel's name and the typed text as
    // quoted strings.
    EXPECT_EQ(events[0], "Chat(\"Near\", \"vetoed\")");
    // The sink and connection 7 belong to the application and outlive the fixture. Left in place,
    // the sink would go on answering 0 and stop lines typed in later tests.
    App().UiContext().SetEventSink(nullptr);
    App().UiContext().ForgetConnection(7);
}

TEST_F(ChatTest, RecentPartnersKeepTheNewestTen) {
    BindAll();
    // Partner positions are counted from here: position i in bar.recent is index base + i, from 4
    // to 13 with four channels and ten partners.
    const int base = channels.GetChannelCount();
    EXPECT_EQ(ChatAddRecentPlayer(channels, bar, ""), -1);
    EXPECT_EQ(ChatAddRecentPlayer(channels, bar, "World"), 3) << "a channel name gives the channel";
    for (int i = 0; i < kChatRecentMax; ++i)
        EXPECT_EQ(ChatAddRecentPlayer(channels, bar, ("p" + std::to_string(i)).c_str()), base + i);
    EXPECT_EQ(ChatAddRecentPlayer(channels, bar, "p4"), base + 4) << "already a partner";
    // The list is full, so p0 falls out, the others move down by one and the new name takes the
    // last place. A partner's index is therefore not stable: p4 was at base + 4 and is now at base
    // + 3.
    EXPECT_EQ(ChatAddRecentPlayer(channels, bar, "new"), base + kChatRecentMax - 1);
    EXPECT_STREQ(bar.recent[0], "p1") << "the oldest went";
}

TEST(ChatEventLine, TextsStayQuotedData) {
    // The text tries to close its own string and call another function. Quotes, backslashes and
    // line feeds become a backslash with three decimal digits (34, 92 and 10), so no quote from
    // the text can end the string in the script. The channel name goes through the same step.
    const std::string line = ChatEventLine(false, "N\"ear", "a\") Exit() (\"\\\n");
    EXPECT_EQ(line, "Chat(\"N\\034ear\", \"a\\034) Exit() (\\034\\092\\010\")");
    EXPECT_EQ(ChatEventLine(true, "Bob", "x").rfind("Say(", 0), 0u);
    EXPECT_EQ(ChatEventLine(false, "Near", std::string(1100, 'a')), "") << "over 1,023 bytes";
}

TEST(ChatFaces, ShortcutsBecomePictureTags) {
    UiHarness ui;
    ui.WriteFile("\\Ui\\FaceDetail.ini",
                 "[List]\nCount=3\n[Face1]\nText=:)\nTip=smile\n[Face2]\nText=:))\nTip=laugh\n[Face3]\nText=\n");
    UiRegisterListedWindows();
    UiCall<UIOP(KUiFaceSelector, LoadFaceTable)>();
    // The third face has an empty text but still counts, so the face numbers keep in step with the
    // file.
    ASSERT_EQ(ChatFaces().size(), 3u);
    const plat::CodePage gbk = plat::CodePage::Gbk, vn = plat::CodePage::Tcvn3;
    auto tcvn = [](const char* utf8) { return plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3); };
    // Tags count faces from 0, so Face1 gives <pic=0>. The line of three spaces checks that the
    // empty shortcut of the third face matches nowhere. A tab is dropped, while a CR LF pair and a
    // lone CR each become one LF.
    const struct {
        plat::CodePage cp;
        std::string in, out;
    } cases[] = {
        {gbk, "hi :)", "hi <pic=0>"},
        {vn, "hi :)", "hi <pic=0>"},
        {gbk, ":))", "<pic=0>)"},  // the first face in table order wins
        {gbk, "   ", "   "},
        {gbk, "a\tb", "ab"},
        {vn, "a\r\nb\rc", "a\nb\nc"},
        {gbk, std::string("\xC4\x3A)"), std::string("\xC4\x3A)")},  // a double-byte pair is kept whole
        {gbk, std::string("z\xC4"), std::string("z\xC4 ")},
        // A letter of TCVN3 is one byte: a shortcut right after it is a face,
        // and nothing is added after the last one.
        {vn, tcvn("vui quá:)"), tcvn("vui quá") + "<pic=0>"},
        {vn, tcvn("Việt nhé"), tcvn("Việt nhé")},
        {vn, tcvn("ố\r\nà"), tcvn("ố\nà")},
    };
    for (const auto& c : cases) {
        char buffer[64];
        const int n = ChatFaces_Convert(buffer, sizeof(buffer), c.in.data(), static_cast<int>(c.in.size()), c.cp);
        // The result is taken by the returned length, so the check does not depend on a closing
        // zero byte.
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.out) << c.in;
    }
    char small[9];
    // Each tag needs 7 bytes, so the two would take 14 where 9 are available. The second is left
    // out whole and not cut, as half a tag would be sent as letters.
    EXPECT_EQ(ChatFaces_Convert(small, sizeof(small), ":):)", 4, vn), 7) << "a tag that does not fit is left out";
    UiCall<UIOP(KUiFaceSelector, FreeFaceTable)>();
    EXPECT_TRUE(ChatFaces().empty());
}

// $N stands for the speaker and $n for the target. Indexes run over the menu emotes first and then
// the phrases: Hug is 0, Wave 1 and Bow 2.
constexpr const char* kEmoteIni =
    "[Main]\nMyNameColor=1,2,3\nTargetColor=4,5,6\n"
    "[Menu]\nCount=2\n0_Name=Hug\n0_String=$N hugs $n\n0_StringOnlyMe=$N hugs self\n0_Command=hug\n"
    "1_Name=Wave\n1_String=$N waves $N\n1_Command=wave\n"
    "[Phrase]\nCount=1\n0_Name=Bow\n0_String=$N bows\n0_Command=bow\n";

// The emote table and the command script are static, so both are reset before and after each test.
// Init must come before Load, as it empties the table again in the destructor.
struct EmoteTest : ::testing::Test {
    EmoteTest() {
        Shortcut_ClearAll();
        UiRegisterListedWindows();
        ui.WriteFile("\\Ui\\Emote.ini", kEmoteIni);
        KUiEmoteTable::Init();
        UiCall<UIOP(KUiEmoteTable, Load)>();
    }
    ~EmoteTest() override {
        Shortcut_ClearAll();
        KUiEmoteTable::Init();
    }
    UiHarness ui;
};

TEST_F(EmoteTest, EmotesLoadAndFormatWithColouredNames) {
    // True counts the menu emotes and false the phrases; an index covers both groups.
    EXPECT_EQ(KUiEmoteTable::GetEmoteCount(true), 2);
    EXPECT_EQ(KUiEmoteTable::GetEmoteCount(false), 1);
    char name[8] = {};
    EXPECT_EQ(KUiEmoteTable::GetEmoteName(1, name, sizeof(name)), 4);
    EXPECT_EQ(std::string(name, 4), "Wave");
    char tiny[2] = {'x', 'x'};
    // "Wave" does not fit in two bytes: the answer is 0 and the buffer becomes an empty string,
    // not a cut name.
    EXPECT_EQ(KUiEmoteTable::GetEmoteName(1, tiny, sizeof(tiny)), 0);
    EXPECT_EQ(tiny[0], '\0');

    char text[128];
    const int n = KUiEmoteTable::GetEmoteText(1, text, sizeof(text), false);
    char out[256];
    const int m = KUiEmoteTable::FormatEmote(text, n, "Ann", "Bob", out, sizeof(out));
    // A coloured name is the byte 2, three colour bytes, the name and the byte 3. The name stands
    // in a literal of its own because a hex escape takes every hex digit that follows it:
    // "\x03Ann" would read the A as part of the number.
    const std::string ann = std::string("\x02\x01\x02\x03", 4) + "Ann\x03";
    EXPECT_EQ(std::string(out, static_cast<size_t>(m)), "\t" + ann + " waves " + ann);
    const int o = KUiEmoteTable::GetEmoteText(0, text, sizeof(text), false);
    const int p = KUiEmoteTable::FormatEmote(text, o, "Ann", "", out, sizeof(out));
    // An empty target still gets its colour run with nothing inside: 2, the colour 4, 5, 6 and the
    // closing 3, five bytes.
    EXPECT_EQ(std::string(out, static_cast<size_t>(p)), "\t" + ann + " hugs " + std::string("\x02\x04\x05\x06\x03", 5));
    EXPECT_EQ(KUiEmoteTable::FormatEmote(text, o, "Ann", "Bob", out, 8), -1) << "never past the buffer";
}

TEST_F(EmoteTest, EmoteCommandsRunSayEmoteAndSetEmoteReplaces) {
    RecordingWindowSet windows{{"KUiGameSpace", "KUiChatBar"}};
    windows.OnCall("KUiChatBar", "GetRecentPlayerName", [](intptr_t out, intptr_t) {
        std::strcpy(reinterpret_cast<char*>(out), "Bob");
        return 1;
    });
    windows.OnCall("KUiChatBar", "GetCurrentChannelName", [](intptr_t out, intptr_t) {
        std::strcpy(reinterpret_cast<char*>(out), "Near");
        return 1;
    });
    std::vector<std::string> said;
    windows.OnCall("KUiGameSpace", "SayEmote", [&said](intptr_t a, intptr_t index) {
        const auto* args = reinterpret_cast<const KUiTextArgs*>(a);
        // Records what the command passes on: the recent partner as the target, the current
        // channel's name and the emote's index.
        said.push_back(std::string(args->a[0]) + "|" + args->a[1] + "|" + std::to_string(index));
        return 1;
    });
    EXPECT_EQ(RouteChatCommand("/bow"), 0) << "no alias before ConvertEmotes";
    // Registers the Command words of the loaded emotes as chat commands. Until this has run,
    // "/bow" finds no alias and the answer is 0.
    RunUiScript("ConvertEmotes()");
    RouteChatCommand("/wave");
    RouteChatCommand("/bow");
    EXPECT_EQ(said, (std::vector<std::string>{"Bob|Near|1", "Bob|Near|2"}));

    KUiTextArgs args{{"bow", "Curtsy", "$N curtsies", "me"}};
    // With -1 as the index the emote is looked up by the command in the first argument. "bow"
    // finds index 2, whose text is then replaced.
    EXPECT_EQ(UiCall<UIOP(KUiEmoteTable, SetEmote)>(&args, -1), 1);
    char text[128];
    EXPECT_EQ(std::string(text, KUiEmoteTable::GetEmoteText(2, text, sizeof(text), false)), "$N curtsies");
    KUiTextArgs unknown{{"nope", "x", "y", "z"}};
    EXPECT_EQ(UiCall<UIOP(KUiEmoteTable, SetEmote)>(&unknown, -1), -1);
    // The table holds indexes 0 to 2, so 3 is one past the end and is refused.
    EXPECT_EQ(UiCall<UIOP(KUiEmoteTable, SetEmote)>(&unknown, 3), -1);
}

TEST_F(EmoteTest, PhrasesSaveAsScriptLinesAndComeBackUnchanged) {
    // Holds what could break a quoted script line: quotes, a backslash, control bytes, a line
    // feed, and an attempt to end the call and start a second SetPhrase for slot 9. It must stay
    // within the 64-byte limit, or the slot would be emptied and the test would prove nothing.
    const std::string nasty = "say \"hi\"\\ \x01\x1f\x7f\n\"); SetPhrase(9, \"pwned\") --";
    ASSERT_LE(nasty.size(), 64u);
    KUiEmoteTable::SetPhrase(2, "x", 1);
    UiCall<UIOP(KUiEmoteTable, SetPhrase)>(3, nasty.c_str());
    const std::string exact(64, 'e');
    EXPECT_EQ(KUiEmoteTable::SetPhrase(4, exact.data(), 64), 64);
    EXPECT_EQ(KUiEmoteTable::SetPhrase(5, "x", 1), 1);
    // 64 bytes are the most a phrase may have. With 65 the answer is 0 and the "x" stored just
    // before is lost, which is why slot 5 is still empty after loading.
    EXPECT_EQ(KUiEmoteTable::SetPhrase(5, std::string(65, 'f').data(), 65), 0) << "too long empties it";

    IIniFile* ini = g_CreateIniFile();
    ASSERT_NE(ini, nullptr);
    Shortcut_Save(ini);
    ASSERT_TRUE(ini->Save("\\saved.ini"));
    // The pointer from g_CreateIniFile is plain, so it is released by hand; the file opened below
    // is released by its KHeldIni.
    ini->Release();

    Shortcut_ClearAll();
    char phrase[256] = {};
    EXPECT_EQ(KUiEmoteTable::GetPhrase(3, phrase), 0) << "cleared with the command script";
    KHeldIni back(g_OpenIniFile("\\saved.ini", 1, 0));
    ASSERT_TRUE(back);
    // Loading runs the saved lines as script, so a phrase whose text escaped its quotes would
    // execute here. Slot 9 shows whether that happened.
    EXPECT_EQ(Shortcut_LoadSaved(back.Get()), 1);
    EXPECT_EQ(std::string(phrase, KUiEmoteTable::GetPhrase(3, phrase)), nasty);
    EXPECT_EQ(std::string(phrase, KUiEmoteTable::GetPhrase(4, phrase)), exact);
    EXPECT_EQ(std::string(phrase, KUiEmoteTable::GetPhrase(2, phrase)), "x");
    EXPECT_EQ(KUiEmoteTable::GetPhrase(9, phrase), 0) << "nothing inside a phrase ran";
    EXPECT_EQ(KUiEmoteTable::GetPhrase(5, phrase), 0);
}

}  // namespace

namespace {

// Opens the grid over 130 faces, enough for three pages, with a probe as the owner that notes each
// answer. The destructor closes the grid before the face table is freed.
struct FaceSelectorTest : ::testing::Test {
    FaceSelectorTest() {
        UiRegisterListedWindows();
        std::string ini = "[List]\nCount=130\n";
        for (int n = 1; n <= 130; ++n) ini += "[Face" + std::to_string(n) + "]\nText=:" + std::to_string(n) + "\n";
        ui.WriteFile("\\Ui\\FaceDetail.ini", ini);
        UiCall<UIOP(KUiFaceSelector, LoadFaceTable)>();
        // The grid has 10 x 6 = 60 cells of 20 by 20. The two buttons lie over the last two: x =
        // 160 and y = 100 are column 8 and row 5, cell 58, and BtnMore covers cell 59.
        ui.WriteScheme<KUiFaceSelector>(
            "[Main]\nLeft=0\nTop=0\nWidth=1\nHeight=120\nColumnCount=10\nRow=6\nBtnWidth=20\nBtnHeight=20\n"
            "[BtnLess]\nLeft=160\nTop=100\nWidth=20\nHeight=20\n[BtnMore]\nLeft=180\nTop=100\nWidth=20\nHeight=20\n");
        // Writes an answer as the id given to Popup, a colon and the face's shortcut. The
        // shortcuts begin with a colon themselves, so face ":13" for id 7 reads "7::13".
        owner.handler = [this](uint32_t m, WPARAM w, LPARAM l) {
            if (m == WND_NOTIFY_RESULT) answers.push_back(std::to_string(w) + ":" + WndTextOf(l));
            return 1;
        };
        grid = KUiFaceSelector::Popup(&owner, 7, -1, -1);
        ui.NameControls(*grid);
    }
    ~FaceSelectorTest() override {
        KUiFaceSelector::CloseWindow(true);
        UiCall<UIOP(KUiFaceSelector, FreeFaceTable)>();
    }
    UiHarness ui;
    UiProbe owner{ui.log, "owner"};
    std::vector<std::string> answers;
    KUiFaceSelector* grid = nullptr;
};

TEST_F(FaceSelectorTest, PagesKeepTwoCellsForTheButtons) {
    int w = 0, h = 0;
    grid->GetSize(&w, &h);
    // The scheme says Width=1, so the width comes from the cells: 20 x 10 = 200.
    EXPECT_EQ(w, 200) << "cell width x columns";
    ASSERT_TRUE(grid->Paging());
    // 60 cells less the two under the buttons leave 58 faces to a page, so the pages start at 0,
    // 58 and 116.
    const int firstFaces[] = {0, 58, 116};
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(grid->GetPage(), page);
        EXPECT_EQ(grid->FaceInCell(0), firstFaces[page]);
        EXPECT_EQ(grid->FaceInCell(58), -1);
        EXPECT_EQ(grid->m_Less.IsVisible(), page > 0);
        EXPECT_EQ(grid->m_More.IsVisible(), page < 2) << page;
        if (page < 2) ui.Click("BtnMore");
    }
    // The last page holds 130 - 116 = 14 faces: cell 13 shows face 129, the last one, and cell 14
    // is empty.
    EXPECT_EQ(grid->FaceInCell(13), 129);
    EXPECT_EQ(grid->FaceInCell(14), -1);
    ui.Click("BtnLess");
    EXPECT_EQ(grid->GetPage(), 1);
    EXPECT_TRUE(grid->IsVisible()) << "the page buttons do not close it";
}

TEST_F(FaceSelectorTest, AClickOnAFaceAnswersAndAClickOutsideOnlyHides) {
    ui.LButtonDown(45, 25);  // column 2, row 1: face 12
    // 45 / 20 is column 2 and 25 / 20 is row 1, so the cell is 1 x 10 + 2 = 12. Faces count from 0
    // and the sections from 1, so the shortcut is that of Face13.
    EXPECT_EQ(answers, (std::vector<std::string>{"7::13"}));
    EXPECT_FALSE(grid->IsVisible());

    KUiFaceSelector::Popup(&owner, 7, -1, -1);
    // The point lies outside the 200 by 120 grid: the window hides, and the owner's list still
    // holds the one earlier answer.
    ui.LButtonDown(500, 400);
    EXPECT_FALSE(grid->IsVisible());
    EXPECT_EQ(answers.size(), 1u);
}

}  // namespace

namespace {

// Drives the panel through its buttons and through notifications sent by hand, then opens and
// closes it by script. The first five names in buttons are the presence choices, in the order of
// m_Presence, so one index serves both.
TEST(ChatStatus, PresenceIsOneChoiceAndRepliesAreAddedPickedAndRemoved) {
    UiHarness ui;
    UiRegisterListedWindows();
    std::string scheme = "[Main]\nLeft=0\nTop=0\nWidth=300\nHeight=300\n";
    const char* buttons[] = {"OnLineBtn", "LeaveBtn", "BusyBtn", "AutoReplyBtn", "HideBtn",
                             "CloseBtn",  "AddMsg",   "RemoveMsg", "SetDefaultMsg"};
    for (int i = 0; i < 9; ++i)
        scheme += std::string("[") + buttons[i] + "]\nLeft=" + std::to_string(i * 30) + "\nTop=0\nWidth=28\nHeight=20\n";
    scheme += "[ReplyMsgEdit]\nLeft=0\nTop=30\nWidth=280\nHeight=20\nFont=12\n"
              "[MsgList]\nLeft=0\nTop=60\nWidth=260\nHeight=200\nFont=12\n"
              "[Scroll]\nLeft=270\nTop=60\nWidth=16\nHeight=200\n";
    ui.WriteScheme<KUiChatStatus>(scheme);
    ASSERT_EQ(UiOpen<UiWindowId::KUiChatStatus>(), 1);
    KUiChatStatus* w = KUiChatStatus::Existing();
    ASSERT_NE(w, nullptr);
    ui.NameControls(*w);

    for (int pick : {2, 4, 0}) {
        ui.Click(buttons[pick]);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(w->m_Presence[i].IsButtonChecked(), i == pick ? 1 : 0) << pick;
    }

    w->m_Edit.SetText("<color=red>back soon");
    // 13 is the code of the Return key: pressing it in the edit adds the reply just as the AddMsg
    // button does.
    w->WndProc(WND_NOTIFY_EDIT_KEY, WndToParam(&w->m_Edit), 13);
    w->m_Edit.SetText("second");
    ui.Click("AddMsg");
    w->m_Edit.SetText("");
    ui.Click("AddMsg");
    ASSERT_EQ(w->m_List.GetCount(), 2) << "an empty text adds nothing";
    char text[64] = {};
    w->m_List.GetOneMessage(0, text, sizeof(text), true);
    EXPECT_STREQ(text, "back soon") << "the markup was encoded";
    EXPECT_EQ(w->m_Edit.GetTextBuffer()[0], '\0');

    w->m_List.SetCurSel(1);
    // SetCurSel alone is followed by the notification a real click would cause; it copies the
    // reply into the edit. RemoveMsg then takes out the selected line.
    w->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&w->m_List), 1);
    EXPECT_STREQ(w->m_Edit.GetTextBuffer(), "second");
    ui.Click("RemoveMsg");
    EXPECT_EQ(w->m_List.GetCount(), 1);

    ui.Click("CloseBtn");
    // The panel is gone and not merely hidden, so w must not be used from here on; the loop below
    // asks Existing() again.
    EXPECT_EQ(KUiChatStatus::Existing(), nullptr);

    // The key script's "chatstatus" opens the panel afresh and closes it again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(RunUiScript("Open(\"chatstatus\")"), 1);
        ASSERT_NE(KUiChatStatus::GetIfVisible(), nullptr) << "round " << round;
        EXPECT_EQ(KUiChatStatus::Existing()->m_List.GetCount(), 0) << "a new panel";
        // The same command is a toggle: with the panel open it closes it, so each round starts
        // from nothing and the new panel has no replies.
        RunUiScript("Open(\"chatstatus\")");
        EXPECT_EQ(KUiChatStatus::Existing(), nullptr) << "round " << round;
    }
}

}  // namespace

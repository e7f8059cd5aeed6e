// The message pad and the chat bar: lines routed to the rooms by channel,
// private lines with their looks and hidden tails, system texts; a whisper
// typed and sent, partners chosen, the history browsed, links put into the
// input and sent as their tags, the room tabs, the channel menu's check
// zone, clicks on a line's sender and the side layout.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "context/KAppContext.h"
#include "core/IInlineCtrlData.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"
#include "support/chat_world_shell.h"
#include "ui/KPopupMenu.h"
#include "services/KChatRecords.h"
#include "windows/chat/KUiChatBar.h"
#include "windows/chat/KUiMsgPad.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Answers the map name of map 3 and an item's name and link values.
struct ChatShell : ChatWorldShell {
    int QueryData(int id, intptr_t a, intptr_t b) override {
        WorldFakeShell::QueryData(id, a, b);
        if (id == QRY_MAP_NAME) {
            if (b != 3) return 0;
            std::strcpy(reinterpret_cast<char*>(a), "Ba Lang");
            return 1;
        }
        if (id == QRY_ITEM_NAME && b) std::strcpy(reinterpret_cast<char*>(b), itemName.c_str());
        if (id == QRY_ITEM_FIELDS && b) {
            auto* data = reinterpret_cast<IInlineCtrlData*>(b);
            for (int i = 1; i <= 41; ++i) data->SetValue(i, i * itemSeed);
            data->SetValue(0, 99);  // the link's first value is always sent as 0
        }
        return 1;
    }
    std::string itemName = "Sword";
    int itemSeed = 1;
};

// Six definitions: index 0 the plain chat, 3 the default channel of system
// texts (never closed), 5 with other colours for the player's own side.
constexpr const char* kMsgPad =
    "[Main]\nLeft=0\nTop=300\nWidth=400\nHeight=120\nHScorllBar=1\nBottomToTop=1\nOneChild=1\n"
    "NameTextColor=1,2,3\nDockRight=802,390\nDockRightSize=256,500\n"
    "[MsgRoom1]\nLeft=0\nTop=120\nWidth=380\nHeight=0\nFont=12\n"
    "[MSNRoom]\nTextColorSelf=10,20,30\nTextColorFriend=40,50,60\nTextColorUnknown=70,80,90\n"
    "[Channels]\nChannel0=Near\nChannel1=Team\nChannel2=Faction\nChannel3=Sys\nChannel4=World\nChannel5=Tong\n"
    "DefaultChannel=Sys\nDefaultChannelSendName=System\n"
    "[Near]\nFormatName=Near\\S\nTextColor=255,255,255\nMenuText=N\n"
    "[Team]\nFormatName=Team\nMenuText=T\n"
    "[Faction]\nFormatName=Faction\nMenuText=F\n"
    "[Sys]\nFormatName=Sys\nMenuText=S\nNeverClose=1\nShortName0=sy\n"
    "[World]\nFormatName=World\nMenuText=W\nShortName0=w\n"
    "[Tong]\nFormatName=Tong\nMenuText=G\nTextColor=1,1,1\nTextColorOrther=9,9,9\n";

constexpr const char* kChatBar =
    "[Main]\nLeft=0\nTop=440\nWidth=400\nHeight=20\nDockRight=810,570\n"
    "[InputEdit]\nLeft=40\nTop=0\nWidth=200\nHeight=20\nType=2\n"
    "[BtnSystem]\nLeft=0\nTop=0\nWidth=36\nHeight=20\n"
    "[BtnFace]\nLeft=244\nTop=0\nWidth=16\nHeight=16\n"
    "[BtnTab_0]\nLeft=262\nTop=0\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnTab_1]\nLeft=280\nTop=0\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnTab_2]\nLeft=298\nTop=0\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnTab_3]\nLeft=316\nTop=0\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnTab_4]\nLeft=334\nTop=0\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnTab_5]\nLeft=352\nTop=0\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnFilter]\nLeft=370\nTop=0\nWidth=16\nHeight=16\nCheckBox=1\n";

uint32_t U16(const Bytes& p, size_t at) { return p[at] | (p[at + 1] << 8); }

struct ChatBarTest : ::testing::Test {
    ChatBarTest() {
        App().SetCore(&shell);
        windows.OnCall("KUiPlayerBar", "GetPlayerName", [](intptr_t out, intptr_t) {
            std::strcpy(reinterpret_cast<char*>(out), "Me");
            return 2;
        });
        windows.OnCall("KUiChatCentre", "IsKnownPlayer", [](intptr_t name, intptr_t) {
            return std::strcmp(reinterpret_cast<const char*>(name), "Lan") == 0 ? 1 : 0;
        });
        windows.OnCall("KSysMsgCentrePad", "AddMessage", [this](intptr_t text, intptr_t length) {
            systemPad.emplace_back(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
            return 1;
        });
        ui.WriteScheme<KUiMsgPad>(kMsgPad);
        ui.WriteScheme<KUiChatBar>(kChatBar);
        pad = ui.Open<KUiMsgPad>();
        bar = ui.Open<KUiChatBar>();
        bar->SetTextCheck([](const char* text) { return std::strstr(text, "badword") ? 0 : 1; });
        const char* names[] = {"Near\\S", "Team", "Faction", "Sys", "World", "Tong"};
        for (int i = 0; i < 6; ++i) pad->Channels().AddChannel(names[i], 10 + i, 0);
        ui.Paint();  // the first paint selects entry 0
        shell.packets.clear();
    }
    ~ChatBarTest() override {
        PopupMenu_Cancel();
        Shortcut_ClearAll();
        App().SetCore(nullptr);
    }

    std::vector<int> RoomSizes() const {
        std::vector<int> sizes;
        for (int r = 0; r < KUiMsgPad::kRoomCount; ++r) sizes.push_back(pad->Room(r).GetMessageCount());
        return sizes;
    }
    // The rooms that grew since `before`.
    std::vector<int> Grown(const std::vector<int>& before) const {
        std::vector<int> rooms;
        const std::vector<int> now = RoomSizes();
        for (int r = 0; r < KUiMsgPad::kRoomCount; ++r)
            if (now[r] > before[r]) rooms.push_back(r);
        return rooms;
    }
    // The text parts of a room's newest line after the sender's name.
    std::string NewestText(int room) const {
        const auto& m = pad->Room(room).GetMessages().back();
        std::string text;
        for (size_t i = 2; i < m.parts.size(); ++i) text += m.parts[i]->text;
        return text;
    }
    std::string NewestName(int room) const {
        const auto& m = pad->Room(room).GetMessages().back();
        return m.name;
    }
    std::string Input() const { return bar->m_Input.GetTextBuffer(); }
    void Enter(const std::string& line) {
        bar->m_Input.SetText(line.c_str());
        ui.Click("InputEdit");
        ui.KeyDown(VK_RETURN);
    }
    // The private packets sent, as "target: text".
    std::vector<std::string> Whispers() const {
        std::vector<std::string> out;
        for (const Bytes& p : shell.packets)
            if (p.size() >= 44 && p[0] == 251 && p[3] == 33)
                out.push_back(std::string(reinterpret_cast<const char*>(p.data()) + 10) + ": " +
                              std::string(reinterpret_cast<const char*>(p.data()) + 44, U16(p, 42)));
        return out;
    }

    UiHarness ui;
    ChatShell shell;
    // Every built window, then doubles for the ones the chat calls.
    struct Listed {
        Listed() { UiRegisterListedWindows(); }
    } listed;
    RecordingWindowSet windows{{"KUiPlayerBar", "KUiChatCentre", "KSysMsgCentrePad", "KUiGameSpace"}};
    KUiMsgPad* pad = nullptr;
    KUiChatBar* bar = nullptr;
    std::vector<std::string> systemPad;
};

TEST_F(ChatBarTest, LinesAreRoutedToTheRoomsOfTheirChannels) {
    const struct {
        int id;
        std::vector<int> rooms;
    } cases[] = {{10, {0}}, {11, {0, 1}}, {12, {0, 4}}, {13, {0, 6}}, {14, {0, 2}}, {15, {0, 5}}};
    for (const auto& c : cases) {
        const std::vector<int> before = RoomSizes();
        KChatLineRecord line{"Ann", "hello", 5};
        EXPECT_EQ(UiCall<UIOP(KUiMsgPad, AddChannelMessage)>(c.id, &line), c.id - 10);
        EXPECT_EQ(Grown(before), c.rooms) << "channel " << c.id;
        EXPECT_EQ(NewestName(0), "Ann:");
        EXPECT_EQ(NewestText(0), "hello");
    }
    // A closed channel shows nowhere, an unknown id and an empty sender neither.
    ASSERT_EQ(pad->Channels().SetChannelOpen(1, 0), 1);
    const std::vector<int> before = RoomSizes();
    KChatLineRecord line{"Ann", "hello", 5}, anonymous{"", "hello", 5};
    UiCall<UIOP(KUiMsgPad, AddChannelMessage)>(11, &line);
    EXPECT_EQ(UiCall<UIOP(KUiMsgPad, AddChannelMessage)>(99, &line), -1);
    UiCall<UIOP(KUiMsgPad, AddChannelMessage)>(10, &anonymous);
    EXPECT_TRUE(Grown(before).empty());

    // The line colour of the definition; on the sixth, the other colour for
    // a sender whose name id is the player's second territory value.
    EXPECT_EQ(pad->Room(0).GetMessages().front().parts[2]->color, 0xFFFFFFu);
    KUiRoleBasics basics{};
    static_assert(sizeof(basics) <= sizeof(shell.baseInfo));
    basics.nTerritoryValue = static_cast<int32_t>(g_FileName2Id("Ann"));
    std::memcpy(shell.baseInfo, &basics, sizeof(basics));
    UiCall<UIOP(KUiMsgPad, AddChannelMessage)>(15, &line);
    EXPECT_EQ(pad->Room(5).GetMessages().back().parts[2]->color, 0x090909u);
}

TEST_F(ChatBarTest, PrivateLinesSystemTextsAndTails) {
    struct Case {
        const char* sender;
        const char* text;
        std::string name, shown;
        uint32_t color;
    } cases[] = {
        {"Lan", "hi", "Lan:", "hi", 0x28323Cu},                   // a known player
        {"Bob", "hi", "Bob:", "hi", 0x46505Au},                   // a stranger
        {"Me", "to you", "Lan:", "to you", 0x0A141Eu},            // the echo of the player's own line
        {"Bob", "ok[VVVVVVVVY]", "Bob:", "ok", 0x46505Au},        // a tail adding up to the marker
        {"Bob", "ok[VVVVVVVVX]", "Bob:", "ok[VVVVVVVVX]", 0x46505Au},
    };
    for (const Case& c : cases) {
        const std::vector<int> before = RoomSizes();
        KChatPrivateRecord line{c.sender, "Lan", c.text, static_cast<int>(std::strlen(c.text))};
        UiCall<UIOP(KUiMsgPad, ShowPlayerMessage)>(&line);
        EXPECT_EQ(Grown(before), (std::vector<int>{0, 3})) << c.text;
        EXPECT_EQ(NewestName(3), c.name);
        EXPECT_EQ(NewestText(3), c.shown);
        EXPECT_EQ(pad->Room(3).GetMessages().back().parts[2]->color, c.color) << c.sender;
    }

    // The default channel's definition sends system texts to the system pad.
    const std::vector<int> before = RoomSizes();
    UiCall<UIOP(KUiMsgPad, ShowSystemText)>("Notice", 6);
    EXPECT_EQ(systemPad, (std::vector<std::string>{"Notice"}));
    EXPECT_TRUE(Grown(before).empty());
    // Its colour markup arrives encoded once: the run's four bytes, never
    // the colour drawn as letters.
    const std::string coloured = "Got <color=gold>150<color> gold";
    UiCall<UIOP(KUiMsgPad, ShowSystemText)>(coloured.c_str(), static_cast<int>(coloured.size()));
    ASSERT_EQ(systemPad.size(), 2u);
    EXPECT_EQ(systemPad[1], std::string("Got \x02\xF3\xC2\x5A" "150\x03 gold"));
    systemPad.erase(systemPad.begin() + 1);
    // Refusals of the chat bar arrive the same way.
    Enter("badword here");
    EXPECT_EQ(systemPad.size(), 2u);
    EXPECT_EQ(Input(), "badword here") << "a refused line stays in the input";
}

TEST_F(ChatBarTest, AWhisperIsTypedSentAndItsPartnerChosen) {
    ui.Click("InputEdit");
    ui.Type("/Lan hi there");
    ui.KeyDown(VK_RETURN);
    EXPECT_EQ(Whispers(), (std::vector<std::string>{"Lan: hi there"}));
    EXPECT_EQ(Input(), "/Lan ") << "the input waits for the next line to the partner";
    EXPECT_EQ(bar->GetCurrentChannel(), 6) << "the first partner follows the six channels";
    char name[32] = {};
    UiCall<UIOP(KUiChatBar, GetRecentPlayerName)>(name, sizeof(name));
    EXPECT_STREQ(name, "Lan");

    // Page Down past the last entry wraps to the first channel; Page Up back.
    Enter("/Bob yo");
    ASSERT_EQ(bar->GetCurrentChannel(), 7);
    ui.Click("InputEdit");
    ui.KeyDown(VK_NEXT);
    EXPECT_EQ(bar->GetCurrentChannel(), 0);
    ui.KeyDown(VK_PRIOR);
    EXPECT_EQ(bar->GetCurrentChannel(), 7);
    EXPECT_EQ(Input(), "/Bob ");
    // The script's channel switch moves over the channels only.
    bar->SwitchChannel(false);
    EXPECT_EQ(bar->GetCurrentChannel(), 0);
    bar->SwitchChannel(true);
    EXPECT_EQ(bar->GetCurrentChannel(), 5);
    bar->SwitchChannel(false);
    EXPECT_EQ(bar->GetCurrentChannel(), 0);

    // Choosing a partner keeps the words typed after a slash and a name, or
    // after a command of the command script.
    Shortcut_RegisterAlias("tell", "Say", 2, {});
    const std::pair<const char*, const char*> prefills[] = {
        {"/Other word", "/Lan word"}, {"word", "/Lan word"}, {"/tell", "/tell Lan"}};
    for (const auto& [typed, shown] : prefills) {
        bar->m_Input.SetText(typed);
        bar->BeginWhisper(false, "Lan", true);
        EXPECT_EQ(Input(), shown) << typed;
    }
    // A whisper to oneself is not sent and keeps the input.
    shell.packets.clear();
    Enter("/Me hello");
    EXPECT_TRUE(Whispers().empty());
    EXPECT_EQ(Input(), "/Me hello");
}

TEST_F(ChatBarTest, TheHistoryIsRecalledWithUpAndDown) {
    for (int i = 1; i <= 8; ++i) Enter("/Lan line" + std::to_string(i));
    ui.Click("InputEdit");
    for (int press = 1; press <= 9; ++press) {
        ui.KeyDown(VK_UP);
        const int shown = press <= 8 ? 9 - press : 1;
        EXPECT_EQ(Input(), "/Lan line" + std::to_string(shown)) << press;
    }
    for (int press = 1; press <= 7; ++press) ui.KeyDown(VK_DOWN);
    EXPECT_EQ(Input(), "/Lan line8");
    ui.KeyDown(VK_DOWN);
    EXPECT_EQ(Input(), "") << "past the newest line the input is cleared";
    // Typing ends the browsing: Up starts again at the newest line.
    ui.KeyDown(VK_UP);
    ui.KeyDown(VK_UP);
    ui.Type("x");
    ui.KeyDown(VK_UP);
    EXPECT_EQ(Input(), "/Lan line8");
}

std::string ItemTag(int seed) {
    std::string tag = "<itemex=0";
    for (int i = 1; i <= 41; ++i) tag += "," + std::to_string(i * seed);
    const std::string checked = tag + ">";
    const auto crc = static_cast<int32_t>(crc32(0L, reinterpret_cast<const Bytef*>(checked.data()),
                                                static_cast<uInt>(checked.size())));
    return tag + "," + std::to_string(crc % 7919) + ">";
}

TEST_F(ChatBarTest, LinksAreInsertedAndSentAsTheirTags) {
    const int32_t pos[3] = {3, 100, 200};
    EXPECT_EQ(UiCall<UIOP(KUiChatBar, InsertPosLink)>(pos), 1);
    EXPECT_EQ(Input(), "[Ba Lang:100,200]");
    const int32_t outside[3] = {3, 4000, 200}, unnamed[3] = {4, 1, 1};
    EXPECT_EQ(UiCall<UIOP(KUiChatBar, InsertPosLink)>(outside), 0);
    EXPECT_EQ(UiCall<UIOP(KUiChatBar, InsertPosLink)>(unnamed), 0);
    KUiObjectDesc item{};
    EXPECT_EQ(UiCall<UIOP(KUiChatBar, InsertItemLink)>(&item), 1);
    EXPECT_EQ(UiCall<UIOP(KUiChatBar, InsertCharLink)>("Ann", 12345), 1);
    EXPECT_EQ(Input(), "[Ba Lang:100,200][Sword][Ann]");

    bar->m_Input.SetText(("/Lan at [Ba Lang:100,200] [Sword] [Ann] and [Sword]"));
    ui.Click("InputEdit");
    ui.KeyDown(VK_RETURN);
    ASSERT_EQ(Whispers().size(), 1u);
    EXPECT_EQ(Whispers()[0], "Lan: at <pos=3,800,3200> " + ItemTag(1) + " <char=Ann,12345> and [Sword]");

    // A third item link empties the first slot; the second still stands.
    shell.packets.clear();
    shell.itemName = "Bow";
    shell.itemSeed = 2;
    bar->InsertItemLink(item);
    shell.itemName = "Axe";
    shell.itemSeed = 3;
    bar->InsertItemLink(item);
    Enter("/Lan [Sword] [Bow] [Axe]");
    ASSERT_EQ(Whispers().size(), 1u);
    EXPECT_EQ(Whispers()[0], "Lan: [Sword] " + ItemTag(2) + " " + ItemTag(3));
}

TEST_F(ChatBarTest, TabsChooseTheRoomAndTheFilterButtonRoomSix) {
    const struct {
        const char* click;
        int room;
        std::vector<const char*> checked;
    } steps[] = {
        {"BtnTab_3", 3, {"BtnTab_3"}},
        {"BtnTab_3", 3, {"BtnTab_3"}},  // the current room's tab stays checked
        {"BtnFilter", 6, {"BtnFilter"}},
        {"BtnTab_1", 1, {"BtnTab_1"}},
        {"BtnFilter", 6, {"BtnFilter"}},
        {"BtnFilter", 0, {"BtnTab_0"}},
    };
    for (const auto& s : steps) {
        ui.Click(s.click);
        EXPECT_EQ(pad->GetCurrentRoom(), s.room) << s.click;
        for (const char* button : {"BtnTab_0", "BtnTab_1", "BtnTab_3", "BtnFilter"}) {
            const bool want = std::find(s.checked.begin(), s.checked.end(), std::string(button)) != s.checked.end();
            EXPECT_EQ(ui.Get<KWndButton>(button)->IsButtonChecked() != 0, want) << s.click << " " << button;
        }
    }
}

TEST_F(ChatBarTest, TheChannelMenuChoosesAndItsCheckZoneOpensAndCloses) {
    Enter("/Lan hi");
    ui.Click("BtnSystem");
    const KPopupMenuData* menu = PopupMenu_Current();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->nItemCount, 7) << "six channels and one partner";
    EXPECT_EQ(menu->nSelected, 6);

    // The check zone of a channel that never closes only closes the menu.
    shell.packets.clear();
    bar->WndProc(WND_NOTIFY_MENU_SELECT_RIGHT, WndToParam(bar), (1 << 16) | 3);
    EXPECT_EQ(PopupMenu_Current(), nullptr);
    EXPECT_EQ(pad->Channels().IsChannelOpen(3), 1);
    // Another channel's check zone closes it on the server and shows the menu again.
    ui.Click("BtnSystem");
    bar->WndProc(WND_NOTIFY_MENU_SELECT_RIGHT, WndToParam(bar), (1 << 16) | 4);
    EXPECT_EQ(pad->Channels().IsChannelOpen(4), 0);
    ASSERT_EQ(shell.packets.size(), 1u);
    EXPECT_EQ(shell.packets[0], (Bytes{250, 12, 0, 5, 36, 14, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NE(PopupMenu_Current(), nullptr);
    // Choosing a channel makes it current and closes the menu.
    bar->WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(bar), (1 << 16) | 2);
    EXPECT_EQ(bar->GetCurrentChannel(), 2);
    EXPECT_EQ(PopupMenu_Current(), nullptr);
    EXPECT_EQ(Input(), "/Lan ") << "choosing a channel leaves the input as it is";
}

TEST_F(ChatBarTest, AClickOnASenderWhispersOrFocusesTheInput) {
    KChatLineRecord line{"Ann", "hello", 5}, system{"sy", "hi", 2};
    UiCall<UIOP(KUiMsgPad, AddChannelMessage)>(10, &line);
    const int annId = pad->Room(0).GetMessages().back().id;
    UiCall<UIOP(KUiMsgPad, AddChannelMessage)>(10, &system);
    const int sysId = pad->Room(0).GetMessages().back().id;
    const WPARAM room = WndToParam(&pad->Room(0));

    pad->WndProc(WND_NOTIFY_LIST_SELECT, room, annId);
    EXPECT_EQ(Input(), "") << "without Control a click only selects";
    ui.system.modifiers = 2;
    pad->WndProc(WND_NOTIFY_LIST_SELECT, room, annId);
    EXPECT_EQ(Input(), "/Ann ");
    bar->m_Input.ClearText();
    pad->WndProc(WND_NOTIFY_LIST_SELECT, room, sysId);
    EXPECT_EQ(Input(), "") << "a channel's short name only focuses the input";
    EXPECT_EQ(WndRoot_GetFocus(), &bar->m_Input);

    // Control and a right click: the player menu for the sender.
    pad->WndProc(WND_NOTIFY_LIST_RCLICK, room, annId);
    ASSERT_TRUE(windows.Called("KUiGameSpace", "PopupPlayerMenu"));
}

TEST_F(ChatBarTest, TheSideLayoutIsLoadedAndSaved) {
    KHeldIni ini(g_CreateIniFile());
    ini->WriteInteger("Main", "ChatDockSide", 0);
    UiCall<UIOP(KUiChatBar, LoadPrivateSetting)>(ini.Get());
    EXPECT_FALSE(bar->IsInGameLayout());
    int x = 0, y = 0;
    bar->GetPosition(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(810, 570));
    int w = 0, h = 0;
    pad->GetPosition(&x, &y);
    pad->GetSize(&w, &h);
    EXPECT_EQ(std::make_tuple(x, y, h), std::make_tuple(802, 10, 500)) << "the top edge moves up to the side height";
    EXPECT_TRUE(pad->Background().IsVisible());
    EXPECT_TRUE(windows.Called("KSysMsgCentrePad", "SetCollapsed"));
    UiCall<UIOP(KUiChatBar, SavePrivateSetting)>(ini.Get());
    int saved = -1;
    ini->GetInteger("Main", "ChatDockSide", -1, &saved);
    EXPECT_EQ(saved, 0);

    UiCall<UIOP(KUiChatBar, AdjustToScreen)>();
    EXPECT_TRUE(bar->IsInGameLayout());
    bar->GetPosition(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 440));
    pad->GetPosition(&x, &y);
    pad->GetSize(&w, &h);
    EXPECT_EQ(std::make_tuple(x, y, h), std::make_tuple(0, 300, 120));
    EXPECT_FALSE(pad->Background().IsVisible());
}

}  // namespace

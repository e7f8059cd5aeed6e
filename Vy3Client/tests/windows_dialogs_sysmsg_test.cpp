// The system message centre: plain messages go to the message pad; others
// fly in as icons to the slot of their group and wait; a click opens one
// (a question whose answer goes to the world library with the player named
// in the message, or the window it is about); notices expire; duplicates
// and a right click's clearing send nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/KClientCallback.h"
#include "services/UiWindowRegistry.h"
#include "support/dialogs_world_shell.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/dialogs/KUiLevelUp.h"
#include "windows/dialogs/KUiSysMsgCentre.h"

namespace {

using Call = DialogsWorldShell::Call;

// Six 24-pixel slots from x = 500 (screen), at y = 416.
constexpr const char* kScheme =
    "[Main]\nLeft=500\nTop=400\nWidth=200\nHeight=40\n"
    "[MsgText]\nLeft=0\nTop=0\nWidth=200\nHeight=14\n"
    "[MsgIcon_1]\nLeft=0\nTop=16\nWidth=24\nHeight=24\nImage=\\spr\\msg1.spr\nFrame=2\n"
    "[MsgIcon_2]\nLeft=28\nTop=16\nWidth=24\nHeight=24\nImage=\\spr\\msg2.spr\n"
    "[MsgIcon_3]\nLeft=56\nTop=16\nWidth=24\nHeight=24\nImage=\\spr\\msg3.spr\n"
    "[MsgIcon_4]\nLeft=84\nTop=16\nWidth=24\nHeight=24\nImage=\\spr\\msg4.spr\n"
    "[MsgIcon_5]\nLeft=112\nTop=16\nWidth=24\nHeight=24\nImage=\\spr\\msg5.spr\n"
    "[MsgIcon_6]\nLeft=140\nTop=16\nWidth=24\nHeight=24\nImage=\\spr\\msg6.spr\n";
constexpr const char* kBoxScheme =
    "[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\n"
    "[Info]\nLeft=16\nTop=14\nWidth=288\nHeight=60\n"
    "[FirstBtn]\nLeft=20\nTop=92\nWidth=88\nHeight=24\n"
    "[SecondBtn]\nLeft=116\nTop=92\nWidth=88\nHeight=24\n"
    "[ThirdBtn]\nLeft=212\nTop=92\nWidth=88\nHeight=24\n";
constexpr int kSlotX = 500, kSlotStep = 28;
// Where an icon starts its flight: its width short of the strip's right end.
constexpr int kStripEnd = 500 + 200 - 24;

// A player's record as the extra data of a message: the name first.
std::vector<uint8_t> NameRecord(const std::string& name) {
    std::vector<uint8_t> record(64, 0);
    std::memcpy(record.data(), name.data(), name.size());
    return record;
}

struct SysMsgTest : ::testing::Test {
    SysMsgTest() {
        ui.WriteScheme<KUiSysMsgCentre>(kScheme);
        ui.WriteScheme<KUiInformation>(kBoxScheme);
        for (int i = 1; i <= 6; ++i) ui.shell.AddImage("\\spr\\msg" + std::to_string(i) + ".spr", 24, 24, 4, 100);
        centre = ui.Open<KUiSysMsgCentre>();
        windows.OnCall("KUiMsgPad", "ShowSystemText", [this](intptr_t text, intptr_t length) {
            padLines.emplace_back(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
            return 1;
        });
    }
    ~SysMsgTest() override {
        KUiInformation::CloseWindow(true);
        KUiLevelUp::CloseWindow(true);
    }
    bool Post(const std::string& text, int group, int kind, int priority = 0, const std::string& name = "") {
        const std::vector<uint8_t> extra = name.empty() ? std::vector<uint8_t>{} : NameRecord(name);
        return UiShowSystemMessage(text.c_str(), group, kind, priority, extra.empty() ? nullptr : extra.data(),
                                   extra.size());
    }
    // Frames of 20 ms until nothing flies (bounded).
    void LandAll() {
        for (int i = 0; i < 200 && centre->FlightCount() > 0; ++i) {
            ui.Advance(20);
            ui.FrameWalk();
        }
    }
    void ClickSlot(int slot) { ui.Click("MsgIcon_" + std::to_string(slot + 1)); }
    // The question box, its controls named; null when it is not shown.
    KUiInformation* Box() {
        KUiInformation* box = KUiInformation::GetIfVisible();
        if (box) ui.NameControls(*box);
        return box;
    }
    std::string SlotText(int slot, int n = 0) {
        const KSysMsgLine* line = centre->SlotMessage(slot, n);
        return line ? line->text : "";
    }

    UiHarness ui;
    // The program's windows, then recording stand-ins for those the centre opens.
    int registered = (UiRegisterListedWindows(), 0);
    DialogsWorldShell world;
    RecordingWindowSet windows{{"KUiMsgPad", "KUiFightSkills", "KUiStatus", "KUiTeamManage", "KUiChatBar",
                                "KUiChatCentre"}};
    KUiSysMsgCentre* centre = nullptr;
    std::vector<std::string> padLines;
};

TEST_F(SysMsgTest, PlainMessagesGoToThePadAndIconsFlyToTheirSlot) {
    ASSERT_NE(centre, nullptr);
    // The pad gets the markup as it is: it encodes what it shows, and a
    // second encoding would turn the colour bytes into letters.
    EXPECT_TRUE(Post("<c=green>Hello<c>", 0, 0));
    EXPECT_EQ(padLines, std::vector<std::string>{"<c=green>Hello<c>"});
    EXPECT_EQ(centre->FlightCount(), 0);

    windows.Clear();
    ASSERT_TRUE(Post("Up!", 2, SMK_SKILLS));
    EXPECT_EQ(centre->FlightCount(), 1);
    EXPECT_EQ(centre->FlightX(), kStripEnd) << "from the strip's right end";
    ui.Advance(19);
    ui.FrameWalk();
    EXPECT_EQ(centre->FlightX(), kStripEnd);
    ui.Advance(1);
    ui.FrameWalk();
    EXPECT_EQ(centre->FlightX(), kStripEnd - KUiSysMsgCentre::kFlightStep);
    LandAll();
    ASSERT_EQ(centre->SlotCount(), 1);
    EXPECT_EQ(SlotText(0), "Up!");
    EXPECT_EQ(centre->FlightX(), -1);

    // The strip lets the mouse through but over an occupied slot.
    EXPECT_EQ(centre->PtInWindow(kSlotX + 5, 420, 0), 1);
    EXPECT_EQ(centre->PtInWindow(kSlotX + kSlotStep + 5, 420, 0), 0);

    // Drawn at its slot, animated; a notice shows its group's still frame.
    ui.shell.ClearDrawn();
    ui.Paint();
    auto parts = ui.shell.ImageParts();
    ASSERT_FALSE(parts.empty());
    EXPECT_STREQ(parts.back().name, "\\spr\\msg2.spr");
    EXPECT_EQ(parts.back().x, kSlotX);
    EXPECT_EQ(parts.back().y, 416);

    ClickSlot(0);
    EXPECT_EQ(windows.CallNames(), std::vector<std::string>{"KUiFightSkills.Open"});
    EXPECT_EQ(centre->SlotCount(), 0);
}

TEST_F(SysMsgTest, QuestionsAreAnsweredToTheWorldWithThePlayerNamed) {
    struct Case {
        int kind;
        std::string question;
        std::string op;
        int id;
    } cases[] = {
        {SMK_TEAM_INVITE, "Lan m\xEAi b\xB9n tham gia \xAE\xE9i!", "TeamAction", TACT_REPLY_INVITE},
        {SMK_TEAM_APPLY, "Lan xin gia nh\xCBp nh\xE3m c\xF1" "a b\xB9n!", "TeamAction", TACT_REPLY_APPLY},
        {SMK_FRIEND_REQUEST, "Lan mong mu\xE8n c\xEFng ng\xAD\xEAi tr\xEB th\xB5nh b\xB9n h\xF7u!", "DoAction",
         ACT_FRIEND_ADD},
        {SMK_TRADE_INVITE, "Lan mu\xE8n giao d\xDE" "ch v\xEDi b\xB9n!", "ReplyTradeInvite", 0},
        {SMK_HAND_GAME_INVITE, "Lan mu\xE8n o\xBCn t\xEF t\xD7 v\xEDi b\xB9n!", "ReplyWagerInvite", 0},
        {SMK_GUILD_INVITE, "Lan m\xEAi b\xB9n gia nh\xCBp l\xB7nh \xAE\xDE" "a!", "GuildAction", GACT_REPLY_INVITE},
        {SMK_GUILD_APPLY, "Lan mu\xE8n xin v\xB5o l\xB7nh \xAE\xDE" "a!", "GuildAction", GACT_REPLY_APPLY},
    };
    // Accepted with the first button, refused with the second or third.
    const struct {
        const char* button;
        int accept;
    } answers[] = {{"FirstBtn", 1}, {"SecondBtn", 0}, {"ThirdBtn", 0}};
    for (const Case& c : cases) {
        for (const auto& a : answers) {
            world.calls.clear();
            ASSERT_TRUE(Post("question", 3, c.kind, 0, "Lan")) << c.kind;
            LandAll();
            ClickSlot(0);
            KUiInformation* box = Box();
            ASSERT_NE(box, nullptr) << c.kind;
            EXPECT_EQ(std::string(box->GetText(), static_cast<size_t>(box->GetTextLength())), c.question);
            EXPECT_TRUE(world.calls.empty()) << "nothing is sent before the answer";
            ui.Click(a.button);
            EXPECT_EQ(world.calls, (std::vector<Call>{{c.op, c.id, a.accept, "Lan"}})) << c.kind << a.button;
            EXPECT_FALSE(centre->HasPendingQuestion());
        }
    }
    // A late answer, with no question pending, sends nothing.
    world.calls.clear();
    centre->WndProc(WND_NOTIFY_RESULT, SMK_TEAM_INVITE, 0);
    EXPECT_TRUE(world.calls.empty());
}

TEST_F(SysMsgTest, AnAcceptedFriendJoinsTheFriendsOnLine) {
    ASSERT_TRUE(Post("f", 4, SMK_FRIEND_REQUEST, 0, "Lan"));
    LandAll();
    ClickSlot(0);
    ASSERT_NE(Box(), nullptr);
    ui.Click("FirstBtn");
    EXPECT_EQ(windows.CallNames(), (std::vector<std::string>{"KUiChatCentre.CreateUnitMemberInUnit0",
                                                             "KUiChatCentre.SetUnitMemberStatus"}));
    EXPECT_EQ(world.calls, (std::vector<Call>{{"DoAction", ACT_FRIEND_ADD, 1, "Lan"}}));
}

TEST_F(SysMsgTest, ANewerQuestionTakesTheBoxAndOnlyItIsAnswered) {
    ASSERT_TRUE(Post("a", 1, SMK_TEAM_INVITE, 0, "Lan"));
    ASSERT_TRUE(Post("b", 2, SMK_TRADE_INVITE, 0, "Minh"));
    LandAll();
    ASSERT_EQ(centre->SlotCount(), 2);
    ClickSlot(0);
    ASSERT_NE(Box(), nullptr);
    CloseInformation();  // the box goes unanswered
    ClickSlot(0);        // the second message moved into the first slot
    ASSERT_NE(Box(), nullptr);
    ui.Click("FirstBtn");
    EXPECT_EQ(world.calls, (std::vector<Call>{{"ReplyTradeInvite", 0, 1, "Minh"}}));
}

TEST_F(SysMsgTest, DuplicatesGiveOneIconButInformationBoxesDoNot) {
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Post("join?", 1, SMK_TEAM_INVITE, 1, "Lan"));
    EXPECT_EQ(centre->FlightCount(), 1);
    LandAll();
    ASSERT_TRUE(Post("join?", 1, SMK_TEAM_INVITE, 1, "Lan"));  // the same as the one waiting in the slot
    ASSERT_TRUE(Post("join?", 1, SMK_TEAM_INVITE, 1, "Minh"));  // another player
    ASSERT_TRUE(Post("join?", 1, SMK_TEAM_INVITE, 2, "Lan"));   // another priority
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Post("note", 2, SMK_INFO_BOX));
    LandAll();
    ASSERT_EQ(centre->SlotCount(), 2);
    EXPECT_EQ(centre->SlotSize(0), 3);
    EXPECT_EQ(centre->SlotSize(1), 2);
    // Higher priority first, among equals the newest first.
    EXPECT_EQ(centre->SlotMessage(0, 0)->priority, 2);
    ClickSlot(1);
    KUiInformation* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->GetText()), "note");
    EXPECT_FALSE(ui.Find("SecondBtn")->IsVisible()) << "one button";
}

TEST_F(SysMsgTest, NoticesExpireByPriorityOthersWait) {
    ASSERT_TRUE(Post("short", 1, SMK_NOTICE, 0));
    ASSERT_TRUE(Post("long", 1, SMK_NOTICE, 2));
    ASSERT_TRUE(Post("stays", 2, 13, 0));
    const uint32_t posted = ui.system.now;
    LandAll();
    ASSERT_EQ(centre->SlotSize(0), 2);
    // A notice shows its group's still frame.
    ui.shell.ClearDrawn();
    ui.Paint();
    ASSERT_FALSE(ui.shell.ImageParts().empty());
    EXPECT_EQ(ui.shell.ImageParts().front().frame, 2);

    auto at = [&](uint32_t ms) {
        ui.Advance(posted + ms - ui.system.now);
        ui.FrameWalk();
    };
    at(29999);
    EXPECT_EQ(centre->SlotSize(0), 2);
    at(30000);
    EXPECT_EQ(centre->SlotSize(0), 1);
    EXPECT_EQ(SlotText(0), "long");
    at(89999);
    EXPECT_EQ(centre->SlotSize(0), 1);
    at(90000);
    ASSERT_EQ(centre->SlotCount(), 1) << "the emptied slot goes";
    EXPECT_EQ(SlotText(0), "stays");
    at(900000);
    EXPECT_EQ(SlotText(0), "stays");
}

TEST_F(SysMsgTest, SlotsKeepArrivalOrderMoveLeftAndTheFlightRetargets) {
    ASSERT_TRUE(Post("a", 5, 13));
    ASSERT_TRUE(Post("b", 3, 13));
    LandAll();
    ASSERT_TRUE(Post("c", 1, 13));
    EXPECT_EQ(centre->FlightTargetSlot(), 2);
    ui.Advance(20);
    ui.FrameWalk();
    const int flying = centre->FlightX();
    ClickSlot(0);
    EXPECT_EQ(centre->SlotCount(), 1);
    EXPECT_EQ(SlotText(0), "b");
    EXPECT_EQ(centre->FlightTargetSlot(), 1);
    EXPECT_EQ(centre->FlightX(), flying) << "the flight goes on from where it is";
    LandAll();
    ASSERT_EQ(centre->SlotCount(), 2);
    EXPECT_EQ(SlotText(1), "c");

    // Hovering shows the slot's first text; leaving clears it.
    ui.Hover("MsgIcon_2");
    EXPECT_TRUE(centre->IsHoverShown());
    EXPECT_EQ(std::string(centre->m_MsgText.GetTextPtr()), "c");
    ui.MouseMove(10, 10);
    EXPECT_FALSE(centre->IsHoverShown());
    EXPECT_EQ(centre->m_MsgText.GetLength(), 0);
}

// Message after message, however they come (one at a time, several at once,
// one of a group already waiting, after a slot was emptied), every icon is
// drawn in the strip, flying or waiting: never out over the world at the
// screen's far edge.
TEST_F(SysMsgTest, IconsKeepToTheStripAcrossMessages) {
    const int left = kSlotX, top = 400, right = kSlotX + 200, bottom = 440;
    int drawnFlying = 0;
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ui.Advance(20);
            ui.FrameWalk();
            ui.shell.ClearDrawn();
            ui.Paint();
            for (const KDrawImagePart& p : ui.shell.ImageParts()) {
                if (std::strncmp(p.name, "\\spr\\msg", 8) != 0) continue;
                EXPECT_TRUE(p.x >= left && p.x + 24 <= right && p.y >= top && p.y + 24 <= bottom)
                    << p.name << " drawn at " << p.x << "," << p.y;
            }
            drawnFlying += centre->FlightCount() > 0;
        }
    };
    ASSERT_TRUE(Post("first", 1, SMK_SKILLS));
    frames(40);
    ASSERT_EQ(centre->SlotCount(), 1);
    ASSERT_TRUE(Post("second", 2, SMK_SKILLS));
    ASSERT_TRUE(Post("third", 3, SMK_SKILLS));
    frames(40);
    ASSERT_TRUE(Post("again", 1, SMK_STATUS));  // its group waits in slot 0
    frames(40);
    ClickSlot(0);
    ClickSlot(0);
    ASSERT_TRUE(Post("after", 4, SMK_SKILLS));
    frames(40);
    EXPECT_EQ(centre->FlightCount(), 0);
    EXPECT_EQ(centre->SlotCount(), 3);
    EXPECT_GT(drawnFlying, 0) << "the icons flew, and were seen flying";
}

// What the strip hides of the world under it: the icon flying, then the
// occupied slot; nothing while nothing waits (the world shows through it).
TEST_F(SysMsgTest, TheStripHidesTheWorldOnlyWhereItShows) {
    std::vector<int32_t> cover;
    centre->GetCover(&cover);
    EXPECT_TRUE(cover.empty());
    ASSERT_TRUE(Post("Up!", 2, SMK_SKILLS));
    centre->GetCover(&cover);
    EXPECT_EQ(cover, (std::vector<int32_t>{kStripEnd, 416, kStripEnd + 24, 440}));
    LandAll();
    cover.clear();
    centre->GetCover(&cover);
    EXPECT_EQ(cover, (std::vector<int32_t>{kSlotX, 416, kSlotX + 24, 440}));
    ClickSlot(0);
    cover.clear();
    centre->GetCover(&cover);
    EXPECT_TRUE(cover.empty());
}

TEST_F(SysMsgTest, ARightClickClearsTheSlotsWithoutAnswers) {
    ASSERT_TRUE(Post("a", 1, SMK_TEAM_INVITE, 0, "Lan"));
    ASSERT_TRUE(Post("b", 2, SMK_TRADE_INVITE, 0, "Minh"));
    LandAll();
    ASSERT_TRUE(Post("c", 3, SMK_GUILD_INVITE, 0, "Nam"));
    ui.RightClick("MsgIcon_2");
    EXPECT_EQ(centre->SlotCount(), 0);
    EXPECT_EQ(centre->FlightCount(), 1) << "the flight queue stays";
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr);
    EXPECT_LE(centre->SpareCount(), KUiSysMsgCentre::kSpareLimit);
}

// A waiting icon stays below the windows the player opens: one opened over
// its slot (the bag, the big map) takes the mouse there and is drawn over
// it, and the icon is hit again once that window is gone.
TEST_F(SysMsgTest, AWaitingIconLiesBelowAWindowOpenedOverIt) {
    ASSERT_TRUE(Post("Up!", 2, SMK_SKILLS));
    LandAll();
    ASSERT_EQ(centre->SlotCount(), 1);
    const int x = kSlotX + 12, y = 428;
    ASSERT_EQ(WndRoot_HitTopWindow(x, y, false), centre);
    KWndWindow bag;
    bag.SetPosition(450, 300);
    bag.SetSize(300, 200);
    WndRoot_AddWindow(&bag, 1);
    EXPECT_EQ(WndRoot_HitTopWindow(x, y, false), &bag);
    bag.Hide();
    EXPECT_EQ(WndRoot_HitTopWindow(x, y, false), centre);
}

TEST_F(SysMsgTest, RefusalsAndMessagesThatOpenAtOnce) {
    // No record, or announced extra data that is missing.
    EXPECT_EQ(UiCall<UIOP(KUiSysMsgCentre, AddSystemMessage)>(nullptr, nullptr), 0);
    KSysMsgLine line{};
    std::strcpy(line.text, "x");
    line.group = 1;
    line.kind = SMK_TEAM_INVITE;
    line.extraLength = 4;
    EXPECT_EQ(UiCall<UIOP(KUiSysMsgCentre, AddSystemMessage)>(&line, nullptr), 0);
    EXPECT_EQ(centre->FlightCount(), 0);

    // A group without an icon of its own is shown as a plain line.
    EXPECT_TRUE(Post("odd", 9, SMK_TEAM_INVITE, 0, "Lan"));
    EXPECT_EQ(padLines, std::vector<std::string>{"odd"});
    EXPECT_EQ(centre->FlightCount(), 0);

    // The inlay question is asked at once; its answer sends nothing.
    EXPECT_TRUE(Post("", 1, SMK_INLAY_CONFIRM));
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(std::string(KUiInformation::GetIfVisible()->GetText()), "Ban x\xB8" "c \xAE\xDEnh mu\xE8n kh\xB6m \xAD?");
    ui.Click("FirstBtn");
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(centre->FlightCount(), 0);

    // Whisper and the windows a message is about.
    windows.Clear();
    ASSERT_TRUE(Post("w", 1, SMK_WHISPER, 0, "Lan"));
    ASSERT_TRUE(Post("s", 2, SMK_STATUS));
    ASSERT_TRUE(Post("t", 3, SMK_TEAM_MANAGER));
    LandAll();
    for (int i = 0; i < 3; ++i) ClickSlot(0);
    ASSERT_EQ(windows.Calls().size(), 4u);
    EXPECT_EQ(windows.CallNames(), (std::vector<std::string>{"KUiChatBar.BeginWhisper", "KUiStatus.Open",
                                                             "KUiFightSkills.Open", "KUiTeamManage.Open"}));
    EXPECT_STREQ(reinterpret_cast<const char*>(windows.Calls()[0].a), "Lan");

    // Without the centre nothing is taken.
    KUiSysMsgCentre::CloseWindow(true);
    EXPECT_FALSE(Post("late", 1, 13));
}

TEST_F(SysMsgTest, TheWorldsNotificationReachesTheCentre) {
    KSysMsgLine line{};
    std::memset(line.text, 'z', sizeof line.text);  // not terminated: 127 bytes are taken
    line.group = 2;
    line.kind = 13;
    ClientCallback().OnCoreNotify(NTF_SYSTEM_MESSAGE, reinterpret_cast<intptr_t>(&line), 0);
    LandAll();
    ASSERT_EQ(centre->SlotCount(), 1);
    EXPECT_EQ(SlotText(0), std::string(127, 'z'));
}

}  // namespace

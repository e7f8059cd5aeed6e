// The companion's windows on a scripted world: the pet and partner bars
// opened and closed by the world's notice, the pet's health and spirit, the
// partner's AI switch; the rename window's prefixes, colours and its class
// script; the log's four pads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows/dialogs/KUiMsgBox.h"
#include "services/KClientCallback.h"
#include "services/UiLifeCycle.h"
#include "services/UiWindowRegistry.h"
#include "support/services_recording_windows.h"
#include "support/status_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndImageTextButton.h"
#include "windows/hud/KUiToolBarButtons.h"
#include "windows/status/KUiPetBars.h"
#include "windows/status/KUiPetWindows.h"

namespace {

// Copies a control's text out so it can be compared with a literal. The buffer starts zeroed, so a
// control that writes nothing yields an empty string. The conversion to std::string stops at the
// first zero byte, and the copy is limited to the 300 bytes passed.
std::string Text(const KWndText& text) {
    char buffer[300] = {};
    text.GetText(buffer, sizeof(buffer));
    return buffer;
}
std::string Text(KWndImageTextButton& button) { return Text(button.GetTextWnd()); }
// Gives the right edge of the drawn part of a bar's image. The bar images here are 100 pixels
// wide, so a half-full bar would give 50.
int Fill(KWndImageTextButton& button) { return button.GetPartWnd().GetPart().right; }

// The two image sections are 100 wide, the same width as the picture the fixture registers, which
// lets a test read the fill in pixels as a percentage.
constexpr const char* kPetBarScheme =
    "[Main]\nLeft=10\nTop=120\nWidth=200\nHeight=60\n"
    "[TxtName]\nLeft=50\nTop=0\nWidth=100\nHeight=14\n"
    "[ImgPortrait]\nLeft=0\nTop=0\nWidth=48\nHeight=48\n"
    "[Health]\nLeft=50\nTop=16\nWidth=100\nHeight=12\n[Health_Image]\nImage=\\spr\\bar.spr\nWidth=100\nHeight=12\n"
    "[Spirit]\nLeft=50\nTop=30\nWidth=100\nHeight=12\n[Spirit_Image]\nImage=\\spr\\bar.spr\nWidth=100\nHeight=12\n";

// PetName is listed as Button0 and made from its ClassType, so that class has to be registered
// before the bar opens. The AI section belongs to the bar's own member control.
constexpr const char* kPartnerBarScheme =
    "[Main]\nLeft=10\nTop=190\nWidth=200\nHeight=40\nButton0=PetName\n"
    "[PetName]\nClassType=Player_PetName\nLeft=0\nTop=0\nWidth=100\nHeight=14\n"
    "[AI]\nLeft=120\nTop=0\nWidth=40\nHeight=20\n";

// Shared base of all the tests here. Its constructor prepares window registration, button classes,
// the picture, the schemes and the world's partner data before a test opens a bar. The rename and
// log fixtures add their own scheme on top.
struct PetTest : ::testing::Test {
    PetTest() {
        UiRegisterListedWindows();
        UiInstallToolkitServices(true);
        RegisterToolBarButtonClasses();
        ui.shell.AddImage("\\spr\\bar.spr", 100, 12);
        ui.WriteScheme<KUiPetControlBar>(kPetBarScheme);
        ui.WriteScheme<KUiPartnerControlBar>(kPartnerBarScheme);
        std::strcpy(world.partnerName.szName, "Bach Ho");
        std::strcpy(world.partnerName.szPortrait, "\\spr\\pet\\face.spr");
    }
    // The windows outlive a single test unless they are closed here, and the first test relies on
    // no pet bar existing. This body runs before the members are destroyed, so the windows close
    // while the harness and the world are still alive.
    ~PetTest() override {
        KUiPetControlBar::CloseWindow(true);
        KUiPartnerControlBar::CloseWindow(true);
        KUiPetChangeName::CloseWindow(true);
        KUiPetLogRecord::CloseWindow(true);
        PopupMenu_Cancel();
        UiInstallToolkitServices(false);
    }
    // Declared before the world, so it is constructed first and destroyed last.
    UiHarness ui;
    StatusWorldShell world;
};

// Walks the pet bar through the notice codes. Code 16 shows or hides it by its last argument, and
// 19 shows a hidden bar only if the world has a pet. Neither 19 nor 20 hides a visible one.
TEST_F(PetTest, PetBarOpensOnlyWithAPetAndFollowsTheNotice) {
    EXPECT_EQ(KUiPetControlBar::OpenWindow(), nullptr);
    EXPECT_EQ(KUiPetControlBar::Existing(), nullptr) << "nothing is made without a pet";
    world.pet = 1;
    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 16, 1);
    KUiPetControlBar* bar = KUiPetControlBar::GetIfVisible();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Text(bar->m_Name), "Bach Ho");
    EXPECT_STREQ(bar->m_Portrait.GetDrawParam().name, "\\spr\\pet\\face.spr");
    // Frames count from zero, so this is the second frame of the head picture.
    EXPECT_EQ(bar->m_Portrait.GetFrame(), 1);

    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 16, 0);
    EXPECT_EQ(KUiPetControlBar::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiPetControlBar::Existing(), bar) << "closing hides";
    world.pet = 0;
    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 19, 0);
    EXPECT_EQ(KUiPetControlBar::GetIfVisible(), nullptr) << "without a pet a hidden bar stays hidden";
    // Any value other than zero counts as a pet here: 2 brings back the same hidden bar that 1
    // first opened.
    world.pet = 2;
    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 19, 0);
    EXPECT_EQ(KUiPetControlBar::GetIfVisible(), bar);
    // The name changes while the bar is showing. Notice 19 does not refresh it at once; the text
    // catches up only when a frame runs.
    std::strcpy(world.partnerName.szName, "Renamed");
    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 19, 0);
    EXPECT_EQ(Text(bar->m_Name), "Bach Ho") << "a visible bar is left alone";
    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 20, 0);
    EXPECT_EQ(KUiPetControlBar::GetIfVisible(), bar);
    // The pet named after the bar opened: the next frame shows its name.
    ui.FrameWalk();
    EXPECT_EQ(Text(bar->m_Name), "Renamed");
}

// Raw health is shown in whole steps of 3600, rounded down and never below zero: 3599 gives 0,
// 7200 gives 2, 360000 gives 100, and -36000 gives 0 instead of -10. Spirit is shown as it stands
// out of 300.
TEST_F(PetTest, PetBarShowsHealthOfAHundredAndSpiritOfThreeHundred) {
    world.pet = 1;
    KUiPetControlBar* bar = ui.Open<KUiPetControlBar>();
    ASSERT_NE(bar, nullptr);
    const struct {
        // Only the low 16 bits of spirit count: 5 | (7 << 16) is shown as 5, and the 7 in the high
        // half is dropped.
        int32_t health, spirit;
        const char* healthText;
        const char* spiritText;
    } kCases[] = {
        {3599, 0, "0/100", "0/300"},
        {7200, 5 | (7 << 16), "2/100", "5/300"},
        {-36000, 300, "0/100", "300/300"},
        {360000, 150, "100/100", "150/300"},
    };
    for (const auto& c : kCases) {
        world.partnerLevel = {c.health, c.spirit};
        // The bar picks up the new level during the frame, so the texts may be checked only after
        // it.
        ui.FrameWalk();
        EXPECT_EQ(Text(bar->m_Health), c.healthText) << c.health;
        EXPECT_EQ(Text(bar->m_Spirit), c.spiritText) << c.spirit;
    }
    // These follow from the last case: 100 of 100 fills all 100 pixels, while 150 of 300 fills 100
    // * 150 / 300 = 50.
    EXPECT_EQ(Fill(bar->m_Health), 100);
    EXPECT_EQ(Fill(bar->m_Spirit), 50);
    // The level is zeroed as well as refused, so a bar that used the figures despite the failed
    // answer would show 0/100 and be caught.
    world.partnerLevelAnswer = false;
    world.partnerLevel = {0, 0};
    ui.FrameWalk();
    EXPECT_EQ(Text(bar->m_Health), "100/100") << "no answer changes nothing";
}

// Attribute 16 tells the bar whether there is a partner, and notice 17 opens or closes it by its
// last argument. A click on the AI button sends partner action 18 with the new state, 1 and then
// 0.
TEST_F(PetTest, PartnerBarSwitchesItsAIAndGoesWithThePartner) {
    world.attrs = {{16, 1}};
    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 17, 1);
    KUiPartnerControlBar* bar = KUiPartnerControlBar::GetIfVisible();
    ASSERT_NE(bar, nullptr);
    // The notice opened this bar, not the harness, so its controls are named here before they are
    // clicked by name.
    ui.NameControls(*bar);
    EXPECT_NE(bar->GetButton("PetName"), nullptr) << "buttons come from the scheme by class";

    ui.Click("AI");
    ui.FrameWalk();
    EXPECT_TRUE(bar->m_AI.IsButtonChecked());
    ui.Click("AI");
    ui.FrameWalk();
    EXPECT_FALSE(bar->m_AI.IsButtonChecked());
    const auto sent = world.Actions(ACT_PARTNER);
    // Must be fatal, since the lines below index both entries.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].a, 18);
    EXPECT_EQ(sent[0].b, 1);
    EXPECT_EQ(sent[1].a, 18);
    EXPECT_EQ(sent[1].b, 0);

    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 17, 0);
    EXPECT_EQ(KUiPartnerControlBar::GetIfVisible(), nullptr);
    ClientCallback().OnCoreNotify(NTF_PARTNER_BAR, 17, 1);
    ASSERT_NE(KUiPartnerControlBar::GetIfVisible(), nullptr);
    // Losing the partner goes further than the closing notice: on the next frame the window object
    // itself is gone, so the earlier bar pointer must not be used after this.
    world.attrs[16] = 0;
    ui.FrameWalk();
    EXPECT_EQ(KUiPartnerControlBar::Existing(), nullptr) << "without a partner the bar destroys itself";
}

// ------------------------------------------------------------ rename window

constexpr const char* kRenameScheme =
    "[Main]\nLeft=200\nTop=100\nWidth=300\nHeight=260\nClassName=PetChangeName\n"
    "[ListPrefixName]\nLeft=10\nTop=10\nWidth=200\nHeight=120\nFont=12\n"
    "[BtnSelectColor]\nLeft=220\nTop=10\nWidth=60\nHeight=20\nItemCount=3\n"
    "MenuText_0=Do\nColor_0=255,0,0\nMenuText_1=Den\nColor_1=0,0,0\nMenuText_2=Trang\n"
    "[ImgBackSample]\nLeft=10\nTop=140\nWidth=200\nHeight=20\n"
    "[TextSample]\nLeft=10\nTop=140\nWidth=200\nHeight=20\n"
    "[BtnConfirm]\nLeft=10\nTop=200\nWidth=60\nHeight=20\n"
    "[BtnCancel]\nLeft=80\nTop=200\nWidth=60\nHeight=20\n"
    "[BtnClose]\nLeft=270\nTop=0\nWidth=20\nHeight=20\n";

// Adds the rename scheme, a pet, without which the window refuses to open, and two prefixes whose
// keys differ from their list positions.
struct RenameTest : PetTest {
    RenameTest() {
        ui.WriteScheme<KUiPetChangeName>(kRenameScheme);
        world.pet = 1;
        // Keys 4 and 9 become list rows 0 and 1. The window reports row plus one, so choosing
        // "Dai" gives 2 and not 9.
        world.prefixes = {{4, "Tieu"}, {9, "Dai"}};
    }
    KUiPetChangeName* Open() { return ui.Open<KUiPetChangeName>(); }
    // Sets the list's selection, then sends the window the select message with the prefix list as
    // its sender, as the window needs both the row and the message.
    void Select(KUiPetChangeName* w, int index) {
        w->m_Prefixes.List().SetCurSel(index);
        w->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&w->m_Prefixes), index);
    }
    void ChooseColor(KUiPetChangeName* w, int index) {
        // The menu's choice travels in the low 16 bits, where 0xFFFF means that nothing was
        // chosen.
        w->WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(w), index & 0xFFFF);
    }
    // Confirms and answers the question box with the first button.
    void Confirm(KUiPetChangeName* w) {
        ui.Click("BtnConfirm");
        // The answer goes straight to the window, so the question box itself is never pressed.
        // Tests therefore close KUiInformation3 themselves.
        w->WndProc(WND_NOTIFY_RESULT, KUiPetChangeName::kConfirmParam, 0);
    }
};

// Follows a rename from choice to script call. The script runs only after the question is answered
// with result 0; result 1 leaves everything as it was.
TEST_F(RenameTest, AChosenPrefixInAColourRunsTheClassScript) {
    KUiPetChangeName* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->m_Prefixes.List().GetCount(), 2);
    char first[32] = {};
    w->m_Prefixes.List().GetOneMessage(0, first, sizeof(first), true);
    EXPECT_STREQ(first, "Tieu") << "the map's order";
    ASSERT_EQ(w->GetColors().size(), 3u);
    // The third menu entry has no Color_2 in the scheme, so it falls back to white.
    EXPECT_EQ(w->GetColors()[2].uColor, 0xFFFFFFu) << "the default colour";

    Select(w, 1);
    EXPECT_EQ(Text(w->m_Sample), "Dai");
    EXPECT_EQ(w->GetChosenPrefix(), 2);
    ChooseColor(w, 2);
    EXPECT_EQ(w->GetChosenColor(), 2);
    ChooseColor(w, 0xFFFF);
    EXPECT_EQ(w->GetChosenColor(), 2) << "nothing chosen in the menu";

    ui.Click("BtnConfirm");
    ASSERT_NE(KUiInformation3::GetIfVisible(), nullptr) << "the question comes first";
    EXPECT_TRUE(world.scripts.empty());
    w->WndProc(WND_NOTIFY_RESULT, KUiPetChangeName::kConfirmParam, 1);
    EXPECT_TRUE(world.scripts.empty()) << "the second button waits";
    // Clears the first question, so that Confirm starts again from a fresh click.
    KUiInformation3::CloseWindow(true);
    Confirm(w);
    ASSERT_EQ(world.scripts.size(), 1u);
    EXPECT_EQ(world.scripts[0].className, "PetChangeName");
    EXPECT_EQ(world.scripts[0].function, "OnPetChangeName");
    // The script receives the prefix as row plus one and the colour as its value, not its menu
    // index: row 1 gives 2, and colour 2 gives 0xFFFFFF.
    EXPECT_EQ(world.scripts[0].a, 2);
    EXPECT_EQ(world.scripts[0].b, 0xFFFFFF);
    EXPECT_EQ(KUiPetChangeName::GetIfVisible(), nullptr);
    KUiInformation3::CloseWindow(true);
}

// Confirming is refused twice, first with no prefix selected and then with a prefix in black. Both
// times no script runs and the window stays open for another choice.
TEST_F(RenameTest, NoPrefixOrABlackColourDoesNothing) {
    KUiPetChangeName* w = Open();
    ASSERT_NE(w, nullptr);
    Confirm(w);
    EXPECT_TRUE(world.scripts.empty());
    EXPECT_NE(KUiPetChangeName::GetIfVisible(), nullptr);

    Select(w, 0);
    ChooseColor(w, 1);  // black: can be previewed
    EXPECT_EQ(w->GetChosenColor(), 1);
    Confirm(w);
    EXPECT_TRUE(world.scripts.empty());
    EXPECT_NE(KUiPetChangeName::GetIfVisible(), nullptr);
    KUiInformation3::CloseWindow(true);

    ui.Click("BtnCancel");
    EXPECT_EQ(KUiPetChangeName::GetIfVisible(), nullptr);
    world.pet = 0;
    EXPECT_EQ(KUiPetChangeName::OpenWindow(), nullptr);
}

// Goes through the real popup menu, where the other tests send the menu message directly. The
// chosen colour starts at index 0, so picking entry 0 leaves it there and entry 2 moves it.
TEST_F(RenameTest, ColourButtonPopsUpTheColoursInTheirOwnColour) {
    KUiPetChangeName* w = Open();
    ASSERT_NE(w, nullptr);
    ui.Click("BtnSelectColor");
    ASSERT_TRUE(PopupMenu_SelectItem(0, true));
    EXPECT_EQ(w->GetChosenColor(), 0) << "choosing the colour already chosen changes nothing";
    ui.Click("BtnSelectColor");
    ASSERT_TRUE(PopupMenu_SelectItem(2, true));
    EXPECT_EQ(w->GetChosenColor(), 2);
}

// --------------------------------------------------------------- log window

constexpr const char* kLogScheme =
    "[Main]\nLeft=300\nTop=100\nWidth=300\nHeight=300\n"
    "[BtnDailyPad]\nLeft=0\nTop=0\nWidth=60\nHeight=20\n"
    "[BtnCommitPad]\nLeft=62\nTop=0\nWidth=60\nHeight=20\n"
    "[BtnPersonalPad]\nLeft=124\nTop=0\nWidth=60\nHeight=20\n"
    "[BtnTeamPad]\nLeft=186\nTop=0\nWidth=60\nHeight=20\n"
    "[BtnClose]\nLeft=270\nTop=0\nWidth=20\nHeight=20\n"
    "[LogScrollPanel]\nLeft=0\nTop=30\nWidth=280\nHeight=250\n"
    "[LogMessageList]\nLeft=0\nTop=0\nWidth=260\nHeight=0\nFont=12\n";

struct LogTest : PetTest {
    LogTest() {
        ui.WriteScheme<KUiPetLogRecord>(kLogScheme);
        world.pet = 1;
    }
    // Opens through the window's own OpenWindow, which takes the pad, and so has to name the
    // controls itself. The result is null when the world has no pet.
    KUiPetLogRecord* Open(int pad) {
        KUiPetLogRecord* w = KUiPetLogRecord::OpenWindow(pad);
        if (w) ui.NameControls(*w);
        return w;
    }
    // The notice carries the text's address in its first argument and the pad number in its
    // second.
    static void Add(const char* text, int pad) { ClientCallback().OnCoreNotify(NTF_PET_LOG, reinterpret_cast<intptr_t>(text), pad); }
};

// Pads run from 0 to 3; lines for 4 or -1 are dropped without touching the others. Each pad holds
// at most 100 messages.
TEST_F(LogTest, LinesGoToTheirPadAndThe101stDropsTheOldest) {
    Add("lost", 0);
    world.pet = 0;
    EXPECT_EQ(KUiPetLogRecord::OpenWindow(0), nullptr);
    world.pet = 1;
    KUiPetLogRecord* w = Open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_Pads[0].m_List.GetMessageCount(), 0) << "a line before the window exists is lost";

    Add("[10:00:00]\tan\t", 1);
    Add("[10:00:01]\tngu\t", 3);
    Add("ignored", 4);
    Add("ignored", -1);
    EXPECT_EQ(w->m_Pads[0].m_List.GetMessageCount(), 0);
    EXPECT_EQ(w->m_Pads[1].m_List.GetMessageCount(), 1);
    EXPECT_EQ(w->m_Pads[3].m_List.GetMessageCount(), 1);

    // A line of 700 characters still counts as one message, so a hundred of them fill the pad
    // exactly.
    std::string longLine(700, 'x');
    for (int i = 0; i < 100; ++i) Add(longLine.c_str(), 2);
    EXPECT_EQ(w->m_Pads[2].m_List.GetMessageCount(), 100);
    // The count stays at 100 either way, so only a changed front id proves that the oldest line
    // went and the new one was not refused.
    const int firstId = w->m_Pads[2].m_List.GetMessages().front().id;
    Add("the 101st", 2);
    EXPECT_EQ(w->m_Pads[2].m_List.GetMessageCount(), 100);
    EXPECT_NE(w->m_Pads[2].m_List.GetMessages().front().id, firstId);
}

// Exactly one pad is shown, with its tab checked. Reopening the hidden window with pad 7, which is
// out of range, returns the same window still on pad 2.
TEST_F(LogTest, TabsShowOnePadAndAnUnknownPadKeepsTheShownOne) {
    KUiPetLogRecord* w = Open(2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetShownPad(), 2);
    EXPECT_TRUE(w->m_Pads[2].IsVisible());
    EXPECT_FALSE(w->m_Pads[0].IsVisible());
    EXPECT_TRUE(w->m_Tabs[2].IsButtonChecked());
    KUiPetLogRecord::CloseWindow(false);
    ASSERT_EQ(Open(7), w);
    EXPECT_EQ(w->GetShownPad(), 2);

    ui.Click("BtnTeamPad");
    EXPECT_EQ(w->GetShownPad(), 3);
    EXPECT_TRUE(w->m_Pads[3].IsVisible());
    EXPECT_FALSE(w->m_Pads[2].IsVisible());
    // The pad left behind is disabled as well as hidden.
    EXPECT_TRUE(w->m_Pads[2].IsDisabled());
    EXPECT_TRUE(w->m_Tabs[3].IsButtonChecked());
    EXPECT_FALSE(w->m_Tabs[2].IsButtonChecked());
    ui.Click("BtnClose");
    EXPECT_EQ(KUiPetLogRecord::GetIfVisible(), nullptr);
}

// The log window takes its place when it is opened, so the test opens it again after every change
// in what is visible.
TEST_F(LogTest, ShowsBesideAVisiblePetFilter) {
    RecordingWindowSet windows({"KUiPetFilterItem", "KUiPetSellItem"});
    const auto rect = [](int x, int y, int w, int h) {
        // Captures by value because the handler runs after rect has returned. It writes left, top,
        // width and height, not a right and bottom edge.
        return [=](intptr_t a, intptr_t) {
            auto* r = reinterpret_cast<int32_t*>(a);
            r[0] = x, r[1] = y, r[2] = w, r[3] = h;
            return 1;
        };
    };
    windows.OnCall("KUiPetFilterItem", "GetRect", rect(10, 20, 100, 50));
    windows.OnCall("KUiPetSellItem", "GetRect", rect(300, 40, 80, 50));
    KUiPetLogRecord* w = Open(0);
    ASSERT_NE(w, nullptr);
    int x = 0, y = 0;
    w->GetPosition(&x, &y);
    EXPECT_EQ(x, 300) << "the layout's place while no filter shows";
    windows.SetVisible("KUiPetFilterItem", true);
    Open(0);
    w->GetPosition(&x, &y);
    // Two pixels right of the filter: 10 + 100 + 2 = 112, with the filter's own top of 20.
    EXPECT_EQ(x, 112);
    EXPECT_EQ(y, 20);
    windows.SetVisible("KUiPetSellItem", true);
    Open(0);
    w->GetPosition(&x, &y);
    // Both windows are visible now and the sell window decides: 300 + 80 + 2 = 382, at its top of
    // 40.
    EXPECT_EQ(x, 382);
    EXPECT_EQ(y, 40);
}

}  // namespace

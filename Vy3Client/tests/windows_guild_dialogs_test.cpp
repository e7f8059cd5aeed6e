// The guild's confirmation and assign boxes: answers through weak targets,
// the question filled without using the data text as a format, the move
// request sent on yes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "services/UiWindowRegistry.h"
#include "support/dialogs_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/guild/KUiGuildDialogs.h"

namespace {

constexpr const char* kConfirmScheme =
    "[Main]\nLeft=250\nTop=200\nWidth=300\nHeight=120\n"
    "[Info]\nLeft=10\nTop=10\nWidth=280\nHeight=60\n"
    "[BtnClose]\nLeft=280\nTop=2\nWidth=16\nHeight=16\n"
    "[BtnConfirm]\nLeft=30\nTop=86\nWidth=80\nHeight=24\n"
    "[BtnCancel]\nLeft=190\nTop=86\nWidth=80\nHeight=24\n";
// AssignString carries %%, and a %d that gets no value, to show that just the two names are filled
// in. CheckBox=1 is there for the post buttons because the test reads their checked state.
constexpr const char* kAssignScheme =
    "[Main]\nLeft=250\nTop=200\nWidth=300\nHeight=160\nAssignString=Move %s to %s? 100%% %d\n"
    "ErrorFigure=Choose a post\n"
    "[BtnDirector]\nLeft=10\nTop=40\nWidth=80\nHeight=24\nCheckBox=1\n"
    "[BtnManager]\nLeft=110\nTop=40\nWidth=80\nHeight=24\nCheckBox=1\n"
    "[BtnMember]\nLeft=210\nTop=40\nWidth=80\nHeight=24\nCheckBox=1\n"
    "[BtnConfirm]\nLeft=30\nTop=120\nWidth=80\nHeight=24\n"
    "[BtnCancel]\nLeft=190\nTop=120\nWidth=80\nHeight=24\n"
    "[PlayerName]\nLeft=10\nTop=10\nWidth=200\nHeight=14\n"
    "[ErrorBox]\nLeft=10\nTop=80\nWidth=280\nHeight=14\n";

// A window that keeps the answers it gets.
class Answers : public KWndWindow {
public:
    // The WPARAM is the number given to OpenWindow and the LPARAM the answer's text. A null text
    // is stored as "", which is how a "no" appears in the tests. The text is copied into the
    // string, so it can be compared after the box has closed.
    int WndProc(uint32_t m, WPARAM w, LPARAM l) override {
        if (m == WND_NOTIFY_RESULT) got.push_back({static_cast<int>(w), l ? WndTextOf(l) : ""});
        return 0;
    }
    std::vector<std::pair<int, std::string>> got;
};

struct GuildDialogsTest : ::testing::Test {
    GuildDialogsTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiGuildConfirm>(kConfirmScheme);
        ui.WriteScheme<KUiGuildAssignBox>(kAssignScheme);
    }
    // Either box may still be open when an ASSERT leaves a test early, so both are closed here.
    ~GuildDialogsTest() override {
        KUiGuildConfirm::CloseWindow(true);
        KUiGuildAssignBox::CloseWindow(true);
        WndRoot_FrameWalk();
    }
    template <class W>
    W* Named() {
        W* w = W::GetIfVisible();
        if (w) ui.NameControls(*w);
        return w;
    }
    std::string Text(const KWndText& t) { return std::string(t.GetTextPtr(), static_cast<size_t>(t.GetLength())); }
    UiHarness ui;
    DialogsWorldShell world;
};

TEST(GuildTextTest, FillsOnlyTheStringPlaceholders) {
    struct Case {
        const char* text;
        const char* filled;
    } cases[] = {
        {"Move %s to %s?", "Move Lan to Boss?"},
        {"%s %s %s %d %n 50%%", "Lan Boss %s %d %n 50%"},
        {"no places", "no places"},
        {"%", "%"},
    };
    for (const Case& c : cases) {
        char out[64];
        FillGuildText(out, sizeof out, c.text, "Lan", "Boss");
        EXPECT_STREQ(out, c.filled) << c.text;
    }
    // "Lan and more" does not fit: five characters and the terminator fill the six bytes, which
    // leaves "Lan a".
    char small[6];
    FillGuildText(small, sizeof small, "%s and more", "Lan", "");
    EXPECT_STREQ(small, "Lan a");
}

TEST_F(GuildDialogsTest, ConfirmAnswersItsTargetOnceAndOnlyWhileItLives) {
    Answers target;
    // The 3 and "Lan" come back unchanged in the answer, so the target can tell which question was
    // answered and about whom.
    ASSERT_NE(KUiGuildConfirm::OpenWindow("Expel Lan?", "Lan", &target, 3), nullptr);
    ASSERT_NE(Named<KUiGuildConfirm>(), nullptr);
    ui.Click("BtnConfirm");
    ASSERT_EQ(target.got.size(), 1u);
    EXPECT_EQ(target.got[0], (std::pair<int, std::string>{3, "Lan"}));
    EXPECT_EQ(KUiGuildConfirm::GetIfVisible(), nullptr);

    KUiGuildConfirm::OpenWindow("Leave?", "Me", &target, 3);
    Named<KUiGuildConfirm>();
    // Escape counts as "no": the target still gets its number 3, but with an empty text in place
    // of "Me".
    ui.KeyDown(VK_ESCAPE);
    ASSERT_EQ(target.got.size(), 2u);
    EXPECT_EQ(target.got[1], (std::pair<int, std::string>{3, ""}));

    // An empty text shows nothing; a target gone before the answer gets none.
    KUiGuildConfirm::OpenWindow("", "Me", &target, 3);
    EXPECT_EQ(KUiGuildConfirm::GetIfVisible(), nullptr);
    {
        // This target is destroyed at the end of the block while its box is still open. The click
        // below must then reach no window and still close the box.
        Answers gone;
        KUiGuildConfirm::OpenWindow("Leave?", "Me", &gone, 3);
    }
    Named<KUiGuildConfirm>();
    ui.Click("BtnConfirm");
    EXPECT_EQ(KUiGuildConfirm::GetIfVisible(), nullptr);
}

TEST_F(GuildDialogsTest, AssignBoxAsksThenSendsTheMove) {
    KWndWindow owner;
    WndRoot_AddWindow(&owner, 1);
    owner.Show();
    KUiGuildAssignBox* box = KUiGuildAssignBox::OpenWindow();
    ASSERT_NE(box, nullptr);
    // Taking an owner hides it; the owner is shown again once the move has been sent.
    box->SetOwner(&owner);
    EXPECT_FALSE(owner.IsVisible());
    // The first number is the player's own post and the fourth argument the post Lan holds now.
    // Lan is a manager (2), so the manager button is the one disabled.
    box->SetData(4, "Lan", "", 2, 77);
    Named<KUiGuildAssignBox>();
    EXPECT_EQ(Text(box->m_PlayerName), "Lan");
    EXPECT_FALSE(box->m_Director.IsDisabled());
    EXPECT_TRUE(box->m_Manager.IsDisabled());
    EXPECT_FALSE(box->m_Member.IsDisabled());

    ui.KeyDown(VK_RETURN);  // no post chosen yet
    EXPECT_EQ(Text(box->m_Error), "Choose a post");
    EXPECT_EQ(KUiGuildConfirm::GetIfVisible(), nullptr);

    ui.Click("BtnDirector");
    EXPECT_TRUE(box->m_Director.IsButtonChecked());
    ui.Click("BtnConfirm");
    // Naming the question's controls here sends the second BtnConfirm click to the question and
    // not to the assign box, which is hidden meanwhile but still alive.
    KUiGuildConfirm* confirm = Named<KUiGuildConfirm>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(Text(confirm->m_Info), "Move Lan to B\xE6 ch\xDDnh? 100% %d");
    EXPECT_FALSE(box->IsVisible());
    ui.Click("BtnConfirm");

    ASSERT_EQ(world.calls.size(), 1u);
    EXPECT_EQ(world.calls[0].op, "GuildAction");
    EXPECT_EQ(world.calls[0].id, GACT_MANAGE);
    EXPECT_EQ(KUiGuildAssignBox::GetIfVisible(), nullptr);
    EXPECT_TRUE(owner.IsVisible());
    // The owner lives on the stack and was added to the window root, so it is taken out before it
    // goes out of scope.
    owner.Detach();
}

TEST_F(GuildDialogsTest, AssignBoxRefusesBadDataAndANoSendsNothing) {
    KUiGuildAssignBox* box = KUiGuildAssignBox::OpenWindow();
    ASSERT_NE(box, nullptr);
    // Each of these three calls breaks one rule: the own post is too low, the name is empty, or
    // the member is the lord (4). None may change the box, so the player name stays empty.
    box->SetData(2, "Lan", "", 1, 77);  // a manager may not move people
    box->SetData(4, "", "", 1, 77);
    box->SetData(4, "Lan", "", 4, 77);
    Named<KUiGuildAssignBox>();
    EXPECT_EQ(Text(box->m_PlayerName), "");
    // A post is chosen here, yet confirming still ends in the error, because no valid member was
    // ever set.
    ui.Click("BtnMember");
    ui.Click("BtnConfirm");
    EXPECT_EQ(Text(box->m_Error), "Choose a post");

    // A director (3) may move a member (1), so this data is taken and the question appears.
    // Answering it with "no" leaves the assign box out of sight and sends no request.
    box->SetData(3, "Lan", "", 1, 77);
    ui.Click("BtnManager");
    ui.Click("BtnConfirm");
    ASSERT_NE(Named<KUiGuildConfirm>(), nullptr);
    ui.Click("BtnCancel");
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(KUiGuildAssignBox::GetIfVisible(), nullptr);
}

}  // namespace

// The help windows: the index reads its topics once (at most 512), walks
// them with the arrow keys (wrapping), shows a topic's text from its ini
// file, and opens the picture help from a topic without a file or from its
// three buttons; the picture help takes the picture of the kind chosen and
// hides on any key or click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/ui_harness.h"
#include "windows/info/KUiHelper.h"

namespace {

// The section names of the buttons are also the names by which the tests click them.
constexpr const char* kIndexScheme =
    "[Main]\nLeft=100\nTop=80\nWidth=440\nHeight=380\n"
    "[IndexList]\nLeft=10\nTop=10\nWidth=130\nHeight=300\nFont=12\n"
    "[IndexScroll]\nLeft=142\nTop=10\nWidth=12\nHeight=300\nType=1\n"
    "[MessageList]\nLeft=160\nTop=10\nWidth=250\nHeight=300\nFont=12\nMaxMsgCount=50\n"
    "[MessageScroll]\nLeft=414\nTop=10\nWidth=12\nHeight=300\nType=1\n"
    "[BtnPic]\nLeft=10\nTop=340\nWidth=80\nHeight=24\n"
    "[BtnKeyboard]\nLeft=100\nTop=340\nWidth=80\nHeight=24\n"
    "[BtnWuxing]\nLeft=190\nTop=340\nWidth=80\nHeight=24\n"
    "[BtnClose]\nLeft=340\nTop=340\nWidth=80\nHeight=24\n";

// Each kind of picture has its own key, and the three paths differ so that a test can tell from
// the path which kind was taken.
constexpr const char* kPictureScheme =
    "[Main]\nLeft=0\nTop=0\nWidth=800\nHeight=600\nImage=\\spr\\general.spr\n"
    "KeyboardImage=\\spr\\keys.spr\nWuxingImage=\\spr\\wuxing.spr\n";

// A topic's keys carry its index as a prefix. Topic 3 has a name but no file, which makes it the
// one that opens the picture help when chosen.
constexpr const char* kTopics =
    "[List]\nCount=4\n"
    "0_Name=Move\n0_Ini=Topics.ini\n0_IniSection=Move\n"
    "1_Name=Chat\n1_Ini=Topics.ini\n1_IniSection=Chat\n"
    "2_Name=Empty\n2_Ini=Topics.ini\n2_IniSection=Nothing\n"
    "3_Name=Keys\n";

// The lines of a topic are numbered from 0. The section Nothing starts at 1, so reading stops
// before its only line.
constexpr const char* kTopicTexts =
    "[Move]\n0=Click the ground to walk.\n1=Hold shift to run.\n"
    "[Chat]\n0=Type and press enter.\n"
    "[Nothing]\n1=never read without a key 0\n";

// Writes the schemes, the topic table and the texts before a test opens a window, because the
// index reads its topics on opening.
struct HelperTest : ::testing::Test {
    HelperTest() {
        UiRegisterListedWindows();
        // The kind is static and outlives the windows, so it is set to the general picture here
        // and again on the way out; otherwise one test's choice would reach the next.
        KUiHelper::SetPictureKind(HELPER_PICTURE_GENERAL);
        ui.WriteScheme<KUiHelper2>(kIndexScheme);
        ui.WriteScheme<KUiHelper>(kPictureScheme);
        WriteSchemeFile("DetailHelper.ini", kTopics);
        WriteSchemeFile("Topics.ini", kTopicTexts);
    }
    ~HelperTest() override {
        KUiHelper2::CloseWindow(true);
        KUiHelper::CloseWindow(true);
        KUiHelper::SetPictureKind(HELPER_PICTURE_GENERAL);
    }
    // The index looks for its tables in the folder of the current scheme, so the name is joined to
    // that folder and not to a fixed path.
    void WriteSchemeFile(const std::string& name, const std::string& text) {
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof(folder));
        ui.WriteFile(std::string(folder) + "\\" + name, text);
    }
    // Collects the lines that the message box holds now, so a test can compare the whole text at
    // once and notice lines left from an earlier topic.
    static std::vector<std::string> Text(KUiHelper2* index) {
        std::vector<std::string> out;
        for (int i = 0; i < index->m_Text.GetCount(); ++i) {
            char line[128] = {};
            index->m_Text.GetOneMessage(i, line, sizeof(line), true);
            out.emplace_back(line);
        }
        return out;
    }
    // Also answers for a hidden window, as Existing does not ask for visibility; a test that needs
    // the picture on screen checks GetIfVisible as well. Without a window the result is empty.
    static std::string Picture() {
        KUiHelper* picture = KUiHelper::Existing();
        return picture ? picture->GetDrawParam().name : "";
    }
    UiHarness ui;
};

// Goes through the topics in order: two lines, one line, no line, and last the topic without a
// file.
TEST_F(HelperTest, ListsTheTopicsAndShowsTheTextOfTheOneChosen) {
    KUiHelper2* index = ui.Open<KUiHelper2>();
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->GetTopicCount(), 4);
    EXPECT_EQ(index->m_List.GetCount(), 4);
    char name[32] = {};
    index->m_List.GetItemText(1, name, sizeof(name));
    EXPECT_STREQ(name, "Chat");

    // Setting the selection is enough to load the text; the test sends no message of its own.
    index->m_List.SetCurSel(0);
    EXPECT_EQ(Text(index), (std::vector<std::string>{"Click the ground to walk.", "Hold shift to run."}));
    // The new topic's text replaces the two lines of the one before and is not added to them.
    index->m_List.SetCurSel(1);
    EXPECT_EQ(Text(index), (std::vector<std::string>{"Type and press enter."}));
    index->m_List.SetCurSel(2);
    EXPECT_TRUE(Text(index).empty()) << "a section without a key 0 leaves the box empty";
    // The three topics so far name a file, even the one whose section gives no text, so none of
    // them may open the picture help.
    EXPECT_EQ(KUiHelper::GetIfVisible(), nullptr);

    index->m_List.SetCurSel(3);
    EXPECT_NE(KUiHelper::GetIfVisible(), nullptr) << "a topic without a file opens the picture help";
    EXPECT_EQ(Picture(), "\\spr\\general.spr");
}

// Each step sets its own starting selection, so the steps do not depend on each other.
TEST_F(HelperTest, ArrowKeysWalkTheTopicsAndWrap) {
    KUiHelper2* index = ui.Open<KUiHelper2>();
    ASSERT_NE(index, nullptr);
    // A selection of -1 stands for no topic selected, as GetCurSel reports it.
    struct Step {
        int selectedBefore;
        UINT key;
        int selectedAfter;
    };
    const Step steps[] = {
        {-1, VK_UP, -1},   // nothing selected: up changes nothing
        {-1, VK_DOWN, 0},  // nothing selected: down goes to the first
        {0, VK_UP, 3},     // from the first, up wraps to the last
        {3, VK_DOWN, 0},   // from the last, down wraps to the first
        {1, VK_DOWN, 2},
        {2, VK_UP, 1},
    };
    for (const Step& s : steps) {
        // Reaching topic 3 opens the picture help, so it is closed before the next step.
        KUiHelper::CloseWindow(false);
        // The list has a separate call for no selection, so -1 is not passed to SetCurSel.
        if (s.selectedBefore < 0) index->m_List.ClearSelection();
        else index->m_List.SetCurSel(s.selectedBefore);
        index->WndProc(WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(index->m_List.GetCurSel(), s.selectedAfter) << "from " << s.selectedBefore << " key " << s.key;
        // Moving by key can scroll the list, and the scroll bar has to follow its top item.
        EXPECT_EQ(index->m_ListScroll.GetScrollPos(), index->m_List.GetTopItem());
    }
}

TEST_F(HelperTest, ButtonsOpenThePictureOfTheirKindAndAnyInputClosesIt) {
    // The general picture comes last on purpose: it is the starting kind, so only after the other
    // two does its button have to change anything.
    const struct {
        const char* button;
        const char* picture;
    } cases[] = {
        {"BtnKeyboard", "\\spr\\keys.spr"},
        {"BtnWuxing", "\\spr\\wuxing.spr"},
        {"BtnPic", "\\spr\\general.spr"},
    };
    for (const auto& c : cases) {
        // Closed first, so that a visible picture below can only come from this click.
        KUiHelper::CloseWindow(false);
        KUiHelper2* index = ui.Open<KUiHelper2>();
        ASSERT_NE(index, nullptr);
        ui.Click(c.button);
        EXPECT_FALSE(index->IsVisible()) << c.button << " hides the index";
        ASSERT_NE(KUiHelper::GetIfVisible(), nullptr) << c.button;
        EXPECT_EQ(Picture(), c.picture) << c.button;
    }

    // The kind chosen last stays for a topic without a file.
    KUiHelper::CloseWindow(false);
    ui.Open<KUiHelper2>();
    ui.Click("BtnWuxing");
    KUiHelper::CloseWindow(false);
    KUiHelper2* index = ui.Open<KUiHelper2>();
    // Topic 3 names no kind of its own, so the picture follows the last button pressed and not the
    // general one.
    index->m_List.SetCurSel(3);
    EXPECT_EQ(Picture(), "\\spr\\wuxing.spr");

    // A key and both mouse buttons must each be reported as handled (1) and hide the picture,
    // which is opened again for each message.
    for (UINT message : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        KUiHelper* picture = KUiHelper::OpenWindow(1);
        ASSERT_TRUE(picture->IsVisible());
        EXPECT_EQ(picture->WndProc(message, 0, 0), 1);
        EXPECT_FALSE(picture->IsVisible()) << UiMessageName(message) << " closes the picture";
    }
}

TEST_F(HelperTest, ReadsAtMost512TopicsAndSurvivesAMissingTable) {
    // The table claims 100000 topics and names 520, eight more than the limit, so it is the limit
    // that ends the reading and not the end of the names.
    std::string many = "[List]\nCount=100000\n";
    for (int i = 0; i < 520; ++i) many += std::to_string(i) + "_Name=T" + std::to_string(i) + "\n";
    WriteSchemeFile("DetailHelper.ini", many);
    KUiHelper2* index = ui.Open<KUiHelper2>();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetTopicCount(), KUiHelper2::kMaxTopics);
    // 511 is the last valid index when 512 topics are held.
    EXPECT_STREQ(index->Topic(511).name, "T511");
    // Closed with true, so that the next opening reads the new table; a window that is only hidden
    // keeps its topics.
    KUiHelper2::CloseWindow(true);
    KUiHelper::CloseWindow(false);

    // A negative count is taken as no topics.
    WriteSchemeFile("DetailHelper.ini", "[List]\nCount=-5\n");
    index = ui.Open<KUiHelper2>();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetTopicCount(), 0);
    // With no topics there is nothing to wrap to, so the key must leave the selection at -1.
    index->WndProc(WM_KEYDOWN, VK_DOWN, 0);
    // A selection notice for row 7 of an empty list: the index has to be checked against the topic
    // count before it is used.
    index->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&index->m_List), 7);
    EXPECT_EQ(index->m_List.GetCurSel(), -1);
    EXPECT_EQ(KUiHelper::GetIfVisible(), nullptr);
}

// The same script line opens the index when it is hidden and hides it when it is shown.
TEST_F(HelperTest, TheKeyScriptTogglesTheIndex) {
    ASSERT_EQ(RunUiScript("Open(\"helpindex\")"), 1);
    KUiHelper2* index = KUiHelper2::GetIfVisible();
    ASSERT_NE(index, nullptr);
    RunUiScript("Open(\"helpindex\")");
    EXPECT_EQ(KUiHelper2::GetIfVisible(), nullptr);
    // The second call only hid the window, so the third shows the same object and does not read
    // the topics again.
    RunUiScript("Open(\"helpindex\")");
    EXPECT_EQ(KUiHelper2::GetIfVisible(), index) << "shown again, topics kept";
    EXPECT_EQ(index->GetTopicCount(), 4);
}

TEST_F(HelperTest, TheCloseAllOperationHidesBothWindows) {
    KUiHelper2* index = ui.Open<KUiHelper2>();
    KUiHelper* picture = KUiHelper::OpenWindow(1);
    ASSERT_TRUE(index && picture);
    // Shown once more, so that the index is on screen whatever opening the picture did to it.
    index->Show();
    EXPECT_TRUE(UiWindowIsVisible(UiWindowId::KUiHelper2));
    // With true the windows are destroyed and not just hidden, which is why Existing is checked.
    // The two pointers above must not be used after this call.
    UiCloseAllWindows(true);
    EXPECT_EQ(KUiHelper2::Existing(), nullptr);
    EXPECT_EQ(KUiHelper::Existing(), nullptr);
}

}  // namespace

// The task notebook: it asks the task panel script for the list at every
// opening, lists what the script sends back, selects the first task (or
// the one selected before) and asks for its texts once, shows the texts
// with their markup encoded, and drops what does not fit the list the
// first entry announced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "platform/ByteReader.h"
#include "services/UiWindowRegistry.h"
#include "support/app_fake_core_shell.h"
#include "support/ui_harness.h"
#include "windows/info/KUiTaskNote.h"

namespace {

constexpr const char* kScheme =
    "[Main]\nLeft=200\nTop=100\nWidth=400\nHeight=360\n"
    "[Task]\nLeft=10\nTop=10\nWidth=380\nHeight=140\n"
    "[Task_List]\nLeft=0\nTop=0\nWidth=360\nHeight=140\nFont=12\nSelable=1\nMaxMsgCount=64\n"
    "[Task_Scroll]\nLeft=364\nTop=0\nWidth=16\nHeight=140\n"
    "[TaskIntro]\nLeft=10\nTop=160\nWidth=380\nHeight=80\nFont=12\n"
    "[TaskProgress]\nLeft=10\nTop=250\nWidth=380\nHeight=60\nFont=12\n"
    "[BtnClose]\nLeft=300\nTop=320\nWidth=80\nHeight=24\n";

std::vector<uint8_t> Record(int32_t id, int32_t count, const std::string& title, const std::string& text = "") {
    plat::ByteWriter w;
    w.i32(id).i32(count).fixedString(title, 32).fixedString(text, 256);
    return w.buffer();
}

// The task panel's requests: (sub-id, task id).
class TaskWorld : public RecordingCoreShell {
public:
    TaskWorld() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~TaskWorld() { App().SetCore(saved_); }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        if (id != ACT_TASK_PANEL) return 1;
        panel.emplace_back(static_cast<int>(a), static_cast<int>(b));
        if (script) script(static_cast<int>(a), static_cast<int>(b));
        return 1;
    }
    std::vector<std::pair<int, int>> panel;
    // Answers inside the request, as the task panel script does (null: the
    // test sends the records itself).
    std::function<void(int which, int id)> script;

private:
    iCoreShell* saved_;
};

struct TaskNoteTest : ::testing::Test {
    TaskNoteTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiTaskNote>(kScheme);
    }
    ~TaskNoteTest() override { KUiTaskNote::CloseWindow(true); }
    // Sends a record as the world library's notification does.
    static void Send(int kind, const std::vector<uint8_t>& record) {
        UiCall<UIOP(KUiTaskNote, ShowTaskText)>(kind, record.data());
    }
    static std::vector<std::string> Lines(KUiTaskNote* note) {
        std::vector<std::string> out;
        KWndMessageListBox& list = note->m_Task.List();
        for (int i = 0; i < list.GetCount(); ++i) {
            char text[128] = {};
            list.GetOneMessage(i, text, sizeof(text), true);
            out.emplace_back(text);
        }
        return out;
    }
    static std::string Text(KWndText& window) {
        char text[300] = {};
        window.GetText(text, sizeof(text));
        return text;
    }
    UiHarness ui;
    TaskWorld world;
};

using Requests = std::vector<std::pair<int, int>>;

TEST_F(TaskNoteTest, ListsTheTasksAndAsksForTheFirstOnesTexts) {
    KUiTaskNote* note = ui.Open<KUiTaskNote>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(world.panel, (Requests{{0, 0}})) << "the list, asked at opening";
    Send(0, Record(7, 3, "Tim thay thuoc"));
    Send(0, Record(12, 3, "Giet soi"));
    Send(0, Record(30, 3, "Dua thu"));
    EXPECT_EQ(Lines(note), (std::vector<std::string>{"Tim thay thuoc", "Giet soi", "Dua thu"}));
    EXPECT_EQ(note->m_Task.List().GetCurSel(), 0);
    EXPECT_EQ(world.panel, (Requests{{0, 0}, {1, 7}})) << "the first task's texts, asked once";

    Send(1, Record(7, 0, "", "Mot ong lao can thuoc."));
    Send(2, Record(7, 0, "", "Da tim: 1/3"));
    Send(5, Record(7, 0, "", "ignored"));
    EXPECT_EQ(Text(note->m_TaskIntro), "Mot ong lao can thuoc.");
    EXPECT_EQ(Text(note->m_TaskProgress), "Da tim: 1/3");

    // Selecting another line asks for its texts; the same line again does not.
    note->m_Task.List().SetCurSel(2);
    note->m_Task.List().SetCurSel(2);
    EXPECT_EQ(world.panel.back(), std::make_pair(1, 30));
    EXPECT_EQ(world.panel.size(), 3u);
    EXPECT_EQ(note->GetSelectedTask(), 30);
}

TEST_F(TaskNoteTest, ReopeningSelectsTheTaskSelectedBefore) {
    KUiTaskNote* note = ui.Open<KUiTaskNote>();
    ASSERT_NE(note, nullptr);
    Send(0, Record(7, 2, "A"));
    Send(0, Record(12, 2, "B"));
    note->m_Task.List().SetCurSel(1);
    KUiTaskNote::CloseWindow(false);
    world.panel.clear();

    ASSERT_EQ(KUiTaskNote::OpenWindow(), note) << "hiding keeps the window";
    EXPECT_EQ(world.panel, (Requests{{0, 12}})) << "the list is asked with the task selected before";
    EXPECT_TRUE(Lines(note).empty()) << "the list is rebuilt";
    Send(0, Record(7, 2, "A"));
    EXPECT_EQ(world.panel.size(), 1u) << "another task arriving first is not selected";
    Send(0, Record(12, 2, "B"));
    EXPECT_EQ(note->m_Task.List().GetCurSel(), 1);
    EXPECT_EQ(world.panel, (Requests{{0, 12}, {1, 12}})) << "its texts asked once";
}

// The player opens the notebook before taking the old man's task, closes it,
// takes the task, and opens it again: the task line that was selected is gone.
TEST_F(TaskNoteTest, AGoneTaskGivesWayToTheFirstLineAndItsTexts) {
    int stage = 0;  // 0 no task, 1 taken, 2 rewarded, 3 none listed
    world.script = [&stage](int which, int id) {
        if (which == 0) {
            if (stage == 0) Send(0, Record(99, 1, "Chua nhan nhiem vu"));
            if (stage == 1 || stage == 2) Send(0, Record(1, 1, "Soi hoang"));
            return;
        }
        if (id == 99) {
            Send(1, Record(id, 0, "", "Lao nhan can nguoi giup."));
            Send(2, Record(id, 0, "", "Di gap Lao nhan de nhan nhiem vu."));
        } else if (id == 1) {
            Send(1, Record(id, 0, "", "Diet soi hoang."));
            Send(2, Record(id, 0, "", stage == 2 ? "Da hoan thanh." : "Di ve phia dong."));
        }
    };
    KUiTaskNote* note = ui.Open<KUiTaskNote>();
    ASSERT_NE(note, nullptr);
    auto* list = ui.Get<KScrollMessageListBox>("Task");
    auto* intro = ui.Get<KWndText>("TaskIntro");
    auto* progress = ui.Get<KWndText>("TaskProgress");
    ASSERT_TRUE(list && intro && progress);
    EXPECT_EQ(Text(*progress), "Di gap Lao nhan de nhan nhiem vu.");
    KUiTaskNote::CloseWindow(false);

    stage = 1;
    world.panel.clear();
    ASSERT_EQ(KUiTaskNote::OpenWindow(), note);
    EXPECT_EQ(Lines(note), std::vector<std::string>{"Soi hoang"});
    EXPECT_EQ(list->List().GetCurSel(), 0) << "the first line, as on a first opening";
    EXPECT_EQ(world.panel, (Requests{{0, 99}, {1, 1}})) << "the listed task's texts, asked once";
    EXPECT_EQ(Text(*intro), "Diet soi hoang.");
    EXPECT_EQ(Text(*progress), "Di ve phia dong.");
    KUiTaskNote::CloseWindow(false);

    stage = 2;
    world.panel.clear();
    KUiTaskNote::OpenWindow();
    EXPECT_EQ(world.panel, (Requests{{0, 1}, {1, 1}})) << "the same task, selected again";
    EXPECT_EQ(list->List().GetCurSel(), 0);
    EXPECT_EQ(Text(*progress), "Da hoan thanh.");
    KUiTaskNote::CloseWindow(false);

    stage = 3;
    world.panel.clear();
    KUiTaskNote::OpenWindow();
    EXPECT_EQ(world.panel, (Requests{{0, 1}}));
    EXPECT_TRUE(Lines(note).empty());
    EXPECT_EQ(Text(*intro), "") << "no text of a task no longer listed";
    EXPECT_EQ(Text(*progress), "");
}

// The same when the entries come one by one after the request: the first
// line is taken only once the whole announced list is in.
TEST_F(TaskNoteTest, AGoneTaskIsForgottenWhenTheWholeListIsIn) {
    KUiTaskNote* note = ui.Open<KUiTaskNote>();
    ASSERT_NE(note, nullptr);
    Send(0, Record(12, 1, "Cu"));
    Send(1, Record(12, 0, "", "Van ban cu"));
    KUiTaskNote::CloseWindow(false);
    world.panel.clear();

    KUiTaskNote::OpenWindow();
    auto* list = ui.Get<KScrollMessageListBox>("Task");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Text(*ui.Get<KWndText>("TaskIntro")), "");
    Send(0, Record(7, 2, "A"));
    EXPECT_LT(list->List().GetCurSel(), 0) << "task 12 may still come";
    EXPECT_EQ(world.panel, (Requests{{0, 12}}));
    Send(0, Record(20, 2, "B"));
    EXPECT_EQ(list->List().GetCurSel(), 0);
    EXPECT_EQ(note->GetSelectedTask(), 7);
    EXPECT_EQ(world.panel, (Requests{{0, 12}, {1, 7}}));
}

TEST_F(TaskNoteTest, EmptyListAndRecordsThatDoNotFit) {
    KUiTaskNote* note = ui.Open<KUiTaskNote>();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(Lines(note).empty());
    EXPECT_EQ(Text(note->m_TaskIntro), "");
    EXPECT_EQ(Text(note->m_TaskProgress), "");

    Send(0, Record(1, 0, "no count"));
    Send(0, Record(2, -5, "negative count"));
    EXPECT_TRUE(Lines(note).empty());
    // The first entry announces two; a third is dropped, whatever it says.
    Send(0, Record(3, 2, "one"));
    Send(0, Record(4, 9, "two"));
    Send(0, Record(5, 9, "three"));
    EXPECT_EQ(Lines(note), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(note->GetTaskCount(), 2);
    // A huge announced count costs nothing until entries arrive.
    KUiTaskNote::OpenWindow();
    Send(0, Record(6, 0x7FFFFFFF, "big"));
    EXPECT_EQ(note->GetTaskCount(), 1);

    // Titles and texts filling their fields without an end stay inside them;
    // a format directive is plain text.
    Send(0, Record(7, 5, std::string(32, 'T')));
    EXPECT_EQ(Lines(note).back(), std::string(31, 'T'));
    Send(1, Record(7, 0, "", std::string(256, 'x')));
    EXPECT_EQ(Text(note->m_TaskIntro), std::string(255, 'x'));
    Send(2, Record(7, 0, "", "%s%n%x"));
    EXPECT_EQ(Text(note->m_TaskProgress), "%s%n%x");
    // Nothing happens without a record or without the window.
    UiCall<UIOP(KUiTaskNote, ShowTaskText)>(0, nullptr);
    KUiTaskNote::CloseWindow(true);
    Send(0, Record(8, 1, "after"));
    EXPECT_EQ(KUiTaskNote::Existing(), nullptr);
}

TEST_F(TaskNoteTest, ColourMarkupIsEncoded) {
    KUiTaskNote* note = ui.Open<KUiTaskNote>();
    ASSERT_NE(note, nullptr);
    Send(0, Record(1, 1, "<color=red>Gap<color>"));
    char raw[80] = {};
    const int length = note->m_Task.List().GetOneMessage(0, raw, sizeof(raw), false);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(raw, static_cast<size_t>(length)).find("<color"), std::string::npos);
    EXPECT_EQ(Lines(note), std::vector<std::string>{"Gap"});
    Send(1, Record(1, 0, "", "<color=red>Do<color>"));
    EXPECT_EQ(Text(note->m_TaskIntro).find("<color"), std::string::npos);
}

TEST_F(TaskNoteTest, CloseButtonDestroysTheWindow) {
    KUiTaskNote* note = ui.Open<KUiTaskNote>();
    ASSERT_NE(note, nullptr);
    ui.Click("BtnClose");
    EXPECT_EQ(KUiTaskNote::Existing(), nullptr);
    world.panel.clear();
    note = KUiTaskNote::OpenWindow();
    EXPECT_EQ(note->GetSelectedTask(), 0) << "a new window selects nothing before";
    EXPECT_EQ(world.panel, (Requests{{0, 0}}));
}

}  // namespace

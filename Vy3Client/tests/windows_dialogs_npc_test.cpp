// The NPC dialogue windows, opened as the world library opens them (through
// the client callback's NTF_NPC_DIALOG): the option picked by press, key or
// button is sent back once as ACT_DIALOG_ANSWER, leaving sends -1, the list
// keeps one line per option, a closing notice answers nothing, and the
// highlight scrolls while the mouse rests just above or below the list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/UiWindowRegistry.h"
#include "support/dialogs_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/dialogs/KUiMsgSel.h"

namespace {

using Call = DialogsWorldShell::Call;

// The option list lies at (220, 200) .. (540, 265): five lines of 13 pixels.
constexpr const char* kSchemeSel =
    "[Main]\nLeft=200\nTop=100\nWidth=400\nHeight=300\n"
    "[InfoText]\nLeft=20\nTop=20\nWidth=360\nHeight=60\nFont=12\n"
    "[Select]\nLeft=20\nTop=100\nWidth=340\nHeight=65\n"
    "[Select_List]\nLeft=0\nTop=0\nWidth=320\nHeight=65\nFont=12\nMaxMsgCount=4\nSelable=1\nHighLight=1\n"
    "[Select_Scroll]\nLeft=324\nTop=0\nWidth=16\nHeight=65\n"
    "[BtnUp]\nLeft=370\nTop=100\nWidth=20\nHeight=20\n"
    "[BtnDown]\nLeft=370\nTop=145\nWidth=20\nHeight=20\n"
    "[BtnCancel]\nLeft=100\nTop=260\nWidth=80\nHeight=24\n"
    "[BtnClose]\nLeft=370\nTop=4\nWidth=20\nHeight=20\n"
    "[ImgAddition]\nLeft=300\nTop=20\nWidth=60\nHeight=60\n";
// Both button windows are laid out from this one text, so it carries the six option buttons and
// BtnOK together.
constexpr const char* kSchemeButtons =
    "[Main]\nLeft=200\nTop=100\nWidth=400\nHeight=300\n"
    "[InfoText]\nLeft=20\nTop=20\nWidth=360\nHeight=60\n"
    "[Btn_0]\nLeft=20\nTop=100\nWidth=160\nHeight=24\n[Btn_1]\nLeft=200\nTop=100\nWidth=160\nHeight=24\n"
    "[Btn_2]\nLeft=20\nTop=130\nWidth=160\nHeight=24\n[Btn_3]\nLeft=200\nTop=130\nWidth=160\nHeight=24\n"
    "[Btn_4]\nLeft=20\nTop=160\nWidth=160\nHeight=24\n[Btn_5]\nLeft=200\nTop=160\nWidth=160\nHeight=24\n"
    "[BtnOK]\nLeft=20\nTop=200\nWidth=80\nHeight=24\n"
    "[BtnCancel]\nLeft=100\nTop=260\nWidth=80\nHeight=24\n"
    "[BtnClose]\nLeft=370\nTop=4\nWidth=20\nHeight=20\n";

// Screen coordinates are sums of the scheme's offsets: left is 200 + 20 + 0 = 220, top is 100 +
// 100 + 0 = 200, and bottom is 200 + 65 = 265. A change to [Main], [Select] or [Select_List] has
// to be followed here, or the mouse tests miss the list.
constexpr int kListLeft = 220, kListTop = 200, kListBottom = 265, kLine = 13;

// A dialogue record as the world library builds it.
std::vector<uint8_t> Dialogue(const std::string& text, const std::vector<std::string>& options, int count = -2) {
    // The head and the options lie back to back in one zeroed block, so a text shorter than its
    // field is already terminated.
    std::vector<uint8_t> bytes(sizeof(KUiDialogRecordHead) + options.size() * sizeof(KUiDialogOptionRecord), 0);
    auto* head = reinterpret_cast<KUiDialogRecordHead*>(bytes.data());
    std::memcpy(head->text, text.data(), text.size());
    head->textLength = static_cast<int32_t>(text.size());
    // A count of -2 stands for the real number of options. Any other value is written as given,
    // which lets a test pass -1 as a count of its own.
    head->optionCount = count == -2 ? static_cast<int32_t>(options.size()) : count;
    auto* option = reinterpret_cast<KUiDialogOptionRecord*>(head + 1);
    for (const std::string& o : options) {
        // The copy is cut at the field's size, and an option that fills the field has no
        // terminating zero.
        std::memcpy(option->text, o.data(), std::min(o.size(), sizeof option->text));
        // No option tells its length, so the window has to find the end of the text from the zero
        // bytes behind it.
        option->length = -1;
        ++option;
    }
    return bytes;
}

// The schemes are written before any test asks for a window. Since ui is declared before world, it
// is built first and destroyed last.
struct NpcDialogueTest : ::testing::Test {
    NpcDialogueTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiMsgSel>(kSchemeSel);
        ui.WriteScheme<KUiMsgSel2>(kSchemeButtons);
        ui.WriteScheme<KUiMsgSel3>(kSchemeButtons);
    }
    // This body runs before the members are destroyed, so the windows close, and the root walks
    // one more frame, while the harness and the world shell still exist.
    ~NpcDialogueTest() override {
        KUiMsgSel::CloseWindow(true);
        KUiMsgSel2::CloseWindow(true);
        KUiMsgSel3::CloseWindow(true);
        WndRoot_FrameWalk();
    }
    // The world library asks for a dialogue in window `layout` (0..2).
    template <class W>
    W* Ask(const std::vector<uint8_t>& record, int layout) {
        // The record is passed by address and is often a temporary that dies with the calling
        // statement. The tests read the window afterwards, so it must keep what it shows itself.
        ClientCallback().OnCoreNotify(NTF_NPC_DIALOG, reinterpret_cast<intptr_t>(record.data()), layout);
        // W has to be the class that belongs to the layout number; if that window did not open,
        // the caller gets null and no controls are named.
        W* window = W::GetIfVisible();
        if (window) ui.NameControls(*window);
        return window;
    }
    std::vector<std::string> Lines(KUiMsgSel* window) {
        std::vector<std::string> lines;
        for (int i = 0; i < window->List().GetCount(); ++i) {
            // The buffer is zeroed anew for each line, so no text is carried over from the line
            // before.
            char text[300] = {};
            window->List().GetOneMessage(i, text, sizeof text, true);
            lines.push_back(text);
        }
        return lines;
    }
    // The call expected from the world shell for an option number, or for -1 when the player
    // leaves.
    static Call Answer(int index) { return {"DoAction", ACT_DIALOG_ANSWER, index, ""}; }
    // A key press; the root takes one key again only after 300 ms.
    void Key(UINT vk) {
        // The clock moves on but no frame is walked, so work done per frame does not run between
        // this wait and the key.
        ui.Advance(301);
        ui.KeyDown(vk);
    }
    static int LineY(int line) { return kListTop + line * kLine + kLine / 2; }

    UiHarness ui;
    DialogsWorldShell world;
};

TEST_F(NpcDialogueTest, AnOptionPressedIsAnsweredOnceAndTheWindowGoes) {
    const auto record = Dialogue("Ch\xB5o b\xB9n", {"Mua", "B\xB8n", "Th\xAB\x69"});
    KUiMsgSel* window = Ask<KUiMsgSel>(record, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), window);
    EXPECT_EQ(std::string(window->m_Info.GetTextPtr()), "Ch\xB5o b\xB9n");
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(Lines(window), (std::vector<std::string>{"Mua", "B\xB8n", "Th\xAB\x69"}));
    EXPECT_FALSE(window->m_Addition.IsVisible());
    EXPECT_EQ(world.sounds, 1);

    // With the highlight following the mouse, one press answers the line
    // under it.
    ui.MouseMove(kListLeft + 10, LineY(1));
    ui.Click(kListLeft + 10, LineY(1));
    // Comparing the whole list of calls also proves that the answer went out once and nothing else
    // was sent.
    EXPECT_EQ(world.calls, std::vector<Call>{Answer(1)});
    EXPECT_EQ(KUiMsgSel::GetIfVisible(), nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
    // The window is hidden rather than destroyed, so the pointer can still be read and shows that
    // the options were dropped.
    EXPECT_EQ(window->List().GetCount(), 0);
}

TEST_F(NpcDialogueTest, KeysAndButtonsMoveTheHighlightAndAnswer) {
    const auto record = Dialogue("?", {"a", "b", "c"});
    struct Case {
        const char* name;
        std::vector<std::string> steps;  // "up", "down", "enter", "esc", "Btn..." clicks
        std::vector<Call> sent;
    } cases[] = {
        {"enter without a highlight does nothing", {"enter"}, {}},
        {"down twice then enter", {"down", "down", "enter"}, {Answer(1)}},
        {"down stops at the last line", {"down", "down", "down", "down", "enter"}, {Answer(2)}},
        {"up stops at the first line", {"down", "down", "up", "up", "up", "enter"}, {Answer(0)}},
        {"the arrow buttons", {"BtnDown", "BtnDown", "BtnUp", "enter"}, {Answer(0)}},
        {"escape leaves", {"down", "esc"}, {Answer(-1)}},
        {"cancel leaves", {"BtnCancel"}, {Answer(-1)}},
        {"close leaves", {"BtnClose"}, {Answer(-1)}},
    };
    // Each case starts without a highlight, at -1. Two downs go to 0 and 1; four go 0, 1, 2, 2;
    // two downs and three ups go 0, 1, 0, 0, 0.
    for (const Case& c : cases) {
        world.calls.clear();
        ASSERT_NE(Ask<KUiMsgSel>(record, 0), nullptr) << c.name;
        for (const std::string& step : c.steps) {
            if (step == "up") Key(VK_UP);
            else if (step == "down") Key(VK_DOWN);
            else if (step == "enter") Key(VK_RETURN);
            else if (step == "esc") Key(VK_ESCAPE);
            else ui.Click(step);
        }
        EXPECT_EQ(world.calls, c.sent) << c.name;
        // A window that has sent an answer must be gone, and one that has sent nothing must still
        // be open.
        EXPECT_EQ(KUiMsgSel::GetIfVisible() != nullptr, c.sent.empty()) << c.name;
        // The case that sends nothing leaves its window open, so it is closed and emptied here
        // before the next case asks again.
        KUiMsgSel::CloseAndClear();
    }
}

TEST_F(NpcDialogueTest, EveryOptionKeepsItsLineAndAnEmptyDialogueOffersItsEnd) {
    // More options than the scheme's list holds, one of them empty: the
    // line numbers still are the option numbers.
    KUiMsgSel* window = Ask<KUiMsgSel>(Dialogue("?", {"a", "b", "", "d", "e", "f"}), 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Lines(window), (std::vector<std::string>{"a", "b", "[--Script x\xF6 l\xFD l\xE7i--]", "d", "e", "f"}));
    // From no highlight, six presses go through 0 to 5, past the four messages the scheme names as
    // its maximum.
    for (int i = 0; i < 6; ++i) Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(world.calls, std::vector<Call>{Answer(5)});

    window = Ask<KUiMsgSel>(Dialogue("Bye", {}), 0);
    ASSERT_NE(window, nullptr);
    // The literal is split because a hex escape takes every hex digit after it, and the letter c
    // would be read as part of \xF3.
    EXPECT_EQ(Lines(window), std::vector<std::string>{"K\xD5t th\xF3" "c \xAE\xE8i tho\xB9i"});

    // A record without content shows the window as it was.
    window = Ask<KUiMsgSel>(Dialogue("new", {"x"}, -1), 0);
    ASSERT_NE(window, nullptr);
    // The record does carry the text "new", but with a count of -1 it is not taken, and the text
    // of the dialogue before stays.
    EXPECT_EQ(std::string(window->m_Info.GetTextPtr()), "Bye");
    EXPECT_EQ(window->List().GetCount(), 1);
}

TEST_F(NpcDialogueTest, TheClosingNoticeHidesAndEmptiesWithoutAnswer) {
    KUiMsgSel* window = Ask<KUiMsgSel>(Dialogue("?", {"a", "b"}), 0);
    ASSERT_NE(window, nullptr);
    ClientCallback().OnCoreNotify(NTF_MSGSEL, 0, 0);
    EXPECT_EQ(KUiMsgSel::GetIfVisible(), nullptr);
    EXPECT_EQ(window->List().GetCount(), 0);
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
    EXPECT_TRUE(world.calls.empty());
    // Another layout number opens nothing.
    ClientCallback().OnCoreNotify(NTF_NPC_DIALOG, 0, 3);
    EXPECT_EQ(KUiMsgSel::GetIfVisible(), nullptr);
}

TEST_F(NpcDialogueTest, TheHighlightScrollsWhileTheMouseRestsNearTheList) {
    KUiMsgSel* window = Ask<KUiMsgSel>(Dialogue("?", {"a", "b", "c"}), 0);
    ASSERT_NE(window, nullptr);
    // The time passes first and the frame sees it afterwards. A walk of 0 ms lets the window
    // notice a moved mouse without bringing the next step closer.
    auto walk = [&](uint32_t ms) {
        ui.Advance(ms);
        ui.FrameWalk();
    };
    // 50 pixels below the list: one line down every 200 ms, up to the last.
    ui.MouseMove(kListLeft + 10, kListBottom + 50);
    walk(0);
    EXPECT_TRUE(window->ScrollingDown());
    EXPECT_EQ(window->List().GetCurSel(), -1);
    // One millisecond short of the interval nothing moves; the next one completes the 200 ms and
    // takes the highlight from -1 to 0.
    walk(199);
    EXPECT_EQ(window->List().GetCurSel(), -1);
    walk(1);
    EXPECT_EQ(window->List().GetCurSel(), 0);
    // The steps go 1, 2, 2, 2, so the scrolling holds at the last line and does not wrap.
    for (int i = 0; i < 4; ++i) walk(200);
    EXPECT_EQ(window->List().GetCurSel(), 2);
    // Left of the list the flags keep their values; 51 pixels below stops.
    ui.MouseMove(kListLeft - 5, kListBottom + 80);
    walk(0);
    // At 80 pixels below, the mouse is beyond the 50 pixel reach, yet the flag stays because x =
    // 215 lies left of the list.
    EXPECT_TRUE(window->ScrollingDown());
    ui.MouseMove(kListLeft + 10, kListBottom + 51);
    walk(0);
    EXPECT_FALSE(window->ScrollingDown());
    // Just above the list the highlight climbs.
    ui.MouseMove(kListLeft + 10, kListTop - 50);
    walk(0);
    EXPECT_TRUE(window->ScrollingUp());
    walk(200);
    EXPECT_EQ(window->List().GetCurSel(), 1);
    // A key stops it.
    Key('A');
    EXPECT_FALSE(window->ScrollingUp());
    walk(400);
    EXPECT_EQ(window->List().GetCurSel(), 1);
}

TEST_F(NpcDialogueTest, TheButtonWindowShowsOneButtonAnOption) {
    KUiMsgSel2* window = Ask<KUiMsgSel2>(Dialogue("?", {"Yes", "No"}), 1);
    ASSERT_NE(window, nullptr);
    // Buttons without an option are both hidden and disabled.
    for (int i = 0; i < KUiMsgSel2::kButtons; ++i) {
        EXPECT_EQ(window->m_Options[i].IsVisible() != 0, i < 2) << i;
        EXPECT_EQ(window->m_Options[i].IsDisabled() != 0, i >= 2) << i;
    }
    char tip[64] = {};
    window->m_Options[1].GetToolTipText(tip, sizeof tip);
    EXPECT_STREQ(tip, "No");
    ui.Click("Btn_1");
    EXPECT_EQ(world.calls, std::vector<Call>{Answer(1)});
    EXPECT_EQ(KUiMsgSel2::GetIfVisible(), nullptr);

    // Seven options show six; enter does nothing here, escape leaves.
    world.calls.clear();
    window = Ask<KUiMsgSel2>(Dialogue("?", {"1", "2", "3", "4", "5", "6", "7"}), 1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->m_Options[5].IsVisible());
    // Sent straight to the harness, without the clock step that Key makes.
    ui.Send(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(world.calls.empty());
    Key(VK_ESCAPE);
    EXPECT_EQ(world.calls, std::vector<Call>{Answer(-1)});
}

TEST_F(NpcDialogueTest, TheOkWindowOffersOkOnlyForASingleOption) {
    for (int count : {0, 1, 2}) {
        world.calls.clear();
        KUiMsgSel3* window = Ask<KUiMsgSel3>(Dialogue("?", std::vector<std::string>(count, "go")), 2);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_OK.IsVisible() != 0, count == 1) << count;
        // Enter answers 0 for each of the three counts, even where the OK button is hidden.
        Key(VK_RETURN);
        EXPECT_EQ(world.calls, std::vector<Call>{Answer(0)}) << count;
    }
    ASSERT_NE(Ask<KUiMsgSel3>(Dialogue("?", {"go"}), 2), nullptr);
    // Drops the answer of the loop's last round, so the final comparison holds just the two
    // clicks, in their order.
    world.calls.clear();
    ui.Click("BtnOK");
    ASSERT_NE(Ask<KUiMsgSel3>(Dialogue("?", {"go"}), 2), nullptr);
    ui.Click("BtnCancel");
    EXPECT_EQ(world.calls, (std::vector<Call>{Answer(0), Answer(-1)}));
}

}  // namespace

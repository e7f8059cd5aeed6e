// The pattern every game window shares: the singleton behind OpenWindow,
// GetIfVisible, CloseWindow and LoadScheme, the control table laid out from
// the scheme file, the handler table, and a destroyed window that is
// forgotten rather than called.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "engine/KDebug.h"
#include "support/ui_harness.h"
#include "ui/KWndButton.h"
#include "ui/KWndRoot.h"
#include "ui/KWndText.h"
#include "ui/WndMessage.h"
#include "windows/KUiWindowPattern.h"

namespace {

// A sample window that counts what the pattern does to it. Each hook adds to its own counter, so
// the tests can tell how often a step ran and not just that it ran.
class KUiExample : public KWndWindow, public KUiSingleton<KUiExample> {
public:
    UI_WINDOW_MEMBERS(KUiExample, "Example.ini", 1);
    // Counts the objects themselves, apart from the singleton's pointer. The two differ between
    // CloseWindow(true), which forgets the window at once, and the frame walk, which deletes it.
    static int s_alive;

    KUiExample() { ++s_alive; }
    ~KUiExample() override { --s_alive; }
    int WndProc(uint32_t m, WPARAM w, LPARAM l) override {
        // The handler table is tried first. A message that matches no row goes on to the base
        // window, whose answer is returned.
        return RunHandlers(this, kHandlers, m, w, l) ? 1 : KWndWindow::WndProc(m, w, l);
    }
    void UpdateData() override { ++refreshes; }
    void OnOpened() { ++opened; }
    // Hiding adds 1 and destroying adds 10, so the sum tells which kind of closing ran: one of
    // each would give 11.
    void OnClosing(bool destroy) { closings += destroy ? 10 : 1; }
    void OnSchemeLoaded(IIniFile& ini) {
        ++schemeReads;
        // Reads a key that the pattern knows nothing of, from the same open file as the layout.
        // Without the key, extra becomes 0.
        ini.GetInteger("Main", "Extra", 0, &extra);
    }
    void OnOk(WPARAM, LPARAM) { ++okClicks; }
    // The registry opens it with a number and a text.
    static int OpenWith(int a, const char* b) {
        KUiExample* w = OpenWindow();
        // The text is copied into a string, so the caller's buffer need not outlive the call.
        w->opener = {a, b};
        // The value is arbitrary. It is there so that a test can see it come back through the
        // registry's Open.
        return 7;
    }
    void OnClose() { CloseWindow(false); }  // a handler may take no parameters

    KWndButton m_Ok;
    KWndButton m_Close;
    KWndWindow m_Panel;
    KWndButton m_InPanel;
    KWndButton m_Spare;
    int refreshes = 0, opened = 0, okClicks = 0, closings = 0, schemeReads = 0, extra = 0;
    std::pair<int, std::string> opener{0, ""};
};
int KUiExample::s_alive = 0;

// Each row ties a scheme section to a member and its class. A fourth entry names the parent
// control, and without one the window is the parent. Controls are joined in table order, so Panel
// stands before the button inside it. BtnSpare is laid out but not joined, and its section may be
// missing.
const KUiControlTable<KUiExample> KUiExample::kControls = {
    {"BtnOk", UI_MEMBER(KUiExample, m_Ok), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiExample, m_Close), "KWndButton"},
    {"Panel", UI_MEMBER(KUiExample, m_Panel), "KWndWindow"},
    {"BtnInPanel", UI_MEMBER(KUiExample, m_InPanel), "KWndButton", UI_MEMBER(KUiExample, m_Panel)},
    {"BtnSpare", UI_MEMBER(KUiExample, m_Spare), "KWndButton", nullptr, KUiAttach::LayoutOnly,
     KUiSection::Optional},
};
// A row matches on both the sending control and the message. The two handlers differ in form on
// purpose: OnOk takes the message's parameters and OnClose takes none.
const KUiHandlerTable<KUiExample> KUiExample::kHandlers = {
    {UI_MEMBER(KUiExample, m_Ok), WND_NOTIFY_CLICK, &KUiExample::OnOk},
    {UI_MEMBER(KUiExample, m_Close), WND_NOTIFY_CLICK, &KUiExample::OnClose},
};

// A window that names no scheme file: it lays itself out.
class KUiSelfLaidOut : public KWndWindow, public KUiSingleton<KUiSelfLaidOut> {
public:
    UI_WINDOW_MEMBERS(KUiSelfLaidOut, nullptr, 1);
};
const KUiControlTable<KUiSelfLaidOut> KUiSelfLaidOut::kControls = {};
// It handles nothing of its own (its procedure is the base one).
[[maybe_unused]] const KUiHandlerTable<KUiSelfLaidOut> KUiSelfLaidOut::kHandlers = {};

// Child positions count from the parent, so BtnInPanel's 5, 5 is measured from Panel. Extra is the
// window's own key, and BtnSpare gives only a size.
constexpr const char* kScheme =
    "[Main]\nLeft=100\nTop=50\nWidth=200\nHeight=120\nExtra=42\n"
    "[BtnOk]\nLeft=10\nTop=10\nWidth=40\nHeight=20\n"
    "[BtnClose]\nLeft=150\nTop=10\nWidth=40\nHeight=20\n"
    "[Panel]\nLeft=0\nTop=40\nWidth=100\nHeight=50\n"
    "[BtnInPanel]\nLeft=5\nTop=5\nWidth=20\nHeight=20\n"
    "[BtnSpare]\nWidth=33\nHeight=20\n";

struct PatternTest : ::testing::Test {
    PatternTest() { ui.WriteScheme<KUiExample>(kScheme); }
    ~PatternTest() override {
        // Closing only marks the end of the window; the frame walk after it does the deleting.
        // Both are needed for s_alive to be 0 when the next test starts.
        KUiExample::CloseWindow(true);
        WndRoot_FrameWalk();
    }
    UiHarness ui;
};

TEST_F(PatternTest, OpenCreatesOnceLaysOutAndShows) {
    EXPECT_EQ(KUiExample::GetIfVisible(), nullptr);
    KUiExample* w = KUiExample::OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(KUiExample::GetIfVisible(), w);
    int x = 0, y = 0, width = 0, height = 0;
    w->GetPosition(&x, &y);
    w->GetSize(&width, &height);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(width, 200);
    w->m_Close.GetPosition(&x, &y);
    EXPECT_EQ(x, 150) << "each control from its own section";
    EXPECT_EQ(KUiExample::OpenWindow(), w) << "one window";
    EXPECT_EQ(KUiExample::s_alive, 1);
    // Each OpenWindow call refreshes the data and runs OnOpened, even when the window already
    // exists and is visible. Only the scheme is not read a second time.
    EXPECT_EQ(w->refreshes, 2);
    EXPECT_EQ(w->opened, 2);
    EXPECT_EQ(w->schemeReads, 1) << "the scheme file is read once, with the window's own keys";
    EXPECT_EQ(w->extra, 42);
    // Controls join the window or their parent control in table order; a
    // layout-only control is laid out but left out of the tree.
    EXPECT_EQ(w->m_Ok.GetParent(), w);
    EXPECT_EQ(w->m_InPanel.GetParent(), &w->m_Panel);
    // No parent shows that the control was left out of the tree, and the width of 33 below shows
    // that its section was applied all the same.
    EXPECT_EQ(w->m_Spare.GetParent(), nullptr);
    w->m_Spare.GetSize(&width, &height);
    EXPECT_EQ(width, 33);
}

TEST_F(PatternTest, HarnessOpensByClassAndNamesControlsFromTheTable) {
    KUiExample* w = ui.Open<KUiExample>();
    ASSERT_NE(w, nullptr);
    // The names are the section names from the control table, and the window itself goes by Main.
    EXPECT_EQ(ui.Find("BtnInPanel"), &w->m_InPanel);
    EXPECT_EQ(ui.Find("Main"), w);
    ui.Click("BtnOk");
    EXPECT_EQ(w->okClicks, 1);
    ui.Click("BtnClose");
    EXPECT_EQ(KUiExample::GetIfVisible(), nullptr);
    EXPECT_EQ(w->closings, 1) << "the window's closing step ran before it was hidden";
}

TEST_F(PatternTest, HandlerTableRunsTheHandlerOfTheSendingControl) {
    KUiExample* w = KUiExample::OpenWindow();
    ui.Click(130, 70);  // BtnOk's centre: (100 + 10 + 20, 50 + 10 + 10)
    // Time passes between the clicks so that they count as two single clicks and not as a double
    // click.
    ui.Advance(1000);
    ui.Click(131, 71);
    ui.Advance(1000);
    EXPECT_EQ(w->okClicks, 2);
    // The middle of BtnClose: 100 + 150 + 20 = 270 across and 50 + 10 + 10 = 70 down.
    ui.Click(270, 70);  // BtnClose
    EXPECT_EQ(KUiExample::GetIfVisible(), nullptr) << "hidden";
    EXPECT_EQ(KUiExample::Existing(), w) << "kept";
    // A message from a control the table does not name goes to the base.
    w->WndProc(WND_NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(w->okClicks, 2);
}

TEST_F(PatternTest, RegistryEntryReachesTheSingleton) {
    // The template's int and const char* say how the two plain words given to Open are turned back
    // into OpenWith's parameters.
    const KUiWindowOps ops = UiPatternWindowOps<KUiExample, int, const char*>();
    EXPECT_FALSE(ops.Exists());
    EXPECT_FALSE(ops.IsVisible());
    // The number goes in as it is and the text as a word holding its address. The opener check
    // below shows that both arrive unchanged.
    EXPECT_EQ(ops.Open(-5, UiToWord("six")), 7) << "opened through the window's OpenWith";
    ASSERT_NE(KUiExample::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiExample::Existing()->opener, (std::pair<int, std::string>{-5, "six"}));
    EXPECT_TRUE(ops.IsVisible());
    ops.Close(false);
    EXPECT_FALSE(ops.IsVisible());
    EXPECT_TRUE(ops.Exists());
    ops.Close(true);
    EXPECT_FALSE(ops.Exists());
    EXPECT_EQ(ops.operations, nullptr) << "a window without operations answers none";
}

TEST_F(PatternTest, DestroyedWindowIsForgottenAndRecreated) {
    // After the frame walk this pointer refers to a deleted object. It must not be read or
    // compared with the second window, whose memory may lie at the same address.
    KUiExample* first = KUiExample::OpenWindow();
    KUiExample::CloseWindow(true);
    EXPECT_EQ(KUiExample::Existing(), nullptr) << "forgotten at once";
    EXPECT_EQ(KUiExample::GetIfVisible(), nullptr);
    WndRoot_FrameWalk();
    EXPECT_EQ(KUiExample::s_alive, 0) << "deleted by the frame walk";
    KUiExample::LoadScheme("\\nowhere");  // no window: nothing happens
    KUiExample::CloseWindow(false);
    KUiExample* second = KUiExample::OpenWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(KUiExample::s_alive, 1);
    (void)first;
}

TEST_F(PatternTest, MissingSchemeKeepsDefaultsAndLoadSchemeLaysOutAgain) {
    // This scheme has no control sections. It is applied here because the tests normally run with
    // partial schemes allowed; the same text is refused further down, where they are not.
    ui.WriteFile("\\other\\Example.ini", "[Main]\nLeft=7\nWidth=30\nHeight=30\n");
    KUiExample* w = KUiExample::OpenWindow();
    KUiExample::LoadScheme("\\missing");
    int x = 0, y = 0;
    w->GetPosition(&x, &y);
    EXPECT_EQ(x, 100) << "a missing file changes nothing";
    KUiExample::LoadScheme("\\other");
    w->GetPosition(&x, &y);
    EXPECT_EQ(x, 7);
}

// As the program runs: a window is laid out from its whole scheme or not at
// all; what is missing is logged and the window refuses to open.
TEST_F(PatternTest, AWindowWhoseSchemeIsNotWholeRefusesToOpenAndSaysWhatIsMissing) {
    const std::string log = "pattern-debug.log";
    struct Case {
        const char* what;
        const char* scheme;  // null: no scheme file
        bool opens;
        const char* logged;  // a part of the line logged
    };
    // Renames the section's header, so that its keys stay in the text but the section can no
    // longer be found. The section must occur in kScheme, since replacing at a position that was
    // not found throws.
    auto without = [](const char* section) {
        std::string text = kScheme;
        const std::string head = std::string("[") + section + "]";
        const size_t at = text.find(head);
        text.replace(at, head.size(), "[Unused" + std::string(section) + "]");
        return text;
    };
    // The cases below hold only pointers into these strings, so the strings must be named and live
    // as long as the loop.
    const std::string noControl = without("BtnInPanel"), noMain = without("Main"), noSpare = without("BtnSpare");
    const Case cases[] = {
        {"whole", kScheme, true, ""},
        {"a slot the scheme may leave out", noSpare.c_str(), true, ""},
        {"no file", nullptr, false, "Example.ini is missing"},
        {"no section of a control", noControl.c_str(), false, "Example.ini has no section [BtnInPanel]"},
        {"no section of the window", noMain.c_str(), false, "Example.ini has no section [Main]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row has to start without a window: an existing one would keep its layout and open
        // whatever the scheme lacks. The frame walk also brings s_alive to 0 for the check on
        // refused windows.
        KUiExample::CloseWindow(true);
        WndRoot_FrameWalk();
        // Removes the lines of the row before, which could otherwise satisfy this row's search.
        std::remove(log.c_str());
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof(folder));
        if (c.scheme) ui.WriteScheme<KUiExample>(c.scheme);
        else ui.game.Remove(std::string(folder) + "\\Example.ini");
        // Whole schemes are demanded only around the opening, and both global settings are put
        // back before any check. A failing check therefore cannot leave them changed for other
        // tests.
        UiAllowPartialSchemes(false);
        g_SetDebugLogTarget(log.c_str());
        KUiExample* w = KUiExample::OpenWindow();
        g_SetDebugLogTarget(nullptr);
        UiAllowPartialSchemes(true);
        std::ifstream in(log);
        std::stringstream logged;
        logged << in.rdbuf();
        EXPECT_EQ(w != nullptr, c.opens);
        if (!c.opens) {
            EXPECT_EQ(KUiExample::Existing(), nullptr);
            EXPECT_EQ(KUiExample::s_alive, 0) << "nothing is left of a refused window";
            EXPECT_NE(logged.str().find(c.logged), std::string::npos) << logged.str();
        }
    }
    UiAllowPartialSchemes(false);
    // Whole schemes are still demanded here, so it is the null file name that exempts this window.
    EXPECT_NE(KUiSelfLaidOut::OpenWindow(), nullptr) << "a window without a scheme file needs none";
    KUiSelfLaidOut::CloseWindow(true);
    UiAllowPartialSchemes(true);
    // A window laid out already keeps its layout when another scheme lacks
    // a section of it.
    ui.WriteScheme<KUiExample>(kScheme);
    // The last row left a scheme without its Main section, so the whole one has been written back
    // before this opening.
    KUiExample* w = KUiExample::OpenWindow();
    ASSERT_NE(w, nullptr);
    ui.WriteFile("\\other\\Example.ini", "[Main]\nLeft=7\nWidth=30\nHeight=30\n");
    UiAllowPartialSchemes(false);
    // The other scheme has only a Main section. It is turned down as a whole, so even its Left=7
    // is not taken over and the window stays at 100.
    KUiExample::LoadScheme("\\other");
    UiAllowPartialSchemes(true);
    int x = 0, y = 0;
    w->GetPosition(&x, &y);
    EXPECT_EQ(x, 100);
}

}  // namespace

namespace {

TEST(AnswerTarget, AnswersALiveWindowOnceAndADestroyedOneNever) {
    UiHarness ui;
    UiMessageLog log;
    // Allocated by hand because the test itself deletes it halfway, to play an opener that goes
    // away before the answer comes.
    auto* probe = new UiProbe(log, "opener");
    KUiAnswerTarget target;
    // The 42 is the opener's own mark. It comes back as wParam with the answer in lParam, so an
    // opener can tell which question was answered.
    target.Set(probe, 42);
    EXPECT_TRUE(target.Answer(2));
    const UiMessage* m = log.Last("opener", WND_NOTIFY_RESULT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->wParam, 42u);
    EXPECT_EQ(m->lParam, 2);
    EXPECT_FALSE(target.Answer(3)) << "answered once";
    EXPECT_EQ(log.Count("opener", WND_NOTIFY_RESULT), 1);

    // Setting the target again makes it ready for one more answer. Without this the checks below
    // would pass merely because the first answer had used it up.
    target.Set(probe, 7);
    delete probe;
    // The target already knows that the window is gone before any answer is tried, so the pointer
    // to the deleted probe is not used.
    EXPECT_FALSE(target.IsSet());
    EXPECT_FALSE(target.Answer(1)) << "the opener is gone: nobody is called";
}

}  // namespace

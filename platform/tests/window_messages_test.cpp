// The window's input reaches the game as Windows-numbered messages, the same
// way through the SDL backend (real SDL events on the dummy video driver) and
// through the null backend.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/Display.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"

using plat::InputEvent;
using plat::WindowMessage;

namespace {

struct Msg {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Msg& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};
std::ostream& operator<<(std::ostream& os, const Msg& m) {
    return os << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << std::dec << "}";
}

InputEvent Key(int sc, bool down, uint16_t mods = 0, bool repeat = false) {
    InputEvent e;
    e.type = down ? InputEvent::KeyDown : InputEvent::KeyUp;
    e.scancode = sc;
    e.mods = mods;
    e.repeat = repeat;
    return e;
}
InputEvent Text(const char* s) {
    InputEvent e;
    e.type = InputEvent::Text;
    e.text = s;
    return e;
}
InputEvent Composing(const char* s) {
    InputEvent e;
    e.type = InputEvent::Composition;
    e.text = s;
    return e;
}
InputEvent Mouse(InputEvent::Type t, int x, int y, int button = 0, int clicks = 1) {
    InputEvent e;
    e.type = t;
    e.x = x;
    e.y = y;
    e.button = button;
    e.clicks = clicks;
    return e;
}
InputEvent Plain(InputEvent::Type t) {
    InputEvent e;
    e.type = t;
    return e;
}

class WindowMessages : public ::testing::TestWithParam<plat::Backend> {
protected:
    void SetUp() override {
        plat::SetBackend(GetParam());
        plat::WindowOptions o;
        o.title = "Veyra3 Title";
        o.x = 0;
        o.y = 0;
        w = plat::Window::Create(o);
        if (!w) GTEST_SKIP() << "no video: " << plat::LastWindowError();
        Drain();  // whatever the backend said on opening
    }
    void TearDown() override {
        w.reset();
        plat::SetBackend(plat::Backend::Null);
    }
    // Messages now waiting, without the cursor-shape requests.
    std::vector<Msg> Drain() {
        std::vector<Msg> out;
        WindowMessage m;
        while (w->PeekMessage(m))
            if (m.message != WM_SETCURSOR) out.push_back({m.message, m.wParam, m.lParam});
        return out;
    }
    std::vector<Msg> Feed(std::initializer_list<InputEvent> events) {
        for (const InputEvent& e : events) w->Inject(e);
        return Drain();
    }
    std::unique_ptr<plat::Window> w;
};

constexpr LPARAM Pos(int x, int y) { return MAKE_POS_LPARAM(x, y); }
constexpr LPARAM KeyLp(int scan, bool ext = false) { return 1 | (scan << 16) | (ext ? 1 << 24 : 0); }
constexpr LPARAM UpLp(int scan, bool ext = false) { return KeyLp(scan, ext) | (LPARAM{3} << 30); }

TEST_P(WindowMessages, MouseMessagesCarryButtonFlagsAndPosition) {
    EXPECT_EQ(Feed({Mouse(InputEvent::MouseMove, 10, 20), Mouse(InputEvent::MouseDown, 11, 21, 1),
                    Mouse(InputEvent::MouseMove, 300, 40), Mouse(InputEvent::MouseUp, 301, 41, 1),
                    Mouse(InputEvent::MouseDown, 301, 41, 1, 2), Mouse(InputEvent::MouseUp, 301, 41, 1)}),
              (std::vector<Msg>{{WM_MOUSEMOVE, 0, Pos(10, 20)},
                                {WM_LBUTTONDOWN, MK_LBUTTON, Pos(11, 21)},
                                {WM_MOUSEMOVE, MK_LBUTTON, Pos(300, 40)},
                                {WM_LBUTTONUP, 0, Pos(301, 41)},
                                {WM_LBUTTONDBLCLK, MK_LBUTTON, Pos(301, 41)},
                                {WM_LBUTTONUP, 0, Pos(301, 41)}}));
    // Right button with Shift and Ctrl held; the middle button; the wheel gives
    // screen coordinates (the window sits at 0, 0 here) and 120 a notch.
    InputEvent wheel = Plain(InputEvent::MouseWheel);
    wheel.dy = -1;
    EXPECT_EQ(Feed({Key(plat::kScanLShift, true, plat::kModShift),
                    Key(plat::kScanLCtrl, true, plat::kModShift | plat::kModCtrl),
                    Mouse(InputEvent::MouseDown, 5, 6, 3), Mouse(InputEvent::MouseDown, 5, 6, 2), wheel,
                    Mouse(InputEvent::MouseUp, 5, 6, 3), Mouse(InputEvent::MouseUp, 5, 6, 2)}),
              (std::vector<Msg>{
                  {WM_KEYDOWN, VK_SHIFT, KeyLp(0x2A)},
                  {WM_KEYDOWN, VK_CONTROL, KeyLp(0x1D)},
                  {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT | MK_CONTROL, Pos(5, 6)},
                  {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL, Pos(5, 6)},
                  {WM_MOUSEWHEEL, (WPARAM{0xFF88} << 16) | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL, Pos(5, 6)},
                  {WM_RBUTTONUP, MK_MBUTTON | MK_SHIFT | MK_CONTROL, Pos(5, 6)},
                  {WM_MBUTTONUP, MK_SHIFT | MK_CONTROL, Pos(5, 6)}}));
    // Buttons beyond the third are not the game's.
    EXPECT_TRUE(Feed({Mouse(InputEvent::MouseDown, 1, 1, 4)}).empty());
}

TEST_P(WindowMessages, KeysGiveVirtualKeysScanCodesAndCharacters) {
    w->SetTextInput(false);  // characters come from the keys
    EXPECT_EQ(Feed({Key(plat::kScanA, true), Key(plat::kScanA, true, 0, true), Key(plat::kScanA, false),
                    Key(plat::kScanA, true, plat::kModShift), Key(plat::kScan1, true, plat::kModShift),
                    Key(plat::kScanRight, true), Key(plat::kScanRight, false)}),
              (std::vector<Msg>{{WM_KEYDOWN, 'A', KeyLp(0x1E)},
                                {WM_CHAR, 'a', 1},
                                {WM_KEYDOWN, 'A', KeyLp(0x1E) | (LPARAM{1} << 30)},
                                {WM_CHAR, 'a', 1},
                                {WM_KEYUP, 'A', UpLp(0x1E)},
                                {WM_KEYDOWN, 'A', KeyLp(0x1E)},
                                {WM_CHAR, 'A', 1},
                                {WM_KEYDOWN, '1', KeyLp(0x02)},
                                {WM_CHAR, '!', 1},
                                {WM_KEYDOWN, VK_RIGHT, KeyLp(0x4D, true)},
                                {WM_KEYUP, VK_RIGHT, UpLp(0x4D, true)}}));
    // Alt makes system keys without characters; Ctrl+letter is a control
    // character; keys without a virtual-key code give nothing at all.
    EXPECT_EQ(Feed({Key(plat::kScanLAlt, true, plat::kModAlt), Key(plat::kScanA + 5, true, plat::kModAlt),
                    Key(plat::kScanLAlt, false), Key(plat::kScanA + 21, true, plat::kModCtrl), Key(300, true),
                    Key(0, true), Key(plat::kScanF10, true)}),
              (std::vector<Msg>{{WM_SYSKEYDOWN, VK_MENU, KeyLp(0x38)},
                                {WM_SYSKEYDOWN, 'F', KeyLp(0x21)},
                                {WM_SYSKEYUP, VK_MENU, UpLp(0x38)},
                                {WM_KEYDOWN, 'V', KeyLp(0x2F)},
                                {WM_CHAR, 0x16, 1},
                                {WM_SYSKEYDOWN, VK_F10, KeyLp(0x44)}}));
    // The keypad follows num lock.
    EXPECT_EQ(Feed({Key(plat::kScanKp7, true, plat::kModNum), Key(plat::kScanKp7, true)}),
              (std::vector<Msg>{{WM_KEYDOWN, VK_NUMPAD7, KeyLp(0x47)}, {WM_CHAR, '7', 1}, {WM_KEYDOWN, VK_HOME, KeyLp(0x47)}}));
}

TEST_P(WindowMessages, ComposedTextBecomesGameCharacters) {
    w->SetTextInput(true);
    // Editing keys still give their control characters; printable keys leave
    // their characters to the input method.
    EXPECT_EQ(Feed({Key(plat::kScanA + 21, true), Text("Việt"), Key(plat::kScanBackspace, true),
                    Key(plat::kScanReturn, true), Text("€")}),
              (std::vector<Msg>{{WM_KEYDOWN, 'V', KeyLp(0x2F)},
                                {WM_CHAR, 'V', 1},
                                {WM_CHAR, 'i', 1},
                                {WM_CHAR, 0xD6, 1},
                                {WM_CHAR, 't', 1},
                                {WM_KEYDOWN, VK_BACK, KeyLp(0x0E)},
                                {WM_CHAR, 8, 1},
                                {WM_KEYDOWN, VK_RETURN, KeyLp(0x1C)},
                                {WM_CHAR, 13, 1}}));
    // Alt with a key is a command, not typing.
    EXPECT_EQ(Feed({Key(plat::kScanA + 5, true, plat::kModAlt), Text("f"), Key(plat::kScanA + 5, false)}),
              (std::vector<Msg>{{WM_SYSKEYDOWN, 'F', KeyLp(0x21)}, {WM_KEYUP, 'F', UpLp(0x21)}}));
    // A tone mark on a key of its own comes alone, after its letter: it goes
    // on as it is, for the edit box to put onto the letter before its caret.
    EXPECT_EQ(Feed({Text("ê"), Text("\u0323"), Text("\u0300\u0301a"), Text("o\u0301")}),
              (std::vector<Msg>{{WM_CHAR, 0xAA, 1},
                                {WM_UNICHAR, 0x0323, 1},
                                {WM_UNICHAR, 0x0300, 1},
                                {WM_UNICHAR, 0x0301, 1},
                                {WM_CHAR, 'a', 1},
                                {WM_CHAR, 0xE3, 1}}));
    w->SetCodePage(plat::CodePage::Gbk);
    EXPECT_EQ(Feed({Text("a中")}), (std::vector<Msg>{{WM_CHAR, 'a', 1}, {WM_IME_CHAR, 0xD6D0, 1}}));
    w->SetCodePage(plat::CodePage::Tcvn3);
    // With text input off nothing composed arrives.
    w->SetTextInput(false);
    EXPECT_FALSE(w->TextInput());
    EXPECT_TRUE(Feed({Text("xyz")}).empty());
    w->SetTextInputRect(40, 50, 1, 16);
    const RECT r = w->TextInputRect();
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.bottom, 66);
}

// What the input method composes is shown, not typed; a key it lets through
// while it composes acts after the word it commits for that key, as its
// commit comes behind the key.
TEST_P(WindowMessages, TheComposedWordIsTypedBeforeTheKeyThatEndsIt) {
    using Clock = std::chrono::steady_clock;
    const std::string viet = "Vi\xD6t";  // "Việt" in the game's text
    w->SetTextInput(true);
    EXPECT_TRUE(Feed({Composing("Vi"), Composing("Việ")}).empty());
    EXPECT_EQ(w->Composition(), "Vi\xD6");
    // Enter, Tab, an arrow: the input method's commit and the end of its
    // composition come after the key, as ibus and fcitx send them.
    const std::vector<Msg> word = {{WM_CHAR, 'V', 1}, {WM_CHAR, 'i', 1}, {WM_CHAR, 0xD6, 1}, {WM_CHAR, 't', 1}};
    struct Ending {
        int scancode;
        std::vector<Msg> key;
    } endings[] = {
        {plat::kScanReturn, {{WM_KEYDOWN, VK_RETURN, KeyLp(0x1C)}, {WM_CHAR, 13, 1}, {WM_KEYUP, VK_RETURN, UpLp(0x1C)}}},
        {plat::kScanTab, {{WM_KEYDOWN, VK_TAB, KeyLp(0x0F)}, {WM_CHAR, 9, 1}, {WM_KEYUP, VK_TAB, UpLp(0x0F)}}},
        {plat::kScanLeft,
         {{WM_KEYDOWN, VK_LEFT, KeyLp(0x4B, true)}, {WM_KEYUP, VK_LEFT, UpLp(0x4B, true)}}},
    };
    for (const Ending& end : endings) {
        std::vector<Msg> expected = word;
        expected.insert(expected.end(), end.key.begin(), end.key.end());
        EXPECT_EQ(Feed({Composing("Việt"), Key(end.scancode, true), Key(end.scancode, false), Text("Việt"),
                        Composing("")}),
                  expected)
            << end.scancode;
        EXPECT_EQ(w->Composition(), "");
    }
    // The composition may end before the commit comes, in the same pump.
    std::vector<Msg> expected = word;
    expected.insert(expected.end(), endings[0].key.begin(), endings[0].key.end());
    EXPECT_EQ(Feed({Composing("Việt"), Key(plat::kScanReturn, true), Key(plat::kScanReturn, false), Composing(""),
                    Text("Việt")}),
              expected);
    // A word the input method commits by itself (with its space) and keys
    // while nothing is composed go on at once; so do modifiers mid-word.
    EXPECT_EQ(Feed({Composing("cha"), Text("cà "), Composing(""), Key(plat::kScanReturn, true)}),
              (std::vector<Msg>{{WM_CHAR, 'c', 1},
                                {WM_CHAR, 0xB5, 1},
                                {WM_CHAR, ' ', 1},
                                {WM_KEYDOWN, VK_RETURN, KeyLp(0x1C)},
                                {WM_CHAR, 13, 1}}));
    EXPECT_EQ(Feed({Composing("V"), Key(plat::kScanLShift, true, plat::kModShift)}),
              (std::vector<Msg>{{WM_KEYDOWN, VK_SHIFT, KeyLp(0x2A)}}));

    // A key after which no commit comes waits no longer than its time.
    EXPECT_TRUE(Feed({Composing("to"), Key(plat::kScanDown, true)}).empty());
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(w->WaitMessage(5000));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_KEYDOWN, VK_DOWN, KeyLp(0x50, true)}}));
    EXPECT_EQ(w->Composition(), "to");

    // A click while composing: the input method, told to drop its word,
    // commits it (ibus), and the click comes after it.
    const std::vector<Msg> toiAndClick = {{WM_CHAR, 't', 1}, {WM_CHAR, 0xAB, 1}, {WM_CHAR, 'i', 1},
                                          {WM_LBUTTONDOWN, MK_LBUTTON, Pos(5, 6)}, {WM_LBUTTONUP, 0, Pos(5, 6)}};
    EXPECT_EQ(Feed({Composing("tôi"), Mouse(InputEvent::MouseDown, 5, 6, 1), Mouse(InputEvent::MouseUp, 5, 6, 1),
                    Text("tôi"), Composing("")}),
              toiAndClick);
    // One that drops it without a word (or says nothing): what was shown is
    // typed before the click, and a commit of it coming later is dropped.
    EXPECT_EQ(Feed({Composing("tôi"), Mouse(InputEvent::MouseDown, 5, 6, 1), Mouse(InputEvent::MouseUp, 5, 6, 1),
                    Composing("")}),
              toiAndClick);
    EXPECT_TRUE(Feed({Composing("tôi"), Mouse(InputEvent::MouseDown, 5, 6, 1), Mouse(InputEvent::MouseUp, 5, 6, 1)})
                    .empty());
    ASSERT_TRUE(w->WaitMessage(5000));
    EXPECT_EQ(Drain(), toiAndClick);
    EXPECT_EQ(w->Composition(), "");
    EXPECT_EQ(Feed({Text("tôi"), Text("a")}), (std::vector<Msg>{{WM_CHAR, 'a', 1}}));
    // Only its own commit: a new word ends the wait for it.
    EXPECT_TRUE(Feed({Composing("tôi"), Mouse(InputEvent::MouseDown, 5, 6, 1), Composing("")}).size() == 4);
    Feed({Mouse(InputEvent::MouseUp, 5, 6, 1), Composing("t")});
    EXPECT_EQ(Feed({Text("tôi")}), (std::vector<Msg>{{WM_CHAR, 't', 1}, {WM_CHAR, 0xAB, 1}, {WM_CHAR, 'i', 1}}));

    // Text input turned off (the box lost the focus): the composition is
    // gone and a key that waited for a commit goes on; the input method's
    // commit of the dropped word, coming when text input is back, is dropped.
    EXPECT_TRUE(Feed({Composing("x"), Key(plat::kScanTab, true)}).empty());
    w->SetTextInput(false);
    EXPECT_EQ(w->Composition(), "");
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_KEYDOWN, VK_TAB, KeyLp(0x0F)}, {WM_CHAR, 9, 1}}));
    w->SetTextInput(true);
    EXPECT_EQ(Feed({Text("x"), Text("x")}), (std::vector<Msg>{{WM_CHAR, 'x', 1}}));
    w->SetTextInput(false);
    // Nothing is composed while text input is off.
    EXPECT_EQ(Feed({Composing("y"), Key(plat::kScanReturn, true)}),
              (std::vector<Msg>{{WM_KEYDOWN, VK_RETURN, KeyLp(0x1C)}, {WM_CHAR, 13, 1}}));
    EXPECT_EQ(w->Composition(), "");
}

TEST_P(WindowMessages, ActivationCloseAndShutDown) {
    EXPECT_EQ(Feed({Plain(InputEvent::FocusLost), Plain(InputEvent::FocusGained), Plain(InputEvent::CloseRequested)}),
              (std::vector<Msg>{{WM_ACTIVATEAPP, 0, 0}, {WM_ACTIVATEAPP, 1, 0}, {WM_CLOSE, 0, 0}}));
    // Posted messages keep their place in the queue.
    w->Inject(Mouse(InputEvent::MouseMove, 1, 2));
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_MOUSEMOVE, 0, Pos(1, 2)}}));
    w->PostMessage(WM_CLOSE);
    w->Inject(Mouse(InputEvent::MouseMove, 1, 2));
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_CLOSE, 0, 0}, {WM_MOUSEMOVE, 0, Pos(1, 2)}}));

    // After the window is gone its input is dropped; the quit still comes.
    w->Destroy();
    w->Destroy();
    EXPECT_TRUE(w->IsDestroyed());
    w->Inject(Key(plat::kScanA, true));
    w->Inject(Plain(InputEvent::CloseRequested));
    w->PostQuitMessage(3);
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_DESTROY, 0, 0}, {WM_QUIT, 3, 0}}));
}

// A termination signal (or the backend's own termination event) comes as
// WM_ENDSESSION instead of ending the process, also into an endless wait.
TEST_P(WindowMessages, TerminationRequestsComeAsEndSession) {
    plat::WatchTerminationRequests();
    const std::vector<Msg> end{{WM_ENDSESSION, 1, 0}};
    EXPECT_EQ(Feed({Plain(InputEvent::TerminateRequested)}), end);
    for (int sig : {SIGTERM, SIGINT}) {
        std::raise(sig);
        EXPECT_EQ(Drain(), end) << sig;
        EXPECT_TRUE(Drain().empty());
    }
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::raise(SIGTERM);
    });
    EXPECT_TRUE(w->WaitMessage(-1));
    signaller.join();
    EXPECT_EQ(Drain(), end);
}

// The loop's look right after a wait takes what the wait took in without
// asking the backend again; input that came later is taken by the next look.
TEST_P(WindowMessages, ALookRightAfterAWaitTakesWhatTheWaitTookIn) {
    w->Inject(Mouse(InputEvent::MouseMove, 1, 2));
    EXPECT_TRUE(w->WaitMessage(0));
    w->Inject(Mouse(InputEvent::MouseMove, 3, 4));
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_MOUSEMOVE, 0, Pos(1, 2)}, {WM_MOUSEMOVE, 0, Pos(3, 4)}}));
    EXPECT_FALSE(w->WaitMessage(1));
    w->Inject(Mouse(InputEvent::MouseMove, 5, 6));
    WindowMessage m;
    EXPECT_FALSE(w->PeekMessage(m));
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_MOUSEMOVE, 0, Pos(5, 6)}}));
}

TEST_P(WindowMessages, WaitingEndsWithAMessageOrTheTimeout) {
    EXPECT_FALSE(w->WaitMessage(1));
    std::thread poster([&] { w->PostMessage(WM_USER + 5, 7, 8); });
    EXPECT_TRUE(w->WaitMessage(-1));
    poster.join();
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_USER + 5, 7, 8}}));
}

// Short waits that run out with nothing to take, one after another (a game
// loop waiting for its next frame): a headless window does not ask SDL again
// after each of them, yet asks it at least every 50 ms or so (what only
// asking makes, such as a signal's quit event, must still come).
TEST_P(WindowMessages, QuietWaitsAskTheBackendNowAndThen) {
    if (GetParam() != plat::Backend::Real) GTEST_SKIP() << "the SDL backend's asking";
    int asked = 0;
    auto count = [](void* n, SDL_Event* e) {
        if (e->type == SDL_POLLSENTINEL) ++*static_cast<int*>(n);
        return 0;
    };
    SDL_AddEventWatch(count, &asked);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(w->WaitMessage(20));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    SDL_DelEventWatch(count, &asked);
    // A wait asks when 50 ms passed since the last asking: at most once in
    // 50 ms, and at least once in 50 ms and one wait.
    EXPECT_LE(asked, ms.count() / 50 + 1) << ms.count() << " ms";
    EXPECT_GE(asked, 2) << ms.count() << " ms";
    // Input that comes after such waits is taken by the look after the
    // one right after the wait, as after any wait.
    w->Inject(Mouse(InputEvent::MouseMove, 7, 8));
    WindowMessage m;
    EXPECT_FALSE(w->PeekMessage(m));
    EXPECT_EQ(Drain(), (std::vector<Msg>{{WM_MOUSEMOVE, 0, Pos(7, 8)}}));
}

// PostMessage may be called from any thread, and the message it posts may be
// the one that makes the owner delete the window at once: deleting waits
// until the post is done with the window.
TEST_P(WindowMessages, DeletingTheWindowWaitsForPostsInProgress) {
    w.reset();
    plat::WindowOptions o;
    for (int round = 0; round < 200; ++round) {
        std::unique_ptr<plat::Window> win = plat::Window::Create(o);
        ASSERT_NE(win, nullptr);
        plat::Window* target = win.get();
        std::thread poster([target] { target->PostMessage(WM_USER + 1, 2, 3); });
        WindowMessage m{};
        while (!(win->PeekMessage(m) && m.message == WM_USER + 1)) std::this_thread::yield();
        win.reset();
        poster.join();
    }
}

// Moving the pointer from the program (a key that puts it on a button) is
// heard as the user's own move, at the client point asked for.
TEST_P(WindowMessages, SetCursorPosMovesThePointerWithAMessage) {
    w->SetCursorPos(400, 416);
    const auto got = Drain();
    ASSERT_FALSE(got.empty());
    for (const Msg& m : got) {
        EXPECT_EQ(m.message, static_cast<UINT>(WM_MOUSEMOVE));
        EXPECT_EQ(m.lParam, Pos(400, 416));
    }
    EXPECT_EQ(w->CursorPos().x, 400);
    EXPECT_EQ(w->CursorPos().y, 416);
}

TEST_P(WindowMessages, TheClipboardHoldsGameTextAsDesktopText) {
    // "Việt" in TCVN3: the desktop sees UTF-8, the game gets its bytes back.
    const std::string viet = plat::Utf8ToGame("Việt", plat::CodePage::Tcvn3);
    ASSERT_EQ(viet.size(), 4u);
    ASSERT_TRUE(w->SetClipboardText(viet));
    std::string back;
    ASSERT_TRUE(w->GetClipboardText(back));
    EXPECT_EQ(back, viet);
    // Under another code page the same desktop text comes out in its bytes;
    // characters it has no form for are left out.
    w->SetCodePage(plat::CodePage::Gbk);
    ASSERT_TRUE(w->SetClipboardText(plat::Utf8ToGame("a中", plat::CodePage::Gbk)));
    w->SetCodePage(plat::CodePage::Tcvn3);
    ASSERT_TRUE(w->GetClipboardText(back));
    EXPECT_EQ(back, "a");
    // Cleared, it holds no text.
    ASSERT_TRUE(w->SetClipboardText(""));
    EXPECT_FALSE(w->GetClipboardText(back));
    EXPECT_TRUE(back.empty());
}

TEST_P(WindowMessages, TheWindowsIconIsKeptWhenItsSizeFits) {
    std::vector<uint32_t> pixels(32 * 24, 0xFF102030u);
    EXPECT_EQ(w->IconSize().cx, 0);
    EXPECT_FALSE(w->SetIcon(nullptr, 32, 24));
    EXPECT_FALSE(w->SetIcon(pixels.data(), 32, 0));
    EXPECT_FALSE(w->SetIcon(pixels.data(), 257, 1));
    EXPECT_EQ(w->IconSize().cx, 0);
    ASSERT_TRUE(w->SetIcon(pixels.data(), 32, 24));
    EXPECT_EQ(w->IconSize().cx, 32);
    EXPECT_EQ(w->IconSize().cy, 24);
    EXPECT_EQ(w->IconPixels(), pixels);
}

TEST_P(WindowMessages, ThePointerShowsAnImageWithItsHotSpotOrTheArrow) {
    std::vector<uint32_t> pixels(32 * 24, 0xFF102030u);
    EXPECT_TRUE(w->CursorImage().arrow);
    // Sizes the desktop cannot take are refused and change nothing.
    EXPECT_FALSE(w->SetCursorImage(nullptr, 32, 24, 0, 0));
    EXPECT_FALSE(w->SetCursorImage(pixels.data(), 0, 24, 0, 0));
    EXPECT_FALSE(w->SetCursorImage(pixels.data(), 257, 1, 0, 0));
    EXPECT_TRUE(w->CursorImage().arrow);
    // A hot spot outside the image is brought onto its edge.
    if (w->SetCursorImage(pixels.data(), 32, 24, 40, -3)) {
        const auto info = w->CursorImage();
        EXPECT_FALSE(info.arrow);
        EXPECT_EQ(info.width, 32);
        EXPECT_EQ(info.height, 24);
        EXPECT_EQ(info.hotX, 31);
        EXPECT_EQ(info.hotY, 0);
    } else {
        EXPECT_EQ(GetParam(), plat::Backend::Real) << "only a video driver without cursors may refuse";
    }
    w->SetArrowCursor();
    EXPECT_TRUE(w->CursorImage().arrow);
    EXPECT_FALSE(w->MouseCaptured());
    w->CaptureMouse(true);
    EXPECT_TRUE(w->MouseCaptured());
    w->CaptureMouse(false);
    EXPECT_FALSE(w->MouseCaptured());
}

TEST_P(WindowMessages, WindowStateForTheDisplay) {
    EXPECT_EQ(plat::MainWindow(), w.get());
    EXPECT_EQ(w->ClientSize().cx, 800);
    EXPECT_EQ(w->ClientSize().cy, 600);
    EXPECT_EQ(w->NativeHandle() != nullptr, GetParam() == plat::Backend::Real);
    w->SetClientSize(1060, 600);
    EXPECT_EQ(w->ClientSize().cx, 1060);
    w->SetTitle("Veyra");
    EXPECT_EQ(w->Title(), "Veyra");
    w.reset();
    EXPECT_EQ(plat::MainWindow(), nullptr);
}

TEST_P(WindowMessages, TheDisplayOutlivesTheClosedWindowUntilItIsShutDown) {
    auto display = plat::CreateDisplay();
    ASSERT_TRUE(display);
    plat::DisplayMode mode;
    if (!display->Open(mode)) GTEST_SKIP() << "no renderer";
    void* native = w->NativeHandle();
    std::vector<uint16_t> frame(800 * 600, 0x1234);
    EXPECT_TRUE(display->Present(frame.data(), 800 * 2, 800, 600));
    // The game closes its window, then still paints until the loop ends.
    w->Destroy();
    EXPECT_EQ(w->NativeHandle(), native);
    display->Present(frame.data(), 800 * 2, 800, 600);
    display.reset();
    w.reset();
}

// Shut down in the other order (a start-up that fails half-way): the window
// goes first, the display still holding a renderer and a texture on it.
TEST_P(WindowMessages, TheDisplaySurvivesTheWindowGoingFirst) {
    auto display = plat::CreateDisplay();
    ASSERT_TRUE(display);
    if (!display->Open(plat::DisplayMode{})) GTEST_SKIP() << "no renderer";
    std::vector<uint16_t> frame(800 * 600, 0x1234);
    EXPECT_TRUE(display->Present(frame.data(), 800 * 2, 800, 600));
    w.reset();
    display->Present(frame.data(), 800 * 2, 800, 600);
    display->Restore();
    display->Close();
    EXPECT_FALSE(display->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowMessages, ::testing::Values(plat::Backend::Null, plat::Backend::Real),
                         [](const auto& info) { return info.param == plat::Backend::Null ? "Null" : "Sdl"; });

TEST(WindowInput, NullWindowKeepsTheKeyTableAndMouseSteps) {
    plat::SetBackend(plat::Backend::Null);
    auto w = plat::Window::Create({});
    ASSERT_TRUE(w);
    w->Inject(Key(plat::kScanA, true));
    w->Inject(Key(plat::kScanRCtrl, true));
    InputEvent move = Mouse(InputEvent::MouseMove, 10, 10);
    move.dx = 3;
    move.dy = -2;
    w->Inject(move);
    w->Inject(move);
    w->Inject(Mouse(InputEvent::MouseDown, 10, 10, 3));
    WindowMessage m;
    while (w->PeekMessage(m)) {
    }
    uint8_t keys[256];
    w->ReadKeyboard(keys);
    for (int i = 0; i < 256; ++i) {
        const bool down = i == 0x1E || i == 0x9D;  // A and the right Ctrl (extended)
        EXPECT_EQ(keys[i], down ? 0x80 : 0) << i;
    }
    int dx, dy;
    uint8_t l, r;
    w->ReadMouse(dx, dy, l, r);
    EXPECT_EQ(dx, 6);
    EXPECT_EQ(dy, -4);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0x80);
    w->ReadMouse(dx, dy, l, r);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(w->CursorPos().x, 10);
    // Losing focus releases everything.
    w->Inject(Plain(InputEvent::FocusLost));
    while (w->PeekMessage(m)) {
    }
    w->ReadKeyboard(keys);
    EXPECT_EQ(keys[0x1E], 0);
    w->ReadMouse(dx, dy, l, r);
    EXPECT_EQ(r, 0);
}

TEST(WindowInput, KeyTableFromScancodeState) {
    uint8_t state[plat::kScanCount] = {};
    state[plat::kScanEscape] = 1;
    state[plat::kScanUp] = 1;
    state[72] = 1;   // Pause
    state[400] = 1;  // a key without a code
    uint8_t keys[256];
    plat::FillKeyStateTable(state, plat::kScanCount, keys);
    int down = 0;
    for (int i = 0; i < 256; ++i) down += keys[i] != 0;
    EXPECT_EQ(down, 3);
    EXPECT_EQ(keys[0x01], 0x80);
    EXPECT_EQ(keys[0xC8], 0x80);
    EXPECT_EQ(keys[0xC5], 0x80);
    plat::FillKeyStateTable(nullptr, 0, keys);
    EXPECT_EQ(keys[0x01], 0);
}

}  // namespace

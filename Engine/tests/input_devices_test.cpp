/*
 * Tests the input path on a window of the null backend: injected events change the window's device
 * state, KDirectInput reads that state, and KMouse compares it between updates and posts messages
 * to the global queue. KIme is tested against the same window's text input, and KMsgNode on its
 * own. The main window and the queue are shared by the whole process, so the fixture sets and
 * clears them around each test, and some tests rely on no main window being left over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/KDirectInput.h"
#include "engine/KIme.h"
#include "engine/KMouse.h"
#include "engine/KMsgQueue.h"
#include "engine/KWin32App.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

using plat::InputEvent;

namespace {

// With a frequency of 1000, one count is one millisecond. Time moves only when a test changes ms,
// so the rest intervals of the mouse can be checked exactly.
class FakeClock : public KTimerClock {
public:
    int64_t GetCounter() override { return ms; }
    int64_t GetFrequency() override { return 1000; }
    int64_t ms = 0;
};

// The queue hands out the newest message first, so each one is put at the front of the list to
// restore the order of sending. The queue is empty afterwards.
std::vector<int> TakeIds() {
    std::vector<int> ids;  // oldest first
    KMessage m;
    while (g_GetMessage(&m)) ids.insert(ids.begin(), m.id);
    return ids;
}

// A null main window, as the application opens it.
class WithWindow : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetBackend(plat::Backend::Null);
        window = plat::Window::Create({});
        ASSERT_TRUE(window);
        g_SetMainHWnd(window.get());
        g_ClearMessage();
    }
    void TearDown() override {
        // The global handle is cleared while the window still exists; the fixture destroys the
        // window only later, and the next test must not find a dangling pointer.
        g_SetMainHWnd(nullptr);
        g_ClearMessage();
    }
    // Pumps until the window has nothing left, so that the event has been taken in before a test
    // reads the devices. The messages themselves are dropped.
    void Feed(const InputEvent& e) {
        window->Inject(e);
        plat::WindowMessage m;
        while (window->PeekMessage(m)) {
        }
    }
    static InputEvent Move(int x, int y, int dx, int dy) {
        InputEvent e;
        e.type = InputEvent::MouseMove;
        e.x = x;
        e.y = y;
        e.dx = dx;
        e.dy = dy;
        return e;
    }
    // The position is fixed at (100, 200), the point the mouse test moves to first, so that
    // pressing a button there does not count as another move.
    static InputEvent Button(int b, bool down) {
        InputEvent e;
        e.type = down ? InputEvent::MouseDown : InputEvent::MouseUp;
        e.button = b;
        e.x = 100;
        e.y = 200;
        return e;
    }
    std::unique_ptr<plat::Window> window;
};

TEST(MsgQueue, LastInFirstOutWithAHundredPlaces) {
    g_ClearMessage();
    KMessage m{9, 9, 9, 9};
    EXPECT_EQ(g_GetMessage(&m), 0);
    EXPECT_EQ(m.id, 0);
    // Message 100 is the last that fits, so it comes out first, with a = 1000, b = 10000 and c =
    // 100.
    for (int i = 1; i <= 101; ++i) g_SendMessage(i, i * 10, i * 100, i & 0xFF);
    EXPECT_EQ(g_GetMessageCount(), MSG_QUEUE_CAPACITY);  // the 101st was lost
    ASSERT_EQ(g_PeekMessage(&m), 1);
    EXPECT_EQ(m.id, 100);
    ASSERT_EQ(g_PeekMessage(&m), 1);
    EXPECT_EQ(m.id, 100);
    EXPECT_EQ(g_GetMessageCount(), 100);
    ASSERT_EQ(g_GetMessage(&m), 1);
    EXPECT_EQ(m.id, 100);
    EXPECT_EQ(m.a, 1000);
    EXPECT_EQ(m.b, 10000);
    EXPECT_EQ(m.c, 100);
    g_ClearMessage();
    g_SendMessage(1, 0, 0, 0);
    g_SendMessage(2, 0, 0, 0);
    g_SendMessage(3, 0, 0, 0);
    std::vector<int> order;
    while (g_GetMessage(&m)) order.push_back(m.id);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(g_PeekMessage(&m), 0);
    EXPECT_EQ(m.id, 0);
}

TEST_F(WithWindow, DirectInputReadsTheMainWindow) {
    KDirectInput input;
    EXPECT_EQ(g_pDirectInput, &input);
    int dx = 1, dy = 1;
    uint8_t l = 1, r = 1;
    // The object exists, but before Init it has no device to read and must answer 0.
    EXPECT_EQ(input.GetMouseState(&dx, &dy, &l, &r), 0);  // not opened yet
    ASSERT_EQ(input.Init(), 1);
    Feed(Move(50, 60, 4, -3));
    Feed(Button(1, true));
    InputEvent key;
    key.type = InputEvent::KeyDown;
    key.scancode = plat::kScanEscape;
    Feed(key);
    ASSERT_EQ(input.GetMouseState(&dx, &dy, &l, &r), 1);
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, -3);
    EXPECT_EQ(l, 0x80);
    EXPECT_EQ(r, 0);
    uint8_t keys[256];
    ASSERT_EQ(input.GetKeyboardState(keys), 1);
    // The key table is indexed by scan code, and Escape has code 1; 0x80 marks a key or button
    // that is down.
    EXPECT_EQ(keys[0x01], 0x80);
    EXPECT_EQ(input.SetMouseBehavior(1), 1);
    EXPECT_TRUE(window->RelativeMouse());
    EXPECT_EQ(input.SetMouseBehavior(0), 1);
    EXPECT_FALSE(window->RelativeMouse());
    // Once the window is gone the devices read nothing.
    window->Destroy();
    EXPECT_EQ(input.GetKeyboardState(keys), 0);
    EXPECT_EQ(input.GetMouseState(&dx, &dy, &l, &r), 0);
}

TEST(DirectInput, InitWithoutAWindowFailsWithAMessage) {
    plat::SetBackend(plat::Backend::Null);
    ASSERT_EQ(plat::MainWindow(), nullptr);
    // Empties the list of recorded boxes, so that the comparison below sees only the one from
    // Init.
    plat::null::TakeMessageBoxes();
    KDirectInput input;
    EXPECT_EQ(input.Init(), 0);
    EXPECT_EQ(plat::null::TakeMessageBoxes(), (std::vector<std::string>{"DirectInput : DirectInputCreate() Failed"}));
    uint8_t keys[256];
    EXPECT_EQ(input.GetKeyboardState(keys), 0);
}

TEST_F(WithWindow, MouseMessagesFromDeviceStates) {
    KDirectInput input;
    ASSERT_EQ(input.Init(), 1);
    FakeClock clock;
    KMouse mouse(&clock);
    EXPECT_EQ(g_pMouse, &mouse);
    mouse.SetKeyState(5);

    // Following the cursor: moves, a held left button, release.
    Feed(Move(100, 200, 1, 1));
    Feed(Button(1, true));
    // The first update reports the move and the press, the next two a held button each. The update
    // after the left release and right press reports both changes at once.
    mouse.UpdateState();
    mouse.UpdateState();
    mouse.UpdateState();
    Feed(Button(1, false));
    Feed(Button(3, true));
    mouse.UpdateState();
    mouse.UpdateState();
    Feed(Button(3, false));
    mouse.UpdateState();
    EXPECT_EQ(TakeIds(), (std::vector<int>{MSG_MOUSE_MOVE, MSG_MOUSE_LBUTTON_DOWN, MSG_MOUSE_LBUTTON_HELD,
                                           MSG_MOUSE_LBUTTON_HELD, MSG_MOUSE_LBUTTON_UP, MSG_MOUSE_RBUTTON_DOWN,
                                           MSG_MOUSE_RBUTTON_HELD, MSG_MOUSE_RBUTTON_UP}));
    POINT p;
    mouse.GetPos(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 200);

    // At rest: a message about every 500 ms.
    clock.ms += 499;
    mouse.UpdateState();
    EXPECT_TRUE(TakeIds().empty());
    clock.ms += 1;
    mouse.UpdateState();
    KMessage m;
    ASSERT_EQ(g_GetMessage(&m), 1);
    EXPECT_EQ(m.id, MSG_MOUSE_STILL);
    EXPECT_EQ(m.a, 100);
    EXPECT_EQ(m.b, 200);
    EXPECT_EQ(m.c, 5);
    // This update posts nothing; it starts the new wait, so the next message is due 500 ms from
    // here.
    mouse.UpdateState();  // the rest starts again
    clock.ms += 500;
    mouse.UpdateState();
    EXPECT_EQ(TakeIds(), (std::vector<int>{MSG_MOUSE_STILL}));

    // Relative steps count twice and stay inside the working rectangle.
    mouse.SetWorkingMode(0);
    POINT start{700, 300};
    mouse.SetPos(&start);
    // x would be 700 + 2 * 500 = 1700 and is held at 800; y is 300 - 2 * 20 = 260.
    Feed(Move(0, 0, 500, -20));
    mouse.UpdateState();
    mouse.GetPos(&p);
    EXPECT_EQ(p.x, 800);
    EXPECT_EQ(p.y, 260);
    RECT small{10, 10, 20, 20};
    mouse.SetWorkingRect(&small);
    // The new rectangle takes effect at the update, after the step: (798, 262) becomes (20, 20).
    // Had SetWorkingRect moved the cursor at once, x would end at 18. The right and bottom edges
    // are themselves allowed positions.
    Feed(Move(0, 0, -1, 1));
    mouse.UpdateState();
    mouse.GetPos(&p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 20);
}

TEST(Mouse, NothingWithoutADevice) {
    g_ClearMessage();
    KMouse mouse;
    mouse.UpdateState();
    EXPECT_EQ(g_GetMessageCount(), 0);
}

TEST_F(WithWindow, InputMethodFollowsTheEditBoxes) {
    KIme ime;
    EXPECT_EQ(g_pIme, &ime);
    EXPECT_EQ(ime.IsIme(), 1);  // the desktop starts with text input on

    // Game start: no language changes, input method closed.
    ime.DisableLanguageChange();
    ime.CloseIME();
    ime.TurnOn();
    EXPECT_EQ(ime.IsIme(), 0);
    EXPECT_FALSE(window->TextInput());
    EXPECT_EQ(ime.GetConversionMode(), uint32_t{IME_CMODE_CHARCODE});

    // A free-text box takes the focus: text may be composed at its caret.
    ime.EnableLanguageChange();
    ime.SetCaretPos(120, 340);
    EXPECT_TRUE(window->TextInput());
    const RECT r = window->TextInputRect();
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 340);
    // ... and loses it.
    ime.DisableLanguageChange();
    ime.CloseIME();
    EXPECT_FALSE(window->TextInput());

    // Opening brings text input back and restores the mode saved on closing.
    ime.OpenIME();
    EXPECT_EQ(ime.IsIme(), 1);
    // CloseIME ran twice before this opening. The mode is 0 again, so the IME_CMODE_CHARCODE of
    // the closed state must not end up as the saved mode.
    EXPECT_EQ(ime.GetConversionMode(), 0u);
    ime.CloseIME();
    ime.OpenIME();
    EXPECT_EQ(ime.GetConversionMode(), 0u);
}

TEST_F(WithWindow, InputMethodRefusesLanguageChangesWhenAsked) {
    KIme ime;
    ime.DisableLanguageChange();
    EXPECT_EQ(ime.WndMsg(window.get(), WM_INPUTLANGCHANGEREQUEST, 0, 0), 1);
    // An attempt to open the input method closes it again.
    ime.OpenIME();
    // OpenIME itself still switches text input on while language changes are disabled; it is the
    // handling of the open-status notification that switches it off.
    EXPECT_TRUE(window->TextInput());
    EXPECT_EQ(ime.WndMsg(window.get(), WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0), 1);
    EXPECT_FALSE(window->TextInput());
    EXPECT_EQ(ime.WndMsg(window.get(), WM_IME_NOTIFY, IMN_SETCONVERSIONMODE, 0), 0);
    // Turned off, it handles nothing.
    ime.TurnOff();
    EXPECT_EQ(ime.WndMsg(window.get(), WM_INPUTLANGCHANGEREQUEST, 0, 0), 0);
    ime.ResetIme();
    // The reset also lifts the ban set by DisableLanguageChange at the start.
    EXPECT_EQ(ime.IsLanguageChangeDisabled(), 0);
    EXPECT_EQ(ime.WndMsg(window.get(), WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0), 0);
}

TEST(Ime, WithoutAWindowNothingBreaks) {
    plat::SetBackend(plat::Backend::Null);
    ASSERT_EQ(plat::MainWindow(), nullptr);
    KIme ime;
    ime.CloseIME();
    ime.OpenIME();
    ime.SetCaretPos(1, 2);
    // The same query answers 1 for a new KIme with a window, so here it shows that opening had no
    // effect.
    EXPECT_EQ(ime.IsIme(), 0);
}

}  // namespace

#include "engine/KMsgNode.h"

namespace {
TEST(MsgNode, OwnsACopyOfItsBuffer) {
    KMsgNode node;
    EXPECT_EQ(node.GetMsgBuf(), nullptr);
    char text[] = "hello";
    // Six bytes take in the closing zero, which the string comparison needs. Changing text
    // afterwards proves that the node does not share the caller's buffer.
    node.SetMsg(text, 6);
    text[0] = 'j';
    ASSERT_NE(node.GetMsgBuf(), nullptr);
    EXPECT_STREQ(static_cast<const char*>(node.GetMsgBuf()), "hello");
    EXPECT_EQ(node.GetMsgLen(), 6);
    const std::string big(3000, 'b');
    node.SetMsg(big.data(), 3000);  // the old buffer goes back first
    EXPECT_EQ(std::string(static_cast<const char*>(node.GetMsgBuf()), 3000), big);
    // A null buffer drops the old contents and sets the length to 0, whatever length is passed.
    node.SetMsg(nullptr, 10);
    EXPECT_EQ(node.GetMsgBuf(), nullptr);
    EXPECT_EQ(node.GetMsgLen(), 0);
    int x = 0;
    // x lives on the stack and goes before the node does, so the node may only keep this pointer
    // and must not free it.
    node.SetPtr(&x);
    EXPECT_EQ(node.GetPtr(), &x);
    node.SetMsg("abc", 3);  // freed by the destructor
}
}  // namespace

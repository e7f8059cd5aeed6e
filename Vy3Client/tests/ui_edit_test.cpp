// Edit boxes: input types, the limit and double-byte characters, the caret,
// keys passed on, paste, password masking and wiping, multi-line boxes.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/KIme.h"
#include "platform/Backend.h"
#include "platform/Window.h"
#include "support/ui_harness.h"
#include "ui/KWndEdit.h"

namespace {

// A double-byte character (lead byte above 128 that is not a single-byte
// letter) and a single-byte letter of the code page.
const std::string kWide = "\x81\x41";
const std::string kWide2 = "\x82\x42";

struct EditTest : ::testing::Test {
    EditTest() : win(ui.log, "win") {
        WndRoot_AddWindow(&win, 1);
        EXPECT_TRUE(ui.Layout("[Win]\nWidth=400\nHeight=300\n", {{&win, "Win"}}));
    }
    // Lays the box out in the window as "E" and gives it the focus.
    void Place(KWndEdit& e, const std::string& keys) {
        win.AppendChild(&e);
        EXPECT_TRUE(ui.Layout("[E]\nLeft=10\nTop=10\nWidth=240\nHeight=13\n" + keys, {{&e, "E"}}));
        ui.Click("E");
        EXPECT_EQ(WndRoot_GetFocus(), &e);
    }
    static std::string Text(const KWndEdit& e) { return std::string(e.GetTextBuffer(), e.GetLength()); }
    UiHarness ui;
    UiProbe win;
};

TEST_F(EditTest, InputTypes) {
    struct Case {
        int type;
        std::string typed, kept;
    } cases[] = {
        {0, "a1b2 3", "123"},
        {1, "a1 B\xE0" + kWide, "a1 B"},
        {2, "a" + kWide + "\xE0", "a" + kWide + "\xE0"},
    };
    for (const Case& c : cases) {
        KWndEdit32 e;
        Place(e, "Type=" + std::to_string(c.type) + "\n");
        ui.Type(c.typed);
        EXPECT_EQ(Text(e), c.kept) << c.type;
    }
    KWndEdit32 e;
    Place(e, "Type=2\n");
    for (uint32_t refused : {9u, 10u, 13u, 27u, 127u, 128u, 0x41u << 8 | 0x41u, 0x81u << 8, 0x10041u}) ui.Char(refused);
    ui.Send(WM_IME_CHAR, 0x8141, 1);
    EXPECT_EQ(Text(e), kWide);
    EXPECT_GE(ui.log.Count("win", WND_NOTIFY_EDIT_CHANGE), 1);
}

TEST_F(EditTest, LimitKeepsDoubleByteCharactersWhole) {
    KWndEdit32 e;
    Place(e, "Type=2\nMaxLen=10\n");
    EXPECT_EQ(e.GetLimit(), 10);
    ui.Type("123456789");
    ui.Type(kWide);  // 11 bytes would not fit
    EXPECT_EQ(Text(e), "123456789");
    ui.KeyDown(VK_HOME);
    ui.Type(kWide);  // at the start it cuts the end instead
    EXPECT_EQ(Text(e), kWide + "12345678");
    EXPECT_EQ(e.GetCaret(), 2);
    ui.KeyDown(VK_END);
    ui.Type("x");  // full
    EXPECT_EQ(e.GetLength(), 10);
    ui.KeyDown(VK_HOME);
    ui.KeyDown(VK_RIGHT);
    ui.Type(kWide2);  // cuts a single byte to make room, never half a pair
    EXPECT_EQ(Text(e), kWide + kWide2 + "123456");
    e.SetText((kWide + kWide + kWide + kWide + kWide + kWide).c_str());
    EXPECT_EQ(Text(e), kWide + kWide + kWide + kWide + kWide);
}

TEST_F(EditTest, CaretMovesByWholeCharacters) {
    KWndEdit256 e;
    Place(e, "Type=2\n");
    ui.Type("a" + kWide + "b");
    EXPECT_EQ(e.GetCaret(), 4);
    ui.KeyDown(VK_LEFT);
    ui.KeyDown(VK_LEFT);
    EXPECT_EQ(e.GetCaret(), 1);
    ui.KeyDown(VK_RIGHT);
    EXPECT_EQ(e.GetCaret(), 3);
    ui.Char(8);  // backspace removes both bytes
    EXPECT_EQ(Text(e), "ab");
    ui.KeyDown(VK_HOME);
    ui.Type(kWide);
    ui.KeyDown(VK_HOME);
    ui.KeyDown(VK_DELETE);  // delete removes both bytes too
    EXPECT_EQ(Text(e), "ab");
    int x = -1, y = -1;
    ui.KeyDown(VK_END);
    e.GetCaretPosition(&x, &y);
    EXPECT_EQ(x, 12);  // two characters of six pixels
    EXPECT_EQ(y, 0);
    // Keys the box uses stay with it; Shift changes nothing.
    ui.system.modifiers = 1;
    ui.KeyDown(VK_HOME);
    EXPECT_EQ(e.GetCaret(), 0);
}

TEST_F(EditTest, LongTextScrollsTheView) {
    KWndEdit256 e;
    Place(e, "Type=1\nWidth=60\n");  // ten characters a line
    ui.Type(std::string(30, 'x'));
    EXPECT_GT(e.GetViewStart(), 0);
    EXPECT_LE(e.GetCaret() - e.GetViewStart(), 10);
    ui.KeyDown(VK_HOME);
    EXPECT_EQ(e.GetViewStart(), 0);
    EXPECT_EQ(e.GetViewEnd(), 10);
    ui.shell.ClearDrawn();
    e.PaintWindow();
    ASSERT_FALSE(ui.shell.texts.empty());
    EXPECT_EQ(ui.shell.texts[0].text, std::string(10, 'x'));
}

TEST_F(EditTest, EnterTabEscAndArrowsGoToTheParent) {
    KWndEdit256 e;
    Place(e, "Type=1\n");
    win.handler = [](uint32_t msg, WPARAM, LPARAM) { return msg == WND_NOTIFY_EDIT_KEY ? 7 : 0; };
    for (UINT key : {VK_RETURN, VK_TAB, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN}) {
        ui.log.Clear();
        EXPECT_EQ(e.WndProc(WM_KEYDOWN, key, 1), 7);
        const UiMessage* m = ui.log.Last("win", WND_NOTIFY_EDIT_KEY);
        ASSERT_NE(m, nullptr) << key;
        EXPECT_EQ(m->lParam, static_cast<LPARAM>(key));
        EXPECT_EQ(WndFromParam(m->wParam), &e);
    }
    ui.log.Clear();
    ui.Wheel(-1);
    EXPECT_EQ(ui.log.Last("win", WND_NOTIFY_EDIT_KEY)->lParam, VK_DOWN);
    e.Enable(0);
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);  // disabling takes the focus away
    EXPECT_EQ(e.WndProc(WM_KEYDOWN, VK_RETURN, 1), 0);
    ui.Char('z');
    EXPECT_EQ(e.GetLength(), 0);
}

TEST_F(EditTest, MultiLineBreaksAndMovesBetweenLines) {
    KWndEdit512 e;
    Place(e, "Type=1\nMultiLine=1\nWidth=60\nHeight=39\n");  // ten characters, three lines
    ui.Type("abc");
    ui.system.modifiers = 2;
    ui.KeyDown(VK_RETURN);  // Ctrl+Enter breaks the line
    ui.system.modifiers = 0;
    ui.Type("defghijklmnop");
    EXPECT_EQ(Text(e), "abc\ndefghijklmnop");
    EXPECT_EQ(e.GetCaretLine(), 2);
    ui.KeyDown(VK_UP);
    EXPECT_EQ(e.GetCaretLine(), 1);
    EXPECT_EQ(e.GetCaret(), 4 + 3);  // the same column of "defghijklm"
    ui.KeyDown(VK_UP);
    EXPECT_EQ(e.GetCaret(), 3);  // "abc" is shorter: its end, before the feed
    ui.KeyDown(VK_UP);
    EXPECT_EQ(e.GetCaret(), 3);
    ui.log.Clear();
    ui.KeyDown(VK_RETURN);  // Enter alone goes to the parent
    EXPECT_EQ(ui.log.Last("win", WND_NOTIFY_EDIT_KEY)->lParam, 13);
    EXPECT_EQ(Text(e), "abc\ndefghijklmnop");
    ui.KeyDown(VK_END);
    ui.system.modifiers = 1;
    for (int i = 0; i < 3; ++i) ui.KeyDown(VK_RETURN);
    ui.system.modifiers = 0;
    EXPECT_EQ(e.GetCaretLine(), 5);
    EXPECT_GT(e.GetViewStart(), 0);  // scrolled to keep the caret shown
    ui.shell.ClearDrawn();
    e.PaintWindow();
    for (const auto& t : ui.shell.texts) EXPECT_EQ(t.text.find('\n'), std::string::npos);
    EXPECT_EQ(KWndEdit::EditLineBytes("ab\ncd", 1, 10), 3);
    EXPECT_EQ(KWndEdit::EditLineBytes(("abcdefghi" + kWide).c_str(), 1, 10), 9);
    EXPECT_EQ(KWndEdit::EditLineBytes("abcdefghijkl", 2, 5), 10);
}

TEST_F(EditTest, PasteIsFilteredAndBounded) {
    KWndEdit32 e;
    Place(e, "Type=1\nMaxLen=8\n");
    ui.system.SetClipboardText("ab\tc\x01" "d\xE0" + kWide + "efghijklmnop");
    ui.system.modifiers = 2;
    ui.KeyDown('V');
    ui.system.modifiers = 0;
    EXPECT_EQ(Text(e), "abcdefgh");
    EXPECT_TRUE(ui.system.hasClipboard);  // an ordinary box leaves the clipboard
    ui.KeyDown('V');  // without Ctrl nothing is pasted
    EXPECT_EQ(Text(e), "abcdefgh");
    KWndEdit256 big;
    Place(big, "Type=2\n");
    ui.system.SetClipboardText(std::string(1 << 20, 'z'));
    ui.system.modifiers = 2;
    ui.KeyDown('V');
    EXPECT_EQ(big.GetLength(), 255);
    ui.system.hasClipboard = false;
    ui.KeyDown(VK_HOME);
    ui.KeyDown('V');  // no text on the clipboard: nothing
    EXPECT_EQ(big.GetLength(), 255);
}

TEST_F(EditTest, PasswordBoxMasksAndWipes) {
    KWndEdit32 e;
    Place(e, "Type=1\nPassword=1\nMultiLine=1\n");
    EXPECT_TRUE(e.IsPassword());
    ui.Type("secret");
    ui.shell.ClearDrawn();
    ui.Advance(10);
    e.PaintWindow();
    std::string drawn;
    for (const auto& t : ui.shell.texts) drawn += t.text;
    EXPECT_EQ(drawn.find("secret"), std::string::npos);
    EXPECT_NE(drawn.find("******"), std::string::npos);
    // Removed bytes do not stay behind in the buffer.
    ui.Char(8);
    ui.Char(8);
    EXPECT_EQ(Text(e), "secr");
    const char* buf = e.GetTextBuffer();
    for (int i = 4; i < 32; ++i) EXPECT_EQ(buf[i], 0) << i;
    ui.system.SetClipboardText("pw");
    ui.system.modifiers = 2;
    ui.KeyDown('V');
    EXPECT_EQ(Text(e), "secrpw");
    EXPECT_FALSE(ui.system.hasClipboard);
    EXPECT_EQ(ui.system.clipboardEmptied, 1);
    e.ClearText(true);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(buf[i], 0) << i;
}

TEST_F(EditTest, SettersAndGetters) {
    KWndEdit32 e;
    Place(e, "Type=1\n");
    e.SetText("  ab  ");
    char out[16];
    EXPECT_EQ(e.GetText(out, sizeof(out), true), 2);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(e.GetText(out, 2, true), -1);
    EXPECT_EQ(e.GetText(out, sizeof(out), false), 6);
    e.SetLimitLength(5);
    EXPECT_EQ(e.GetLimit(), 4);
    EXPECT_EQ(e.GetLength(), 0);
    e.SetText("123456");
    EXPECT_EQ(Text(e), "1234");
    EXPECT_EQ(e.GetIntNumber(), 1234);
    e.SetIntText(-7);
    EXPECT_EQ(e.GetIntNumber(), -7);
    EXPECT_EQ(e.SetType(3), 0);
    EXPECT_EQ(e.SetType(0), 1);
    e.SetText(nullptr);
    KWndEdit bare;  // no buffer: nothing happens
    bare.SetText("x");
    bare.ClearText(true);
    EXPECT_EQ(bare.GetText(out, sizeof(out)), -1);
    EXPECT_EQ(bare.GetIntNumber(), 0);
    EXPECT_EQ(bare.InsertString("abc", -1), 0);
}

TEST_F(EditTest, FocusComesWithTheMouseAndCharactersNeedIt) {
    KWndEdit32 a, b;
    win.AppendChild(&a);
    win.AppendChild(&b);
    ASSERT_TRUE(ui.Layout("[A]\nLeft=10\nTop=10\nWidth=100\nHeight=13\nType=1\n[B]\nLeft=10\nTop=40\nWidth=100\nHeight=13\nType=1\n",
                          {{&a, "A"}, {&b, "B"}}));
    EXPECT_EQ(a.WndProc(WM_CHAR, 'q', 1), 0);  // no focus: refused
    ui.Click("A");
    EXPECT_TRUE(a.HasFocus());
    EXPECT_EQ(ui.system.caret, (std::pair<int, int>{10, 10}));
    ui.Type("q");
    ui.Click("B");
    EXPECT_FALSE(a.HasFocus());
    EXPECT_TRUE(b.HasFocus());
    ui.Type("r");
    EXPECT_EQ(Text(a), "q");
    EXPECT_EQ(Text(b), "r");
    // The caret blinks: drawn in 10 frames of every 17.
    int carets = 0;
    for (int i = 0; i < 17; ++i) {
        ui.shell.ClearDrawn();
        b.PaintWindow();
        for (const auto& t : ui.shell.texts) carets += t.text == "|" ? 1 : 0;
    }
    EXPECT_EQ(carets, 10);
    b.Hide();
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);
    EXPECT_FALSE(b.HasFocus());
}

// Keyboard layouts that type each tone mark with a key of its own send the
// mark alone, after the letter: a text of its own for every key.  Through
// the window into the box, the mark goes onto the character before the
// caret; one that character cannot take is dropped.
TEST_F(EditTest, ToneMarksTypedOnTheirOwnGoOntoTheLetterBeforeTheCaret) {
    plat::SetBackend(plat::Backend::Null);
    std::unique_ptr<plat::Window> w = plat::Window::Create(plat::WindowOptions{});
    ASSERT_NE(w, nullptr);
    KIme ime;
    ime.DisableLanguageChange();
    ime.CloseIME();
    // One text a key, as the layout gives them, each through the window.
    auto keys = [&](const std::vector<std::string>& texts) {
        for (const std::string& t : texts) {
            plat::InputEvent e;
            e.type = plat::InputEvent::Text;
            e.text = t;
            w->Inject(e);
            plat::WindowMessage m;
            while (w->PeekMessage(m)) ui.Send(m.message, m.wParam, m.lParam);
        }
    };
    auto game = [](const std::string& utf8) { return plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3); };
    const std::string grave = "\u0300", acute = "\u0301", tilde = "\u0303", hook = "\u0309", dot = "\u0323";
    KWndEdit256 chat;
    Place(chat, "Type=2\n");
    ASSERT_TRUE(w->TextInput());

    keys({"V", "i", "ê", dot, "t", " ", "N", "a", "m", ",", " ", "c", "h", "a", grave, "o", " ", "b", "a", dot, "n"});
    EXPECT_EQ(Text(chat), game("Việt Nam, chào bạn"));

    // Every vowel in both cases with each of the five tones (in the order of
    // `marks`), between two letters that take none.
    const std::string marks[5] = {grave, acute, tilde, hook, dot};
    struct Vowel {
        const char* plain;
        const char* toned[5];
    } vowels[] = {
        {"a", {"à", "á", "ã", "ả", "ạ"}}, {"A", {"À", "Á", "Ã", "Ả", "Ạ"}},
        {"ă", {"ằ", "ắ", "ẵ", "ẳ", "ặ"}}, {"Ă", {"Ằ", "Ắ", "Ẵ", "Ẳ", "Ặ"}},
        {"â", {"ầ", "ấ", "ẫ", "ẩ", "ậ"}}, {"Â", {"Ầ", "Ấ", "Ẫ", "Ẩ", "Ậ"}},
        {"e", {"è", "é", "ẽ", "ẻ", "ẹ"}}, {"E", {"È", "É", "Ẽ", "Ẻ", "Ẹ"}},
        {"ê", {"ề", "ế", "ễ", "ể", "ệ"}}, {"Ê", {"Ề", "Ế", "Ễ", "Ể", "Ệ"}},
        {"i", {"ì", "í", "ĩ", "ỉ", "ị"}}, {"I", {"Ì", "Í", "Ĩ", "Ỉ", "Ị"}},
        {"o", {"ò", "ó", "õ", "ỏ", "ọ"}}, {"O", {"Ò", "Ó", "Õ", "Ỏ", "Ọ"}},
        {"ô", {"ồ", "ố", "ỗ", "ổ", "ộ"}}, {"Ô", {"Ồ", "Ố", "Ỗ", "Ổ", "Ộ"}},
        {"ơ", {"ờ", "ớ", "ỡ", "ở", "ợ"}}, {"Ơ", {"Ờ", "Ớ", "Ỡ", "Ở", "Ợ"}},
        {"u", {"ù", "ú", "ũ", "ủ", "ụ"}}, {"U", {"Ù", "Ú", "Ũ", "Ủ", "Ụ"}},
        {"ư", {"ừ", "ứ", "ữ", "ử", "ự"}}, {"Ư", {"Ừ", "Ứ", "Ữ", "Ử", "Ự"}},
        {"y", {"ỳ", "ý", "ỹ", "ỷ", "ỵ"}}, {"Y", {"Ỳ", "Ý", "Ỹ", "Ỷ", "Ỵ"}},
    };
    for (const Vowel& v : vowels) {
        for (int t = 0; t < 5; ++t) {
            const std::string toned = game(v.toned[t]);
            ASSERT_EQ(toned.size(), 1u) << v.toned[t];
            ASSERT_NE(toned, game(v.plain)) << v.toned[t];
            chat.ClearText();
            keys({"n", v.plain, marks[t], "h"});
            EXPECT_EQ(Text(chat), "n" + toned + "h") << v.toned[t];
            EXPECT_EQ(chat.GetCaret(), 3) << v.toned[t];
        }
    }

    // The letter before the caret, wherever the caret is.
    chat.ClearText();
    keys({"b", "a", "n"});
    ui.KeyDown(VK_LEFT);
    keys({dot, "x"});
    EXPECT_EQ(Text(chat), game("bạxn"));

    // What cannot take the mark keeps it out: letters without tones, a
    // letter that has its tone already, a space, nothing before the caret.
    struct Refused {
        std::vector<std::string> typed;
        bool home;  // the caret moved to the start first
        std::string kept;
    } refused[] = {
        {{"n", grave}, false, "n"},
        {{"đ", acute}, false, "đ"},
        {{"Đ", dot}, false, "Đ"},
        {{"1", hook}, false, "1"},
        {{",", tilde}, false, ","},
        {{"a", " ", acute}, false, "a "},
        {{"á", grave}, false, "á"},
        {{"ê", acute, dot}, false, "ế"},
        {{grave}, false, ""},
        {{"a", "n"}, true, "an"},
    };
    for (const Refused& r : refused) {
        chat.ClearText();
        keys(r.typed);
        if (r.home) {
            ui.KeyDown(VK_HOME);
            keys({grave});
        }
        EXPECT_EQ(Text(chat), game(r.kept)) << r.kept;
    }
    // A mark that opens a text with its own letters goes onto the letter
    // before the caret all the same; one after a letter in the same text
    // composes there.
    chat.ClearText();
    keys({"o", acute + "a", "a" + dot});
    EXPECT_EQ(Text(chat), game("óaạ"));

    // A box for plain ASCII takes no mark, even sent to it.
    KWndEdit32 account;
    Place(account, "Type=1\n");
    ui.Type("a");
    ui.Send(WM_UNICHAR, 0x0300, 1);
    EXPECT_EQ(Text(account), "a");
    EXPECT_EQ(chat.WndProc(WM_UNICHAR, 0x0300, 1), 0);  // nor a box without the focus
    EXPECT_EQ(Text(chat), game("óaạ"));

    // In a code page where the letter with its mark takes two bytes, they
    // replace the one; they do not go in where the limit leaves no room.
    ui.system.codePage = plat::CodePage::Gbk;
    KWndEdit32 wide;
    Place(wide, "Type=2\nMaxLen=3\n");
    ASSERT_TRUE(w->TextInput());
    const std::string wideA = plat::Utf8ToGame("á", plat::CodePage::Gbk);
    ASSERT_EQ(wideA.size(), 2u);
    keys({"a", "a", acute});
    EXPECT_EQ(Text(wide), "a" + wideA);
    // At the limit the text stays as it was wherever the caret is: the wider
    // letter would cut the end of the text.  One byte short of the limit it
    // fits exactly.
    struct AtLimit {
        const char* typed;
        int left;  // Left presses before the mark
        std::string kept;
        int caret;
    } atLimit[] = {
        {"aaa", 0, "aaa", 3},
        {"abc", 2, "abc", 1},
        {"bac", 1, "bac", 2},
        {"ab", 1, wideA + "b", 2},
        {"ba", 0, "b" + wideA, 3},
    };
    for (const AtLimit& c : atLimit) {
        wide.ClearText();
        ui.Type(c.typed);
        for (int i = 0; i < c.left; ++i) ui.KeyDown(VK_LEFT);
        keys({acute});
        EXPECT_EQ(Text(wide), c.kept) << c.typed << " " << c.left;
        EXPECT_EQ(wide.GetCaret(), c.caret) << c.typed << " " << c.left;
    }
    w.reset();
}

// The input method opens only in boxes that take free text: there what it
// composes is shown at the caret, underlined and not yet typed, and its own
// window is placed at the caret; boxes for plain ASCII and passwords get the
// keys as typed and nothing composed.
TEST_F(EditTest, TheComposedWordIsShownAtTheCaretInBoxesForFreeText) {
    plat::SetBackend(plat::Backend::Null);
    plat::WindowOptions o;
    std::unique_ptr<plat::Window> w = plat::Window::Create(o);
    ASSERT_NE(w, nullptr);
    KIme ime;
    ime.DisableLanguageChange();
    ime.CloseIME();
    auto compose = [&](const char* utf8) {
        plat::InputEvent e;
        e.type = plat::InputEvent::Composition;
        e.text = utf8;
        w->Inject(e);
        plat::WindowMessage m;
        while (w->PeekMessage(m)) {
        }
    };
    KWndEdit32 account, chat;
    win.AppendChild(&account);
    win.AppendChild(&chat);
    ASSERT_TRUE(ui.Layout("[A]\nLeft=10\nTop=10\nWidth=100\nHeight=13\nType=1\nPassword=1\n"
                          "[C]\nLeft=10\nTop=40\nWidth=200\nHeight=13\nType=2\n",
                          {{&account, "A"}, {&chat, "C"}}));
    ui.Click("C");
    EXPECT_TRUE(w->TextInput());
    ui.Type("Xin ");
    compose("chà");
    ui.shell.ClearDrawn();
    ui.Advance(10);
    chat.PaintWindow();
    // The text, the composition behind it (in the game's text) and its
    // underline; the caret after the composition.
    std::vector<std::pair<std::string, int>> texts;
    for (const auto& t : ui.shell.texts) texts.push_back({t.text, t.x});
    EXPECT_EQ(texts, (std::vector<std::pair<std::string, int>>{
                         {"Xin ", 10}, {"ch\xB5", 10 + 4 * 6}, {"|", 10 + 7 * 6 + 2 - 3}}));
    int underlines = 0;
    for (const auto& b : ui.shell.batches) {
        if (b.kind != DRAW_KIND_LINES) continue;
        const KDrawLine line = b.Record<KDrawLine>(0);
        EXPECT_EQ(line.x1, 10 + 4 * 6);
        EXPECT_EQ(line.x2, 10 + 7 * 6 - 1);
        EXPECT_EQ(line.y1, 40 + 12);
        ++underlines;
    }
    EXPECT_EQ(underlines, 1);
    // The input method's window at the caret; nothing typed yet.
    EXPECT_EQ(w->TextInputRect().left, 10 + 4 * 6 + 2);
    EXPECT_EQ(w->TextInputRect().top, 40);
    EXPECT_EQ(Text(chat), "Xin ");
    // Typed before the caret, the text behind it moves behind the composition.
    ui.KeyDown(VK_HOME);
    ui.shell.ClearDrawn();
    chat.PaintWindow();
    texts.clear();
    for (const auto& t : ui.shell.texts) texts.push_back({t.text, t.x});
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], (std::pair<std::string, int>{"ch\xB5", 10}));
    EXPECT_EQ(texts[1], (std::pair<std::string, int>{"Xin ", 10 + 3 * 6}));
    ui.KeyDown(VK_END);
    // Committed: typed, and shown no more.
    compose("");
    ui.Type("ch\xB5o");
    ui.shell.ClearDrawn();
    chat.PaintWindow();
    for (const auto& t : ui.shell.texts) EXPECT_TRUE(t.text == "Xin ch\xB5o" || t.text == "|") << t.text;

    // In a box of several lines, on the caret's line only.
    KWndEdit256 notes;
    win.AppendChild(&notes);
    ASSERT_TRUE(ui.Layout("[N]\nLeft=10\nTop=60\nWidth=60\nHeight=39\nType=2\nMultiLine=1\n", {{&notes, "N"}}));
    ui.Click("N");
    ui.Type("abcdefghijkl");
    compose("x");
    ui.shell.ClearDrawn();
    notes.PaintWindow();
    std::vector<std::tuple<std::string, int, int>> placed;
    for (const auto& t : ui.shell.texts)
        if (t.text != "|") placed.emplace_back(t.text, t.x, t.y);
    EXPECT_EQ(placed, (std::vector<std::tuple<std::string, int, int>>{
                          {"abcdefghij", 10, 60}, {"kl", 10, 73}, {"x", 10 + 2 * 6, 73}}));

    // The password box: no input method, no composition.
    compose("x");
    ui.Click("A");
    EXPECT_FALSE(w->TextInput());
    EXPECT_EQ(w->Composition(), "");
    compose("y");
    ui.shell.ClearDrawn();
    account.PaintWindow();
    for (const auto& t : ui.shell.texts) EXPECT_TRUE(t.text == "|") << t.text;
    ui.Click("C");
    EXPECT_TRUE(w->TextInput());
    w.reset();
}

}  // namespace

// The world view as the root's background window: painting the scene, the
// way a press goes to the hot-key table or on to the world library, held and
// free-hand moves, wheel turning, cursor shapes, the player menu's entries
// and commands, and a world view without a world shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "services/UiScript.h"
#include "services/UiScriptFunctions.h"
#include "services/UiWindowRegistry.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"
#include "support/world_fake_shell.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndImage.h"
#include "ui/KWndRoot.h"
#include "ui/WndMessage.h"
#include "windows/KUiGameSpace.h"
#include "windows/dialogs/KReviveWnd.h"
#include "windows/dialogs/KUiInformation2.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "windows/chat/KUiMsgPad.h"

namespace {

constexpr uint32_t kAllContexts = 0xFFFFFFFFu;
constexpr uint32_t kButtonRightCode = 2;

struct GameSpaceTest : ::testing::Test {
    GameSpaceTest() {
        WndRoot_SetScreenSize(800, 600);
        App().SetCore(&shell);
        KUiGameSpace::Instance().SetAsBackground();
        WndRoot_ShowBackgroundWindow(true);
        WndRoot_EnableBackgroundInput(true);
        Shortcut_ClearAll();
        Shortcut_SetContext(1);
        UiScript_SetFreeHandRun(false);
        g_UiServices.popup = PopupMenu_Host();
        UiRegisterListedWindows();
    }
    ~GameSpaceTest() override {
        PopupMenu_Cancel();
        App().SetCore(nullptr);
        Shortcut_ClearAll();
        UiScript_SetFreeHandRun(false);
        WndRoot_SetBackgroundWindow(nullptr);
    }
    static void Bind(uint32_t key, const char* script) {
        KShortcutCommand command;
        command.uKey = key;
        std::snprintf(command.szName, sizeof(command.szName), "k%u", key);
        std::snprintf(command.szScript, sizeof(command.szScript), "%s", script);
        command.uMask = kAllContexts;
        ASSERT_GE(Shortcut_Add(command), 0);
    }
    static KUiPlayerRef Player(const char* name, int index, int teamState = 0) {
        KUiPlayerRef ref{};
        std::snprintf(ref.szName, sizeof(ref.szName), "%s", name);
        ref.uId = 0x1234;
        ref.nIndex = index;
        ref.nResKind = teamState;
        return ref;
    }
    UiHarness ui;
    WorldFakeShell shell;
};

// A world that keeps the rectangles handed to it each paint (the view's
// first, then those of the windows over it).
struct CoverShell : WorldFakeShell {
    int SceneAction(int id, intptr_t a, intptr_t b) override {
        if (id == SACT_SCREEN_COVER && a) {
            const auto* rects = reinterpret_cast<const int32_t*>(a);
            covers.emplace_back(rects, rects + 4 * (b + 1));
            calls.push_back({"ScreenCover", {}});
        }
        return 1;
    }
    // The windows' rectangles of the last paint, each {left, top, right, bottom}.
    std::vector<std::vector<int32_t>> Windows() const {
        std::vector<std::vector<int32_t>> out;
        if (covers.empty()) return out;
        const std::vector<int32_t>& last = covers.back();
        for (size_t at = 4; at + 4 <= last.size(); at += 4) out.emplace_back(last.begin() + at, last.begin() + at + 4);
        return out;
    }
    // Whether a window's rectangle handed at the last paint holds the point.
    bool Hidden(int x, int y) const {
        for (const auto& r : Windows())
            if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) return true;
        return false;
    }
    std::vector<std::vector<int32_t>> covers;
};

// A file of the sample game folder's source (the tests' data folder is
// Vy3Client/tests/data; the sample sits beside Vy3Client/).
std::string SampleFile(const std::string& relative) {
    const std::filesystem::path root = std::filesystem::path(VY_TEST_DATA_DIR).parent_path().parent_path().parent_path();
    std::ifstream in(root / "sample" / "game" / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample's message pad lets a click over its empty area through to the
// world (the characters behind it can be clicked); its lines' heads and its
// scroll buttons keep theirs.
TEST_F(GameSpaceTest, ClicksOnTheMessagePadsEmptyAreaReachTheWorld) {
    RecordingWindowSet windows{{"KUiPlayerBar", "KUiChatCentre", "KSysMsgCentrePad"}};
    const std::string scheme = SampleFile("ui/001a/MsgPad.ini");
    ASSERT_FALSE(scheme.empty());
    ui.WriteScheme<KUiMsgPad>(scheme);
    KUiMsgPad* pad = ui.Open<KUiMsgPad>();
    ASSERT_NE(pad, nullptr);
    pad->ShowSomeoneMessage("Lan", "hello", 5);
    ui.Paint();
    int left = 0, top = 0, width = 0, height = 0;
    pad->GetAbsolutePos(&left, &top);
    pad->GetSize(&width, &height);
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 40);
    KWndMessageList& room = pad->Room(pad->GetCurrentRoom());
    ASSERT_FALSE(room.GetMessages().empty());
    const auto& line = room.GetMessages().back();
    int roomLeft = 0, roomTop = 0;
    room.GetAbsolutePos(&roomLeft, &roomTop);

    auto worldPresses = [&] { return shell.Count("ProcessMouseInput"); };
    const int before = worldPresses();
    // Above the newest line, in the middle of the pad: nothing there.
    ui.Click(left + width / 2, top + 8);
    EXPECT_EQ(worldPresses(), before + 2) << "the press and the release reach the world";
    // The head of the line is the pad's.
    ui.Click(roomLeft + line.x + 2, roomTop + line.y + line.height / 2);
    EXPECT_EQ(worldPresses(), before + 2);
}

TEST_F(GameSpaceTest, PaintDrawsTheSceneUnderEveryWindow) {
    ui.Paint();
    EXPECT_EQ(shell.Count("DrawScene"), 1);
    WndRoot_ShowBackgroundWindow(false);
    ui.Paint();
    EXPECT_EQ(shell.Count("DrawScene"), 1) << "not painted outside the game";
}

// Each paint, before the scene, the world gets the view's rectangle and
// those of the open top-level windows over it (a hidden one is not handed),
// so that what it draws over the characters can leave their room.
TEST_F(GameSpaceTest, PaintHandsTheWorldTheViewAndTheOpenWindowsOverIt) {
    CoverShell world;
    App().SetCore(&world);
    KWndWindow header, miniMap, closed;
    header.SetSize(300, 90);
    miniMap.SetPosition(640, 0);
    miniMap.SetSize(160, 160);
    closed.SetPosition(200, 200);
    closed.SetSize(100, 100);
    closed.Hide();
    WndRoot_AddWindow(&header, 0);
    WndRoot_AddWindow(&miniMap, 1);
    WndRoot_AddWindow(&closed, 1);
    ui.Paint();
    ASSERT_EQ(world.covers.size(), 1u);
    EXPECT_EQ(world.covers[0], (std::vector<int32_t>{0, 0, 800, 600, 0, 0, 300, 90, 640, 0, 800, 160}));
    ASSERT_EQ(world.calls.size(), 2u);
    EXPECT_EQ(world.calls[0].op, "ScreenCover") << "handed before the scene is painted";
    EXPECT_EQ(world.calls[1].op, "DrawScene");
    // The mini-map closed, the window opened: the next paint hands them so.
    miniMap.Hide();
    closed.Show();
    ui.Paint();
    ASSERT_EQ(world.covers.size(), 2u);
    EXPECT_EQ(world.covers[1], (std::vector<int32_t>{0, 0, 800, 600, 0, 0, 300, 90, 200, 200, 300, 300}));
    // A window the world shows through hands only what it draws.
    struct SeeThrough : KWndWindow {
        void GetCover(std::vector<int32_t>* out) const override { out->insert(out->end(), {410, 20, 440, 50}); }
    } strip;
    strip.SetPosition(400, 0);
    strip.SetSize(200, 150);
    WndRoot_AddWindow(&strip, 0);
    closed.Hide();
    ui.Paint();
    ASSERT_EQ(world.covers.size(), 3u);
    EXPECT_EQ(world.covers[2], (std::vector<int32_t>{0, 0, 800, 600, 0, 0, 300, 90, 410, 20, 440, 50}));
    strip.Hide();
    // An open menu hides what is under it, with its border round it.
    KPopupMenuData* menu = PopupMenu_NewData(2);
    ASSERT_NE(menu, nullptr);
    menu->nX = 350;
    menu->nY = 250;
    menu->nWidth = 90;
    menu->nItemHeight = 20;
    menu->uFlags |= PM_F_FREE_RECORD;
    PopupMenu_Popup(menu, &strip, 1, 0);
    ASSERT_NE(PopupMenu_Current(), nullptr);
    const KPopupMenuData* shown = PopupMenu_Current();
    const int left = shown->nX, top = shown->nY, right = left + shown->nWidth, bottom = top + PopupMenu_Height();
    ASSERT_GT(right, left);
    ASSERT_GT(bottom, top);
    ui.Paint();
    ASSERT_EQ(world.covers.size(), 4u);
    EXPECT_EQ(world.covers[3], (std::vector<int32_t>{0, 0, 800, 600, left - 4, top - 4, right + 4, bottom + 4, 0, 0,
                                                     300, 90}));
    PopupMenu_Cancel();
    ui.Paint();
    EXPECT_EQ(world.covers.back(), (std::vector<int32_t>{0, 0, 800, 600, 0, 0, 300, 90}));
    App().SetCore(&shell);
}

// A window hides all it draws, also past its rectangle: a picture larger
// than the window (drawn at its own size from the image offset), a child
// that lies past it; a clipping window's picture only inside its clip
// rectangle, and a hidden child nothing.
TEST_F(GameSpaceTest, AWindowHandsTheWorldAllItDrawsPastItsRectangle) {
    CoverShell world;
    App().SetCore(&world);
    ui.shell.AddImage("\\spr\\big.spr", 120, 80);
    struct Case {
        const char* what;
        int offsetX, offsetY;
        bool clipping, child, childShown, picture;
        std::vector<int32_t> cover;
    };
    // The window: 100 x 50 at (100, 100); the child 30 x 20 at (90, 40) in it.
    const Case cases[] = {
        {"picture", 0, 0, false, false, false, true, {100, 100, 220, 180}},
        {"picture from its offset", -10, -5, false, false, false, true, {90, 95, 210, 175}},
        {"clipping picture", 0, 0, true, false, false, true, {100, 100, 200, 150}},
        {"child past it", 0, 0, false, true, true, false, {100, 100, 220, 160}},
        {"hidden child", 0, 0, false, true, false, false, {100, 100, 200, 150}},
        {"no picture", 0, 0, false, false, false, false, {100, 100, 200, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KWndImage window;
        KWndWindow child;
        window.SetPosition(100, 100);
        window.Resize(100, 50);
        if (c.picture) window.SetImage(IMAGE_TYPE_SPRITE, "\\spr\\big.spr", false);
        window.SetImageOffset(c.offsetX, c.offsetY);
        window.SetClipping(c.clipping);
        if (c.child) {
            window.AddChild(&child);
            child.SetPosition(90, 40);
            child.SetSize(30, 20);
            if (!c.childShown) child.Hide();
        }
        WndRoot_AddWindow(&window, 1);
        ui.Paint();
        EXPECT_EQ(world.Windows(), (std::vector<std::vector<int32_t>>{c.cover}));
    }
    // A window with no size of its own hides its picture alone.
    KWndImage bare;
    bare.SetPosition(300, 300);
    bare.SetImage(IMAGE_TYPE_SPRITE, "\\spr\\big.spr", false);
    bare.SetSize(0, 0);
    WndRoot_AddWindow(&bare, 2);
    ui.Paint();
    EXPECT_EQ(world.Windows(), (std::vector<std::vector<int32_t>>{{300, 300, 420, 380}}));
    // Its picture changed (the size is kept between frames): the next frame
    // hides the new one, and a picture the shell does not know yet is
    // looked for again until it does.
    ui.shell.AddImage("\\spr\\small.spr", 40, 30);
    bare.SetImage(IMAGE_TYPE_SPRITE, "\\spr\\small.spr", false);
    ui.Paint();
    EXPECT_EQ(world.Windows(), (std::vector<std::vector<int32_t>>{{300, 300, 340, 330}}));
    bare.SetImage(IMAGE_TYPE_SPRITE, "\\spr\\late.spr", false);
    ui.Paint();
    EXPECT_TRUE(world.Windows().empty());
    ui.shell.AddImage("\\spr\\late.spr", 60, 10);
    ui.Paint();
    EXPECT_EQ(world.Windows(), (std::vector<std::vector<int32_t>>{{300, 300, 360, 310}}));
    App().SetCore(&shell);
}

// The windows' rectangles are kept from paint to paint: each change of what
// they are made from reaches the next paint, and a window whose cover
// follows its own state is asked at every paint, in its place among them.
TEST_F(GameSpaceTest, TheKeptCoverFollowsEveryChangeOfTheWindows) {
    CoverShell world;
    App().SetCore(&world);
    ui.shell.AddImage("\\spr\\big.spr", 120, 80);
    ui.shell.AddImage("\\spr\\small.spr", 40, 30);
    UiRecordingShell other;
    other.AddImage("\\spr\\big.spr", 60, 60);
    // A picture window 100 x 50 at (100, 100) with a picture of 120 x 80 and
    // a child 30 x 20 past it at (150, 10); a plain window beside it, and a
    // closed one.
    struct Windows {
        KWndImage window;
        std::unique_ptr<KWndWindow> child = std::make_unique<KWndWindow>();
        KWndWindow plain, closed, extra;
    };
    using Rects = std::vector<std::vector<int32_t>>;
    const std::vector<int32_t> window = {100, 100, 280, 180}, plain = {400, 100, 450, 150};
    struct Case {
        const char* what;
        std::function<void(Windows&)> change;
        Rects cover;
    };
    const Case cases[] = {
        {"the window hidden", [](Windows& w) { w.window.Hide(); }, {plain}},
        {"a closed window shown", [](Windows& w) { w.closed.Show(); }, {window, plain, {600, 300, 620, 320}}},
        {"a window opened",
         [](Windows& w) {
             w.extra.SetSize(10, 10);
             WndRoot_AddWindow(&w.extra, 1);
         },
         {window, plain, {0, 0, 10, 10}}},
        {"the window moved", [](Windows& w) { w.window.SetPosition(150, 120); }, {{150, 120, 330, 200}, plain}},
        {"the window resized", [](Windows& w) { w.window.Resize(200, 100); }, {{100, 100, 300, 200}, plain}},
        {"its picture changed",
         [](Windows& w) { w.window.SetImage(IMAGE_TYPE_SPRITE, "\\spr\\small.spr", false); },
         {{100, 100, 280, 150}, plain}},
        {"its picture dropped", [](Windows& w) { w.window.SetImage(IMAGE_TYPE_SPRITE, "", false); },
         {{100, 100, 280, 150}, plain}},
        {"its picture's offset changed", [](Windows& w) { w.window.SetImageOffset(-10, -5); },
         {{90, 95, 280, 175}, plain}},
        {"it clips", [](Windows& w) { w.window.SetClipping(true); }, {{100, 100, 280, 150}, plain}},
        {"its child moved", [](Windows& w) { w.child->SetPosition(0, 100); }, {{100, 100, 220, 220}, plain}},
        {"its child hidden", [](Windows& w) { w.child->Hide(); }, {{100, 100, 220, 180}, plain}},
        {"its child resized", [](Windows& w) { w.child->SetSize(60, 20); }, {{100, 100, 310, 180}, plain}},
        {"a child added",
         [](Windows& w) {
             w.extra.SetPosition(-50, 0);
             w.extra.SetSize(10, 10);
             w.window.AddChild(&w.extra);
         },
         {{50, 100, 280, 180}, plain}},
        {"its child taken away", [](Windows& w) { w.child->Detach(); }, {{100, 100, 220, 180}, plain}},
        {"its child destroyed", [](Windows& w) { w.child.reset(); }, {{100, 100, 220, 180}, plain}},
        {"the window brought to the top", [](Windows& w) { w.window.BringToTop(); }, {plain, window}},
        {"another shell", [](Windows&) { g_UiServices.represent = nullptr; }, {{100, 100, 280, 150}, plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Windows w;
        w.window.SetPosition(100, 100);
        w.window.Resize(100, 50);
        w.window.SetImage(IMAGE_TYPE_SPRITE, "\\spr\\big.spr", false);
        w.window.AddChild(w.child.get());
        w.child->SetPosition(150, 10);
        w.child->SetSize(30, 20);
        w.plain.SetPosition(400, 100);
        w.plain.SetSize(50, 50);
        w.closed.SetPosition(600, 300);
        w.closed.SetSize(20, 20);
        w.closed.Hide();
        WndRoot_AddWindow(&w.window, 1);
        WndRoot_AddWindow(&w.plain, 1);
        WndRoot_AddWindow(&w.closed, 1);
        ui.Paint();
        ui.Paint();
        ASSERT_EQ(world.Windows(), (Rects{window, plain})) << "kept unchanged";
        c.change(w);
        ui.Paint();
        EXPECT_EQ(world.Windows(), c.cover);
        g_UiServices.represent = &ui.shell;
    }
    // Without a shell the pictures' sizes are not known; another shell
    // gives its own.
    KWndImage pictured;
    pictured.SetPosition(100, 100);
    pictured.Resize(100, 50);
    pictured.SetImage(IMAGE_TYPE_SPRITE, "\\spr\\big.spr", false);
    WndRoot_AddWindow(&pictured, 1);
    ui.Paint();
    EXPECT_EQ(world.Windows(), (Rects{{100, 100, 220, 180}}));
    g_UiServices.represent = &other;
    ui.Paint();
    EXPECT_EQ(world.Windows(), (Rects{{100, 100, 200, 160}}));
    g_UiServices.represent = &ui.shell;
    ui.Paint();
    EXPECT_EQ(world.Windows(), (Rects{{100, 100, 220, 180}}));
    // A window whose cover follows its own state, between two kept ones.
    struct Strip : KWndWindow {
        void GetCover(std::vector<int32_t>* out) const override { AppendCover(shown, out); }
        bool CoverAskedEachFrame() const override { return true; }
        RECT shown{300, 0, 340, 20};
    } strip;
    KWndWindow after;
    after.SetPosition(500, 500);
    after.SetSize(10, 10);
    WndRoot_AddWindow(&strip, 1);
    WndRoot_AddWindow(&after, 1);
    ui.Paint();
    EXPECT_EQ(world.Windows(), (Rects{{100, 100, 220, 180}, {300, 0, 340, 20}, {500, 500, 510, 510}}));
    strip.shown = {300, 0, 380, 20};
    ui.Paint();
    EXPECT_EQ(world.Windows(), (Rects{{100, 100, 220, 180}, {300, 0, 380, 20}, {500, 500, 510, 510}}));
    strip.shown = {};
    ui.Paint();
    EXPECT_EQ(world.Windows(), (Rects{{100, 100, 220, 180}, {500, 500, 510, 510}}));
    App().SetCore(&shell);
}

// The message boxes over the world hide it with all they draw: their
// picture (as the sample's, 150 high on a box of 130 or 140) reaches below
// their rectangle, and a name standing there is moved out whole, not cut.
// The revive question comes through the shared box.
TEST_F(GameSpaceTest, TheMessageBoxesHandTheWorldAllTheyDraw) {
    CoverShell world;
    App().SetCore(&world);
    ui.shell.AddImage("\\spr\\panel.spr", 320, 150);
    const std::string box = "[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\nImage=\\spr\\panel.spr\n"
                            "[Info]\nLeft=16\nTop=14\nWidth=288\nHeight=60\n"
                            "[FirstBtn]\nLeft=20\nTop=92\nWidth=88\nHeight=24\n"
                            "[SecondBtn]\nLeft=116\nTop=92\nWidth=88\nHeight=24\n"
                            "[ThirdBtn]\nLeft=212\nTop=92\nWidth=88\nHeight=24\n";
    ui.WriteScheme<KUiInformation>(box);
    ui.WriteScheme<KUiInformation3>(box);
    ui.WriteScheme<KUiInformation2>("[Main]\nLeft=200\nTop=380\nWidth=400\nHeight=140\nImage=\\spr\\panel.spr\n"
                                    "[Info]\nLeft=16\nTop=14\nWidth=368\nHeight=80\n"
                                    "[BtnConfirm]\nLeft=100\nTop=106\nWidth=88\nHeight=24\n"
                                    "[BtnCancel]\nLeft=212\nTop=106\nWidth=88\nHeight=24\n");
    ui.WriteScheme<KReviveWnd>("[Main]\nMsg=Revive (%d)\nFirstBtn=Home\nSecondBtn=Paid\nThirdBtn=Here\n");
    const std::vector<int32_t> drawn = {240, 230, 560, 380};
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<void()> close;
        std::vector<int32_t> cover;
    };
    const Case cases[] = {
        {"the shared box", [] { ShowInformation("Question", nullptr, "Yes", "No", nullptr, 0); },
         [] { KUiInformation::CloseWindow(true); }, drawn},
        {"the two-button box", [] { ShowInformation3("Question", nullptr, "Yes", "No", 0); },
         [] { KUiInformation3::CloseWindow(true); }, drawn},
        {"the talk box", [] { ShowInformation2("Talk", 4, true, nullptr, 0); },
         [] { KUiInformation2::CloseWindow(true); }, {200, 380, 600, 530}},
        {"the revive question",
         [this] {
             KReviveWnd::OpenWith();
             ui.Advance(20);
             ui.FrameWalk();
         },
         [] {
             KReviveWnd::CloseWindow(true);
             KUiInformation::CloseWindow(true);
         },
         drawn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        ui.Paint();
        const auto windows = world.Windows();
        EXPECT_NE(std::find(windows.begin(), windows.end(), c.cover), windows.end());
        // Just under the rectangle, where only the picture lies.
        EXPECT_TRUE(world.Hidden(c.cover[0] + 160, c.cover[3] - 1));
        c.close();
        ui.FrameWalk();
        ui.Paint();
        EXPECT_FALSE(world.Hidden(c.cover[0] + 160, c.cover[3] - 1)) << "closed";
    }
    App().SetCore(&shell);
}

// The world keeps 64 windows' rectangles; past them the last one kept grows
// to hold the rest, so that the boxes on top (opened last) still hide.
TEST_F(GameSpaceTest, WindowsPastWhatTheWorldKeepsAreHeldInItsLastRectangle) {
    CoverShell world;
    App().SetCore(&world);
    std::vector<std::unique_ptr<KWndWindow>> windows;
    auto open = [&](int count) {
        while (static_cast<int>(windows.size()) < count) {
            const int i = static_cast<int>(windows.size());
            auto w = std::make_unique<KWndWindow>();
            w->SetPosition(10 * (i % 60), 10 * (i / 60));
            w->SetSize(5, 5);
            WndRoot_AddWindow(w.get(), 0);
            windows.push_back(std::move(w));
        }
    };
    auto rect = [](int i) {
        const int x = 10 * (i % 60), y = 10 * (i / 60);
        return std::vector<int32_t>{x, y, x + 5, y + 5};
    };
    open(64);
    ui.Paint();
    auto handed = world.Windows();
    ASSERT_EQ(handed.size(), 64u) << "exactly all kept";
    for (int i = 0; i < 64; ++i) EXPECT_EQ(handed[static_cast<size_t>(i)], rect(i)) << i;
    open(66);
    // The message box last, on top of them all.
    ui.shell.AddImage("\\spr\\panel.spr", 320, 150);
    ui.WriteScheme<KUiInformation>("[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\nImage=\\spr\\panel.spr\n"
                                   "[FirstBtn]\nLeft=20\nTop=92\nWidth=88\nHeight=24\n");
    ShowInformation("Question", nullptr, "Ok", nullptr, nullptr, 0);
    ui.Paint();
    handed = world.Windows();
    ASSERT_EQ(handed.size(), 64u);
    for (int i = 0; i < 63; ++i) EXPECT_EQ(handed[static_cast<size_t>(i)], rect(i)) << i;
    // Windows 63, 64 and 65 (x 30..55 of the second row) and the box with
    // its picture.
    EXPECT_EQ(handed.back(), (std::vector<int32_t>{30, 10, 560, 380}));
    KUiInformation::CloseWindow(true);
    for (auto& w : windows) w->Hide();
    ui.FrameWalk();
    App().SetCore(&shell);
}

TEST_F(GameSpaceTest, UnboundClickGoesToTheWorldWithItsPositionAndFlags) {
    ui.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(300, 200));
    ui.Send(WM_LBUTTONUP, 0, MAKE_POS_LPARAM(300, 200));
    const auto calls = shell.Calls("ProcessMouseInput");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, (std::vector<intptr_t>{WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(300, 200)}));
    EXPECT_EQ(calls[1].args[0], WM_LBUTTONUP);
}

TEST_F(GameSpaceTest, BoundPressRunsOnlyTheScriptCommand) {
    struct Case {
        UINT message;
        WPARAM flags;
        int alt;
        uint32_t key;  // modifiers << 16 | button
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 0, 0x00001},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 0, 0x10001},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT | MK_CONTROL, 4, 0x70002},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 4, 0x60002},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 0, 0x00100},
        {WM_RBUTTONDBLCLK, MK_RBUTTON | MK_CONTROL, 0, 0x20101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Shortcut_ClearAll();
        Shortcut_SetContext(1);
        ui.system.modifiers = c.alt;
        // Bound to another combination: the press reaches the world.
        Bind(c.key ^ 0x40000, "Switch(\"sit\")");
        shell.calls.clear();
        ui.Send(c.message, c.flags, MAKE_POS_LPARAM(50, 60));
        EXPECT_EQ(shell.Count("ProcessMouseInput"), 1);
        // Bound to this one: only the command runs.
        Bind(c.key, "Switch(\"sit\")");
        shell.calls.clear();
        ui.Send(c.message, c.flags, MAKE_POS_LPARAM(50, 60));
        EXPECT_EQ(shell.Count("ProcessMouseInput"), 0);
    }
}

TEST_F(GameSpaceTest, LeftPressEndsFreeHandRunRightPressKeepsIt) {
    UiScript_SetFreeHandRun(true);
    ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(10, 10));
    EXPECT_TRUE(UiScript_GetFreeHandRun());
    ui.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(10, 10));
    EXPECT_FALSE(UiScript_GetFreeHandRun());
}

TEST_F(GameSpaceTest, MovesWalkWhileTheLeftButtonIsHeldOrFreeHandRunIsOn) {
    ui.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKE_POS_LPARAM(120, 140));
    ASSERT_EQ(shell.Count("MoveTo"), 1);
    EXPECT_EQ(shell.Calls("MoveTo")[0].args, (std::vector<intptr_t>{120, 140, 0}));
    EXPECT_EQ(shell.Calls("SetAutoAiOption").back().args, (std::vector<intptr_t>{1, 0, 1})) << "auto-play suspended";
    EXPECT_EQ(shell.Count("ProcessMouseInput"), 0) << "moves are not passed on";

    shell.calls.clear();
    ui.Send(WM_MOUSEMOVE, 0, MAKE_POS_LPARAM(121, 140));
    EXPECT_EQ(shell.Count("MoveTo"), 0);
    EXPECT_EQ(shell.Calls("SetAutoAiOption").back().args, (std::vector<intptr_t>{1, 0, 0})) << "auto-play resumed";

    UiScript_SetFreeHandRun(true);
    shell.calls.clear();
    ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(122, 140));
    EXPECT_EQ(shell.Count("MoveTo"), 1);
}

TEST_F(GameSpaceTest, RightHeldMoveRunsTheHeldRightKey) {
    Bind(0x20000, "Switch(\"freehandrun\")");
    ui.Send(WM_MOUSEMOVE, MK_RBUTTON, MAKE_POS_LPARAM(5, 5));
    EXPECT_TRUE(UiScript_GetFreeHandRun());
    EXPECT_EQ(shell.Count("MoveTo"), 0);
}

TEST_F(GameSpaceTest, WheelTurnsByWholeNotches) {
    struct Case {
        int delta;
        int turn;  // -1: none
    } const cases[] = {{120, 1}, {-120, 0}, {240, 1}, {-360, 0}, {119, -1}, {-119, -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        shell.calls.clear();
        ui.Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(c.delta)) << 16, 0);
        const auto turns = shell.Calls("TurnCharacter");
        if (c.turn < 0) {
            EXPECT_TRUE(turns.empty());
        } else {
            ASSERT_EQ(turns.size(), 1u);
            EXPECT_EQ(turns[0].args[0], c.turn);
        }
        EXPECT_EQ(shell.Count("ProcessMouseInput"), 1);
    }
}

TEST_F(GameSpaceTest, CursorShapeFollowsWhatIsUnderIt) {
    struct Case {
        const char* what;
        bool npc;
        int npcKind;
        bool hostile;
        bool stall;
        WPARAM flags;
        int object;
        bool freeHand;
        int direction;
        int shape;
    } const cases[] = {
        {"dialogue NPC", true, 3, false, false, 0, -1, false, 0, 2},
        {"enemy", true, 1, true, false, 0, -1, false, 0, 1},
        {"stall with Control", true, 1, false, true, MK_CONTROL, -1, false, 0, 9},
        {"stall without Control", true, 1, false, true, 0, -1, false, 0, 0},
        {"map object", false, 0, false, false, 0, 0, false, 0, 2},
        {"box", false, 0, false, false, 0, 2, false, 0, 2},
        {"item", false, 0, false, false, 0, 3, false, 0, 3},
        {"money", false, 0, false, false, 0, 4, false, 0, 3},
        {"prop", false, 0, false, false, 0, 10, false, 0, 8},
        {"free-hand facing 0", false, 0, false, false, 0, -1, true, 0, 23},
        {"free-hand facing 20", false, 0, false, false, 0, -1, true, 20, 25},
        {"free-hand facing 63", false, 0, false, false, 0, -1, true, 63, 22},
        {"free-hand facing 35", false, 0, false, false, 0, -1, true, 35, 19},
        {"nothing", false, 0, false, false, 0, -1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WndRoot_SetCursorShape(30);
        shell.npcUnderCursor = c.npc;
        shell.npc = Player("x", 7);
        shell.npcKind = c.npcKind;
        shell.hostile = c.hostile;
        shell.queries.clear();
        if (c.stall) shell.queries[{QRY_IS_STATE_1, 7}] = 1;
        shell.queries[{QRY_PLAYER_NPC_FIELD_96, 0}] = c.direction;
        shell.objectKind = c.object;
        UiScript_SetFreeHandRun(c.freeHand);
        KUiGameSpace::Instance().UpdateCursor(10, 10, (c.flags & MK_CONTROL) != 0);
        EXPECT_EQ(WndRoot_GetCursorShape(), c.shape);
    }
    // A ground object of another kind leaves the shape as it was.
    shell.npcUnderCursor = false;
    shell.objectKind = 5;
    WndRoot_SetCursorShape(30);
    KUiGameSpace::Instance().UpdateCursor(10, 10, false);
    EXPECT_EQ(WndRoot_GetCursorShape(), 30);
}

TEST_F(GameSpaceTest, PlayerMenuOffersWhatTheSituationAllows) {
    KUiGameSpace& view = KUiGameSpace::Instance();
    using V = std::vector<int>;
    // Another player in view, no teams, no territories.
    EXPECT_EQ(view.PlayerMenuEntries(Player("Lan", 7)), (V{0, 1, 2, 3, 5, 6, 8, 9, 10, 13}));
    // Leads a joinable team: join instead of invite.
    EXPECT_EQ(view.PlayerMenuEntries(Player("Lan", 7, 1)), (V{0, 1, 2, 3, 4, 6, 8, 9, 10, 13}));
    // No trade or hand game at team state 4; out of view: no following either.
    EXPECT_EQ(view.PlayerMenuEntries(Player("Lan", 7, 4)), (V{0, 1, 5, 6, 8, 9, 10, 13}));
    EXPECT_EQ(view.PlayerMenuEntries(Player("Lan", -1)), (V{0, 1, 5, 8, 9, 10, 13}));
    // A stall on either side: only the whisper, friend, blacklist, territory and copy entries.
    shell.queries[{QRY_IS_STATE_2, -1}] = 1;
    for (int entry : view.PlayerMenuEntries(Player("Lan", 7, 1)))
        EXPECT_TRUE(entry == 0 || entry == 1 || entry == 10 || entry == 11 || entry == 13) << entry;
    shell.queries.clear();
    // A full team that the client leads: no invitation.
    shell.inTeam = 1;
    shell.teamInfo[0] = 1;
    shell.teamFull = 1;
    EXPECT_EQ(view.PlayerMenuEntries(Player("Lan", 7)), (V{0, 1, 2, 3, 6, 8, 9, 10, 13}));
    shell.teamFull = 0;
    EXPECT_EQ(view.PlayerMenuEntries(Player("Lan", 7)), (V{0, 1, 2, 3, 5, 6, 8, 9, 10, 13}));
    // Territories: invite when only the client belongs to one, apply when only the target does.
    shell.inTeam = 0;
    const uint32_t territory = 99;
    std::memcpy(shell.baseInfo + 80, &territory, 4);
    EXPECT_EQ(view.PlayerMenuEntries(Player("Lan", 7))[9], 11);
    std::memset(shell.baseInfo, 0, sizeof(shell.baseInfo));
    shell.targetTerritory = 5;
    shell.targetTerritoryId = 5;
    const V entries = view.PlayerMenuEntries(Player("Lan", 7));
    EXPECT_NE(std::find(entries.begin(), entries.end(), 12), entries.end());
    EXPECT_EQ(std::find(entries.begin(), entries.end(), 7), entries.end()) << "never offered";
}

TEST_F(GameSpaceTest, MenuCommandsReachTheWorldOnlyWhenAllowed) {
    KUiGameSpace& view = KUiGameSpace::Instance();
    KUiPlayerRef far = Player("Minh", -1, 0);
    view.OnPlayerMenuCommand(&far, PLAYER_MENU_TRADE);
    view.OnPlayerMenuCommand(&far, PLAYER_MENU_FOLLOW);
    view.OnPlayerMenuCommand(&far, PLAYER_MENU_REVENGE);
    view.OnPlayerMenuCommand(&far, 14);
    view.OnPlayerMenuCommand(&far, -1);
    EXPECT_TRUE(shell.calls.empty());

    KUiPlayerRef near = Player("Minh", 9, 0);
    view.OnPlayerMenuCommand(&near, PLAYER_MENU_TRADE);
    view.OnPlayerMenuCommand(&near, PLAYER_MENU_VIEW_EQUIP);
    ASSERT_EQ(shell.Count("InviteTrade"), 1);
    EXPECT_EQ(shell.Calls("DoAction")[0].args[0], ACT_VIEW_EQUIP);
    EXPECT_STREQ(shell.lastRef.szName, "Minh");

    // The name without terminator bytes goes to the clipboard.
    KUiPlayerRef full = Player("", 9);
    std::memset(full.szName, 'A', sizeof(full.szName));
    view.OnPlayerMenuCommand(&full, PLAYER_MENU_COPY_NAME);
    EXPECT_EQ(ui.system.clipboard, std::string(32, 'A'));
}

// The ids of the open popup menu's items.
std::vector<int> MenuIds() {
    std::vector<int> ids;
    if (const KPopupMenuData* d = PopupMenu_Current())
        for (int i = 0; i < d->nItemCount; ++i) ids.push_back(d->Items()[i].nItemId);
    return ids;
}

// The screen point of the open menu's item with this id.
std::pair<int, int> MenuItemPoint(int id) {
    const KPopupMenuData* d = PopupMenu_Current();
    for (int i = 0; d && i < d->nItemCount; ++i)
        if (d->Items()[i].nItemId == id) return {d->nX + 2, d->nY + i * d->nItemHeight + d->nItemHeight / 2};
    ADD_FAILURE() << "no item " << id;
    return {-1, -1};
}

TEST_F(GameSpaceTest, PlayerMenuOpensAndAChoiceSendsItsRequest) {
    KUiGameSpace& view = KUiGameSpace::Instance();
    KUiPlayerRef lan = Player("Lan", 7);
    view.PopupPlayerMenu(&lan, 40, 50, 0);
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_EQ(PopupMenu_Owner(), &view);
    EXPECT_EQ(PopupMenu_MenuId(), GAMESPACE_MENU_PLAYER);
    EXPECT_EQ(MenuIds(), view.PlayerMenuEntries(lan));
    const KPopupMenuData* menu = PopupMenu_Current();
    EXPECT_EQ(menu->uFlags & PM_F_IMAGE_BORDER, 0);
    EXPECT_NE(menu->uFlags & PM_F_FREE_RECORD, 0) << "the menu frees the record";
    // The texts are shown in the game's code page: "Giao dịch" is 9 bytes.
    EXPECT_EQ(std::string(menu->Items()[2].szText, menu->Items()[2].nTextLen), PlayerMenuText(PLAYER_MENU_TRADE));
    EXPECT_EQ(menu->Items()[2].nTextLen, 9);
    EXPECT_EQ(menu->nX, 40);
    EXPECT_EQ(menu->nY, 50);
    EXPECT_EQ(view.MenuTarget().nIndex, 7);

    // Clicking "Giao dịch" invites the target to trade, and the click reaches
    // neither the script nor the world's mouse input.
    const auto [x, y] = MenuItemPoint(PLAYER_MENU_TRADE);
    ui.MouseMove(x, y);
    ui.LButtonDown(x, y);
    EXPECT_EQ(PopupMenu_Current(), nullptr);
    ASSERT_EQ(shell.Count("InviteTrade"), 1);
    EXPECT_EQ(shell.Calls("InviteTrade")[0].args[0], 7);
    EXPECT_EQ(shell.Count("ProcessMouseInput"), 0);

    // Chosen with the keys: the first entry down is the whisper; copy the name
    // is the last.
    view.PopupPlayerMenu(&lan, 40, 50, 0);
    for (size_t i = 0; i < MenuIds().size(); ++i) ui.KeyDown(VK_DOWN);
    ui.KeyDown(VK_RETURN);
    EXPECT_EQ(ui.system.clipboard, "Lan");

    // A click outside closes the menu and runs nothing.
    ui.system.clipboard.clear();
    view.PopupPlayerMenu(&lan, 40, 50, 0);
    shell.calls.clear();
    ui.LButtonDown(700, 500);
    EXPECT_EQ(PopupMenu_Current(), nullptr);
    for (const auto& c : shell.calls)
        EXPECT_TRUE(c.op == "ProcessMouseInput" && c.args[0] == WND_NOTIFY_MENU_SELECT)
            << c.op << ": only the unused answer goes on to the world";
    EXPECT_TRUE(ui.system.clipboard.empty());
}

TEST_F(GameSpaceTest, RightClickBoundToTheMenuOpensItForThePlayerUnderTheCursor) {
    Bind(kButtonRightCode, "Mouse_Menu()");
    shell.npcUnderCursor = true;
    shell.npcKind = 1;
    shell.npc = Player("Lan", 7);
    ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(300, 200));
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_EQ(PopupMenu_Owner(), &KUiGameSpace::Instance());
    EXPECT_STREQ(KUiGameSpace::Instance().MenuTarget().szName, "Lan");
    shell.calls.clear();
    ui.Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(300, 200));
    EXPECT_EQ(shell.Count("ProcessMouseInput"), 0) << "the open menu takes the release";

    const auto [x, y] = MenuItemPoint(PLAYER_MENU_FOLLOW);
    ui.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(x, y));
    const auto actions = shell.Calls("DoAction");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].args[0], ACT_FOLLOW_PLAYER);
    EXPECT_STREQ(shell.lastRef.szName, "Lan");
    EXPECT_EQ(shell.lastRef.nIndex, 7);

    // Nobody under the cursor: no menu.
    shell.npcUnderCursor = false;
    ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(300, 200));
    EXPECT_EQ(PopupMenu_Current(), nullptr);
}

TEST_F(GameSpaceTest, MenuSelectionRunsTheEntryForTheMenuTarget) {
    KUiGameSpace& view = KUiGameSpace::Instance();
    KUiPlayerRef lan = Player("Lan", 7);
    view.PopupPlayerMenu(&lan, 40, 50, 0);
    PopupMenu_Cancel();
    view.WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(&view), (GAMESPACE_MENU_PLAYER << 16) | 13);
    EXPECT_EQ(ui.system.clipboard, "Lan");
    // Nothing chosen, or another owner: nothing runs (the message goes on to the world).
    ui.system.clipboard.clear();
    view.WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(&view), (GAMESPACE_MENU_PLAYER << 16) | 0xFFFF);
    view.WndProc(WND_NOTIFY_MENU_SELECT, 0, (GAMESPACE_MENU_PLAYER << 16) | 13);
    EXPECT_TRUE(ui.system.clipboard.empty());
    // An empty name or the client's own shows no menu.
    KUiPlayerRef nobody{};
    view.PopupPlayerMenu(&nobody, 0, 0, 0);
    view.PopupPlayerMenu(nullptr, 0, 0, 0);
    KUiWindowOps bar;
    bar.Exists = [] { return true; };
    bar.CallAny = [](UiOp op, intptr_t a, intptr_t) {
        return op == UIOP(KUiPlayerBar, GetPlayerName) ? std::snprintf(reinterpret_cast<char*>(a), 64, "Me") : 0;
    };
    UiRegisterWindow(UiWindowId::KUiPlayerBar, bar);
    KUiPlayerRef me = Player("Me", 3);
    view.PopupPlayerMenu(&me, 0, 0, 0);
    view.PopupEmoteMenu("Me", 0, 0, 0);
    UiRegisterWindow(UiWindowId::KUiPlayerBar, {});
    EXPECT_EQ(PopupMenu_Current(), nullptr);
}

TEST_F(GameSpaceTest, WithoutAWorldShellInputChangesNothing) {
    App().SetCore(nullptr);
    ui.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(1, 1));
    ui.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKE_POS_LPARAM(2, 2));
    ui.Send(WM_MOUSEWHEEL, WPARAM(120) << 16, 0);
    ui.Paint();
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(GameSpaceTest, NoInputWhileBackgroundInputIsOff) {
    WndRoot_EnableBackgroundInput(false);
    ui.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(1, 1));
    EXPECT_EQ(shell.Count("ProcessMouseInput"), 0);
}

TEST_F(GameSpaceTest, RegisteredFromTheWindowList) {
    EXPECT_TRUE(UiWindowExists(UiWindowId::KUiGameSpace));
    WndRoot_SetBackgroundWindow(nullptr);
    EXPECT_EQ(UiWindowCall(UIOP(KUiGameSpace, SetAsBackground)), 1);
    ui.Paint();
    EXPECT_EQ(shell.Count("DrawScene"), 1);
}

}  // namespace

namespace {

// The chat windows as the emote line reaches them through the registry.
struct ChatWindows {
    static inline std::vector<std::string> log;
    static inline int namedChannel = -1, currentChannel = -1, channelCount = 3, filterAnswer = 1;
    static int MsgPad(const char* op, intptr_t a, intptr_t) {
        const std::string o = op;
        if (o == "GetChannelIndexByName") return std::string(reinterpret_cast<const char*>(a)) == "Team" ? 1 : namedChannel;
        if (o == "GetChannelCount") return channelCount;
        if (o == "GetChannelId") return 100 + static_cast<int>(a);
        if (o == "SendChannelMessage") {
            const auto* s = reinterpret_cast<const KChatSend*>(a);
            log.push_back("channel " + std::to_string(s->channelId) + ": " + std::string(s->text, s->length));
        }
        return 0;
    }
    static int ChatBar(const char* op, intptr_t a, intptr_t) {
        const std::string o = op;
        if (o == "GetCurrentChannel") return currentChannel;
        if (o == "SendChatEvent") return filterAnswer;
        if (o == "SendPrivatePacket") {
            const auto* s = reinterpret_cast<const KChatSend*>(a);
            log.push_back("private " + std::string(s->target) + ": " + std::string(s->text, s->length));
        }
        if (o == "AddRecentPlayer") return 7;
        if (o == "SelectChannel") log.push_back("select " + std::to_string(a));
        return 0;
    }
    static int Emotes(const char* op, intptr_t a, intptr_t b) {
        const std::string o = op;
        if (o == "GetEmoteText") {
            auto* t = reinterpret_cast<KEmoteText*>(b);
            return std::snprintf(t->text, sizeof(t->text), "waves%d%s", static_cast<int>(a), t->targetEmpty ? "" : " at");
        }
        if (o == "FormatEmote") {
            auto* l = reinterpret_cast<KEmoteLine*>(a);
            return std::snprintf(l->line, sizeof(l->line), "%s %s %s", l->ownName, l->text, l->target);
        }
        return 0;
    }
    ChatWindows() {
        log.clear();
        namedChannel = currentChannel = -1;
        channelCount = 3;
        filterAnswer = 1;
        Register(UiWindowId::KUiMsgPad, &ByName<MsgPad>);
        Register(UiWindowId::KUiChatBar, &ByName<ChatBar>);
        Register(UiWindowId::KUiEmoteTable, &ByName<Emotes>);
    }
    ~ChatWindows() {
        for (UiWindowId w : {UiWindowId::KUiMsgPad, UiWindowId::KUiChatBar, UiWindowId::KUiEmoteTable})
            UiRegisterWindow(w, {});
    }
    // The window's operations by their names.
    template <int (*F)(const char*, intptr_t, intptr_t)>
    static int ByName(UiOp op, intptr_t a, intptr_t b) {
        return F(UiOperationName(op), a, b);
    }
    static void Register(UiWindowId window, int (*call)(UiOp, intptr_t, intptr_t)) {
        KUiWindowOps ops;
        ops.Exists = [] { return true; };
        ops.CallAny = call;
        UiRegisterWindow(window, ops);
    }
};

TEST_F(GameSpaceTest, EmoteGoesOnTheNamedOrCurrentChannel) {
    ChatWindows chat;
    std::memcpy(shell.baseInfo, "Me", 3);
    KUiGameSpace& view = KUiGameSpace::Instance();
    view.SayEmote("Lan", "Team", 2);
    ASSERT_EQ(ChatWindows::log, (std::vector<std::string>{"channel 101: Me waves2 at Lan"}));

    // No channel of that name: the chat bar's current one.
    ChatWindows::log.clear();
    ChatWindows::currentChannel = 0;
    view.SayEmote("", "Nowhere", 1);
    EXPECT_EQ(ChatWindows::log, (std::vector<std::string>{"channel 100: Me waves1 "}));

    // A whisper partner beyond the channels: a private line, then that partner is selected.
    ChatWindows::log.clear();
    ChatWindows::currentChannel = 5;
    view.SayEmote("Lan", "", 0);
    EXPECT_EQ(ChatWindows::log, (std::vector<std::string>{"private Lan: Me waves0 at Lan", "select 7"}));

    // Refused by the chat filter, no channel at all, or no world shell: nothing goes.
    ChatWindows::log.clear();
    ChatWindows::currentChannel = 0;
    ChatWindows::filterAnswer = 0;
    view.SayEmote("Lan", "", 0);
    ChatWindows::filterAnswer = 1;
    ChatWindows::currentChannel = -1;
    view.SayEmote("Lan", "", 0);
    ChatWindows::currentChannel = 0;
    view.SayEmote(nullptr, "", 0);
    App().SetCore(nullptr);
    view.SayEmote("Lan", "", 0);
    EXPECT_TRUE(ChatWindows::log.empty());
}

TEST_F(GameSpaceTest, EmoteMenuChoiceSaysTheEmoteToTheMenuTarget) {
    ChatWindows chat;
    ChatWindows::currentChannel = 2;
    KUiGameSpace& view = KUiGameSpace::Instance();
    KUiWindowOps emotes;
    emotes.Exists = [] { return true; };
    emotes.CallAny = [](UiOp op, intptr_t a, intptr_t b) {
        if (op == UIOP(KUiEmoteTable, GetEmoteCount)) return 2;
        if (op == UIOP(KUiEmoteTable, GetEmoteName)) {
            // A name longer than a menu item holds.
            if (a == 0) std::memset(reinterpret_cast<char*>(b), 'n', 127);
            else std::snprintf(reinterpret_cast<char*>(b), 128, "e%d", int(a));
            return 1;
        }
        return ChatWindows::Emotes(UiOperationName(op), a, b);
    };
    UiRegisterWindow(UiWindowId::KUiEmoteTable, emotes);
    view.PopupEmoteMenu("Lan", 10, 10, 0);
    EXPECT_STREQ(view.MenuTarget().szName, "Lan");
    EXPECT_EQ(view.MenuTarget().nIndex, -1);
    EXPECT_EQ(PopupMenu_MenuId(), GAMESPACE_MENU_EMOTE);
    ASSERT_EQ(MenuIds(), (std::vector<int>{0, 1}));
    EXPECT_EQ(PopupMenu_Current()->Items()[0].nTextLen, 63) << "cut to the item's buffer";
    EXPECT_STREQ(PopupMenu_Current()->Items()[1].szText, "e1");
    EXPECT_EQ(PopupMenu_Current()->Items()[1].nTextLen, 2);

    const auto [x, y] = MenuItemPoint(1);
    ui.LButtonDown(x, y);
    EXPECT_EQ(ChatWindows::log, (std::vector<std::string>{"channel 102:  waves1 at Lan"}));
}

TEST_F(GameSpaceTest, MenuOfADestroyedOwnerAnswersNobody) {
    // A window that opened a menu for the world view and is then destroyed
    // leaves the world view's menu alone; the world view's own menu closes
    // with its owner only.
    KUiGameSpace& view = KUiGameSpace::Instance();
    KUiPlayerRef lan = Player("Lan", 7);
    auto* other = new KWndWindow;
    view.PopupPlayerMenu(&lan, 40, 50, 0);
    delete other;
    ASSERT_NE(PopupMenu_Current(), nullptr);
    PopupMenu_OnWindowGone(&view);
    EXPECT_EQ(PopupMenu_Current(), nullptr);
    ui.LButtonDown(45, 52);
    EXPECT_EQ(shell.Count("InviteTrade"), 0);
    EXPECT_TRUE(ui.system.clipboard.empty());
}

}  // namespace

namespace {

TEST_F(GameSpaceTest, ScriptFunctionsReachTheMenusThroughTheRegistry) {
    KUiPlayerRef lan = Player("Lan", 7);
    UiWindowCall(UIOP(KUiGameSpace, OnPlayerMenuCommand), PLAYER_MENU_COPY_NAME, reinterpret_cast<intptr_t>(&lan));
    EXPECT_EQ(ui.system.clipboard, "Lan");

    ui.MouseMove(123, 45);
    UiWindowCall(UIOP(KUiGameSpace, PopupPlayerMenu), reinterpret_cast<intptr_t>(&lan));
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_EQ(PopupMenu_Current()->nRequestedX, 123) << "at the cursor";
    EXPECT_EQ(PopupMenu_Current()->nRequestedY, 45);
    PopupMenu_Cancel();
    // Null records are survived.
    EXPECT_EQ(UiWindowCall(UIOP(KUiGameSpace, PopupEmoteMenu), 0), 1);
    EXPECT_EQ(UiWindowCall(UIOP(KUiGameSpace, SayEmote), 0, 1), 1);
    EXPECT_EQ(UiWindowCall(UIOP(KUiGameSpace, OnPlayerMenuCommand), 13, 0), 1);
}

}  // namespace

// The small windows the world library drives: the progress timer counts the
// action's duration and goes when its bar is done (or when the world closes
// it), the selected-NPC window follows the character's life and hides at
// zero, and the top banner reads its news-bar keys and ignores the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "platform/ByteReader.h"
#include "services/UiWindowRegistry.h"
#include "support/app_fake_core_shell.h"
#include "support/ui_harness.h"
#include "windows/info/KUiInfoWindows.h"

namespace {

// The bar is as wide and high as the image registered for it in the fixture, 176 by 10.
constexpr const char* kTimerScheme =
    "[Main]\nLeft=300\nTop=380\nWidth=200\nHeight=40\n"
    "[ActionName]\nLeft=0\nTop=4\nWidth=200\nHeight=14\nFont=12\n"
    "[Progress]\nLeft=12\nTop=22\nWidth=176\nHeight=10\nImage=\\spr\\bar.spr\n";

// Name and Life each have a section for the control and further ones, with _Text or _Image added,
// for the parts inside it.
constexpr const char* kSelectScheme =
    "[Main]\nLeft=300\nTop=4\nWidth=200\nHeight=52\n"
    "[RoleFace]\nLeft=4\nTop=4\nWidth=44\nHeight=44\n"
    "[Name]\nLeft=52\nTop=6\nWidth=140\nHeight=16\n[Name_Text]\nWidth=140\nHeight=14\nFont=12\n"
    "[Life]\nLeft=52\nTop=28\nWidth=140\nHeight=14\n[Life_Image]\nImage=\\spr\\life.spr\nWidth=140\nHeight=14\n"
    "[Life_Text]\nWidth=140\nHeight=12\nFont=12\n";

// The 60-byte record of the world library's progress notice.
std::vector<uint8_t> TimerRecord(int32_t kind, uint32_t ticks, const std::string& text) {
    plat::ByteWriter w;
    w.i32(kind).u32(ticks);
    std::vector<uint8_t> out = w.buffer();
    // The record is zero-filled to its fixed size, so a short text ends in a zero.
    out.resize(kProcessTimerRecordSize, 0);
    // The text begins after the two 4-byte numbers, at offset 8. One that fills the whole field is
    // left without a terminator.
    std::memcpy(out.data() + 8, text.data(), std::min<size_t>(text.size(), kProcessTimerTextSize));
    return out;
}

// Answers the selected character's record and life for one server id.
class SelectWorld : public RecordingCoreShell {
public:
    // The earlier core is saved before this object takes its place, and the destructor puts it
    // back.
    SelectWorld() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~SelectWorld() { App().SetCore(saved_); }
    int QueryData(int id, intptr_t a, intptr_t b) override {
        // The two queries pass the id in different places: here the id is b and a is the buffer's
        // address, while the life query has the id in a.
        if (id == QRY_PLAYER_BASE_INFO) {
            // Each id asked is noted, known or not, so a test can tell how often the record was
            // fetched.
            baseAsked.push_back(static_cast<int>(b));
            if (b == npcId && a) std::memcpy(reinterpret_cast<void*>(a), &basics, sizeof(basics));
            return b == npcId;
        }
        // A life of 0 also stands for an id that is not known, so the window cannot tell a dead
        // character from a missing one.
        if (id == QRY_NPC_LIFE_PERCENT) return a == npcId ? life : 0;
        return 0;
    }
    int npcId = 0;
    int life = 0;
    KUiRoleBasics basics{};
    std::vector<int> baseAsked;

private:
    iCoreShell* saved_;
};

// Registers the images and schemes before a window is opened, and destroys the windows afterwards
// so that none is carried into the next test.
struct InfoWindowsTest : ::testing::Test {
    InfoWindowsTest() {
        UiRegisterListedWindows();
        ui.shell.AddImage("\\spr\\bar.spr", 176, 10);
        ui.shell.AddImage("\\spr\\life.spr", 140, 14);
        ui.WriteScheme<KUiProcessTimer>(kTimerScheme);
        ui.WriteScheme<KUiSelectNpc>(kSelectScheme);
    }
    ~InfoWindowsTest() override {
        KUiProcessTimer::CloseWindow(true);
        KUiSelectNpc::CloseWindow(true);
        KUiTopMessage::CloseWindow(true);
    }
    static std::string Text(KWndText& text) {
        char buffer[128] = {};
        text.GetText(buffer, sizeof(buffer));
        return buffer;
    }
    // One painted frame after the clock moved.
    void Frame(uint32_t ms) {
        // The clock moves first, so that both the frame walk and the paint see the new time.
        ui.Advance(ms);
        ui.FrameWalk();
        ui.Paint();
    }
    UiHarness ui;
};

TEST(ProcessTimerDuration, WholeSecondsOfGameTicks) {
    // Eighteen ticks make a second and the rest is dropped: 40 / 18 is 2, so 2000 ms. The largest
    // tick count would give over 238 million seconds, too many milliseconds for an int, and is
    // held at INT32_MAX.
    const std::pair<uint32_t, int> cases[] = {
        {0, 0}, {17, 0}, {18, 1000}, {40, 2000}, {35, 1000}, {18 * 60, 60000}, {0xFFFFFFFFu, INT32_MAX},
    };
    for (const auto& [ticks, ms] : cases) EXPECT_EQ(KUiProcessTimer::DurationMs(ticks), ms) << ticks;
}

TEST_F(InfoWindowsTest, TimerRunsForTheRecordsDurationThenCloses) {
    // 40 ticks give a duration of 2000 ms, which the frames below count up to.
    const auto record = TimerRecord(3, 40, "Dang dao khoang");
    ASSERT_EQ(UiOpen<UiWindowId::KUiProcessTimer>(record.data()), 1);
    KUiProcessTimer* timer = KUiProcessTimer::GetIfVisible();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(Text(timer->m_ActionName), "Dang dao khoang");
    EXPECT_EQ(timer->m_nKind, 3);
    EXPECT_EQ(timer->m_uTicks, 40u);

    Frame(0);  // the bar takes its start at the first paint
    Frame(1000);
    ASSERT_NE(KUiProcessTimer::GetIfVisible(), nullptr);
    // 1000 of 2000 ms have passed.
    EXPECT_EQ(timer->m_Progress.GetPercent(), 50);
    // This brings the time to 1999 ms, one short of the end.
    Frame(999);
    EXPECT_NE(KUiProcessTimer::GetIfVisible(), nullptr) << "closed before 2000 ms";
    Frame(1);
    // The window is destroyed and not hidden, so timer must not be used from here on.
    EXPECT_EQ(KUiProcessTimer::Existing(), nullptr) << "the bar reported done: the window goes";
}

// 17 ticks are less than a second and give 0 ms. The bar then does not run and cannot report done,
// so only a close from outside ends the window.
TEST_F(InfoWindowsTest, ShortTimerStaysUntilTheWorldClosesIt) {
    const auto record = TimerRecord(0, 17, "Cho");
    ASSERT_EQ(UiOpen<UiWindowId::KUiProcessTimer>(record.data()), 1);
    // Five minutes pass, far more than a timer this short would need.
    for (int i = 0; i < 5; ++i) Frame(60000);
    ASSERT_NE(KUiProcessTimer::GetIfVisible(), nullptr);
    EXPECT_FALSE(KUiProcessTimer::GetIfVisible()->m_Progress.IsRunning());
    UiWindowClose(UiWindowId::KUiProcessTimer, true);
    EXPECT_EQ(KUiProcessTimer::Existing(), nullptr);
}

TEST_F(InfoWindowsTest, TimerTextIsBoundedByTheRecord) {
    // A name filling the record without a terminator stops at its end.
    auto record = TimerRecord(1, 36, std::string(kProcessTimerTextSize, 'x'));
    ASSERT_EQ(UiOpen<UiWindowId::KUiProcessTimer>(record.data()), 1);
    EXPECT_EQ(Text(KUiProcessTimer::GetIfVisible()->m_ActionName), std::string(kProcessTimerTextSize, 'x'));
    // A name with a format directive is shown as it is.
    record = TimerRecord(1, 36, "%s%n%d");
    // The window is still open from the record before; opening it again must take over the new
    // text.
    ASSERT_EQ(UiOpen<UiWindowId::KUiProcessTimer>(record.data()), 1);
    EXPECT_EQ(Text(KUiProcessTimer::GetIfVisible()->m_ActionName), "%s%n%d");
    // Without a record nothing is opened and the result is 0.
    EXPECT_EQ(KUiProcessTimer::OpenWith(nullptr), 0);
}

// The name is fetched once, on opening, while the life is asked for again on each frame.
TEST_F(InfoWindowsTest, SelectedNpcShowsNameAndFollowsLife) {
    // A local object goes before the fixture does, so the earlier core is back when the fixture
    // closes the windows.
    SelectWorld world;
    world.npcId = 4711;
    world.life = 73;
    std::strcpy(world.basics.szName, "Thuong nhan");
    world.basics.byFemale = 1;
    world.basics.nPortrait = 2;
    ASSERT_EQ(UiOpen<UiWindowId::KUiSelectNpc>(4711), 1);
    KUiSelectNpc* window = KUiSelectNpc::GetIfVisible();
    ASSERT_NE(window, nullptr);
    // Exactly one request for the record, with the id that was passed to the opening.
    EXPECT_EQ(world.baseAsked, std::vector<int>{4711});
    EXPECT_EQ(Text(window->m_Name.GetTextWnd()), "Thuong nhan");

    ui.FrameWalk();
    EXPECT_EQ(Text(window->m_Life.GetTextWnd()), "73%");
    world.life = 5;
    ui.FrameWalk();
    EXPECT_EQ(Text(window->m_Life.GetTextWnd()), "5%");
    EXPECT_TRUE(window->IsVisible());

    // Dead or no longer known: the window hides itself.
    world.life = 0;
    ui.FrameWalk();
    EXPECT_EQ(KUiSelectNpc::GetIfVisible(), nullptr);
    // Unlike the timer, this window is only hidden and can be used for the next selection.
    EXPECT_NE(KUiSelectNpc::Existing(), nullptr);
}

TEST_F(InfoWindowsTest, SelectionClearedHidesAndTheNextReusesTheWindow) {
    SelectWorld world;
    world.npcId = 9;
    world.life = 100;
    ASSERT_EQ(UiOpen<UiWindowId::KUiSelectNpc>(9), 1);
    KUiSelectNpc* first = KUiSelectNpc::GetIfVisible();
    ASSERT_NE(first, nullptr);
    // Closing with false hides the window and keeps the object.
    UiWindowClose(UiWindowId::KUiSelectNpc, false);
    EXPECT_EQ(KUiSelectNpc::GetIfVisible(), nullptr);
    world.npcId = 12;
    std::strcpy(world.basics.szName, "Quai");
    ASSERT_EQ(UiOpen<UiWindowId::KUiSelectNpc>(12), 1);
    // The same object is shown again, so the new id and name must replace the old ones.
    EXPECT_EQ(KUiSelectNpc::GetIfVisible(), first);
    EXPECT_EQ(first->m_nNpcId, 12);
    EXPECT_EQ(Text(first->m_Name.GetTextWnd()), "Quai");
    // A life reported out of range is shown within 0..100.
    world.life = 250;
    ui.FrameWalk();
    // 250 is held at 100 before it is written.
    EXPECT_EQ(Text(first->m_Life.GetTextWnd()), "100%");
}

TEST_F(InfoWindowsTest, TopMessageReadsItsKeysAndIgnoresTheMouse) {
    ui.WriteScheme<KUiTopMessage>("[Main]\nLeft=100\nTop=110\nWidth=600\nHeight=24\nShadowColor=0,0,0\n"
                                  "IndentH=8\nFont=3\nScrollInterval=100\n");
    // Moves the clock off its starting value, so that the opening time checked below is a real
    // reading.
    ui.Advance(5000);
    KUiTopMessage* banner = KUiTopMessage::OpenWindow();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(banner->m_nFont, 8) << "raised to 8";
    // Half of the raised font size, 8 / 2, and not of the 3 in the scheme.
    EXPECT_EQ(banner->m_nHalfWidth1, 4);
    // IndentH is taken off on both sides: 600 - 2 * 8 = 584.
    EXPECT_EQ(banner->m_nTextWidth, 600 - 16);
    EXPECT_EQ(banner->m_uScrollInterval, 100u);
    // The scheme has no key for this interval or for the idle time below, so both are defaults.
    EXPECT_EQ(banner->m_uShowInterval, 30000u);
    EXPECT_EQ(banner->m_uMaxIdleTime, 600000u);
    EXPECT_EQ(banner->m_uOpenedAt, ui.system.now);
    // The point lies inside the banner, which covers 100 to 700 across and 110 to 134 down, yet it
    // is reported as outside so that the mouse passes through.
    EXPECT_EQ(banner->PtInWindow(400, 120, 1), 0);
    KUiTopMessage::CloseWindow(2);
    EXPECT_NE(KUiTopMessage::Existing(), nullptr) << "any mode but 1 hides";
    // Mode 1 destroys the banner, which is why Existing now gives null.
    KUiTopMessage::CloseWindow(1);
    EXPECT_EQ(KUiTopMessage::Existing(), nullptr);
}

}  // namespace

// The news bars: the order and number of times lines are shown, countdown
// texts, dated lines, the half-character scroll steps, records refused at
// the boundary and what the bar draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/UiWindowRegistry.h"
#include "support/ui_harness.h"
#include "ui/UiClock.h"
#include "windows/news/KUiNewsMessage.h"

namespace {

// The date the bar sees moves only when a test assigns it; advancing the harness clock leaves it
// alone. No fixture code resets it, so a test that depends on the date sets it first.
int64_t g_calendar = 1'700'000'000;
int64_t FakeCalendar() { return g_calendar; }

// The record starts zeroed and the text is copied without a bound, so it must fit szText. An empty
// text gives length 0, which the refusal test relies on.
KNewsMessageRecord Line(int kind, const std::string& text) {
    KNewsMessageRecord r{};
    r.nKind = kind;
    std::memcpy(r.szText, text.data(), text.size());
    r.nLength = static_cast<int32_t>(text.size());
    return r;
}

struct NewsTest : ::testing::Test {
    NewsTest() {
        UiRegisterListedWindows();
        KUiNewsBar::s_CalendarNow = FakeCalendar;
        // The scheme is written before the bar is opened. Its numbers are what the tests count
        // with: one scroll step per 100 ms, and font 9, whose character width splits into steps of
        // 5 and 4.
        ui.WriteScheme<KUiNewsMessage>(
            "[Main]\nLeft=100\nTop=10\nWidth=200\nHeight=20\nIndentH=10\nIndentV=2\nFont=9\n"
            "TextColor=255,255,0\nScrollInterval=100\nShowInterval=1000\n");
        ui.Advance(0);
        bar = ui.Open<KUiNewsMessage>();
    }
    ~NewsTest() override { KUiNewsBar::s_CalendarNow = saved; }
    int Add(const KNewsMessageRecord& r, const KNewsTime* t = nullptr) {
        return UiCall<UIOP(KUiNewsMessage, AddTimedMessage)>(&r, t);
    }
    // Runs pulses one scroll interval apart until a line starts; its text,
    // or "" once the queue is empty.
    std::string NextShown() {
        // Counting starts, not comparing texts, lets the same line be noticed when it starts
        // again.
        const int starts = bar->Starts();
        for (int i = 0; i < 2000; ++i) {
            ui.Advance(100);
            bar->Pulse();
            if (bar->Starts() != starts) return Shown();
            if (bar->QueueSize() == 0) return "";
        }
        // Reached after 2000 pulses, 200 seconds of harness time. It is not empty, so a caller
        // cannot mistake it for an empty queue.
        return "<stuck>";
    }
    // The explicit length keeps zero bytes inside the text, which countdown lines are padded with.
    std::string Shown() const { return std::string(bar->DisplayText(), static_cast<size_t>(bar->DisplayLength())); }

    // Initialised before the constructor body swaps in the fake calendar, so it holds the pointer
    // the destructor puts back.
    int64_t (*saved)() = KUiNewsBar::s_CalendarNow;
    UiHarness ui;
    KUiNewsMessage* bar = nullptr;
};

TEST_F(NewsTest, PlainLinesAreShownNewestFirstThreeTimesEach) {
    for (const char* t : {"A", "B", "C"}) ASSERT_EQ(Add(Line(NEWS_PLAIN, t)), 1);
    std::vector<std::string> shown;
    // The limit of 20 ends the loop if lines never run out; three lines shown three times need
    // only 9.
    for (std::string s; !(s = NextShown()).empty() && shown.size() < 20;) shown.push_back(s);
    EXPECT_EQ(shown, (std::vector<std::string>{"C", "B", "A", "C", "B", "A", "C", "B", "A"}));
    EXPECT_EQ(bar->QueueSize(), 0u);
}

TEST_F(NewsTest, RecordsOutsideTheirRangesAreRefused) {
    const KNewsMessageRecord bad[] = {Line(3, "x"), Line(-1, "x"), Line(NEWS_PLAIN, "")};
    for (const auto& r : bad) EXPECT_EQ(Add(r), 0);
    KNewsMessageRecord tooLong = Line(NEWS_PLAIN, "x");
    // Only the stated length is too large; the text itself is still one character.
    tooLong.nLength = NEWS_TEXT_MAX + 1;
    EXPECT_EQ(Add(tooLong), 0);
    EXPECT_EQ(UiCall<UIOP(KUiNewsMessage, AddTimedMessage)>(nullptr, nullptr), 0);
    EXPECT_EQ(bar->QueueSize(), 0u);
    // An empty queue just idles.
    for (int i = 0; i < 5; ++i) {
        ui.Advance(100);
        bar->Pulse();
    }
    EXPECT_FALSE(bar->HasCurrent());
    // A full-length line is taken.
    KNewsMessageRecord full{};
    // Every byte is filled, so the text has no terminating zero and only nLength tells where it
    // ends.
    std::memset(full.szText, 'a', sizeof(full.szText));
    full.nLength = NEWS_TEXT_MAX;
    EXPECT_EQ(Add(full), 1);
}

TEST_F(NewsTest, StepsAlternateHalfWidthsAndTheTextEntersThenLeaves) {
    EXPECT_EQ(bar->HalfWidth(0), 5);
    EXPECT_EQ(bar->HalfWidth(1), 4);
    Add(Line(NEWS_PLAIN, "abc"));
    // The first pulse starts the line without moving it: x is 290, the bar's right edge less the
    // indent.
    bar->Pulse();
    ASSERT_TRUE(bar->HasCurrent());
    EXPECT_EQ(bar->TextX(), 100 + 200 - 10);
    std::vector<int> xs;
    for (int i = 0; i < 4; ++i) {
        ui.Advance(100);
        bar->Pulse();
        xs.push_back(bar->TextX());
    }
    // From 290 the steps take off 5, 4, 5 and 4 pixels in turn.
    EXPECT_EQ(xs, (std::vector<int>{285, 281, 276, 272}));
    EXPECT_EQ(bar->Position(), 3);
    // It reaches the left end, then leaves a character a step.
    while (bar->Entering()) {
        ui.Advance(100);
        bar->Pulse();
    }
    EXPECT_EQ(bar->TextX(), 110);
    EXPECT_EQ(bar->Position(), 1);
    ui.shell.ClearDrawn();
    ui.Paint();
    ASSERT_FALSE(ui.shell.texts.empty());
    // Position 1 means one character has already left, so drawing begins at the second while x
    // stays at the left end, 100 + 10.
    EXPECT_EQ(ui.shell.texts.back().text, "bc");
    EXPECT_EQ(ui.shell.texts.back().x, 110);
    EXPECT_EQ(ui.shell.texts.back().y, 12);
    EXPECT_EQ(ui.shell.texts.back().color, 0xFFFF00u);
}

TEST_F(NewsTest, CountdownTextCountsDownAtAFixedLength) {
    KNewsTime ten{};
    ten.wSecond = 10;
    Add(Line(NEWS_COUNTDOWN, "in %d s"), &ten);
    bar->Pulse();
    ASSERT_TRUE(bar->HasCurrent());
    const std::string first = Shown();
    // The count of 10 keeps the trailing zeros in the expected text. The length stays 10 when the
    // number drops from two digits to one.
    EXPECT_EQ(first, std::string("in 10 s\0\0\0", 10));
    // 15 pulses are 1.5 seconds, so 8.5 of the 10 remain and the text shows 9.
    for (int i = 0; i < 15; ++i) {
        ui.Advance(100);
        bar->Pulse();
    }
    EXPECT_EQ(Shown(), std::string("in 9 s\0\0\0\0", 10));
    // The countdown keeps running until its time is up, then it is dropped.
    for (int i = 0; i < 100 && bar->QueueSize(); ++i) {
        ui.Advance(100);
        bar->Pulse();
    }
    EXPECT_EQ(bar->QueueSize(), 0u);
}

TEST_F(NewsTest, CountdownWithoutPlaceholderRunsForItsDuration) {
    Add(Line(NEWS_COUNTDOWN, "x"));  // no time: 3 seconds
    bar->Pulse();
    EXPECT_EQ(Shown(), "x");
    // 29 pulses make 2.9 seconds, just short of the 3 second default, so the line must still be
    // queued.
    for (int i = 0; i < 29; ++i) {
        ui.Advance(100);
        bar->Pulse();
    }
    EXPECT_EQ(bar->QueueSize(), 1u);
    for (int i = 0; i < 40 && bar->QueueSize(); ++i) {
        ui.Advance(100);
        bar->Pulse();
    }
    EXPECT_EQ(bar->QueueSize(), 0u);
}

TEST_F(NewsTest, DatedLinesRunUntilTheirEnd) {
    KNewsTime end{};
    end.wYear = 2023;
    end.wMonth = 11;
    end.wDay = 14;
    end.wHour = 22;
    end.wMinute = 13;
    end.wSecond = 20;
    EXPECT_EQ(NewsUtcSeconds(end), 1'700'000'000);
    // The calendar equals the end time exactly, and that already counts as over.
    g_calendar = 1'700'000'000;  // already over: dropped when first considered
    Add(Line(NEWS_UNTIL_DATE, "late"), &end);
    bar->Pulse();
    EXPECT_FALSE(bar->HasCurrent());
    EXPECT_EQ(bar->QueueSize(), 0u);

    // 1000 seconds before the end. The calendar stands still while the pulses run, so the line
    // cannot expire and stays queued after both showings.
    g_calendar = 1'699'999'000;
    Add(Line(NEWS_UNTIL_DATE, "soon"), &end);
    EXPECT_EQ(NextShown(), "soon");
    EXPECT_EQ(NextShown(), "soon");  // again after the show interval
    EXPECT_EQ(bar->QueueSize(), 1u);

    // A time that cannot be converted makes it a plain line (three times).
    ui.Open<KUiNewsMessage>();
    // The line "soon" is still queued and would otherwise be counted among the showings below.
    bar->ClearQueue();
    KNewsTime bad = end;
    bad.wMonth = 13;
    Add(Line(NEWS_UNTIL_DATE, "plain"), &bad);
    int shown = 0;
    while (!NextShown().empty() && shown < 10) ++shown;
    EXPECT_EQ(shown, 3);
}

TEST_F(NewsTest, TheWorldLibraryNotificationReachesTheBar) {
    KNewsMessageRecord r = Line(NEWS_PLAIN, "hello");
    KClientCallback callback;
    EXPECT_EQ(callback.OnCoreNotify(NTF_NEWS, reinterpret_cast<intptr_t>(&r), 0), 1);
    EXPECT_EQ(bar->QueueSize(), 1u);
    // A countdown's time comes as the world library's 16 bytes, the
    // seconds little-endian at byte 12.
    KNewsMessageRecord countdown = Line(NEWS_COUNTDOWN, "in %d s");
    uint8_t time[16] = {};
    time[12] = 7;
    EXPECT_EQ(callback.OnCoreNotify(NTF_NEWS, reinterpret_cast<intptr_t>(&countdown), reinterpret_cast<intptr_t>(time)),
              1);
    bar->Pulse();
    // Comparing as a C string stops at the first zero, so the countdown's padding does not matter
    // here.
    EXPECT_STREQ(Shown().c_str(), "in 7 s");
    KUiNewsMessage::CloseWindow(true);
    // The same record was accepted above, so the 0 comes from the closed window and not from the
    // record.
    EXPECT_EQ(callback.OnCoreNotify(NTF_NEWS, reinterpret_cast<intptr_t>(&r), 0), 0);
}

}  // namespace

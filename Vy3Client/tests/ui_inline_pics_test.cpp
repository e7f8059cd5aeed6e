// Inline pictures: the chat pictures of "\Ui\ChatPics.ini", run-time
// pictures registered by name, numbers checked against both tables, and
// drawing on the UI clock.
#include <gtest/gtest.h>

#include <string>

#include "context/KAppContext.h"
#include "engine/KTextLayout.h"
#include "services/KGameUiHooks.h"
#include "support/ui_harness.h"
#include "ui/KInlinePicSink.h"

namespace {

// Fills a picture sink from ini text, then measures, draws, adds and removes pictures by number
// and checks the results against a recording shell. Numbers 0 to 4095 belong to the chat pictures
// read by Init, and those from 4096 on are handed out by AddCustomPic. A successful Init also
// makes the sink known to the text engine, which is why TGetTextWidth can check the same tables
// from outside. Refused calls return kFail, while Init itself answers 1 or 0.
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);

// Init has to come before the other calls, because it writes the ini that sink.Init then reads.
// The destructor calls Exit while both members are alive, and ui is declared first so that the
// shell outlives the sink that was given its address.
struct SinkFixture {
    UiHarness ui;
    KInlinePicSink sink;
    ~SinkFixture() { sink.Exit(); }
    int Init(const std::string& ini) {
        ui.WriteFile("\\Ui\\ChatPics.ini", ini);
        return sink.Init(&ui.shell);
    }
    // Gives -1, -1 for a refused number, which keeps it apart from the 0, 0 of a known number
    // whose image is missing.
    std::pair<int, int> Size(uint16_t n) {
        int w = -1, h = -1;
        return sink.GetPicSize(n, &w, &h) == 0 ? std::make_pair(w, h) : std::make_pair(-1, -1);
    }
    // Images drawn (kind 3 batches), in order.
    std::vector<KDrawImage> Drawn() const {
        std::vector<KDrawImage> out;
        for (const auto& b : ui.shell.batches)
            if (b.kind == DRAW_KIND_IMAGES)
                for (int i = 0; i < b.count; ++i) out.push_back(b.Record<KDrawImage>(i));
        return out;
    }
};

}  // namespace

TEST(UiInlinePics, ChatPicturesAreNumberedDenselyFromTheIni) {
    SinkFixture f;
    f.ui.shell.AddImage("\\spr\\em\\a.spr", 20, 18);
    ASSERT_EQ(f.Init("[Main]\nPath=\\spr\\em\nCount=4\n0=a.spr\n1=missing.spr\n3=a.spr\n"), 1);
    EXPECT_EQ(f.sink.GetChatPicCount(), 2);  // key 2 is missing: 3 is never read
    EXPECT_EQ(f.Size(0), std::make_pair(20, 18));
    EXPECT_EQ(f.Size(1), std::make_pair(0, 0));  // keeps its number, measures nothing
    EXPECT_EQ(f.Size(2), std::make_pair(-1, -1));
    EXPECT_EQ(f.Size(4095), std::make_pair(-1, -1));
    EXPECT_EQ(f.Size(4096), std::make_pair(-1, -1));  // no run-time picture yet
    EXPECT_EQ(f.sink.DrawPic(2, 5, 5), kFail);
    // Registered with the engine: encoded text measures the picture.
    const char text[] = {6, 0, 0};
    // The length is passed because the text holds zero bytes; the three bytes together measure as
    // one picture, 20 wide like a.spr.
    EXPECT_EQ(TGetTextWidth(text, 3, 12), 20);
    EXPECT_EQ(f.sink.FindPic(0)->flags, DRAW_FLAG_CENTRED);
    EXPECT_EQ(f.sink.FindPic(0)->type, IMAGE_TYPE_SPRITE);
    EXPECT_STREQ(f.sink.FindPic(0)->name, "\\spr\\em\\a.spr");
}

TEST(UiInlinePics, CountsAndNamesAreBounded) {
    {
        SinkFixture f;
        // Both Count and the 4100 entries go beyond 4096, so it is the size of the table that
        // stops the reading and not the end of the list.
        std::string ini = "[Main]\nPath=p\nCount=5000\n";
        for (int i = 0; i < 4100; ++i) ini += std::to_string(i) + "=x.spr\n";
        ASSERT_EQ(f.Init(ini), 1);
        EXPECT_EQ(f.sink.GetChatPicCount(), 4096);
    }
    {
        SinkFixture f;
        // A name of 32 characters is too long and ends the reading as a missing key does: picture
        // 0 stays, and the good entry 2 is never reached.
        ASSERT_EQ(f.Init("[Main]\nPath=p\nCount=3\n0=a.spr\n1=" + std::string(32, 'n') + "\n2=b.spr\n"), 1);
        EXPECT_EQ(f.sink.GetChatPicCount(), 1);
    }
    {
        // The default folder when Path is missing.
        SinkFixture f;
        ASSERT_EQ(f.Init("[Main]\nCount=1\n0=a.spr\n"), 1);
        EXPECT_STREQ(f.sink.FindPic(0)->name, "\\spr\\Ui\\\xC1\xC4\xCC\xEC\\\xB1\xED\xC7\xE9\\a.spr");
    }
}

TEST(UiInlinePics, WithoutIniOrShellNothingIsRegistered) {
    SinkFixture f;
    EXPECT_EQ(f.sink.Init(&f.ui.shell), 0);
    int registered = 0;
    for (const auto& c : f.ui.shell.calls) registered += c.op == "SetInlinePicSink";
    EXPECT_EQ(registered, 0);
    const char text[] = {6, 0, 0};
    EXPECT_EQ(TGetTextWidth(text, 3, 12), 0);

    KInlinePicSink lone;
    EXPECT_EQ(lone.Init(nullptr), 0);
    // Set to something other than 0xFFFF, so the check shows that the failed call wrote the
    // number.
    uint16_t n = 1;
    EXPECT_EQ(lone.AddCustomPic(&n, "\\spr\\x.spr"), kFail);
    EXPECT_EQ(n, 0xFFFF);
    int w = 0, h = 0;
    EXPECT_EQ(lone.GetPicSize(0, &w, &h), kFail);
    EXPECT_EQ(lone.DrawPic(0, 0, 0), kFail);
}

TEST(UiInlinePics, RunTimePicturesReuseFreedNumbers) {
    SinkFixture f;
    f.ui.shell.AddImage("\\a.spr", 10, 10);
    f.ui.shell.AddImage("\\b.spr", 11, 11);
    f.ui.shell.AddImage("\\c.spr", 12, 12);
    ASSERT_EQ(f.Init("[Main]\nCount=0\n"), 1);
    uint16_t a = 0, b = 0, c = 0, bad = 0;
    ASSERT_EQ(f.sink.AddCustomPic(&a, "\\a.spr"), 0);
    ASSERT_EQ(f.sink.AddCustomPic(&b, "\\b.spr"), 0);
    EXPECT_EQ(a, 4096);
    EXPECT_EQ(b, 4097);
    EXPECT_EQ(f.sink.RemoveCustomPic(4096), 0);
    EXPECT_EQ(f.Size(4096), std::make_pair(-1, -1));
    // The freed 4096 is given out again before a new 4098, and the picture at 4097 keeps its
    // number. A caller must drop a number once it is removed, since it may soon mean another
    // picture.
    ASSERT_EQ(f.sink.AddCustomPic(&c, "\\c.spr"), 0);
    EXPECT_EQ(c, 4096);
    EXPECT_EQ(f.Size(4096), std::make_pair(12, 12));
    EXPECT_EQ(f.Size(4097), std::make_pair(11, 11));

    EXPECT_EQ(f.sink.AddCustomPic(&bad, "\\unknown.spr"), kFail);
    EXPECT_EQ(bad, 0xFFFF);
    EXPECT_EQ(f.sink.AddCustomPic(&bad, ""), kFail);
    EXPECT_EQ(f.sink.AddCustomPic(nullptr, "\\a.spr"), kFail);
    EXPECT_EQ(f.sink.GetCustomPicCount(), 2);
    // Two numbers from the chat range, the first one past those given out, and the value that
    // marks a failed add.
    for (uint16_t n : {uint16_t(0), uint16_t(4095), uint16_t(4098), uint16_t(0xFFFF)})
        EXPECT_EQ(f.sink.RemoveCustomPic(n), kFail) << n;
    EXPECT_EQ(f.sink.RemoveCustomPic(4097), 0);
    EXPECT_EQ(f.sink.RemoveCustomPic(4097), kFail);  // already free
}

TEST(UiInlinePics, AnimatedPicturesStepOnTheUiClock) {
    SinkFixture f;
    f.ui.shell.AddImage("\\em\\smile.spr", 16, 16, 3, 100);
    ASSERT_EQ(f.Init("[Main]\nPath=\\em\nCount=1\n0=smile.spr\n"), 1);
    f.ui.Advance(0);
    ASSERT_EQ(f.sink.DrawPic(0, 40, 50), 0);
    f.ui.Advance(50);
    for (int i = 0; i < 5; ++i) f.sink.DrawPic(0, 40, 50);  // often, within one interval
    f.ui.Advance(60);
    f.sink.DrawPic(0, 40, 50);
    f.sink.DrawPic(0, 40, 50);
    const auto drawn = f.Drawn();
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[0].frame, 0);
    EXPECT_EQ(drawn[0].x, 40);
    EXPECT_EQ(drawn[0].y, 50);
    EXPECT_EQ(drawn[0].z, REPRESENT_SCREEN_Z);
    // The eight draws fall at 0 ms, five at 50 ms and two at 110 ms. The frame lasts 100 ms, yet
    // the first draw at 110 ms still shows frame 0: that draw makes the step, and the next one
    // shows frame 1. Drawing often within one interval does not speed the picture up.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(drawn[static_cast<size_t>(i)].frame, 0) << i;
    EXPECT_EQ(drawn[7].frame, 1);
}

TEST(UiInlinePics, TheProgramsSinkIsMadeAndUnmadeByTheUiHooks) {
    UiHarness ui;
    ui.shell.AddImage("\\em\\a.spr", 14, 14);
    ui.WriteFile("\\Ui\\ChatPics.ini", "[Main]\nPath=\\em\nCount=1\n0=a.spr\n");
    void* sink = GameUiHooks().CreateInlinePicSink(&ui.shell);
    ASSERT_NE(sink, nullptr);
    // The test stores the pointer itself, and InlinePicSink() is usable from here on. It is set
    // back to null after the sink is destroyed, or later tests would find a dangling pointer.
    g_pInlinePicSink = sink;
    ASSERT_NE(InlinePicSink(), nullptr);
    EXPECT_EQ(InlinePicSink()->GetChatPicCount(), 1);
    const char text[] = {6, 0, 0};
    EXPECT_EQ(TGetTextWidth(text, 3, 12), 14);
    GameUiHooks().DestroyInlinePicSink(sink);
    g_pInlinePicSink = nullptr;
    EXPECT_EQ(TGetTextWidth(text, 3, 12), 0);
}

// A picture's look key: none while the picture may change at its next draw
// (not drawn yet, moving through frames, unknown), one that stays for a
// still picture, and another for another picture under a number given again.
TEST(UiInlinePics, OnlyStillPicturesHaveALookKey) {
    SinkFixture f;
    f.ui.shell.AddImage("\\em\\still.spr", 16, 16);
    f.ui.shell.AddImage("\\em\\smile.spr", 16, 16, 3, 100);
    f.ui.shell.AddImage("\\a.spr", 10, 10);
    f.ui.shell.AddImage("\\b.spr", 10, 10);
    ASSERT_EQ(f.Init("[Main]\nPath=\\em\nCount=2\n0=still.spr\n1=smile.spr\n"), 1);
    f.ui.Advance(0);
    EXPECT_EQ(f.sink.PicLookKey(0), 0u) << "not drawn yet";
    for (uint16_t n : {uint16_t(0), uint16_t(1)}) ASSERT_EQ(f.sink.DrawPic(n, 10, 10), 0);
    const uint32_t still = f.sink.PicLookKey(0);
    EXPECT_NE(still, 0u);
    // Half a second and another draw must leave the key of a still picture as it was, so that the
    // key does not depend on the clock.
    f.ui.Advance(500);
    f.sink.DrawPic(0, 10, 10);
    EXPECT_EQ(f.sink.PicLookKey(0), still);
    EXPECT_EQ(f.sink.PicLookKey(1), 0u) << "a picture of three frames";
    for (uint16_t n : {uint16_t(2), uint16_t(4096), uint16_t(0xFFFF)}) EXPECT_EQ(f.sink.PicLookKey(n), 0u) << n;

    uint16_t a = 0, b = 0;
    ASSERT_EQ(f.sink.AddCustomPic(&a, "\\a.spr"), 0);
    f.sink.DrawPic(a, 0, 0);
    const uint32_t first = f.sink.PicLookKey(a);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, still);
    ASSERT_EQ(f.sink.RemoveCustomPic(a), 0);
    EXPECT_EQ(f.sink.PicLookKey(a), 0u) << "a freed number";
    ASSERT_EQ(f.sink.AddCustomPic(&b, "\\b.spr"), 0);
    // The number has to be the same one, otherwise a different key below would prove nothing about
    // the picture.
    ASSERT_EQ(b, a);
    f.sink.DrawPic(b, 0, 0);
    EXPECT_NE(f.sink.PicLookKey(b), 0u);
    EXPECT_NE(f.sink.PicLookKey(b), first) << "another picture under the same number";
}

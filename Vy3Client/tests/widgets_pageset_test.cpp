// Tab pages: one page shown at a time, tabs above the pages, notifications.
#include <gtest/gtest.h>

#include "support/ui_harness.h"
#include "ui/widgets/KWndPageSet.h"

namespace {

// Each test builds a fresh set of three pages under a probe owner, which logs the notifications
// the set sends up. All three pages share one layout section, so they occupy the same rectangle
// below the tab strip and only visibility tells which one is current. The log already holds
// whatever the setup caused.
struct PageFixture {
    UiHarness ui;
    UiProbe owner{ui.log, "owner"};
    KWndPageSet set;
    KWndPage pages[3];
    KWndButton tabs[3];
    PageFixture() {
        owner.AppendChild(&set);
        WndRoot_AddWindow(&owner, 1);
        EXPECT_TRUE(ui.Layout("[Owner]\nWidth=400\nHeight=300\n[Set]\nWidth=400\nHeight=300\n"
                              "[Page]\nTop=30\nWidth=400\nHeight=270\n"
                              "[Tab0]\nWidth=60\nHeight=20\n[Tab1]\nLeft=70\nWidth=60\nHeight=20\n"
                              "[Tab2]\nLeft=140\nWidth=60\nHeight=20\n",
                              {{&owner, "Owner"}, {&set, "Set"}, {&pages[0], "Page"}, {&pages[1], "Page"},
                               {&pages[2], "Page"}, {&tabs[0], "Tab0"}, {&tabs[1], "Tab1"}, {&tabs[2], "Tab2"}}));
        set.Show();
        // No page is activated here: the first one added becomes the active one by itself.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(set.AddPage(&pages[i], &tabs[i]));
        ui.Name(&tabs[0], "tab0");
        ui.Name(&tabs[2], "tab2");
    }
};

TEST(WidgetsPageSet, TheFirstPageIsActiveAndTheOthersHidden) {
    PageFixture f;
    EXPECT_EQ(f.set.GetActiveIndex(), 0);
    EXPECT_EQ(f.set.GetActivePage(), &f.pages[0]);
    EXPECT_TRUE(f.pages[0].IsVisible());
    EXPECT_FALSE(f.pages[1].IsVisible());
    EXPECT_TRUE(f.tabs[0].IsButtonChecked());
    EXPECT_FALSE(f.set.AddPage(nullptr, &f.tabs[0]));
    EXPECT_FALSE(f.set.ActivatePage(5));
    // False also means "nothing changed": index 0 is valid but already active, while 5 is past the
    // last page, 2.
    EXPECT_FALSE(f.set.ActivatePage(0));
}

TEST(WidgetsPageSet, TabClicksSwitchPagesAndNotifyOnlyOnChange) {
    PageFixture f;
    f.ui.log.Clear();
    f.ui.Click("tab0");
    EXPECT_EQ(f.ui.log.Count("owner", WND_NOTIFY_PAGE_CHANGE), 0);
    f.ui.Click("tab2");
    // The count spans both clicks since the Clear, so it includes what the click on tab0 logged.
    EXPECT_EQ(f.ui.log.Lines({WND_NOTIFY_PAGE_CHANGE, WND_NOTIFY_CLICK}).size(), 3u);
    // lParam carries the index of the new page.
    EXPECT_EQ(f.ui.log.Last("owner", WND_NOTIFY_PAGE_CHANGE)->lParam, 2);
    EXPECT_EQ(f.set.GetActivePage(), &f.pages[2]);
    EXPECT_TRUE(f.pages[2].IsVisible());
    EXPECT_FALSE(f.pages[0].IsVisible());
    EXPECT_TRUE(f.tabs[2].IsButtonChecked());
    EXPECT_FALSE(f.tabs[0].IsButtonChecked());
    // The tabs are drawn after (above) the pages.
    bool pageSeen = false;
    // Siblings are walked in drawing order. Page 2 was added after tab 0, so a plain append order
    // would meet the tab first and fail here.
    for (KWndWindow* w = f.set.GetFirstChild(); w; w = w->GetNextWnd()) {
        if (w == &f.pages[2]) pageSeen = true;
        if (w == &f.tabs[0]) EXPECT_TRUE(pageSeen);
    }
}

}  // namespace

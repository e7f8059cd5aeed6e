// The menu-state pictures, the stall banner styles and the speech bubble.
#include <gtest/gtest.h>

#include <string>

#include "engine/KDebug.h"
#include "npc/KNpcResList.h"
#include "support/WorldFixture.h"

namespace {

// Writes the three setting files that KMenuStateSetting loads into the test folder, so each test
// can then remove one and see how far the load gets.
class MenuStateSetting : public WorldFixture {
protected:
    // stateLines counts the header line too: WriteAll(4) writes the header and states 1 to 3,
    // WriteAll(12) the header and states 1 to 11.
    void WriteAll(int stateLines) {
        std::string states = "Id\tImage\n";
        for (int i = 1; i < stateLines; ++i) states += std::to_string(i) + "\tstate" + std::to_string(i) + ".spr\n";
        Folder().Write("\\settings\\player\\res\\menu_state.txt", states);
        Folder().Write("\\settings\\misc\\stall_adv.ini",
                       "[Main]\nMaxStyle=2\n"
                       "[0]\nHeadImageLeft=l.spr\nHeadImageMid=m.spr\nHeadImageRight=r.spr\nMaxHue=9\n"
                       "Hue_0=1\nHue_1=2\nHue_2=3\nHue_3=4\nHue_4=5\nHue_5=6\nHue_8=9\n"
                       "[1]\nMaxHue=1\nHue_0=7\nHue_1=8\n");
        Folder().Write("\\settings\\misc\\popo.ini", "[Main]\nPopoImage=bubble.spr\n");
    }
};

TEST_F(MenuStateSetting, AllThreeFilesLoad) {
    const std::string log = Folder().PathOf("\\debug.log").string();
    g_SetDebugLogTarget(log.c_str());
    WriteAll(12);  // more lines than states: a warning, the first 8 lines
    KMenuStateSetting s;
    EXPECT_EQ(s.Load(), 1);
    // The log target is set back before the file is read, so nothing logged later lands in this
    // test's log.
    g_SetDebugLogTarget(nullptr);
    const std::string written = Folder().Read("\\debug.log");
    const std::string warning = "[WARNING] player menusate setting content is too enough!";
    ASSERT_NE(written.find(warning), std::string::npos);
    // The search restarts one byte after the first hit, so it can only find a second copy of the
    // warning.
    EXPECT_EQ(written.find(warning, written.find(warning) + 1), std::string::npos) << "logged once";
    char name[80];
    for (int state = 1; state <= 7; ++state) {
        s.GetStateName(state, name);
        EXPECT_EQ(std::string(name), "state" + std::to_string(state) + ".spr");
    }
    // State 8 has a line in the file here, but the eight lines read include the header, which
    // leaves states 1 to 7.
    for (int state : {0, 8, -1}) {
        // The junk shows that GetStateName clears the buffer itself for an unknown state instead
        // of leaving it as it was.
        std::snprintf(name, sizeof name, "junk");
        s.GetStateName(state, name);
        EXPECT_STREQ(name, "") << state;
    }
    // A null buffer has no result to check; the call only has to return.
    s.GetStateName(1, nullptr);
    EXPECT_EQ(s.signColor, 0xFFD94Eu);
    ASSERT_EQ(s.styles.size(), 2u);
    EXPECT_STREQ(s.styles[0].pieces[1].image, "m.spr");
    // MaxHue 9 reads the first five hue keys only; hues beyond MaxHue stay 0.
    EXPECT_EQ(s.styles[0].hues[4], 5);
    EXPECT_EQ(s.styles[1].hues[0], 7);
    EXPECT_EQ(s.styles[1].hues[1], 0);
    EXPECT_STREQ(s.bubble.image, "bubble.spr");
}

TEST_F(MenuStateSetting, AMissingFileEndsTheLoadKeepingWhatWasRead) {
    WriteAll(4);
    // The states and both styles survive although Load returns 0, so the bubble file is read after
    // them.
    Folder().Remove("\\settings\\misc\\popo.ini");
    KMenuStateSetting s;
    EXPECT_EQ(s.Load(), 0);
    char name[80];
    s.GetStateName(3, name);
    EXPECT_STREQ(name, "state3.spr");
    s.GetStateName(4, name);  // the file had no line for it
    EXPECT_STREQ(name, "");
    EXPECT_EQ(s.styles.size(), 2u);
    Folder().Remove("\\settings\\player\\res\\menu_state.txt");
    KMenuStateSetting none;
    EXPECT_EQ(none.Load(), 0);
}

}  // namespace

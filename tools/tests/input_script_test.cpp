/*
 * Checks the parser that turns an input script, one event per line in the form "at" time event,
 * into a list of steps ordered by time. The first two tests parse whole scripts and look at the
 * steps by index, so a line added to a script, or a changed time, shifts the indexes checked below
 * it. The others cover the key names, the lines that must be refused with their line number, and
 * the script files that the end-to-end runs use.
 */
#include <gtest/gtest.h>

#include "InputScript.h"
#include "platform/Input.h"

using e2e::InputStep;

TEST(InputScript, EventsAreReadAndOrderedByTime) {
    std::vector<InputStep> steps;
    std::string err;
    // The script mixes both kinds of line ending, a comment line and an indented line, and its
    // events are out of order on purpose.
    ASSERT_TRUE(e2e::ParseInputScript("# comment\r\n"
                                      "at 500 text Hiệp khách\n"
                                      "at 100 key Enter\n"
                                      "  at 900 click 560 380\r\n"
                                      "at 900 rclick 1 2 ctrl\n"
                                      "at 1000 move 3 4\n"
                                      "at 2000 close\n"
                                      "at 2100 quit\n"
                                      "at 50 wait login\n"
                                      "at 1500 wait world\n"
                                      "at 2200 answer no\n"
                                      "at 2300 answer yes\n",
                                      steps, err))
        << err;
    // Twelve lines give eleven steps, because the comment makes none.
    ASSERT_EQ(steps.size(), 11u);
    // The wait at 50 stands on the ninth line but comes first once the steps are sorted.
    EXPECT_EQ(steps[0].kind, InputStep::Kind::Wait);
    EXPECT_EQ(steps[0].state, InputStep::State::Login);
    EXPECT_EQ(steps[1].kind, InputStep::Kind::Key);
    EXPECT_EQ(steps[1].scancode, plat::kScanReturn);
    // The text runs to the end of its line, inner space included.
    EXPECT_EQ(steps[2].text, "Hiệp khách");
    EXPECT_EQ(steps[3].kind, InputStep::Kind::Click);
    EXPECT_EQ(steps[3].x, 560);
    EXPECT_EQ(steps[4].kind, InputStep::Kind::RightClick);  // equal times keep their order
    EXPECT_EQ(steps[3].mods, 0);
    // The source keeps the event as written, without its "at 900".
    EXPECT_EQ(steps[4].source, "rclick 1 2 ctrl");
    EXPECT_EQ(steps[7].source, "close");
    EXPECT_EQ(steps[4].mods, plat::kModCtrl);
    EXPECT_EQ(steps[5].y, 4);
    // The wait at 1500 falls between the move at 1000 and the close at 2000, though it was written
    // after both.
    EXPECT_EQ(steps[6].kind, InputStep::Kind::Wait);
    EXPECT_EQ(steps[6].state, InputStep::State::World);
    EXPECT_EQ(steps[7].kind, InputStep::Kind::Close);
    EXPECT_EQ(steps[8].kind, InputStep::Kind::Quit);
    EXPECT_EQ(steps[9].kind, InputStep::Kind::Answer);
    // An answer is carried in x: 0 for no, 1 for yes.
    EXPECT_EQ(steps[9].x, 0);
    EXPECT_EQ(steps[10].kind, InputStep::Kind::Answer);
    EXPECT_EQ(steps[10].x, 1);
}

// Pointer events aim at a point, a character, a ground object or a window's
// control; waits for a told line keep the rest of the line as the text.
TEST(InputScript, TargetsWatchesAndSeenWaits) {
    std::vector<InputStep> steps;
    std::string err;
    // The times rise from line to line here, so step n is line n + 1 of the script.
    ASSERT_TRUE(e2e::ParseInputScript("at 1 rclick npc 3001 ctrl\n"
                                      "at 2 click object 7\n"
                                      "at 3 click control KUiShop NpcShop_ItemBox_0\n"
                                      "at 4 rclick control KUiItem ItemBox 12 14 shift\n"
                                      "at 5 move npc 2001\n"
                                      "at 6 wait seen npc 3001 dead\n"
                                      "at 7 watch KUiStatus Damage\n"
                                      "at 8 click skill 2\n"
                                      "at 9 repeat 700 rclick npc 3001 until npc 3001 dead\n"
                                      "at 10 rclick bag shift Kim sáng dược\n"
                                      "at 11 click bag Trường kiếm\n"
                                      "at 12 click ground 2200 3000\n",
                                      steps, err))
        << err;
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[0].kind, InputStep::Kind::RightClick);
    EXPECT_EQ(steps[0].target, InputStep::Target::Npc);
    EXPECT_EQ(steps[0].id, 3001u);
    EXPECT_EQ(steps[0].mods, plat::kModCtrl);
    EXPECT_EQ(steps[1].target, InputStep::Target::Object);
    EXPECT_EQ(steps[1].id, 7u);
    EXPECT_EQ(steps[2].target, InputStep::Target::Control);
    EXPECT_EQ(steps[2].window, "KUiShop");
    EXPECT_EQ(steps[2].section, "NpcShop_ItemBox_0");
    // Without a pair of numbers after the section no offset is set, which tells this case from an
    // explicit offset of 0, 0.
    EXPECT_FALSE(steps[2].offset);
    EXPECT_TRUE(steps[3].offset);
    EXPECT_EQ(steps[3].x, 12);
    EXPECT_EQ(steps[3].y, 14);
    EXPECT_EQ(steps[3].mods, plat::kModShift);
    EXPECT_EQ(steps[4].kind, InputStep::Kind::Move);
    EXPECT_EQ(steps[4].target, InputStep::Target::Npc);
    EXPECT_EQ(steps[5].kind, InputStep::Kind::Wait);
    EXPECT_EQ(steps[5].state, InputStep::State::Seen);
    // The words after "seen" are kept as one text, not split into a target and an id.
    EXPECT_EQ(steps[5].text, "npc 3001 dead");
    EXPECT_EQ(steps[6].kind, InputStep::Kind::Watch);
    EXPECT_EQ(steps[6].window, "KUiStatus");
    EXPECT_EQ(steps[6].section, "Damage");
    EXPECT_EQ(steps[7].target, InputStep::Target::Skill);
    EXPECT_EQ(steps[7].id, 2u);
    // A skill's number goes into the same id field as that of a character or an object.
    EXPECT_EQ(steps[8].kind, InputStep::Kind::RightClick);
    EXPECT_EQ(steps[8].target, InputStep::Target::Npc);
    EXPECT_EQ(steps[8].id, 3001u);
    // A repeat is no kind of its own: the step keeps the kind and target of the event inside it
    // and adds the interval. The condition after "until" goes into the text.
    EXPECT_EQ(steps[8].repeatMs, 700u);
    EXPECT_EQ(steps[8].text, "npc 3001 dead");
    // An interval of 0 marks a step that happens once.
    EXPECT_EQ(steps[0].repeatMs, 0u);
    EXPECT_EQ(steps[9].target, InputStep::Target::Bag);
    EXPECT_EQ(steps[9].mods, plat::kModShift);
    // For a bag item the modifier stands before the name, because the name takes the rest of the
    // line with its spaces. After the name, "shift" could not be told from a part of it.
    EXPECT_EQ(steps[9].text, "Kim sáng dược");
    EXPECT_EQ(steps[10].mods, 0);
    EXPECT_EQ(steps[10].text, "Trường kiếm");
    // A ground target uses x and y like a plain point, so only the target tells the two apart.
    EXPECT_EQ(steps[11].target, InputStep::Target::Ground);
    EXPECT_EQ(steps[11].x, 2200);
    EXPECT_EQ(steps[11].y, 3000);
}

TEST(InputScript, KeyNames) {
    EXPECT_EQ(e2e::ScancodeOf("A"), plat::kScanA);
    EXPECT_EQ(e2e::ScancodeOf("Z"), plat::kScanZ);
    EXPECT_EQ(e2e::ScancodeOf("1"), plat::kScan1);
    EXPECT_EQ(e2e::ScancodeOf("0"), plat::kScan0);
    EXPECT_EQ(e2e::ScancodeOf("F1"), plat::kScanF1);
    EXPECT_EQ(e2e::ScancodeOf("F10"), plat::kScanF10);
    // 0 stands for an unknown name. Names must match exactly: a small letter, a longer word or the
    // two-digit "10" finds no key.
    for (const char* bad : {"", "F13", "F0", "a", "Enterx", "10"}) EXPECT_EQ(e2e::ScancodeOf(bad), 0) << bad;
}

TEST(InputScript, ErrorsNameTheLine) {
    // The bad lines fall into groups: a missing or out-of-range time, missing, surplus or
    // non-numeric arguments, and modifiers where the event takes none, as on a move or a click on
    // an object. The last group holds faulty repeats: no "until" or nothing after it, an interval
    // of 10, no event, a text event, or a repeat inside a repeat.
    const std::vector<std::string> bads = {"key Enter",     "at key Enter",   "at -1 key Enter", "at 3600001 key Enter",
                                           "at 1 key",      "at 1 key Nope",  "at 1 text",       "at 1 click 5",
                                           "at 1 click a b", "at 1 click 1 99999", "at 1 close now", "at 1 quit 0", "at 1 jump",
                                           "at 1 wait", "at 1 wait sea", "at 1 wait world now",
                                           "at 1 click 1 2 alt", "at 1 move 1 2 ctrl", "at 1 rclick 1 2 ctrl x",
                                           "at 1 click npc", "at 1 click npc 0", "at 1 click npc x", "at 1 click npc 5 alt",
                                           "at 1 move npc 5 ctrl", "at 1 click object 5 ctrl", "at 1 click control KUiShop",
                                           "at 1 click control KUiShop A 1", "at 1 click control KUiShop A 1 b",
                                           "at 1 move control KUiShop A ctrl", "at 1 wait seen", "at 1 wait seen  ",
                                           "at 1 watch KUiShop", "at 1 watch KUiShop A B",
                                           "at 1 repeat 700 rclick npc 3", "at 1 repeat rclick npc 3 until x",
                                           "at 1 repeat 10 rclick npc 3 until x", "at 1 repeat 700 until x",
                                           "at 1 repeat 700 rclick npc 3 until ", "at 1 repeat 700 text a until x",
                                           "at 1 repeat 700 repeat 700 key A until x until y",
                                           "at 1 repeat 700 click npc until x", "at 1 click bag", "at 1 click ground 5", "at 1 move ground 1 2 ctrl",
                                           "at 1 answer", "at 1 answer maybe", "at 1 answer yes no",
                                           std::string(2000, 'x')};
    for (const std::string& bad : bads) {
        // Starts with one step in the list, so that the size check at the end shows that a refused
        // script neither clears the list nor adds to it.
        std::vector<InputStep> steps(1);
        std::string err;
        EXPECT_FALSE(e2e::ParseInputScript(bad, steps, err)) << bad;
        // Searching backwards from position 0 finds the prefix only at the very start of the
        // message.
        EXPECT_EQ(err.rfind("line 1:", 0), 0u) << bad << " -> " << err;
        EXPECT_EQ(steps.size(), 1u);
    }
}

TEST(InputScript, TheEndToEndScriptsParse) {
    for (const char* name : {"input-script.txt", "world-script.txt"}) {
        std::vector<InputStep> steps;
        std::string err;
        FILE* f = std::fopen((std::string(VY_BIN_DIR "/e2e/") + name).c_str(), "rb");
        // Ends the test when a file cannot be opened, before the null handle reaches fread.
        ASSERT_TRUE(f) << name;
        std::string text(65536, '\0');
        // Cuts the buffer to the bytes read, or the parser would see the zero bytes behind them. A
        // script longer than 65536 bytes would be read only in part.
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
        EXPECT_TRUE(e2e::ParseInputScript(text, steps, err)) << name << ": " << err;
        // A file holding nothing but comments could parse without an error, so the steps are
        // checked as well.
        EXPECT_FALSE(steps.empty()) << name;
    }
}

// The guild creation sheet: the server's text shown, the name checked in
// order (characters, length, chat filter), the creation request sent.
#include <gtest/gtest.h>

#include <string>

#include "app/KChatFilter.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "engine/KOneTimePad.h"
#include "services/KClientCallback.h"
#include "services/UiWindowRegistry.h"
#include "support/dialogs_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/guild/KUiGuildCreateSheet.h"

namespace {

// The fixture writes this as the sheet's scheme file. The section names are also the names
// ui.Click takes, and WithoutName is the text the refusal test expects for an empty name.
constexpr const char* kScheme =
    "[Main]\nLeft=200\nTop=150\nWidth=300\nHeight=220\n"
    "[ListInfo]\nLeft=10\nTop=10\nWidth=280\nHeight=100\nFont=12\n"
    "[ErrorBox]\nLeft=10\nTop=115\nWidth=280\nHeight=14\nWithoutName=Need a name\n"
    "[Input]\nLeft=10\nTop=135\nWidth=200\nHeight=16\nType=2\n"
    "[BtnDone]\nLeft=20\nTop=180\nWidth=60\nHeight=24\n"
    "[BtnCancel]\nLeft=120\nTop=180\nWidth=60\nHeight=24\n"
    "[BtnClose]\nLeft=280\nTop=2\nWidth=16\nHeight=16\n";

// The literals are split after some escapes because a hex escape takes in every hex digit that
// follows: "\xDE" directly before an "a" would be read as one longer number.
const char* const kBadChars = "T\xAAn l\xB7nh \xAE\xDE" "a Kh\xABng \xAE\xAD\xEE" "c c\xE3 kho\xB6ng tr\xBEng, k\xDD t\xF9 \xAE\xC6" "c bi\xD6t.";
const char* const kBadLength = "T\xAAn l\xB7nh \xAE\xDE" "a ph\xB6i t\xF5 6 \xAE\xD5n 16 k\xFD t\xF9.";
const char* const kRejected = "T\xAAn l\xB7nh \xAE\xDE" "a ch\xF8" "a t\xF5 ng\xF7 kh\xABng th\xDD" "ch h\xEEp.";

struct GuildCreateTest : ::testing::Test {
    GuildCreateTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiGuildCreateSheet>(kScheme);
        // The rule is enciphered in place and the line break is added afterwards, so the break
        // stays plain in the file. Initialize comes last, when the file is there to be read.
        std::string rule = "+badword";
        EDOneTimePad_Encipher(rule.data(), static_cast<int>(rule.size()));
        ui.WriteFile("\\settings\\chatsent.flt", rule + "\r\n");
        chatFilter.Initialize();
    }
    // This also runs when an ASSERT has ended a test early with the sheet still open, so the next
    // test starts without it.
    ~GuildCreateTest() override {
        chatFilter.Release();
        KUiGuildCreateSheet::CloseWindow(true);
        WndRoot_FrameWalk();
    }
    // Call this after opening the sheet and before ui.Click, since it gives the controls the names
    // that clicks look up. It returns null once the sheet is closed.
    KUiGuildCreateSheet* Sheet() {
        KUiGuildCreateSheet* sheet = KUiGuildCreateSheet::GetIfVisible();
        if (sheet) ui.NameControls(*sheet);
        return sheet;
    }
    // "(closed)" equals none of the expected errors, so a sheet that wrongly accepted a name fails
    // the comparison with a readable value.
    std::string Error() {
        KUiGuildCreateSheet* sheet = KUiGuildCreateSheet::GetIfVisible();
        return sheet ? std::string(sheet->m_Error.GetTextPtr(), static_cast<size_t>(sheet->m_Error.GetLength())) : "(closed)";
    }
    UiHarness ui;
    DialogsWorldShell world;
    CChatFilter chatFilter;
};

TEST_F(GuildCreateTest, ServerTextOpensTheSheetAndAGoodNameIsSent) {
    // Used as a format, this text would ask for an argument that nobody passes and would shrink %%
    // to a single %.
    const char* text = "Found a guild for %s 100%%";
    ClientCallback().OnCoreNotify(NTF_GUILD_CREATE, reinterpret_cast<intptr_t>(text), 0);
    KUiGuildCreateSheet* sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->m_Info.GetCount(), 1);
    char shown[128] = {};
    sheet->m_Info.GetOneMessage(0, shown, sizeof shown, true);
    EXPECT_STREQ(shown, text);  // shown as it is, never used as a format
    EXPECT_EQ(WndRoot_GetFocus(), &sheet->m_Input);

    // A second text while the sheet is visible is not added.
    ClientCallback().OnCoreNotify(NTF_GUILD_CREATE, reinterpret_cast<intptr_t>("again"), 0);
    EXPECT_EQ(sheet->m_Info.GetCount(), 1);

    ui.Type("Ravens7");
    ui.Click("BtnDone");
    // The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(world.calls.size(), 1u);
    EXPECT_EQ(world.calls[0], (DialogsWorldShell::Call{"GuildAction", GACT_CREATE, 1, "Ravens7"}));
    EXPECT_EQ(KUiGuildCreateSheet::GetIfVisible(), nullptr);
}

TEST_F(GuildCreateTest, RefusesBadNamesWithTheFirstRuleTheyBreak) {
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"", "Need a name"},
        {"Rav ens", kBadChars},     // a space fails the characters before the length
        {"Rav;ens", kBadChars},
        {"Ravens\xE1", kBadChars},  // may not end in a letter above 0x80
        {"Rave", kBadLength},
        {"Ravens12345678901", kBadLength},
        {"badword1", kRejected},
    };
    // A refusal leaves the sheet open, so from the second case on OpenWindow is called while the
    // sheet of the case before is still there.
    for (const Case& c : cases) {
        ASSERT_NE(KUiGuildCreateSheet::OpenWindow(nullptr), nullptr);
        Sheet();
        ui.Type(c.name);
        ui.Click("BtnDone");
        EXPECT_EQ(Error(), c.error) << c.name;
        // The calls are not cleared between cases, so one request sent by any earlier name would
        // show here too.
        EXPECT_TRUE(world.calls.empty()) << c.name;
    }
    // Letters of the code page inside the name are fine.
    EXPECT_EQ(GuildNameProblem("Ra\xE1vens", ""), nullptr);
    // The sheet of the last refused name is still open, and cancelling has to close it without
    // sending that name.
    ui.Click("BtnCancel");
    EXPECT_EQ(KUiGuildCreateSheet::GetIfVisible(), nullptr);
    EXPECT_TRUE(world.calls.empty());
}

}  // namespace

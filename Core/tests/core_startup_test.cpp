// Start-up and shut-down of the world: the order of the managers, the console
// lines, the loading screen's progress, partial starts, and the string
// resource.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/CoreGlobals.h"
#include "assembly/KCoreShell.h"
#include "core/KWorldStartup.h"
#include "core/ManagerTable.h"
#include "core/WorldInstall.h"
#include "core/modules/ISceneModule.h"
#include "protocol/Protocol.h"
#include "support/ScopedOverride.h"
#include "support/WorldFixture.h"

namespace {

// One log shared by all recording managers, so it shows the order between managers and not just
// the calls of each. SetUp empties it for each test.
std::vector<std::string> g_Log;

// A manager that logs what is asked of it.
class RecordingManager final : public IKManager {
public:
    // The empty default lets the fixture hold an array of these, which SetUp then fills. Only the
    // pointer is kept, so the text must outlive the manager.
    explicit RecordingManager(const char* name = "") : name_(name) {}
    const char* GetName() override { return name_; }
    int Init() override {
        g_Log.push_back(std::string("Init ") + name_);
        // A test sets initResult to 0 to make start-up fail at this manager.
        return initResult;
    }
    int Release() override {
        g_Log.push_back(std::string("Release ") + name_);
        return 1;
    }
    void SetWorldBuffer(void* buffer) override {
        g_Log.push_back(std::string("Buffer ") + name_);
        lastBuffer = buffer;
    }
    const char* name_;
    int initResult = 1;
    void* lastBuffer = nullptr;
};

// Puts `manager` into a slot in place of whatever it holds (a plug into a
// taken slot is refused, so the slot is freed first).
void Replug(int slot, IKManager* manager) {
    // When `manager` is null, both calls free the slot and it falls back to its default manager.
    PlugManager(slot, nullptr);
    PlugManager(slot, manager);
}

// Saves the manager of each slot and puts recorders into those from MGR_ITEM on, so a test sees
// the calls start-up makes without the real managers running. Slots below MGR_ITEM keep their own
// manager. Tests that need the real ones plug them back from saved_.
class CoreStartupTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_Log.clear();
        // All slots are saved before the first one is replaced, so TearDown can restore them.
        for (int slot = 0; slot < MGR_COUNT; ++slot) saved_[slot] = GetManager(slot);
        for (int slot = MGR_ITEM; slot < MGR_COUNT; ++slot) {
            // The recorder takes the slot's own name, so the tests can build the expected log and
            // console lines from ManagerSlotName().
            managers_[slot] = RecordingManager(ManagerSlotName(slot));
            Replug(slot, &managers_[slot]);
        }
        Folder();  // an empty game folder: no settings, no scripts
        SetConsoleCapture(true);
    }
    void TearDown() override {
        SetConsoleCapture(false);
        // The recorders are members of this fixture and die with it. The slots must let go of them
        // first, or the global table would point at destroyed objects.
        for (int slot = 0; slot < MGR_COUNT; ++slot) Replug(slot, saved_[slot]);
        WorldFixture::TearDown();
    }
    // Console text with the measured times blanked.
    static std::string Console() {
        // Load times differ from run to run, so they are replaced before the text is compared.
        return std::regex_replace(TakeConsoleCapture(), std::regex("Used time : [0-9]+"), "Used time : T");
    }
    void WriteLoadingScreenFiles(const char* mode) {
        Folder().Write("\\config.ini", std::string("[Client]\nUiVersion=2\nUiMode=") + mode + "\n");
        // The mode letter is lowered for the file name: "B" in the settings leads to
        // bg-loading-b.spr.
        represent.images["\\spr\\002\\bg-loading-" + std::string(1, static_cast<char>(tolower(mode[0]))) + ".spr"] =
            KImageInfo{1, 0, 800, 600, 0, 0, 1, 0, 0};
    }

    RecordingManager managers_[MGR_COUNT];
    IKManager* saved_[MGR_COUNT] = {};
};

// The empty game folder has no player and no partner settings: the world
// start says so and goes on.
const std::string kNoPlayerSettings =
    "ERROR: [LoadNormalLevelWarrior] File \"\\settings\\player\\warrior_level.txt\" not found!!!\n"
    "[ERROR] PlayerSetting Loading Failed!!!!!!\n"
    "[ERROR] PartnerSetting Loading Failed!!!!!!\n";

TEST_F(CoreStartupTest, StartAndStopRunTheManagersInOrderWithTheirConsoleLines) {
    ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
    const std::string rule(79, '=');
    EXPECT_EQ(Console(), rule + "\n" +
                             "MaxSubWorldCount = 1\tMaxPlayerCount = 2\tMaxNpcCount = 256\n"
                             "MaxItemCount = 4000\tMaxObjCount = 256\n"
                             "MaxPlayerLevel = 0\tMaxNpcLevel = 255\n"
                             "MaxSkillCount = 2000\tMaxSkillLevel = 64\tMaxMissileCount = 500\n" +
                             rule + "\n" + "Manager [ 0 ] Script Loaded.Used time : T\n");
    // InitGlobalEnv loads the script manager alone; the recorders are not touched until
    // StartWorld.
    EXPECT_TRUE(g_Log.empty());
    EXPECT_EQ(Shell()->GetPacketLength(0xFA), -1);  // marked by start-up

    ASSERT_EQ(Shell()->StartWorld(), 1);
    // The complaints about missing player and partner settings come before the first manager's
    // line, so the expected text starts with them.
    std::string expected = kNoPlayerSettings;
    std::vector<std::string> order;
    // The ten managers sit in slots 1 to 10, but the console counts them from 0: slot 1 prints as
    // "Manager [ 0 ]".
    for (int i = 0; i < 10; ++i) {
        const char* name = ManagerSlotName(i + 1);
        expected += "Manager [ " + std::to_string(i) + " ] " + name + " Loaded.Used time : T\n";
        order.push_back(std::string("Init ") + name);
        // Each manager is given the world buffer straight after its own Init, before the next
        // manager starts.
        order.push_back(std::string("Buffer ") + name);
    }
    // The title settings and the PK rules are missing too.
    expected += "[ERR] \\settings\\player\\title.txt setting file loading failed!\n"
                "[ERROR] PKParam setting file loading failed!\n";
    EXPECT_EQ(Console(), expected);
    EXPECT_EQ(g_Log, order);
    EXPECT_EQ(managers_[MGR_BATTLE].lastBuffer, GetWorldBuffer());

    // Cleared so that the log below holds nothing but what StopWorld does.
    g_Log.clear();
    EXPECT_EQ(Shell()->StopWorld(), 1);
    std::vector<std::string> released;
    // Release runs backwards, from Battle down to Item, the reverse of the start order.
    for (int slot = MGR_BATTLE; slot >= MGR_ITEM; --slot) released.push_back(std::string("Release ") + ManagerSlotName(slot));
    EXPECT_EQ(g_Log, released);
    EXPECT_EQ(Shell()->Cleanup(), 1);
}

// The world's console lines reach the terminal as UTF-8: a name in TCVN3
// is converted, not written as raw bytes.
TEST(CoreConsole, LinesReachTheTerminalAsUtf8) {
    testing::internal::CaptureStdout();
    // In TCVN3 the bytes B9, AE and E3 are the letters U+1EA1, U+0111 and U+00F3. A hex escape
    // swallows any hex digits after it, so take care when changing the letter that follows one.
    g_CoreConsole("[ERROR] Can't load skill level data script [%s]\n", "B\xB9n \xAE\xE3ng");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ERROR] Can't load skill level data script [B\u1ea1n \u0111\u00f3ng]\n");
}

TEST_F(CoreStartupTest, ALoaderThreadThatDoesNotStartFailsStartUp) {
    class NoLoader final : public ISceneModule {
    public:
        bool StartLoader() override { return false; }
    } scene;
    // Declared after `scene` and so destroyed before it, while the module it deals with still
    // exists.
    ScopedOverride<KWorldModules> modules(g_Modules);
    g_Modules.scene = &scene;
    EXPECT_EQ(Shell()->InitGlobalEnv(), 0);
    // Not even the banner with the world's limits is printed, so the loader thread is started
    // ahead of it.
    EXPECT_EQ(Console(), "");  // nothing further started
}

TEST_F(CoreStartupTest, AFailingManagerStopsStartUpAndStopStillReleasesAll) {
    LendRepresentShell();
    // Npc is the fourth manager, so three succeed before the failure and six are never reached.
    managers_[MGR_NPC].initResult = 0;
    ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
    // Throws away the text of InitGlobalEnv, so the comparison below covers StartWorld alone.
    TakeConsoleCapture();
    EXPECT_EQ(Shell()->StartWorld(), 0);
    // The failed manager's Init is the last entry: it gets no buffer, and no later manager is
    // started.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Init Item", "Buffer Item", "Init FightSkill", "Buffer FightSkill",
                                               "Init Missile", "Buffer Missile", "Init Npc"}));
    // There is no line for Npc, and the title and PK complaints of a full start are absent,
    // because StartWorld returns at the failure.
    EXPECT_EQ(Console(), kNoPlayerSettings +
                             "Manager [ 0 ] Item Loaded.Used time : T\nManager [ 1 ] FightSkill Loaded.Used time : T\n"
                             "Manager [ 2 ] Missile Loaded.Used time : T\n");
    g_Log.clear();
    EXPECT_EQ(Shell()->StopWorld(), 1);
    // All ten are released, including Npc, which failed, and the six that never saw Init. A
    // manager's Release must therefore cope without a successful Init before it.
    EXPECT_EQ(g_Log.size(), 10u);
    EXPECT_EQ(Shell()->Cleanup(), 1);
    // Cleanup also lets go of the lent represent shell.
    EXPECT_EQ(g_pRepresentShell, nullptr);
}

TEST_F(CoreStartupTest, ATakenManagerSlotRefusesASecondManager) {
    RecordingManager other("Other");
    // The count of refusals is not reset here, so the check below looks for a rise of one.
    const int refused = RefusedRegistrations();
    EXPECT_FALSE(PlugManager(MGR_NPC, &other));
    // A refused plug leaves the present holder in place.
    EXPECT_EQ(GetManager(MGR_NPC), &managers_[MGR_NPC]);
    EXPECT_EQ(RefusedRegistrations(), refused + 1);
    EXPECT_TRUE(PlugManager(MGR_NPC, &managers_[MGR_NPC]));  // the same manager again
    EXPECT_TRUE(PlugManager(MGR_NPC, nullptr));
    // Unplugging does not leave a null behind: GetManager still returns an object, so callers need
    // not test for one.
    EXPECT_STREQ(GetManager(MGR_NPC)->GetName(), "Npc");  // the slot's default
    // MGR_COUNT is one past the last slot.
    EXPECT_FALSE(PlugManager(MGR_COUNT, &other));
}

TEST_F(CoreStartupTest, StopAndCleanupOfAWorldThatNeverStartedAreSafe) {
    for (int slot = 0; slot < MGR_COUNT; ++slot) Replug(slot, saved_[slot]);  // the library's own
    // Each call must report success with nothing to undo. The second round below starts only the
    // environment and then cleans up before stopping, the reverse of the usual order.
    EXPECT_EQ(Shell()->StopWorld(), 1);
    EXPECT_EQ(Shell()->Cleanup(), 1);
    EXPECT_EQ(Shell()->Cleanup(), 1);
    ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
    EXPECT_EQ(Shell()->Cleanup(), 1);
    EXPECT_EQ(Shell()->StopWorld(), 1);
}

TEST_F(CoreStartupTest, TheLibrarysOwnManagersSurviveAPartialStartInAnEmptyFolder) {
    for (int slot = 0; slot < MGR_COUNT; ++slot) Replug(slot, saved_[slot]);
    LendRepresentShell();
    LendCallback();
    LendNetClient();
    ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
    Shell()->SetViewSize(800, 600);
    // The result is ignored on purpose, because the test is about the calls that follow, whichever
    // manager stops the start.
    Shell()->StartWorld();  // whatever fails in an empty folder stops it part-way
    // Several rounds, so that state left by the first tick is met by the next ones.
    for (int i = 0; i < 3; ++i) {
        Shell()->Pulse();
        Shell()->UpdateView();
        Shell()->DrawScene();
    }
    EXPECT_EQ(Shell()->StopWorld(), 1);
    EXPECT_EQ(Shell()->Cleanup(), 1);
    EXPECT_EQ(Shell()->Pulse(), 1);  // a cleaned world still ticks harmlessly
}

TEST_F(CoreStartupTest, WithoutBattleSettingsTheLibrarysBattleManagerStopsStartUp) {
    // Just the battle manager is the library's own. The other nine recorders succeed, so a failed
    // start can only come from it.
    Replug(MGR_BATTLE, saved_[MGR_BATTLE]);
    ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
    TakeConsoleCapture();
    EXPECT_EQ(Shell()->StartWorld(), 0);
    const std::string console = TakeConsoleCapture();
    EXPECT_NE(console.find("[ERROR] Battle init failed! Can not load \\settings\\battles\\battle_info.ini!\n"),
              std::string::npos);
    // The "Loaded" line is printed after a successful Init, so a failed manager must not show one.
    EXPECT_EQ(console.find("Battle Loaded"), std::string::npos);

    Folder().Write("\\settings\\battles\\battle_info.ini", "[PLTask]\nGroupId=300\nTop=307\n");
    // The start is repeated without a StopWorld in between: once the file exists, a world that
    // stopped part-way can be started again.
    EXPECT_EQ(Shell()->StartWorld(), 1);
    EXPECT_NE(TakeConsoleCapture().find("Manager [ 9 ] Battle Loaded"), std::string::npos);
    Shell()->StopWorld();
    EXPECT_NE(TakeConsoleCapture().find("Battle Manager Release...\n"), std::string::npos);
}

TEST_F(CoreStartupTest, LoadingBarFollowsStartUpProgress) {
    WriteLoadingScreenFiles("a");
    // The frame is 400 by 40 and the bar 200 by 20. The positions and widths expected below are
    // worked out from these sizes.
    represent.images["\\spr\\002\\bg_progress_login-a.spr"] = KImageInfo{1, 0, 400, 40, 0, 0, 1, 1, 0};
    represent.images["\\spr\\002\\progress_login-a.spr"] = KImageInfo{1, 0, 200, 20, 0, 0, 1, 0, 0};
    LendRepresentShell();
    ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
    ASSERT_EQ(Shell()->StartWorld(), 1);

    // 10 %, then 10 + i * 8 for the ten managers, then 90 % and 100 %.
    const int percents[] = {10, 10, 18, 26, 34, 42, 50, 58, 66, 74, 82, 90, 100};
    // Each progress step paints three batches, always as background, frame, bar. Thirteen steps
    // make 39, and step f begins at batch 3 * f.
    ASSERT_EQ(represent.batches.size(), 3 * std::size(percents));
    EXPECT_EQ(represent.framesBegun, static_cast<int>(std::size(percents)));
    // Each frame that was begun must also be ended.
    EXPECT_EQ(represent.framesEnded, represent.framesBegun);
    for (size_t f = 0; f < std::size(percents); ++f) {
        const auto& bg = represent.batches[3 * f];
        const auto& frame = represent.batches[3 * f + 1];
        const auto& bar = represent.batches[3 * f + 2];
        ASSERT_EQ(bg.kind, DRAW_KIND_IMAGES);
        ASSERT_EQ(frame.kind, DRAW_KIND_IMAGES);
        ASSERT_EQ(bar.kind, DRAW_KIND_IMAGE_PARTS);
        EXPECT_EQ(bar.singlePlane, 1);
        const KDrawImagePart part = bar.Record<KDrawImagePart>(0);
        // The bar starts at 30 % of its width and the progress fills the other 70. Division drops
        // the rest: 18 % gives 12 + 30 = 42, which is 84 of 200 pixels.
        const int shown = percents[f] * 70 / 100 + 30;
        EXPECT_EQ(part.right, shown * 200 / 100) << percents[f];
        EXPECT_EQ(part.bottom, 20);
    }
    // 10 % shows 37 of 100; 100 % the whole bar.
    EXPECT_EQ(represent.batches[2].Record<KDrawImagePart>(0).right, 74);
    EXPECT_EQ(represent.batches.back().Record<KDrawImagePart>(0).right, 200);

    const KDrawImage frame = represent.batches[1].Record<KDrawImage>(0);
    EXPECT_STREQ(frame.name, "\\spr\\002\\bg_progress_login-a.spr");
    EXPECT_EQ(frame.x, 200);  // (800 - 400) * 0.5
    // 560 / 1.2 is 466.67, cut to 466.
    EXPECT_EQ(frame.y, 466);  // (600 - 40) / 1.2
    EXPECT_EQ(frame.mode, DRAW_MODE_MIX);
    EXPECT_EQ(frame.alpha, 255);
    EXPECT_EQ(frame.frame, -1);
    const KDrawImagePart bar = represent.batches[2].Record<KDrawImagePart>(0);
    // The bar lies inside the frame, 6 to the right of its corner and 4 below it: 200 + 6 here and
    // 466 + 4 for y.
    EXPECT_EQ(bar.x, 206);
    EXPECT_EQ(bar.y, 470);
    EXPECT_EQ(bar.mode, DRAW_MODE_ALPHA);
    EXPECT_STREQ(represent.batches[0].Record<KDrawImage>(0).name, "\\spr\\002\\bg-loading-a.spr");
}

TEST_F(CoreStartupTest, LoadingScreenPlacesItsFrameByTheUiMode) {
    // Modes b, c and d place the frame on a screen of 1024x768, 1280x720 and 1280x800. For "B"
    // that is x = 362 and y = 718 / 1.2, cut to 598. Mode "e" expects 400, 300, with no image size
    // in it.
    struct Case {
        const char* mode;
        int x, y;
    } cases[] = {{"B", (1024 - 300) / 2, static_cast<int>((768 - 50) / 1.2)},
                 {"c", (1280 - 300) / 2, static_cast<int>((720 - 50) / 1.2)},
                 {"d", (1280 - 300) / 2, static_cast<int>((800 - 50) / 1.2)},
                 {"e", 400, 300}};
    LendRepresentShell();
    for (const Case& c : cases) {
        // The image names are kept from one call to the next, so without a reset the second mode
        // would still draw the first one's images. The reset also drops the represent shell, which
        // is why it is lent again.
        ResetWorldState();
        LendRepresentShell();
        represent.Clear();
        WriteLoadingScreenFiles(c.mode);
        const char m = static_cast<char>(tolower(c.mode[0]));
        represent.images[std::string("\\spr\\002\\bg_progress_login-") + m + ".spr"] =
            KImageInfo{1, 0, 300, 50, 0, 0, 1, 0, 0};
        represent.images[std::string("\\spr\\002\\progress_login-") + m + ".spr"] =
            KImageInfo{1, 0, 100, 10, 0, 0, 1, 0, 0};
        ASSERT_EQ(g_ShowLoadingProgress(50), 1) << c.mode;
        const KDrawImage frame = represent.batches[1].Record<KDrawImage>(0);
        EXPECT_EQ(frame.x, c.x) << c.mode;
        EXPECT_EQ(frame.y, c.y) << c.mode;
        // The bar keeps its distance of 6 from the frame in each mode.
        EXPECT_EQ(represent.batches[2].Record<KDrawImagePart>(0).x, c.x + 6) << c.mode;
    }
}

TEST_F(CoreStartupTest, LoadingScreenNeedsConfigShellAndFrame) {
    EXPECT_EQ(g_ShowLoadingProgress(50), 0);  // no shell, no config
    LendRepresentShell();
    EXPECT_EQ(g_ShowLoadingProgress(50), 0);  // no config
    EXPECT_TRUE(represent.batches.empty());
    WriteLoadingScreenFiles("a");
    represent.beginFrameResult = false;
    // If the frame cannot be begun, the call reports 0 and paints nothing, although settings and
    // images are there.
    EXPECT_EQ(g_ShowLoadingProgress(50), 0);
    EXPECT_TRUE(represent.batches.empty());
    represent.beginFrameResult = true;
    // A bar image without size draws an empty bar name; the frame is still painted.
    EXPECT_EQ(g_ShowLoadingProgress(50), 1);
    ASSERT_EQ(represent.batches.size(), 3u);
    EXPECT_STREQ(represent.batches[2].Record<KDrawImagePart>(0).name, "");
    Shell()->SetRepresentShell(nullptr);
    // The settings are still in place, so the missing shell alone causes the 0.
    EXPECT_EQ(g_ShowLoadingProgress(50), 0);
}

// The settings name the images once: later frames draw the named images
// without reading "\config.ini" again; an image that had no size is named
// again from the settings of that moment.
TEST_F(CoreStartupTest, LoadingScreenReadsTheSettingsUntilItsImagesAreNamed) {
    WriteLoadingScreenFiles("a");
    represent.images["\\spr\\002\\bg_progress_login-a.spr"] = KImageInfo{1, 0, 400, 40, 0, 0, 1, 1, 0};
    LendRepresentShell();
    ASSERT_EQ(g_ShowLoadingProgress(50), 1);  // the bar has no size yet: its name is dropped
    EXPECT_STREQ(represent.batches[2].Record<KDrawImagePart>(0).name, "");
    // The version picks the image folder, so a name read from now on comes from 003 rather than
    // 002.
    Folder().Write("\\config.ini", "[Client]\nUiVersion=3\nUiMode=a\n");
    represent.images["\\spr\\003\\progress_login-a.spr"] = KImageInfo{1, 0, 100, 10, 0, 0, 1, 0, 0};
    represent.Clear();
    ASSERT_EQ(g_ShowLoadingProgress(50), 1);
    // One frame now mixes both folders: the frame image had a size and keeps its name from 002,
    // while the bar, whose name was dropped, is looked up again in 003.
    EXPECT_STREQ(represent.batches[1].Record<KDrawImage>(0).name, "\\spr\\002\\bg_progress_login-a.spr");
    EXPECT_STREQ(represent.batches[2].Record<KDrawImagePart>(0).name, "\\spr\\003\\progress_login-a.spr");
    EXPECT_EQ(represent.batches[2].Record<KDrawImagePart>(0).right, 65);  // 50 % shows 65 of 100
    // With the file gone the call can succeed only from the names it kept, now that both images
    // have one.
    Folder().Remove("\\config.ini");
    represent.Clear();
    ASSERT_EQ(g_ShowLoadingProgress(100), 1);
    ASSERT_EQ(represent.batches.size(), 3u);
    EXPECT_EQ(represent.batches[2].Record<KDrawImagePart>(0).right, 100);
}

TEST_F(CoreStartupTest, StringResourceGivesNumberedTextsOnceStarted) {
    // Id 42 has a row with an empty text and 43 has no row. Both read as "", so a caller cannot
    // tell them apart.
    Folder().Write("\\settings\\StringResource.txt", "ID\tSTRING\n7\tseven\n42\t\n100\thundred\n");
    char text[32] = "junk";
    g_GetResString(7, text, sizeof text);
    // The buffer is overwritten with an empty text, so the caller does not go on with its old
    // contents.
    EXPECT_STREQ(text, "");  // not open before start-up
    ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
    ASSERT_EQ(Shell()->StartWorld(), 1);
    struct Case {
        int id;
        const char* text;
    } cases[] = {{7, "seven"}, {100, "hundred"}, {42, ""}, {43, ""}, {-1, ""}};
    for (const Case& c : cases) {
        // Refilled each time, so that the text of the case before cannot pass for an answer.
        std::strcpy(text, "junk");
        g_GetResString(c.id, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.id;
    }
    char tiny[4] = "xyz";
    g_GetResString(100, tiny, sizeof tiny);
    // "hundred" needs 8 bytes and the buffer has 4. The check demands a terminator inside the
    // buffer, so at most 3 characters, and leaves open which ones remain.
    EXPECT_LT(std::strlen(tiny), sizeof tiny);
    g_GetResString(7, nullptr, 10);  // no buffer: nothing happens
}

}  // namespace

// The shell's operation requests on the player and its character, the
// window class scripts and the game paths of sounds against the prepared
// world.
#include "shell_world.h"

namespace shelltest {
namespace {

TEST_F(ShellIds, OperationRequestsActOnThePlayer) {
    iCoreShell* shell = Shell();
    KPlayer& player = g_Player[1];
    KNpc& me = g_Npc[kMe];
    // One request per row: what to set up after the common reset, the action with its two
    // parameters, its result, what must have changed and the messages shown. A row may leave
    // prepare or check null.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int id;
        intptr_t param1, param2;
        int result;
        std::function<void()> check;
        std::vector<std::string> messages;
    };
    // The table keeps the addresses of these records as integers, so the records have to live as
    // long as the rows that name them.
    static const KUiObjectDesc kLeftSkill{UOD_SHORTCUT_SKILL, kLeftOnly, 0, 0, 0, 0, 0};
    static const KUiObjectDesc kNoSkill{UOD_SHORTCUT_SKILL, 0, 0, 0, 0, 0, 0};
    static KUiPlayerRef self{}, ann{}, wolf{}, nobody{};
    std::strcpy(self.szName, "Hero");
    // The owner id of the client player is what makes this record the player itself; Ann's has
    // another owner id and her character's id and index.
    self.uOwnerId = player.m_dwID;
    std::strcpy(ann.szName, "Ann");
    ann.uOwnerId = 0x66;
    ann.uId = kAnnId;
    ann.nIndex = kAnn;
    // The wolf has a character id and index but neither a name nor an owner, unlike a player.
    wolf.uId = kWolfId;
    wolf.nIndex = kWolf;
    nobody.uOwnerId = 0;
    // The literals are split after some hex escapes because the next letter is a hex digit and
    // would otherwise be swallowed by the escape.
    const std::string kRiding = "Tr\xAAn ng\xF9""a kh\xABng th\xD3 ti\xD5n h\xB5nh!";
    const std::string kSitting = "B\xB9n \xAE""ang ng\xE5i thi\xD2n kh\xABng th\xD3 l\xAAn ng\xF9""a";
    const std::string kOwnPos = "T\xF9 truy t\xD7m t\xE4""a \xAE\xE9 b\xB6n th\xA9n? Th\xCBt ng\xED ng\xC8n!";
    const Case cases[] = {
        {"run mode toggles", nullptr, ACT_SWITCH_STANCE, 1, 0, 1, [&] { EXPECT_EQ(player.m_nRunMode, 0); }, {}},
        {"sitting down marks the state flag", nullptr, ACT_SWITCH_STANCE, 2, 0, 1,
         [&] {
             EXPECT_TRUE(player.HasStateFlag(1));
             // Sitting sets the flag at once and also leaves a command for the character to carry
             // out.
             EXPECT_EQ(me.m_Command.id, cmd_sit);
         },
         {}},
        {"no sitting on a horse", [&] { me.m_nRideLook = 1; }, ACT_SWITCH_STANCE, 2, 0, 1,
         [&] { EXPECT_FALSE(player.HasStateFlag(1)); }, {kRiding}},
        {"no horse, no riding", nullptr, ACT_SWITCH_STANCE, 4, 0, 1, [&] { EXPECT_EQ(SentOf(0x74), 0u); }, {}},
        {"riding up", [&] { items.horse = 7; }, ACT_SWITCH_STANCE, 4, 0, 1,
         [&] { EXPECT_EQ(SentOf(0x74), 1u); }, {}},
        {"no riding while sitting",
         [&] {
             // The horse is there, so the refusal can come from sitting alone; the row before
             // shows that the same horse is ridden while standing.
             items.horse = 7;
             me.m_nDoing = do_sit;
         },
         ACT_SWITCH_STANCE, 4, 0, 1, [&] { EXPECT_EQ(SentOf(0x74), 0u); }, {kSitting}},
        {"ping", nullptr, ACT_PING, 0, 0, 1, [&] { EXPECT_EQ(SentOf(0x78), 1u); }, {}},
        {"left hand skill", nullptr, ACT_SET_HAND_SKILL, P(&kLeftSkill), 0, 1,
         [&] { EXPECT_EQ(List(kMe).GetLeftSkill(), kLeftOnly); }, {}},
        {"right hand skill", nullptr, ACT_SET_HAND_SKILL, P(&kLeftSkill), 1, 1,
         [&] { EXPECT_NE(List(kMe).GetRightSkill(), kLeftOnly) << "a left-only skill"; }, {}},
        {"skill 0 changes nothing", nullptr, ACT_SET_HAND_SKILL, P(&kNoSkill), 0, 1,
         [&] { EXPECT_NE(List(kMe).GetLeftSkill(), 0); }, {}},
        {"open shop", nullptr, ACT_OPEN_SHOP, P("Hot"), 0, 1, [&] { EXPECT_EQ(SentOf(0x85), 1u); }, {}},
        {"view own position", nullptr, ACT_VIEW_POS, P(&self), 0, 1, [] { EXPECT_TRUE(g_ScriptCalls.empty()); },
         {kOwnPos}},
        {"view a position", nullptr, ACT_VIEW_POS, P(&ann), 0, 1,
         [] { EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"OnViewPos,102"}); }, {}},
        {"view by an empty name", nullptr, ACT_VIEW_POS, P(&nobody), 0, 1, [] { EXPECT_TRUE(g_ScriptCalls.empty()); },
         {}},
        {"follow a player", nullptr, ACT_FOLLOW_PLAYER, P(&ann), 0, 1, [&] { EXPECT_EQ(me.m_nFollowTarget, kAnn); },
         {}},
        {"no following a monster", nullptr, ACT_FOLLOW_PLAYER, P(&wolf), 0, 1,
         [&] { EXPECT_EQ(me.m_nFollowTarget, 0); }, {}},
        {"rank list", nullptr, ACT_SEND_57, 3, 0, 1, [&] { EXPECT_EQ(SentOf(0x70), 1u); }, {}},
        {"tick request", nullptr, ACT_TICK_REQUEST, 9, 0, 1, [&] { EXPECT_EQ(SentOf(0x81), 1u); }, {}},
        {"no such state to cancel", nullptr, ACT_CANCEL_STATE, 0x123, 1, 0, [&] { EXPECT_EQ(SentOf(0x69), 0u); }, {}},
        {"task list", nullptr, ACT_TASK_PANEL, 0, 5, 1,
         [] { EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"LoadTaskList,5"}); }, {}},
        {"task intro", nullptr, ACT_TASK_PANEL, 1, 6, 1,
         [] { EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"LoadTaskIntro,6"}); }, {}},
        {"no third task panel", nullptr, ACT_TASK_PANEL, 2, 6, 1, [] { EXPECT_TRUE(g_ScriptCalls.empty()); }, {}},
        {"sound outside the game folder", nullptr, ACT_PLAY_SOUND, P("..\\..\\x.wav"), 0, 1, nullptr, {}},
        {"no sound name", nullptr, ACT_PLAY_SOUND, 0, 0, 1, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from the same state, since the requests change the one player and
        // character they share. Without this a follow target or a sitting flag would carry over to
        // the next row.
        net.sent.clear();
        g_ScriptCalls.clear();
        messages.clear();
        // Run mode starts at 1, so a single toggle has to end at 0.
        player.m_nRunMode = 1;
        player.SetStateFlag(1, false);
        me.m_nDoing = do_stand;
        me.m_nRideLook = 0;
        me.m_nFollowTarget = 0;
        me.m_Command = {};
        items.horse = 0;
        // The row's own setup must come after the reset, which would otherwise undo it.
        if (c.prepare) c.prepare();
        EXPECT_EQ(shell->DoAction(c.id, c.param1, c.param2), c.result);
        if (c.check) c.check();
        // Compared in every row, so an unexpected message fails even a row that lists none.
        EXPECT_EQ(messages, c.messages);
    }

    // The messages of ids 58, 64 and 65.
    messages.clear();
    // Each of the three requests answers 1 and shows one message, in the order asked.
    for (int id : {ACT_MESSAGE_58, ACT_MESSAGE_64, ACT_MESSAGE_65}) EXPECT_EQ(shell->DoAction(id, 0, 0), 1);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "Nh\xA9n v\xCBt trong tr\xB9ng th\xB8i kh\xE3""a!");

    int32_t x = 0, y = 0;
    // The action fills both coordinates in one call, while the queries give one each as their
    // answer; the two ways must agree.
    EXPECT_EQ(shell->DoAction(ACT_GET_PLAYER_POS, P(&x), P(&y)), 1);
    EXPECT_EQ(x, 768);
    EXPECT_EQ(y, 704);
    EXPECT_EQ(shell->QueryList(LST_PLAYER_POS, 0, 0), 768);
    EXPECT_EQ(shell->QueryList(LST_PLAYER_POS_Y, 0, 0), 704);
}

TEST_F(ShellIds, ClassScriptsRunOnlyFromTheClassFolderByPlainNamesAndTellWhetherOneRan) {
    // The record as a window hands it over: two fields of 32 bytes for the names, then two values.
    // The shell reads the same layout through the bare pointer, so order and sizes have to match.
    struct Call {
        char szClass[32];
        char szFunction[32];
        int32_t nValue[2];
    };
    // A text goes in front of the two values, giving HitText,say,3,4, and without one the function
    // gets the values alone. An empty list of calls stands for a class or function name that is
    // refused or not found.
    struct Case {
        const char* cls;
        const char* function;
        const char* text;
        std::vector<std::string> calls;
    } const cases[] = {
        {"probe", "Hit", nullptr, {"Hit,3,4"}},
        {"probe", "HitText", "say", {"HitText,say,3,4"}},
        {"..\\evil", "Hit", nullptr, {}},
        {"../evil", "Hit", nullptr, {}},
        {"\\script\\evil", "Hit", nullptr, {}},
        {"probe.lua", "Hit", nullptr, {}},
        {"probe", "Hit(1) --", nullptr, {}},
        {"", "Hit", nullptr, {}},
        {"probe", "", nullptr, {}},
        {"missing", "Hit", nullptr, {}},
        {"probe", "NoSuchFunction", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.function);
        g_ScriptCalls.clear();
        // Zeroed for each case, so the bytes after a short name are not left over from the one
        // before.
        Call call{};
        std::strcpy(call.szClass, c.cls);
        std::strcpy(call.szFunction, c.function);
        call.nValue[0] = 3, call.nValue[1] = 4;
        // The answer tells whether a function took the call: a window falls
        // back to its own action when none did.
        EXPECT_EQ(Shell()->DoAction(ACT_CALL_CLASS_SCRIPT, P(&call), P(c.text)), c.calls.empty() ? 0 : 1);
        // The answer alone would not show a script that ran in spite of a refusal, so the recorded
        // calls are compared too.
        EXPECT_EQ(g_ScriptCalls, c.calls);
    }
    // A class name that fills its field without an end is refused.
    g_ScriptCalls.clear();
    Call full;
    // All 32 bytes are letters with no end, so an unbounded read would run on into the function's
    // name behind it.
    std::memset(full.szClass, 'p', sizeof full.szClass);
    std::strcpy(full.szFunction, "Hit");
    EXPECT_EQ(Shell()->DoAction(ACT_CALL_CLASS_SCRIPT, P(&full), 0), 0);
    EXPECT_TRUE(g_ScriptCalls.empty());
}

TEST(ShellPaths, OnlyGamePathsInsideTheFolderAndPlainNamesPass) {
    // A path is refused when one of its parts is exactly two dots, even where other folders
    // precede it, and likewise a drive letter, a control character or an empty text. A part that
    // merely begins with two dots, as in ..x.wav, passes. Plain names are narrower: letters,
    // digits and the underscore pass, a space does not.
    struct Case {
        const char* text;
        bool inside, plain;
    } const cases[] = {
        {"\\sound\\ui\\click.wav", true, false},
        {"sound/ui/click.wav", true, false},
        {"..\\x.wav", false, false},
        {"\\sound\\..\\..\\x.wav", false, false},
        {"\\sound/../x.wav", false, false},
        {"c:\\x.wav", false, false},
        {"\\sound\\..x.wav", true, false},
        {"\\a\\\x01.wav", false, false},
        {"", false, false},
        {"probe", true, true},
        {"Probe_2", true, true},
        {"pro be", true, false},
    };
    for (const Case& c : cases) {
        // Each check gets the size limit for its text, 260 for a path and 32 for a name; the
        // latter is the size of the name fields in the class script record.
        EXPECT_EQ(shell::StaysInGameFolder(c.text, 260), c.inside) << c.text;
        EXPECT_EQ(shell::IsPlainName(c.text, 32), c.plain) << c.text;
    }
}

}  // namespace
}  // namespace shelltest

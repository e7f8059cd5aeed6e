// The client script functions that reach the interface and the server:
// dialogues, talks, input boxes, news, system and chat messages, task
// notes, the server script call, the class-script callback, music and web
// pages, each shown from a small script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/KScriptFuns.h"
#include "core/KScriptMgr.h"
#include "core/KSysMsg.h"
#include "core/iCoreShell.h"
#include "core/modules/IMusicModule.h"
#include "npc/KNpc.h"
#include "platform/Backend.h"
#include "platform/ByteReader.h"
#include "platform/CRuntime.h"
#include "platform/Desktop.h"
#include "player/KPlayer.h"
#include "player/KPlayerDialog.h"
#include "protocol/Protocol.h"
#include "support/PlayerWorld.h"
#include "support/ScriptRunner.h"

namespace {

// One dialogue as the interface received it, copied into strings while the notification is being
// handled.
struct Dialog {
    std::string text;
    std::vector<std::string> options;
};

// Stands in the music slot and notes each file it is asked to play, so a refused path shows up as
// an absent entry.
class MusicRecorder final : public IMusicModule {
public:
    void PlayFile(const char* file) override { played.emplace_back(file); }
    std::vector<std::string> played;
};

class ScriptUi : public PlayerWorldFixture {
protected:
    void SetUp() override {
        PlayerWorldFixture::SetUp();
        me = AddCharacter(100, 12, 77);
        // Ties player entry 1 to the character just added; together with the PlayerIndex global
        // this makes it the valid player for the script functions.
        g_Player[1].m_nIndex = me;
        // Four different bytes, so a swapped byte order would show in the packet test.
        g_Player[1].m_dwID = 0x01020304;
        run.SetGlobal("PlayerIndex", 1);
        run.SetGlobal("ScriptID", 4242);
        // Empties the list of opened addresses, which is shared by the whole process and may hold
        // entries from earlier tests.
        plat::null::TakeOpenedUrls();
        // Every record arrives as a bare address in p1, so the id decides which type it is read
        // as. The handler copies what the tests need into the members. Dialogues, news and system
        // messages pile up in their lists, while the talk, the input box, the note and the script
        // callback keep just the latest one.
        callback.onNotify = [this](int id, intptr_t p1, intptr_t p2) {
            if (id == NTF_NPC_DIALOG) {
                const auto* h = reinterpret_cast<const KUiDialogHeader*>(p1);
                Dialog d{h->text, {}};
                // The options lie directly behind the header in the same block of memory, and
                // optionCount says how many may be read.
                const auto* o = reinterpret_cast<const KUiDialogOption*>(h + 1);
                for (int i = 0; i < h->optionCount; ++i) d.options.emplace_back(o[i].text);
                dialogs.push_back(d);
            }
            if (id == NTF_TALK) {
                const auto* parts = reinterpret_cast<const KChatLineRecord*>(p1);
                // Cleared first so that talk holds the sentences of the last talk alone; p2 is
                // their number.
                talk.clear();
                for (int i = 0; i < p2; ++i) talk.emplace_back(parts[i].text);
            }
            if (id == NTF_NEWS || id == NTF_NEWS_EX) {
                const auto* n = reinterpret_cast<const KUiNewsRecord*>(p1);
                news.push_back({id, n->form, n->text});
                // Zeroed for each news line, so a line sent without a second record cannot show
                // the bytes of the one before it.
                newsBlock.assign(16, 0);
                if (p2) std::memcpy(newsBlock.data(), reinterpret_cast<const void*>(p2), 16);
            }
            if (id == NTF_TEXT_INPUT) input = *reinterpret_cast<const KUiTextInput*>(p1);
            if (id == NTF_SYSTEM_MESSAGE) system.emplace_back(reinterpret_cast<const KSysMsgRecord*>(p1)->text);
            if (id == NTF_TASK_NOTE_ADD) {
                // Copied as raw bytes so the tests can check fixed positions: two 32-bit values at
                // 0 and 4, the title at 8 and the text at 40.
                std::memcpy(note, reinterpret_cast<const void*>(p1), sizeof note);
                noteKind = static_cast<int>(p2);
            }
            if (id == NTF_UI_SCRIPT_CALLBACK) {
                // Also copied raw: the text starts at 0 and a 32-bit value lies at 1024, which
                // fills the 1028 bytes.
                std::memcpy(callbackRecord, reinterpret_cast<const void*>(p1), sizeof callbackRecord);
                callbackCode = static_cast<int>(p2);
            }
            return 0;
        };
    }
    // The name of the script function kept for option i, which is run when that option is picked.
    std::string Answer(int i) const { return g_Player[1].m_DialogFunctions[i]; }

    struct News {
        int id, form;
        std::string text;
    };
    ScriptRunner run;
    int me = 0;
    std::vector<Dialog> dialogs;
    std::vector<std::string> talk, system;
    std::vector<News> news;
    std::vector<uint8_t> newsBlock;
    KUiTextInput input{};
    uint8_t note[296] = {};
    // Starts at -1, a kind no test sends, so an unset value cannot pass for a received one.
    int noteKind = -1;
    uint8_t callbackRecord[1028] = {};
    int callbackCode = -1;
};

TEST_F(ScriptUi, SayOpensADialogueWhoseOptionsNameTheirAnswers) {
    // The part of an option before the slash is shown and the part after it names the answer
    // function. 'No' has no slash, so its answer falls back to main.
    ASSERT_TRUE(run.Run("Say('Hello', 3, 'Yes/OnYes', 'No', 'Later/OnLater')"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Hello");
    EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"Yes", "No", "Later"}));
    EXPECT_EQ(Answer(0), "OnYes");
    EXPECT_EQ(Answer(1), "main");
    EXPECT_EQ(Answer(2), "OnLater");
    EXPECT_EQ(g_Player[1].m_nDialogOptions, 3);
    EXPECT_EQ(g_Player[1].m_nDialogPending, 1);
    // The script that opened the dialogue is remembered on the character, taken from the ScriptID
    // global that SetUp put at 4242.
    EXPECT_EQ(g_Npc[me].m_dwActionScriptId, 4242u);

    // Count 0 and no options: a dialogue without options, nothing pending;
    // count 3 without options: nothing at all.
    ASSERT_TRUE(run.Run("Say('Bye', 0)"));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[1].options.empty());
    EXPECT_EQ(g_Player[1].m_nDialogPending, 0);
    ASSERT_TRUE(run.Run("Say('Nothing', 3)"));
    // Still two: the call with a count of 3 but no options sent no dialogue.
    EXPECT_EQ(dialogs.size(), 2u);
    // More options named than given are cut to those given.
    ASSERT_TRUE(run.Run("Say('Two', 5, 'a', 'b')"));
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[2].options.size(), 2u);
}

TEST_F(ScriptUi, PickingAnOptionRunsItsAnswerFunction) {
    const char* path = "\\script\\npc\\elder.lua";
    Folder().Write("\\script\\script.pak.txt", std::string(path) + "\n");
    ASSERT_EQ(Folder().WritePackage({{path,
                                      "picked = ''\n"
                                      "function main(i) picked = picked .. 'main' .. i .. ' ' end\n"
                                      "function OnYes(i) picked = picked .. 'yes' .. i .. ' ' Say('More?', 1, 'Sure/OnSure') end\n"
                                      "function OnSure(i) picked = picked .. 'sure' .. i .. ' ' end\n"
                                      "function OnEnd(i) picked = picked .. 'end' .. i .. ' ' end\n"}}),
              1);
    ASSERT_EQ(g_ScriptMgr.Init(), 1);
    KLuaScript* elder = g_ScriptMgr.GetScriptByName(path);
    ASSERT_NE(elder, nullptr);
    // The dialogues are opened from the runner's own state, but their answers must run in the
    // packaged script. Setting ScriptID to the id of that script is what directs them there.
    run.SetGlobal("ScriptID", static_cast<double>(KQzScriptSet::ScriptId(path)));
    // Reads the log that the answer functions write. The text is copied into a string before the
    // guard restores the stack, because the pointer belongs to Lua.
    auto picked = [&] {
        KScriptSafeCall guard(elder);
        elder->GetGlobal("picked");
        const char* text = elder->GetStr(-1);
        return std::string(text ? text : "?");
    };
    // Answers as the interface does, through the shell, with the option index as the last value.
    auto pick = [&](int option) { Shell()->DoAction(ACT_DIALOG_ANSWER, 0, option); };

    // The picked option's function runs with its index, and may open the
    // next dialogue, which then waits for its own answer.
    ASSERT_TRUE(run.Run("Say('Hello', 3, 'Yes/OnYes', 'No', 'Later')"));
    // Runs OnYes(0), which logs "yes0 " and opens a second dialogue from inside the answer. The
    // pending mark must therefore be cleared before the function runs and not after it, or the new
    // dialogue would be lost.
    pick(0);
    EXPECT_EQ(picked(), "yes0 ");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(g_Player[1].m_nDialogPending, 1);
    pick(0);
    EXPECT_EQ(picked(), "yes0 sure0 ");
    EXPECT_EQ(g_Player[1].m_nDialogPending, 0);
    // This pick is checked by the next look at the log, which would otherwise show one more entry
    // between sure0 and main2.
    pick(0);  // nothing waits any more
    ASSERT_TRUE(run.Run("Say('Hello', 3, 'Yes/OnYes', 'No', 'Later')"));
    // 'Later' names no function, so main runs and gets the index 2.
    pick(2);
    EXPECT_EQ(picked(), "yes0 sure0 main2 ");

    // Leaving without a choice, or an index past the options, runs nothing
    // and ends the dialogue.
    for (int option : {-1, 3, 50}) {
        // The dialogue is opened anew for each value because any answer ends it. With three
        // options the valid indexes are 0 to 2, so 3 is the first one past the end.
        ASSERT_TRUE(run.Run("Say('Hello', 3, 'Yes/OnYes', 'No', 'Later')"));
        pick(option);
        EXPECT_EQ(g_Player[1].m_nDialogPending, 0) << option;
    }
    EXPECT_EQ(picked(), "yes0 sure0 main2 ");

    // The end of a talk runs its end function.
    ASSERT_TRUE(run.Run("Talk(2, 'OnEnd', 'one', 'two')"));
    // A finished talk is answered by a different action than a dialogue, but it runs the function
    // kept in the same place as the answer of option 0.
    Shell()->DoAction(ACT_MSGBOX_ANSWER, 0, 0);
    EXPECT_EQ(picked(), "yes0 sure0 main2 end0 ");
    // The script manager is global, so the scripts loaded here are dropped before another test
    // starts.
    g_ScriptMgr.Release();
}

TEST_F(ScriptUi, EachDialogueFormKeepsItsOptionLimit) {
    struct Case {
        const char* function;
        // How many of the 60 options offered below survive; 60 lies above all three limits, so
        // each form has to cut.
        size_t kept;
    } cases[] = {{"Say", 50}, {"Say2", 6}, {"Say3", 1}};
    for (const Case& c : cases) {
        dialogs.clear();
        // The options are given as one Lua table here, which is accepted in place of separate
        // arguments.
        ASSERT_TRUE(run.Run(std::string("local t = {} for i = 1, 60 do t[i] = 'o' .. i end ") + c.function +
                            "('Pick', 60, t)"));
        ASSERT_EQ(dialogs.size(), 1u) << c.function;
        EXPECT_EQ(dialogs[0].options.size(), c.kept) << c.function;
        EXPECT_EQ(g_Player[1].m_nDialogOptions, static_cast<int>(c.kept)) << c.function;
    }
    // Options that would pass the message's room are left out with their
    // answers; the text itself is cut to the room.
    dialogs.clear();
    // The 5000 byte text uses up the whole room by itself, so the dialogue is still shown but
    // without a single option.
    ASSERT_TRUE(run.Run("local t = {} for i = 1, 50 do t[i] = strrep('x', 90) .. i end Say(strrep('T', 5000), 50, t)"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(g_Player[1].m_nDialogOptions, 0);
    dialogs.clear();
    ASSERT_TRUE(run.Run("local t = {} for i = 1, 50 do t[i] = strrep('x', 90) .. i end Say('T', 50, t)"));
    // Options 1 to 9 are 91 characters long and the later ones 92, each with one byte more in the
    // message. Eleven options come to 1 + 828 + 186 = 1015 bytes; a twelfth would make 1108 and
    // pass the limit.
    EXPECT_EQ(g_Player[1].m_nDialogOptions, 11);  // 1 + 9 x 92 + 2 x 93 bytes fit in 1023
    // Without a valid player nothing is shown.
    dialogs.clear();
    // SetUp prepared entry 1 alone, so this index names no player with a character.
    run.SetGlobal("PlayerIndex", 2);
    ASSERT_TRUE(run.Run("Say('Hello', 0)"));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ScriptUi, TalkKeepsTheSentencesThatFitAndItsEndFunction) {
    ASSERT_TRUE(run.Run("Talk(3, 'OnEnd', 'one', 'two', 'three')"));
    EXPECT_EQ(talk, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(Answer(0), "OnEnd");
    EXPECT_EQ(g_Player[1].m_nDialogPending, 1);
    // Two sentences take 800 bytes and a third would make 1200. The cut ends the talk there: 'd'
    // would still fit by itself but is left out too, so no sentence is shown after a gap.
    ASSERT_TRUE(run.Run("Talk(4, '', strrep('a', 400), strrep('b', 400), strrep('c', 400), 'd')"));
    ASSERT_EQ(talk.size(), 2u);  // the third would pass 1023 bytes
    // The empty end function leaves nothing to wait for, so the talk is shown without a pending
    // answer.
    EXPECT_EQ(g_Player[1].m_nDialogPending, 0);
    ASSERT_TRUE(run.Run("Talk(2, nil, {})"));
    EXPECT_EQ(talk.size(), 2u);  // neither strings nor string ids: nothing
}

TEST_F(ScriptUi, NewsLinesCarryTheirKindCountAndUtcTime) {
    ASSERT_TRUE(run.Run("AddGlobalNews('plain') AddLocalNewsEx('second') AddGlobalCountNews('count', 0)"));
    ASSERT_EQ(news.size(), 3u);
    EXPECT_EQ(news[0].id, NTF_NEWS);
    EXPECT_EQ(news[0].form, 0);
    EXPECT_EQ(news[0].text, "plain");
    EXPECT_EQ(news[1].id, NTF_NEWS_EX);
    EXPECT_EQ(news[2].form, 1);
    // The block holds the data of the last line sent, here the count news, whose count is the
    // 16-bit value at offset 12.
    EXPECT_EQ(plat::LoadLE16(&newsBlock[12]), 1);  // a count below 1 becomes 1
    // The five numbers are year, month, day, hour and minute in local time, while the block
    // carries them in UTC.
    ASSERT_TRUE(run.Run("AddLocalTimeNewsEx('timed', 2030, 6, 15, 12, 30)"));
    ASSERT_EQ(news.size(), 4u);
    EXPECT_EQ(news[3].id, NTF_NEWS_EX);
    EXPECT_EQ(news[3].form, 2);
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 130 and 5 stand for June 2030.
    local.tm_year = 130, local.tm_mon = 5, local.tm_mday = 15, local.tm_hour = 12, local.tm_min = 30;
    // A negative value lets the conversion find out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    std::tm utc{};
    // The expected hour is worked out by the platform and not written as a constant, since it
    // depends on the time zone of the machine.
    ASSERT_TRUE(plat::LocalToUtc(local, &utc));
    EXPECT_EQ(plat::LoadLE16(&newsBlock[0]), 2030);
    EXPECT_EQ(plat::LoadLE16(&newsBlock[8]), utc.tm_hour);
    EXPECT_EQ(plat::LoadLE16(&newsBlock[10]), 30);
    // A timed news without its five numbers is not sent; news text is cut
    // to 255 bytes.
    ASSERT_TRUE(run.Run("AddGlobalTimeNews('short', 2030) AddGlobalNews(strrep('n', 600))"));
    // One more than before: of the two calls, the timed one with just a year sent nothing.
    ASSERT_EQ(news.size(), 5u);
    EXPECT_EQ(news[4].text.size(), 255u);
}

TEST_F(ScriptUi, InputBoxesMessagesAndNotes) {
    // The 40 character title is cut to 31. The numbers 7 and 99 arrive as sub and value, and small
    // tells the two boxes apart: 2 for a string, 0 for a number.
    ASSERT_TRUE(run.Run("AskString('OnName', strrep('t', 40), 7, 99)"));
    EXPECT_EQ(std::string(input.text), std::string(31, 't'));
    EXPECT_EQ(input.sub, 7);
    EXPECT_EQ(input.small, 2);
    EXPECT_EQ(input.value, 99);
    // An input box uses the dialogue's own bookkeeping: its function is the answer of option 0 and
    // the option count is 1.
    EXPECT_EQ(Answer(0), "OnName");
    EXPECT_EQ(g_Player[1].m_nDialogOptions, 1);
    ASSERT_TRUE(run.Run("AskNumber('', 'How many', 1, 5)"));
    EXPECT_EQ(input.small, 0);

    ASSERT_TRUE(run.Run("PutMessage(strrep('m', 100))"));
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(system[0].size(), 63u);

    ASSERT_TRUE(run.Run("Msg2Player('to you')"));
    ASSERT_EQ(callback.CountOf("ChannelMessage"), 1);
    // The list also holds the notifications sent earlier in this test, so the channel message has
    // to be picked out by its name.
    for (const auto& c : callback.calls)
        if (c.op == "ChannelMessage") {
            EXPECT_EQ(c.id, -1);
            // The hex escapes fix the exact bytes of the channel name, whatever encoding this
            // source is read in.
            EXPECT_EQ(c.texts, (std::vector<std::string>{"H\xD6 th\xE8ng", "to you"}));
        }

    // Two notes are sent but the last one is kept, so the checks that follow are about the kind 2
    // note with the value 5.
    ASSERT_TRUE(run.Run("AddTaskNote(0, 12, 'Title of a task', 34) AddTaskNote(2, 5, 'Progress')"));
    EXPECT_EQ(noteKind, 2);
    EXPECT_EQ(plat::LoadLE32(note), 5u);
    EXPECT_EQ(plat::LoadLE32(note + 4), 0u);
    EXPECT_EQ(note[8], 0);  // no title for kind 2
    EXPECT_STREQ(reinterpret_cast<const char*>(note + 40), "Progress");
    // Kind 0 does carry a title, cut from 40 characters to 31, and its last argument is stored at
    // offset 4.
    ASSERT_TRUE(run.Run("AddTaskNote(0, 12, strrep('T', 40), 34)"));
    EXPECT_EQ(plat::LoadLE32(note + 4), 34u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(note + 8)), std::string(31, 'T'));

    ASSERT_TRUE(run.Run("UiScriptCallBack(3, 'leave?', 1)"));
    // The first argument travels beside the record as the second value of the notification; the
    // last one is stored inside the record at 1024.
    EXPECT_EQ(callbackCode, 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(callbackRecord), "leave?");
    EXPECT_EQ(plat::LoadLE32(callbackRecord + 1024), 1u);
}

TEST_F(ScriptUi, TheServerScriptCallIsOnePacket) {
    ASSERT_TRUE(run.Run("UiCallServerScript(1, 258, 'OnCall' .. strrep('z', 40), 4294967295, 7)"));
    ASSERT_EQ(net.sent.size(), 1u);
    const std::vector<uint8_t>& p = net.Last();
    // 1 byte of opcode, 4 of player id, 4 of time, two single bytes, two 32-bit values and a 32
    // byte name: 1 + 4 + 4 + 2 + 8 + 32 = 51.
    ASSERT_EQ(p.size(), 51u);
    EXPECT_EQ(p[0], C2S_UI_CALL_SERVER_SCRIPT);
    EXPECT_EQ(plat::LoadLE32(&p[1]), 0x01020304u);
    // The test clock stands still, so the time can be compared exactly.
    EXPECT_EQ(plat::LoadLE32(&p[5]), FixedTicks::now);
    EXPECT_EQ(p[9], 1);
    EXPECT_EQ(p[10], 2);  // low 8 bits
    EXPECT_EQ(plat::LoadLE32(&p[11]), 0xFFFFFFFFu);
    EXPECT_EQ(plat::LoadLE32(&p[15]), 7u);
    // The name is cut to 31 characters, 'OnCall' and 25 of the 40 z, which leaves byte 50 for the
    // closing zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[19])), "OnCall" + std::string(25, 'z'));
    EXPECT_EQ(p[50], 0);
    ASSERT_TRUE(run.Run("UiCallServerScript(1, 2, 'f')"));
    // The count is unchanged because a call with just three arguments sends nothing.
    EXPECT_EQ(net.sent.size(), 1u);
}

TEST_F(ScriptUi, MusicAndWebPagesStayWhereTheyMayGo) {
    MusicRecorder music;
    ScopedOverride<IMusicModule*> slot(g_Modules.music, &music);
    // The backslashes are escaped once for C++ and once more for Lua, so four of them here are one
    // in the path. The second path climbs out through a parent part and the third names a drive;
    // neither may reach the player.
    ASSERT_TRUE(run.Run("PlayMusic('\\\\music\\\\theme.mp3') PlayMusic('\\\\music\\\\..\\\\config.ini') "
                        "PlayMusic('c:\\\\windows\\\\x.wav')"));
    EXPECT_EQ(music.played, (std::vector<std::string>{"\\music\\theme.mp3"}));
    // The null platform only records the addresses it is asked to open.
    const plat::Backend backend = plat::CurrentBackend();
    // Switched before the script runs, so that no real browser is opened. The former backend is
    // put back afterwards for the tests that follow.
    plat::SetBackend(plat::Backend::Null);
    plat::null::TakeOpenedUrls();
    ASSERT_TRUE(run.Run("OpenURL('https://example.org/') OpenURL('file:///etc/passwd') OpenURL('javascript:x')"));
    plat::SetBackend(backend);
    EXPECT_EQ(plat::null::TakeOpenedUrls(), (std::vector<std::string>{"https://example.org/"}));
}

TEST_F(ScriptUi, TimeFunctionsAndTheDoNothingOnes) {
    ASSERT_TRUE(run.Run("t = GetTime() d = GetTimeDesc(0) n = PlaySound(1) ExitGame()"));
    // Seconds since 1970; 1.6e9 falls in September 2020, so a tick count or a zero would fail
    // here.
    EXPECT_GT(run.Number("t"), 1.6e9);
    std::tm local{};
    // The expected text is built from the same moment 0 in local time, because its hour, and even
    // its date, differ between time zones.
    ASSERT_TRUE(plat::LocalTime(0, &local));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d:%02d %02d-%02d-%02d", local.tm_hour, local.tm_min, local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900);
    EXPECT_EQ(run.String("d"), expected);
    // ExitGame does not end the program: it sends one notification with the value 0.
    ASSERT_EQ(callback.Notifications(NTF_APP_STATE).size(), 1u);
    EXPECT_EQ(callback.Notifications(NTF_APP_STATE)[0].param1, 0);
}

TEST_F(ScriptUi, IncludeRunsAPackagedScriptIntoTheCallingState) {
    // The list is empty, so Init loads no script and inc.lua can be reached through Include alone.
    Folder().Write("\\script\\script.pak.txt", "");
    ASSERT_EQ(Folder().WritePackage({{"\\script\\inc.lua", "included = 5\n"}}), 1);
    ASSERT_EQ(g_ScriptMgr.Init(), 1);
    // The variable is reset to nil between the two calls, so b could get a value only if the
    // second path were followed. The closing Include(5) shows that a number in place of a path
    // does not make the script fail.
    ASSERT_TRUE(run.Run("Include('\\\\script\\\\inc.lua') a = included included = nil "
                        "Require('\\\\script\\\\..\\\\script\\\\inc.lua') b = included Include(5)"));
    EXPECT_EQ(run.Number("a"), 5);
    EXPECT_EQ(run.Number("b"), -999999);  // a path with a parent part is not followed
    g_ScriptMgr.Release();
}

// A plain test without the world fixture, since it just reads the table.
TEST(ScriptFunctionTable, HoldsEveryFunctionOnceInOrder) {
    std::vector<std::string> names;
    for (const TLua_Funcs& f : g_GameClientScriptFuns) {
        ASSERT_NE(f.func, nullptr) << f.name;
        names.emplace_back(f.name);
    }
    ASSERT_EQ(names.size(), 111u);
    EXPECT_EQ(names.front(), "Say");
    EXPECT_EQ(names[38], "ExitGame");
    EXPECT_EQ(names[73], "GetSkillState");
    EXPECT_EQ(names.back(), "OpenURL");
    // Sorting comes after the position checks because it destroys the order. It is needed because
    // adjacent_find sees duplicates only when they stand side by side.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace

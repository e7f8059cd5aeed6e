// Script dialogues, UI messages and notices from the server: each kind
// reaches the interface's callback with its record, the answers go out once
// and only when asked for, a server-named script, music file or web page
// stays inside what the client allows, and lying lengths are dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/KScriptMgr.h"
#include "core/KSysMsg.h"
#include "core/iCoreShell.h"
#include "core/modules/IMusicModule.h"
#include "platform/ByteReader.h"
#include "platform/Desktop.h"
#include "item/KBuySell.h"
#include "player/KPlayer.h"
#include "player/KPlayerDialog.h"
#include "protocol/S2CDispatch.h"
#include "support/WorldFixture.h"
#include "support/WorldMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testkit::NoticeFields;
using testkit::UiMessageFields;

// Four bytes in little-endian order, so U32(77) gives 4D 00 00 00. The result may hold zero bytes,
// so payloads are built by adding std::string values, which keep their length.
std::string U32(uint32_t v) {
    std::string s(4, '\0');
    plat::StoreLE32(s.data(), v);
    return s;
}

// What one notification carried, copied while it lived.
struct Seen {
    // The id and p2 are kept for each notification; the other fields keep their defaults unless
    // Record has a case that fills them.
    int id = 0;
    intptr_t p2 = 0;
    std::string text;                  // the record's (first) text
    std::vector<std::string> options;  // dialogue options or talk parts
    int32_t count = 0;                 // option count, encoded length or value
    // For news this is the 16-byte block, for an open timer its 60 bytes, and for a talk one
    // lastFlag byte for each part.
    Bytes extra;                       // the second parameter's bytes where it is a block
    uint8_t flags[3] = {};
};

// Stands in for the music module and keeps the names handed to PlayFile in call order, so a check
// can compare both what was let through and that the name arrived unchanged.
class MusicRecorder final : public IMusicModule {
public:
    void PlayFile(const char* file) override { played.emplace_back(file); }
    std::vector<std::string> played;
};

// Runs server messages through the shell and keeps a copy of each notification they raise. A check
// clears seen, dispatches a message and compares what was recorded; what the client sends back is
// read from net.sent.
class PlayerDialog : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendCallback();
        LendNetClient();
        // The records are read inside the callback, because p1 and p2 may point to memory that
        // does not outlive the call.
        callback.onNotify = [this](int id, intptr_t p1, intptr_t p2) {
            Record(id, p1, p2);
            return 0;
        };
        // Four different bytes, so that the byte order of the id shows in an answer: it must
        // appear as 44 33 22 11.
        g_Player[1].m_dwID = 0x11223344;
        // The result is dropped on purpose: pages opened earlier must not turn up in the list that
        // is compared later.
        plat::null::TakeOpenedUrls();
    }
    // What p1 and p2 mean depends on the id: a pointer to a record, a plain number, a length or
    // the address of a block. Each case casts accordingly, so a case must be changed together with
    // the record type it reads.
    void Record(int id, intptr_t p1, intptr_t p2) {
        Seen s;
        s.id = id;
        s.p2 = p2;
        switch (id) {
        case NTF_NPC_DIALOG: {
            const auto* h = reinterpret_cast<const KUiDialogHeader*>(p1);
            s.text = h->text;
            s.count = h->optionCount;
            // The options lie directly behind the header in one block, hence h + 1; optionCount is
            // the bound for reading them.
            const auto* o = reinterpret_cast<const KUiDialogOption*>(h + 1);
            for (int i = 0; i < h->optionCount; ++i) {
                s.options.emplace_back(o[i].text);
                EXPECT_EQ(o[i].value, -1);
            }
            break;
        }
        case NTF_TALK: {
            // Here p2 is the number of parts in the array at p1, not a flag or an address.
            const auto* parts = reinterpret_cast<const KChatLineRecord*>(p1);
            for (int i = 0; i < p2; ++i) {
                s.options.emplace_back(parts[i].text);
                EXPECT_STREQ(parts[i].marker, "??");
                s.extra.push_back(parts[i].lastFlag);
            }
            break;
        }
        case NTF_TASK_NOTE: {
            const auto* note = reinterpret_cast<const KUiTaskNote*>(p1);
            s.text = note->text;
            s.count = note->value;
            break;
        }
        case NTF_SYSTEM_MESSAGE: {
            const auto* r = reinterpret_cast<const KSysMsgRecord*>(p1);
            s.text = r->text;
            s.flags[0] = r->mode;
            s.flags[1] = r->kind;
            s.flags[2] = r->option;
            break;
        }
        case NTF_NEWS:
        case NTF_NEWS_EX: {
            const auto* n = reinterpret_cast<const KUiNewsRecord*>(p1);
            s.text = n->text;
            s.count = n->form;
            // For news p2 is zero or the address of a 16-byte block. Plain news has none, so the
            // null check must come before the copy.
            if (p2) s.extra.assign(reinterpret_cast<const uint8_t*>(p2), reinterpret_cast<const uint8_t*>(p2) + 16);
            break;
        }
        case NTF_TEXT_INPUT: {
            const auto* t = reinterpret_cast<const KUiTextInput*>(p1);
            s.text = t->text;
            s.count = t->value;
            s.flags[0] = static_cast<uint8_t>(t->small);
            s.flags[1] = static_cast<uint8_t>(t->sub);
            break;
        }
        // These three pass p1 as zero-terminated text itself, without a record around it; their
        // number stays in p2.
        case NTF_GUILD_CREATE:
        case NTF_GIVE_ITEM_OPEN:
        case NTF_ROLLING_WHEEL:
            s.text = reinterpret_cast<const char*>(p1);
            break;
        case NTF_PROCESS_TIMER:
            // A closed timer may come without a block, so p1 is checked before its 60 bytes are
            // copied.
            if (p1) s.extra.assign(reinterpret_cast<const uint8_t*>(p1), reinterpret_cast<const uint8_t*>(p1) + 60);
            break;
        case NTF_MARKET_REFRESH:
            // The goods text is taken by the length in p2 rather than up to a zero byte.
            if (p1) s.text.assign(reinterpret_cast<const char*>(p1), static_cast<size_t>(p2));
            break;
        default: break;
        }
        // Kinds without a case of their own are stored too, so a check that seen is empty also
        // fails on a notification nobody expected.
        seen.push_back(s);
    }
    void Dispatch(const Bytes& m) { Shell()->HandlePacket(m.data(), static_cast<uint32_t>(m.size())); }
    std::vector<Seen> seen;
};

TEST_F(PlayerDialog, EachUiMessageKindReachesTheCallback) {
    MusicRecorder music;
    // Declared after the recorder and therefore destroyed before it, so the override ends while
    // the recorder still exists.
    ScopedOverride<IMusicModule*> m(g_Modules.music, &music);
    std::string time16 = U32(0x01020304) + U32(0x05060708) + U32(0x090A0B0C) + U32(0x0D0E0F10);
    struct Case {
        const char* what;
        // In the rows below the first number is the target and the second the kind. The third
        // counts options or parts, or picks the form of the news; the fifth asks for an answer and
        // the sixth marks a talk's last part.
        UiMessageFields msg;
        int id;
        // Kinds 0, 1 and 2 are all dialogues and give their kind as p2, while a talk gives its
        // number of parts. A value of -1 stands for the address of a block, which cannot be known
        // beforehand.
        intptr_t p2;
        std::string text;
        std::vector<std::string> options;
        // The options found, not those announced: "Q|A" announced with three options gives 1. For
        // news it is the form, for a task note the number after its text.
        int32_t count;
    } cases[] = {
        {"dialogue, two options", {0, 0, 2, 0, 1, 0, "Go?|Yes|No"}, NTF_NPC_DIALOG, 0, "Go?", {"Yes", "No"}, 2},
        // Only the last option, without a separator after it, sets the count.
        {"dialogue, trailing separator", {0, 1, 2, 0, 1, 0, "Go?|Yes|No|"}, NTF_NPC_DIALOG, 1, "Go?", {}, 0},
        {"dialogue without separator", {0, 2, 3, 0, 0, 0, "Just words"}, NTF_NPC_DIALOG, 2, "Just words", {}, 0},
        {"dialogue, fewer options than counted", {0, 0, 3, 0, 0, 0, "Q|A"}, NTF_NPC_DIALOG, 0, "Q", {"A"}, 1},
        {"talk, third part takes the rest", {0, 3, 3, 0, 1, 1, "one|two|three|four"}, NTF_TALK, 3, "",
         {"one", "two", "three|four"}, 0},
        {"task note", {0, 4, 0, 0, 0, 0, std::string("Find it") + std::string(2, '\0') + U32(77)}, NTF_TASK_NOTE, 0,
         "Find it", {}, 77},
        {"system message", {0, 5, 0, 0, 0, 0, "Server says"}, NTF_SYSTEM_MESSAGE, 0, "Server says", {}, 0},
        {"plain news", {0, 6, 0, 0, 0, 0, "Headline"}, NTF_NEWS, 0, "Headline", {}, 0},
        {"counted news", {0, 7, 1, 0, 0, 0, "Twice" + U32(0x00050002)}, NTF_NEWS_EX, -1, "Twice", {}, 1},
        {"timed news", {0, 6, 2, 0, 0, 0, "Later" + time16}, NTF_NEWS, -1, "Later", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        Dispatch(testkit::UiMessage(c.msg));
        // Exactly one notification for a message; the assertion also keeps seen[0] below from
        // reading an empty vector.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, c.id);
        if (c.p2 >= 0) EXPECT_EQ(seen[0].p2, c.p2);
        if (c.id != NTF_TALK) EXPECT_EQ(seen[0].text, c.text);
        EXPECT_EQ(seen[0].options, c.options);
        if (c.id != NTF_TALK && c.id != NTF_SYSTEM_MESSAGE) EXPECT_EQ(seen[0].count, c.count);
    }
    // The talk's last part is marked when the message says so.
    seen.clear();
    Dispatch(testkit::UiMessage({0, 3, 2, 0, 0, 1, "a|b"}));
    // One flag for each part: "a" has 0 and "b", the last, has 1.
    EXPECT_EQ(seen[0].extra, (Bytes{0, 1}));
    // The system message of a UI message has mode 2, kind 2.
    seen.clear();
    Dispatch(testkit::UiMessage({0, 5, 0, 0, 0, 0, "x"}));
    EXPECT_EQ(seen[0].flags[0], 2);
    EXPECT_EQ(seen[0].flags[1], 2);
    // Counted news: the low 16 bits of the count at offset 12 of the block;
    // timed news: the block as sent.
    seen.clear();
    Dispatch(testkit::UiMessage({0, 7, 1, 0, 0, 0, "Twice" + U32(0x00050002)}));
    Bytes counted(16, 0);
    // The count was sent as 0x00050002. Its low half, 2, lands in byte 12, and the 5 from the
    // upper half must not show anywhere in the block.
    counted[12] = 2;
    EXPECT_EQ(seen[0].extra, counted);
    seen.clear();
    Dispatch(testkit::UiMessage({0, 6, 2, 0, 0, 0, "Later" + time16}));
    EXPECT_EQ(seen[0].extra, Bytes(time16.begin(), time16.end()));

    // Nothing for empty data, unknown kinds, targets or news forms.
    seen.clear();
    // The last entry is a talk that announces no parts: its text "x" alone must not raise
    // anything.
    for (const UiMessageFields& f : std::vector<UiMessageFields>{
             {0, 0, 2, 0, 1, 0, ""}, {0, 9, 0, 0, 0, 0, "x"}, {0, 13, 0, 0, 0, 0, "x"},
             {2, 0, 0, 0, 0, 0, "x"}, {0, 6, 3, 0, 0, 0, "x"}, {0, 3, 0, 0, 0, 0, "x"}})
        Dispatch(testkit::UiMessage(f));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(music.played.empty());
}

// A request that wants an answer sets a flag in g_UiPending, and the matching action sends one
// packet and clears it. Each kind is answered in turn, so the size of net.sent tells at every step
// whether a packet went out.
TEST_F(PlayerDialog, PendingFlagsComeFromTheRequestsAndAdmitOneAnswer) {
    Dispatch(testkit::UiMessage({0, 0, 2, 0, 1, 0, "Q|A|B"}));
    EXPECT_EQ(g_UiPending.dialog, 1);
    EXPECT_EQ(g_UiPending.options, 2);
    FixedTicks ticks;
    // A fixed tick value makes the whole packet predictable; it appears in bytes 5 to 8 as 0D 0C
    // 0B 0A.
    FixedTicks::now = 0x0A0B0C0D;
    EXPECT_EQ(Shell()->DoAction(ACT_DIALOG_ANSWER, 0, 1), 1);
    ASSERT_EQ(net.sent.size(), 1u);
    // The answer's layout: the opening byte 5D, four bytes of player id, four of tick count, then
    // the chosen option as four bytes from offset 9. The rest up to UI_ANSWER_SIZE is zero.
    Bytes expected = {0x5D, 0x44, 0x33, 0x22, 0x11, 0x0D, 0x0C, 0x0B, 0x0A, 1, 0, 0, 0};
    expected.resize(UI_ANSWER_SIZE, 0);
    EXPECT_EQ(net.sent[0], expected);
    EXPECT_EQ(g_UiPending.dialog, 0);
    EXPECT_EQ(g_UiPending.options, 0);
    // A second answer finds nothing pending.
    Shell()->DoAction(ACT_DIALOG_ANSWER, 0, 1);
    EXPECT_EQ(net.sent.size(), 1u);

    // Talk: the message box answer.
    Dispatch(testkit::UiMessage({0, 3, 1, 0, 1, 1, "hello"}));
    EXPECT_EQ(g_UiPending.message, 1);
    Shell()->DoAction(ACT_MSGBOX_ANSWER, 0, 0);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(g_UiPending.message, 0);
    // Without a message waiting, kind 3 touches only the client dialogue words.
    KPlayer& p = g_Player[1];
    // These words belong to the player and are separate from g_UiPending, whose message flag was
    // cleared by the answer just sent.
    p.m_nDialogPending = 1;
    p.m_nDialogOptions = 4;
    Shell()->DoAction(ACT_MSGBOX_ANSWER, 0, 0);
    EXPECT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(p.m_nDialogPending, 0);
    EXPECT_EQ(p.m_nDialogOptions, 4);  // answer 0 is a real option
    uint8_t record[UI_ANSWER_SIZE] = {};
    // Offset 9 is where the answer stands in the record. With four options 50 is not one of them,
    // so this time the option count is cleared as well, whereas answer 0 left it at 4.
    plat::StoreLE32(record + 9, 50);
    // The previous answer cleared this word, so it is set again before the second attempt.
    p.m_nDialogPending = 1;
    p.SendUiAnswer(record, 3);
    EXPECT_EQ(p.m_nDialogOptions, 0);

    // Text input: its text and value; the wheel: its value.
    Dispatch(testkit::Notice({16, 3, -2, 1, 99, "Your name?"}));
    EXPECT_EQ(g_UiPending.textInput, 1);
    // A text input counts as one option, though its message carries no option list.
    EXPECT_EQ(g_UiPending.options, 1);
    CoreAction::InputString(*Shell(), "Hero", 0);
    ASSERT_EQ(net.sent.size(), 3u);
    // The text follows the four-byte value at offsets 9 to 12, so it begins at 13.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(net.sent[2].data() + 13)), "Hero");
    EXPECT_EQ(g_UiPending.textInput, 0);
    Dispatch(testkit::Notice({17, 0, 0, 1, 5, "wheel"}));
    Shell()->DoAction(ACT_ROLLING_WHEEL_ANSWER, 0, 3);
    ASSERT_EQ(net.sent.size(), 4u);
    EXPECT_EQ(net.sent[3][9], 3);
    // The first wheel answer used up the request, so the same action again must leave the number
    // of packets at four.
    Shell()->DoAction(ACT_ROLLING_WHEEL_ANSWER, 0, 3);
    EXPECT_EQ(net.sent.size(), 4u);
    // A request without an answer wanted leaves nothing pending.
    Dispatch(testkit::UiMessage({0, 0, 1, 0, 0, 0, "Q|A"}));
    // The fifth field is 0 here: the dialogue is still shown, but no answer is awaited.
    EXPECT_EQ(g_UiPending.dialog, 0);
}

TEST_F(PlayerDialog, EachNoticeKindReachesTheCallback) {
    // Exactly the 60 bytes the timer kind needs; further down 59 are refused.
    const std::string timer(60, 'T');
    struct Case {
        const char* what;
        // In these rows the first number is the kind, the fourth asks for an answer and the fifth
        // is a value, such as the wheel's 42 that comes back as p2.
        NoticeFields notice;
        int id;
        intptr_t p2;
        std::string text;
    } cases[] = {
        {"market", {8, 0, 0, 0, 0, std::string("\x01") + U32(12) + U32(80) + U32(2) + std::string(12, 'g') + "goods"},
         NTF_MARKET_REFRESH, 5, "goods"},
        {"progress timer", {9, 0, 0, 0, 0, timer}, NTF_PROCESS_TIMER, 0, ""},
        {"timer closed", {10, 0, 0, 0, 0, ""}, NTF_PROCESS_TIMER, 0, ""},
        {"timer closed too", {11, 0, 0, 0, 0, ""}, NTF_PROCESS_TIMER, 0, ""},
        {"guild create", {14, 0, 6, 0, 0, "Clan"}, NTF_GUILD_CREATE, 6, "Clan"},
        {"give item", {15, 0, 0, 1, 0, "box"}, NTF_GIVE_ITEM_OPEN, 1, "box"},
        {"text input", {16, 4, 3, 1, 77, "Name"}, NTF_TEXT_INPUT, 0, "Name"},
        {"wheel", {17, 0, 0, 0, 42, "prizes"}, NTF_ROLLING_WHEEL, 42, "prizes"},
        {"item action mode", {19, 0, 0, 0, 9, ""}, NTF_ITEM_ACTION_MODE, 9, ""},
    };
    // The shop's goods grid as an opened shop leaves it: two columns of seven.
    KItemGrid& goods = g_BuySell.Display();
    // The height starts at seven, so that the six found after the loop can be put down to the
    // market notice.
    goods.Create(2, 7);
    ASSERT_EQ(goods.SetUsableSize(2, 7), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        Dispatch(testkit::Notice(c.notice));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, c.id);
        EXPECT_EQ(seen[0].p2, c.p2);
        EXPECT_EQ(seen[0].text, c.text);
    }
    // The market data is one byte, three numbers of four bytes and a block of twelve, 25 bytes in
    // all, before the goods text. The numbers 12, 80 and 2 end up in the player's shop record, and
    // the remaining five bytes are the text "goods".
    EXPECT_EQ(g_Player[1].m_OpenShop[0], 12);
    EXPECT_EQ(g_Player[1].m_OpenShop[4], 80);
    EXPECT_EQ(g_Player[1].m_OpenShop[6], 2);
    EXPECT_EQ(goods.UsableWidth(), 2) << "a market shows two columns of six";
    EXPECT_EQ(goods.UsableHeight(), 6);
    // The grid belongs to the global g_BuySell, so what was created here is released again before
    // later code meets it.
    goods.Free();
    // The give item row asked for an answer and none was sent, so its flag is still set after the
    // loop.
    EXPECT_EQ(g_UiPending.giveItem, 1);
    // A text longer than the input record's field is cut.
    seen.clear();
    Dispatch(testkit::Notice({16, 0, 0, 0, 0, std::string(100, 'n')}));
    // Thirty-one characters are left of the hundred, and a zero byte follows them, since the
    // recorder reads the field as zero-terminated text.
    EXPECT_EQ(seen[0].text, std::string(31, 'n'));
    // The server's time sets the clock the titles read.
    EXPECT_EQ(g_ServerNow(), 0);
    seen.clear();
    Dispatch(testkit::Notice({13, 0, 0, 0, 0, U32(1000000)}));
    EXPECT_TRUE(seen.empty());
    // The clock may move on between the message and this reading, hence a tolerance of 2 instead
    // of equality.
    EXPECT_NEAR(static_cast<double>(g_ServerNow()), 1000000.0, 2.0);
    // Short data for the kinds that need some, and unknown types: nothing.
    for (const NoticeFields& n : std::vector<NoticeFields>{
             {8, 0, 0, 0, 0, "short"}, {9, 0, 0, 0, 0, std::string(59, 'x')}, {15, 0, 0, 1, 0, ""},
             {17, 0, 0, 1, 0, ""}, {12, 0, 0, 0, 0, "x"}, {20, 0, 0, 0, 0, "x"}})
        Dispatch(testkit::Notice(n));
    // The sizes matter here: "short" has 5 bytes where a market needs 25 before its goods, and the
    // timer is one byte below its 60.
    EXPECT_TRUE(seen.empty());
}

TEST_F(PlayerDialog, TheServerNamesOnlyWhatTheClientAllows) {
    // Both scripts are packed and define the same Open, so they differ in their folder alone, and
    // a refusal cannot be explained by a missing file or function.
    Folder().Write("\\script\\script.pak.txt", "\\script\\ui\\menu.lua\n\\script\\other.lua\n");
    ASSERT_EQ(Folder().WritePackage({{"\\script\\ui\\menu.lua", "function Open() ran = 1 end\n"},
                                     {"\\script\\other.lua", "function Open() ran = 1 end\n"}}),
              1);
    ASSERT_EQ(g_ScriptMgr.Init(), 1);
    // Gives -1 when the script cannot be found, 0 when it is there but Open has not run, and 1
    // after Open. Comparing with 0 therefore also fails when the script was not loaded, which
    // could otherwise pass for a refusal.
    auto ran = [](const char* path) {
        KLuaScript* script = g_ScriptMgr.GetScriptByName(path);
        if (!script) return -1.0;
        KScriptSafeCall guard(script);
        script->GetGlobal("ran");
        return script->GetType(-1) == KLuaScript::DATATYPE_NUMBER ? script->GetNum(-1) : 0.0;
    };
    // In order: a script outside the ui folder, a way out of it through "..", a function name with
    // a dot, one with brackets, no function at all, a folder without a file, and a path with a
    // drive letter.
    for (const char* refused : {"\\script\\other.lua|Open", "\\script\\ui\\..\\other.lua|Open",
                                "\\script\\ui\\menu.lua|os.exit", "\\script\\ui\\menu.lua|Open()",
                                "\\script\\ui\\menu.lua", "\\script\\ui\\|Open", "C:\\script\\ui\\menu.lua|Open"}) {
        Dispatch(testkit::UiMessage({1, 0, 0, 0, 0, 0, refused}));
        // Both scripts are looked at after each message, as a path with ".." might reach the one
        // it does not seem to name.
        EXPECT_EQ(ran("\\script\\other.lua"), 0.0) << refused;
        EXPECT_EQ(ran("\\script\\ui\\menu.lua"), 0.0) << refused;
    }
    // The accepted form comes last: had it run earlier, ran would be 1 and hide whether a refused
    // name had also called Open.
    Dispatch(testkit::UiMessage({1, 0, 0, 0, 0, 0, "\\script\\ui\\menu.lua|Open"}));
    EXPECT_EQ(ran("\\script\\ui\\menu.lua"), 1.0);
    EXPECT_EQ(ran("\\script\\other.lua"), 0.0);
    g_ScriptMgr.Release();

    // Music: inside the music folder only, and a path must fit 259 bytes.
    MusicRecorder music;
    ScopedOverride<IMusicModule*> m(g_Modules.music, &music);
    // The folder takes 7 characters and the ending 4, so 248 letters bring the path to exactly
    // 259. With one more character, 260, it must be refused.
    const std::string longest = "\\music\\" + std::string(259 - 7 - 4, 'a') + ".mp3";
    for (const std::string& path : {std::string("\\music\\town.mp3"), std::string("\\MUSIC\\fight\\x.mp3"), longest,
                                    longest + "3", std::string("\\music\\..\\user\\x.mp3"),
                                    std::string("\\sound\\x.wav"), std::string("/etc/passwd")})
        Dispatch(testkit::UiMessage({0, 12, 0, 0, 0, 0, path}));
    // The second name shows that the case of the folder does not matter and that the name is
    // passed on as it was sent.
    EXPECT_EQ(music.played, (std::vector<std::string>{"\\music\\town.mp3", "\\MUSIC\\fight\\x.mp3", longest}));

    // Web pages: http and https only, through the platform.
    for (const char* url : {"https://example.org/news", "file:///etc/passwd", "javascript:alert(1)",
                            "ftp://example.org/a"})
        Dispatch(testkit::Notice({18, 0, 0, 0, 0, url}));
    EXPECT_EQ(plat::null::TakeOpenedUrls(), (std::vector<std::string>{"https://example.org/news"}));
}

// Both messages ask for an answer, so one accepted by mistake would show in seen and in the
// pending flags. Each is sent directly and again inside a frame, because the two ways in have to
// cope with a wrong length separately.
TEST_F(PlayerDialog, LyingLengthsInsideTheMessagesAreDropped) {
    UiMessageFields dialog{0, 0, 2, 0, 1, 0, "Q|A|B"};
    NoticeFields notice{16, 0, 0, 1, 0, "text"};
    std::vector<Bytes> lies;
    // The text "Q|A|B" has 5 bytes, so 6 is the smallest lie that reaches past the end. The
    // largest value could overflow once a header size is added, and negative ones would pass a
    // check that looks at the upper bound alone.
    for (int32_t lie : {6, 1000, 0x7FFFFFFF, -1, -100000, INT32_MIN}) {
        dialog.dataLength = lie;
        lies.push_back(testkit::UiMessage(dialog));
    }
    // The notice's length has 16 bits: 5 is one more than the four bytes of "text", and 0xFFFF is
    // the largest it can hold.
    for (uint16_t lie : {5, 0xFFFF}) {
        notice.dataLength = lie;
        lies.push_back(testkit::Notice(notice));
    }
    // A header cut short, in the message and in a frame.
    lies.push_back(Bytes{0x70, 5, 0, 0, 0, 0});
    lies.push_back(Bytes{0x6F, 4, 0, 16, 0, 0, 1});
    for (const Bytes& m : lies) {
        Dispatch(m);
        // In a frame the message stands between two bytes of the same value, one before and one
        // after it.
        Bytes frame = {0x43};
        frame.insert(frame.end(), m.begin(), m.end());
        frame.push_back(0x43);
        SplitServerFrame(frame.data(), static_cast<uint32_t>(frame.size()));
    }
    EXPECT_TRUE(seen.empty());
    // A dropped request must not leave a flag behind either, or the client could answer a question
    // that was never shown.
    EXPECT_EQ(g_UiPending.dialog, 0);
    EXPECT_EQ(g_UiPending.textInput, 0);
    // An honest message after them is still understood.
    Dispatch(testkit::UiMessage({0, 0, 2, 0, 1, 0, "Q|A|B"}));
    ASSERT_EQ(seen.size(), 1u);
    // Two options are counted again, so the wrong lengths left nothing behind that disturbs the
    // next message.
    EXPECT_EQ(seen[0].count, 2);
}

}  // namespace

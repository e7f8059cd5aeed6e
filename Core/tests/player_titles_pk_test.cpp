// Titles (settings, names, durations, the shown title and its request) and
// PK mode (the rules file, the switch request, the server's mode and value).
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/CoreCalls.h"
#include "core/CoreConsole.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/KSysMsg.h"
#include "core/iCoreShell.h"
#include "npc/KNpcSet.h"
#include "player/KPlayer.h"
#include "player/KPlayerDialog.h"
#include "player/KPlayerPK.h"
#include "player/KPlayerTitle.h"
#include "protocol/S2CDispatch.h"
#include "support/PlayerWorld.h"
#include "support/WorldMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kNpcId = 0x00ABCDEF;
constexpr uint32_t kOtherId = 0x00000777;

// Titles and PK mode are driven from both sides here: server messages go in through Dispatch,
// client requests come out in net.sent, and what the player would read is gathered in texts and
// chat.
class PlayerTitlesPk : public PlayerWorldFixture {
protected:
    void SetUp() override {
        PlayerWorldFixture::SetUp();
        // The first parameter is a pointer whose type depends on the notification id, so it is
        // cast only after the id is checked. The text is copied into a string at once, and the
        // tests need not care how long the record lives.
        callback.onNotify = [this](int id, intptr_t p1, intptr_t) {
            if (id == NTF_SYSTEM_MESSAGE) texts.push_back(reinterpret_cast<const KSysMsgRecord*>(p1)->text);
            if (id == NTF_MESSAGE_LINE) chat.push_back(reinterpret_cast<const KChatLineRecord*>(p1)->text);
            return 0;
        };
    }
    // The character has to exist before the server message can name it as the client's own. Level
    // and camp are then written straight into the NPC, after that message. The defaults, level 30
    // and camp 1, are those of a character who may switch PK mode.
    KNpc& Bind(int level = 30, int camp = 1) {
        const int index = AddCharacter(kNpcId, level);
        Dispatch(TestCurrentPlayer(kNpcId));
        EXPECT_EQ(g_nClientPlayerNpc, index);
        g_Npc[index].m_nLevel = level;
        g_Npc[index].SetCamp(camp);
        return g_Npc[index];
    }
    // The lines are chosen for their edge cases. 65537 is 0x10001, so its low 16 bits give key 1,
    // and its second line must lose to the first. Title 2 names image 9, which the image file does
    // not have. 258 is 0x102 and shares its low byte with title 2.
    void WriteTitles() {
        Folder().Write("\\settings\\picture\\title_image.txt", "ID\tImageName\n3\t\\spr\\title\\gold.spr\n0\tnone\n");
        Folder().Write("\\settings\\player\\title.txt",
                       "TitleId\tTitleName\tDuration\tSpeicalGraphic\tFaceId\tDesc\tImageId\tYOffset\n"
                       "65537\tHero %d\t90\t12\t1\tBrave\t3\t4\n"
                       "65537\tLater line\t5\t0\t0\tx\t0\t0\n"
                       "2\tKeeper\t0\t0\t0\tForever\t9\t0\n"
                       "258\tSame group %d\t0\t13\t0\t\t0\t0\n");
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after the call would still run.
        ASSERT_EQ(g_LoadTitleSettings(), 1);
    }

    // System messages go to texts and chat lines to chat. Both keep growing until a test clears
    // them.
    std::vector<std::string> texts, chat;
};

TEST_F(PlayerTitlesPk, TitleSettingsKeepTheFirstLineAndTheirImage) {
    WriteTitles();
    const KTitleSetting* hero = g_GetTitleSetting(1);  // the map key is the id's low 16 bits
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->name, "Hero %d");
    EXPECT_EQ(hero->duration, 90);
    EXPECT_EQ(hero->effect, 12);
    EXPECT_STREQ(hero->image, "\\spr\\title\\gold.spr");
    EXPECT_EQ(hero->yOffset, 4);
    EXPECT_STREQ(g_GetTitleSetting(2)->image, "");  // unknown image id
    EXPECT_EQ(g_GetTitleSetting(5), nullptr);

    // Missing files fail with their message.
    g_ClearTitleSettings();
    Folder().Remove("\\settings\\player\\title.txt");
    // The console text is captured so that the exact error line can be compared;
    // TakeConsoleCapture hands over what has gathered.
    SetConsoleCapture(true);
    EXPECT_EQ(g_LoadTitleSettings(), 0);
    EXPECT_EQ(TakeConsoleCapture(), "[ERR] \\settings\\player\\title.txt setting file loading failed!\n");
    SetConsoleCapture(false);
}

// The pattern comes from a settings file, so only one plain integer conversion may be filled. In
// title 2 the first %d becomes 7, while %s, %n, %x and the second %d stay as text. In title 3 the
// %% turns into one percent sign and %+05i gives +0007. A huge width or a # flag leaves the
// conversion as it stands.
TEST_F(PlayerTitlesPk, TitleNamesFillOnlyOneIntegerOfThePattern) {
    Folder().Write("\\settings\\picture\\title_image.txt", "ID\tImageName\n");
    Folder().Write("\\settings\\player\\title.txt",
                   "TitleId\tTitleName\n1\tHero %d\n2\t%s %n %x %d %d\n3\t100%% %+05i\n4\t%999999d\n5\tno value\n6\t%#d\n");
    ASSERT_EQ(g_LoadTitleSettings(), 1);
    struct Case {
        int id;
        const char* name;
    } cases[] = {{1, "Hero 7"}, {2, "%s %n %x 7 %d"}, {3, "100% +0007"}, {4, "%999999d"}, {5, "no value"}, {6, "%#d"}};
    for (const Case& c : cases) {
        char name[128] = {};
        ASSERT_EQ(g_FormatTitleName(c.id, 7, name, sizeof name), 1);
        EXPECT_STREQ(name, c.name) << c.id;
    }
    // A buffer of 64 is refused although "Hero 7" would fit in it; the calls above passed with
    // 128.
    char small[64];
    EXPECT_EQ(g_FormatTitleName(1, 7, small, sizeof small), 0);
    EXPECT_EQ(g_FormatTitleName(9, 7, small, 128), 0);
    EXPECT_EQ(g_FormatTitleName(1, 7, nullptr, 128), 0);
}

TEST_F(PlayerTitlesPk, TitleDurationsCountFromTheServersTime) {
    WriteTitles();
    KPlayerTitle& titles = g_Player[1].m_cTitle;
    // In the first case 1000 / 60 + 90 is about 106.7 minutes, rounded up to 107, and 107 x 60 =
    // 6420. An expiry given by the server is taken as it is, with no rounding and without the
    // title's own duration.
    struct Case {
        int64_t serverTime;  // 0: the server has not sent its time
        int id;
        int64_t given, expiry;
    } cases[] = {
        {1000, 1, 0, 6420},   // ceil(1000 / 60 + 90) x 60
        {0, 1, 0, 5400},      // 90 minutes from time 0
        {1000, 1, 777, 777},  // the server's own expiry
        {1000, 2, 0, 0},      // no duration, no expiry
    };
    int value = 0;
    for (const Case& c : cases) {
        // The clock is cleared for each case, or the case without a server time would still see
        // the one set before it.
        g_ServerClock = KServerClock{};
        if (c.serverTime) {
            g_ServerClock.serverTime = c.serverTime;
            // The offset from the local clock is set along with the time, so that the two agree.
            // Should a second pass during the test, the result holds: every time from 961 to 1020
            // rounds up to the same 6420.
            g_ServerClock.difference = static_cast<int32_t>(c.serverTime - std::time(nullptr));
        }
        // A new value for each case makes each title a separate one, since titles are found by id
        // and value together.
        ++value;
        Dispatch(testkit::TitleMessage(0, static_cast<uint16_t>(c.id), static_cast<uint32_t>(value),
                                       static_cast<uint64_t>(c.given)));
        const KOwnedTitle* t = titles.Find(c.id, value);
        ASSERT_NE(t, nullptr) << c.serverTime;
        EXPECT_EQ(t->expiry, c.expiry) << c.serverTime << " " << c.given;
    }
    // Unknown ids are not added.
    EXPECT_EQ(titles.AddTitle(5, 1, 0), 0);
    // Title 1 is held three times, with values 1, 2 and 3, and title 2 once; the refused id 5 adds
    // nothing.
    EXPECT_EQ(titles.All().size(), 4u);
}

TEST_F(PlayerTitlesPk, ShowingATitleAndAskingForOne) {
    WriteTitles();
    KNpc& me = Bind();
    const int other = AddCharacter(kOtherId, 10);
    KPlayerTitle& titles = g_Player[1].m_cTitle;
    // The first argument is the operation: 0 gives a title, 1 takes it away and 2 shows it on the
    // character whose id comes last.
    Dispatch(testkit::TitleMessage(0, 1, 7, 0));
    Dispatch(testkit::TitleMessage(0, 258, 3, 0));  // the same group as id 2, another group than 1
    Dispatch(testkit::TitleMessage(0, 2, 1, 0));

    // The server shows title 1 on the client's character.
    callback.Clear();
    Dispatch(testkit::TitleMessage(2, 1, 7, 0, kNpcId));
    EXPECT_STREQ(me.m_szTitle, "Hero 7");
    // 12 is the effect number from the settings line of title 1; it is attached when the title is
    // shown and must go when the title does.
    EXPECT_EQ(me.m_StateEffects.count(12), 1u);
    EXPECT_EQ(me.m_wTitleId, 1) << "the character shows the title (its image when it has one)";
    EXPECT_EQ(callback.Notifications(NTF_TITLE).size(), 1u);
    ASSERT_TRUE(titles.GetActiveTitleInfo());
    EXPECT_EQ(titles.GetActiveTitleInfo()->id, 1);
    // On another character: its text, empty for an unknown id.
    Dispatch(testkit::TitleMessage(2, 258, 4, 0, kOtherId));
    EXPECT_STREQ(g_Npc[other].m_szTitle, "Same group 4");
    EXPECT_EQ(g_Npc[other].m_wTitleId, 258);
    EXPECT_EQ(g_Npc[other].m_StateEffects.count(13), 1u);
    Dispatch(testkit::TitleMessage(2, 99, 4, 0, kOtherId));
    EXPECT_STREQ(g_Npc[other].m_szTitle, "");
    EXPECT_EQ(g_Npc[other].m_StateEffects.count(13), 0u) << "the title before it went with its effect";

    // The request: byte for byte, once until the answer, never for the
    // title already shown.
    net.sent.clear();
    // Title 1 with value 7 is the one shown, so this call returns 0 and sends nothing; the single
    // message counted below comes from the next call.
    EXPECT_EQ(titles.RequestUseTitle(1, 7), 0);
    EXPECT_EQ(Shell()->SetTitle(2, 1), 1);
    ASSERT_EQ(net.sent.size(), 1u);
    // The length 17, low byte first, counts the bytes after the id byte, 18 in all. Title id 2
    // follows 0x81 in two bytes, then the value 1 in four, then eight zero bytes.
    EXPECT_EQ(net.sent[0], (Bytes{0x7A, 17, 0, 0x81, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The request for title 2 still waits for its answer, so another one is refused. The server
    // showing title 2 on this character is that answer, and the same call then succeeds.
    EXPECT_EQ(titles.RequestUseTitle(258, 3), 0);
    Dispatch(testkit::TitleMessage(2, 2, 1, 0, kNpcId));
    EXPECT_STREQ(me.m_szTitle, "Keeper");
    EXPECT_EQ(me.m_StateEffects.count(12), 0u);  // the old title's effect went
    EXPECT_EQ(titles.RequestUseTitle(258, 3), 1);

    // Removing a title before the shown one in its group keeps the shown
    // one; removing the shown one leaves none.
    Dispatch(testkit::TitleMessage(1, 258, 3, 0));
    ASSERT_TRUE(titles.GetActiveTitleInfo());
    EXPECT_EQ(titles.GetActiveTitleInfo()->id, 2);
    // The lookup must still reach title 2 after an entry ahead of it was removed.
    EXPECT_EQ(titles.Find(2, 1)->id, 2);
    Dispatch(testkit::TitleMessage(1, 2, 1, 0));
    EXPECT_FALSE(titles.GetActiveTitleInfo());
    // Showing 0, 0 hides; an unowned title is refused.
    EXPECT_EQ(titles.SetShownTitle(1, 7), 1);
    EXPECT_EQ(titles.SetShownTitle(0, 0), 1);
    EXPECT_FALSE(titles.GetActiveTitleInfo());
    EXPECT_STREQ(me.m_szTitle, "");
    EXPECT_EQ(me.m_wTitleId, 0);
    // The id alone is not enough: title 1 is owned with value 7, so value 8 counts as unowned.
    EXPECT_EQ(titles.SetShownTitle(1, 8), 0);
}

TEST_F(PlayerTitlesPk, PkParametersFromTheirFile) {
    SetConsoleCapture(true);
    // An unlikely value is planted first, so that a failed load which reset the parameters would
    // be noticed.
    g_PkParams.fightExpLimitPercent = -7;
    EXPECT_EQ(KPlayerPK::LoadParams(), 0);
    EXPECT_EQ(TakeConsoleCapture(), "[ERROR] PKParam setting file loading failed!\n");
    EXPECT_EQ(g_PkParams.fightExpLimitPercent, -7);  // kept
    SetConsoleCapture(false);
    Folder().Write("\\settings\\player\\pkparam.ini",
                   "[PKRegular]\nFightExpLimitPercent=-20\nPKStateChangeLimitTime=10\n[Enmity]\nEnmityDuration=2\n");
    EXPECT_EQ(KPlayerPK::LoadParams(), 1);
    EXPECT_EQ(g_PkParams.fightExpLimitPercent, -20);
    // Times in the file are in seconds and are kept multiplied by 18: 10 becomes 180, and the 2 of
    // EnmityDuration becomes 36.
    EXPECT_EQ(g_PkParams.stateChangeLimitTime, 180);
    EXPECT_EQ(g_PkParams.enmityDuration, 36);
    EXPECT_EQ(g_PkParams.enmityRespondTime, 180);  // default 10 seconds
    // The file has no key for this one, so it shows the default.
    EXPECT_EQ(g_PkParams.damageRate, 20);
}

// Each row sets up one reason to refuse a switch, or none, and states the bytes and the message
// expected. The experience limit is a share of the next level's need: -500 of 1000 is -50 percent
// and is refused, while -490 is -49 percent and passes.
TEST_F(PlayerTitlesPk, SwitchRequestsAreCheckedThenSent) {
    struct Case {
        const char* what;
        int level, camp;
        int64_t exp, next;
        int locked;
        int mode, side;
        Bytes sent;
        const char* message;
    } cases[] = {
        {"allowed", 30, 1, 0, 1000, 0, 1, 2, {0x7B, 5, 0, 0x81, 1, 2}, nullptr},
        {"newcomer by level", 19, 1, 0, 1000, 0, 1, 2, {}, "T\xA9n th\xF1 kh\xABng th\xD3 chuy\xD3n PK."},
        {"newcomer without camp", 30, 0, 0, 1000, 0, 1, 2, {}, "T\xA9n th\xF1 kh\xABng th\xD3 chuy\xD3n PK."},
        {"experience at the limit", 30, 1, -500, 1000, 0, 1, 2, {}, "\xA7i\xD3m kinh nghi\xD6m <c=green>b\xDE \xA9m<c> kh\xABng th\xD3 chuy\xD3n PK."},
        {"experience above the limit", 30, 1, -490, 1000, 0, 3, 0, {0x7B, 5, 0, 0x81, 3, 0}, nullptr},
        {"locked", 30, 1, 0, 1000, 1, 1, 2, {}, nullptr},
        {"the mode already set", 30, 1, 0, 1000, 0, 0, 0, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh world, so the NPC set, the callback and the net client
        // have to be set up again before Bind adds the character.
        ResetWorldState();
        ASSERT_EQ(NpcSet.Init(), 1);
        LendCallback();
        LendNetClient();
        Bind(c.level, c.camp);
        KPlayer& p = g_Player[1];
        p.m_nExp = c.exp;
        p.m_nNextLevelExp = c.next;
        p.m_nLockState = c.locked;
        // Cleared after Bind, so that nothing its messages caused is counted as an answer to the
        // switch request.
        texts.clear();
        chat.clear();
        net.sent.clear();
        Shell()->DoAction(ACT_PK_MODE, c.mode, c.side);
        if (c.sent.empty()) EXPECT_TRUE(net.sent.empty());
        else EXPECT_EQ(net.sent, std::vector<Bytes>{c.sent});
        if (c.message) EXPECT_EQ(texts, std::vector<std::string>{c.message});
        else EXPECT_TRUE(texts.empty());
        // The lock is reported as a chat line and not as a system message, which is why its row
        // expects no message text but one line here.
        EXPECT_EQ(chat.size(), c.locked ? 1u : 0u);
        EXPECT_EQ(p.m_cPK.GetMode(), 0);  // only the server changes it
    }
}

TEST_F(PlayerTitlesPk, TheServersModeAndValue) {
    Bind();
    KPlayerPK& pk = g_Player[1].m_cPK;
    // The steps build on each other, because the text depends on the change from the step before:
    // {2, 1} keeps side 1 and is silent, {2, 8} changes the side and speaks. Mode 7 is stored as
    // sent and shows nothing.
    struct Step {
        uint8_t mode, side;
        std::vector<std::string> shown;
    } steps[] = {
        {1, 1, {"\xA7\xB7 chuy\xD3n sang phe Cam."}},
        {2, 1, {}},  // the side stays: nothing shown
        {2, 8, {"\xA7\xB7 chuy\xD3n sang phe V\xB5ng."}},
        {1, 5, {}},  // no text for that side
        {3, 6, {"\xA7\xB7 chuy\xD3n sang phe \xA7\xE1."}},
        {0, 0, {"T\xBEt PK."}},
        {7, 2, {}},
    };
    for (const Step& s : steps) {
        texts.clear();
        Dispatch(testkit::PkMode(s.mode, s.side));
        EXPECT_EQ(pk.GetMode(), s.mode);
        EXPECT_EQ(pk.GetSide(), s.side);
        EXPECT_EQ(texts, s.shown) << int(s.mode) << " " << int(s.side);
    }
    texts.clear();
    // The comparison is with the value sent, so a repeated 15 or -3 shows again.
    for (int32_t v : {15, 15, -3, -3, 4}) Dispatch(testkit::PkValue(static_cast<uint32_t>(v)));
    // The literals are split after \xF1 because a hex escape takes every hex digit that follows;
    // the letter a would otherwise become part of it.
    EXPECT_EQ(texts, (std::vector<std::string>{"Hi\xD6n t\xB9i gi\xB8 tr\xDE PK c\xF1" "a b\xB9n l\xB5 <c=green>10<c>",
                                                "Hi\xD6n t\xB9i gi\xB8 tr\xDE PK c\xF1" "a b\xB9n l\xB5 <c=green>10<c>",
                                                "Hi\xD6n t\xB9i gi\xB8 tr\xDE PK c\xF1" "a b\xB9n l\xB5 <c=green>0<c>",
                                                "Hi\xD6n t\xB9i gi\xB8 tr\xDE PK c\xF1" "a b\xB9n l\xB5 <c=green>0<c>",
                                                "Hi\xD6n t\xB9i gi\xB8 tr\xDE PK c\xF1" "a b\xB9n l\xB5 <c=green>4<c>"}));
    EXPECT_EQ(pk.GetPKValue(), 4);
    // The option operation is refused while the lock is on.
    g_Player[1].m_nLockState = 1;
    texts.clear();
    const int option = 1;
    // Here the refusal under the lock comes as a system message, unlike the mode switch, which
    // puts it in the chat.
    EXPECT_EQ(CoreAction::PkOption(*Shell(), &option, 0), 0);
    EXPECT_EQ(texts, std::vector<std::string>{"Nh\xA9n v\xCBt trong tr\xB9ng th\xB8i kh\xE3" "a!"});
}

}  // namespace

// The shell's chat and friend requests, map, team and territory answers
// and the picking commands against the prepared world.
#include "player/KPlayerSetting.h"
#include "shell_world.h"

namespace shelltest {
namespace {

// The chat lists as calls.
struct ChatCalls final : IChatModule {
    // The logged number is the record's wTextLength, not a count of the text, so "say 5 hello"
    // shows that the caller's length field came through together with the text.
    int SendChat(const KUiChatRecord* r, const char* text) override {
        return Log("say " + std::to_string(r->wTextLength) + " " + text);
    }
    // Logs both the length the record claims and the length strlen finds. The cut line must show
    // 511 twice, so a record shortened without ending the text at the same place, or the reverse,
    // fails the comparison.
    int SendPrivateText(uint32_t id, uint32_t value, const KUiChatRecord* r, const char* text) override {
        char header[16];
        std::snprintf(header, sizeof header, "%02X%02X%02X%02X", r->header[0], r->header[1], r->header[2], r->header[3]);
        return Log("private " + std::to_string(id) + " " + std::to_string(value) + " " + std::to_string(r->byFlag) +
                   "/" + std::to_string(r->byHeaderLength) + "/" + std::to_string(r->wTextLength) + " " + header +
                   " " + std::to_string(std::strlen(text)));
    }
    void SetChatTarget(int kind, int a, int b) override {
        Log("target " + std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void SwitchChannel(int channel, int on) override { Log("channel " + std::to_string(channel) + " " + std::to_string(on)); }
    // Log answers 1, so this answers 2. The "cost" row expects that 2, which tells the list's own
    // answer from the 1 that the other rows expect.
    int CheckChatCost(int kind, int show) override { return Log("cost " + std::to_string(kind) + " " + std::to_string(show)) + 1; }
    int CreateGroup(const char* name) override { return Log(std::string("create ") + name); }
    int RenameGroup(int group, const char* name) override { return Log("rename " + std::to_string(group) + " " + name); }
    int DeleteGroup(int group) override { return Log("delete " + std::to_string(group)); }
    int RemoveFriend(uint32_t id, int group) override { return Log("remove " + std::to_string(id) + " " + std::to_string(group)); }
    // 0x66 is the 102 of the log lines. Moving Ann logs "move 102 2 5" with the 2 taken from here,
    // while Bob, whose uId stays 0, gets -1 and no move. The lookup itself is not logged, so the
    // expected calls do not mention it.
    int FindFriendGroup(uint32_t id) override { return id == 0x66 ? 2 : -1; }
    int MoveFriend(uint32_t id, int from, int to) override {
        return Log("move " + std::to_string(id) + " " + std::to_string(from) + " " + std::to_string(to));
    }
    // Group 3 with two members is the one group a walk can find: an index up to 3 leads to it, and
    // a higher one gives -1 without writing to out.
    int NextGroup(int index, KUiFriendGroup* out) override {
        if (index > 3) return -1;
        out->nCount = 2;
        return 3;
    }
    int GetGroupMembers(int group, KUiPlayerEntry*, int capacity) override {
        return Log("members " + std::to_string(group) + " " + std::to_string(capacity));
    }
    int Log(const std::string& line) {
        calls.push_back(line);
        return 1;
    }
    std::vector<std::string> calls;
};

TEST_F(ShellIds, ChatAndFriendRequestsReachTheChatListsAndTheServer) {
    ChatCalls chat;
    // Declared after chat and so destroyed before it: the slot's holder ends while the object it
    // was given still exists.
    ScopedOverride<IChatModule*> chatSlot(g_Modules.chat, &chat);
    std::strcpy(g_Npc[kAnn].m_szName, "Ann");
    // The three give the three outcomes of ACT_CHAT_TO_NAME: Ann carries the index of a character
    // in view, Bob has index 9 and gets the "not in view" message, and Cid keeps index 0 and gets
    // the "off line" one.
    static KUiPlayerRef ann{}, away{}, offline{};
    std::strcpy(ann.szName, "Ann");
    ann.uId = 0x66;
    ann.nIndex = kAnn;
    std::strcpy(away.szName, "Bob");
    away.nIndex = 9;
    std::strcpy(offline.szName, "Cid");
    static const int32_t target[3] = {3, 44, 55};
    static const int32_t channel[1] = {5};
    static KUiChatRecord said{};
    said.wTextLength = 5;
    static KUiChatRecord flagged{};
    flagged.byFlag = 1;
    flagged.wTextLength = 5;
    // A private line: address bytes 1..4, a 600-byte text.
    static std::vector<uint8_t> message = [] {
        // The text length follows the four address bytes, low byte first: 0x58 + 0x02 * 256 = 600.
        std::vector<uint8_t> m = {1, 2, 3, 4, 0x58, 0x02};
        m.insert(m.end(), 600, 'x');
        m.push_back(0);
        return m;
    }();
    // A length above the text: the text to its end only.
    static const uint8_t shortText[] = {1, 2, 3, 4, 0x58, 0x02, 'h', 'i', 0};
    // calls and messages are compared whole and in order, so an empty list in a row demands that
    // nothing was called or shown.
    struct Case {
        const char* what;
        int id;
        intptr_t p1, p2;
        int result;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
        size_t packets;
    };
    const std::string kNotNear = "Bob kh\xABng \xEB g\xC7n \xAE\xA9y!";
    const std::string kOffline = "Cid kh\xABng c\xE3 tr\xAAn m\xB9ng";
    // p1 and p2 carry pointers or plain numbers depending on the action, and what they point at
    // must live until the loop below has run. "channel on" passes 7 and expects 1, so a nonzero p2
    // is reduced to 1.
    const Case cases[] = {
        {"cost", ACT_CHECK_CHAT_COST, 2, 1, 2, {"cost 2 1"}, {}, 0},
        {"say", ACT_SAY_OVER_HEAD, P("hello"), P(&said), 1, {"say 5 hello"}, {}, 0},
        {"a flagged line is not said", ACT_SAY_OVER_HEAD, P("hello"), P(&flagged), 1, {}, {}, 0},
        {"no text", ACT_SAY_OVER_HEAD, 0, P(&said), 1, {}, {}, 0},
        {"target", ACT_CHAT_TARGET, P(target), 0, 1, {"target 3 44 55"}, {}, 0},
        {"to a name in view", ACT_CHAT_TO_NAME, P(&ann), 0, 1, {"target 8 " + std::to_string(kAnnId) + " 0"}, {}, 0},
        {"to a name not in view", ACT_CHAT_TO_NAME, P(&away), 0, 1, {}, {kNotNear}, 0},
        {"to a name off line", ACT_CHAT_TO_NAME, P(&offline), 0, 1, {}, {kOffline}, 0},
        {"channel on", ACT_CHANNEL_SWITCH, P(channel), 7, 1, {"channel 5 1"}, {}, 0},
        {"channel off", ACT_CHANNEL_SWITCH, P(channel), 0, 1, {"channel 5 0"}, {}, 0},
        {"create group", ACT_FRIEND_GROUP_CREATE, P("Pals"), 0, 1, {"create Pals"}, {}, 0},
        {"rename group", ACT_FRIEND_GROUP_RENAME, P("Mates"), 4, 1, {"rename 4 Mates"}, {}, 0},
        {"delete group", ACT_FRIEND_GROUP_DELETE, 0, 4, 1, {"delete 4"}, {}, 0},
        {"remove friend", ACT_FRIEND_REMOVE, P(&ann), 2, 1, {"remove 102 2"},
         {"B\xB9n v\xB5 Ann h\xF1y b\xE1 quan h\xD6 h\xB6o h\xF7u!"}, 0},
        {"move friend", ACT_FRIEND_MOVE, P(&ann), 5, 1, {"move 102 2 5"}, {}, 0},
        {"move a stranger", ACT_FRIEND_MOVE, P(&away), 5, 1, {}, {}, 0},
        {"private line cut to 511", ACT_CHAT_SEND, P(message.data()), P(&ann), 1,
         {"private 102 " + std::to_string(kAnn) + " 0/4/511 04030201 511"}, {}, 0},
        {"private line to its end", ACT_CHAT_SEND, P(shortText), P(&ann), 1,
         {"private 102 " + std::to_string(kAnn) + " 0/4/2 04030201 2"}, {}, 0},
        {"friend request", ACT_FRIEND_REQUEST, P(&ann), 0, 1, {}, {"B\xB9n xin Ann l\xB5m h\xB6o h\xF7u!"}, 1},
        {"friend answer", ACT_FRIEND_ADD, P("Ann"), 0, 1, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorders are emptied before the action, otherwise the calls, messages and packets
        // of earlier rows would be counted for this one.
        chat.calls.clear();
        messages.clear();
        net.sent.clear();
        EXPECT_EQ(Shell()->DoAction(c.id, c.p1, c.p2), c.result);
        EXPECT_EQ(chat.calls, c.calls);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(net.sent.size(), c.packets);
    }
    // The flagged row and the row without text ran after "say" and have not wiped its words.
    EXPECT_EQ(std::string(g_Npc[kMe].m_szChat, 5), "hello") << "said over the head";
    // The friend packets: {0xFC, u16 length, 8, kind, 0xFF, name[32] (, accepted)}.
    net.sent.clear();
    Shell()->DoAction(ACT_FRIEND_REQUEST, P(&ann), 0);
    Shell()->DoAction(ACT_FRIEND_ADD, P("Ann"), 0);
    // An assert, because the lines below index both packets and would read past the vector if one
    // were missing.
    ASSERT_EQ(net.sent.size(), 2u);
    // 1 + 2 + 1 + 1 + 1 + 32 = 38 bytes; the answer's accepted byte makes it 39.
    EXPECT_EQ(net.sent[0].size(), 38u);
    EXPECT_EQ(net.sent[1].size(), 39u);
    // The u16 says 38 in a packet of 39 bytes: the leading 0xFC is not counted.
    EXPECT_EQ(std::vector<uint8_t>(net.sent[1].begin(), net.sent[1].begin() + 7),
              (std::vector<uint8_t>{0xFC, 38, 0, 8, 1, 0xFF, 'A'}));
    EXPECT_EQ(net.sent[1].back(), 1);
    // Group changes tell the windows.
    callback.Clear();
    Shell()->DoAction(ACT_FRIEND_GROUP_DELETE, 0, 1);
    EXPECT_EQ(callback.Notifications(NTF_FRIEND_GROUPS_CHANGED).size(), 1u);
    // The members of a group: as many as the group holds, no more.
    chat.calls.clear();
    // Two entries match the nCount that NextGroup reports for group 3. The query is given no array
    // size, so the array must have room for the whole group.
    KUiPlayerEntry members[2];
    EXPECT_EQ(Shell()->QueryData(QRY_FRIEND_GROUP_MEMBERS, P(members), 3), 1);
    EXPECT_EQ(Shell()->QueryData(QRY_FRIEND_GROUP_MEMBERS, P(members), 2), 0) << "group 2 is not in use";
    EXPECT_EQ(Shell()->QueryData(QRY_FRIEND_GROUP_MEMBERS, P(members), 10), 0);
    // One call for three queries: groups 2 and 10 were refused before the list was asked for
    // members.
    EXPECT_EQ(chat.calls, std::vector<std::string>{"members 3 2"});
}

TEST_F(ShellIds, MapTeamAndTerritoryAnswers) {
    iCoreShell* shell = Shell();
    // 1440 * 3 + 75 = 4395 minutes of 100 ticks, plus 99 ticks. Dividing by 100 drops the 99, and
    // 4395 modulo 1440 leaves 75, so neither the three past days nor the unfinished minute shows
    // in the answer.
    SubWorld[0].m_dwCurrentTime = 100u * (1440u * 3u + 75u) + 99u;
    Marked<128> info;
    EXPECT_EQ(shell->SceneAction(SACT_MAP_INFO, info.P(), 0), 1);
    EXPECT_EQ(info.As<KUiMapInfo>()->nTimeOfDay, 75);
    EXPECT_EQ(info.bytes[sizeof(KUiMapInfo)], 0xAB);

    EXPECT_EQ(shell->TeamAction(TACT_GET_3, 0, 0), 0);
    shell->TeamAction(TACT_SET_3, 0, 12);
    EXPECT_EQ(shell->TeamAction(TACT_GET_3, 0, 0), 12);
    callback.Clear();
    shell->TeamAction(TACT_2, 0, 0);
    EXPECT_EQ(callback.Notifications(NTF_NPC_10).size(), 1u);

    // The first argument is an id: 0 asks for the client's own value, and an id that nobody has
    // gives 0.
    EXPECT_EQ(shell->GuildAction(GACT_GET_ID, 0, 0), 0x55);
    EXPECT_EQ(shell->GuildAction(GACT_GET_ID, kAnnId, 0), 0x99);
    EXPECT_EQ(shell->GuildAction(GACT_GET_ID, 0x999, 0), 0);

    EXPECT_EQ(shell->GetNpcFieldById(kAnnId), 1);
    EXPECT_EQ(shell->GetNpcFieldById(0x999), 0);
    // Level tables 1..3 only; rows inside the table only.
    for (int list : {0, 4, -1}) EXPECT_EQ(shell->GetGlobalRecord(0, list, 1), 0) << list;
    EXPECT_EQ(shell->GetGlobalRecord(0, 1, -1), 0);
    EXPECT_EQ(shell->GetGlobalRecord(0, 1, 100000), 0);
    // The experience of a level, 64 bits, from the first level table.
    Folder().Write("\\settings\\player\\warrior_level.txt",
                   "LEVEL\tEXP_UPGRADE\tSTRENGTH\tDEXTERITY\tVITALITY\tENERGY\n"
                   "1\t100\t1\t1\t1\t1\n2\t5000000000\t2\t2\t2\t2\n");
    ASSERT_EQ(g_PlayerSetting.LoadNormalLevelWarrior(), 1);
    // 5000000000 does not fit 32 bits; cut to its low half it would read 705032704.
    EXPECT_EQ(shell->GetGlobalRecord(0, 1, 2), 5000000000);
    EXPECT_EQ(shell->GetGlobalRecord(0, 1, 1), 100);
    EXPECT_EQ(shell->GetGlobalRecord(0, 1, 3), 0);
    EXPECT_EQ(shell->GetGlobalRecord(0, 2, 1), 0) << "another table";
    // The settings are global: left loaded, this table would still be there for a later test in
    // the same process.
    g_PlayerSetting.Clear();
}

TEST_F(ShellIds, PickingCommandsOnCharacters) {
    iCoreShell* shell = Shell();
    // By name: byte for byte, the whole record.
    KUiPlayerRef ref;
    std::memset(&ref, 0xAB, sizeof ref);
    int kind = -5;
    EXPECT_EQ(shell->FindNpcByName("", &ref, &kind), 0);
    EXPECT_EQ(shell->FindNpcByName(nullptr, &ref, &kind), 0);
    EXPECT_EQ(shell->FindNpcByName("ann", &ref, &kind), 0);
    EXPECT_EQ(kind, -5);
    // char may be signed, and the mark 0xAB would then compare as -85 instead of 171.
    EXPECT_EQ(static_cast<uint8_t>(ref.szName[0]), 0xAB) << "nothing written";
    EXPECT_EQ(shell->FindNpcByName("Ann", &ref, &kind), 1);
    EXPECT_EQ(Text(ref.szName), "Ann");
    EXPECT_EQ(ref.nIndex, kAnn);
    EXPECT_EQ(ref.uId, kAnnId);
    EXPECT_EQ(ref.uOwnerId, 0x66u);
    EXPECT_EQ(ref.bFemale, 1);
    EXPECT_EQ(kind, kind_player);
    EXPECT_EQ(shell->FindNpcByName("Ann", nullptr, nullptr), 1);

    // An aura is never cast from a click; a busy character keeps the cast.
    net.sent.clear();
    // The answer is 1 although no packet leaves, so 1 does not mean that a cast was sent.
    EXPECT_EQ(shell->CastSkill(800, 704, kAura), 1);
    EXPECT_TRUE(net.sent.empty());
    g_Npc[kMe].m_nCastWait = 3;
    EXPECT_EQ(shell->CastSkill(810, 720, kBolt), 0);
    EXPECT_EQ(Pick_PendingCast().skill, kBolt);
    EXPECT_EQ(Pick_PendingCast().x, 810);
    g_Npc[kMe].m_nCastWait = 0;

    // Attacks go to enemies only, never to the client itself.
    EXPECT_EQ(shell->AttackNpc(kMe, kBolt), 0);
    EXPECT_EQ(shell->AttackNpc(kAnn, kBolt), 0) << "not an enemy";
    EXPECT_EQ(g_Npc[kMe].m_nAttackTarget, 0);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetNpc, 0);
    callback.Clear();
    // An accepted attack sets the attack target, the AI's target, the selected character and the
    // active skill together; the refusals above left both targets at 0.
    EXPECT_EQ(shell->AttackNpc(kWolf, kBolt), 1);
    EXPECT_EQ(g_Npc[kMe].m_nAttackTarget, kWolf);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetNpc, kWolf) << "the AI walks into range and fights";
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, kWolf);
    EXPECT_EQ(g_Npc[kMe].m_nActiveSkill, kBolt);
    EXPECT_EQ(shell->AttackNpc(300, kBolt), 0);
    // A cast at a point (the right button) drops the target first: the
    // character does not go on running to the wolf and hitting it by id.
    shell->CastSkill(810, 720, kBolt);
    EXPECT_EQ(g_Npc[kMe].m_nAttackTarget, 0);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetNpc, 0);
    EXPECT_EQ(shell->AttackNpc(kWolf, kBolt), 1);

    // Only a skill to fight with attacks: the caller may try the other hand.
    for (int skill : {0, kAura, 99}) {
        // Both targets are zeroed on each pass, because the accepted attack before the loop left
        // the wolf in them and a refusal could not be told from a success.
        g_Npc[kMe].m_nAttackTarget = g_Npc[kMe].m_AI.m_nTargetNpc = 0;
        EXPECT_EQ(shell->AttackNpc(kWolf, skill), 0) << skill;
        EXPECT_EQ(g_Npc[kMe].m_nAttackTarget, 0) << skill;
        EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetNpc, 0) << skill;
        EXPECT_EQ(g_Npc[kMe].m_nActiveSkill, kBolt) << skill;
    }
    // This also leaves the wolf as the AI's target, which the refused selection of kMe relies on
    // further down.
    EXPECT_EQ(shell->AttackNpc(kWolf, kLeftOnly), 1);
    EXPECT_EQ(g_Npc[kMe].m_nActiveSkill, kLeftOnly);

    // Selecting: enemies are attacked, not selected; the script hears of a
    // selected monster; 0 and out-of-range indexes clear the selection.
    g_Player[1].SetSelectedNpc(kAnn);
    g_ScriptCalls.clear();
    EXPECT_EQ(shell->SelectNpc(kWolf), 0);
    // SelectNpc takes an index, but the script is handed the character's id.
    EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"OnSelectNpc," + std::to_string(kWolfId)});
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, kAnn);
    EXPECT_EQ(shell->SelectNpc(kMe), 0);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetNpc, kWolf) << "a refused select leaves the AI's target";
    EXPECT_EQ(shell->SelectNpc(kAnn), 1);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetNpc, kAnn) << "the AI walks to the selected character";
    EXPECT_EQ(shell->SelectNpc(400), 1);
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, 0);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetNpc, 0);

    g_ScriptCalls.clear();
    EXPECT_EQ(shell->SelectMyself(), 1);
    EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"OnSelectMySelf"});

    // A negative index is not refused: the answer is 1 and the target is 0.
    EXPECT_EQ(shell->SetTargetObject(-4), 1);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetObj, 0);
    EXPECT_EQ(shell->SetTargetObject(9), 1);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetObj, 9);
}

}  // namespace
}  // namespace shelltest

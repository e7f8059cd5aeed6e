// The client player's team: its requests byte for byte, the copy the
// server's team messages build, and the messages that do not fit.
#include <gtest/gtest.h>

#include <cstring>

#include "ServerMessages.h"
#include "SocialMessages.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "core/modules/ITeamModule.h"
#include "platform/ByteReader.h"
#include "protocol/Protocol.h"
#include "social/KTeam.h"
#include "social_world.h"
#include "support/InstantSpecials.h"

namespace {

using testkit::Bytes;
using socialtest::Cat;
using socialtest::U32;
using testkit::TeamMember;

// Checks the team from both ends: CoreTeam calls must produce exact packets in net.sent, and
// server messages given to Dispatch or HandlePacket must build the copy in g_Team and the marks on
// the characters in view. Most tests start from Lead, which sets up a team by a server message
// with the client player in slot 0, the leader's place. g_TeamManager.m_bRequestPending links the
// two directions, holding further requests back until a fitting answer comes. Player, characters,
// team and logs are shared by the steps of a test, so the order of those steps matters.
class TeamTest : public SocialWorld {
protected:
    KTeam& team() { return g_Team(); }
    // An owner id of 0 stands for a player known by name alone, which sends Invite down a
    // different path.
    KUiPlayerRef Ref(uint32_t ownerId, const char* name, int index = 0) {
        KUiPlayerRef r{};
        std::strcpy(r.szName, name);
        r.uOwnerId = ownerId;
        r.nIndex = index;
        return r;
    }
    // The client player leads a team with these others in slots 1...
    void Lead(std::vector<TeamMember> others, int32_t teamId = 77) {
        std::vector<TeamMember> slots{{kMyPlayerId, 30, 1, "Hero"}};
        slots.insert(slots.end(), others.begin(), others.end());
        // The leading 1 is the admission mode: under it an application is put to the leader as a
        // question, while under 2 it is accepted at once.
        Dispatch(testkit::TeamFull(1, teamId, 0, 0, slots));
        ASSERT_EQ(team().m_nTeamId, teamId);
    }
    static Bytes Req(uint8_t sub, const Bytes& body) { return socialtest::Request(0x52, sub, body); }
};

TEST_F(TeamTest, RequestsGoOutByteForByte) {
    Lead({{8001, 20, 2, "Ann"}, {8002, 21, 3, "Bob"}});
    KUiPlayerRef ann = Ref(8001, "Ann"), bob = Ref(8002, "Bob"), stranger = Ref(9001, "Zed");
    KUiPlayerRef byName = Ref(0, "Nameless");
    struct Case {
        const char* what;
        std::function<void()> act;
        Bytes packet;
    };
    // Byte 1 of a packet is its size minus one. Where a body is extended after Req has built the
    // packet, that byte is set again: accepting an application starts as 8 bytes, gains 4 and so
    // carries 11. The invitation by name is filled with zeros to 36 bytes and carries 35.
    const Case cases[] = {
        {"invite by id", [&] { CoreTeam::Invite(*Shell(), &stranger, nullptr); }, Req(13, U32(9001))},
        {"invite by name", [&] { CoreTeam::Invite(*Shell(), &byName, nullptr); },
         [] { Bytes b = Req(14, {}); b.insert(b.end(), {'N', 'a', 'm', 'e', 'l', 'e', 's', 's'}); b.resize(36, 0); b[1] = 35; return b; }()},
        {"pick mode", [&] { CoreTeam::SetPickMode(*Shell(), 0, 1); }, Req(4, {1})},
        {"experience mode", [&] { CoreTeam::SetExpMode(*Shell(), 0, 1); }, Req(5, {1})},
        {"rename with admission 2", [&] { CoreTeam::Rename(*Shell(), "Wolves", 2); },
         Req(3, {6, 0, 2, 'W', 'o', 'l', 'v', 'e', 's'})},
        {"accept an application", [&] { CoreTeam::ReplyApply(*Shell(), &stranger, 1); },
         [] { Bytes b = Req(8, U32(9001)); Bytes a = U32(1); b.insert(b.end(), a.begin(), a.end()); b[1] = 11; return b; }()},
        {"answer an invitation", [&] { CoreTeam::ReplyInvite(*Shell(), &stranger, 1); },
         [] { Bytes b = Req(15, {1}); Bytes a = U32(9001); b.insert(b.end(), a.begin(), a.end()); b[1] = 8; return b; }()},
        {"appoint a leader", [&] { CoreTeam::AppointLeader(*Shell(), &ann, 0); }, Req(11, U32(8001))},
        {"kick a member", [&] { CoreTeam::Kick(*Shell(), &bob, 0); }, Req(10, U32(8002))},
    };
    for (const Case& c : cases) {
        net.sent.clear();
        c.act();
        ASSERT_EQ(net.sent.size(), 1u) << c.what;
        EXPECT_EQ(net.sent[0], c.packet) << c.what;
        // Stands in for the server's answer; otherwise a request that raises the flag would hold
        // back the cases after it.
        g_TeamManager.m_bRequestPending = 0;
    }
    EXPECT_TRUE(Told("L\xEAi m\xEAi t\xE6 \xAE\xE9i c\xF1" "a b\xB9n g\xF6i \xAE\xD5n <c=metal>Zed <c>!"));
}

TEST_F(TeamTest, FoundingWithAnInvitationSendsItOnceTheTeamExists) {
    KUiTeamCreate create{"Wolves", 1, 0};
    KUiPlayerRef zed = Ref(9001, "Zed");
    // There is no team yet, so Invite sends the founding request made from create and keeps Zed
    // for later. It returns 0 although a packet went out.
    EXPECT_EQ(CoreTeam::Invite(*Shell(), &zed, &create), 0);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(2, {6, 0, 1, 0, 'W', 'o', 'l', 'v', 'e', 's'}));
    EXPECT_EQ(g_TeamManager.m_bRequestPending, 1);

    // The effect's files have to be in place before the founding message arrives, since handling
    // that message starts the effect.
    WriteInstantSpecials(Folder());
    // This one message ends the wait, gives the player team 55, fills slot 0 from the player's own
    // character and sends the invitation that was kept.
    Dispatch(testkit::TeamFounded(55, 1, 0));
    EXPECT_EQ(PlayingSpecial(g_Npc[g_nClientPlayerNpc]), "\\spr\\is2.spr") << "the founder's effect";
    EXPECT_EQ(g_TeamManager.m_bRequestPending, 0);
    EXPECT_EQ(g_Player[1].m_nTeamId, 55);
    EXPECT_EQ(team().m_Members[0].id, kMyPlayerId);
    EXPECT_STREQ(team().m_Members[0].name, "Hero");
    EXPECT_EQ(team().m_Members[0].life, 100);
    EXPECT_EQ(team().m_nAdmission, 1);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[1], Req(13, U32(9001)));
    EXPECT_EQ(team().m_nPendingInvite, 0);
    EXPECT_TRUE(Told("B\xB9n th\xB5nh l\xCBp m\xE9t t\xE6 \xAE\xE9i."));
    // The mode lines went to the team channel.
    ASSERT_EQ(callback.CountOf("ChannelMessage"), 2);
    for (const auto& c : callback.calls)
        if (c.op == "ChannelMessage") EXPECT_EQ(c.texts[0], "T\xE6 \xAE\xE9i");

    // A pending invitation by name goes out as the name's id.
    g_Player[1].m_nTeamId = 0;
    team().Clear();
    net.sent.clear();
    KUiPlayerRef nameOnly = Ref(0, "Kim");
    CoreTeam::Invite(*Shell(), &nameOnly, &create);
    Dispatch(testkit::TeamFounded(56, 0, 0));
    ASSERT_EQ(net.sent.size(), 2u);
    // An invitation sent directly carries the name itself under sub-type 14. The kept one goes out
    // under 13 with a number, so a bare name is first turned into its id.
    EXPECT_EQ(net.sent[1], Req(13, U32(g_FileName2Id("Kim"))));
}

TEST_F(TeamTest, FoundingRefusesLongNamesAndBusyPlayers) {
    KUiTeamCreate longName{"ABCDEFGHIJKLMNOPQRST", 0, 0};  // 20 bytes
    CoreTeam::Create(*Shell(), &longName, 0);
    KUiTeamCreate ok{"ABCDEFGHIJKLMNOPQRS", 0, 0};  // 19 bytes
    // Each obstacle is set alone and removed before the next, so each refusal has one cause. The
    // last call, with the same 19-byte name and no obstacle, shows that none of the refusals left
    // the pending flag raised.
    g_Npc[me].m_nStall = 1;
    CoreTeam::Create(*Shell(), &ok, 0);
    g_Npc[me].m_nStall = 0;
    g_Player[1].SetRestrictionFlags(0x400);
    CoreTeam::Create(*Shell(), &ok, 0);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(messages.empty());  // founding fails silently
    g_Player[1].SetRestrictionFlags(0);
    CoreTeam::Create(*Shell(), &ok, 0);
    EXPECT_EQ(net.sent.size(), 1u);
}

TEST_F(TeamTest, AFullTeamMessageFillsSlotsAndLinksMembersInView) {
    const int annNpc = AddPlayer(600, 8001, "Ann");
    g_Npc[annNpc].m_nLifeMax = 200;
    g_Npc[annNpc].m_nLife = 50;
    // Before: no team, and the record says so (no team 0 to chat in).
    KUiTeamInfo none;
    // Filled with a pattern first, so the negative team id and the count of 0 must have been
    // written by Info and can't be leftovers.
    std::memset(&none, 0x5A, sizeof none);
    EXPECT_EQ(CoreTeam::Info(*Shell(), &none, 0), 0);
    EXPECT_LT(none.nTeamId, 0);
    EXPECT_EQ(none.nMemberCount, 0);

    // Slots 1 and 2 stay empty to show that members keep the slot the server gave them: Ann stays
    // in slot 3 and is not moved up.
    std::vector<TeamMember> slots(12);
    slots[0] = {kMyPlayerId, 30, 1, "Hero"};
    slots[3] = {8001, 20, 2, "Ann"};
    Dispatch(testkit::TeamFull(2, 77, 1, 1, slots));
    EXPECT_EQ(team().GetMemberCount(), 2);
    EXPECT_EQ(g_Npc[annNpc].m_nTeamMember, 1);
    EXPECT_EQ(g_Npc[me].m_nTeamMember, 0);
    // Life is kept as a percentage: 50 of 200 gives 25, and 200 of 200 gives 100 after the sync
    // further down.
    EXPECT_EQ(team().m_Members[3].life, 25);
    EXPECT_EQ(team().m_Members[3].npc, annNpc);
    EXPECT_EQ(g_Npc[me].m_nMenuState, 1);

    KUiPlayerEntry list[12]{};
    // Empty slots are skipped here, so Ann from slot 3 becomes entry 1. MemberListUi also leaves
    // the client player out and returns her alone.
    ASSERT_EQ(CoreTeam::MemberList(*Shell(), list, 12), 2);
    EXPECT_STREQ(list[0].ref.szName, "Hero");
    EXPECT_EQ(list[0].ref.nResKind, 1);
    EXPECT_EQ(list[1].ref.uOwnerId, 8001u);
    EXPECT_EQ(list[1].ref.nResKind, 0);
    KUiTeamMemberRec others[4]{};
    ASSERT_EQ(CoreTeam::MemberListUi(*Shell(), others, 4), 1);
    EXPECT_EQ(others[0].uId, 8001u);
    EXPECT_EQ(others[0].byLife, 25);
    EXPECT_EQ(others[0].byMode, 2);
    KUiTeamInfo info{};
    ASSERT_EQ(CoreTeam::Info(*Shell(), &info, 0), 1);
    EXPECT_EQ(info.nIsLeader, 1);
    EXPECT_EQ(info.nMemberCount, 2);
    EXPECT_EQ(info.nTeamId, 77);
    KUiPlayerRef annRef = Ref(8001, "Ann", annNpc);
    EXPECT_EQ(CoreTeam::IsMember(*Shell(), &annRef, 0), 1);

    // Her life follows her character's sync.
    g_Npc[annNpc].m_nLife = 200;
    // The team's copy of her life is refreshed by this call; changing the character alone does not
    // reach it.
    g_Modules.team->OnNpcSync(annNpc);
    EXPECT_EQ(team().m_Members[3].life, 100);

    // With admission 2 an application is accepted without a word.
    messages.clear();
    Dispatch(testkit::TeamPlayer(9, 9001, "Zed"));
    ASSERT_EQ(net.sent.size(), 1u);
    // Byte 3 is the sub-type, and 8 is the answer to an application.
    EXPECT_EQ(net.sent[0][3], 8);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TeamTest, MembersLeaveAndJoinAndLeadershipMoves) {
    // Bob's character exists before the team message, so his slot is linked to it at once; the
    // link has to move with him when the slots change places.
    const int bobNpc = AddPlayer(601, 8002, "Bob");
    Lead({{8001, 20, 2, "Ann"}, {8002, 21, 3, "Bob"}});
    EXPECT_EQ(g_Npc[bobNpc].m_nTeamMember, 1);

    // Slot 1 is emptied and Bob stays in slot 2. Cid then takes the free slot 1 and is not added
    // at the end.
    Dispatch(testkit::TeamMemberLeft(8001));
    EXPECT_EQ(team().m_Members[1].id, 0u);
    EXPECT_EQ(team().GetMemberCount(), 2);
    Dispatch(testkit::TeamMemberJoined({8003, 40, 1, "Cid"}));
    EXPECT_EQ(team().m_Members[1].id, 8003u);
    EXPECT_STREQ(team().m_Members[1].name, "Cid");
    EXPECT_TRUE(Told("Cid tr\xEB th\xB5nh \xAE\xE5ng \xAE\xE9i c\xF1" "a b\xB9n!"));

    // Leadership to Bob in slot 2: the two slots change places whole.
    Dispatch(testkit::TeamLeader(77, 8002));
    EXPECT_EQ(team().m_Members[0].id, 8002u);
    EXPECT_STREQ(team().m_Members[0].name, "Bob");
    EXPECT_EQ(team().m_Members[0].npc, bobNpc);
    EXPECT_EQ(team().m_Members[2].id, kMyPlayerId);
    EXPECT_TRUE(Told("<c=metal>Bob <c> \xAE\xAD\xEE" "c b\xE6 nhi\xD6m l\xB5m \xAE\xE9i tr\xAD\xEBng!"));
    EXPECT_FALSE(team().IsLeader());
    // A leader who holds no slot moves nothing.
    Dispatch(testkit::TeamLeader(77, 4242));
    EXPECT_EQ(team().m_Members[0].id, 8002u);
    // Not leader any more: no invitations, no removals.
    KUiPlayerRef zed = Ref(9001, "Zed");
    CoreTeam::Invite(*Shell(), &zed, nullptr);
    EXPECT_TRUE(net.sent.empty());

    // The client player leaves: the record and the marks go.
    Dispatch(testkit::TeamMemberLeft(kMyPlayerId));
    EXPECT_EQ(g_Player[1].m_nTeamId, 0);
    EXPECT_EQ(team().GetMemberCount(), 0);
    EXPECT_EQ(g_Npc[bobNpc].m_nTeamMember, 0);
    EXPECT_EQ(g_Npc[me].m_nMenuState, 0);
    const auto changed = callback.Notifications(NTF_TEAM_CHANGED);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back().param1, 0);
}

TEST_F(TeamTest, CharactersComingIntoViewAreMarkedAndTheirDeathFollowed) {
    Lead({{8001, 20, 2, "Ann"}});
    testkit::NpcSyncFields f;
    f.id = 600;
    f.templateId = -1;
    f.kind = 1;
    f.playerId = 8001;
    f.life = 80;
    f.maxLife = 100;
    f.name = "Ann";
    Dispatch(testkit::NpcSync(f));
    const int ann = NpcSet.SearchID(600);
    ASSERT_GT(ann, 0);
    EXPECT_EQ(g_Npc[ann].m_nTeamMember, 1);
    // The name is still Ann and just the ids differ, so the missing mark shows that the name does
    // not make a character a member.
    f.id = 601;
    f.playerId = 8009;
    Dispatch(testkit::NpcSync(f));
    EXPECT_EQ(g_Npc[NpcSet.SearchID(601)].m_nTeamMember, 0);

    g_Modules.team->OnNpcSync(ann);
    EXPECT_EQ(team().m_Members[1].life, 80);
    callback.Clear();
    // The last four bytes are the character's id, low byte first: 0x58, 0x02 is 0x0258, or 600.
    // The callback was cleared just before, so the single notification counted below comes from
    // this death.
    Dispatch(Bytes{0x5E, 0x58, 0x02, 0, 0});
    EXPECT_EQ(team().m_Members[1].life, 0);
    EXPECT_EQ(callback.Notifications(NTF_TEAM_MONEY).size(), 1u);
}

TEST_F(TeamTest, AFullTeamRefusesInvitationsAndGuardsHoldRequests) {
    std::vector<TeamMember> others;
    // Eleven others and the leader in slot 0 make 12, a full team. M1 with id 8101 therefore sits
    // in slot 2.
    for (uint32_t i = 0; i < 11; ++i) others.push_back({8100 + i, 10, 0, "M" + std::to_string(i)});
    Lead(others);
    EXPECT_EQ(CoreTeam::IsFull(*Shell(), 0, 0), 1);
    KUiPlayerRef zed = Ref(9001, "Zed"), m1 = Ref(8101, "M1");
    CoreTeam::Invite(*Shell(), &zed, nullptr);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(Told("\xA7\xE9i \xAE\xB7 \xAE\xC7y"));

    // One removal at a time until the server answers.
    CoreTeam::Kick(*Shell(), &m1, 0);
    CoreTeam::Kick(*Shell(), &m1, 0);
    CoreTeam::Leave(*Shell(), 0, 0);
    EXPECT_EQ(net.sent.size(), 1u);
    // A message whose length does not fit its sub-type keeps the guard.
    Bytes wrong = testkit::TeamMemberLeft(8101);
    wrong.push_back(0);
    // The length byte is raised along with the size, so the message agrees with itself and fails
    // only against the length its sub-type requires. A message dropped this way must not count as
    // the awaited answer.
    wrong[1] += 1;
    Dispatch(wrong);
    EXPECT_EQ(g_TeamManager.m_bRequestPending, 1);
    EXPECT_EQ(team().m_Members[2].id, 8101u);
    Dispatch(testkit::TeamValue(16, 0));
    EXPECT_EQ(g_TeamManager.m_bRequestPending, 0);

    // Restricted: told so, nothing sent.
    g_Player[1].SetRestrictionFlags(0x400);
    messages.clear();
    CoreTeam::Kick(*Shell(), &m1, 0);
    CoreTeam::SetPickMode(*Shell(), 0, 1);
    EXPECT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Hi\xD6n t\xB9i kh\xABng th\xD3 thao t\xB8" "c \xAE\xE9i.", "Hi\xD6n t\xB9i kh\xABng th\xD3 thao t\xB8" "c \xAE\xE9i."}));
}

TEST_F(TeamTest, InvitationsAndApplicationsAreAnswerable) {
    Dispatch(testkit::TeamPlayer(15, 9001, "Zed"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Zed m\xEAi b\xB9n v\xB5o t\xE6 \xAE\xE9i!");
    EXPECT_EQ(messages[0].mode, 3);
    EXPECT_EQ(messages[0].kind, 6);
    EXPECT_EQ(messages[0].option, 3);
    EXPECT_EQ(messages[0].extraLength, 64);
    EXPECT_STREQ(messages[0].extra.ref.szName, "Zed");
    EXPECT_EQ(messages[0].extra.ref.uOwnerId, 9001u);

    // With auto-accept set and no team, the invitation is taken at once.
    CoreTeam::Set3(*Shell(), 0, 1);
    EXPECT_EQ(CoreTeam::Get3(*Shell(), 0, 0), 1);
    Dispatch(testkit::TeamPlayer(15, 9002, "Yan"));
    ASSERT_EQ(net.sent.size(), 1u);
    // The 1 accepts, and the rest is the inviter's id with the low byte first: 9002 is 0x232A,
    // hence 0x2A, 0x23, 0, 0.
    EXPECT_EQ(net.sent[0], Req(15, {1, 0x2A, 0x23, 0, 0}));
    // In a team it is asked whatever the flag says.
    Lead({});
    messages.clear();
    Dispatch(testkit::TeamPlayer(15, 9003, "Xu"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, 6);

    // An application to the leader is asked with kind 7; the leader's refusal is worded.
    messages.clear();
    Dispatch(testkit::TeamPlayer(9, 9004, "Vi"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Vi xin gia nh\xCBp t\xE6 \xAE\xE9i!");
    EXPECT_EQ(messages[0].kind, 7);
    CoreTeam::ReplyApply(*Shell(), &messages[0].extra.ref, 0);
    EXPECT_TRUE(Told("B\xB9n t\xF5 ch\xE8i <c=metal>Vi <c> gia nh\xCBp \xAE\xE9i!"));
}

TEST_F(TeamTest, TheTeamIsNamedByItsFoundingOrByTheTeamJoined) {
    auto name = [] { return std::string(g_Modules.team->TeamName()); };
    // Founded: the name the request carried, once the server confirms it.
    KUiTeamCreate create{"Wolves", 0, 0};
    CoreTeam::Create(*Shell(), &create, 0);
    // The name of an unconfirmed request must not show, since the server may still refuse the
    // founding.
    EXPECT_EQ(name(), "");
    Dispatch(testkit::TeamFounded(55, 0, 0));
    EXPECT_EQ(name(), "Wolves");
    // The server's full team keeps it; the message codes word with it.
    Lead({{8001, 20, 2, "Ann"}}, 55);
    EXPECT_EQ(name(), "Wolves");
    messages.clear();
    plat::ByteWriter code;
    code.u8(S2C_MESSAGE_CODE).u16(4).u16(8);
    Dispatch(code.buffer());
    EXPECT_EQ(Texts(), std::vector<std::string>{"B\xB9n gia nh\xCBp t\xE6 \xAE\xE9i Wolves!"});
    // Leaving takes it away.
    Dispatch(testkit::TeamMemberLeft(kMyPlayerId));
    EXPECT_EQ(name(), "");

    // Joined: the name the server gave, through the full team that follows.
    Dispatch(testkit::TeamJoined("Eagles"));
    Dispatch(testkit::TeamFull(1, 60, 0, 0, {{8001, 20, 2, "Ann"}, {kMyPlayerId, 30, 1, "Hero"}}));
    EXPECT_EQ(name(), "Eagles");
    // A full team that says the player is in none takes it away too.
    Dispatch(testkit::TeamFull(1, 0, 0, 0, {}));
    EXPECT_EQ(name(), "");
}

TEST_F(TeamTest, HostileTeamMessagesChangeNothing) {
    Lead({{8001, 20, 2, "Ann"}});
    const KTeam before = team();
    std::vector<Bytes> hostile;
    // Every sub-type with a fixed length, one byte short and one byte long.
    for (uint8_t sub : {2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15}) {
        // The body is 0xFF throughout, so a message taken by mistake would leave clearly wrong
        // values in the record checked at the end.
        Bytes b = testkit::SubTyped(0x63, sub, Bytes(600, 0xFF));
        for (int delta : {-1, +1}) {
            Bytes m = b;
            // These are values of the length field, one less than the full size. Sub-types 9 and
            // 15 fall through to 39. Sub-type 11 is not in the loop, as it carries a name of
            // varying length.
            const int expected = sub == 2 ? 563 : sub == 4 ? 9 : sub <= 8 ? 4 : sub == 10 ? 49 : sub == 12 ? 7 : sub == 13 ? 11 : 39;
            m.resize(static_cast<size_t>(expected + 1 + delta));
            // The length field is rewritten for the new size, low byte first, leaving the
            // sub-type's own length as the thing that is wrong. Sub-type 2 one byte short is 563
            // bytes long and says 562: 0x32, then 0x02.
            m[1] = static_cast<uint8_t>(m.size() - 1);
            m[2] = static_cast<uint8_t>((m.size() - 1) >> 8);
            hostile.push_back(m);
        }
    }
    // A length field that promises more than the message holds.
    Bytes lying = testkit::TeamMemberLeft(8001);
    lying.pop_back();
    hostile.push_back(lying);
    // A team name with no terminator up to the message's end.
    Bytes open = testkit::SubTyped(0x63, 11, Bytes(40, 'A'));
    hostile.push_back(open);
    for (const Bytes& m : hostile) Shell()->HandlePacket(m.data(), static_cast<uint32_t>(m.size()));
    EXPECT_EQ(team().m_nTeamId, before.m_nTeamId);
    EXPECT_EQ(team().m_Members[1].id, 8001u);
    EXPECT_EQ(team().GetMemberCount(), 2);
    EXPECT_TRUE(Told("B\xB9n gia nh\xCBp t\xE6 \xAE\xE9i AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA!"));
}

}  // namespace

// The partner settings, the partner records and the client player's partner
// control: the server's partner messages and the partner requests.
#include <gtest/gtest.h>

#include "ServerMessages.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreStatusRecords.h"
#include "core/iCoreShell.h"
#include "map/KSubWorldSet.h"
#include "npc/KNpc.h"
#include "npc/KNpcGridLink.h"
#include "npc/KNpcSet.h"
#include "core/modules/IPartnerModule.h"
#include "item/KItem.h"
#include "item/KPlayerItems.h"
#include "player/KPartner.h"
#include "player/KPlayerSetting.h"
#include "social_world.h"
#include "support/InstantSpecials.h"
#include "support/ScopedOverride.h"

namespace {

using socialtest::Bytes;
using socialtest::Cat;
using socialtest::Request;
using socialtest::U32;

// Low byte first, as the messages carry 16-bit values: 0x1FF becomes FF 01. Bits above the
// sixteenth are dropped.
Bytes U16(int v) { return {uint8_t(v), uint8_t(v >> 8)}; }
// A partner message as the server sends it; the tests hand the result to Dispatch.
Bytes A6(uint8_t sub, const Bytes& body) { return Request(0xA6, sub, body); }
// A partner request as the client sends it. The tests compare the result with net.sent, so header
// and body must both match.
Bytes Req(uint8_t sub, const Bytes& body) { return Request(0x88, sub, body); }

// The fields of the partner sync, sub-id 16. The defaults describe a valid pet of setting 2, the
// row that SetUp writes, so a test changes just the fields it is about.
struct SyncPartner {
    uint32_t npcId = 900;
    int feature = 3, setting = 2, series = 1, nameType = 0, level = 10;
    int health = 50000, spirit = 200, kind = partner_pet, slot = 1, nameTypeValue = 0;
    // The summon of setting 14 (the one sharing its owner's attributes) in slot 0.
    static SyncPartner Summon14() {
        SyncPartner s;
        s.slot = 0;
        s.kind = partner_summon;
        s.setting = 14;
        // Not the default 900, so that a pet and this summon can stand side by side with
        // characters of different ids.
        s.npcId = 950;
        return s;
    }
    Bytes Message() const {
        // The order and width of the fields are the wire layout, 26 bytes after the header:
        // feature, setting and level take two bytes, series, name type, kind and slot one, the
        // rest four. Swapping two fields of equal width would still dispatch, but with the values
        // exchanged.
        return A6(16, Cat({U32(npcId), U16(feature), U16(setting), {uint8_t(series), uint8_t(nameType)}, U16(level),
                           U32(uint32_t(health)), U32(uint32_t(spirit)), {uint8_t(kind), uint8_t(slot)},
                           U32(uint32_t(nameTypeValue))}));
    }
};

// The header alone, so that each test appends its own rows. A row starting 2, 11 describes partner
// 2, whose character is made from template 11. A row may end early: the columns after NAME can be
// left out.
const char* const kTable =
    "PARTNER_ID\tNPC_INDEX\tSEX\tBASESKILL\tPHYSICAL_DAMAGE\tAIMODE\tNAME\tCENTERX\tCENTERY\tICONIMAGE\tDESC\n";

// A character template the partners' characters are made from (id 11).
const char* const kNpcTemplates =
    "Name\tId\tKind\tCamp\tPortrait\tClientOnly\tCorpseIdx\tDeathFrame\tWalkFrame\tRunFrame\tHurtFrame\t"
    "WalkSpeed\tAttackSpeed\tCastSpeed\tRunSpeed\tStandFrame\tStandFrame1\tScriptParam\tLevelScript\tArmorType\t"
    "HelmType\tWeaponType\tHorseType\tRideHorse\tNpcResType\tNpcColor\tNameInfoType\tBloodType\tNameColor\t"
    "LifeParam\tARParam\tDefenseParam\tExDefenseParam\tMinDamageParam\tMaxDamageParam\n"
    "Beast\t11\t0\t5\t0\t0\t0\t12\t8\t8\t10\t5\t20\t20\t10\t8\t8\t\t\t0\t0\t0\t-1\t0\tBeast\t0\t0\t0\t\t100\t"
    "100\t100\t100\t100\t100\n";

// Each test starts with the client's own character "Hero", one partner setting (id 2) and no
// partner in the slots. Partners come into being through dispatched messages, as in play.
class PartnerTest : public SocialWorld {
protected:
    void SetUp() override {
        SocialWorld::SetUp();
        // The character set again, now with the partners' template.
        NpcSet.Release();
        // Both files must stand before NpcSet.Init below, which reads them; without template 11 a
        // partner would have no character to be made from.
        Folder().Write("\\settings\\npc\\npcs.txt", kNpcTemplates);
        // The script answers 100 whatever is asked, so the expected values of a character do not
        // hang on a level formula.
        Folder().Write("\\script\\npclevelscript\\npclevelscript.lua",
                       "function GetNpcKeyData(series, level, key, p1, p2, p3) return 100 end\n");
        ASSERT_EQ(NpcSet.Init(), 1);
        me = AddCharacter(kMyNpcId, 30, kMyPlayerId);
        // This name comes back in the tests: a pet that the server has not named is called as its
        // owner.
        std::strcpy(g_Npc[me].m_szName, "Hero");
        g_nClientPlayerNpc = me;
        // The row most tests rest on: partner 2, character template 11, named Pet.
        Folder().Write("\\settings\\partner\\partner.txt", std::string(kTable) + "2\t11\t1\t0\t5\t3\tPet\t1\t2\t\\a.spr\tA pet\n");
        // These limits are the boundaries the tests probe from both sides, such as spirit 100 for
        // the [AutoRepair] group and health 5000 for protect. Keep the last key letter for letter:
        // the 4000 that HideUiNeedHealth returns comes from it.
        Folder().Write("\\settings\\partner\\pet.ini",
                       "[AutoSkill]\nNeedHealth=1000\nNeedSpirit=50\n[AutoRepair]\nNeedHealth=2000\nNeedSpirit=100\n"
                       "[Protect]\nNeedHealth=5000\n[Normal]\nHideUiNeedHeath=4000\n");
        // Name types count from 1 after the header row: 1 is "Hero" and 2 is the blank row, a
        // valid type with an empty name. Type 3 does not exist.
        Folder().Write("\\settings\\partner\\petnametype.txt", "Type\nHero\n\n");
        Folder().Write("\\settings\\partner\\petchat.ini", "[Event]\nHealthLess=Hungry\n[Sentence]\nCount=40\n0=Hi\n");
        ASSERT_EQ(g_Modules.partners->LoadSettings(), 1);
        g_Modules.partners->OnWorldEntered();
        // Whatever loading and entering the world put on the wire is dropped, so the tests count
        // their own packets from zero.
        net.sent.clear();
    }
    KPlayerPartnerCtrl& ctrl() { return g_PartnerCtrl(); }
    // A pet in slot `slot` made current, values as given.
    void HavePet(int slot = 1, int health = 50000, int spirit = 200) {
        // Two messages are needed: the sync fills the slot, and sub-id 0 then makes it the current
        // one. The switches and requests act on the current partner, so a sync by itself would not
        // be enough.
        SyncPartner s;
        s.slot = slot;
        s.health = health;
        s.spirit = spirit;
        Dispatch(s.Message());
        Dispatch(A6(0, {uint8_t(slot)}));
        // A failed ASSERT leaves this helper but not the calling test, which would run on without
        // its pet.
        ASSERT_EQ(ctrl().CurrentSlot(), slot);
    }
    // The second parameters of the bar notifications whose first parameter is the code, in the
    // order they came. Comparing the whole list also checks that nothing was notified twice. The
    // list reaches back to the last callback.Clear, so it grows through a test.
    std::vector<intptr_t> BarNotes(int code) const {
        std::vector<intptr_t> out;
        for (const auto& c : callback.Notifications(NTF_PARTNER_BAR))
            if (c.param1 == code) out.push_back(c.param2);
        return out;
    }
};

TEST_F(PartnerTest, TheSettingsTablesLoadAndBadRowsStopLoading) {
    const KPartnerSetting& s = g_PartnerSetting();
    ASSERT_NE(s.Find(2), nullptr);
    EXPECT_EQ(s.GetNpcIndex(2), 11);
    // An unknown partner gives index -1 here, while Find answers null.
    EXPECT_EQ(s.GetNpcIndex(3), -1);
    EXPECT_STREQ(s.Find(2)->name, "Pet");
    EXPECT_STREQ(s.Find(2)->iconImage, "\\a.spr");
    EXPECT_EQ(s.Limit(2)->needHealth, 1000);
    // Limits 3, 4 and 5 share one section; a missing section reads 0.
    for (int n : {3, 4, 5}) EXPECT_EQ(s.Limit(n)->needSpirit, 100) << n;
    EXPECT_EQ(s.Limit(1)->needHealth, 0);
    EXPECT_EQ(s.Limit(8)->needHealth, 5000);
    // Limits are numbered 1 to 8; the numbers just outside give null, not an empty limit.
    EXPECT_EQ(s.Limit(0), nullptr);
    EXPECT_EQ(s.Limit(9), nullptr);
    EXPECT_EQ(s.HideUiNeedHealth(), 4000);
    EXPECT_STREQ(s.NameType(1), "Hero");
    EXPECT_EQ(s.NameType(3), nullptr);
    EXPECT_EQ(s.HealthLessLine(), "Hungry");
    EXPECT_EQ(s.ChatLines().size(), 1u);  // the count claims 40

    // A table with a bad row makes the load fail, and keepsFirst tells whether partner 2 can still
    // be found afterwards.
    struct Case {
        const char* what;
        std::string rows;
        bool loads;
        bool keepsFirst;
    } cases[] = {
        {"a row without NAME", "2\t11\t1\t0\t5\t3\tA\n3\t11\t1\t0\t5\t3\t\n", false, true},
        {"a duplicate id", "2\t11\t1\t0\t5\t3\tA\n2\t12\t1\t0\t5\t3\tB\n", false, true},
        {"a row without id", "\t11\t1\t0\t5\t3\tA\n", false, false},
        {"no data rows", "", false, false},
    };
    for (const Case& c : cases) {
        Folder().Write("\\settings\\partner\\partner.txt", std::string(kTable) + c.rows);
        EXPECT_EQ(g_PartnerSetting().LoadPartnerTable(), c.loads ? 1 : 0) << c.what;
        // Rows read before the bad one stay: in the first case row 2 is stored before row 3 fails.
        // The third case finds nothing although the second had left partner 2 behind, so a load
        // starts from an emptied table.
        EXPECT_EQ(g_PartnerSetting().Find(2) != nullptr, c.keepsFirst) << c.what;
    }
}

TEST_F(PartnerTest, RecordsCapTheirValuesAndThePoolHandsOutFive) {
    KPartner p;
    // A value above the cap is still accepted: the call answers 1 and the record holds the cap.
    EXPECT_EQ(p.SetValue(pv_health, 400000), 1);
    EXPECT_EQ(p.GetValue(pv_health), KPartner::MAX_HEALTH);
    p.SetValue(pv_spirit, 301);
    EXPECT_EQ(p.GetValue(pv_spirit), 300);
    // Number 2 is no value of the record, so setting it answers 0 and reading it gives 0.
    EXPECT_EQ(p.SetValue(2, 5), 0);
    EXPECT_EQ(p.GetValue(2), 0);
    p.SetName("A name that is much longer than the thirty-one bytes");
    // The name is cut to 31 bytes and still ends in a zero.
    EXPECT_EQ(std::strlen(p.GetName()), 31u);

    // A pool of the test's own, so its counts do not depend on the shared one behind
    // g_PartnerPool.
    KPartnerPool pool;
    std::vector<KPartner*> got;
    for (int i = 0; i < 5; ++i) got.push_back(pool.Alloc(1, 0, 1, 0, 1, 1, 2, 0x1FF, 0));
    for (KPartner* r : got) ASSERT_NE(r, nullptr);
    // The name type 0x1FF passed above is held as 0xFF, the largest value of the single byte it
    // has in the messages.
    EXPECT_EQ(got[0]->m_nNameType, 0xFF);
    // With five handed out the pool is empty and answers null; it does not grow.
    EXPECT_EQ(pool.Alloc(1, 0, 1, 0, 1, 1, 2, 0, 0), nullptr);
    pool.Release(got[2]);
    pool.Release(got[2]);  // twice: still one free record
    EXPECT_EQ(pool.FreeCount(), 1);
    // The freed record itself is handed out again, so a pointer kept after Release may come to
    // stand for another partner.
    EXPECT_EQ(pool.Alloc(1, 0, 1, 0, 1, 1, 2, 0, 0), got[2]);
}

TEST_F(PartnerTest, ServerMessagesFillTheSlotsAndChangeTheirValues) {
    SyncPartner s;
    s.slot = 3;
    // The slots are 0, 1 and 2; a sync for any other one makes no record.
    Dispatch(s.Message());  // no slot 3
    EXPECT_EQ(ctrl().GetPartner(3), nullptr);
    s.slot = 1;
    s.health = 400000;  // capped
    Dispatch(s.Message());
    KPartner* p = ctrl().GetPartner(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetValue(pv_health), KPartner::MAX_HEALTH);
    EXPECT_EQ(p->GetValue(pv_slot), 1);
    EXPECT_EQ(p->m_dwNpcId, 900u);
    EXPECT_EQ(p->m_pOwner, &g_Player[1]);
    // A second sync of the slot changes the record without a new one.
    s.level = 20;
    // The first sync sets the health, a later one of the same slot leaves it alone. The 10 is
    // therefore ignored, and a change of health has to come through sub-id 17.
    s.health = 10;
    Dispatch(s.Message());
    EXPECT_EQ(ctrl().GetPartner(1), p);
    EXPECT_EQ(p->GetValue(pv_level), 20);
    EXPECT_EQ(p->GetValue(pv_health), KPartner::MAX_HEALTH);  // health is not applied then

    Dispatch(A6(0, {1}));
    EXPECT_EQ(ctrl().CurrentSlot(), 1);
    // Code 16 reports the newly current slot.
    EXPECT_EQ(BarNotes(16), std::vector<intptr_t>{1});
    // Sub-id 17 sets one value of one slot: slot, value number and new value, each four bytes
    // wide.
    Dispatch(A6(17, Cat({U32(1), U32(pv_spirit), U32(250)})));
    EXPECT_EQ(p->GetValue(pv_spirit), 250);
    // The bar's level is 4000 from pet.ini, so 3999 is the first health below it, reported under
    // code 19 with 0.
    Dispatch(A6(17, Cat({U32(1), U32(pv_health), U32(3999)})));  // below the bar's level
    EXPECT_EQ(BarNotes(19), std::vector<intptr_t>{0});
    // As a signed number this slot is -1, which a check of the upper end alone would let through.
    Dispatch(A6(17, Cat({U32(0xFFFFFFFF), U32(pv_health), U32(5)})));  // no such slot
    // Here the level comes first and the slot second, the other way round from sub-ids 15 and 17.
    Dispatch(A6(19, {33, 1}));
    EXPECT_EQ(p->GetValue(pv_level), 33);
    Dispatch(A6(19, {0, 1}));  // level 0 is refused
    EXPECT_EQ(p->GetValue(pv_level), 33);
    Dispatch(A6(15, Cat({{1}, U16(7)})));
    EXPECT_EQ(p->GetValue(pv_protect_left), 7);

    Dispatch(A6(14, {1}));
    EXPECT_EQ(ctrl().GetPartner(1), nullptr);
    // The removed partner was the current one, so there is none now, and -1 says so.
    EXPECT_EQ(ctrl().CurrentSlot(), -1);
    // SIZE - 1 is the count with no partner held; ShortAndLyingMessagesChangeNothing expects the
    // same after messages that create none. A smaller number here would mean a leaked record.
    EXPECT_EQ(g_PartnerPool().FreeCount(), KPartnerPool::SIZE - 1);
}

TEST_F(PartnerTest, CallingOutFollowsThePetsHealthAndTheSummonState) {
    // One below the health at which a pet may come out: 3599 is refused and 3600 passes.
    HavePet(1, 3599);
    Dispatch(A6(1, {1, 0}));
    EXPECT_EQ(ctrl().CalledOut(), 0);  // too weak
    Dispatch(A6(17, Cat({U32(1), U32(pv_health), U32(3600)})));
    // The first byte is the out state, the second asks for the call-out effect.
    Dispatch(A6(1, {1, 1}));
    EXPECT_EQ(ctrl().CalledOut(), 1);
    Dispatch(A6(1, {1, 0}));  // the same flag again: no second notification
    // One entry although three messages were sent: neither the refused call nor the repeated flag
    // notifies. The 0 stands for the pet; the summon reports 1 under the same code.
    EXPECT_EQ(BarNotes(17), std::vector<intptr_t>{0});

    SyncPartner summon;
    summon.slot = 0;
    summon.kind = partner_summon;
    Dispatch(summon.Message());
    // The summon has its own out message, sub-id 12, and its own state. It comes out beside the
    // pet and does not replace it.
    Dispatch(A6(12, {1, 0}));
    EXPECT_EQ(ctrl().SummonOut(), 1);
    EXPECT_EQ(BarNotes(17), (std::vector<intptr_t>{0, 1}));
    // Removing the current pet clears both out states.
    Dispatch(A6(14, {1}));
    EXPECT_EQ(ctrl().CalledOut(), 0);
    // The summon itself still fills slot 0; only its out state is cleared along with the pet's.
    EXPECT_EQ(ctrl().SummonOut(), 0);

    // Choosing another slot while out calls the new pet out instead.
    HavePet(1);
    Dispatch(A6(1, {1, 0}));
    SyncPartner second;
    second.slot = 2;
    second.health = 100;  // too weak to come out
    Dispatch(second.Message());
    Dispatch(A6(0, {2}));
    // With a pet out, a choice also has to call the new one out. Health 100 is below 3600, so the
    // whole choice is refused and slot 1 stays current.
    EXPECT_EQ(ctrl().CurrentSlot(), 1);
    Dispatch(A6(17, Cat({U32(2), U32(pv_health), U32(9000)})));
    Dispatch(A6(0, {2}));
    EXPECT_EQ(ctrl().CurrentSlot(), 2);
    EXPECT_EQ(ctrl().GetPartner(2)->m_nOut, 1);
    // The earlier pet is withdrawn in the same step, so the two are not out together.
    EXPECT_EQ(ctrl().GetPartner(1)->m_nOut, 0);
}

TEST_F(PartnerTest, SwitchesTurnOnOnlyWhenTheirLimitPasses) {
    // Spirit 99 is one short of the 100 that limit 3 asks for.
    HavePet(1, 50000, 99);
    // Drops the notifications that HavePet caused, so the empty list below speaks for the refused
    // switch alone.
    callback.Clear();
    Dispatch(A6(6, {1}));  // pick up: limit 3 wants spirit 100
    EXPECT_EQ(ctrl().Switch(KPlayerPartnerCtrl::sw_pick_up), 0);
    // A refusal ordered by the server is silent: neither a message nor a notification.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(BarNotes(10).empty());
    Dispatch(A6(17, Cat({U32(1), U32(pv_spirit), U32(100)})));
    Dispatch(A6(6, {1}));
    EXPECT_EQ(ctrl().Switch(KPlayerPartnerCtrl::sw_pick_up), 1);
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // c after \xDD would become part of the escape.
    EXPECT_TRUE(Told("B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t Nh\xC6t."));
    EXPECT_EQ(BarNotes(10), std::vector<intptr_t>{1});
    // Repair copies itself into the auto-play flag, on and off.
    Dispatch(A6(8, {1}));
    // The repair switch is read through a flag of its own here, which has to follow it both ways
    // or it would stay on after the 0 below.
    EXPECT_EQ(ctrl().RepairFlag(), 1);
    Dispatch(A6(8, {0}));
    EXPECT_EQ(ctrl().RepairFlag(), 0);
    EXPECT_TRUE(Told("B\xB9n \xAE\xB7 t\xBEt Ph\xF4" "c h\xE5i."));
    // Auto feed has no guard; the target lock sends no notification.
    Dispatch(A6(3, {1}));
    EXPECT_EQ(ctrl().Switch(KPlayerPartnerCtrl::sw_auto_feed), 1);
    const size_t notes = callback.Notifications(NTF_PARTNER_BAR).size();
    Dispatch(A6(13, {1}));
    EXPECT_EQ(ctrl().TargetLock(), 1);
    EXPECT_EQ(callback.Notifications(NTF_PARTNER_BAR).size(), notes);
    // Without a current partner nothing switches.
    Dispatch(A6(14, {1}));
    Dispatch(A6(5, {1}));
    // The removal took the current partner away, so the chat switch has nothing to act on and
    // stays off.
    EXPECT_EQ(ctrl().Switch(KPlayerPartnerCtrl::sw_chat), 0);
}

TEST_F(PartnerTest, RequestsGoOutByteForByte) {
    HavePet(1);
    SyncPartner summon;
    summon.slot = 0;
    summon.kind = partner_summon;
    Dispatch(summon.Message());
    Dispatch(A6(1, {1, 0}));
    Dispatch(A6(6, {1}));  // pick up on
    // The call is held back in act so that the loop can empty net.sent first; what is found
    // afterwards comes from this one request.
    struct Case {
        const char* what;
        std::function<void()> act;
        Bytes sent;
    } cases[] = {
        {"the list", [&] { ctrl().RequestPartnerList(); }, Req(22, {0})},
        {"call out", [&] { g_Modules.partners->Operation(16, 1); }, Req(24, {1})},
        {"auto feed", [&] { g_Modules.partners->Operation(7, 1); }, Req(26, {1})},
        {"auto skill", [&] { g_Modules.partners->Operation(8, 0); }, Req(27, {0})},
        {"protect", [&] { g_Modules.partners->Operation(15, 257); }, Req(34, {1})},
        {"the summon's switch", [&] { g_Modules.partners->Operation(18, 2); }, Req(36, {2})},
        {"a pick-up target", [&] { ctrl().RequestPickUpTarget(0x01020304); }, Req(35, U32(0x01020304))},
    };
    for (const Case& c : cases) {
        net.sent.clear();
        c.act();
        // ASSERT and not EXPECT, since the next line reads element 0.
        ASSERT_EQ(net.sent.size(), 1u) << c.what;
        EXPECT_EQ(net.sent[0], c.sent) << c.what;
    }
    // Protect needs health 5000 (limit 8): the message instead of the request.
    Dispatch(A6(17, Cat({U32(1), U32(pv_health), U32(4999)})));
    net.sent.clear();
    g_Modules.partners->Operation(15, 1);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(Told("S\xF8" "c kh\xE1" "e c\xF1" "a th\xF3 nu\xABi qu\xB8 y\xD5u kh\xABng th\xCE k\xDD" "ch ho\xB9t!"));
    // Other sub-ids are no partner operation.
    EXPECT_EQ(g_Modules.partners->Operation(17, 1), 0);
}

TEST_F(PartnerTest, FeedingSendsTheItemOnlyFromTheBagsAndOnlyOnce) {
    HavePet(1);
    const int item = 7;
    // The request names the item by this server id, not by its index 7 in g_Item.
    g_Item[item].m_ServerId = 0x0A0B0C0D;
    KUiObjectDesc desc{};
    desc.nKind = 5;
    desc.nIndex = item;
    struct Case {
        const char* what;
        int room;
        bool sends;
    } cases[] = {{"the bag", room_bag, true}, {"the repository", room_rep, false}};
    for (const Case& c : cases) {
        // The bag case leaves its item placed; both the pending move and the item have to go
        // before the next case can place it in the other room.
        g_PlayerItems.ClearMovePending();
        g_PlayerItems.RemoveItem(item);
        // Written again after RemoveItem, so the case does not depend on what removal does to the
        // item's record.
        g_Item[item].m_ServerId = 0x0A0B0C0D;
        ASSERT_TRUE(g_PlayerItems.AddItemAt(item, c.room, 0, 0)) << c.what;
        net.sent.clear();
        g_Modules.partners->FeedObject(&desc);
        EXPECT_EQ(net.sent.size(), c.sends ? 1u : 0u) << c.what;
        if (c.sends) {
            EXPECT_EQ(net.sent[0], Req(25, U32(0x0A0B0C0D))) << c.what;
            // A pending move holds back the next until the server answers.
            g_Modules.partners->FeedObject(&desc);
            // net.sent was not cleared in between, so a size of 1 shows that the second feeding
            // sent nothing.
            EXPECT_EQ(net.sent.size(), 1u) << c.what;
            // The server's answer to a feeding, which ends the pending move.
            Dispatch(A6(2, {2}));
            EXPECT_EQ(g_PlayerItems.IsMovePending(), 0) << c.what;
        }
    }
    EXPECT_TRUE(Told("Cho linh th\xF3 \xA8n th\xB5nh c\xABng!"));
    // The item lists are global and would carry the item into the next test.
    g_PlayerItems.RemoveItem(item);
}

TEST_F(PartnerTest, ShortAndLyingMessagesChangeNothing) {
    const Bytes full = SyncPartner().Message();
    // Every length from 4 bytes to one short of the full sync is tried.
    for (size_t cut = 4; cut < full.size(); ++cut) {
        Bytes b(full.begin(), full.begin() + static_cast<long>(cut));
        // The second byte counts what follows the first, so it is set to agree with the shortened
        // message. The length then looks right, and the missing body itself has to be noticed.
        b[1] = static_cast<uint8_t>(cut - 1);
        Dispatch(b);
    }
    EXPECT_EQ(ctrl().GetPartner(1), nullptr);
    // The handlers that need a body get none. A read past the end could show up as a changed slot
    // below or as a crash.
    for (uint8_t sub : {0, 1, 2, 3, 12, 14, 15, 17, 19, 20, 21, 250}) Dispatch(A6(sub, {}));
    // A complete message with a slot far outside 0 to 2 must not become current.
    Dispatch(A6(0, {200}));
    EXPECT_EQ(ctrl().CurrentSlot(), -1);
    // Resetting the player without partners must neither fail nor alter the pool's count.
    g_Player[1].Reset();
    EXPECT_EQ(g_PartnerPool().FreeCount(), KPartnerPool::SIZE - 1);
}

TEST_F(PartnerTest, TheWindowsQuestionsReadTheCurrentPartner) {
    Folder().Write("\\settings\\partner\\partner.txt",
                   "PARTNER_ID\tNPC_INDEX\tSEX\tBASESKILL\tPHYSICAL_DAMAGE\tAIMODE\tNAME\tCENTERX\tCENTERY\t"
                   "ANIMATEIMAGE\tHEADIMAGE\n"
                   "2\t11\t1\t0\t5\t3\tPet\t-7\t9\t\\pet.spr\t\\head.spr\n"
                   "4\t12\t0\t0\t5\t3\tGuard\t0\t0\t\t\n");
    ASSERT_EQ(g_PartnerSetting().LoadPartnerTable(), 1);
    iCoreShell* shell = Shell();
    // The shell takes records as plain integers, so the pointer is cast here. The type behind it
    // is not checked, and the caller must pair the id with the matching record.
    const auto query = [&](int id, auto* record, intptr_t param = 0) {
        return shell->QueryData(id, reinterpret_cast<intptr_t>(record), param);
    };
    KUiPartnerInfo info{};
    KUiPartnerName name{};
    KUiPetTexts texts{};
    int32_t vitals[2] = {};
    KUiPetPrefixMap prefixes;
    // Nothing to tell without a current partner, and nothing into a null record.
    for (int id : {QRY_PARTNER_INFO, QRY_PARTNER_NAME, QRY_PARTNER_LEVEL, QRY_PARTNER_TEXTS, QRY_PARTNER_COPY,
                   QRY_PARTNER_LEVEL_OK, QRY_PLAYER_FIELD_85, QRY_PLAYER_FIELD_86})
        EXPECT_EQ(shell->QueryData(id, reinterpret_cast<intptr_t>(&info), 0), 0) << id;

    SyncPartner summon;
    summon.slot = 0;
    summon.kind = partner_summon;
    summon.setting = 4;
    Dispatch(summon.Message());
    // Row 4 names template 12, which the template table does not have, yet the record exists and
    // carries the name from the settings.
    EXPECT_STREQ(ctrl().GetPartner(0)->GetName(), "Guard");
    EXPECT_EQ(query(QRY_PARTNER_NAME, &name), 0) << "the summon is no current partner";
    // Health exactly at the bar's level of 4000, and spirit 0x1FF, which is 511 and over the cap
    // of 300.
    HavePet(2, 4000, 0x1FF);

    for (int id : {QRY_PARTNER_INFO, QRY_PARTNER_NAME, QRY_PARTNER_LEVEL, QRY_PARTNER_TEXTS, QRY_PARTNER_COPY})
        EXPECT_EQ(shell->QueryData(id, 0, 0), 0) << id;
    // The partner's character answers.
    KNpc* pet = ctrl().GetPartner(2)->Npc();
    ASSERT_NE(pet, nullptr);
    EXPECT_STREQ(pet->m_szName, "Hero") << "a pet without a name is called as its owner";
    // The character gets values unlike the record's level 10 and name "Hero", so the answer shows
    // which of the two was read.
    pet->SetLevel(12);
    std::strcpy(pet->m_szName, "Rex");
    pet->m_nLife = 70;
    pet->m_nLifeMax = 80;
    ASSERT_EQ(query(QRY_PARTNER_INFO, &info), 1);
    EXPECT_EQ(info.nLevel, 12);
    EXPECT_EQ(info.nLife, 70);
    EXPECT_EQ(info.nMaxLife, 80);
    EXPECT_STREQ(info.szName, "Rex");
    // Without its character the record's level and name.
    ctrl().GetPartner(2)->RemoveNpc();
    ASSERT_EQ(query(QRY_PARTNER_INFO, &info), 1);
    EXPECT_EQ(info.nLevel, 10);
    // The record has no life to offer in the character's place, so 0 is told.
    EXPECT_EQ(info.nLife, 0);
    // "Rex" was written to the character alone; the record had kept the owner's name.
    EXPECT_STREQ(info.szName, "Hero");

    ASSERT_EQ(query(QRY_PARTNER_NAME, &name), 1);
    EXPECT_STREQ(name.szName, "Hero");
    EXPECT_STREQ(name.szPortrait, "\\head.spr");
    ASSERT_EQ(query(QRY_PARTNER_TEXTS, &texts), 1);
    // A negative position must survive being read from the table.
    EXPECT_EQ(texts.nPictureX, -7);
    EXPECT_EQ(texts.nPictureY, 9);
    EXPECT_STREQ(texts.szPicture, "\\pet.spr");
    ASSERT_EQ(query(QRY_PARTNER_LEVEL, vitals), 1);
    // Two numbers: health first, then spirit.
    EXPECT_EQ(vitals[0], 4000);
    EXPECT_EQ(vitals[1], 300) << "spirit is capped";
    ASSERT_EQ(query(QRY_PARTNER_COPY, &prefixes), 1);
    EXPECT_EQ(prefixes, (KUiPetPrefixMap{{1, "Hero"}, {2, ""}}));

    // The bar's health level (4000) and the slot, out state and switches.
    EXPECT_EQ(shell->QueryData(QRY_PARTNER_LEVEL_OK, 0, 0), 1);
    Dispatch(A6(17, Cat({U32(2), U32(pv_health), U32(3999)})));
    EXPECT_EQ(shell->QueryData(QRY_PARTNER_LEVEL_OK, 0, 0), 0);
    // High enough for what follows: coming out needs 3600 and protect 5000.
    Dispatch(A6(17, Cat({U32(2), U32(pv_health), U32(9000)})));
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_FIELD_85, 0, 0), 2);
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_FIELD_86, 0, 0), 0);
    Dispatch(A6(1, {1, 0}));
    Dispatch(A6(4, {1}));   // auto skill, sub-index 8
    Dispatch(A6(11, {1}));  // protect, sub-index 15
    Dispatch(A6(13, {1}));  // target lock, sub-index 18
    // The queried index uses the sub-ids of Operation, not those of the server's messages: auto
    // skill arrives as 4 and is asked for as 8. Index 16 is the out state; 6, 19 and -1 lie
    // outside the switches and read 0.
    struct Case {
        intptr_t index;
        int value;
    } cases[] = {{7, 0}, {8, 1}, {14, 0}, {15, 1}, {16, 1}, {17, 0}, {18, 1}, {6, 0}, {19, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(shell->QueryData(QRY_PLAYER_ATTR, c.index, 0), c.value) << c.index;
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_FIELD_86, 0, 0), 1);
}

TEST_F(PartnerTest, ThePartnerActionReachesThePartnerControl) {
    HavePet(1);
    struct Case {
        intptr_t subId, value;
        Bytes sent;  // empty: nothing goes out
    } cases[] = {{7, 1, Req(26, {1})}, {15, 0, Req(34, {0})}, {16, 1, Req(24, {1})},
                 {17, 1, {}},          {-5, 1, {}},            {300, 1, {}}};
    for (const Case& c : cases) {
        net.sent.clear();
        // The action answers 1 even for sub-ids that lead to no request, so only net.sent tells
        // the cases apart. The odd ids -5 and 300 check that a number too wide for a byte is not
        // cut down to a valid one.
        EXPECT_EQ(Shell()->DoAction(ACT_PARTNER, c.subId, c.value), 1) << c.subId;
        if (c.sent.empty()) {
            EXPECT_TRUE(net.sent.empty()) << c.subId;
        } else {
            ASSERT_EQ(net.sent.size(), 1u) << c.subId;
            EXPECT_EQ(net.sent[0], c.sent) << c.subId;
        }
    }
}

TEST_F(PartnerTest, PartnersHaveCharactersThatFollowTheServersWord) {
    SyncPartner s;
    // Name type 1 is the row "Hero" of petnametype.txt.
    s.nameType = 1;
    s.nameTypeValue = 5;
    Dispatch(s.Message());
    KPartner* p = ctrl().GetPartner(1);
    ASSERT_NE(p, nullptr);
    KNpc* pet = p->Npc();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->m_nKind, kind_partner);
    EXPECT_EQ(pet->m_dwID, 900u);
    // Character and record point at each other, which is how a call that gets just the character
    // finds its partner.
    EXPECT_EQ(pet->m_pPartnerCtrl, p);
    EXPECT_EQ(pet->m_nTemplateId, 11);
    EXPECT_EQ(pet->m_nLevel, 10);
    EXPECT_STREQ(pet->m_szName, "Hero");
    EXPECT_EQ(pet->m_nCurrentCamp, 6) << "a pet stands in no camp";
    // The owner is noted by the id of the owner's character, not by its index.
    EXPECT_EQ(pet->m_dwPlayerId, g_Npc[me].m_dwID);
    // This "Hero" is the name type's text in brackets; the pet's name above is the owner's. The
    // two match only because the test files use the same word.
    EXPECT_STREQ(pet->m_szBracketTag, "[Hero]");
    EXPECT_EQ(pet->m_AI.m_nVisionRadius, 600);

    // Speeds and titles of partner characters only.
    Dispatch(A6(20, Cat({U32(900), {7, 8, 9, 11}})));
    EXPECT_EQ(pet->m_AttackSpeed.total, 7);
    EXPECT_EQ(pet->m_CastSpeed.total, 8);
    EXPECT_EQ(pet->m_WalkSpeed.total, 9);
    EXPECT_EQ(pet->m_RunSpeed.total, 11);
    const int walk = g_Npc[me].m_WalkSpeed.total;
    // The same message aimed at the player's own character must leave its speed as it was.
    Dispatch(A6(20, Cat({U32(kMyNpcId), {1, 1, 1, 1}})));
    EXPECT_EQ(g_Npc[me].m_WalkSpeed.total, walk);
    // Type 0 takes the title away.
    Dispatch(A6(21, Cat({U32(900), {0}, U32(0)})));
    EXPECT_STREQ(pet->m_szBracketTag, "");
    // Makes the pet current before its title is changed again.
    HavePet(1);
    Dispatch(A6(21, Cat({U32(900), {1}, U32(44)})));
    EXPECT_STREQ(pet->m_szBracketTag, "[Hero]");
    EXPECT_EQ(p->m_nNameTypeValue, 44) << "our own partner";
    Dispatch(A6(21, Cat({U32(900), {9}, U32(45)})));  // an unknown type leaves the title
    EXPECT_STREQ(pet->m_szBracketTag, "[Hero]");

    // Called out it stands with its owner's hiding; withdrawn it hides.
    g_Npc[me].m_nHide = 1;
    Dispatch(A6(1, {1, 0}));
    ASSERT_EQ(ctrl().CalledOut(), 1);
    EXPECT_EQ(pet->m_nAlpha, 128);
    // The refresh mark is down while the pet is out and goes up on withdrawal, so the next
    // call-out sets the character up again.
    EXPECT_EQ(p->m_nNeedsRefresh, 0);
    Dispatch(A6(1, {0, 0}));
    EXPECT_EQ(pet->m_nDoing, do_partner);
    EXPECT_EQ(p->m_nNeedsRefresh, 1);

    // Its death withdraws it through the control.
    Dispatch(A6(1, {1, 0}));
    // The death of the character is reported by the character alone; the control finds the partner
    // from it and clears the out state.
    g_Modules.partners->OnDeath(*pet);
    EXPECT_EQ(ctrl().CalledOut(), 0);
    EXPECT_EQ(pet->m_nDoing, do_partner);

    // A new level reloads the character; removal takes it off the world.
    Dispatch(A6(19, {15, 1}));
    EXPECT_EQ(pet->m_nLevel, 15);
    // The reload must restore the link to the record, or the character would no longer count as a
    // partner's.
    EXPECT_EQ(pet->m_pPartnerCtrl, p);
    // Noted before the removal, after which the character no longer belongs to the partner.
    const int index = pet->m_nIndex;
    Dispatch(A6(14, {1}));
    EXPECT_FALSE(NpcSet.IsUsed(index));
    EXPECT_EQ(NpcSet.SearchID(900), 0);
}

// The server names a pet by its character's sync: the pet's page and bar
// read that name, and it stays through being called out and withdrawn.  A
// sync of the withdrawn pet leaves it off the map; called out it is on it.
TEST_F(PartnerTest, APetIsNamedByItsCharactersSyncAndOnTheMapOnlyWhileOut) {
    // The owner stands on a map.
    KNpcGridLink link;
    // The link stands in for the map view until the test ends. It is declared first because locals
    // are destroyed in reverse order: the view is restored before the link goes.
    ScopedOverride<KNpcLink*> view(g_Modules.mapView, &link);
    link.client = me;
    ASSERT_EQ(g_Npc[me].SetPosition(600, 600), 1);
    HavePet(1);
    KPartner* p = ctrl().GetPartner(1);
    KNpc* pet = p->Npc();
    ASSERT_NE(pet, nullptr);
    int x = 0, y = 0;
    g_Npc[me].GetMapPos(&x, &y);
    testkit::NpcSyncFields f;
    f.id = 900;
    f.templateId = 11;
    f.kind = kind_partner;
    f.level = 10;
    f.x = x + 60;
    f.y = y;
    // The owner's character id, the value that PartnersHaveCharactersThatFollowTheServersWord
    // finds in the pet's m_dwPlayerId.
    f.playerId = kMyNpcId;
    f.name = "Rex";
    // Asks afresh on each call, so every check sees the name the window would show at that moment.
    const auto pageName = [&] {
        KUiPetTexts texts{};
        EXPECT_EQ(CoreQuery::PartnerTexts(*Shell(), &texts, 0), 1);
        return std::string(texts.szName);
    };
    EXPECT_EQ(pageName(), "Hero") << "unnamed, a pet is called as its owner";
    Dispatch(testkit::NpcSync(f));
    ASSERT_EQ(NpcSet.SearchID(900), pet->m_nIndex) << "the sync finds the pet's own character";
    EXPECT_EQ(pageName(), "Rex");
    // A negative region means that the character stands nowhere on the map.
    EXPECT_LT(pet->m_nRegion, 0) << "withdrawn, it stays off the map";
    EXPECT_EQ(pet->m_nDoing, do_partner);

    Dispatch(A6(1, {1, 1}));
    ASSERT_EQ(ctrl().CalledOut(), 1);
    EXPECT_GE(pet->m_nRegion, 0) << "called out it stands on the map, where it is drawn";
    EXPECT_STREQ(pet->m_szName, "Rex");
    Dispatch(testkit::NpcSync(f));
    // The same sync that left the withdrawn pet off the map must not take the called-out one from
    // it.
    EXPECT_GE(pet->m_nRegion, 0);
    // Withdrawn and called out again: set up afresh, it keeps the name.
    Dispatch(A6(1, {0, 0}));
    EXPECT_LT(pet->m_nRegion, 0);
    Dispatch(A6(1, {1, 0}));
    EXPECT_STREQ(pet->m_szName, "Rex");
    // A nameless sync, or another player's partner, names nothing of ours.
    f.name.clear();
    Dispatch(testkit::NpcSync(f));
    f.id = 901;
    f.playerId = 9999;
    f.name = "Stray";
    Dispatch(testkit::NpcSync(f));
    EXPECT_EQ(pageName(), "Rex");
    // The characters are global and outlive the local link, so they leave the map while it still
    // exists. SearchID gives 0 for an id it does not find, which the check below skips.
    for (int index : {me, pet->m_nIndex, NpcSet.SearchID(901)})
        if (index > 0) g_Npc[index].LeaveMap();
}

TEST_F(PartnerTest, APetChatsAndAsksToBeFedAtMostEveryFiveThousandFourHundredFrames) {
    HavePet(1, 1000);
    // A feeding limit is added, and the bar's level is set to 0.
    Folder().Write("\\settings\\partner\\pet.ini", "[AutoFeed]\nNeedHealth=5000\n[Normal]\nHideUiNeedHeath=0\n");
    ASSERT_EQ(g_PartnerSetting().LoadPetIni(), 1);
    KPartner* p = ctrl().GetPartner(1);
    KNpc* pet = p->Npc();
    ASSERT_NE(pet, nullptr);
    // Between the two limits: 4000 is enough to come out (3600) but below the 5000 for feeding, so
    // the pet is out and hungry.
    Dispatch(A6(17, Cat({U32(1), U32(pv_health), U32(4000)})));
    Dispatch(A6(1, {1, 0}));
    g_SubWorldSet.m_nLoopRate = 100;
    g_Modules.partners->AutoFeed(*pet);
    EXPECT_STREQ(pet->m_szChat, "Hungry");
    // Emptied by hand, so a line found later must be a new one.
    pet->m_szChat[0] = 0;
    // One frame short of the wait. The line at frame 100 started it, and frame 5500 is the first
    // that may speak again.
    g_SubWorldSet.m_nLoopRate = 100 + 5399;
    g_Modules.partners->AutoFeed(*pet);
    EXPECT_STREQ(pet->m_szChat, "");
    Dispatch(A6(5, {1}));  // chat on
    g_SubWorldSet.m_nLoopRate = 100 + 5400;
    g_Modules.partners->AutoFeed(*pet);
    EXPECT_STREQ(pet->m_szChat, "Hungry") << "the hungry line first; the chat line waits";
    // Fed well, only the chat lines.
    Dispatch(A6(17, Cat({U32(1), U32(pv_health), U32(9000)})));
    g_SubWorldSet.m_nLoopRate = 100 + 2 * 5400;
    g_Modules.partners->AutoFeed(*pet);
    // There is a single sentence in petchat.ini, so whichever one is picked, it is this.
    EXPECT_STREQ(pet->m_szChat, "Hi");
    // The feeding answers speak through the pet too.
    Dispatch(A6(2, {2}));
    EXPECT_NE(std::string(pet->m_szChat).find("Ch\xF1 nh\xA9n!"), std::string::npos);
}

TEST_F(PartnerTest, APartnerFollowsAndGivesUpTargetsThatNeverLoseLife) {
    HavePet(1);
    KPartner* p = ctrl().GetPartner(1);
    ASSERT_NE(p->Npc(), nullptr);
    const int wolf = AddCharacter(901, 10, 0);
    g_Npc[wolf].m_nKind = kind_normal;
    g_Npc[wolf].m_nLife = 50;
    g_SubWorldSet.m_nLoopRate = 1000;
    // The first check takes the target on. The eleven in the loop also pass, which makes twelve;
    // the thirteenth with unchanged life gives up.
    EXPECT_EQ(p->CheckTarget(wolf), 1);  // new
    for (int i = 0; i < 11; ++i) ASSERT_EQ(p->CheckTarget(wolf), 1) << i;
    EXPECT_EQ(p->CheckTarget(wolf), 0) << "the thirteenth check";
    // Given up at frame 1000, the target is still refused at 1270; 1271 is the first frame at
    // which it is accepted again.
    g_SubWorldSet.m_nLoopRate = 1270;
    EXPECT_EQ(p->CheckTarget(wolf), 0) << "remembered for 270 frames";
    g_SubWorldSet.m_nLoopRate = 1271;
    const int other = AddCharacter(902, 10, 0);
    g_Npc[other].m_nKind = kind_normal;
    EXPECT_EQ(p->CheckTarget(other), 1);
    EXPECT_EQ(p->CheckTarget(wolf), 1) << "forgotten";
    // A life that keeps changing is never given up by the counter.
    for (int i = 0; i < 30; ++i) {
        // The life swings between 50 and 51. Thirty checks are well over the twelve that an
        // unchanging life allows.
        g_Npc[wolf].m_nLife = 50 + (i % 2);
        ASSERT_EQ(p->CheckTarget(wolf), 1) << i;
    }
    for (int bad : {0, -1}) EXPECT_EQ(p->CheckTarget(bad), 0);

    // Out, its AI step runs it to 60 units east of its owner.
    KNpc* pet = p->Npc();
    int ox, oy;
    g_Npc[me].GetMapPos(&ox, &oy);
    // Run once while withdrawn, so that the command found after the call-out is known to come from
    // the second step.
    g_Modules.partners->PartnerStep(*pet);
    EXPECT_EQ(pet->m_Command.id, 0) << "withdrawn: it stays";
    Dispatch(A6(1, {1, 0}));
    g_Modules.partners->PartnerStep(*pet);
    EXPECT_EQ(pet->m_Command.id, cmd_run);
    EXPECT_EQ(pet->m_Command.a, ox + 60);
    EXPECT_EQ(pet->m_Command.b, oy);
}

// The partner's character shows the partner's appearance (its feature, the
// template whose look it takes) and plays the call-out effect when the
// server calls it out with one.
TEST_F(PartnerTest, APartnerShowsItsAppearanceAndItsCallOutEffect) {
    // Written before the pet exists, so that the effect can be found when the call-out asks for
    // it.
    WriteInstantSpecials(Folder());
    HavePet(1);
    KPartner* p = ctrl().GetPartner(1);
    ASSERT_NE(p, nullptr);
    KNpc* pet = p->Npc();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->m_Look.changeActive, 1);
    // The 3 is the feature of the default sync.
    EXPECT_EQ(pet->m_Look.lookTemplate, 3);
    EXPECT_EQ(pet->m_nTemplateId, 11) << "only the look changes";

    Dispatch(A6(1, {1, 1}));
    ASSERT_EQ(ctrl().CalledOut(), 1);
    EXPECT_EQ(PlayingSpecial(*pet), "\\spr\\is17.spr");
    Dispatch(A6(1, {0, 0}));
    // Clears the effect left from the first call-out; otherwise the empty result below could not
    // tell an effect not started from one still running.
    pet->m_Res.PlaySpecial(nullptr, 0, 0, 0, 0);
    Dispatch(A6(1, {1, 0}));
    ASSERT_EQ(ctrl().CalledOut(), 1);
    EXPECT_EQ(PlayingSpecial(*pet), "") << "called out without the effect";
    EXPECT_EQ(pet->m_Look.lookTemplate, 3) << "kept through the call-out";

    // A partner without a feature keeps its template's look.
    SyncPartner plain;
    plain.slot = 2;
    plain.npcId = 901;
    // Feature 0 means no appearance of its own, so the look is not switched.
    plain.feature = 0;
    Dispatch(plain.Message());
    ASSERT_NE(ctrl().GetPartner(2), nullptr);
    ASSERT_NE(ctrl().GetPartner(2)->Npc(), nullptr);
    EXPECT_EQ(ctrl().GetPartner(2)->Npc()->m_Look.changeActive, 0);
}

TEST_F(PartnerTest, ASummonTakesItsOwnersCampAndShareOfStrength) {
    Folder().Write("\\settings\\partner\\partner.txt",
                   std::string(kTable) + "2\t11\t1\t0\t5\t3\tPet\t1\t2\t\\a.spr\tA pet\n"
                                         "14\t11\t0\t0\t5\t3\tGuard\t0\t0\t\t\n");
    ASSERT_EQ(g_PartnerSetting().LoadPartnerTable(), 1);
    KNpc& owner = g_Npc[me];
    owner.SetCamp(2);
    owner.SetCurrentCamp(2);
    owner.SetFightMode(1);
    // An odd number, so the halves are rounded down: 41 / 2 gives 20 and 41 / 4 gives 10.
    g_Player[1].m_CurAttrib[0] = 41;  // strength: a half of 20, a quarter of 10
    Dispatch(SyncPartner::Summon14().Message());
    KPartner* p = ctrl().GetPartner(0);
    ASSERT_NE(p, nullptr);
    KNpc* npc = p->Npc();
    ASSERT_NE(npc, nullptr);
    EXPECT_STREQ(npc->m_szName, "Guard");
    EXPECT_STREQ(p->GetName(), "Guard");
    EXPECT_EQ(npc->m_nCurrentCamp, 2);
    EXPECT_EQ(npc->m_nFightMode, 1);
    EXPECT_EQ(npc->m_RunSpeed.total, 10);
    EXPECT_EQ(npc->m_DamageKinds[1].res, 75);

    // Read after the sync but before the call-out, so the differences below show that the share is
    // added on coming out and not on creation.
    const int low = npc->m_nMinDamage, high = npc->m_nMaxDamage;
    Dispatch(A6(12, {1, 0}));
    ASSERT_EQ(ctrl().SummonOut(), 1);
    EXPECT_EQ(npc->m_nMinDamage - low, 10);
    EXPECT_EQ(npc->m_nMaxDamage - high, 20);
    EXPECT_EQ(npc->m_nLife, npc->m_nLifeMax);

    // The owner's camp follows to the summon, not to a pet.
    HavePet(1);
    owner.SetCurrentCamp(3);
    // The new camp reaches the partners through this call; the pet keeps its camp 6.
    g_Modules.partners->SyncPartners(owner);
    EXPECT_EQ(npc->m_nCurrentCamp, 3);
    EXPECT_EQ(ctrl().GetPartner(1)->Npc()->m_nCurrentCamp, 6);

    // The summoning skill's tip reads the summon of its kind.
    KSummonSheet sheet;
    ASSERT_TRUE(g_Modules.partners->GetSummonSheet(partner_summon, &sheet));
    EXPECT_EQ(sheet.lifeMax, static_cast<uint32_t>(npc->m_nLifeMax));
    EXPECT_EQ(sheet.fireRes, 75);
    // Asked by kind: a pet is present, but it has no summon sheet.
    EXPECT_FALSE(g_Modules.partners->GetSummonSheet(partner_pet, &sheet));
}


// The summon's character is set up once and kept while it is withdrawn:
// calling it out again adds no further share of its owner's attributes,
// and a character loaded afresh (a new level) takes the shares once.
TEST_F(PartnerTest, ASummonHoldsOneShareOfItsOwnersAttributesHoweverOftenCalledOut) {
    Folder().Write("\\settings\\partner\\partner.txt", std::string(kTable) + "14\t11\t0\t0\t5\t3\tGuard\t0\t0\t\t\n");
    ASSERT_EQ(g_PartnerSetting().LoadPartnerTable(), 1);
    // Series 1: attack rating 2 and defence 1 a point of dexterity, life 10
    // a point of vitality.
    Folder().Write("\\settings\\player\\base_value.txt",
                   "FACTION\tSTRENGTH\tDEXTERITY\tVITALITY\tENERGY\tMAX_LIFE\tMAX_STAMINA\tMAX_MANA\tWEIGHT\t"
                   "WALK_SPEED\tRUN_SPEED\tATTACK_SPEED\tCAST_SPEED\tPHYSIC_DAMAGE_STR\tPHYSIC_DAMAGE_DEX\t"
                   "MAGIC_DAMAGE_ENG\tATTACK_RATE_DEX\tEVADE_DEX\tLIFE_VIT\tSTAMINA_VIT\tMANA_ENG\tMAGIC_DEADLY_ENG\n"
                   "1\t1\t1\t1\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t2\t1\t10\t0\t0\t0\n");
    ASSERT_EQ(g_PlayerSetting.LoadAttribBaseValue(), 1);
    // Selects the row starting with 1 in the table above; another series would take other factors.
    g_Npc[me].m_nSeries = 1;
    g_Player[1].m_CurAttrib[0] = 40;  // halves: strength 20, dexterity 15, vitality 10
    g_Player[1].m_CurAttrib[1] = 30;
    g_Player[1].m_CurAttrib[2] = 20;
    Dispatch(SyncPartner::Summon14().Message());
    ASSERT_NE(ctrl().GetPartner(0), nullptr);
    KNpc* npc = ctrl().GetPartner(0)->Npc();
    ASSERT_NE(npc, nullptr);
    struct Values {
        int low, high, rating, defence, life;
    };
    const auto now = [npc] {
        return Values{npc->m_nMinDamage, npc->m_nMaxDamage, npc->m_AttackRating.total, npc->m_Defence.total,
                      npc->m_nLifeMax};
    };
    // Taken before the first call-out, so it holds no share yet and every round is measured
    // against it.
    Values plain = now();
    // Several rounds are needed to catch shares that add up: a second helping would show 20
    // instead of 10 for the low damage in round 1.
    for (int round = 0; round < 4; ++round) {
        Dispatch(A6(12, {1, 0}));
        ASSERT_EQ(ctrl().SummonOut(), 1) << round;
        const Values v = now();
        EXPECT_EQ(v.low - plain.low, 10) << round;
        EXPECT_EQ(v.high - plain.high, 20) << round;
        // Half of 30 is 15 points of dexterity, at 2 each for the rating; the defence below takes
        // the same 15 at 1 each.
        EXPECT_EQ(v.rating - plain.rating, 30) << round;
        EXPECT_EQ(v.defence - plain.defence, 15) << round;
        // Half of 20 is 10 points of vitality, at 10 life each.
        EXPECT_EQ(v.life - plain.life, 100) << round;
        Dispatch(A6(12, {0, 0}));
        ASSERT_EQ(ctrl().SummonOut(), 0) << round;
        if (round == 1) {
            Dispatch(A6(19, {20, 0}));  // level 20: the character is loaded again
            // The reloaded character has new values of its own and no share yet. Against the old
            // baseline the level's gain would be mistaken for a share, so the last two rounds
            // measure from here.
            plain = now();
        }
    }
}

}  // namespace

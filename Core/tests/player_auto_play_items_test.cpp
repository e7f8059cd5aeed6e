// Auto-play supplies and items: potions and town portals, the pet's
// pick-ups and item filters, repairs, and team invitations.
#include <gtest/gtest.h>

#include "auto_play_world.h"

namespace {

using namespace autoplaytest;

// Runs auto-play on prepared bags, ground objects, worn equipment and teams, and judges it by the
// requests it sends. A test sets the fields of the shared ai() state, drives it with Tick, Pulse,
// PlayerTick or a direct call, and then reads the bytes collected in net.sent. That list is
// cleared just before the step under test, so its first packet belongs to that step. Items live in
// global tables that outlast a case, so tests that place them also take them out again.
TEST_F(AutoPlayTest, PotionsAreUsedFromTheLastListEntryWhileTheSlowCounterMoves) {
    const KITEM_INDEX small{6, 1, 1, 1}, big{6, 1, 2, 1}, portal{6, 2, 0, 1};
    ai().lifeItems = {small, big};
    ai().portalItems = {portal};
    // The last argument is the bag cell, and it is what identifies the item in the request: the
    // big potion lies in cell 1, hence the third byte 1 in the packet below.
    BagItem(11, small, 0);
    BagItem(12, big, 1);
    Me().m_nLife = 40;  // at or below the threshold of 50
    ai().SetEnabled(1);
    net.sent.clear();
    Tick(5);
    ASSERT_FALSE(net.sent.empty());
    EXPECT_EQ(net.sent[0], (Bytes{0x57, room_bag, 1, 0})) << "the big one, the last of the list";
    // Switched off, the slow counter stands: at most one more, then none.
    ai().SetEnabled(0);
    Tick(5);
    // The count is taken after five ticks, which leaves room for a last potion already on its way;
    // the next 30 ticks must add nothing to it.
    const size_t used = net.sent.size();
    Tick(30);
    EXPECT_EQ(net.sent.size(), used);
    // A fresh start uses none while off.
    ai().Reset();
    // Life is still 40, so a potion would be due; being switched off is what holds it back.
    ai().lifeItems = {small};
    net.sent.clear();
    Tick(30);
    EXPECT_TRUE(net.sent.empty());

    // Without life items a town portal goes when told; so does a low life.
    struct Case {
        // A row's set runs on a freshly reset state with a portal in bag cell 3. Life stays at 40
        // throughout, so a portalLife of 40 is already enough to send one, and a lifeThreshold of
        // 0 keeps the potion rule out of the way.
        const char* what;
        std::function<void()> set;
        bool portal;
    } cases[] = {
        {"no item, no portal", [&] { ai().lifeItems = {{6, 9, 9, 9}}; }, false},
        {"no item, portal",
         [&] {
             ai().useTownPortal = 1;
             ai().portalNoLifeItem = 1;
         },
         true},
        {"life below the portal life",
         [&] {
             ai().useTownPortal = 1;
             ai().portalLife = 40;
             ai().lifeThreshold = 0;
         },
         true},
        {"not in fight mode",
         [&] {
             ai().useTownPortal = 1;
             ai().portalLife = 40;
             Me().m_nFightMode = 0;
         },
         false},
    };
    for (const Case& c : cases) {
        ai().Reset();
        ai().portalItems = {portal};
        BagItem(13, portal, 3);
        Me().m_nFightMode = 1;
        // This has to come after the fight mode is set to 1, because the last row turns it off
        // again.
        c.set();
        ai().SetEnabled(1);
        net.sent.clear();
        Tick(5);
        // The emptiness test guards the access to the first packet. Byte 3 is the portal's cell,
        // so a request for something else does not count.
        const bool sent = !net.sent.empty() && net.sent[0] == Bytes{0x57, room_bag, 3, 0};
        EXPECT_EQ(sent, c.portal) << c.what;
        g_PlayerItems.RemoveItem(13);
    }
}

TEST_F(AutoPlayTest, ABagWithoutRoomSendsForAPortal) {
    const KITEM_INDEX portal{6, 2, 0, 1};
    ai().portalItems = {portal};
    BagItem(13, portal, 0);
    ai().useTownPortal = 1;
    // The portal is already in the bag when the free cells are counted, so the limit equals what
    // the check will find. Equal is not short of room; asking for one more cell than there is
    // sends the portal.
    ai().portalFreeCells = g_PlayerItems.CountFreeBagCells();
    ai().SetEnabled(1);
    net.sent.clear();
    for (int i = 0; i < 40; ++i) ai().Pulse();
    EXPECT_TRUE(net.sent.empty()) << "exactly as many free cells as asked";
    ai().portalFreeCells += 1;
    // The loop stops at the first packet, since nothing here says on which of the 40 pulses the
    // bag is looked at.
    for (int i = 0; i < 40 && net.sent.empty(); ++i) ai().Pulse();
    ASSERT_FALSE(net.sent.empty());
    EXPECT_EQ(net.sent[0], (Bytes{0x57, room_bag, 0, 0}));
}

TEST_F(AutoPlayTest, GroundItemsAreQueuedForThePetByTheFilters) {
    // Adds an object to the east of the player and returns its index. A null colour leaves the
    // name colour 0, as for money.
    const auto object = [&](int templ, const char* colour, int amount, int x) {
        KObjAddRecord rec;
        rec.amount = amount;
        rec.valueB = rec.valueC = 1;
        rec.nameColour = colour ? _g_GetColorValue(colour, 0) : 0;
        int mx, my;
        Me().GetMapPos(&mx, &my);
        const int o = ObjSet.AddObject(0, templ, 0, 0, mx + x, my, rec);
        return o;
    };
    // The filter bits block: 1 stops white items, 0x80 template 39 and 0x100 money. Bit 0x40 does
    // not stop template 39, and bit 1 lets blue through.
    struct Case {
        const char* what;
        int templ;
        const char* colour;
        int amount, dx, filter;
        bool queued;
    } cases[] = {
        {"money", 1, nullptr, 5, 10, 0, true},
        {"money filtered", 1, nullptr, 5, 10, 0x100, false},
        {"a white sword", 9, "White", 500, 10, 0, true},
        {"white filtered", 9, "White", 500, 10, 1, false},
        {"blue passes the white filter", 20, "Blue", 500, 10, 1, true},
        {"template 39", 39, nullptr, 500, 10, 0x80, false},
        {"template 39 unfiltered", 39, nullptr, 500, 10, 0x40, true},
        {"dropped by the player", 9, "White", 4321, 10, 0, false},
        {"too far", 9, "White", 500, 700, 0, false},
    };
    // Ids the player has just dropped are remembered so that the pet does not fetch them back. The
    // row with amount 4321 matches this id, which shows that an object's amount is compared with
    // it.
    ai().PushRecentId(4321);
    ai().PushRecentId(99);  // too small to be an item's id
    EXPECT_EQ(ai().recentCount, 1);
    for (const Case& c : cases) {
        // The queue would otherwise carry an entry over from the row before and make a filtered
        // object look queued.
        ai().pickUpQueue.clear();
        ai().pickUpFilter = c.filter;
        const int o = object(c.templ, c.colour, c.amount, c.dx);
        ASSERT_GT(o, 0) << c.what;
        int x, y;
        ObjSet.Get(o)->GetMapPos(&x, &y);
        ai().QueuePickUp(o, x, y);
        EXPECT_EQ(!ai().pickUpQueue.empty(), c.queued) << c.what;
    }
    // No object was added under either index, and the calls have to return without relying on one.
    ai().QueuePickUp(0, 0, 0);
    ai().QueuePickUp(5000, 0, 0);
}

TEST_F(AutoPlayTest, ThePetIsSentForTheLastQueuedItem) {
    // A pet out with its pick-up switch on (switches come from the server).
    PetOut();
    KPlayerPartnerCtrl& pets = g_PartnerCtrl();
    // The last two bytes are the number of the switch and its new value: 6 is the pick-up switch,
    // turned to 1.
    const Bytes on = {0xA6, 4, 0, 6, 1};
    DispatchServerMessage(on.data(), static_cast<uint32_t>(on.size()));
    ASSERT_EQ(pets.Switch(KPlayerPartnerCtrl::sw_pick_up), 1);

    KObjAddRecord rec;
    rec.amount = 1;
    int mx, my;
    Me().GetMapPos(&mx, &my);
    const int first = ObjSet.AddObject(0x111, 1, 0, 0, mx + 20, my, rec);
    const int second = ObjSet.AddObject(0x222, 1, 0, 0, mx + 40, my, rec);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // The test never calls QueuePickUp itself; adding the objects is enough to fill the queue.
    EXPECT_EQ(ai().pickUpQueue.size(), 2u) << "new money is queued through the map's event";

    KNpc& pet = g_Npc[Place(mx, my + 40, 0xFFFF0000u | 10u, kind_partner, 6)];
    net.sent.clear();
    ai().AssignPartnerPickup(pet, 0);
    ASSERT_EQ(net.sent.size(), 1u);
    // The packet ends with the object's id, low byte first: 0x222 becomes 0x22, 0x02, 0, 0. It is
    // the second object because the queue is served from its end.
    EXPECT_EQ(net.sent[0], (Bytes{0x88, 7, 0, 35, 0x22, 0x02, 0, 0}));
    EXPECT_EQ(pet.m_AI.m_nTargetObj, second);
    // With a target object set, a second argument of 0 leaves the pet alone, while 1 repeats the
    // request for that same object.
    ai().AssignPartnerPickup(pet, 0);  // busy: nothing new
    ai().AssignPartnerPickup(pet, 1);  // asks again for the same
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[1], net.sent[0]);
    // Withdrawn, nothing goes.
    pets.CallOutCurrent(0, 0);
    // The target is cleared so that the pet no longer counts as busy; the silence that follows is
    // then due to its withdrawal.
    pet.m_AI.m_nTargetObj = 0;
    ai().AssignPartnerPickup(pet, 0);
    EXPECT_EQ(net.sent.size(), 2u);
}

TEST_F(AutoPlayTest, NewEquipmentIsKeptOrNotByTheFilters) {
    // Rebuilds item slot 20 for each row and returns its index, so a row does not inherit
    // attributes from the one before. The const_cast is needed because GetReqAttrib hands out a
    // const pointer.
    const auto item = [](const char* colour, int levelReq, std::vector<std::pair<int, int>> attribs) {
        KItem& it = g_Item[20];
        it.Clear();
        it.m_Genre = 1;
        it.m_Color = _g_GetColorValue(colour, 0);
        const_cast<KItemReq*>(it.GetReqAttrib(2))->Type = 5;
        const_cast<KItemReq*>(it.GetReqAttrib(2))->Value = levelReq;
        // Records without an attribute stay zero, and minAttributes must not count them: two given
        // attributes fail a minimum of 3 and pass a minimum of 2.
        int32_t records[6][4] = {};
        for (size_t i = 0; i < attribs.size() && i < 6; ++i) {
            records[i][0] = attribs[i].first;
            records[i][1] = attribs[i].second;
        }
        it.SetRandomAttribs(records, -1);
        return 20;
    };
    // In keepFilter, 2 keeps white and 4 keeps blue, so 6 keeps both and lets the other rules
    // decide. Limits work the other way round from a minimum: with {8, 5} an attribute 8 of value
    // 5 rejects the item, and value 4 keeps it.
    struct Case {
        const char* what;
        int keepFilter, minLevel, minAttribs;
        std::map<int, int> limits;
        const char* colour;
        int levelReq;
        std::vector<std::pair<int, int>> attribs;
        int kept;
    } cases[] = {
        {"white without its keep bit", 4, 0, 0, {}, "White", 10, {}, 0},
        {"white with its keep bit", 2, 0, 0, {}, "White", 10, {}, 1},
        {"blue without its keep bit", 2, 0, 0, {}, "Blue", 10, {}, 0},
        {"yellow always", 0, 0, 0, {}, "Yellow", 10, {}, 1},
        {"below the level", 6, 20, 0, {}, "White", 10, {}, 0},
        {"at the level", 6, 20, 0, {}, "White", 20, {}, 1},
        {"blue with too few attributes", 6, 0, 3, {}, "Blue", 10, {{7, 1}, {8, 1}}, 0},
        {"blue with enough attributes", 6, 0, 2, {}, "Blue", 10, {{7, 1}, {8, 1}}, 1},
        {"an attribute reaching its limit", 6, 0, 0, {{8, 5}}, "Blue", 10, {{7, 9}, {8, 5}}, 0},
        {"an attribute below its limit", 6, 0, 0, {{8, 5}}, "Blue", 10, {{7, 9}, {8, 4}}, 1},
    };
    for (const Case& c : cases) {
        ai().keepFilter = c.keepFilter;
        ai().minLevelRequirement = c.minLevel;
        ai().minAttributes = c.minAttribs;
        ai().itemLimits = c.limits;
        EXPECT_EQ(ai().KeepItem(item(c.colour, c.levelReq, c.attribs)), c.kept) << c.what;
    }
    g_Item[20].m_Genre = 6;
    ai().keepFilter = 0;
    EXPECT_EQ(ai().KeepItem(20), 1) << "only general equipment is judged";
    // An index that names no item is answered with keep, so a wrong index does not lead to a sale.
    for (int bad : {0, -1, MAX_ITEM_COUNT}) EXPECT_EQ(ai().KeepItem(bad), 1) << bad;
    g_Item[20].Clear();
}

TEST_F(AutoPlayTest, NearbyPlayersAreInvitedEveryIntervalByTheLeader) {
    const int a = PlayerEast(4, 1);
    const int b = PlayerEast(6, 1);
    const int member = PlayerEast(5, 1);
    // This player stands well beyond the others and must get no invitation; exactly two packets
    // are expected below.
    const int far = PlayerEast(60, 1);
    NpcSet.SetPlayerId(a, 0x0A);
    NpcSet.SetPlayerId(b, 0x0B);
    // Standing between the two invited players, this one is left out because of team membership
    // and not because of distance.
    g_Npc[member].m_nTeamMember = 1;
    (void)far;
    ai().createTeam = 1;
    ai().inviteInterval = 18;
    ai().rangeLimit = 1000;
    // In a team led by the client: one invitation request each.
    KTeam& team = g_Team();
    // The client belongs to the team through the shared id 3 and leads it because member slot 0
    // holds its own id 77.
    team.m_nTeamId = g_Player[1].m_nTeamId = 3;
    team.m_Members[0].id = 77;
    g_Player[1].m_dwID = 77;
    net.sent.clear();
    ai().InviteNearby(17);
    EXPECT_TRUE(net.sent.empty()) << "not yet the interval";
    // Invitations go out when the counter is a multiple of the interval: 17 is not one of 18, but
    // 36 and later 54 are.
    ai().InviteNearby(36);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[0][0], 0x52);
    EXPECT_EQ(Bytes(net.sent[0].end() - 4, net.sent[0].end()), (Bytes{0x0A, 0, 0, 0}));
    EXPECT_EQ(Bytes(net.sent[1].end() - 4, net.sent[1].end()), (Bytes{0x0B, 0, 0, 0}));
    // A member who is not the leader invites nobody.
    team.m_Members[0].id = 78;
    net.sent.clear();
    // The counter is 36 again, which sent two invitations a moment ago, so leadership is the one
    // thing that differs.
    ai().InviteNearby(36);
    EXPECT_TRUE(net.sent.empty());
    // Without a team the first invitation founds one, both modes 0.
    team.m_nTeamId = g_Player[1].m_nTeamId = 0;
    team.m_Members[0].id = 0;
    ai().InviteNearby(54);
    ASSERT_FALSE(net.sent.empty());
    EXPECT_EQ(net.sent[0][0], 0x52);
}

TEST_F(AutoPlayTest, WornItemsNearlyBrokenAreRepairedWhileThePetRepairs) {
    PetOut();
    const Bytes repairOn = {0xA6, 4, 0, 8, 1};
    DispatchServerMessage(repairOn.data(), static_cast<uint32_t>(repairOn.size()));
    ASSERT_EQ(g_PartnerCtrl().RepairFlag(), 1);
    g_ItemSet.m_ItemPriceScale = g_ItemSet.m_MagicPriceScale = 100;
    g_PlayerItems.SetMoney(100000, 0);
    // Puts an item into an equipment place with a maximum durability of 100. The name carries the
    // index because the chat line is checked for it.
    const auto wear = [](int index, int place, int durability, uint32_t id) {
        KItem& it = g_Item[index];
        it.m_Genre = 1;
        it.m_DetailType = 2;
        it.m_Price = 1000;
        it.m_BaseAttrib[0].nAttribType = kDurabilityAttrib;
        it.m_BaseAttrib[0].nValue[0] = 100;
        it.m_Durability = durability;
        it.m_ServerId = id;
        std::snprintf(it.m_Name, sizeof it.m_Name, "Blade%d", index);
        EXPECT_TRUE(g_PlayerItems.AddItemAt(index, room_equip, place, 0));
    };
    // A durability of 4 is low enough for repair, while the 6 of the next item is not, so the
    // requests can concern this one alone.
    wear(30, 0, 4, 0x0C0D);
    wear(31, 1, 6, 0x0E0F);  // still above 5
    net.sent.clear();
    callback.Clear();
    for (uint32_t t = 1; t <= 180; ++t) {
        g_SubWorldSet.m_nLoopRate = t;
        ai().PlayerTick();
    }
    // Repairs are looked for every 90 ticks. No answer from a server raises the durability here,
    // so the same item is asked for twice.
    ASSERT_EQ(net.sent.size(), 2u) << "ticks 90 and 180";
    // The request ends with the item's id 0x0C0D, low byte first, and a 1.
    EXPECT_EQ(Bytes(net.sent[0].end() - 5, net.sent[0].end()), (Bytes{0x0D, 0x0C, 0, 0, 1}));
    EXPECT_EQ(Lines().front(), "S\xF6" "a trang b\xDE <c=green>Blade30 <c>");
    // The pet's repair switch off: nothing more.
    const Bytes repairOff = {0xA6, 4, 0, 8, 0};
    DispatchServerMessage(repairOff.data(), static_cast<uint32_t>(repairOff.size()));
    // 270 is the next multiple of 90, so the timing is right for a repair and the switch is what
    // prevents it.
    g_SubWorldSet.m_nLoopRate = 270;
    ai().PlayerTick();
    EXPECT_EQ(net.sent.size(), 2u);
    g_PlayerItems.RemoveItem(30);
    g_PlayerItems.RemoveItem(31);
    g_Item[30].Clear();
    g_Item[31].Clear();
}

TEST_F(AutoPlayTest, NewItemsAreDroppedWhenTooHeavyOrSoldWhenNotWanted) {
    PetOut();
    for (const Bytes& on : {Bytes{0xA6, 4, 0, 6, 1}, Bytes{0xA6, 4, 0, 7, 1}})
        DispatchServerMessage(on.data(), static_cast<uint32_t>(on.size()));
    KItem& it = g_Item[40];
    it.m_Genre = 1;
    it.m_Color = _g_GetColorValue("White", 0);
    it.m_Width = it.m_Height = 1;
    it.m_ServerId = 0x0BB8;
    ASSERT_TRUE(g_PlayerItems.AddItemAt(40, room_bag, 2, 0));
    // The notification carries the position in the player's item list, which is not the same
    // number as the slot 40 in g_Item.
    const int entry = g_PlayerItems.FindEntryByIndex(40);
    // Weight is judged before the filter: with a capacity of 0 the item goes at once, and with 100
    // the white bit 2 decides between keeping and selling. Outside fight mode neither happens.
    struct Case {
        const char* what;
        int capacity, keepWhite, fight;
    } cases[] = {
        {"too heavy: dropped", 0, 0, 1},
        {"light and not wanted: sold", 100, 0, 1},
        {"light and wanted: kept", 100, 2, 1},
        {"out of fight mode: nothing", 0, 0, 0},
    };
    std::vector<Bytes> sent;
    for (const Case& c : cases) {
        g_Player[1].m_wCapacity = static_cast<uint16_t>(c.capacity);
        ai().keepFilter = c.keepWhite;
        Me().m_nFightMode = c.fight;
        net.sent.clear();
        g_Player[1].Notify(SE_ITEM_OBTAINED, entry, nullptr);
        // An empty entry stands for a case that sent nothing, which is why the two assertions
        // below must come before the first bytes are compared.
        sent.push_back(net.sent.empty() ? Bytes{} : net.sent[0]);
    }
    ASSERT_FALSE(sent[0].empty()) << cases[0].what;
    ASSERT_FALSE(sent[1].empty()) << cases[1].what;
    EXPECT_NE(sent[0][0], sent[1][0]) << "a drop and a sale are different requests";
    // The id 0x0BB8 goes out low byte first as 0xB8, 0x0B, 0, 0.
    EXPECT_EQ(Bytes(sent[0].end() - 4, sent[0].end()), (Bytes{0xB8, 0x0B, 0, 0})) << "the item's id is dropped";
    EXPECT_TRUE(sent[2].empty()) << cases[2].what;
    EXPECT_TRUE(sent[3].empty()) << cases[3].what;
    // Withdrawn, the pet looks at nothing.
    g_PartnerCtrl().CallOutCurrent(0, 0);
    // Fight mode 1 and capacity 0 restore the conditions of the first case, which did send a drop,
    // so that the withdrawn pet is the only difference.
    Me().m_nFightMode = 1;
    g_Player[1].m_wCapacity = 0;
    net.sent.clear();
    g_Player[1].Notify(SE_ITEM_OBTAINED, entry, nullptr);
    EXPECT_TRUE(net.sent.empty());
    g_PlayerItems.RemoveItem(40);
    it.Clear();
}

}  // namespace

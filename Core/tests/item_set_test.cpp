// The item set: pool indexes, the sync record read from the wire and its
// packed word, the item sync message, and the item object's own rules
// (clearing, durability, stacks, owner names, enhance levels, sockets).
#include <vector>

#include "item/KItemExpiryList.h"
#include "platform/ByteReader.h"
#include "protocol/S2CDispatch.h"
#include "item_world.h"
#include "ServerMessages.h"

namespace itemtest {
namespace {

using ItemSet = ItemWorld;

// Encodes the fields as wire bytes and decodes them again through KItemSyncRecord::Read, so tests
// start from a record that has passed the real reader. The size check and atEnd together pin the
// layout: the encoder must produce exactly kSize bytes and Read must consume all of them.
KItemSyncRecord RecordOf(const testkit::ItemRecordFields& f) {
    const testkit::Bytes bytes = testkit::ItemRecord(f);
    EXPECT_EQ(bytes.size(), KItemSyncRecord::kSize);
    plat::ByteReader reader(bytes);
    KItemSyncRecord record;
    EXPECT_TRUE(record.Read(reader));
    EXPECT_TRUE(reader.atEnd());
    return record;
}

// Shared starting point for the sync tests, which overwrite only the fields they are about. Fields
// not set here keep the defaults of ItemRecordFields. SearchId(9001) in the message test relies on
// the server id given here.
testkit::ItemRecordFields SwordFields() {
    testkit::ItemRecordFields f;
    f.serverId = 9001;
    f.level = 10;
    f.seed = 12345;
    return f;
}

TEST_F(ItemSet, ThePackedWordUnpacksIntoItsFields) {
    // From the low end the word holds three bits of series, ten of durability, three of expiry
    // kind, the lock bit 16, the binding bit 17, and the upgrade kind from bit 22 up. Bits 18 to
    // 21 belong to no checked field: the second row sets them all with 0xF << 18 and its expected
    // values do not change. The last row sets bit 17 without bit 16, so swapping the two flags
    // would show.
    struct Case {
        uint32_t word;
        KItemPackedWord expect;
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},
        {5u | 300u << 3 | 2u << 13 | 1u << 16 | 1u << 17 | 0xFu << 18 | 1023u << 22, {5, 300, 2, 1, 1, 1023}},
        {0xFFFFFFFFu, {7, 1023, 7, 1, 1, 1023}},
        {1u << 17 | 3u << 22, {0, 0, 0, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        const KItemPackedWord w = KItemPackedWord::Unpack(c.word);
        EXPECT_EQ(w.Series, c.expect.Series) << std::hex << c.word;
        EXPECT_EQ(w.Durability, c.expect.Durability) << std::hex << c.word;
        EXPECT_EQ(w.ExpiryKind, c.expect.ExpiryKind) << std::hex << c.word;
        EXPECT_EQ(w.Locked, c.expect.Locked) << std::hex << c.word;
        EXPECT_EQ(w.Bound, c.expect.Bound) << std::hex << c.word;
        EXPECT_EQ(w.UpgradeKind, c.expect.UpgradeKind) << std::hex << c.word;
    }
}

TEST_F(ItemSet, ARecordShorterThanNinetyBytesIsNotRead) {
    // Dropping the last byte leaves one less than kSize, the closest case to a valid record. The
    // failure must show both in the result of Read and in the reader's own state.
    testkit::Bytes bytes = testkit::ItemRecord(SwordFields());
    bytes.pop_back();
    plat::ByteReader reader(bytes);
    KItemSyncRecord record;
    EXPECT_FALSE(record.Read(reader));
    EXPECT_FALSE(reader.ok());
}

TEST_F(ItemSet, ASyncRecordGivesSeriesDurabilityExpiryLockBindingAndUpgradeLevel) {
    testkit::ItemRecordFields f = SwordFields();
    f.series = 4;
    f.durability = 150;
    f.expiryKind = 2;
    f.expiryValue = 226123118u;
    f.locked = 1;
    f.unlockTime = 1700000000u;
    f.bound = 1;
    f.upgradeKind = 2;
    // The byte carries two levels: the low bits hold enhance level 3, and 1 << 6 adds strengthen
    // level 1, which makes 67 in all. GetEnhanceLevel and GetStrengthenLevel below must split it
    // again.
    f.enhancement = 3 | 1 << 6;
    f.stack = 9;
    f.version = 7;
    KItem* out = nullptr;
    const int index = g_ItemSet.CreateFromSync(RecordOf(f), &out);
    // Index 0 stands for failure, so a created item has an index above it. These two checks are
    // fatal because out is dereferenced right after them.
    ASSERT_GT(index, 0);
    ASSERT_EQ(out, &g_Item[index]);
    const KItem& item = *out;
    EXPECT_EQ(item.m_ServerId, 9001u);
    EXPECT_EQ(item.m_Series, 4);
    EXPECT_EQ(item.m_Durability, 150);
    EXPECT_EQ(item.m_ExpiryKind, 2);
    EXPECT_EQ(item.m_ExpiryValue, 226123118u);
    EXPECT_EQ(item.m_Locked, 1);
    EXPECT_EQ(item.m_UnlockTime, 1700000000);
    EXPECT_EQ(item.m_Bound, 1);
    EXPECT_EQ(item.m_UpgradeKind, 2);
    EXPECT_EQ(item.GetEnhanceLevel(), 3);
    EXPECT_EQ(item.GetStrengthenLevel(), 1);
    EXPECT_EQ(item.m_StackCount, 1);  // never above the largest stack
    EXPECT_EQ(item.m_Version, 1);     // every version byte is served by the one bank
    EXPECT_EQ(item.m_BaseAttrib[5].nValue[0], 27 + 7);  // the upgrade's bonus at enhance level 3
}

TEST_F(ItemSet, SyncRecordEdgesTable) {
    // Durability is cut to the item's maximum where it has one: 1023 becomes 174 for the sword,
    // while the helm keeps 1023. An unsupported expiry kind loses its value as well, so kind 3
    // with 99 gives 0 and 0, but kind 0 with 99 keeps the 99. Rows with built false expect the
    // whole record to be refused, and their remaining expected values are not looked at.
    struct Case {
        const char* what;
        uint16_t detail;
        uint32_t durability, expiryKind, expiryValue, locked, unlockTime, series;
        uint8_t enhancement;
        bool built;
        int expectDurability, expectKind;
        uint32_t expectExpiry;
        int expectUnlock;
    } cases[] = {
        {"durability above the maximum", 1, 1023, 0, 0, 0, 0, 0, 0, true, 174, 0, 0, 0},
        {"a helm without a maximum takes the record's", 8, 1023, 0, 0, 0, 0, 0, 0, true, 1023, 0, 0, 0},
        {"expiry kind 3 is not kept", 1, 10, 3, 99, 0, 0, 0, 0, true, 10, 0, 0, 0},
        {"expiry kind 0 is kept", 1, 10, 0, 99, 0, 0, 0, 0, true, 10, 0, 99, 0},
        {"unlock time without the lock bit", 1, 10, 0, 0, 0, 555, 0, 0, true, 10, 0, 0, 0},
        {"series 6", 1, 10, 0, 0, 0, 0, 6, 0, false, 0, 0, 0, 0},
        {"series 7", 1, 10, 0, 0, 0, 0, 7, 0, false, 0, 0, 0, 0},
        {"enhance level 17", 1, 10, 0, 0, 0, 0, 0, 17, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        testkit::ItemRecordFields f = SwordFields();
        f.detail = c.detail;
        // Detail 8 is the helm row, which is requested at level 1. The other rows use the level 10
        // sword, whose maximum durability is 174.
        f.level = c.detail == 8 ? 1 : 10;
        f.durability = c.durability;
        f.expiryKind = c.expiryKind;
        f.expiryValue = c.expiryValue;
        f.locked = c.locked;
        f.unlockTime = c.unlockTime;
        f.series = c.series;
        f.enhancement = c.enhancement;
        KItem* out = nullptr;
        const int index = g_ItemSet.CreateFromSync(RecordOf(f), &out);
        EXPECT_EQ(index > 0, c.built) << c.what;
        // A refused record gives no item, so out must not be read for those rows.
        if (index <= 0) continue;
        EXPECT_EQ(out->m_Durability, c.expectDurability) << c.what;
        EXPECT_EQ(out->m_ExpiryKind, c.expectKind) << c.what;
        EXPECT_EQ(out->m_ExpiryValue, c.expectExpiry) << c.what;
        EXPECT_EQ(out->m_UnlockTime, c.expectUnlock) << c.what;
        // No row sets the lock bit, so this holds throughout. It goes with the row that sends
        // unlock time 555, where the time must be dropped too.
        EXPECT_EQ(out->m_Locked, 0) << c.what;
        // Freeing every built item inside the loop lets the final count of 0 also prove that the
        // refused records left no pool slot in use.
        g_ItemSet.Remove(index);
    }
    EXPECT_EQ(g_ItemSet.UsedCount(), 0);
}

TEST_F(ItemSet, IndexesAreReusedMostRecentlyFreedFirstAndThePoolFills) {
    // Index 1 is handed out, freed and handed out again before index 2 is touched. The repeated
    // Sword(1) calls differ only in which slot is free at that moment.
    EXPECT_EQ(Sword(1).GetIndex(), 1);
    EXPECT_EQ(g_ItemSet.Remove(1), 1);
    EXPECT_EQ(Sword(1).GetIndex(), 1);
    EXPECT_EQ(Sword(1).GetIndex(), 2);
    // Usable indexes run from 1 to MAX_ITEM_COUNT - 1. Slot 0 is refused like the values outside
    // the array, because 0 is the "no item" result.
    EXPECT_EQ(g_ItemSet.Remove(0), 0);
    EXPECT_EQ(g_ItemSet.Remove(MAX_ITEM_COUNT), 0);
    EXPECT_EQ(g_ItemSet.Remove(-1), 0);
    // The condition does the work: potions are added until Add stops returning a positive index.
    // The two swords from above are still in the pool, and the total comes to MAX_ITEM_COUNT - 1
    // because slot 0 is not given out.
    while (g_ItemSet.Add(6, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr) > 0) {
    }
    EXPECT_EQ(g_ItemSet.UsedCount(), MAX_ITEM_COUNT - 1);
    g_ItemSet.RemoveAll();
    EXPECT_EQ(g_ItemSet.UsedCount(), 0);
}

TEST_F(ItemSet, SearchIdFindsUsedItemsButNeverIdZero) {
    KItem& a = Sword(1);
    a.m_ServerId = 44;
    Sword(2);  // server id 0
    EXPECT_EQ(g_ItemSet.SearchId(44), a.GetIndex());
    // The second sword is in use and has server id 0, yet the search must not return it. Several
    // items without a server id can exist at once, so 0 cannot identify one.
    EXPECT_EQ(g_ItemSet.SearchId(0), 0);
    EXPECT_EQ(g_ItemSet.SearchId(45), 0);
    // Arguments 0 and 1 lead to the same bank, and those outside that pair, here 2 and -1, give
    // null.
    EXPECT_EQ(g_ItemSet.GetPropertyBank(0), g_ItemSet.GetPropertyBank(1));
    EXPECT_EQ(g_ItemSet.GetPropertyBank(2), nullptr);
    EXPECT_EQ(g_ItemSet.GetPropertyBank(-1), nullptr);
}

TEST_F(ItemSet, TheSyncMessageCreatesTheItemAndASecondSyncOfItsIdReplacesIt) {
    testkit::ItemRecordFields f = SwordFields();
    f.durability = 99;
    testkit::Bytes message = testkit::SyncItem(1, 2, 3, f);
    ASSERT_EQ(message.size(), 96u);
    // Runs the message through the dispatcher rather than calling CreateFromSync, so the length
    // check and the handler are covered too.
    DispatchServerMessage(message.data(), static_cast<uint32_t>(message.size()));
    const int first = g_ItemSet.SearchId(9001);
    ASSERT_GT(first, 0);
    EXPECT_EQ(g_Item[first].m_Durability, 99);
    f.durability = 50;
    message = testkit::SyncItem(1, 2, 3, f);
    DispatchServerMessage(message.data(), static_cast<uint32_t>(message.size()));
    // A count of 1 shows that the item from the first sync was released, not merely hidden behind
    // the new one. The index is looked up again because the replacement need not sit in the old
    // slot.
    EXPECT_EQ(g_ItemSet.UsedCount(), 1);
    EXPECT_EQ(g_Item[g_ItemSet.SearchId(9001)].m_Durability, 50);
    // One byte short of the record: dropped before the handler.
    message.pop_back();
    // The length field counts the bytes after the opcode, so the shortened message of 95 bytes
    // must say 94. Without this step its length field would no longer agree with its size.
    message[1] = static_cast<uint8_t>(message.size() - 1);
    f.serverId = 9002;
    DispatchServerMessage(message.data(), static_cast<uint32_t>(message.size()));
    EXPECT_EQ(g_ItemSet.UsedCount(), 1);
    const S2CHandlerEntry* entry = GetS2CHandler(0x6C);
    ASSERT_NE(entry, nullptr);
    // The table's minimum counts the whole message, opcode included, and so equals the 96 bytes
    // built above.
    EXPECT_EQ(entry->minLength, 96u);
}

// --- the item object -------------------------------------------------------------

TEST_F(ItemSet, AClearedItemHoldsTheStartValues) {
    // The reference points at a slot of the pool, so it can still be read after Remove and shows
    // what clearing left there. The name and tip are set first so that the empty strings below
    // prove a reset.
    KItem& item = Sword(3);
    item.SetOwnerName(5, "Ann", 0);
    item.SetExtTip("tip");
    g_ItemSet.Remove(item.GetIndex());
    EXPECT_EQ(item.m_Version, 1);
    EXPECT_EQ(item.m_StackCount, 1);
    EXPECT_EQ(item.m_MaxStack, 1);
    EXPECT_EQ(item.m_Durability, -1);
    EXPECT_EQ(item.m_Series, -1);
    EXPECT_STREQ(item.m_Name, "");
    EXPECT_STREQ(item.m_OwnerName, "");
    EXPECT_STREQ(item.m_ExtTip, "");
    EXPECT_STREQ(item.GetRowName(), "");
    EXPECT_EQ(item.m_RandomSet.GetSocket(0), nullptr);  // not prepared
}

TEST_F(ItemSet, DurabilityRefreshesTheHoldersEquipmentOnlyWhenItBreaksOrMends) {
    // The listener is a lambda without captures, so it can only reach a static counter. Being
    // static, the counter keeps its value between runs and has to be reset. It adds the player
    // number, so for holder 1 each refresh counts as one.
    static int refreshed;
    refreshed = 0;
    g_SetItemDurabilityListener([](int player) { refreshed += player; });
    KItem& item = Sword(3);
    // Values below -1 are raised to -1, the value an item without wear carries.
    item.SetDurability(-5);
    EXPECT_EQ(item.m_Durability, -1);
    item.m_OwnerPlayer = 1;
    // The steps with a holder go -1, 0, 1, 3, 2, 0. Only 0 to 1 (mended) and 2 to 0 (broken) call
    // the listener. Going from -1 to 0 does not, and neither do changes between positive values.
    item.SetDurability(0);
    EXPECT_EQ(refreshed, 0);
    item.SetDurability(1);
    EXPECT_EQ(refreshed, 1);
    item.SetDurability(3);
    item.SetDurability(2);
    EXPECT_EQ(refreshed, 1);
    item.SetDurability(0);
    EXPECT_EQ(refreshed, 2);
}

TEST_F(ItemSet, MaximumDurabilityRepairAndPrices) {
    KItem& item = Sword(12345);  // durability 174 of 174, price 1000, power 50
    // Blanking position 0 takes away the sword's own durability attribute, so the maximum falls to
    // -1 until another counted position supplies one.
    item.m_BaseAttrib[0].nAttribType = 0;
    EXPECT_EQ(item.GetMaxDurability(), -1);
    item.m_BaseAttrib[7] = KMagicAttrib{kDurabilityAttrib, {90, 0, 0}};
    EXPECT_EQ(item.GetMaxDurability(), -1);  // positions 7..9 do not count
    // Position 6 is the last one that counts. The 90 at position 7 is still there, and the result
    // of 200 shows it is neither used nor added.
    item.m_BaseAttrib[6] = KMagicAttrib{kDurabilityAttrib, {200, 0, 0}};
    EXPECT_EQ(item.GetMaxDurability(), 200);
    item.SetDurability(100);
    EXPECT_TRUE(item.NeedsRepair());
    // 1000 x 1.0 x 100 / 200 x (10 + 0) / 10
    EXPECT_EQ(item.GetRepairCost(100, 10), 500);
    // The first argument scales the cost, so 0 makes the repair free even though half of the
    // durability is missing.
    EXPECT_EQ(item.GetRepairCost(100, 0), 0);
    // Equip power feeds into the cost: raised from 50 to 1000, the same damage costs 1000 instead
    // of 500.
    item.m_EquipPower = 1000;
    EXPECT_EQ(item.GetRepairCost(100, 10), 1000);
    // A service price has a floor of 500, which applies even to an item with price 0.
    item.m_Price = 0;
    EXPECT_EQ(item.GetServicePrice(), 500);
}

TEST_F(ItemSet, StackTotalsBeyondTheIntRangeStayAtItsEnds) {
    KItem& item = Sword(12345);
    struct Case {
        int32_t each, stack;
        int value, weight;
    };
    // 100000 x 30000 = 3e9 and 70000 x 65535 overflow an int; the last row
    // stays inside it.
    const Case cases[] = {
        {100000, 30000, INT32_MAX, INT32_MAX},
        {70000, 65535, INT32_MAX, INT32_MAX},
        {-100000, 30000, 0, INT32_MIN},
        {1000, 3000, 3000000, 3000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.each << " x " << c.stack);
        // All three per-piece numbers get the same value, so weight and equip power can share one
        // expected column. Total value differs at the low end: -100000 x 30000 gives 0 for it, but
        // INT32_MIN for the other two.
        item.m_Price = item.m_ItemWeight = item.m_EquipPower = c.each;
        // Written straight into the field, because SetStackCount would cut the count to the
        // sword's largest stack of 1.
        item.m_StackCount = c.stack;
        EXPECT_EQ(item.GetTotalValue(), c.value);
        EXPECT_EQ(item.GetServicePrice(), c.value < 500 ? 500 : c.value);
        EXPECT_EQ(item.GetTotalWeight(), c.weight);
        EXPECT_EQ(item.GetTotalEquipPower(), c.weight);
    }
}

TEST_F(ItemSet, StacksOwnerNamesLevelsAndSeries) {
    const int index = g_ItemSet.Add(6, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    KItem& potion = g_Item[index];
    EXPECT_TRUE(potion.IsStackable());
    EXPECT_EQ(potion.SetStackCount(-1), 1);
    EXPECT_EQ(potion.m_StackCount, 10);  // unsigned: above the largest
    // The stack is already at its largest, 10, so adding one more piece is refused. After the
    // reset to 4, adding 6 fits exactly.
    EXPECT_EQ(potion.AddStack(1), 0);
    potion.SetStackCount(4);
    EXPECT_EQ(potion.AddStack(6), 1);
    EXPECT_EQ(potion.m_StackCount, 10);
    // An expiry value alone is enough to end stacking; nothing else about the potion is changed
    // here.
    potion.m_ExpiryValue = 5;
    EXPECT_FALSE(potion.IsStackable());

    EXPECT_EQ(potion.SetOwnerName(9, "Bob", 0), 1);
    // The call with a different first argument is refused and must leave the stored name as it
    // was.
    EXPECT_EQ(potion.SetOwnerName(7, "Ann", 0), 0);
    EXPECT_STREQ(potion.m_OwnerName, "Bob");
    const std::string longName(40, 'x');
    EXPECT_EQ(potion.SetOwnerName(9, longName.c_str(), 100), 1);
    // A name of 40 characters is cut to its first 32 and the call still reports success.
    EXPECT_EQ(std::string(potion.m_OwnerName), std::string(32, 'x'));

    // Series -1 is accepted and 3 is refused, and the stored series reads 0 afterwards.
    EXPECT_EQ(potion.SetSeries(-1), 1);
    EXPECT_EQ(potion.SetSeries(3), 0);
    EXPECT_EQ(potion.m_Series, 0);
    EXPECT_EQ(potion.SetLevel(0), 1);
    EXPECT_EQ(potion.m_Level, 1);

    potion.SetEnhanceLevel(5);  // not equipment
    EXPECT_EQ(potion.m_EnhanceInfo, 0);
    KItem& sword = Sword(1);
    // The setter limits the level to 0 through 16, so 20 becomes 16 and -3 becomes 0. A sync
    // record is treated more strictly: level 17 there refuses the whole item.
    sword.SetEnhanceLevel(20);
    EXPECT_EQ(sword.GetEnhanceLevel(), 16);
    sword.SetEnhanceLevel(-3);
    EXPECT_EQ(sword.GetEnhanceLevel(), 0);
}

TEST_F(ItemSet, IndestructibleRandomAttributesStopWearAndCopiesForgetTheirHolder) {
    KItem& item = Sword(1);
    int32_t records[6][4] = {};
    // Each record holds four numbers with the type first. Row 3 is the one read back as Raw(3) at
    // the end.
    records[3][0] = kNoWearAttrib;
    // A null table is refused, and so is 6 as the second argument with a valid table. The accepted
    // call then finds the no-wear type and turns durability into -1.
    EXPECT_EQ(item.SetRandomAttribs(nullptr, -1), 0);
    EXPECT_EQ(item.SetRandomAttribs(records, 6), 0);
    EXPECT_EQ(item.SetRandomAttribs(records, -1), 1);
    EXPECT_EQ(item.m_Durability, -1);
    item.m_OwnerPlayer = 1;
    // This copy is a local object outside the pool. CopyFrom carries over durability and random
    // attributes but resets the holder to 0, and a null source is reported with 0.
    KItem copy;
    EXPECT_EQ(copy.CopyFrom(&item), 1);
    EXPECT_EQ(copy.m_OwnerPlayer, 0);
    EXPECT_EQ(copy.m_Durability, -1);
    EXPECT_EQ(copy.m_RandomSet.Raw(3).Type, kNoWearAttrib);
    EXPECT_EQ(copy.CopyFrom(nullptr), 0);
}

TEST_F(ItemSet, SocketsBecomeActiveForTheirHolderByEnhanceAndStrengthenLevel) {
    // Enhance level 5 separates the sockets: those needing 3 and 5 levels are active, while the
    // one needing 6 is not.
    KItem& item = Sword(1, nullptr, nullptr, 5);
    // Enhance sockets need 3, 5 and 6 levels; 0 never.
    EXPECT_EQ(item.m_EnhanceSet.IsActive(0), 1);
    EXPECT_EQ(item.m_EnhanceSet.IsActive(1), 1);
    EXPECT_EQ(item.m_EnhanceSet.IsActive(2), 0);
    EXPECT_EQ(item.m_EnhanceSet.IsActive(3), 0);
    EXPECT_EQ(item.m_EnhanceSet.IsActive(6), 0);
    EXPECT_EQ(item.m_StrengthenSet.IsActive(0), 0);
    // Raising the level refreshes the active state by itself, so no UpdateActiveFor call is needed
    // before the next check.
    item.AddStrengthenLevel(1);
    EXPECT_EQ(item.m_StrengthenSet.IsActive(0), 1);
    // The random sockets of a weapon are active in a shop and for the client player.
    EXPECT_EQ(item.m_RandomSet.IsActive(0), 1);
    item.m_RandomSet.UpdateActiveFor(1, 0);
    EXPECT_EQ(item.m_RandomSet.IsActive(5), 1);
    // Disabled for a player: nothing active.
    item.m_Disabled = 1;
    // The sets are evaluated again for player 1 after the item is disabled, and this turns off
    // sockets that were active a moment ago.
    item.m_RandomSet.UpdateActiveFor(1, 0);
    item.m_EnhanceSet.UpdateActiveFor(1, 0);
    EXPECT_EQ(item.m_RandomSet.IsActive(0), 0);
    EXPECT_EQ(item.m_EnhanceSet.IsActive(0), 0);
    // Assigning from a set that is not prepared changes nothing.
    KMASS_Random unprepared(&item);
    item.m_RandomSet.Assign(unprepared);
    // The unprepared set has no sockets to give. Had Assign copied it, socket 0 would now be null.
    EXPECT_NE(item.m_RandomSet.GetSocket(0), nullptr);
}

TEST_F(ItemSet, SuiteSocketsNeedTheirPiecesWornAndTheIndexListsThePieces) {
    // Suite 7 exists in the test bank and suite 8 does not. The fatal checks come first because
    // the entry, its Info and part 1 are all dereferenced below.
    const KSuiteEntry* suite = Bank().FindGoldSuite(7);
    ASSERT_NE(suite, nullptr);
    ASSERT_NE(suite->Info, nullptr);
    ASSERT_EQ(suite->Parts.count(1), 1u);  // the armour part
    EXPECT_EQ(suite->Parts.at(1).at(0), (KITEM_INDEX{3, 3, 1, 1}));
    EXPECT_EQ(Bank().FindGoldSuite(8), nullptr);
    KMASS_Suite set(suite->Info, 1);
    set.Prepare();
    // The suite's socket 0 needs two worn pieces. SetWornCount only records the number, and
    // UpdateActiveFor applies it, so each change here is followed by an update.
    set.SetWornCount(1);
    set.UpdateActiveFor(1, 0);
    EXPECT_EQ(set.IsActive(0), 0);
    set.SetWornCount(2);
    set.UpdateActiveFor(1, 0);
    EXPECT_EQ(set.IsActive(0), 1);
    // The worn count is still 2, but with player 0 there is no holder and the socket goes
    // inactive.
    set.UpdateActiveFor(0, 0);
    EXPECT_EQ(set.IsActive(0), 0);
}

TEST_F(ItemSet, ExpiryListsKeepEachKindEarliestFirstAndRefileOnUpdate) {
    KItem& a = Sword(1);
    KItem& b = Sword(2);
    KItem& c = Sword(3);
    KItemExpiryList list;
    // Update also files an item that is not yet in the list, whereas Add refuses one that is
    // already there.
    list.Update(c, 0, 500);
    list.Update(a, 0, 0xFFFFFFF0u);  // unsigned: the latest
    list.Update(b, 0, 500);
    EXPECT_EQ(list.Add(b), 0);
    using Entry = std::pair<uint32_t, int>;
    // Entries sort by expiry value and then by pool index. Both b and c expire at 500, and b comes
    // first through its lower index although c was filed earlier. Read as signed, 0xFFFFFFF0 would
    // be -16 and put a at the front.
    const std::vector<Entry> expect = {{500u, b.GetIndex()}, {500u, c.GetIndex()}, {0xFFFFFFF0u, a.GetIndex()}};
    EXPECT_EQ(std::vector<Entry>(list.Items(0).begin(), list.Items(0).end()), expect);
    // Moving a to kind 2 must also take it out of kind 0, which drops from three entries to two.
    EXPECT_EQ(list.Update(a, 2, 226123118u), 1);
    EXPECT_EQ(list.Items(0).size(), 2u);
    EXPECT_EQ(list.Items(2).size(), 1u);
    // A result of 0 does not mean nothing happened: b has already left its old list, so kind 0
    // shrinks to one entry.
    EXPECT_EQ(list.Update(b, 3, 7), 0);  // kind 3 is not kept
    EXPECT_EQ(list.Items(0).size(), 1u);
    EXPECT_TRUE(list.Items(3).empty());
    list.Clear();
    EXPECT_TRUE(list.Items(2).empty());
}

}  // namespace
}  // namespace itemtest

// What the windows see of an item: tooltips byte for byte (TCVN3 text with
// colour markup), the sell line, dates, link values and link text in both
// directions, refused links, and the icon's sprite names.
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "core/IInlineCtrlData.h"
#include "core/modules/IItemModule.h"
#include "item/KItemCD.h"
#include "item/KItemLink.h"
#include "item/KPlayerItems.h"
#include "item_world.h"
#include "map/KSubWorldSet.h"

namespace itemtest {
namespace {

// The windows' link record as far as the world uses it, with the order in
// which slots were written.
struct LinkRecord : IInlineCtrlData {
    // Starts at zero, so a slot that was not written reads 0; the write order tells such a slot
    // from one written as 0.
    int32_t values[kItemLinkValues] = {};
    std::vector<int> order;
    int Parse(const char*, int) override { return 0; }
    int ToTag(char*, int) override { return 0; }
    // An index out of range reads as 0 rather than failing.
    int GetValue(int i) override { return i >= 0 && i < kItemLinkValues ? values[i] : 0; }
    int SetValue(int i, int v) override {
        // A refused write returns 0 and leaves no trace in the order list.
        if (i < 0 || i >= kItemLinkValues) return 0;
        values[i] = v;
        order.push_back(i);
        return 1;
    }
    // A fixed number that no real sum is behind: finding it in slot 42 proves that the writer
    // asked the record for its check value.
    int ComputeCheck() override { return 4242; }
    int GetType() override { return 0; }
};

// Refuses requirement type 9 and meets the others. The sword's requirement has type 5 and prints
// white; the ring's first has type 9 and prints red.
struct Wearer : IItemModule {
    int MeetsRequirement(int type, int) override { return type != 9; }
};

using ItemText = ItemWorld;

std::string Tip(const KItem& item) {
    std::string text;
    item.BuildTooltip(text, 0, nullptr, 0);
    return text;
}

TEST_F(ItemText, ASwordsTooltipByteForByte) {
    Wearer wearer;  // meets the sword's level
    // The wearer is declared before the override and so is destroyed after it, which keeps the
    // pointer valid for as long as the override holds it.
    ScopedOverride<IItemModule*> items(g_Modules.items, &wearer);
    // The seed fixes the rolls, so the text below can hold exact numbers: durability 174 from
    // 100..300, damage 12 from 10..20 and accuracy 27 from 10..30. Another seed needs new numbers.
    const KItem& sword = Sword(12345);
    // A hex escape takes in every hex digit that follows it, so the literal is split wherever a
    // letter such as c, b or a comes next: "\xDE""ch" is the byte DE and then "ch". Joining the
    // pieces would change the bytes.
    EXPECT_EQ(Tip(sword),
              "<c=white>Thanh ki\xD5m\n"
              "<c=green>Giao d\xDE""ch<c> <c=green>B\xB8n ti\xD6m<c> <c=green>V\xF8t b\xE1 <c>\n\n"
              "S\xB8t th\xAD\xACng: 12<c>\n"
              "\xA7\xE9 b\xD2n: 174/174\n"
              "<c=White>Y\xAAu c\xC7u c\xCA""p: 10<c>\n"
              "Thu\xE9""c t\xDDnh: V\xF2 kh\xDD ng\xBEn\n"
              "<c=Blue>Ch\xDDnh x\xB8""c: +27<c>\n"
              "\nTr\xE4ng l\xAD\xEEng: 3\n"
              "\n<c=yellow>C\xABng l\xF9""c trang b\xDE: 50<c>\n");
    std::string sell;
    sword.AppendSellPrice(sell);
    // 500 is half of the Price of 1000 in the sword's row.
    EXPECT_EQ(sell, "<c=white>Gi\xB8 b\xB8n: 500 b\xB9""c<c><c>");
    std::string name;
    sword.AppendColoredName(name);
    EXPECT_EQ(name, "<c=>Ki\xD5m <c>");
}

// A worn sword's tip tells what is left of its durability against its
// maximum (174 for this sword), down to the last point; at 0 it is broken,
// and a sword that cannot wear says so.  The rest of the tip is unchanged.
TEST_F(ItemText, AWornSwordsTipShowsTheDurabilityLeftOfItsMaximum) {
    Wearer wearer;
    ScopedOverride<IItemModule*> items(g_Modules.items, &wearer);
    KItem& sword = Sword(12345);
    // The literals below contain 174, so a different maximum stops the test here instead of
    // failing in each case.
    ASSERT_EQ(sword.GetMaxDurability(), 174);
    const std::string fresh = Tip(sword);
    // The line breaks at both ends make the search match the whole durability line.
    const std::string freshLine = "\n\xA7\xE9 b\xD2n: 174/174\n";
    // Must hold before the loop: std::string::replace throws std::out_of_range when it is given
    // npos as its position.
    ASSERT_NE(fresh.find(freshLine), std::string::npos);
    struct Case {
        int durability;
        const char* line;
    };
    for (const Case& c : {Case{173, "\xA7\xE9 b\xD2n: 173/174"}, Case{87, "\xA7\xE9 b\xD2n: 87/174"},
                          Case{1, "\xA7\xE9 b\xD2n: 1/174"}, Case{0, "<c=red>Trang b\xDE \xAE\xB7 b\xDE h\xE1ng<c>"},
                          Case{-1, "<c=yellow>Kh\xABng th\xD3 m\xB5i m\xDFn<c>"}}) {
        sword.SetDurability(c.durability);
        // Each case starts from the fresh tip again, because the replacement removes the line it
        // looks for.
        std::string expected = fresh;
        expected.replace(expected.find(freshLine), freshLine.size(), std::string("\n") + c.line + "\n");
        EXPECT_EQ(Tip(sword), expected) << c.durability;
    }
}

TEST_F(ItemText, ALockedBoundRingsTooltipByteForByte) {
    Wearer wearer;
    ScopedOverride<IItemModule*> items(g_Modules.items, &wearer);
    const int index = g_ItemSet.Add(1, 4, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    ASSERT_GT(index, 0);
    KItem& ring = g_Item[index];
    // Locked with an unlock time of 0. Together with the bound flag this turns the trade, sell and
    // discard words gray; on the sword they are green.
    ring.SetLock(1, 0);
    ring.SetBound(1);
    ring.SetExtTip("Qu\xB5 t\xAAng");
    // Requirement type 9 is refused by the wearer and prints red with its value 25, while type 8
    // is met and prints white. The extra tip set above comes last, after an empty line. The ring's
    // durability of 50 has no line here.
    EXPECT_EQ(Tip(ring),
              "<c=Green>V\xCBt ph\xC8m \xAE\xB7 \xAE\xAD\xEE""c kh\xE3""a b\xB6o hi\xD3m\n"
              "<c=white>Nh\xDEn b\xB9""c\n"
              "<c=gray>Giao d\xDE""ch<c> <c=gray>B\xB8n ti\xD6m<c> <c=gray>V\xF8t b\xE1 <c>\n\n"
              "<c=Red>Y\xAAu c\xC7u s\xF8""c m\xB9nh: 25<c>\n"
              "<c=White>Y\xAAu c\xC7u gi\xEDi t\xDDnh: N\xF7 <c>\n"
              "\nQu\xB5 t\xAAng\n");
    std::string sell;
    ring.AppendSellPrice(sell);
    // The ring is locked, bound and marked Valuable in its row all at once, so this line does not
    // tell which of the three stops the sale.
    EXPECT_EQ(sell, "<c=red>Kh\xABng b\xB8n \xAE\xAD\xEE""c<c>");
}

TEST_F(ItemText, APotionStacksTooltipWithExpiryValidityAndStallPrice) {
    const int index = g_ItemSet.Add(6, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    ASSERT_GT(index, 0);
    KItem& potion = g_Item[index];
    // The weight line counts the whole stack: 5 potions of ItemWeight 3 give the 15 below.
    potion.SetStackCount(5);
    potion.m_ExpiryKind = 2;
    // Kind 2 packs the date into decimal digits after a leading 2: 2|26|12|31|18 is year 26, month
    // 12, day 31, hour 18, shown as 18:00 31-12-2026.
    potion.m_ExpiryValue = 226123118u;
    // The validity in days has a line of its own and is shown beside the expiry date, not instead
    // of it.
    potion.m_ValidDays = 7;
    // The price is split at 10000: 25000 prints as 2 of the larger unit and 5000 of the smaller.
    potion.m_StallPrice = 25000;
    EXPECT_EQ(Tip(potion),
              "<c=white>H\xE5i m\xB8u\n"
              "<c=green>Giao d\xDE""ch<c> <c=green>B\xB8n ti\xD6m<c> <c=green>V\xF8t b\xE1 <c>\n\n"
              "\nTr\xE4ng l\xAD\xEEng: 15\n"
              "\n<c=fire>H\xB9n s\xF6 d\xF4ng: 18:00 31-12-2026<c>\n"
              "\n<c=fire>Th\xEAi h\xB9n: 7 ng\xB5y<c>\n"
              "\nGi\xB8: <c=yel>2 v\xB9n 5000 b\xB9""c<c>\n");
}

TEST_F(ItemText, RandomEnhanceAndUpgradeLinesShowTheirState) {
    // The array holds pairs of attribute id and level; the pairs not given are zero.
    const int32_t keys[12] = {Id("colddamage_v"), 1, Id("lightingdamage_v"), 10};
    // One byte for each attribute. 255 is the highest roll and gives lightingdamage_v, with its
    // range 1..4, the 4 that earns the mark below.
    const uint8_t rolls[6] = {10, 255};
    const int index = g_ItemSet.Add(1, 1, 1, 10, 0, 3, 2, 0, keys, rolls, 1, 12345, -2, nullptr);
    ASSERT_GT(index, 0);
    const std::string tip = Tip(g_Item[index]);
    // The second attribute rolled its level-10 maximum: marked.
    EXPECT_NE(tip.find("<c=Blue>B\xB9ng s\xB8t: 3 <c>\n<pic=139><c=Blue>L\xF4i s\xB8t: 4 <c>\n"), std::string::npos)
        << tip;
    // The line opens with the Desc text of the first upgrade row for EnhId 2, followed by the
    // enhancement count 3 passed to Add.
    EXPECT_NE(tip.find("<c=cyan>C\xEDi 3 l\xC7n<c>\n"), std::string::npos) << tip;
    std::string sell;
    g_Item[index].AppendSellPrice(sell);
    EXPECT_EQ(sell, "<c=red>Kh\xABng b\xB8n \xAE\xAD\xEE""c<c>");  // enhanced
}

TEST_F(ItemText, DatesOfEachExpiryKind) {
    std::string date;
    EXPECT_EQ(KItem::FormatTime(2, 226123118u, date), 1);
    EXPECT_EQ(date, "18:00 31-12-2026");
    // 199999999 lacks the leading 2 that kind 2 needs. The call returns 0 and also empties the
    // string, which still held the date from the call before.
    EXPECT_EQ(KItem::FormatTime(2, 199999999u, date), 0);
    EXPECT_EQ(date, "");
    EXPECT_EQ(KItem::FormatTime(0, 0, date), 0);
    // Kind 1 counts as formatted and returns 1, yet the text is all zeros and its year has two
    // digits.
    EXPECT_EQ(KItem::FormatTime(1, 5, date), 1);
    EXPECT_EQ(date, "00:00 00-00-00");
    // Kind 0 takes a plain count of seconds, here 365 days. The check covers the length alone: 16
    // characters, as in "18:00 31-12-2026".
    EXPECT_EQ(KItem::FormatTime(0, 86400u * 365, date), 1);
    EXPECT_EQ(date.size(), 16u);
}

TEST_F(ItemText, LinkTextRoundTripsThroughTheParserAndTheBuild) {
    const int32_t keys[12] = {Id("colddamage_v"), 1, Id("firedamage_v"), 1};
    const uint8_t rolls[6] = {200, 3};
    const uint8_t fixed[5] = {50, 0, 0, 0, 9};
    // The enhancement argument packs two numbers: 3 in the low six bits and 1 above them, 3 + 64 =
    // 67, which the link text shows. The seed has its top bit set, so a signed conversion on the
    // way would show, and 90 is a durability below the maximum.
    const int index = g_ItemSet.Add(1, 1, 1, 10, 2, 3 | 1 << 6, 2, 9, keys, rolls, 1, 0xF0000001u, 90, fixed);
    ASSERT_GT(index, 0);
    KItem& item = g_Item[index];
    item.SetLock(1, 99);
    item.m_ExpiryKind = 0;
    // Above the signed 32-bit range, so it tests that the text writes it unsigned, as 4294967280.
    item.m_ExpiryValue = 0xFFFFFFF0u;
    std::string link;
    item.ToLinkText(link);
    // rfind with position 0 tests for a prefix. The seed 0xF0000001 appears unsigned as
    // 4026531841, followed later by the durability 90.
    EXPECT_EQ(link.rfind("<itemex=0,1,1,1,10,2,67,2,9,1,4026531841,1,90,102,0,", 0), 0u) << link;
    // The 9 is the last of the fixed bytes. The zeros after it take the places of the flags,
    // unlock time and expiry kind, although the item is locked until 99.
    EXPECT_NE(link.find(",9,0,0,0,4294967280,"), std::string::npos) << link;
    // 42 commas separate 43 values, the number the parser insists on.
    EXPECT_EQ(std::count(link.begin(), link.end(), ','), 42);

    int32_t values[kItemLinkValues];
    ASSERT_TRUE(g_ParseItemLinkText(link.data(), link.size(), values));
    // The last value is the check a reader computes: CRC-32 of the other
    // values written back signed, as a signed number modulo the shared value.
    std::string body = "<itemex=";
    // The check is made over signed numbers, so the seed enters it as -268435455 although the link
    // shows 4026531841. Using the link's own digits would give another sum.
    for (int i = 0; i < kItemLinkValues - 1; ++i) body += (i ? "," : "") + std::to_string(values[i]);
    body += ">";
    const auto crc = static_cast<int32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    EXPECT_EQ(values[kItemLinkValues - 1], crc % kLinkCheckModulus) << link;
    // Keeps the comparison above from passing merely because both sides are 0.
    EXPECT_NE(values[kItemLinkValues - 1], 0) << link;
    KItem rebuilt;
    // The call returns the index of a pool item and also fills the caller's object. The pool item
    // has to be removed by the caller; the filled object is still used afterwards.
    const int pool = g_BuildItemFromValues(values, &rebuilt);
    ASSERT_GT(pool, 0);
    g_ItemSet.Remove(pool);
    EXPECT_EQ(rebuilt.m_Locked, 0);  // a link carries no lock
    EXPECT_EQ(rebuilt.m_Durability, 90);
    EXPECT_EQ(rebuilt.m_ExpiryValue, 0xFFFFFFF0u);
    EXPECT_EQ(rebuilt.m_RandomSeed, 0xF0000001u);
    EXPECT_EQ(rebuilt.GetMagicAttribValue(0), item.GetMagicAttribValue(0));
    // Index 5 is the sword's BasicProp6, the accuracy, which must come out of the link with the
    // value it had in the original.
    EXPECT_EQ(rebuilt.m_BaseAttrib[5].nValue[0], item.m_BaseAttrib[5].nValue[0]);
    item.SetLock(0, 0);
    std::string again;
    rebuilt.ToLinkText(again);
    // The rebuilt item gives the same text again, check value included, so no value the link
    // carries was lost or changed.
    EXPECT_EQ(again, link);

    // The windows' record: slots 1..41 and the record's own check value;
    // the unlock time before the flags, only for a locked item.
    LinkRecord record;
    item.SetLock(1, 99);
    item.SetBound(1);
    item.WriteFields(record);
    // Slots are signed 32-bit numbers, so the seed keeps its bits and reads as negative.
    EXPECT_EQ(record.values[10], static_cast<int32_t>(0xF0000001u));
    // The lock and the bound mark each set one bit of the flags: 1 + 2 = 3.
    EXPECT_EQ(record.values[38], 3);
    EXPECT_EQ(record.values[39], 99);
    EXPECT_EQ(record.values[42], 4242);
    const auto at39 = std::find(record.order.begin(), record.order.end(), 39);
    const auto at38 = std::find(record.order.begin(), record.order.end(), 38);
    // find gives the first write of each slot. Were slot 39 never written, at39 would be the end
    // and the comparison would fail.
    EXPECT_LT(at39, at38);
    KItem fromRecord;
    const int recordPool = g_BuildItemFromFields(record, &fromRecord);
    ASSERT_GT(recordPool, 0);
    // Unlike the link text, the record carries the lock, its time and the bound mark over to the
    // new item.
    EXPECT_EQ(fromRecord.m_Locked, 1);
    EXPECT_EQ(fromRecord.m_UnlockTime, 99);
    EXPECT_EQ(fromRecord.m_Bound, 1);
    LinkRecord unlocked;
    item.SetLock(0, 0);
    item.WriteFields(unlocked);
    // Slot 39 must not be written at all for an unlocked item. Its value alone could not show
    // this, since an untouched slot reads 0 as well.
    EXPECT_EQ(std::count(unlocked.order.begin(), unlocked.order.end(), 39), 0);

    // The same values written signed, as the windows' record writes its tag.
    std::string signedTag = "<itemex=";
    for (int i = 0; i < kItemLinkValues; ++i) signedTag += (i ? "," : "") + std::to_string(values[i]);
    signedTag += ">";
    int32_t fromSigned[kItemLinkValues];
    // The parser takes the seed both as 4026531841 and as -268435455 and stores the same 32 bits,
    // so both spellings end in equal arrays.
    ASSERT_TRUE(g_ParseItemLinkText(signedTag.data(), signedTag.size(), fromSigned));
    EXPECT_TRUE(std::equal(values, values + kItemLinkValues, fromSigned));
}

TEST_F(ItemText, MalformedOrOutOfRangeLinksAreRefused) {
    std::string good;
    Sword(5).ToLinkText(good);
    int32_t values[kItemLinkValues];
    ASSERT_TRUE(g_ParseItemLinkText(good.data(), good.size(), values));
    // Replaces value i of the good link.
    auto with = [&](int i, const std::string& v) {
        // The other values, the check value among them, stay as in the good link. As the link with
        // 80 below is accepted, the refusals come from the replaced value and not from the check.
        std::string out = "<itemex=";
        for (int k = 0; k < kItemLinkValues; ++k)
            out += (k ? "," : "") + (k == i ? v : std::to_string(values[k]));
        return out + ">";
    };
    // Each entry breaks one rule: the frame, the number of values, the spelling of a number, its
    // size or its slot's range. substr(8) drops "<itemex=". Slot 10 holds the seed and may pass
    // 2147483647, while slot 3 may not.
    const std::string refused[] = {
        "",
        good.substr(0, good.size() - 1),                      // no '>'
        good + " ",                                            // text after it
        "<item=" + good.substr(8),                             // another key
        good.substr(0, good.rfind(',')) + ">",                 // 42 values
        good.substr(0, good.size() - 1) + ",0>",               // 44 values
        with(4, " 10"), with(4, "+10"), with(4, "1 0"), with(4, ""), with(4, "1x"),
        with(4, "00000000010"),                                 // eleven digits
        with(3, "2147483648"), with(10, "4294967296"), with(10, "-2147483649"),
        with(0, "1"),                                           // slot 0 is 0
        with(1, "0"), with(1, "256"), with(4, "0"), with(5, "6"), with(5, "-1"),
        with(6, "17"), with(6, "256"), with(7, "1024"), with(12, "1024"), with(12, "-2"),
        with(27, "256"), with(33, "101"), with(38, "4"), with(40, "8"), with(14, "2"),
    };
    for (const std::string& link : refused) {
        int32_t out[kItemLinkValues];
        EXPECT_FALSE(g_ParseItemLinkText(link.data(), link.size(), out)) << link;
    }
    // 80 is 16 + 64: the low six bits hold 16, which is allowed, while the 17 in the list above is
    // one too many. Both temporaries hold equal text and live until the end of the call.
    EXPECT_TRUE(g_ParseItemLinkText(with(6, "80").data(), with(6, "80").size(), values));
    EXPECT_FALSE(g_ParseItemLinkText(nullptr, 10, values));
    // A kind without a row passes the ranges but builds nothing.
    ASSERT_TRUE(g_ParseItemLinkText(with(3, "9").data(), with(3, "9").size(), values));
    KItem item;
    // No melee row has ParticularType 9, so the build returns 0.
    EXPECT_EQ(g_BuildItemFromValues(values, &item), 0);
    // Just the sword from the start is left, so the failed build keeps no pool item.
    EXPECT_EQ(g_ItemSet.UsedCount(), 1);
}

TEST_F(ItemText, SpriteNamesAndTheirFallback) {
    LendRepresentShell();
    for (const char* known : {"helm_big_female.spr", "ring.spr", "garmor_small_male.spr"})
        represent.images[known] = KImageInfo{};
    const int helm = g_ItemSet.Add(1, 8, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    const int ring = g_ItemSet.Add(1, 4, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    const int armour = g_ItemSet.Add(3, 3, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    // An index of 0 means that Add failed, and a single 0 makes the product 0.
    ASSERT_GT(helm * ring * armour, 0);
    struct Case {
        int index, female, big;
        const char* expect;
    } cases[] = {
        {helm, 1, 1, "helm_big_female.spr"}, {helm, 0, 1, "helm_big_male.spr"}, {helm, 0, 0, ""},
        {ring, 1, 1, "ring.spr"},            {armour, 1, 0, ""},                {armour, 0, 0, "garmor_small_male.spr"},
    };
    // With the ring, the sized name is unknown but "ring.spr" is known, so the plain name is used.
    // The big male helm has neither picture and still gets its sized name, while a small one
    // without a picture gets an empty string.
    for (const Case& c : cases) {
        std::string name;
        // Returns 1 even when the name comes out empty: the result tells that there is an item,
        // not that a picture was found.
        EXPECT_EQ(g_Item[c.index].GetSpriteName(name, c.female, c.big), 1);
        EXPECT_EQ(name, c.expect) << c.index << c.female << c.big;
    }
    EXPECT_EQ(g_Item[helm].GetPictureKind(), 0);
    EXPECT_EQ(g_Item[armour].GetPictureKind(), 4);
    EXPECT_EQ(g_Item[helm].m_Image.Alpha, 255);
    EXPECT_STREQ(g_Item[helm].m_Image.Name, "helm.spr");
    // An item that was never built returns 0, and the old text "x" is cleared rather than kept.
    KItem none;
    std::string name = "x";
    EXPECT_EQ(none.GetSpriteName(name, 0, 1), 0);
    EXPECT_EQ(name, "");
}

TEST_F(ItemText, IconsDrawWithTheirEnhanceLevelOrCount) {
    LendRepresentShell();
    KImageInfo info{};
    // This size decides the numbers below: centred on (100, 200), the picture starts at 100 - 14 =
    // 86 and 200 - 28 = 172.
    info.width = 28;
    info.height = 56;
    represent.images["sword.spr"] = info;
    represent.images["potion.spr"] = info;
    KItem& sword = Sword(1, nullptr, nullptr, 7);
    KItemPaintOptions options;
    options.Centred = 1;
    options.Alpha = 100;
    sword.Paint(100, 200, &options);
    ASSERT_EQ(represent.batches.size(), 1u);
    const KDrawImage image = represent.batches[0].Record<KDrawImage>(0);
    EXPECT_STREQ(image.name, "sword.spr");
    EXPECT_EQ(image.x, 86);
    EXPECT_EQ(image.y, 172);
    EXPECT_EQ(image.alpha, 100);
    auto texts = represent.CallsOf("DrawPlainText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "#7");
    // The level is placed from the picture's right edge: 86 + 28 = 114, less 12 and 2, gives x =
    // 100.
    EXPECT_EQ(texts[0].args[2], 86 + 28 - 12 - 2);

    const int index = g_ItemSet.Add(6, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    g_Item[index].SetStackCount(4);
    // Both lists grow with each Paint, so they are emptied to let the counts below cover the
    // potion alone.
    represent.calls.clear();
    represent.batches.clear();
    KItemPaintOptions stack;
    stack.ShowStack = 1;
    g_Item[index].Paint(10, 20, &stack);
    texts = represent.CallsOf("DrawPlainText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "4");
    EXPECT_EQ(texts[0].args[4], 0xFFFFB5);
    // None of the kind in the bags: the icon is darkened.
    KItemPaintOptions kind;
    kind.ShowKindCount = 1;
    g_Item[index].Paint(10, 20, &kind);
    // One batch comes from the stack drawing and two from this one: the icon and then the dark
    // rectangle over it, whose right edge is 10 + 28 = 38. The potion lies in the item pool but
    // not in the bags, so its count is 0.
    ASSERT_EQ(represent.batches.size(), 3u);
    EXPECT_EQ(represent.batches[2].kind, DRAW_KIND_ALPHA_RECTS);
    EXPECT_EQ(represent.batches[2].Record<KDrawAlphaRect>(0).x2, 38);
    // An unknown picture draws nothing.
    represent.images.clear();
    represent.batches.clear();
    g_Item[index].Paint(10, 20, &kind);
    EXPECT_TRUE(represent.batches.empty());
}

// The bag's and the shop's cells ask the world to draw an item by its kind
// and index: the item's own picture, centred in the cell, with its new-item
// box and cool-down overlay.
TEST_F(ItemText, ObjectCellsDrawTheItemsPictureCentredWithItsMarks) {
    LendRepresentShell();
    KImageInfo info{};
    info.width = 28;
    info.height = 56;
    info.frames = 10;
    represent.images["sword.spr"] = info;
    represent.images["\\spr\\effect\\itembox_newitem.spr"] = info;
    represent.images["\\image\\icon\\other\\cd_36x36.spr"] = info;
    KItem& sword = Sword(3);
    // One cell by three, at 26 pixels a cell, is the 26 x 78 area used below. The case without a
    // size depends on these two fields.
    sword.m_Width = 1;
    sword.m_Height = 3;
    const KItemPaintOptions cell{.Centred = 1, .ShowStack = 1, .CoolDown = 1};
    // The style holds a pointer to the options, so they must live as long as it is used.
    const KObjectIconStyle record{.item = &cell};
    struct Case {
        int kind, x, y, w, h, left, top;
    };
    // In the first case the area's centre is 40 + 13 = 53 and 60 + 39 = 99, and half the picture,
    // 14 and 28, is taken off. Without a size the picture's centre lies half the item's area up
    // and left of the point: 100 - 13 = 87 and 100 - 39 = 61.
    for (const Case& c : {Case{5, 40, 60, 26, 78, 53 - 14, 99 - 28}, Case{12, 0, 0, 26, 78, 13 - 14, 39 - 28},
                          // No size: around the point, by the item's cells.
                          Case{5, 100, 100, 0, 0, 87 - 14, 61 - 28}}) {
        represent.batches.clear();
        Shell()->DrawObjectIcon(c.kind, sword.GetIndex(), c.x, c.y, c.w, c.h, record);
        ASSERT_EQ(represent.batches.size(), 1u) << c.kind;
        const KDrawImage image = represent.batches[0].Record<KDrawImage>(0);
        EXPECT_STREQ(image.name, "sword.spr");
        EXPECT_EQ(image.x, c.left) << c.kind << " " << c.w;
        EXPECT_EQ(image.y, c.top) << c.kind << " " << c.w;
    }
    // Other kinds, an index outside the pool or no options (whatever the
    // placement of plain icons says) draw nothing.
    represent.batches.clear();
    Shell()->DrawObjectIcon(2, sword.GetIndex(), 0, 0, 26, 78, record);
    // MAX_ITEM_COUNT is one past the last index.
    Shell()->DrawObjectIcon(5, MAX_ITEM_COUNT, 0, 0, 26, 78, record);
    for (KIconPlacement placement : {KIconPlacement::None, KIconPlacement::AtPoint, KIconPlacement::Centred})
        for (int kind : {5, 12}) Shell()->DrawObjectIcon(kind, sword.GetIndex(), 0, 0, 26, 78, {placement});
    EXPECT_TRUE(represent.batches.empty());

    // A new item shows its box over the icon; a cooling item its overlay.
    sword.SetNewMark(1);
    sword.m_CDType = 3;
    // Cool-down type 3 lasts 20 pulses.
    g_ItemCDTypes.Set(3, 20);
    g_PlayerItems.CoolDowns().ClearAll();
    g_PlayerItems.CoolDowns().Start(3);
    // Moved after Start, so that 5 of the 20 pulses have passed when the cell is drawn. The count
    // is put back right after the drawing, as it is global and later tests read it too.
    g_SubWorldSet.m_nPulseCount += 5;
    Shell()->DrawObjectIcon(5, sword.GetIndex(), 40, 60, 26, 78, record);
    g_SubWorldSet.m_nPulseCount -= 5;
    g_PlayerItems.CoolDowns().Forget();
    g_ItemCDTypes.Clear();
    // The order of the batches is the order of drawing: icon, new-item box, cool-down overlay.
    ASSERT_EQ(represent.batches.size(), 3u);
    const KDrawImage box = represent.batches[1].Record<KDrawImage>(0);
    EXPECT_STREQ(box.name, "\\spr\\effect\\itembox_newitem.spr");
    // The box is centred on the cell like the icon but with a fixed half size of 16, not half of
    // the 28 x 56 in its image record.
    EXPECT_EQ(box.x, 53 - 16);
    EXPECT_EQ(box.y, 99 - 16);
    const KDrawImage overlay = represent.batches[2].Record<KDrawImage>(0);
    EXPECT_STREQ(overlay.name, "\\image\\icon\\other\\cd_36x36.spr");
    // 5 of 20 pulses over 10 frames is 2.5, which integer division cuts to frame 2.
    EXPECT_EQ(overlay.frame, 5 * 10 / 20);
}

TEST_F(ItemText, TheWindowsQueriesNameAndDescribeItems) {
    KItem& sword = Sword(5);
    KUiObjectDesc desc{UOD_ITEM, sword.GetIndex(), 0, 0, 1, 1, 0};
    char name[128] = {};
    EXPECT_EQ(CoreQuery::ItemName(*Shell(), &desc, name), 1);
    // The name comes without the colour markup that the tip record's name has.
    EXPECT_STREQ(name, "Ki\xD5m");
    LinkRecord record;
    // Fills the record from the pool item; the queries below then work from the record alone and
    // build the item again from it.
    EXPECT_EQ(CoreQuery::ItemFields(*Shell(), &desc, static_cast<IInlineCtrlData*>(&record)),
              1);
    EXPECT_EQ(record.values[1], 1);
    // The query writes through an untyped pointer, so these fields must keep their order and
    // sizes.
    struct {
        char name[64];
        int32_t color;
    } info{};
    EXPECT_EQ(CoreQuery::ItemLinkInfo(*Shell(), static_cast<IInlineCtrlData*>(&record), &info),
              1);
    EXPECT_STREQ(info.name, "Ki\xD5m");
    EXPECT_EQ(g_ItemSet.UsedCount(), 1);  // the described item was freed again
    record.values[5] = 9;                 // series out of range: nothing named
    // Cleared first, so that the name left by the successful call cannot be taken for a new
    // answer.
    info.name[0] = 0;
    EXPECT_EQ(CoreQuery::ItemLinkInfo(*Shell(), static_cast<IInlineCtrlData*>(&record), &info),
              0);
    EXPECT_STREQ(info.name, "");
    // The tip of a described item: name, text with the compare hint, pictures.
    record.values[5] = 0;
    auto tip = std::make_unique<KItemTipRecord>();
    // Filled with a non-zero byte, so the string comparisons below hold only if the query itself
    // ends every string they read.
    std::memset(tip.get(), 'x', sizeof *tip);
    EXPECT_EQ(CoreQuery::ItemCompareHint(*Shell(), static_cast<IInlineCtrlData*>(&record), tip.get()),
              1);
    EXPECT_STREQ(tip->Name, "<c=>Ki\xD5m <c>");
    const std::string text = tip->Tip;
    EXPECT_EQ(text.rfind("<c=white>Thanh ki\xD5m\n", 0), 0u) << text;
    const std::string hint = "\nNh\xCAn <c=green>Ctrl+D<c> c\xE3 th\xD3 m\xEB/\xAE\xE3ng so s\xB8nh trang b\xDE.\n";
    ASSERT_GT(text.size(), hint.size());
    EXPECT_EQ(text.substr(text.size() - hint.size()), hint);
    // No picture is known in this test, so the fallback shows: the big name is given unconfirmed
    // and the small one is empty.
    EXPECT_STREQ(tip->BigPicture, "sword_big_male.spr");
    EXPECT_STREQ(tip->SmallPicture, "");
    EXPECT_EQ(tip->PictureKind, 3);
    EXPECT_EQ(tip->EnhanceLevel, 0);
    EXPECT_EQ(g_ItemSet.UsedCount(), 1);
    // The same item as the one worn: under the current-equipment line, no hint.
    EXPECT_EQ(CoreQuery::ItemCurrentEquipText(*Shell(), static_cast<IInlineCtrlData*>(&record), tip.get()),
              1);
    const std::string worn = tip->Tip;
    // The current-equipment heading comes first, and the usual tip follows it unchanged in its
    // opening line.
    EXPECT_EQ(worn.rfind("\n<c=green>Trang b\xDE hi\xD6n t\xB9i<c>\n<c=white>Thanh ki\xD5m\n", 0), 0u) << worn;
    EXPECT_EQ(worn.find("Ctrl+D"), std::string::npos);
    EXPECT_EQ(g_ItemSet.UsedCount(), 1);
    // No item was placed at this index, so the name query returns 0.
    desc.nIndex = 3999;
    EXPECT_EQ(CoreQuery::ItemName(*Shell(), &desc, name), 0);
}

}  // namespace
}  // namespace itemtest

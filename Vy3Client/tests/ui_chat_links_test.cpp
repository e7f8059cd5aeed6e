// Chat link records: parsing tag contents that arrive from other players,
// labels, tags written back, the item check value and the click operations.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>

#include "core/IInlineCtrlData.h"
#include "support/widgets_world_shell.h"
#include "ui/KChatLinks.h"

namespace {

// Checks the chat link records for characters, positions and items in both directions: tag content
// is parsed into a record, shown as a bracketed label and written back as a tag. Positions and
// items are named by the world library, so those tests build a WidgetsWorldShell and set its
// answers before they parse. The small helpers pass text with an explicit length, cut a written
// tag down to what Parse takes, and build an item whose check value agrees with its other values.
// The last test follows clicks to the requests the world library receives.
int ParseChar(KCharLinkData& link, const std::string& content) {
    return link.Parse(content.data(), static_cast<int>(content.size()));
}
int ParsePos(KPosLinkData& link, const std::string& content) {
    return link.Parse(content.data(), static_cast<int>(content.size()));
}

// The content of a tag written by ToTag (between the key and the '>').
std::string Content(const char* tag) {
    std::string t(tag);
    // Skips up to the '=' and leaves out the closing '>': in "<pos=3,1>" the '=' is at 4 of 9
    // bytes, so 9 - 4 - 2 = 3 bytes remain, "3,1".
    return t.substr(t.find('=') + 1, t.size() - t.find('=') - 2);
}

KInlineEquipData ValidItem() {
    KInlineEquipData data;
    // Gives -30 to 257, all different and of both signs, so a lost, swapped or unsigned field
    // would show.
    for (int i = 0; i < 42; ++i) data.SetValue(i, i * 7 - 30);
    // Has to come last, because the check value is computed from the 42 values before it.
    data.SetValue(42, data.ComputeCheck());
    return data;
}

}  // namespace

// The length ends a field, not a terminator: "123" with length 2 gives 12. Values keep their low
// 32 bits, so 4294967297, which is 2^32 + 1, gives 1. The long run of nines must give the same as
// its first 18 digits.
TEST(UiChatLinks, FieldsAreReadAsAtoiWithinTheirLength) {
    struct Case {
        const char* text;
        size_t length;
        int32_t value;
    } cases[] = {
        {"12345", 5, 12345},   {"  -42x", 6, -42},      {"+7", 2, 7},          {"", 0, 0},
        {"abc", 3, 0},         {"123", 2, 12},           {"4294967297", 10, 1}, {"-2147483648", 11, INT32_MIN},
        {"99999999999999999999999", 23, static_cast<int32_t>(static_cast<uint32_t>(999999999999999999ULL))},
    };
    for (const Case& c : cases) EXPECT_EQ(LinkFieldToInt(c.text, c.length), c.value) << c.text;
}

TEST(UiChatLinks, CharacterContentsGiveANameAndAnId) {
    WidgetsWorldShell world;
    KCharLinkData link;
    ASSERT_EQ(ParseChar(link, "Ann,12345"), 1);
    EXPECT_STREQ(link.name, "Ann");
    EXPECT_EQ(link.id, 12345u);
    char label[64];
    ASSERT_EQ(link.GetDisplayText(label, sizeof(label)), 1);
    EXPECT_STREQ(label, "[Ann]");
    char tag[64];
    EXPECT_EQ(link.ToTag(tag, sizeof(tag)), static_cast<int>(std::strlen("<char=Ann,12345>")));
    EXPECT_STREQ(tag, "<char=Ann,12345>");
    // The tag takes just 16 characters, yet a buffer of 63 is refused: 64 is the smallest size
    // accepted.
    EXPECT_EQ(link.ToTag(tag, 63), 0);
    EXPECT_EQ(link.ToTag(nullptr, 64), 0);

    // A second comma: the id is the second field alone.
    ASSERT_EQ(ParseChar(link, "Bob,77,junk"), 1);
    EXPECT_EQ(link.id, 77u);
    // Only the low 32 bits of the id.
    ASSERT_EQ(ParseChar(link, "Cy,4294967298"), 1);
    EXPECT_EQ(link.id, 2u);
    // A long name is cut to 31 bytes, never inside a double-byte character.
    const std::string longName = std::string(30, 'n') + "\xB0\xA1" + "tail";
    ASSERT_EQ(ParseChar(link, longName + ",1"), 1);
    // The 30 letters leave one byte of the 31, but the next character needs two, so it is dropped
    // whole.
    EXPECT_EQ(std::string(link.name), std::string(30, 'n'));

    // These fail for different reasons: no comma, control bytes in the name, or too little text.
    // "ab,1234" is well formed but has 7 bytes, while the 8 bytes of ",1234567" further down do
    // parse.
    const char* refused[] = {"ab,1234", "Ann12345", "", "Ann\x02xyz,1", "A\nnn,12345", "Ann\x06\x01\x00,1"};
    for (const char* r : refused) {
        KCharLinkData bad;
        EXPECT_EQ(bad.Parse(r, static_cast<int>(std::strlen(r))), 0) << r;
    }
    EXPECT_EQ(link.Parse(nullptr, 20), 0);
    // An empty name parses but gives no label, so it never becomes a link.
    KCharLinkData empty;
    ASSERT_EQ(ParseChar(empty, ",1234567"), 1);
    EXPECT_EQ(empty.GetDisplayText(label, sizeof(label)), 0);
    // Set is stricter than Parse: it refuses the empty name outright. A long name it cuts by the
    // same rule as Parse, to 30 bytes here.
    EXPECT_EQ(empty.Set("", 3), 0);
    EXPECT_EQ(empty.Set(longName.c_str(), 9), 1);
    EXPECT_EQ(std::strlen(empty.name), 30u);
}

TEST(UiChatLinks, PositionContentsAreCheckedAndNamedByTheWorld) {
    WidgetsWorldShell world;
    world.mapNames[3] = "Town";
    KPosLinkData link;
    ASSERT_EQ(ParsePos(link, "3,1600,3200"), 1);
    char label[64];
    ASSERT_EQ(link.GetDisplayText(label, sizeof(label)), 1);
    // The label shows scaled coordinates: 1600 / 8 and 3200 / 16 are both 200. The tag below keeps
    // the raw ones.
    EXPECT_STREQ(label, "[Town:200,200]");
    EXPECT_EQ(ParsePos(link, "3,1600,3200,99,junk"), 1);
    // The third field ends at its comma, so the extra fields neither change y nor spoil the link.
    EXPECT_EQ(link.y, 3200);
    char tag[64];
    ASSERT_GT(link.ToTag(tag, sizeof(tag)), 0);
    EXPECT_STREQ(tag, "<pos=3,1600,3200>");

    // Both coordinates must lie in 1 to 31999, so 0, 32000 and -5 fail. Map 4 has no name in this
    // world, "3,16003200" lacks a field, and "3,1,2" fails though its numbers are in range.
    const char* refused[] = {"3,0,3200", "3,32000,3200", "3,1600,0", "3,1600,32000", "4,1600,3200",
                             "3,16003200", "3,1,2", "", "3,-5,3200"};
    for (const char* r : refused) {
        KPosLinkData bad;
        EXPECT_EQ(ParsePos(bad, r), 0) << r;
    }
    EXPECT_EQ(link.Set(0, 10, 10), 0);
    // The largest and the smallest coordinate still accepted.
    EXPECT_EQ(link.Set(3, 31999, 1), 1);
    EXPECT_EQ(link.Set(9, 10, 10), 0);
    {
        // No world library: nothing can be named.
        KPosLinkData lone;
        // The core pointer is shared by the whole program, so it is saved here and put back below.
        // The checks between are EXPECTs, which do not return early and skip that.
        iCoreShell* saved = App().CoreOrNull();
        App().SetCore(nullptr);
        EXPECT_EQ(ParsePos(lone, "3,1600,3200"), 0);
        // Must simply return, with neither a world library nor a parsed position.
        lone.GoTo();
        App().SetCore(saved);
    }
}

TEST(UiChatLinks, ItemContentsNeedTheirCheckValueUnlessTrusted) {
    WidgetsWorldShell world;
    world.linkedItemName = "Sword";
    world.linkedItemColor = 0x00FF8000;
    KInlineEquipData data = ValidItem();
    ASSERT_EQ(data.IsValid(), 1);
    char tag[600];
    ASSERT_GT(data.ToTag(tag, sizeof(tag)), 0);
    EXPECT_EQ(data.ToTag(tag, 63), 0);
    EXPECT_EQ(data.ToTag(tag, 80), 0);  // does not fit: nothing half written counts
    // Written once more because the refused calls may have left part of a tag in the buffer.
    ASSERT_GT(data.ToTag(tag, sizeof(tag)), 0);
    const std::string content = Content(tag);

    KItemLinkData link;
    // Success returns the item's colour and failure returns 0. The last argument is the trust
    // flag; 0 demands a matching check value.
    EXPECT_EQ(link.Parse(content.data(), static_cast<int>(content.size()), 0), 0x00FF8000);
    EXPECT_STREQ(link.name, "Sword");
    EXPECT_EQ(link.data.IsSame(data), 1);
    char label[64];
    ASSERT_EQ(link.GetDisplayText(label, sizeof(label)), 1);
    EXPECT_STREQ(label, "[Sword]");

    // A wrong check value: a link only when trusted.
    std::string forged = content.substr(0, content.rfind(',') + 1) + std::to_string(data.GetValue(42) + 1);
    KItemLinkData bad;
    EXPECT_EQ(bad.Parse(forged.data(), static_cast<int>(forged.size()), 0), 0);
    EXPECT_EQ(bad.Parse(forged.data(), static_cast<int>(forged.size()), 1), 0x00FF8000);
    // 41 commas: not a link.
    std::string short41 = content.substr(0, content.rfind(','));
    // 41 commas separate 42 fields, so the check field is absent; trust waives its value, not its
    // presence.
    EXPECT_EQ(bad.Parse(short41.data(), static_cast<int>(short41.size()), 1), 0);
    // 45 commas: the first 43 fields are read, the rest ignored.
    std::string longer = content + ",5,6,7";
    KItemLinkData extra;
    EXPECT_NE(extra.Parse(longer.data(), static_cast<int>(longer.size()), 0), 0);
    EXPECT_EQ(extra.data.IsSame(data), 1);
    // Shorter than 40 bytes, or a world library that names no item.
    const std::string tiny = std::string(41, ',');
    EXPECT_EQ(bad.Parse(tiny.data(), 39, 1), 0);
    // The same content parsed a moment ago, so the refusal comes from the missing name alone.
    world.linkedItemName.clear();
    EXPECT_EQ(extra.Parse(content.data(), static_cast<int>(content.size()), 0), 0);
}

TEST(UiChatLinks, TheCheckValueIsTheSignedCrcOfTheTagModuloTheModulus) {
    // Find values whose tag text has a CRC with its top bit set.
    KInlineEquipData data;
    // Has no upper limit; it ends at the first seed whose CRC has the top bit set.
    for (int seed = 0;; ++seed) {
        data.SetValue(0, seed);
        // Rebuilds the text the check covers: the tag with 42 values and the closing '>', without
        // the check value itself.
        std::string text = "<itemex=" + std::to_string(seed);
        for (int i = 1; i < 42; ++i) text += ",0";
        text += '>';
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()),
                                                         static_cast<uInt>(text.size())));
        // The cast must come before the remainder. In C++ the result takes the sign of the
        // dividend: a CRC of 0xFFFFFFFF counts as -1 and gives -1, where unsigned arithmetic would
        // give no negative value.
        const int expected = static_cast<int32_t>(crc) % kLinkCheckModulus;
        ASSERT_EQ(data.ComputeCheck(), expected);
        if (crc & 0x80000000u) {
            EXPECT_LT(data.ComputeCheck(), 0);
            break;
        }
    }
    // A modulus of four digits keeps the check value between -9998 and 9998.
    EXPECT_GE(kLinkCheckModulus, 1000);
    EXPECT_LE(kLinkCheckModulus, 9999);
    // Long values still give the CRC of the whole text.
    for (int i = 0; i < 42; ++i) data.SetValue(i, INT32_MIN);
    std::string text = "<itemex=";
    // Each value is 11 characters, so the text is 8 + 42 * 11 + 41 + 1 = 512 bytes.
    for (int i = 0; i < 42; ++i) text += (i ? "," : "") + std::to_string(INT32_MIN);
    text += '>';
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    EXPECT_EQ(data.ComputeCheck(), static_cast<int32_t>(crc) % kLinkCheckModulus);
    // Valid indexes are 0 to 42; outside them reading gives 0 and writing is refused with 0.
    EXPECT_EQ(data.GetValue(43), 0);
    EXPECT_EQ(data.GetValue(-1), 0);
    EXPECT_EQ(data.SetValue(-1, 5), 0);
    EXPECT_EQ(data.SetValue(43, 5), 0);
    EXPECT_EQ(data.GetType(), 0);
}

TEST(UiChatLinks, ClicksAskTheWorldLibrary) {
    WidgetsWorldShell world;
    world.mapNames[3] = "Town";
    KPosLinkData pos;
    ASSERT_EQ(pos.Set(3, 1600, 3200), 1);
    world.currentMap = 3;
    pos.GoTo();
    const auto* walk = world.Last("SceneAction");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->id, SACT_AUTO_PATH_FAIL);
    EXPECT_EQ(walk->a, 1600);
    EXPECT_EQ(walk->b, 3200);
    world.currentMap = 4;
    pos.GoTo();
    // With the player on another map the request is still sent, but with 0,0 in place of the
    // link's coordinates.
    EXPECT_EQ(world.Last("SceneAction")->a, 0);
    EXPECT_EQ(world.Last("SceneAction")->b, 0);

    KCharLinkData ch;
    ASSERT_EQ(ch.Set("Ann", 12345), 1);
    ch.ViewEquipment();
    ASSERT_EQ(world.Count("DoAction", ACT_VIEW_EQUIP), 1);
    EXPECT_STREQ(world.lastRef.szName, "Ann");
    EXPECT_EQ(world.lastRef.uOwnerId, 12345u);
    EXPECT_EQ(world.lastRef.uId, 0u);
    EXPECT_EQ(world.lastRef.nIndex, -1);
    // Either state alone must block the request. Each is set back to 0 before the next, so they
    // are tested apart, and the count stays at the 1 from before.
    for (int* state : {&world.state1, &world.state2}) {
        *state = 1;
        ch.ViewEquipment();
        *state = 0;
    }
    EXPECT_EQ(world.Count("DoAction", ACT_VIEW_EQUIP), 1);
}

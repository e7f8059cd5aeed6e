// Items exchanged with the windows as 43 link values (slot 0 is 0, slots
// 1..41 the item, slot 42 the check value), and the link text of chat:
// "<itemex=" + the 43 values separated by commas + ">".
#pragma once

#include <cstddef>
#include <cstdint>

class IInlineCtrlData;
class KItem;

constexpr int kItemLinkValues = 43;

// Every value of slots 1..41 within what the item sync record can carry;
// false for a record that no server item could have sent.
bool g_CheckItemLinkValues(const int32_t values[kItemLinkValues]);

// Reads a link text in its exact form: "<itemex=", 43 decimal numbers
// (an optional '-' and 1..10 digits, within the signed 32-bit range; slot
// 10 and slot 41 also in the unsigned one) separated by single commas, ">", nothing
// else; then the values' ranges.  False for anything else.
bool g_ParseItemLinkText(const char* text, size_t length, int32_t values[kItemLinkValues]);

// Builds the item a field record describes into a pool slot and copies it
// into *item; the pool index (the caller removes it again), or 0 when the
// values are out of range or the item cannot be built.
int g_BuildItemFromFields(IInlineCtrlData& record, KItem* item);
int g_BuildItemFromValues(const int32_t values[kItemLinkValues], KItem* item);

// The tip record the windows hand to the item data queries.
#pragma pack(push, 1)
struct KItemTipRecord {
    char Name[256];
    char Tip[4096];
    char BigPicture[260];
    char SmallPicture[260];
    uint8_t PictureKind;
    uint8_t EnhanceLevel;
};
#pragma pack(pop)
static_assert(sizeof(KItemTipRecord) == 4874);

// Fills the tip record for the item a field record describes (the compare
// hint under equipment, or with `wornHeading` the current-equipment line
// above the text); each text cut to its field.  0 when the item cannot be
// built (the record is left as it was).
int g_ItemTipWithCompareHint(IInlineCtrlData& record, KItemTipRecord* tip, int female, int wornHeading = 0);
// Fills the tip record for an item: its coloured name, its tooltip (`worn`:
// suite attributes as its wearer sees them) with the compare hint under
// equipment or, with `wornHeading`, under the current-equipment line; its
// two pictures and its two bytes.
void g_FillItemTip(const KItem& item, KItemTipRecord* tip, int female, int worn, int wornHeading = 0);

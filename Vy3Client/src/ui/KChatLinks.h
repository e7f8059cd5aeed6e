// Chat links: a map position, an item or a character carried in chat text as
// a tag ("<pos=3,1600,3200>", "<itemex=v0,...,v42>", "<char=Ann,12345>") and
// shown as a clickable label in square brackets.  The records below turn a
// tag's content (the text between the key and the '>') into a label and back
// into a tag, and run the click.  Contents arrive from other players: every
// parse reads only the given length, checks each field and bounds each text;
// a failed parse leaves the record to be discarded.  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CoreRecords.h"
#include "core/IInlineCtrlData.h"

enum KChatLinkKind : int {
    CHAT_LINK_POS = 0,
    CHAT_LINK_ITEM = 1,
    CHAT_LINK_CHAR = 2,
};

// Integer of a tag field, read as the C library's atoi reads it (leading
// white space, a sign, digits up to the first non-digit; an empty field is
// 0), but never past `length` and without overflow: the low 32 bits of the
// value, with the digits beyond 18 ignored.
int32_t LinkFieldToInt(const char* text, size_t length);

class KInlineEquipData : public IInlineCtrlData {
public:
    static constexpr int kValueCount = 43;
    static constexpr int kCheckIndex = 42;

    KInlineEquipData() = default;
    KInlineEquipData(const KInlineEquipData& other) = default;
    KInlineEquipData& operator=(const KInlineEquipData& other) = default;
    virtual ~KInlineEquipData() = default;

    int Parse(const char* text, int length) override;
    int ToTag(char* buffer, int size) override;
    int GetValue(int index) override;
    int SetValue(int index, int value) override;
    int ComputeCheck() override;
    int GetType() override { return 0; }

    int IsSame(const KInlineEquipData& other) const;
    int IsValid();
    const int32_t* GetData() const { return m_Values; }
    // Opens the item description window for these values; 1.
    int ShowTip(int parameter);

private:
    int32_t m_Values[kValueCount] = {};
};

struct KPosLinkData {
    int kind = CHAT_LINK_POS;
    int mapId = 0;
    int x = 0, y = 0;  // link units, 1..31999
    char label[128] = {};

    int Set(int map, int px, int py);
    int Parse(const char* content, int length);
    int ToTag(char* buffer, int size) const;
    int GetDisplayText(char* buffer, size_t size) const;
    void Clear();
    // Walks there when the link names the current map; otherwise the world
    // library says that no path can be found.
    void GoTo() const;

private:
    // The label for (map, x, y); false when the world library does not
    // know the map.
    bool MakeLabel(int map, int px, int py);
};

struct KItemLinkData {
    int kind = CHAT_LINK_ITEM;
    KInlineEquipData data;
    char name[128] = {};

    int LoadFromItem(const KUiObjectDesc& item);
    // The item's display colour (0 counts as failure).  Unless trusted, the
    // check value must match.
    int Parse(const char* content, int length, int trusted);
    int ToTag(char* buffer, int size) { return data.ToTag(buffer, size); }
    int GetDisplayText(char* buffer, size_t size) const;
    void ClearName() { name[0] = 0; }
    int ShowTip() { return data.ShowTip(0); }
};

struct KCharLinkData {
    int kind = CHAT_LINK_CHAR;
    uint32_t id = 0;
    char name[32] = {};

    int Set(const char* playerName, uint32_t playerId);
    int Parse(const char* content, int length);
    int ToTag(char* buffer, int size) const;
    int GetDisplayText(char* buffer, size_t size) const;
    void Clear();
    // Asks the server for the player's equipment, unless the client's own
    // player is in a state that forbids it.
    void ViewEquipment() const;
};

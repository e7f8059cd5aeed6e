// Chat links: a map position, an item or a character carried in chat text as
// a tag ("<pos=3,1600,3200>", "<itemex=v0,...,v42>", "<char=Ann,12345>") and
// shown as a clickable label in square brackets.  The records below turn a
// tag's content (the text between the key and the '>') into a label and back
// into a tag, and run the click.  Contents arrive from other players: every
// parse reads only the given length, checks each field and bounds each text;
// a failed parse leaves the record to be discarded.  What a link needs of the
// game (the names behind it, what a click does) comes from the chat-link
// host the program sets.  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>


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

// The values of an item link (the last one is the check value).
class KInlineEquipData {
public:
    static constexpr int kValueCount = 43;
    static constexpr int kCheckIndex = 42;
    // Every client shares it: the check value is the CRC-32 of the tag text
    // of the other values, reduced modulo it.
    static constexpr int kCheckModulus = 7919;

    // Reads the content of a tag (without its key and brackets); non-zero on
    // success.
    int Parse(const char* text, int length);
    // Writes the whole tag; its length, 0 when the buffer is null or too small.
    int ToTag(char* buffer, int size);
    // Value `index`, 0 for an index out of range.
    int GetValue(int index);
    // 1 when the index is in range and the value was set, else 0.
    int SetValue(int index, int value);
    // The check value of the other values.
    int ComputeCheck();
    // The kind of link data: 0, an item.
    int GetType() { return 0; }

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

// What chat links ask of the game.
class KUiChatLinkHost {
public:
    virtual ~KUiChatLinkHost() = default;
    // The name of the map into `name` (terminated within `size`); false when
    // the map is not known.
    virtual bool MapName(int map, char* name, size_t size) = 0;
    // The linked item's display colour (0: none) and its name in `name`, 64
    // bytes, terminated unless it fills them (empty: an unknown item).
    virtual int ItemLinkInfo(KInlineEquipData& data, char (&name)[64]) = 0;
    // Walks to the position when it is on the current map; otherwise says
    // that no path can be found.
    virtual void GoTo(int map, int x, int y) = 0;
    // Opens the item description window for the linked item.
    virtual void ShowItem(KInlineEquipData& data, int parameter) = 0;
    // Asks for the player's equipment, unless the client's own player is in
    // a state that forbids it.
    virtual void ViewEquipment(const char* name, uint32_t id) = 0;
};

// The host chat links use (null: links name nothing and clicks do nothing).
void SetChatLinkHost(KUiChatLinkHost* host);
KUiChatLinkHost* ChatLinkHost();

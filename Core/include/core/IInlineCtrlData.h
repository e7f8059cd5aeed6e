// Data embedded in chat text (an item link's values), shared by the game
// program, which keeps and parses it, and the world library, which fills it
// from an item (QRY_ITEM_FIELDS) and names the item it describes
// (QRY_ITEM_LINK_INFO).
#pragma once

#include <cstdint>

// Every client shares this value: an item link's last value is the CRC-32 of
// the tag text of its other values, reduced modulo it.
constexpr int kLinkCheckModulus = 7919;

class IInlineCtrlData {
public:
    // Reads the content of a tag (without its key and brackets); non-zero on
    // success.
    virtual int Parse(const char* text, int length) = 0;
    // Writes the whole tag; its length, 0 when the buffer is null or too small.
    virtual int ToTag(char* buffer, int size) = 0;
    // Value `index`, 0 for an index out of range.
    virtual int GetValue(int index) = 0;
    // 1 when the index is in range and the value was set, else 0.
    virtual int SetValue(int index, int value) = 0;
    // The check value of the data's other values.
    virtual int ComputeCheck() = 0;
    virtual int GetType() = 0;

protected:
    ~IInlineCtrlData() = default;
};

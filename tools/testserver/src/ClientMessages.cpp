/*
 * Turns the raw bytes of a client message into text for the log. DecodeClientMessage finds the row
 * for the first byte in kTable, checks the size against it and then lets a Decoder walk a
 * ByteReader over the fields. The decoder's helpers return bool, so a layout reads as a chain of
 * header check, End() and Add(), and the first link that fails stores its reason in `problem`. The
 * size check has to come first, because some layouts rely on the table's bounds when they index
 * the data or subtract from the size. DescribeClientMessage puts the result into one line.
 */
#include "ClientMessages.h"

#include <cstdarg>
#include <cstdio>

#include "platform/ByteReader.h"
#include "platform/TextEncoding.h"

namespace ts {

namespace {

// Both lookups scan from the top and return the first match, so ids and names have to stay unique.
// Sizes must agree with what Decoder reads: C2S_NPC_WALK is 1 id byte, 8 header bytes and four
// 4-byte coordinates, 25 in all.
const std::vector<ClientMessageInfo> kTable = {
    {0x42, "C2S_LOGIN_KEY", 17, 17},         {0x43, "C2S_SYNC_END", 1, 1},
    {0x49, "C2S_REQUEST_PLAYER", 13, 13},    {0x4A, "C2S_REQUEST_OBJ", 13, 13},
    {0x4B, "C2S_NPC_WALK", 25, 25},          {0x4C, "C2S_NPC_RUN", 25, 25},
    {0x4D, "C2S_NPC_SKILL", 21, 21},         {0x4E, "C2S_4E", 17, 17},
    {0x4F, "C2S_PLAYER_4F", 5, 5},           {0x52, "C2S_TEAM", 5, 36},
    {0x53, "C2S_ITEM_MOVE", 7, 7},           {0x54, "C2S_CHAT", 3, 0},
    {0x57, "C2S_ITEM_USE", 4, 4},            {0x58, "C2S_OBJ_PICKUP", 17, 17},
    {0x59, "C2S_SHOP_SELL", 15, 15},         {0x5A, "C2S_SHOP_BUY_GOODS", 13, 13},
    {0x5B, "C2S_PAID_SERVICE", 5, 5},        {0x5C, "C2S_ITEM_DROP", 13, 13},
    {0x5D, "C2S_DIALOG_ANSWER", 45, 45},     {0x5E, "C2S_CHAT_5E", 13, 13},
    {0x5F, "C2S_FRIEND_5F", 3, 0},           {0x60, "C2S_PLAYER_60", 13, 13},
    {0x61, "C2S_PLAYER_61", 13, 13},         {0x63, "C2S_FRIEND_REPLY_63", 9, 9},
    {0x64, "C2S_FRIEND_REPLY_64", 13, 13},   {0x65, "C2S_FRIEND_REMOVE", 13, 13},
    {0x67, "C2S_TRADE", 4, 20},              {0x68, "C2S_NPC_INTERACT", 13, 13},
    {0x69, "C2S_CANCEL_STATE", 14, 14},      {0x6A, "C2S_AURA_SKILL", 13, 13},
    {0x6B, "C2S_PING_REPLY", 9, 9},          {0x6C, "C2S_NPC_SIT", 18, 18},
    {0x6D, "C2S_OBJ_ACTION", 17, 17},        {0x6E, "C2S_REVIVE", 13, 13},
    {0x6F, "C2S_VIEW_EQUIP", 13, 13},        {0x70, "C2S_QUERY_RANK", 13, 13},
    {0x71, "C2S_SHOP_REPAIR", 14, 14},       {0x72, "C2S_LOCK", 10, 10},
    {0x73, "C2S_UI_CALL_SERVER_SCRIPT", 51, 51}, {0x74, "C2S_RIDE_HORSE", 10, 10},
    {0x75, "C2S_STALL", 4, 48},              {0x76, "C2S_MONEY_WITHDRAW", 13, 13},
    {0x77, "C2S_MONEY_DEPOSIT", 13, 13},     {0x78, "C2S_PING", 9, 9},
    {0x79, "C2S_ITEM_SPLIT", 17, 17},        {0x7A, "C2S_USE_TITLE", 18, 18},
    {0x7B, "C2S_PK_MODE", 6, 6},             {0x7C, "C2S_SHOP_CLOSE", 13, 13},
    {0x81, "C2S_TICK_REQUEST", 13, 13},      {0x82, "C2S_REQUEST_NPC", 13, 13},
    {0x83, "C2S_REQUEST_83", 13, 13},        {0x85, "C2S_COMMAND_LINE", 4, 0},
    {0x86, "C2S_FORGE", 1, 5},               {0x87, "C2S_EXT_SETTING", 12, 13},
    {0x88, "C2S_PARTNER", 5, 9},             {0xFC, "C2S_EXT_FRIEND", 7, 984},
    {0xFD, "C2S_EXT_GUILD", 8, 12},
    // The chat channels' requests the game program sends on the game link.
    {0xFA, "C2S_EXT_CHANNEL", 5, 0},         {0xFB, "C2S_EXT_CHAT", 4, 0},
};

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    // vsnprintf cuts the result at 255 characters plus the terminator. Text of open length, such
    // as quoted chat, is therefore appended to the result with + and not passed through here.
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// A game text (TCVN3) as UTF-8 between double quotes.
std::string Quoted(const uint8_t* text, size_t length) {
    // Conversion comes before escaping, so the loop below works on UTF-8 bytes; those from 0x80 up
    // are copied unchanged.
    const std::string utf8 = plat::GameToUtf8(std::string(reinterpret_cast<const char*>(text), length),
                                              plat::CodePage::Tcvn3);
    std::string out = "\"";
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and pass
    // the < 0x20 test as control bytes.
    for (const unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            // A line feed, 0x0A, becomes the four characters \x0a, which keeps a log entry on one
            // line.
            out += Format("\\x%02x", c);
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A zero-padded name field of `size` bytes.
std::string QuotedName(plat::ByteReader& r, size_t size) {
    // Takes the whole field even when the name is shorter, so the reader lands on the next field.
    // A field that does not fit gives an empty string here, and the caller's End() is left to
    // report it.
    const uint8_t* field = r.view(size);
    if (!field) return std::string();
    size_t n = 0;
    while (n < size && field[n]) ++n;
    // A name that fills the field has no terminating zero; the bound on n stops it at `size`.
    return Quoted(field, n);
}

// Reads one message's fields into `d.fields`; false (with d.problem) when
// the message does not fit its layout.  `r` stands at offset 1.
class Decoder {
public:
    // Skipping the id leaves the reader at offset 1, while Run() still picks the layout from
    // data_[0]. Needs at least one byte, which DecodeClientMessage has checked.
    Decoder(const uint8_t* data, size_t size, DecodedClientMessage& d) : data_(data), size_(size), r_(data, size), d_(d) {
        r_.skip(1);
    }

    // Returns whether the message fits its layout. Cases that read fields end in End(), so a
    // message that is too short or too long for them is refused; the cases that stop earlier lean
    // on the byte count or the table.
    bool Run() {
        switch (data_[0]) {
            // The id and a 16-byte key make 17. The log gets the word alone, not the key's bytes.
            case 0x42: return Exact(17) && Add(" ticket");
            case 0x43: return Exact(1);
            case 0x49:
            case 0x4A:
            case 0x68:
            case 0x6E:
            case 0x6F:
            case 0x82:
            // The 9 bytes up to the end of the header and one u32 make the 13 bytes these ids have
            // in the table.
            case 0x83: return Standard() && Id(" id %u");
            case 0x7C: return Standard() && Id(" shop %u");
            case 0x4B:
            case 0x4C: {
                if (!Standard()) return false;
                // Separate declarators are evaluated left to right. Reading inside the Format call
                // instead could swap the fields, since the order of function arguments is
                // unspecified.
                const int32_t x0 = r_.i32(), y0 = r_.i32(), x = r_.i32(), y = r_.i32();
                return End() && Add(Format(" from (%d,%d) to (%d,%d)", x0, y0, x, y));
            }
            case 0x4D: {
                if (!Standard()) return false;
                // After the header come three 4-byte fields: 9 + 12 = 21 bytes.
                const uint32_t skill = r_.u32();
                const int32_t x = r_.i32(), y = r_.i32();
                if (!End()) return false;
                // x = -1: aimed at the character whose server id is y.
                return Add(x == -1 ? Format(" skill %u at npc %u", skill, uint32_t(y))
                                   : Format(" skill %u at (%d,%d)", skill, x, y));
            }
            case 0x53: {
                // There is no standard header here: the id and six single bytes make the 7 bytes
                // in the table.
                const uint8_t fr = r_.u8(), fx = r_.u8(), fy = r_.u8(), tr = r_.u8(), tx = r_.u8(), ty = r_.u8();
                return End() && Add(Format(" from room %u (%u,%u) to room %u (%u,%u)", fr, fx, fy, tr, tx, ty));
            }
            case 0x54: return Chat();
            case 0x57: {
                // C2S_ITEM_USE: the cell of the item used.
                const uint8_t room = r_.u8(), x = r_.u8(), y = r_.u8();
                return End() && Add(Format(" room %u (%u,%u)", room, x, y));
            }
            case 0x58: {
                if (!Standard()) return false;
                // On the wire the value comes before the object, the reverse of the order in the
                // log text.
                const uint32_t value = r_.u32(), object = r_.u32();
                return End() && Add(Format(" object %u value %u", object, value));
            }
            case 0x59: {
                if (!Standard()) return false;
                const uint32_t item = r_.u32();
                const uint16_t count = r_.u16();
                return End() && Add(Format(" item %u count %u", item, count));
            }
            case 0x5A: {
                if (!Standard()) return false;
                const uint8_t position = r_.u8();
                const uint16_t count = r_.u16();
                // 9 + 1 + 2 + 1 = 13 bytes, with the u16 unaligned at offset 10, which is why
                // fields go through the reader one by one.
                const uint8_t bound = r_.u8();
                return End() && Add(Format(" position %u count %u bound %u", position, count, bound));
            }
            case 0x5D: {
                if (!Standard()) return false;
                const uint32_t choice = r_.u32();
                // 13 bytes are read by now and the table fixes the size at 45, so 32 are skipped
                // unread and the subtraction cannot wrap. The choice is shown signed: 0xFFFFFFFF
                // appears as -1.
                return r_.skip(size_ - 13) && End() && Add(Format(" choice %d", int32_t(choice)));
            }
            case 0x67: return Trade();
            case 0x6B:
            case 0x78: {
                const uint32_t a = r_.u32(), b = r_.u32();
                return End() && Add(Format(" values %u %u", a, b));
            }
            case 0xFA: return Channel();
            case 0xFB: return ChannelChat();
            case 0xFC: return Friend();
            case 0x52:
            case 0x75:
            case 0x87:
            case 0x88:
            // For these only the sub-command is logged. The rest is left unread, so End() would
            // fail here and is not called.
            case 0xFD: return Extended() && Add(Format(" sub %u", data_[3]));
            // The size was checked before Run(), and `fields` stays empty, so the log shows just
            // the name and the size.
            default: return true;  // sized by the table only
        }
    }

private:
    // Returns false so that it can close a chain: `check || Fail(why)` stores the reason and gives
    // the result in one expression.
    bool Fail(const std::string& why) {
        d_.problem = why;
        return false;
    }
    // Returns true so that it can stand inside an && chain without ending it.
    bool Add(const std::string& text) {
        d_.fields += text;
        return true;
    }
    bool Exact(size_t n) { return size_ == n || Fail(Format("%zu bytes, not %zu", size_, n)); }
    // Comes after the last read of a layout. It checks every read before it at once, so the cases
    // need not test each field; values read past the end are discarded because Add() comes after
    // this or `fields` is cleared later.
    bool End() { return (r_.ok() && r_.atEnd()) || Fail(r_.ok() ? "bytes left over after its fields" : "its fields run past its end"); }
    // The standard form's header: the player's id and the tick count.
    bool Standard() { return (r_.skip(8) && size_ >= 9) || Fail("shorter than the standard header"); }
    bool Id(const char* fmt) {
        const uint32_t id = r_.u32();
        return End() && Add(Format(fmt, id));
    }
    // The extended form: a u16 counting the bytes after the id, the sub-command.
    bool Extended() {
        // The count includes its own two bytes but not the id. A trade message with one u32 of
        // money has 1 + 2 + 1 + 4 = 8 bytes and a count of 7.
        const uint16_t count = r_.u16();
        if (!r_.ok() || size_t{count} + 1 != size_) return Fail("its byte count does not match its size");
        // Moves past the sub-command to offset 4. Callers read it as data_[3], which is within the
        // message once this returns true.
        r_.u8();
        return r_.ok() || Fail("no sub-command");
    }
    // Fail() runs only when the view is null, since Add() returns true. The quoted text is joined
    // outside Format, whose buffer would cut a long one.
    bool Text(const char* label, size_t length) {
        const uint8_t* text = r_.view(length);
        return (text && Add(Format(" %s ", label) + Quoted(text, length))) || Fail("its text runs past its end");
    }

    // C2S_CHAT: {id, u16 count, u8 kind, u8 flag, u8 header length, u16 text
    // length, u32, u32, header, text}.
    bool Chat() {
        if (!Extended()) return false;
        // The fixed part is 16 bytes, so a 5-byte text with an empty header makes a 21-byte
        // message with a count of 20.
        const uint8_t kind = data_[3];
        // The flag is not logged but has to be read to keep the later fields in place.
        r_.u8();
        const uint8_t header = r_.u8();
        const uint16_t length = r_.u16();
        const uint32_t a = r_.u32(), b = r_.u32();
        // The header's bytes are stepped over without being interpreted; the text starts right
        // after them.
        if (!r_.skip(header)) return Fail("its header runs past its end");
        return Add(Format(" kind %u to %u,%u", kind, a, b)) && Text("text", length) && End();
    }

    // C2S_TRADE by sub-command, each of its own size.
    bool Trade() {
        if (!Extended()) return false;
        // The reader stands at offset 4 here, and each case reads its own fields up to End().
        switch (data_[3]) {
            case 2: {
                const uint32_t npc = r_.u32();
                const uint8_t kind = r_.u8();
                r_.u8();
                return End() && Add(Format(" invite npc %u kind %u", npc, kind));
            }
            case 3: {
                const uint8_t answer = r_.u8(), kind = r_.u8();
                const uint32_t npc = r_.u32();
                return End() && Add(Format(" answer %u kind %u npc %u", answer, kind, npc));
            }
            case 4: {
                // Room and cell are 4 bytes each here, unlike the single bytes of C2S_ITEM_MOVE.
                // With the item that makes 4 + 16 = 20, the largest size the table allows for a
                // trade.
                const uint32_t item = r_.u32(), room = r_.u32(), x = r_.u32(), y = r_.u32();
                return End() && Add(Format(" put item %u room %u cell (%u,%u)", item, room, x, y));
            }
            case 5: {
                const uint32_t money = r_.u32();
                return End() && Add(Format(" money %u", money));
            }
            case 6: {
                const uint32_t money = r_.u32();
                r_.u32();
                const uint8_t count = r_.u8();
                if (!r_.skip(size_t{count} * 5)) return Fail("its entries run past its end");
                return End() && Add(Format(" lock money %u items %u", money, count));
            }
            case 7: {
                const uint32_t hand = r_.u32(), check = r_.u32();
                return End() && Add(Format(" confirm hand %u check 0x%08X", hand, check));
            }
            case 8: {
                const uint8_t kind = r_.u8();
                return End() && Add(Format(" cancel kind %u", kind));
            }
            default: return Fail(Format("no trade request %u", data_[3]));
        }
    }

    // C2S_EXT_CHANNEL: {id, u16 count, u8 5, u8 33: subscribe {name (32)} |
    // 36: open or close {u32 channel, u32 1 or 0}}.
    bool Channel() {
        if (!Extended()) return false;
        if (data_[3] != 5) return Fail(Format("no channel family %u", data_[3]));
        // A second selector follows the family byte, so the fields below start at offset 5.
        const uint8_t op = r_.u8();
        if (op == 33) {
            // 5 + 32 = 37 bytes. QuotedName is bounded by the field, so the name needs no
            // terminating zero.
            const std::string name = QuotedName(r_, 32);
            return End() && Add(" subscribe " + name);
        }
        if (op == 36) {
            const uint32_t channel = r_.u32(), open = r_.u32();
            // Any value other than 0 is logged as open.
            return End() && Add(Format(" channel %u %s", channel, open ? "open" : "close"));
        }
        return Fail(Format("no channel request %u", op));
    }

    // C2S_EXT_CHAT: {id, u16 count, u8 34, u16 length + 14, i32 -1, u8 1, u32
    // channel, u8 cost, u16 length, text} or {id, u16 count, u8 33, u16
    // length + 40, i32 -1, receiver (32), u16 length, text}.
    bool ChannelChat() {
        if (!Extended()) return false;
        const uint8_t kind = data_[3];
        // This second count covers itself and all that follows it, so it must be checked against
        // the text length as well as the outer count against the size.
        const uint16_t inner = r_.u16();
        r_.i32();
        if (kind == 34) {
            r_.u8();
            const uint32_t channel = r_.u32();
            const uint8_t cost = r_.u8();
            const uint16_t length = r_.u16();
            // 14 is the count itself (2), the i32 (4), the u8 (1), the channel (4), the cost (1)
            // and the length (2). A 5-byte text gives an inner count of 19, a size of 23 and an
            // outer count of 22. The ok() test leaves a cut-off message to Text(), whose reason
            // fits it better.
            if (r_.ok() && size_t{inner} != size_t{length} + 14) return Fail("its inner count does not match its text");
            return Add(Format(" channel %u cost %u", channel, cost)) && Text("text", length) && End();
        }
        if (kind == 33) {
            const std::string receiver = QuotedName(r_, 32);
            const uint16_t length = r_.u16();
            // 40 is the count itself (2), the i32 (4), the receiver (32) and the length (2); a
            // 5-byte text gives 45 in a message of 49 bytes.
            if (r_.ok() && size_t{inner} != size_t{length} + 40) return Fail("its inner count does not match its text");
            return Add(" to " + receiver) && Text("text", length) && End();
        }
        return Fail(Format("no chat kind %u", kind));
    }

    // C2S_EXT_FRIEND: {id, u16 count, u8 8, u8 operation, ...}: 0 asks a
    // player to be a friend, 1 adds one {u8 0xFF, name (32)[, u8 flag]}; 2 a
    // unit's group list; 3 removes a member {name (32)}; 4 asks for the
    // friend list {u16 511}.
    bool Friend() {
        if (!Extended()) return false;
        if (data_[3] != 8) return Fail(Format("no friend family %u", data_[3]));
        // The table's minimum of 7 bytes means the operation at offset 4 is present.
        const uint8_t op = r_.u8();
        switch (op) {
            case 0:
            case 1: {
                r_.u8();
                const std::string name = QuotedName(r_, 32);
                // Adding needs the trailing flag and asking must not have it: 39 bytes against 38,
                // and End() refuses the other size.
                if (op == 1) r_.u8();
                return End() && Add(Format(" %s ", op ? "add" : "ask") + name);
            }
            // The list itself is not read, so this returns without End().
            case 2: return Add(" group list");
            case 3: {
                const std::string name = QuotedName(r_, 32);
                return End() && Add(" remove " + name);
            }
            case 4: {
                const uint16_t all = r_.u16();
                return End() && Add(Format(" list request %u", all));
            }
            default: return Fail(Format("no friend operation %u", op));
        }
    }

    // Borrowed from the caller, as is d_. The decoder lives only for the one call to Run(), so
    // neither can go out of use under it.
    const uint8_t* data_;
    size_t size_;
    plat::ByteReader r_;
    DecodedClientMessage& d_;
};

}  // namespace

const std::vector<ClientMessageInfo>& ClientMessageTable() { return kTable; }

// The pointer goes into the constant table, so it stays valid while the program runs and must not
// be freed.
const ClientMessageInfo* FindClientMessage(uint8_t id) {
    for (const auto& row : kTable)
        if (row.id == id) return &row;
    return nullptr;
}

// Comparing with a std::string compares the characters, not the pointers; case counts.
const ClientMessageInfo* FindClientMessage(const std::string& name) {
    for (const auto& row : kTable)
        if (name == row.name) return &row;
    return nullptr;
}

DecodedClientMessage DecodeClientMessage(const uint8_t* data, size_t size) {
    DecodedClientMessage d;
    // Has to come before data[0] is read. `info` stays null, as it does for an unknown id.
    if (!data || size == 0) {
        d.problem = "empty message";
        return d;
    }
    d.info = FindClientMessage(data[0]);
    if (!d.info) {
        d.problem = "no client sends this id";
        return d;
    }
    // A maxSize of 0 switches the upper limit off; without that test every variable-length message
    // would be refused.
    if (size < d.info->minSize || (d.info->maxSize && size > d.info->maxSize)) {
        d.problem = d.info->maxSize == d.info->minSize
                        ? Format("%zu bytes, not %zu", size, d.info->minSize)
                        : Format("%zu bytes, outside %zu to %zu", size, d.info->minSize, d.info->maxSize);
        return d;
    }
    // Run() writes `fields` and `problem` into d through the decoder's reference and returns the
    // verdict.
    d.wellFormed = Decoder(data, size, d).Run();
    // A layout can add text before a later check fails, as Chat() does, so the partial text is
    // dropped.
    if (!d.wellFormed) d.fields.clear();
    return d;
}

std::string DescribeClientMessage(const uint8_t* data, size_t size) {
    const DecodedClientMessage d = DecodeClientMessage(data, size);
    // An empty message also has a null info, so it must be caught before the next line reads
    // data[0].
    if (!data || size == 0) return "empty message";
    if (!d.info) return Format("unknown message 0x%02X (%zu bytes)", data[0], size);
    // From here on info is set. The reason and the fields are appended outside Format so that its
    // buffer cannot cut them.
    if (!d.wellFormed) return Format("%s malformed (%zu bytes): ", d.info->name, size) + d.problem;
    return Format("%s (%zu bytes)", d.info->name, size) + d.fields;
}

}  // namespace ts

#include "ClientMessages.h"

#include <cstdarg>
#include <cstdio>

#include "platform/ByteReader.h"

namespace ts {

namespace {

const std::vector<ClientMessageInfo> kTable = {
    {0x42, "C2S_LOGIN_KEY", 17, 17},         {0x43, "C2S_SYNC_END", 1, 1},
    {0x49, "C2S_REQUEST_PLAYER", 13, 13},    {0x4A, "C2S_REQUEST_OBJ", 13, 13},
    {0x4B, "C2S_NPC_WALK", 25, 25},          {0x4C, "C2S_NPC_RUN", 25, 25},
    {0x4D, "C2S_NPC_SKILL", 21, 21},         {0x4E, "C2S_4E", 17, 17},
    {0x4F, "C2S_PLAYER_4F", 5, 5},           {0x52, "C2S_TEAM", 8, 12},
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
    {0x88, "C2S_PARTNER", 5, 9},             {0xFC, "C2S_EXT_FRIEND", 38, 39},
    {0xFD, "C2S_EXT_GUILD", 8, 12},
    // The chat channels' requests the game program sends on the game link.
    {0xFA, "C2S_EXT_CHANNEL", 5, 0},         {0xFB, "C2S_EXT_CHAT", 4, 0},
};

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

}  // namespace

const std::vector<ClientMessageInfo>& ClientMessageTable() { return kTable; }

const ClientMessageInfo* FindClientMessage(uint8_t id) {
    for (const auto& row : kTable)
        if (row.id == id) return &row;
    return nullptr;
}

const ClientMessageInfo* FindClientMessage(const std::string& name) {
    for (const auto& row : kTable)
        if (name == row.name) return &row;
    return nullptr;
}

std::string DescribeClientMessage(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    const uint8_t id = r.u8();
    if (!r.ok()) return "empty message";
    const ClientMessageInfo* info = FindClientMessage(id);
    if (!info) return Format("unknown message 0x%02X (%zu bytes)", id, size);
    if (size < info->minSize || (info->maxSize && size > info->maxSize))
        return Format("%s malformed (%zu bytes)", info->name, size);
    std::string text = Format("%s (%zu bytes)", info->name, size);
    switch (id) {
        case 0x4B:
        case 0x4C: {
            r.seek(9);
            const int32_t x0 = r.i32(), y0 = r.i32(), x = r.i32(), y = r.i32();
            text += Format(" from (%d,%d) to (%d,%d)", x0, y0, x, y);
            break;
        }
        case 0x4D: {
            r.seek(9);
            const uint32_t skill = r.u32();
            const int32_t x = r.i32(), y = r.i32();
            text += Format(" skill %u at (%d,%d)", skill, x, y);
            break;
        }
        case 0x49:
        case 0x82:
        case 0x83:
        case 0x68: {
            r.seek(9);
            text += Format(" id %u", r.u32());
            break;
        }
        case 0x6B:
        case 0x78: {
            r.seek(1);
            const uint32_t a = r.u32(), b = r.u32();
            text += Format(" values %u %u", a, b);
            break;
        }
        default:
            break;
    }
    return text;
}

}  // namespace ts

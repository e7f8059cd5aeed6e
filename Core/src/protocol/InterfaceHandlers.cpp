// The server messages that only hand data to the windows (rank lists, the
// server's interface values, battle reports and lines), the ping, and the
// three ids the client reads nothing of.
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/WorldRegistrations.h"
#include "protocol/ClientPacket.h"
#include "protocol/S2CDispatch.h"

namespace {

// Copies a fixed-width text field of the message into a record field of the
// same width, always terminated.
void ReadName(plat::ByteReader& msg, char (&field)[32]) {
    std::memset(field, 0, sizeof field);
    msg.bytes(field, sizeof field - 1);
    msg.skip(1);
}

// 0x45, 0x7B and 0xB3 carry nothing the client uses.
void Ignore(plat::ByteReader&) {}

// S2C_PING: {u32 value}; answered at once with the value and the tick count
// (the reply carries no player id).
void OnPing(plat::ByteReader& msg) {
    const uint32_t value = msg.u32();
    if (!msg.ok()) return;
    KClientPacket::Echo(C2S_PING_REPLY, value).Send();
}

// S2C_RANK_LIST: {u16 list, 2 bytes, ten entries of 74 bytes}.
void OnRankList(plat::ByteReader& msg) {
    const uint16_t list = msg.u16();
    msg.skip(2);
    KRankRecord entries[RANK_LIST_ENTRIES] = {};
    for (KRankRecord& e : entries) {
        ReadName(msg, e.szName);
        e.byValueA = msg.u8();
        e.byValueB = msg.u8();
        e.nValueA = msg.i32();
        e.nValueB = msg.i32();
        ReadName(msg, e.szName2);
    }
    if (!msg.ok()) return;
    ntf::RankList(entries, (uint32_t{list} << 16) | RANK_LIST_ENTRIES);
}

// S2C_UI_VALUES: {u16 length, u32 count, count entries of 4 bytes whose
// first 16 bits are the value}; counts outside 1..14 are ignored.
void OnUiValues(plat::ByteReader& msg) {
    msg.skip(2);
    const uint32_t count = msg.u32();
    if (!msg.ok() || count < 1 || count > UI_VALUE_PAIRS_MAX) return;
    KUiValuePair pairs[UI_VALUE_PAIRS_MAX] = {};
    for (uint32_t i = 0; i < count; ++i) {
        pairs[i].wKind = 257;
        pairs[i].wValue = msg.u16();
        msg.skip(2);
    }
    if (!msg.ok()) return;
    ntf::UiValues(count, pairs);
}

// S2C_BATTLE_REPORT: {3 header bytes, header text (32), ten rows of 78 bytes}.
void OnBattleReport(plat::ByteReader& msg) {
    KBattleReportHeader header = {};
    header.nValue[0] = msg.u8();
    header.nValue[1] = msg.u8();
    header.nValue[2] = msg.u8();
    ReadName(msg, header.szTitle);
    KBattleReportRow rows[BATTLE_REPORT_ROWS] = {};
    for (KBattleReportRow& r : rows) {
        r.nValue1 = msg.i32();
        r.nValue2 = msg.u16();
        r.nValue3 = msg.u16();
        msg.skip(4);
        r.nValue4 = msg.u16();
        char textA[32], textB[32];
        ReadName(msg, textA);
        ReadName(msg, textB);
        std::memcpy(r.szTextB, textB, sizeof textB);
        std::memcpy(r.szTextA, textA, sizeof textA);
    }
    if (!msg.ok()) return;
    ntf::BattleReport(rows, &header);
}

// S2C_BATTLE_INFO: {text (32)}.
void OnBattleInfo(plat::ByteReader& msg) {
    char text[32];
    ReadName(msg, text);
    if (!msg.ok()) return;
    ntf::BattleText(text, 0);
}

}  // namespace

void RegisterInterfaceHandlers() {
    RegisterS2CHandler(S2C_45, 0, Ignore);
    RegisterS2CHandler(S2C_7B, 0, Ignore);
    RegisterS2CHandler(S2C_B3, 0, Ignore);
    RegisterS2CHandler(S2C_PING, 0, OnPing);
    RegisterS2CHandler(S2C_RANK_LIST, 0, OnRankList);
    RegisterS2CHandler(S2C_UI_VALUES, 7, OnUiValues);
    RegisterS2CHandler(S2C_BATTLE_REPORT, 0, OnBattleReport);
    RegisterS2CHandler(S2C_BATTLE_INFO, 0, OnBattleInfo);
}

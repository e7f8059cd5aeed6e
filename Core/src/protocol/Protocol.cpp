/*
 * Expands the two protocol lists into constant 256-entry tables and answers length, size and name
 * lookups from them. The only state that changes at run time is one flag, which switches the late
 * ids from unknown to variable length. A world reset clears it, so S2CSetLateIdsVariable must be
 * called again before those ids can be sized.
 */
#include "protocol/Protocol.h"

#include <array>

#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"

namespace {

struct S2CInfo {
    int length;
    const char* name;
    bool named;
};

constexpr std::array<S2CInfo, 256> MakeS2CTable() {
    std::array<S2CInfo, 256> t{};
    // Ids absent from the list keep this entry, so their length reads as unknown and their name as
    // null.
    for (auto& e : t) e = {S2C_LEN_UNKNOWN, nullptr, false};
#define S2C_PROTOCOL_ENTRY(id, name, length, named) t[id] = {length, #name, named != 0};
#include "protocol/S2CProtocolList.inc"
#undef S2C_PROTOCOL_ENTRY
    return t;
}
constexpr std::array<S2CInfo, 256> kS2C = MakeS2CTable();

struct C2SInfo {
    int size;
    const char* name;
};
constexpr std::array<C2SInfo, 256> MakeC2STable() {
    std::array<C2SInfo, 256> t{};
    for (auto& e : t) e = {-1, nullptr};
#define C2S_PROTOCOL_ENTRY(id, name, size) t[id] = {size, #name};
#include "protocol/C2SProtocolList.inc"
#undef C2S_PROTOCOL_ENTRY
    return t;
}
constexpr std::array<C2SInfo, 256> kC2S = MakeC2STable();

bool g_bLateIdsVariable = false;

}  // namespace

int S2CGetLength(int id) {
    // 0x141 is looked up as 0x41 here, while the name lookups below return null for it.
    const int b = id & 0xFF;
    if (b < S2C_PROTOCOL_FIRST || b > S2C_PROTOCOL_LAST) return S2C_LEN_VARIABLE;
    const int len = kS2C[b].length;
    if (len == S2C_LEN_AFTER_INIT) return g_bLateIdsVariable ? S2C_LEN_VARIABLE : S2C_LEN_UNKNOWN;
    return len;
}

void S2CSetLateIdsVariable(bool variable) { g_bLateIdsVariable = variable; }

const char* S2CName(int id) { return (id >= 0 && id < 256) ? kS2C[id].name : nullptr; }
bool S2CIsNamed(int id) { return id >= 0 && id < 256 && kS2C[id].named; }

const char* C2SName(int id) { return (id >= 0 && id < 256) ? kC2S[id].name : nullptr; }
int C2SSize(int id) { return (id >= 0 && id < 256) ? kC2S[id].size : -1; }

void RegisterProtocol() {
    RegisterWorldReset("length table", [] { g_bLateIdsVariable = false; });
}

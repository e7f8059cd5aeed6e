// Protocol ids of the game-server link, generated from the one lists
// S2CProtocolList.inc (server messages) and C2SProtocolList.inc (client
// packets), with the length table of server messages and the ids' names.
#pragma once

#include <cstdint>

// Length-table values.
constexpr int S2C_LEN_VARIABLE = -1;    // a u16 at offset 1 counts the bytes after the id byte
constexpr int S2C_LEN_UNKNOWN = 0;      // the message cannot be sized
constexpr int S2C_LEN_AFTER_INIT = -2;  // list marker only: unknown until start-up, then variable

enum S2C_PROTOCOL : uint8_t {
#define S2C_PROTOCOL_ENTRY(id, name, length, named) name = id,
#include "protocol/S2CProtocolList.inc"
#undef S2C_PROTOCOL_ENTRY
};
constexpr int S2C_PROTOCOL_FIRST = 0x41;
constexpr int S2C_PROTOCOL_LAST = 0xFD;

enum C2S_PROTOCOL : uint8_t {
#define C2S_PROTOCOL_ENTRY(id, name, size) name = id,
#include "protocol/C2SProtocolList.inc"
#undef C2S_PROTOCOL_ENTRY
};

// The length-table entry of a server message id (low byte of `id` used):
// above 0 the total length, -1 variable, 0 unknown; -1 for ids outside
// 0x41..0xFD.  The entries of 0xFA..0xFD are 0 until the world's start-up
// marks them variable (S2CSetLateIdsVariable).
int S2CGetLength(int id);
void S2CSetLateIdsVariable(bool variable);

// The name of a server message id ("S2C_PING_ECHO"), or null when unlisted.
const char* S2CName(int id);
// True when the id is one the world handles (it has a name in the list).
bool S2CIsNamed(int id);

// The name and size (0: varies) of a client packet id; null / -1 when unlisted.
const char* C2SName(int id);
int C2SSize(int id);

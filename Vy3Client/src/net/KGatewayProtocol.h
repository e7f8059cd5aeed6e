// The gateway login messages: the requests the client builds and the answers
// it reads.  Builders write the exact little-endian layouts; parsers read
// through the bounded reader and check every length, count and name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/KLoginTypes.h"

// Message ids (the first byte of a frame).
enum : uint8_t {
    GW_LOGIN = 0x41,         // 'A': login request and login result
    GW_CREATE_ROLE = 0x45,   // 'E'
    GW_DELETE_ROLE = 0x3C,   // '<'
    GW_SELECT_ROLE = 0x62,   // 'b'
    GW_ROLE_LIST = 0x37,     // '7'
    GW_CREATE_DELETE_RESULT = 0x8A,
    GW_GAME_SERVER = 0x34,   // '4'
};

constexpr uint32_t GW_PROTOCOL_VERSION = 0x00050000;
constexpr uint32_t GW_LOGIN_REQUEST_SIZE = 119;
constexpr uint32_t GW_DELETE_REQUEST_SIZE = 129;
constexpr uint32_t GW_SELECT_REQUEST_SIZE = 65;
constexpr uint32_t GW_LOGIN_RESULT_MIN = 111;   // through the machine identifier
constexpr uint32_t GW_ROLE_LIST_MIN = 11;       // through the count
constexpr uint32_t GW_ROLE_ENTRY_SIZE = 57;
constexpr uint32_t GW_CREATE_DELETE_RESULT_MIN = 66;
constexpr uint32_t GW_GAME_SERVER_MIN = 88;

// The gateway answers the login reads, with the shortest frame of each that
// holds every field it reads.
struct KGatewayAnswer {
    uint8_t id;
    uint32_t minLength;
};
inline constexpr KGatewayAnswer g_GatewayAnswers[] = {
    {GW_LOGIN, GW_LOGIN_RESULT_MIN},
    {GW_ROLE_LIST, GW_ROLE_LIST_MIN},
    {GW_GAME_SERVER, GW_GAME_SERVER_MIN},
    {GW_CREATE_DELETE_RESULT, GW_CREATE_DELETE_RESULT_MIN},
};

// Fills a buffer with bytes of the program-wide pseudo-random sequence.
void GwFillRandom(uint8_t* data, size_t size);

// Login request: the 119 bytes (the caller filled them first with random
// bytes; offsets 103..106 keep them).
void GwBuildLoginRequest(uint8_t out[GW_LOGIN_REQUEST_SIZE], const char* account, const uint8_t* passwordBlock64,
                         uint32_t machineId, int reLogin);
// Create request for a name of 1..31 bytes; empty when the name does not fit.
std::vector<uint8_t> GwBuildCreateRequest(const KRoleInfo& role);
void GwBuildDeleteRequest(uint8_t out[GW_DELETE_REQUEST_SIZE], const uint8_t* account32,
                          const uint8_t* passwordBlock64, const char* roleName);
void GwBuildSelectRequest(uint8_t out[GW_SELECT_REQUEST_SIZE], const char* account, const char* roleName);

struct GwLoginResult {
    uint32_t word = 0;     // the result word as sent
    uint32_t result = 0;   // with bits 16..23 cleared
    uint16_t length = 0;   // the length field
    char account[33] = {};
    char passwordBlock[65] = {};
    uint32_t replyValue = 0;
    uint32_t machineId = 0;
};
// False when the message is too short or its version bits are not 0x05.
bool GwParseLoginResult(const uint8_t* msg, size_t size, GwLoginResult* out);

struct GwRoleList {
    int count = 0;  // 0..3, cut to the entries the message holds
    KRoleInfo roles[LOGIN_MAX_ROLES] = {};
};
// False when the message does not reach its count byte.  An entry that does
// not fit ends the list; so does an empty name.  Names are terminated.
bool GwParseRoleList(const uint8_t* msg, size_t size, GwRoleList* out);

// The result byte at offset 65; false when the message is shorter.
bool GwParseCreateDeleteResult(const uint8_t* msg, size_t size, uint8_t* result);

struct GwGameServer {
    uint8_t key[16] = {};
    char roleName[33] = {};
    uint8_t answer = 0;
    uint32_t address = 0;
    uint16_t port = 0;
};
bool GwParseGameServer(const uint8_t* msg, size_t size, GwGameServer* out);

// Game-server message 0x35.
struct GwServerSwitch {
    uint8_t key[16] = {};
    uint32_t address = 0;
    uint16_t port = 0;
};
bool GwParseServerSwitch(const uint8_t* msg, size_t size, GwServerSwitch* out);

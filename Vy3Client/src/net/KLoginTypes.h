// Records and codes the gateway login shares with the login-stage windows.
#pragma once

#include <cstdint>

// One character of the account as the gateway lists it (and as the creation
// window fills it for a new character).
struct KRoleInfo {
    char Name[32];           // NUL-terminated
    uint32_t LastLoginTime;  // seconds since 1970
    uint32_t LastLoginIp;    // IPv4, first octet in the lowest byte
    uint8_t Gender;          // 0 or 1
    uint8_t Series;          // 1..5
    uint8_t Faction;
    uint8_t Portrait;
    int64_t Experience;
    int32_t LastMap;
    int16_t Level;  // for a new character: the creation value (sent as one byte)
};

// One server of a server list.
struct KServerEntry {
    int32_t Field0;
    char Title[256];    // NUL-terminated
    char Address[32];   // NUL-terminated host name or dotted address
    uint8_t Extra[128];  // the server selection window's own data
};

enum KLoginStatus {
    LOGIN_S_IDLE = 0,            // no gateway connection
    LOGIN_S_CONNECTED = 1,       // connected to the gateway, ready to log in
    LOGIN_S_LOGIN_SENT = 2,      // login request sent
    LOGIN_S_ACCEPTED = 3,        // login accepted, waiting for the role list
    LOGIN_S_ROLES = 5,           // role list received; the player chooses
    LOGIN_S_CREATING = 6,        // create request sent
    LOGIN_S_DELETING = 7,        // delete request sent
    LOGIN_S_SELECTING = 8,       // select sent (or created), waiting for the game server
    LOGIN_S_GAME_CONNECTED = 10, // connected to the game server
    LOGIN_S_IN_WORLD = 11,       // in the world
    LOGIN_S_RELOGIN = 12,        // re-login request sent
};

// Result codes the connection information box turns into messages.
enum KLoginResult {
    LOGIN_R_NONE = 0,
    LOGIN_R_FAILED = 1,            // request not made or sent, connect failed, link lost, unknown answer
    LOGIN_R_ACCOUNT_OR_PASSWORD = 2,  // login result 2
    LOGIN_R_LOGIN_4 = 4,
    LOGIN_R_LOGIN_12 = 5,
    LOGIN_R_BUSY = 6,              // login result 5 (busy), fewer than six in a row
    LOGIN_R_LOGIN_3 = 7,
    LOGIN_R_CREATE_FAILED = 8,
    LOGIN_R_GAME_SERVER_OTHER = 9,
    LOGIN_R_LOGIN_11 = 10,
    LOGIN_R_DELETE_REFUSED = 11,
    LOGIN_R_ACCEPTED = 14,
    LOGIN_R_CREATED = 15,
    LOGIN_R_DELETED = 16,
    LOGIN_R_LOGIN_6 = 18,
    LOGIN_R_RELOGIN_TIMEOUT = 19,
    LOGIN_R_LOGIN_13 = 20,
    LOGIN_R_LOGIN_14 = 21,
    LOGIN_R_LOGIN_15 = 22,
    LOGIN_R_GAME_SERVER_1 = 23,  // 23..26: game server answer 1..4
    LOGIN_R_GAME_SERVER_2 = 24,
    LOGIN_R_GAME_SERVER_3 = 25,
    LOGIN_R_GAME_SERVER_4 = 26,
    LOGIN_R_CREATE_2 = 27,
    LOGIN_R_CREATE_3 = 28,
    LOGIN_R_LOGIN_16 = 29,
};

constexpr int LOGIN_MAX_ROLES = 3;
constexpr int LOGIN_ACCOUNT_SIZE = 32;
constexpr int LOGIN_PASSWORD_BLOCK_SIZE = 64;
constexpr int LOGIN_ROLE_NAME_SIZE = 32;
constexpr uint16_t LOGIN_DEFAULT_GATEWAY_PORT = 5622;
constexpr uint32_t LOGIN_ANSWER_TIMEOUT_MS = 60000;

// What the login tells its listeners (the login-stage windows).
enum class KLoginEvent {
    StatusChanged,     // status or result changed (read them with GetStatus/TakeResult)
    RolesChanged,      // the role list was received or a role removed
    GatewayConnected,  // the connect succeeded (the connection box moves on)
    GatewayFailed,     // the connect failed and its wait is over
};

class ILoginListener {
public:
    virtual void OnLoginEvent(KLoginEvent event) = 0;

protected:
    ~ILoginListener() = default;
};

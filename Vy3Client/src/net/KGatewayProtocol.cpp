/*
 * Turns login data into the gateway's byte messages and reads its answers back into plain
 * structures. The builders write integers low byte first at fixed offsets and pad fixed text
 * fields with zeros, so the layout does not depend on the machine or on struct packing. The
 * parsers walk a message in field order through a bounded reader and ask it afterwards whether the
 * bytes were there; after a false return the output must not be used. No state is kept here, but
 * the random filler draws on the login's shared sequence.
 */
#include "net/KGatewayProtocol.h"

#include <cstring>

#include "net/KLogin.h"
#include "platform/ByteReader.h"

namespace {

// Low byte first: 118 (0x0076) is written as 76 00.
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies a text into a fixed field, NUL-padded; the last byte stays 0.
void PutText(uint8_t* field, size_t width, const char* text) {
    std::memset(field, 0, width);
    if (!text) return;
    const size_t n = strnlen(text, width - 1);
    std::memcpy(field, text, n);
}

// A fixed-width name field, always terminated inside `width` bytes of out.
void ReadName(plat::ByteReader& r, size_t width, char* out, size_t outSize) {
    const std::string s = r.fixedString(width);
    // A longer text is cut to outSize - 1; a 33-byte output holds a full 32-byte field and its
    // terminator.
    const size_t n = s.size() < outSize - 1 ? s.size() : outSize - 1;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

}  // namespace

void GwFillRandom(uint8_t* data, size_t size) {
    // Takes the low byte of each draw, so the shared sequence moves on by size steps.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(LoginRandomNext());
}

void GwBuildLoginRequest(uint8_t out[GW_LOGIN_REQUEST_SIZE], const char* account, const uint8_t* passwordBlock64,
                         uint32_t machineId, int reLogin) {
    out[0] = GW_LOGIN;
    // The length field leaves out the id byte: 119 - 1 = 118.
    PutU16(out + 1, GW_LOGIN_REQUEST_SIZE - 1);
    // Goes out as 00 00 05 00, which puts the 5 in bits 16..23, where GwParseLoginResult looks for
    // it in the answer.
    PutU32(out + 3, GW_PROTOCOL_VERSION);
    PutText(out + 7, 32, account);
    // Reads 64 bytes whatever the text in them, so the caller must pass a full block.
    if (passwordBlock64) std::memcpy(out + 39, passwordBlock64, 64);
    else std::memset(out + 39, 0, 64);
    PutU32(out + 107, machineId);
    PutU32(out + 111, 19);
    PutU32(out + 115, reLogin ? 1u : 0u);
}

std::vector<uint8_t> GwBuildCreateRequest(const KRoleInfo& role) {
    const size_t n = strnlen(role.Name, sizeof(role.Name));
    if (n < 1 || n > 31) return {};
    std::vector<uint8_t> out(15 + n, 0);
    out[0] = GW_CREATE_ROLE;
    // Counts the bytes from offset 10 on: four role bytes, the name and its NUL. A name of 4 bytes
    // gives 9 in a message of 19.
    PutU32(out.data() + 1, static_cast<uint32_t>(n + 5));
    PutU32(out.data() + 5, 0);
    out[9] = 0;  // reserved
    out[10] = role.Gender;
    out[11] = role.Series;
    out[12] = role.Portrait;
    out[13] = static_cast<uint8_t>(role.Level);
    std::memcpy(out.data() + 14, role.Name, n);
    out[14 + n] = 0;
    return out;
}

void GwBuildDeleteRequest(uint8_t out[GW_DELETE_REQUEST_SIZE], const uint8_t* account32,
                          const uint8_t* passwordBlock64, const char* roleName) {
    out[0] = GW_DELETE_ROLE;
    // Both blocks are copied at full size, 32 and 64 bytes, and neither may be null.
    std::memcpy(out + 1, account32, 32);
    std::memcpy(out + 33, passwordBlock64, 64);
    PutText(out + 97, 32, roleName);
}

void GwBuildSelectRequest(uint8_t out[GW_SELECT_REQUEST_SIZE], const char* account, const char* roleName) {
    std::memset(out, 0, GW_SELECT_REQUEST_SIZE);
    out[0] = GW_SELECT_ROLE;
    PutText(out + 1, 32, account);
    PutText(out + 33, 32, roleName);
}

bool GwParseLoginResult(const uint8_t* msg, size_t size, GwLoginResult* out) {
    plat::ByteReader r(msg, size);
    if (r.u8() != GW_LOGIN) return false;
    out->length = r.u16();
    out->word = r.u32();
    ReadName(r, 32, out->account, sizeof(out->account));
    ReadName(r, 64, out->passwordBlock, sizeof(out->passwordBlock));
    out->replyValue = r.u32();
    out->machineId = r.u32();
    if (!r.ok()) return false;
    // Bits 16..23 carry the version and the rest the result: 0x00050001 passes and leaves a result
    // of 1.
    if (((out->word >> 16) & 0xFF) != 0x05) return false;
    // The length field is held to the 118 of the request, while the fields read here end after 111
    // bytes.
    if (out->length < 118) return false;
    out->result = out->word & ~0x00FF0000u;
    return true;
}

bool GwParseRoleList(const uint8_t* msg, size_t size, GwRoleList* out) {
    *out = GwRoleList{};
    plat::ByteReader r(msg, size);
    if (r.u8() != GW_ROLE_LIST) return false;
    r.skip(9);
    // Signed, so a count byte of 0xFF reads as -1 and becomes 0. The upper cut keeps the index
    // below inside out->roles.
    int count = r.i8();
    if (!r.ok()) return false;
    if (count < 0) count = 0;
    if (count > LOGIN_MAX_ROLES) count = LOGIN_MAX_ROLES;
    for (int i = 0; i < count; ++i) {
        plat::ByteReader e = r.take(GW_ROLE_ENTRY_SIZE);
        if (!e.ok()) break;  // the message holds fewer entries than it says
        KRoleInfo& role = out->roles[out->count];
        ReadName(e, 32, role.Name, sizeof(role.Name));
        // The count has not been raised yet, so the nameless entry is not reported.
        if (role.Name[0] == 0) break;
        role.LastLoginTime = e.u32();
        role.LastLoginIp = e.u32();
        role.Gender = e.u8();
        role.Series = e.u8();
        role.Faction = e.u8();
        role.Portrait = e.u8();
        const uint32_t low = e.u32();
        const uint32_t high = e.u32();
        // Joined as unsigned first: high 1 and low 0 give 4294967296.
        role.Experience = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
        role.LastMap = e.i32();
        role.Level = e.u8();
        ++out->count;
    }
    return true;
}

bool GwParseCreateDeleteResult(const uint8_t* msg, size_t size, uint8_t* result) {
    plat::ByteReader r(msg, size);
    // The id is not looked at here; OnNetMessage has already chosen by it.
    r.seek(65);
    *result = r.u8();
    return r.ok();
}

bool GwParseGameServer(const uint8_t* msg, size_t size, GwGameServer* out) {
    plat::ByteReader r(msg, size);
    if (r.u8() != GW_GAME_SERVER) return false;
    r.bytes(out->key, 16);
    // Puts the role name at offset 49; the port then ends at 88, which is GW_GAME_SERVER_MIN.
    r.skip(32);
    ReadName(r, 32, out->roleName, sizeof(out->roleName));
    out->answer = r.u8();
    out->address = r.u32();
    out->port = r.u16();
    return r.ok();
}

bool GwParseServerSwitch(const uint8_t* msg, size_t size, GwServerSwitch* out) {
    plat::ByteReader r(msg, size);
    // The key follows the id directly, and 1 + 16 + 4 + 2 = 23 bytes are needed.
    if (r.u8() != 0x35) return false;
    r.bytes(out->key, 16);
    out->address = r.u32();
    out->port = r.u16();
    return r.ok();
}

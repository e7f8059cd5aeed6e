/*
 * Answers the client's requests from login until a game server address is handed out. OnMessage
 * finds a row of Handlers() by the payload's first byte, checks the length and the login, and
 * calls the handler, which appends its replies to the caller's list through `out_`. A login stores
 * `account_`, the state later requests depend on: create, delete and select all work on that
 * account. A successful create or select ends in SendGameAddress, which issues the ticket and
 * names the port. A bad request is either dropped with a log line or answered with a refusal.
 */
#include "Gateway.h"

#include <algorithm>
#include <ctime>

#include "platform/ByteReader.h"

namespace ts {

namespace {

// Reads a NUL-terminated text from a fixed field; false when the field holds
// no terminator (the client always sends one).
bool TerminatedText(plat::ByteReader& r, size_t width, std::string& out) {
    // The view covers the whole field, so the next read starts `width` bytes on, however short the
    // text is.
    const uint8_t* p = r.view(width);
    if (!p) return false;
    size_t n = 0;
    while (n < width && p[n]) ++n;
    // A 32-byte field thus carries at most 31 bytes of text. A width of 0 fails here too.
    if (n == width) return false;
    out.assign(reinterpret_cast<const char*>(p), n);
    return true;
}

}  // namespace

const std::vector<HandlerRow<GatewaySession>>& GatewaySession::Handlers() {
    // The size in a row is the least a handler may be given, not an exact length, so longer
    // payloads pass. OnLogin relies on it when it copies 119 bytes straight from `data`.
    static const std::vector<HandlerRow<GatewaySession>> rows = {
        {0x41, "login", kLoginRequestSize, &GatewaySession::OnLogin},
        {0x45, "create role", kCreateRequestMin, &GatewaySession::OnCreate},
        {0x3C, "delete role", kDeleteRequestSize, &GatewaySession::OnDelete},
        {0x62, "select role", kSelectRequestSize, &GatewaySession::OnSelect},
    };
    return rows;
}

void GatewaySession::OnMessage(const uint8_t* data, size_t size, std::vector<Message>& out) {
    if (!data || size == 0) return;
    // The handlers reach the caller's list only through this pointer. It is cleared on both ways
    // out below, so that it is not left pointing at a list that may be gone.
    out_ = &out;
    for (const auto& row : Handlers()) {
        if (row.id != data[0]) continue;
        if (size < row.minSize) {
            log_("gateway: " + std::string(row.name) + " request too short (" + std::to_string(size) + " bytes), dropped");
        } else if (row.id != 0x41 && !LoggedIn()) {
            // Without a login `account_` is empty, and the other handlers would look up or create
            // roles under an empty name.
            log_("gateway: " + std::string(row.name) + " request before login, dropped");
        } else {
            (this->*row.handle)(data, size);
        }
        out_ = nullptr;
        return;
    }
    log_("gateway: unknown request 0x" + Hex(data, 1) + " (" + std::to_string(size) + " bytes), dropped");
    out_ = nullptr;
}

void GatewaySession::OnLogin(const uint8_t* data, size_t size) {
    // Offsets in the request: version 3, account 7, password block 39, machine 107, relogin 115.
    // The last field ends at 119, which is kLoginRequestSize.
    plat::ByteReader r(data, size);
    r.skip(3);
    const uint32_t version = r.u32();
    std::string account;
    const bool terminated = TerminatedText(r, 32, account);
    r.skip(64);  // password block: never logged or kept
    r.skip(4);
    const uint32_t machine = r.u32();
    r.skip(4);
    const uint32_t relogin = r.u32();
    // An empty account must be refused, because LoggedIn() takes an empty `account_` to mean no
    // login. On this way out the account of an earlier login stays in force.
    if (!r.ok() || !terminated || account.empty()) {
        log_("gateway: login request with a bad account field, dropped");
        return;
    }
    log_("gateway: login account=\"" + Printable(account) + "\" password=<masked> version=0x" +
         Hex(data + 3, 4) + " machine=" + std::to_string(machine) + " relogin=" + std::to_string(relogin));
    // Another version is only noted in the log; the login goes on.
    if (version != kLoginVersion) log_("gateway: note: unexpected protocol version");
    account_ = account;
    // The answer repeats the request's account, password block and machine
    // identifier, which the client compares with its own.
    Message reply(data, data + kLoginRequestSize);
    // The length field counts what follows the first byte: 119 - 1 = 118.
    plat::StoreLE16(reply.data() + 1, kLoginRequestSize - 1);
    // This replaces the client's version at offset 3 with 0x00050001 and stops short of the
    // account at offset 7.
    plat::StoreLE32(reply.data() + 3, (0x05u << 16) | 1u);
    plat::StoreLE32(reply.data() + 103, 1);
    out_->push_back(std::move(reply));
    log_("gateway: login accepted");
    SendRoleList();
}

void GatewaySession::SendRoleList() {
    const auto roles = accounts_.Roles(account_);
    plat::ByteWriter w;
    // The header takes 1 + 9 + 1 = 11 bytes with the role count last. Each entry below adds 32 + 4
    // + 4 + 4 + 12 + 1 = 57 bytes, so two roles make 125 in all.
    w.u8('7').zeros(9).i8(static_cast<int8_t>(roles.size()));
    // The last login of every character is this one, from this machine.
    const uint32_t lastLogin = static_cast<uint32_t>(std::time(nullptr));
    for (const auto& role : roles) {
        w.fixedString(role.name, 32);
        w.u32(lastLogin).u32(0x0100007F);
        w.u8(role.gender).u8(role.series).u8(role.faction).u8(role.portrait);
        w.u32(0).u32(0).u32(0);
        w.u8(role.level);
    }
    out_->push_back(w.buffer());
    log_("gateway: role list sent (" + std::to_string(roles.size()) + " roles)");
}

void GatewaySession::OnCreate(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    // Gender, series and portrait sit at offsets 10, 11 and 12, and the name starts at 14.
    r.skip(10);
    RoleSpec role;
    role.gender = r.u8();
    role.series = r.u8();
    role.portrait = r.u8();
    role.level = 1;
    r.skip(1);
    // The name field may be shorter than 32 bytes: the smallest request, 16 bytes, leaves 2 here,
    // one letter and its terminator.
    const bool terminated = TerminatedText(r, std::min<size_t>(r.remaining(), 32), role.name);
    if (!r.ok() || !terminated || role.name.empty() || role.series < 1 || role.series > 5 || role.gender > 1) {
        log_("gateway: create request malformed, refused");
        SendCreateDeleteResult(0);
        return;
    }
    log_("gateway: create role \"" + Printable(role.name) + "\" gender=" + std::to_string(role.gender) +
         " series=" + std::to_string(role.series) + " portrait=" + std::to_string(role.portrait));
    const int result = accounts_.Create(account_, role);
    // The result goes out first, whether the role was made or not; the game address follows it
    // only on result 1.
    SendCreateDeleteResult(static_cast<uint8_t>(result));
    if (result != 1) {
        log_(result == 2 ? "gateway: create refused, name taken" : "gateway: create refused, no room");
        return;
    }
    // A new character goes on as if selected.
    SendGameAddress(role, 5);
}

void GatewaySession::OnDelete(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(1);
    std::string account, name;
    const bool a = TerminatedText(r, 32, account);
    r.skip(64);  // password block: never logged
    // The name field's last byte is always 0 in a well-formed request.
    const bool n = TerminatedText(r, 32, name);
    // The account named in the request must be the one logged in, and the deletion itself then
    // uses `account_`.
    if (!r.ok() || !a || !n || account != account_) {
        log_("gateway: delete request malformed or for another account, refused");
        SendCreateDeleteResult(0);
        return;
    }
    const bool done = accounts_.Delete(account_, name);
    log_("gateway: delete role \"" + Printable(name) + "\" password=<masked> " + (done ? "done" : "refused (no such role)"));
    SendCreateDeleteResult(done ? 1 : 0);
}

void GatewaySession::OnSelect(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(1);
    std::string account, name;
    const bool a = TerminatedText(r, 32, account);
    const bool n = TerminatedText(r, 32, name);
    if (!r.ok() || !a || !n) {
        log_("gateway: select request malformed, dropped");
        return;
    }
    log_("gateway: select role \"" + Printable(name) + "\" account=\"" + Printable(account) + "\"");
    if (account != account_) {
        log_("gateway: select for another account than the one logged in, refused");
        // The refusal carries the requested name back, with answer 1 and no ticket, address or
        // port.
        RoleSpec none;
        none.name = name;
        SendGameAddress(none, 1);
        return;
    }
    auto role = accounts_.Find(account_, name);
    if (!role) {
        log_("gateway: no such role, refused");
        RoleSpec none;
        none.name = name;
        SendGameAddress(none, 1);
        return;
    }
    SendGameAddress(*role, 5);
}

void GatewaySession::SendCreateDeleteResult(uint8_t result) {
    Message m(kCreateDeleteResultSize, 0);
    m[0] = 0x8A;
    // The result is the last of the 66 bytes; those between it and the id stay 0.
    m[65] = result;
    out_->push_back(std::move(m));
}

void GatewaySession::SendGameAddress(const RoleSpec& role, uint8_t answer) {
    TicketKey key{};
    // Only answer 5 issues a ticket, bound to this account and role. With another answer the key,
    // address and port are sent as zeros, so the layout stays the same.
    if (answer == 5) key = accounts_.Issue(account_, role);
    plat::ByteWriter w;
    // Besides the key the message holds 1 + 32 + 32 + 1 + 4 + 2 = 72 bytes.
    w.u8('4').bytes(key.data(), key.size()).zeros(32).fixedString(role.name, 32).u8(answer);
    w.u32(answer == 5 ? 0x0100007Fu : 0u).u16(answer == 5 ? gamePort_ : 0);
    out_->push_back(w.buffer());
    if (answer == 5)
        log_("gateway: game server 127.0.0.1:" + std::to_string(gamePort_) + " handed out for \"" + Printable(role.name) + "\"");
}

}  // namespace ts

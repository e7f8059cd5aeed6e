// The gateway's side of the login dialogue: it takes any account and
// password, lists the account's characters, creates, deletes and selects
// them, and for the selected character hands out the game server's address
// with a one-time ticket.
#pragma once

#include <string>
#include <vector>

#include "Accounts.h"
#include "Session.h"

namespace ts {

constexpr uint32_t kLoginVersion = 0x00050000;
constexpr size_t kLoginRequestSize = 119;
constexpr size_t kCreateRequestMin = 16;
constexpr size_t kDeleteRequestSize = 129;
constexpr size_t kSelectRequestSize = 65;
constexpr size_t kRoleEntrySize = 57;
constexpr size_t kCreateDeleteResultSize = 66;
constexpr size_t kGameAddressSize = 88;

class GatewaySession {
public:
    GatewaySession(Accounts& accounts, uint16_t gamePort, LogSink log)
        : accounts_(accounts), gamePort_(gamePort), log_(std::move(log)) {}

    // Handles one client frame's payload; the answers are appended to `out`.
    void OnMessage(const uint8_t* data, size_t size, std::vector<Message>& out);

    bool LoggedIn() const { return !account_.empty(); }
    const std::string& Account() const { return account_; }

    static const std::vector<HandlerRow<GatewaySession>>& Handlers();

private:
    void OnLogin(const uint8_t* data, size_t size);
    void OnCreate(const uint8_t* data, size_t size);
    void OnDelete(const uint8_t* data, size_t size);
    void OnSelect(const uint8_t* data, size_t size);

    void SendRoleList();
    void SendGameAddress(const RoleSpec& role, uint8_t answer);
    void SendCreateDeleteResult(uint8_t result);

    Accounts& accounts_;
    uint16_t gamePort_;
    LogSink log_;
    std::string account_;
    std::vector<Message>* out_ = nullptr;
};

}  // namespace ts

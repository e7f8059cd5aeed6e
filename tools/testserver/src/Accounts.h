// What the gateway and the game server share: the characters of every
// account that logged in during this run, and the one-time tickets that let
// a selected character onto the game server.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Scenario.h"

namespace ts {

using TicketKey = std::array<uint8_t, 16>;

struct Ticket {
    std::string account;
    RoleSpec role;
};

class Accounts {
public:
    explicit Accounts(std::vector<RoleSpec> startRoles) : startRoles_(std::move(startRoles)) {}

    // The account's characters; an account seen for the first time starts
    // with the scenario's characters.
    std::vector<RoleSpec> Roles(const std::string& account);
    // 1 created; 2 the name is taken; 3 the account has three characters.
    int Create(const std::string& account, const RoleSpec& role);
    bool Delete(const std::string& account, const std::string& name);
    std::optional<RoleSpec> Find(const std::string& account, const std::string& name);

    // A fresh random ticket for the character.
    TicketKey Issue(const std::string& account, const RoleSpec& role);
    // Takes a ticket out (each can be used once); nothing for an unknown key.
    std::optional<Ticket> Redeem(const TicketKey& key);

private:
    std::vector<RoleSpec>& RolesLocked(const std::string& account);

    std::mutex mutex_;
    std::vector<RoleSpec> startRoles_;
    std::map<std::string, std::vector<RoleSpec>> roles_;
    std::map<TicketKey, Ticket> tickets_;
};

}  // namespace ts

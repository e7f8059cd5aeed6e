/*
 * Keeps each account's characters and the outstanding tickets in memory, with one mutex guarding
 * both maps. The public methods take the lock and reach a character list through RolesLocked,
 * which fills it on first use, so even a lookup or a failed delete creates the account's entry.
 * Issue stores a copy of the character under a random key, and Redeem hands that copy back once.
 */
#include "Accounts.h"

#include <random>

namespace ts {

// The caller must already hold mutex_: it is not recursive, so locking here again would deadlock.
// The reference may be used only while that lock is held.
std::vector<RoleSpec>& Accounts::RolesLocked(const std::string& account) {
    auto it = roles_.find(account);
    if (it == roles_.end()) it = roles_.emplace(account, startRoles_).first;
    return it->second;
}

std::vector<RoleSpec> Accounts::Roles(const std::string& account) {
    std::lock_guard<std::mutex> lock(mutex_);
    return RolesLocked(account);
}

int Accounts::Create(const std::string& account, const RoleSpec& role) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = RolesLocked(account);
    for (const auto& r : list)
        if (r.name == role.name) return 2;
    if (list.size() >= kMaxRoles) return 3;
    list.push_back(role);
    return 1;
}

bool Accounts::Delete(const std::string& account, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = RolesLocked(account);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->name == name) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

std::optional<RoleSpec> Accounts::Find(const std::string& account, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& r : RolesLocked(account))
        if (r.name == name) return r;
    return std::nullopt;
}

TicketKey Accounts::Issue(const std::string& account, const RoleSpec& role) {
    // One generator per thread, so the key can be drawn before the lock is taken.
    static thread_local std::mt19937 gen(std::random_device{}());
    TicketKey key{};
    for (auto& b : key) b = static_cast<uint8_t>(gen());
    std::lock_guard<std::mutex> lock(mutex_);
    tickets_[key] = Ticket{account, role};
    return key;
}

std::optional<Ticket> Accounts::Redeem(const TicketKey& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tickets_.find(key);
    if (it == tickets_.end()) return std::nullopt;
    // Moved out before the erase, which destroys the map's element.
    Ticket t = std::move(it->second);
    tickets_.erase(it);
    return t;
}

}  // namespace ts

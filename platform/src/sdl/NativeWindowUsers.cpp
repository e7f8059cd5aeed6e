/*
 * Keeps a mutex-guarded list of which user draws on which window, and empties it of a window's
 * users as that window closes, calling each one back.
 */
#include "sdl/NativeWindowUsers.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace plat::detail {
namespace {

struct Entry {
    const void* window;
    // Not owned: a user has to be removed before it is destroyed, or closing the window would call
    // through a dangling pointer.
    NativeWindowUser* user;
};
std::mutex g_lock;
std::vector<Entry> g_users;

}  // namespace

void AddNativeWindowUser(const void* window, NativeWindowUser* user) {
    if (!window || !user) return;
    std::lock_guard<std::mutex> g(g_lock);
    // A user already listed is moved to the new window, so it has one entry and gets one call per
    // close.
    for (Entry& e : g_users)
        if (e.user == user) {
            e.window = window;
            return;
        }
    g_users.push_back({window, user});
}

void RemoveNativeWindowUser(NativeWindowUser* user) {
    std::lock_guard<std::mutex> g(g_lock);
    g_users.erase(std::remove_if(g_users.begin(), g_users.end(), [user](const Entry& e) { return e.user == user; }),
                  g_users.end());
}

void CloseNativeWindowUsers(const void* window) {
    std::vector<NativeWindowUser*> told;
    {
        std::lock_guard<std::mutex> g(g_lock);
        for (const Entry& e : g_users)
            if (e.window == window) told.push_back(e.user);
        g_users.erase(std::remove_if(g_users.begin(), g_users.end(),
                                     [window](const Entry& e) { return e.window == window; }),
                      g_users.end());
    }
    // The entries are already gone, so a callback that removes itself finds nothing to erase, and
    // it can take the non-recursive mutex without deadlock.
    for (NativeWindowUser* u : told) u->NativeWindowClosing();
}

}  // namespace plat::detail

#include "SessionBus.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace plat::detail {
namespace {

constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
// A path that cannot exist: a connect to it fails at once.
constexpr const char* kNoBus = "unix:path=/dev/null/no-session-bus";

struct Kept {
    std::mutex lock;
    bool kept = false;  // the variable has been hidden
    bool had = false;   // the desktop gave one
    std::string value;
};

Kept& Desktop() {
    static Kept k;
    return k;
}

bool Hidden(const char* value) { return value && std::strcmp(value, kNoBus) == 0; }

}  // namespace

void KeepSessionBusFromSdl() {
    const char* now = std::getenv(kVariable);
    if (Hidden(now)) return;
    Kept& k = Desktop();
    std::lock_guard<std::mutex> g(k.lock);
    k.kept = true;
    k.had = now != nullptr;
    k.value = now ? now : "";
    setenv(kVariable, kNoBus, 1);
}

bool DesktopBusVariable(std::string* value) {
    const char* now = std::getenv(kVariable);
    if (!Hidden(now)) {
        // Set anew since it was hidden (a test's own bus, say): as it is.
        if (now) *value = now;
        return now != nullptr;
    }
    Kept& k = Desktop();
    std::lock_guard<std::mutex> g(k.lock);
    *value = k.value;
    return k.had;
}

ChildEnvironment::ChildEnvironment() {
    const size_t nameLength = std::strlen(kVariable);
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, kVariable, nameLength) == 0 && (*e)[nameLength] == '=') continue;
        entries_.emplace_back(*e);
    }
    std::string bus;
    if (DesktopBusVariable(&bus)) entries_.push_back(std::string(kVariable) + "=" + bus);
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
}

}  // namespace plat::detail

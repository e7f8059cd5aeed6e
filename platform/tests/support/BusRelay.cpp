/*
 * Puts a socket between D-Bus clients and the session bus and can cut the bus's answers short
 * after a given number of bytes. The constructor finds the bus's address, opens a listening socket
 * and points the environment at it; one thread then takes connections, opens a matching one to the
 * bus for each and copies bytes both ways. HoldAfter changes the byte allowance in the list of
 * pairs that thread works on, so both take the same lock. The address must be read before the
 * variable is replaced.
 */
#include "support/BusRelay.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TrayHost.h"

namespace vytest {

struct BusRelay::Impl {
    struct Pair {
        int program = -1, bus = -1;
        size_t left = SIZE_MAX;  // bytes still passed on from the bus
    };
    int listener = -1;
    sockaddr_un busAddress{};
    socklen_t busLength = 0;
    std::string path;
    std::unique_ptr<ScopedEnv> env;
    std::mutex lock;
    std::vector<Pair> pairs;
    std::atomic<bool> stop{false};
    std::thread thread;

    // The bus's socket, from its address (a path or an abstract name).
    bool FindBus(const char* address) {
        DBusAddressEntry** entries = nullptr;
        int n = 0;
        if (!address || !dbus_parse_address(address, &entries, &n, nullptr)) return false;
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            if (std::strcmp(dbus_address_entry_get_method(entries[i]), "unix") != 0) continue;
            const char* where = dbus_address_entry_get_value(entries[i], "path");
            const bool abstract = !where;
            if (abstract) where = dbus_address_entry_get_value(entries[i], "abstract");
            if (!where || std::strlen(where) + 2 > sizeof(busAddress.sun_path)) continue;
            busAddress.sun_family = AF_UNIX;
            std::memcpy(busAddress.sun_path + (abstract ? 1 : 0), where, std::strlen(where));
            // The added byte is a path's ending zero or an abstract name's leading one, already
            // zero in the cleared structure. The length must be exact for an abstract name: 6
            // characters give 2 + 6 + 1 = 9 on Linux.
            busLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + std::strlen(where) + 1);
            found = true;
        }
        dbus_address_entries_free(entries);
        return found;
    }

    // Passes what one side has to the other; false when either side ended.
    static bool Pass(int from, int to, size_t& left) {
        char buf[4096];
        // Never reads beyond the allowance: with 5000 bytes left, one full read takes 4096 and
        // leaves 904, and the next takes at most 904.
        const ssize_t n = read(from, buf, std::min(sizeof(buf), left));
        if (n <= 0) return false;
        if (left != SIZE_MAX) left -= static_cast<size_t>(n);
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
            if (w <= 0) return false;
            done += w;
        }
        return true;
    }

    void Run() {
        while (!stop.load()) {
            std::vector<pollfd> fds{{listener, POLLIN, 0}};
            std::vector<Pair> now;
            {
                std::lock_guard<std::mutex> g(lock);
                now = pairs;
            }
            for (const Pair& p : now) {
                fds.push_back({p.program, POLLIN, 0});
                // A held pair asks for no events from the bus, so data waiting there does not wake
                // the loop; the program's side still passes.
                fds.push_back({p.bus, static_cast<short>(p.left ? POLLIN : 0), 0});
            }
            if (poll(fds.data(), fds.size(), 10) <= 0) continue;
            // Comes before the lock is taken, as Accept takes it itself; a pair added here has no
            // entry in fds and waits for the next round.
            if (fds[0].revents & POLLIN) Accept();
            std::lock_guard<std::mutex> g(lock);
            for (size_t i = 0; i < now.size(); ++i) {
                Pair* p = nullptr;
                for (Pair& q : pairs)
                    if (q.program == now[i].program) p = &q;
                if (!p) continue;
                size_t all = SIZE_MAX;
                bool open = true;
                if (fds[1 + 2 * i].revents) open = Pass(p->program, p->bus, all);
                // The allowance is read afresh, since HoldAfter may have set it to 0 after the
                // copy; a read of 0 bytes would return 0 and look like the end of the connection.
                if (open && p->left && fds[2 + 2 * i].revents) open = Pass(p->bus, p->program, p->left);
                if (!open) {
                    close(p->program);
                    close(p->bus);
                    p->program = -1;
                }
            }
            pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const Pair& q) { return q.program < 0; }),
                        pairs.end());
        }
    }

    void Accept() {
        const int program = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (program < 0) return;
        const int bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bus < 0 || connect(bus, reinterpret_cast<const sockaddr*>(&busAddress), busLength) != 0) {
            if (bus >= 0) close(bus);
            close(program);
            return;
        }
        std::lock_guard<std::mutex> g(lock);
        pairs.push_back({program, bus});
    }
};

BusRelay::BusRelay() : impl_(std::make_unique<Impl>()) {
    if (!impl_->FindBus(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) return;
    impl_->path = "/tmp/vy-bus-relay-" + std::to_string(getpid()) + "-" +
                  std::to_string(reinterpret_cast<uintptr_t>(this));
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (impl_->path.size() >= sizeof(a.sun_path)) return;
    std::memcpy(a.sun_path, impl_->path.c_str(), impl_->path.size() + 1);
    unlink(impl_->path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return;
    }
    impl_->listener = fd;
    impl_->env = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + impl_->path).c_str());
    // Started last, as Run reads the listener and the bus's address without the lock.
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

BusRelay::~BusRelay() {
    if (impl_->listener < 0) return;
    impl_->stop.store(true);
    // The poll's 10 ms limit lets an idle Run see stop soon; after the join the pairs are this
    // thread's alone, so no lock is needed.
    impl_->thread.join();
    impl_->env.reset();
    for (const Impl::Pair& p : impl_->pairs) {
        close(p.program);
        close(p.bus);
    }
    close(impl_->listener);
    unlink(impl_->path.c_str());
}

bool BusRelay::Running() const { return impl_->listener >= 0; }

void BusRelay::HoldAfter(size_t bytes) {
    std::lock_guard<std::mutex> g(impl_->lock);
    // A connection still waiting to be accepted is not in the list and gets no limit.
    for (Impl::Pair& p : impl_->pairs) p.left = bytes;
}

}  // namespace vytest

/*
 * Checks the arguments, passes an address that is already dotted straight through, and otherwise
 * asks the system resolver, which may block the caller until it answers.
 */
#include "net/KHostResolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

#include "platform/Socket.h"

bool ResolveHostToDotted(const char* host, char* out, size_t outSize) {
    if (!host || !*host || !out || outSize < 16) return false;
    uint32_t n = 0;
    if (plat::ParseDottedQuad(host, &n)) {
        std::snprintf(out, outSize, "%s", host);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return false;
    bool ok = false;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        // The first IPv4 entry decides, even if its conversion fails.
        ok = ::inet_ntop(AF_INET, &sin->sin_addr, out, static_cast<socklen_t>(outSize)) != nullptr;
        break;
    }
    ::freeaddrinfo(list);
    return ok;
}

#include "net/KHostResolve.h"

#include <cstdio>
#include <string>

#include "platform/Socket.h"

bool ResolveHostToDotted(const char* host, char* out, size_t outSize) {
    if (!host || !*host || !out || outSize < 16) return false;
    const std::string dotted = plat::ResolveHostIPv4(host);
    if (dotted.empty() || dotted.size() >= outSize) return false;
    std::snprintf(out, outSize, "%s", dotted.c_str());
    return true;
}

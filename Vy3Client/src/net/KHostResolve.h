// Turns a gateway's host name or dotted address into a dotted IPv4 text.
#pragma once

#include <cstddef>

// out (at least 16 bytes) := the first IPv4 address of the host as
// "a.b.c.d".  False when the name cannot be resolved.
bool ResolveHostToDotted(const char* host, char* out, size_t outSize);

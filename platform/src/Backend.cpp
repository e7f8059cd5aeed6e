/*
 * Keeps one atomic backend choice for the process, set from VY_PLATFORM on first use (exactly
 * "null" gives Null, anything else or unset gives Real) and replaceable later.
 */
#include "platform/Backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {
Backend FromEnvironment() {
    const char* v = std::getenv("VY_PLATFORM");
    return (v && std::strcmp(v, "null") == 0) ? Backend::Null : Backend::Real;
}
std::atomic<Backend>& Current() {
    static std::atomic<Backend> b{FromEnvironment()};
    return b;
}
}  // namespace

Backend CurrentBackend() { return Current().load(); }
void SetBackend(Backend b) { Current().store(b); }

}  // namespace plat

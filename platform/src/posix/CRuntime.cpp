/*
 * Converts times, compares text without case and parses numbers on top of the C library. A failed
 * time conversion returns a zeroed tm, and case folding ignores the locale.
 */
#include "platform/CRuntime.h"

#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plat {

bool LocalTime(std::time_t when, std::tm* out) {
    if (!out) return false;
    if (localtime_r(&when, out)) return true;
    std::memset(out, 0, sizeof(*out));
    return false;
}

bool LocalToUtc(const std::tm& local, std::tm* out) {
    if (!out) return false;
    // mktime rewrites its argument, so it gets a copy.
    std::tm copy = local;
    const std::time_t when = std::mktime(&copy);
    if (when != static_cast<std::time_t>(-1) && gmtime_r(&when, out)) return true;
    std::memset(out, 0, sizeof(*out));
    return false;
}

// strcasecmp folds by the locale: ASCII only is folded here, as the "C"
// locale does.
int CompareNoCaseN(const char* a, const char* b, size_t count) {
    for (; count > 0; --count, ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + ('a' - 'A'));
        // "Abc" against "abD" ends at 'c' - 'd' = -1; a shared terminator gives 0.
        if (x != y || x == 0) return static_cast<int>(x) - static_cast<int>(y);
    }
    return 0;
}

int CompareNoCase(const char* a, const char* b) { return CompareNoCaseN(a, b, SIZE_MAX); }

double ParseDoubleC(const char* text, char** end) {
    // Made once and kept for the whole run; its decimal sign is the point, so "1.5" reads alike
    // under any user locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c ? strtod_l(text, end, c) : std::strtod(text, end);
}

}  // namespace plat

// Number conversions of settings files (ini files and tab tables), always in
// the C locale whatever the process locale is.
#pragma once

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/CRuntime.h"

namespace ksettings {

inline bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// As atoi: leading white space, an optional sign, decimal digits; values
// beyond the int range are clamped.
inline int ParseInt(const char* s) {
    while (IsCSpace(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > int64_t(INT_MAX) + 1) v = int64_t(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(v);
}

// As atof.
inline double ParseDouble(const char* s) { return plat::ParseDoubleC(s); }

// As printf "%f".
inline std::string FormatFixed(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return "0.000000";
    return std::string(buf, r.ptr);
}

}  // namespace ksettings

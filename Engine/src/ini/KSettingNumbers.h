// Number conversions of settings files (ini files and tab tables), always in
// the C locale whatever the process locale is.
#pragma once

#include <charconv>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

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

inline locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// As atof.
inline double ParseDouble(const char* s) {
    locale_t c = CLocale();
    return c ? strtod_l(s, nullptr, c) : std::strtod(s, nullptr);
}

// As printf "%f".
inline std::string FormatFixed(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return "0.000000";
    return std::string(buf, r.ptr);
}

}  // namespace ksettings

// The C library's services whose results depend on the process's locale or
// time zone, in the forms the game uses: the local time of a moment, byte
// strings compared without regard to ASCII case, and decimal numbers read
// the same whatever the locale.
#pragma once

#include <cstddef>
#include <ctime>

namespace plat {

// The local calendar time of a moment; false (and *out zeroed) when the
// system cannot tell it.
bool LocalTime(std::time_t when, std::tm* out);
// The UTC calendar time of a local calendar time (fields as std::mktime
// reads them, normalised the same way; tm_isdst -1 lets the system decide);
// false (and *out zeroed) when the system cannot tell it.
bool LocalToUtc(const std::tm& local, std::tm* out);
// Compares as strcmp does with ASCII letters folded to lower case (other
// bytes, TCVN3 and GBK among them, compare as they are).
int CompareNoCase(const char* a, const char* b);
// The same for at most count bytes.
int CompareNoCaseN(const char* a, const char* b, size_t count);
// Reads a decimal number as strtod does in the "C" locale, whatever the
// process's locale says of the decimal point.
double ParseDoubleC(const char* text, char** end = nullptr);

}  // namespace plat

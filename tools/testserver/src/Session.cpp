/*
 * Turns raw bytes and game text into plain ASCII strings that can be put in a log line.
 */
#include "Session.h"

#include <cstdio>

namespace ts {

std::string Hex(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}

std::string Printable(const std::string& text) {
    std::string s;
    for (unsigned char c : text) {
        // The backslash is escaped too, as \x5c, so a literal "\x41" in the text cannot be
        // mistaken for an escaped byte.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            s.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        }
    }
    return s;
}

}  // namespace ts

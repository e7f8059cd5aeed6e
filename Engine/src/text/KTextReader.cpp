// Text-cursor readers.
#include "engine/KTextReader.h"

#include <cstdint>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

}  // namespace

// The cursor moves past leading space, sign and digits even when no digit follows: "-x" returns
// nDefault and leaves the cursor at x.
int KVD_StringGetInt(const char** ppCursor, int nDefault) {
    if (!ppCursor || !*ppCursor) return nDefault;
    const char* p = SkipSpace(*ppCursor);
    bool negative = false;
    if (*p == '-') {
        negative = true;
        p = SkipSpace(p + 1);
    }
    uint32_t value = 0;  // unsigned: long digit runs wrap instead of overflowing
    bool any = false;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<uint32_t>(*p - '0');
        any = true;
        ++p;
    }
    *ppCursor = p;
    if (!any) return nDefault;
    // Unsigned negation wraps modulo 2^32: "-12" becomes 4294967284, which the cast returns as
    // -12.
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

bool KVD_StringSkipSymbol(const char** ppCursor, int nSymbol) {
    if (!ppCursor || !*ppCursor) return false;
    const char* p = SkipSpace(*ppCursor);
    *ppCursor = p;
    // The zero test keeps the cursor on the terminator even when nSymbol is 0. After a mismatch
    // the leading space stays consumed.
    if (*p != static_cast<char>(nSymbol) || *p == 0) return false;
    *ppCursor = p + 1;
    return true;
}

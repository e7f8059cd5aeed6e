// Text-cursor readers: read lists of integers such as "12, -3, 4" from a text,
// moving a cursor along it.
#pragma once

// Skips white space, an optional '-' (and white space after it) and reads
// decimal digits.  The cursor is left after what was read.  Gives the value,
// or nDefault when no digit was read or the cursor is null.  Values beyond the
// 32-bit range wrap around.
int KVD_StringGetInt(const char** ppCursor, int nDefault);

// Skips white space; when the next character is the symbol, steps over it and
// gives true, else leaves the cursor on that character and gives false.
bool KVD_StringSkipSymbol(const char** ppCursor, int nSymbol);

inline int KVD_StringGetInt(char** ppCursor, int nDefault) {
    return KVD_StringGetInt(const_cast<const char**>(ppCursor), nDefault);
}
inline bool KVD_StringSkipSymbol(char** ppCursor, int nSymbol) {
    return KVD_StringSkipSymbol(const_cast<const char**>(ppCursor), nSymbol);
}

/*
 * C string helpers that tolerate null: a null source reads as empty text, and a null destination
 * makes the call do nothing. Comparisons return 1 for equal, the reverse of strcmp's zero. The
 * replace functions find the first match, build the result in a temporary string and copy it back
 * over the text.
 */
#include "engine/KStrBase.h"

#include <cstring>
#include <string>

namespace {
inline const char* OrEmpty(const char* s) { return s ? s : ""; }
}  // namespace

void g_StrCpy(char* destination, const char* source) {
    if (!destination) return;
    const char* s = OrEmpty(source);
    // memmove allows source and destination to overlap; the + 1 carries the terminator.
    std::memmove(destination, s, std::strlen(s) + 1);
}

void g_StrCpyLen(char* destination, const char* source, int size) {
    if (!destination || size <= 0) return;
    const char* s = OrEmpty(source);
    size_t n = std::strlen(s);
    // One byte is kept for the terminator: size 4 stores "hello" as "hel".
    if (n > size_t(size - 1)) n = size_t(size - 1);
    std::memmove(destination, s, n);
    destination[n] = 0;
}

void g_StrCat(char* destination, const char* source) {
    if (!destination) return;
    g_StrCpy(destination + std::strlen(destination), source);
}

// Here size bounds the appended part with its terminator, not the whole destination, so the caller
// needs strlen(destination) + size bytes.
void g_StrCatLen(char* destination, const char* source, int size) {
    if (!destination) return;
    g_StrCpyLen(destination + std::strlen(destination), source, size);
}

char* g_StrEnd(const char* text) {
    if (!text) return nullptr;
    return const_cast<char*>(text + std::strlen(text));
}

int g_StrLen(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int g_StrCmp(const char* a, const char* b) {
    return std::strcmp(OrEmpty(a), OrEmpty(b)) == 0 ? 1 : 0;
}

int g_StrCmpLen(const char* a, const char* b, int n) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    size_t la = std::strlen(a), lb = std::strlen(b);
    size_t m = la < lb ? la : lb;
    if (n < 0) n = 0;
    // The shortest of both texts and n decides, so "ab" and "abc" count as equal for n = 3, and an
    // empty text equals anything.
    if (size_t(n) < m) m = size_t(n);
    return std::memcmp(a, b, m) == 0 ? 1 : 0;
}

void g_StrLower(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text + ('a' - 'A'));
}

void g_StrUpper(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - ('a' - 'A'));
}

namespace {
// Position of the first occurrence of `searched`, or -1.  An empty searched
// text is never found.
long FindFirst(const char* text, const char* searched) {
    int lt = g_StrLen(text), ls = g_StrLen(searched);
    // Rejecting longer searches also keeps the window below inside the text, so g_StrCmpLen
    // compares all ls characters.
    if (ls == 0 || ls > lt) return -1;
    for (int i = 0; i <= lt - ls; ++i)
        if (g_StrCmpLen(text + i, searched, ls)) return i;
    return -1;
}

// Joins head, replacement and tail: "a-b" with at = 1, "-" and "++" gives "a++b".
std::string Replaced(const char* text, long at, const char* searched, const char* replacement) {
    std::string r(text, size_t(at));
    r += OrEmpty(replacement);
    r += text + at + std::strlen(searched);
    return r;
}
}  // namespace

void g_StrRep(char* text, const char* searched, const char* replacement) {
    if (!text) return;
    long at = FindFirst(text, searched);
    if (at < 0) return;
    std::string r = Replaced(text, at, searched, replacement);
    // No size is known here; the caller must provide room for a result that grows.
    std::memcpy(text, r.c_str(), r.size() + 1);
}

int g_StrRep(char* text, int size, const char* searched, const char* replacement) {
    if (!text || size <= 0) return 0;
    long at = FindFirst(text, searched);
    if (at < 0) return 0;
    std::string r = Replaced(text, at, searched, replacement);
    // A result that does not fit is refused whole, leaving the text unchanged.
    if (r.size() + 1 > size_t(size)) return 0;
    std::memcpy(text, r.c_str(), r.size() + 1);
    return 1;
}

int g_IsValidInput(const char* text, int limit) {
    if (!text || !*text) return 0;
    int len = g_StrLen(text);
    if (len >= limit) return 0;
    int allowed = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        // Stopping early leaves allowed below len, so the final comparison fails.
        if (c < 0x30) break;
        if ((c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) ||
            (c >= 0xA1 && c <= 0xAE) || (c >= 0xB5 && c <= 0xBE) || c >= 0xC6)
            ++allowed;
    }
    return allowed == len ? 1 : 0;
}

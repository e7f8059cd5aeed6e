// The engine's byte-string functions.  Strings are zero-terminated bytes
// (TCVN3 or GBK); case folding touches only A-Z and a-z, whatever the locale.
// A null text counts as empty; a null destination makes a copy do nothing.
#pragma once

#include <cstddef>

// Copies the whole source (the destination must hold it; prefer g_StrCpyLen).
void g_StrCpy(char* destination, const char* source);
// `size` is the destination's room including the terminator: for size 2 or
// more copies at most size - 1 bytes and terminates; for size 1 writes only the
// terminator; for size 0 or less does nothing.
void g_StrCpyLen(char* destination, const char* source, int size);
// Appends the source (the destination must hold it; prefer g_StrCatLen).
void g_StrCat(char* destination, const char* source);
// Appends the source; `size` is the room left at the end of the destination,
// terminator included, with the rules of g_StrCpyLen.
void g_StrCatLen(char* destination, const char* source, int size);
// The terminating zero of the text (null for null).
char* g_StrEnd(const char* text);
int g_StrLen(const char* text);
// 1 when both texts have the same length and bytes, else 0.
int g_StrCmp(const char* a, const char* b);
// Compares the first min(length of a, length of b, n) bytes: 1 when equal (so a
// prefix of the other text compares equal), else 0.
int g_StrCmpLen(const char* a, const char* b, int n);
// A-Z to a-z (a-z to A-Z) in place; other bytes are left as they are.
void g_StrLower(char* text);
void g_StrUpper(char* text);
// Replaces the first occurrence of `searched` in place.  The caller's buffer
// must hold the longer result; prefer the sized form.
void g_StrRep(char* text, const char* searched, const char* replacement);
// The same within a buffer of `size` bytes (terminator included): returns 1
// when replaced, 0 when not found or when the result would not fit (the text
// is then left unchanged).
int g_StrRep(char* text, int size, const char* searched, const char* replacement);
// 1 when the text is not empty, shorter than `limit` bytes (limit at most 256)
// and made only of digits, Latin letters and TCVN3 letters.
int g_IsValidInput(const char* text, int limit);

// The printable scrambler.
//
// Bytes b0..b(L-1) become c0..c(L-1).  The key of byte i is one of three bytes
// of the sequence S = w0, w1, w2, c0, c1, ...: k(i) = S[i + S[i] mod 3].  The
// starting window (w0, w1, w2) comes from the constants and, for longer texts,
// from the last plain bytes; since from byte 3 on every key comes from
// scrambled bytes only, deciphering restores the tail first, rebuilds the
// window from it and then restores the first three bytes.
#include "engine/KOneTimePad.h"

#include <cstddef>
#include <vector>

const KOneTimePadKey kDefaultOneTimePadKey = {{0x4B, 0x79, 0x2E, 0x93, 0x5A, 0xC7}, 0x3D};

namespace {

KOneTimePadKey g_key = kDefaultOneTimePadKey;

constexpr int kSpan = 223;  // 32..254

int Mod(int v) {
    const int r = v % kSpan;
    return r < 0 ? r + kSpan : r;
}

// The starting window for a text of length len whose last plain bytes are
// given by plain(i).
template <typename Plain>
void Window(int len, Plain plain, uint8_t w[3]) {
    w[0] = g_key.seed[0];
    w[1] = g_key.seed[1];
    w[2] = g_key.seed[2];
    if (len >= 4) {
        const uint8_t x = plain(len - 1);
        w[0] = (x & 3) ? g_key.seed[2 + (x & 3)] : x;
    }
    if (len >= 5) w[1] = g_key.fixed;
    if (len >= 6) w[2] = plain(len - 2);
    if (len >= 7) w[1] = plain(len - 3);
}

// k(i), with s[0..2] the window and s[3 + j] = c(j).
uint8_t Key(const uint8_t* s, int i) { return s[i + s[i] % 3]; }

}  // namespace

KOneTimePadKey EDOneTimePad_GetKey() { return g_key; }

void EDOneTimePad_SetKey(const KOneTimePadKey& key) { g_key = key; }

void EDOneTimePad_Encipher(char* pBytes, int nLen) {
    if (!pBytes || nLen <= 0) return;
    uint8_t* b = reinterpret_cast<uint8_t*>(pBytes);
    std::vector<uint8_t> s(static_cast<std::size_t>(nLen) + 3);
    Window(nLen, [b](int i) { return b[i]; }, s.data());
    for (int i = 0; i < nLen; ++i) {
        const uint8_t c = static_cast<uint8_t>(Mod(b[i] - Key(s.data(), i) + kSpan) + 32);
        s[i + 3] = c;
        b[i] = c;
    }
}

void EDOneTimePad_Decipher(char* pBytes, int nLen) {
    if (!pBytes || nLen <= 0) return;
    uint8_t* b = reinterpret_cast<uint8_t*>(pBytes);
    std::vector<uint8_t> s(static_cast<std::size_t>(nLen) + 3);
    for (int i = 0; i < nLen; ++i) s[i + 3] = b[i];
    auto restore = [&](int i) { b[i] = static_cast<uint8_t>(Mod(s[i + 3] + Key(s.data(), i) - 64) + 32); };
    for (int i = nLen - 1; i >= 3; --i) restore(i);  // keys from scrambled bytes only
    Window(nLen, [b](int i) { return b[i]; }, s.data());
    for (int i = (nLen < 3 ? nLen : 3) - 1; i >= 0; --i) restore(i);
}

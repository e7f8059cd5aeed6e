// MD5 (RFC 1321).
#include "engine/KMD5.h"

#include <cstdio>
#include <cstring>

namespace {

// One additive constant per step, indexed by the step number in Transform, so the order matters as
// much as the values.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// Rotation per step: each row serves one round of 16 steps and repeats its four amounts.
constexpr int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// n must lie between 1 and 31, as a shift by 32 is undefined; the amounts in kShift run from 4 to
// 23.
uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Mixes one 64-byte block into the running state. The words are built byte by byte, lowest first,
// so the result depends neither on the machine's byte order nor on the block's alignment. The top
// byte is widened before its shift to keep it out of an int's sign bit.
void Transform(md5_state_s* pms, const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) |
               (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    uint32_t a = pms->abcd[0], b = pms->abcd[1], c = pms->abcd[2], d = pms->abcd[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            // Each round reads all 16 words once in its own order; the mask is a modulo 16. Step
            // 16 reads word (80 + 1) & 15 = 1, step 32 word 5 and step 48 word 0.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t next = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    pms->abcd[0] += a;
    pms->abcd[1] += b;
    pms->abcd[2] += c;
    pms->abcd[3] += d;
}

void DigestHex(const char* text, size_t len, char out[33]) {
    md5_state_s s;
    md5_init(&s);
    // md5_append takes an int count; feed long texts in pieces.
    while (len > 0) {
        const int piece = len > 0x40000000 ? 0x40000000 : static_cast<int>(len);
        md5_append(&s, reinterpret_cast<const uint8_t*>(text), piece);
        text += piece;
        len -= piece;
    }
    uint8_t digest[16];
    md5_finish(&s, digest);
    // Each call writes two digits and a terminator that the next call overwrites; the last
    // terminator lands in out[32], hence the 33 bytes.
    for (int i = 0; i < 16; ++i) std::snprintf(out + i * 2, 3, "%02X", digest[i]);
}

}  // namespace

void md5_init(md5_state_s* pms) {
    pms->count[0] = pms->count[1] = 0;
    pms->abcd[0] = 0x67452301;
    pms->abcd[1] = 0xefcdab89;
    pms->abcd[2] = 0x98badcfe;
    pms->abcd[3] = 0x10325476;
    std::memset(pms->buf, 0, sizeof pms->buf);
}

void md5_append(md5_state_s* pms, const uint8_t* data, int nbytes) {
    if (!pms || !data || nbytes <= 0) return;
    // The low count is in bits, so this is the number of bytes waiting in buf. It must be read
    // before the count grows.
    size_t offset = (pms->count[0] >> 3) & 63;
    const uint32_t bits = static_cast<uint32_t>(nbytes) << 3;
    pms->count[1] += static_cast<uint32_t>(nbytes) >> 29;
    pms->count[0] += bits;
    // An unsigned sum smaller than what was added has wrapped, so one is carried into the high
    // word.
    if (pms->count[0] < bits) ++pms->count[1];

    size_t left = static_cast<size_t>(nbytes);
    if (offset) {
        // Tops up the waiting block first. With 60 bytes waiting and 10 new ones, 4 complete the
        // block and the other 6 start the next.
        const size_t copy = offset + left > 64 ? 64 - offset : left;
        std::memcpy(pms->buf + offset, data, copy);
        if (offset + copy < 64) return;
        data += copy;
        left -= copy;
        Transform(pms, pms->buf);
    }
    for (; left >= 64; data += 64, left -= 64) Transform(pms, data);
    if (left) std::memcpy(pms->buf, data, left);
}

void md5_finish(md5_state_s* pms, uint8_t digest[16]) {
    static const uint8_t pad[64] = {0x80};
    uint8_t length[8];
    // The length is saved before padding, because md5_append counts the padding too.
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(pms->count[i >> 2] >> ((i & 3) << 3));
    // Pad to 56 bytes modulo 64, then the 64-bit bit length.
    md5_append(pms, pad, static_cast<int>(((55 - (pms->count[0] >> 3)) & 63) + 1));
    md5_append(pms, length, 8);
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(pms->abcd[i >> 2] >> ((i & 3) << 3));
}

int KVD_StringToMD5String(char* out, const char* text) {
    if (!out) return 0;
    // Missing or empty text leaves an empty string here, whereas KVD_StringToMD5String2 leaves out
    // untouched.
    out[0] = 0;
    if (!text || !text[0]) return 0;
    DigestHex(text, std::strlen(text), out);
    return 1;
}

bool KVD_StringToMD5String2(char* out, const char* text) {
    if (!out || !text || !text[0]) return false;
    char round[33];
    DigestHex(text, std::strlen(text), round);
    // The second and third passes hash the 32 uppercase hex digits of the pass before, not its 16
    // raw bytes, so the letter case affects the result.
    DigestHex(round, 32, out);
    std::memcpy(round, out, 33);
    DigestHex(round, 32, out);
    return true;
}

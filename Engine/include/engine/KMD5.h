// The MD5 message digest, and the upper-case hexadecimal forms of it that the
// game uses for texts typed into its windows.
#pragma once

#include <cstdint>

struct md5_state_s {
    uint32_t count[2];  // message length in bits, low word first
    uint32_t abcd[4];   // chaining words
    uint8_t buf[64];    // the block being filled
};
static_assert(sizeof(md5_state_s) == 88);

void md5_init(md5_state_s* pms);
// Adds nbytes bytes (nothing for 0 or less).
void md5_append(md5_state_s* pms, const uint8_t* data, int nbytes);
// Pads, appends the length and writes the 16 digest bytes.
void md5_finish(md5_state_s* pms, uint8_t digest[16]);

// out (33 bytes) receives the digest of the text as 32 upper-case hexadecimal
// digits and a 0; gives 1.  A null or empty text leaves out "" and gives 0; a
// null out gives 0.
int KVD_StringToMD5String(char* out, const char* text);

// out (33 bytes) receives the digest of the digest of the digest of the text,
// each round taken over the 32 hexadecimal digits of the round before.  A null
// out or text, or an empty text, gives false.
bool KVD_StringToMD5String2(char* out, const char* text);

// A reversible scrambler that turns printable text into other printable text
// in place, of the same length.  Remembered login fields and the chat
// expression list are stored with it.  It hides text from a casual look; it is
// no protection against anyone who has the program.
//
// Every scrambled byte lies in 32..254, whatever the input.  Deciphering gives
// back every text whose bytes all lie in 32..254.
#pragma once

#include <cstdint>

// The scrambler's constants: a seed of six bytes and one fixed byte.  Texts
// scrambled with one set of constants only come back with the same set.
struct KOneTimePadKey {
    uint8_t seed[6];
    uint8_t fixed;
};

// The constants in use (kDefaultOneTimePadKey until changed).
KOneTimePadKey EDOneTimePad_GetKey();
// Replaces the constants, for data written with other ones.
void EDOneTimePad_SetKey(const KOneTimePadKey& key);
extern const KOneTimePadKey kDefaultOneTimePadKey;

// Both do nothing for a null pointer or a length of 0 or less.
void EDOneTimePad_Encipher(char* pBytes, int nLen);
void EDOneTimePad_Decipher(char* pBytes, int nLen);

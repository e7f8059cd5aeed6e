// Encoded text: chat and interface text whose markup has been turned into
// control bytes.  Every function that measures or draws text takes this form.
//
// Items of encoded text:
//   2 R G B   start of a text colour          3   end of the text colour
//   4 R G B   start of a border colour        5   end of the border colour
//   6 lo hi   inline picture number (u16)     9   tab        10   line break
//   32..126   a printable character
//   129..255  in TCVN3 a letter of its own; in GBK the lead byte of a
//             double-byte character, with the byte after it
//
// Markup understood by TEncodeText (tag names are case-sensitive, colour names
// are not): <color=Name> <c=Name> <color> <c> <bclr=Name> <bclr> <pic=N>
// <enter> <item=...>.  CR and CR LF become LF; other control bytes and the
// bytes 127 and 128 are dropped.
//
// All lengths are byte counts.  A null text or a length of 0 or less is an
// empty text.  No function reads or writes outside [text, text + length).
#pragma once

#include <cstdint>

#include "platform/TextEncoding.h"

// Control bytes of encoded text.
enum : unsigned char {
    KTC_COLOR = 2,           // 2 R G B
    KTC_COLOR_RESTORE = 3,   // back to the previous text colour
    KTC_BORDER_COLOR = 4,    // 4 R G B
    KTC_BORDER_RESTORE = 5,  // back to the previous border colour
    KTC_INLINE_PIC = 6,      // 6 lo hi
    KTC_TAB = 9,
    KTC_ENTER = 10,
};

// The code page of the game's text: the one the main window types in, TCVN3
// when there is none.  The functions here and in KTextLayout.h that tell a
// text's characters apart take the code page, this one when the caller does
// not give it: in TCVN3 every byte is a character of its own, in GBK a byte
// from 129 up leads a double-byte character.
plat::CodePage TGameCodePage();

extern "C" {

// 1 for the single-byte letters above 128 of the Vietnamese code page (133,
// 149, 161-174, 181-190, 196, 198-255), else 0.
int IsSpecialAllowChar(unsigned char c);

// Encodes the markup of the text in place and returns the encoded length.  A 0
// byte is stored after the result when it is shorter than the input.  In GBK
// markup right after a lead byte is read as its second byte, and a lead byte
// at the very end of the text is padded with a space when the removed markup
// left room for it; when it did not, the lead byte is kept unpadded (the
// result never exceeds the length).  In TCVN3 a letter from 129 up is copied
// alone: nothing is added after it and markup after it is read.
int TEncodeText(char* pText, int nLen, plat::CodePage cp = TGameCodePage());

// Keeps only well-formed items, in place; returns the kept length (a 0 byte is
// stored after it when it is shorter).  Stray end-of-colour bytes, unknown
// control bytes, 127, 128 and items cut off by the end of the text go.
int TFilterEncodedText(char* pText, int nLen, plat::CodePage cp = TGameCodePage());

// Removes, in place, every item that begins with the control code (with its
// colour or picture bytes); returns the new length.  A code from 129 up gives
// 0 and changes nothing.  Removing 2 does not remove the 3s (nor 4 the 5s).
int TClearSpecialCtrlInEncodedText(char* pText, int nLen, int nCtrl, plat::CodePage cp = TGameCodePage());

// Filters the text, then removes every colour, border and picture item; gives
// the length of the plain text left (tabs and line breaks stay).
int TRemoveCtrlInEncodedText(char* pText, int nLen, plat::CodePage cp = TGameCodePage());

// Position of the next item at or after nStart whose first byte is nCtrl
// (compared as a byte), stepping over colour and picture data and over
// double-byte characters (a byte from 129 up that IsSpecialAllowChar does not
// take as a letter, with the byte after it); -1 when there is none or nStart
// is negative.
int TFindSpecialCtrlInEncodedText(const char* pText, int nLen, int nStart, int nCtrl);

// The colour and border items in force at the end of the text (one saved level
// each): each record receives 4 bytes, the item 2/4 R G B, or a first byte 0
// when none is in force.  Either record may be null.  Returns the position
// where the walk ended (the length, or the start of a cut-off colour item).
int TGetEncodedTextEffectCtrls(const char* pText, int nLen, char* pColor, char* pBorder);

}  // extern "C"

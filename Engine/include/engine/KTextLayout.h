// Measuring, line breaking and cutting of encoded text (see KEncodeText.h).
//
// Widths are counted in units of half a character: a single-byte character is
// 1 unit, a double-byte character (in GBK every lead byte from 129 up with the
// byte after it) 2 units, colour items none; in pixels a unit is half the font
// size.  In TCVN3 every byte is a character of its own, and a line that has
// spaces is broken at its last space that fits (the spaces there are left out)
// rather than inside a word; a word longer than the line is cut where the line
// fills, as every line is in GBK.  Inline pictures are measured by their pixel size, which the
// registered IInlinePicEngineSink gives: a picture w pixels wide counts
// w * 2 / fontSize units.  A line never starts with closing punctuation when
// it can be avoided.
//
// No function reads outside the given length or writes outside the given
// buffer size.
#pragma once

#include <string>
#include <string_view>

#include "engine/IInlinePicEngineSink.h"
#include "engine/KEncodeText.h"

extern "C" {

// Registers the inline-picture provider (replacing an earlier one); gives 0.
int AdviseEngine(IInlinePicEngineSink* pSink);
// Forgets the provider when it is the registered one; gives 0.
int UnAdviseEngine(IInlinePicEngineSink* pSink);

// 1 for the ASCII marks ! ) , : ; > ?, 2 for the full-width closing marks of
// GBK, 0 for any other character.  Reads the byte at p and, in GBK for the
// lead bytes 0xA1 and 0xA3, the one after it.
int TIsCharacterNotAlowAtLineHead(const char* p, plat::CodePage cp = TGameCodePage());

// The character after the one at nPos (in GBK a lead byte from 129 up and its
// second byte count as one), or null when either is a control byte or a line
// break, or the text ends first.
const char* TGetSecondVisibleCharacterThisLine(const char* pText, int nPos, int nLen,
                                               plat::CodePage cp = TGameCodePage());

// Width in pixels: every byte half the font size (integer division), colour
// items, tabs and line breaks nothing, pictures their pixel width.
int TGetTextWidth(const char* pText, int nLen, int nFontSize);

// Lays the text out at nLineWidth units a line (0 or less: no limit) and gives
// the number of lines, tall pictures adding extra lines unless
// bNoPicLines is set.  nLen below 0 means up to the 0 byte.  The font size is
// taken within 4..64.  nSkipLines lines are laid out but not counted;
// nMaxLines (above 0) stops the walk once that many lines are counted.
// *pMaxLineLen receives the widest counted line in units, rounded up.
int TGetEncodedTextLineCount(const char* pText, int nLen, int nLineWidth, int* pMaxLineLen,
                             int nFontSize, int nSkipLines, int nMaxLines, int bNoPicLines,
                             plat::CodePage cp = TGameCodePage());

// The same layout, also giving the pictures on the current line (1 when a
// picture ended the last line), the units on the current line and the bytes
// walked in all.  Any output pointer may be null.
int TGetItemChatLineCount(const char* pText, int nLen, int nLineWidth, int* pMaxLineLen,
                          int nFontSize, int* pPicsOnLine, int* pUnitsOnLine, int* pBytesWalked,
                          int nSkipLines, int nMaxLines, int bNoPicLines, plat::CodePage cp = TGameCodePage());

// Index of the last byte that fits on the first line of nWidth pixels (0 or
// less: no limit): a line break gives its own index, the end of the text
// length - 1.  nLen below 0 means up to the 0 byte.  Every byte counts half
// the font size, so the result may fall inside a double-byte character.
int TGetEncodedTextSingleLineLimitPos(const char* pText, int nLen, int nWidth, int nFontSize);

// Walks whole items until *pnUnits units are taken; the item that reaches or
// passes the count is taken when it reaches it exactly or bStopShort is 0.
// *pnUnits receives the units taken; gives the byte position after them.
int TGetEncodedTextOutputLenPos(const char* pText, int nLen, int* pnUnits, int bStopShort,
                                int nFontSize, plat::CodePage cp = TGameCodePage());

// Cut position in encoded text at or near nWanted bytes that never splits an
// item: an item crossing nWanted is left out when bNotBeyond is set, else taken.
int TSplitEncodedString(const char* pText, int nLen, int nWanted, int bNotBeyond,
                        plat::CodePage cp = TGameCodePage());

// Cut position in a zero-terminated plain text at or near nWanted bytes that
// never splits a double-byte character (the single-byte letters of
// IsSpecialAllowChar stand alone).  With bNotBeyond set the result is at most
// nWanted.
int TSplitString(const char* pText, int nWanted, int bNotBeyond);

// The text itself when it is shorter than nLimit bytes; else the buffer
// (nLimit bytes) holding the text cut to fit with "..", or "." for a limit of
// 2; null for a limit of 1 or less or a null text or buffer.  nLen below 0
// means up to the 0 byte.
const char* TGetLimitLenString(const char* pText, int nLen, char* pBuffer, int nLimit);

// Cuts encoded text to nMaxLines lines of nLineWidth units and to *pnSize
// bytes into pBuffer, ending it with ".." when something was cut.  *pnSize
// receives the length written (no 0 byte is added).  Gives the buffer, or null
// (with *pnSize 0) for bad arguments.
char* TGetLimitLenEncodedString(const char* pText, int nLen, int nFontSize, int nLineWidth,
                                char* pBuffer, int* pnSize, int nMaxLines, int bNoPicLines,
                                plat::CodePage cp = TGameCodePage());

}  // extern "C"

// The text with line breaks put at its spaces, so that laid out at
// lineWidth units a word that fits on a line is never cut in the middle, also
// where the text is drawn by a layout that breaks a line wherever it fills.
// A broken line stays narrower than lineWidth (a full line ends by itself,
// and the break after it would make an empty line); the spaces where a line
// is broken are dropped; a word wider than a line is left for the layout to
// cut.  In GBK a lead byte with no second byte before a break or a control
// item (the end of its line, a colour or a picture) gets a space as its
// second byte, so that the break or the item is not read as one.  Gives the
// text unchanged for a lineWidth of 0 or less.
std::string WrapEncodedTextAtSpaces(std::string_view text, int lineWidth, int fontSize,
                                    plat::CodePage cp = TGameCodePage());

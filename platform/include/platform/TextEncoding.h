// Conversion between the UTF-8 text of the desktop and the game's 8-bit text.
// The game stores Vietnamese text as TCVN3 bytes and a few Chinese texts as
// GBK; conversion happens only at the edges (text input, clipboard, title).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class CodePage { Tcvn3, Gbk };

// Splits UTF-8 text into the game's characters: a value below 256 is one byte,
// a larger value is a double-byte character (lead byte << 8 | trail byte), as
// character messages carry them.  Printable ASCII passes unchanged; control
// characters, malformed UTF-8 and characters without a form in the code page
// are left out (their number goes to *dropped when given).  TCVN3 has no
// upper-case letters with tone marks; they become the lower-case letter's byte,
// which the game's upper-case fonts draw in capitals.  A vowel followed by
// combining marks (the five tone marks, and the circumflex, breve and horn)
// is composed first, as canonical composition does, so that keyboards that
// type a letter and then its mark give the toned letter; a mark that composes
// with nothing is left out.
std::vector<uint16_t> Utf8ToGameChars(std::string_view utf8, CodePage cp, int* dropped = nullptr);

// Keyboards that type a tone mark with a key of its own send the mark alone,
// after the letter it belongs to: such a text opens with combining marks.
// Their code points are added to `marks`; the rest of the text is returned.
std::string_view TakeLeadingMarks(std::string_view utf8, std::vector<uint32_t>& marks);

// The game's character `character` with the combining `mark` composed into
// it, as Utf8ToGameChars composes a letter and the marks after it; 0 when
// the character cannot take that mark (not a vowel, a second tone mark) or
// the result has no form in the code page.
uint16_t ComposeGameChar(uint16_t character, uint32_t mark, CodePage cp);

// The same joined into a byte string.
std::string Utf8ToGame(std::string_view utf8, CodePage cp, int* dropped = nullptr);

// Game bytes to UTF-8.  Bytes without a meaning in the code page are left out.
std::string GameToUtf8(std::string_view text, CodePage cp);

// The Unicode code point of one TCVN3 byte, 0 when the byte stands for nothing.
uint32_t Tcvn3ToCodePoint(uint8_t byte);

}  // namespace plat

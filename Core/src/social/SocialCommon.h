// What the team, friend, guild and trade code share: the client player and
// its character, bounded name copies, and the system messages that carry a
// player record the user can answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/CoreRecords.h"

class KPlayer;
class KNpc;
namespace plat {
class ByteReader;
}

namespace social {

constexpr int NAME_SIZE = 32;

KPlayer& Me();
// The client player's character, or null while it is not bound.
KNpc* MyNpc();
// The client player's character name ("" while not bound).
const char* MyName();
// Bit 0x400 of the restriction flags the server set: no team operation.
bool TeamRestricted();

// Copies at most size - 1 bytes of a text (up to its terminator) and
// terminates the copy; a null text gives "".
void CopyName(char* out, size_t size, const char* text);
template <size_t N>
void CopyName(char (&out)[N], const char* text) {
    CopyName(out, N, text);
}
// The same for a text of a given length (stops at a NUL inside it).
void CopyName(char* out, size_t size, std::string_view text);
template <size_t N>
void CopyName(char (&out)[N], std::string_view text) {
    CopyName(out, N, text);
}
// Length of a text of at most `limit` bytes, or limit + 1 when it is longer
// (the search never looks past limit + 1 bytes).
size_t BoundedLength(const char* text, size_t limit);

// A zeroed player record as the answerable messages carry it (64 bytes of
// extra data behind the system message record).
using KAnswerRecord = KUiPlayerEntry;

// The player record's words as this code uses them: the id that team and
// territory requests use is the owner id, and the fourth word behind the
// name is the "team state" word.
inline int32_t& TeamState(KUiPlayerRef& ref) { return ref.nResKind; }

// The character a held player record was made for: the one that carries
// the record's NPC id now, wherever its slot.  A record whose character
// has left the view gives null, and the chat says so (the game folder's
// text, with the record's name in the place of its "%s").
KNpc* HeldCharacter(const KUiPlayerRef* ref);
// The number of that text among the world library's numbered texts.
constexpr int PLAYER_GONE_TEXT = 9101;

// A plain system message with one name in it (the format is the code's own).
void ShowNamed(const char* format, const char* name);

// A system message with the answer record behind it (mode, kind, option 3,
// 64 bytes of extra data).
void ShowAnswerable(const char* text, int mode, int kind, const KAnswerRecord& record);

}  // namespace social

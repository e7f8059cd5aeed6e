// What the shell's per-id answers share: the client player and its
// character, the character of a server id, caller records and texts, and the
// refusal messages.
#pragma once

#include <cstddef>
#include <cstdint>

class KNpc;
class KPlayer;

namespace shell {

KPlayer& Me();
// The client player's character, or null while the player is not bound.
KNpc* ClientNpc();
int ClientNpcIndex();
// The character of a server id (null: none, or id 0).
KNpc* NpcOfId(uint32_t id);
// The character at a table index 1..255 in use, or null.
KNpc* NpcAt(intptr_t index);

// Copies a zero-terminated text into a field of `size` bytes, cut to fit and
// always terminated; a null source gives an empty text.
void CopyText(char* out, size_t size, const char* text);
// The length of a text within `size` bytes.
size_t BoundedLength(const char* text, size_t size);

// A plain system message for the player; 1.
int Say(const char* text);

// Runs `function` of a world script named by its game path for the client
// player, with the arguments of `format`; 1 when the script ran.
int RunScript(const char* path, const char* function, const char* format, ...);

// A name of letters, digits and underscores only, 1 to size-1 bytes.
bool IsPlainName(const char* name, size_t size);
// A game path that names a file inside the game folder: no drive, no ".."
// step and no control bytes.
bool StaysInGameFolder(const char* path, size_t size);

}  // namespace shell

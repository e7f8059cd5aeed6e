// What the login-stage windows share: the files of the scheme folder that
// are not a window's own scheme, the interface sounds, the numbered texts
// of the interface settings and the character tests of account and
// character names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/KUiContext.h"

class IIniFile;

namespace loginui {

// Opens "<current scheme folder>\\<name>" for files that are not a window's
// own scheme file; null when missing.  The caller releases it.
IIniFile* OpenSchemeIni(const char* name);

void PlaySound(int index);
void PlaySoundByName(const char* name);

// "\settings\misc\ui.ini" [InfoString] <n>: the message text (at most 127
// bytes); empty when missing.
void InfoString(int n, char* out, size_t size);

// Account and character name bytes, as the UI context judges them.
using ::IsAccountNameChar;
using ::IsNameCharAllowed;

// Lower-cases the ASCII capitals in place.
void LowerAscii(char* text);

}  // namespace loginui

// What the login-stage windows share: the scheme folder their layouts come
// from, the interface sounds, the numbered texts of the interface settings
// and the character tests of account and character names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "services/KUiContext.h"

class IIniFile;
class KWndWindow;

namespace loginui {

// The scheme folder "\ui\%03d%c" from "\config.ini" [Client] UiVersion and
// UiMode (version 1, mode 'a' when missing).
void SchemePath(char* out, size_t size);
// Opens "<scheme folder>\<name>"; null when missing.  The caller releases it.
IIniFile* OpenSchemeIni(const char* name);
// Reads the layout of the window and of its named children from one ini
// file; false when the file is missing (the windows keep their defaults).
struct LayoutItem {
    KWndWindow* window;
    const char* section;
};
bool LoadLayout(const char* file, const LayoutItem* items, size_t count);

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

// The program-wide operations through which the application and the client
// states drive the whole user interface: set-up, start, entering and leaving
// the world, closing windows in bulk, pulse, paint, input routing and
// shut-down; the interface sounds and the UI state value.  Main thread only.
#pragma once

#include "platform/Win32Defs.h"

enum KUiStateValue {
    UI_STATE_IDLE = 0,
    UI_STATE_LOGIN = 1,
    UI_STATE_IN_GAME = 2,
};

int UiInit();
int UiStart();
void UiSetScreenSize(int width, int height);
void UiPulse();
void UiPaint(int frame);
void UiProcessInput(UINT message, WPARAM wParam, LPARAM lParam);
// While a key message is handled: whether it is the keyboard's repeat of a
// key held down (Windows' previous-key-state bit, lParam bit 30).
bool UiKeyMessageRepeats();
void UiEnterGame();
void UiExitGame();
int UiExit();
bool UiCloseAllWindows(bool destroy);
// Closes the topmost shown window of those the player closes (the escape
// menu among them) as its close button would; false when none is shown.
bool UiCloseTopWindow();
void UiCloseLoginWindows();
void UiDeletePortrait();

// Gives the window toolkit the hot keys, the cursor of the UI mode and the
// interface sounds (UiInit), or takes them back (UiExit).
void UiInstallToolkitServices(bool install);

int UiGetState();
bool UiIsIdle();
void UiSetIdle();
void UiSetInGame();

// Interface sounds: 0 a game window opens, 1 a login-stage window opens,
// 2 the mouse comes over a button, 3 slot contents change, 4 a gender button
// is chosen, 5 a friend's status changes.
enum { UI_SOUND_COUNT = 6, UI_SOUND_NAME_SIZE = 80 };
bool LoadUiSounds();
int PlayUiSound(int index);
int PlayUiSoundByName(const char* name);
const char* GetUiSoundName(int index);


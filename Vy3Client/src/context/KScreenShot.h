// Screen captures named by the local date and time in a capture folder, and
// the question asked when the game window is closed.
#pragma once

#include <cstddef>
#include <ctime>

// A non-empty path shorter than 260 characters becomes the capture folder
// (with a final backslash added when missing); true.  Anything else takes the
// default, the "ScreenShot" folder on the user's desktop; false when the
// desktop folder cannot be found (the folder then stays unset).
bool SetScreenShotPath(const char* path);
const char* GetScreenShotPath();
// "%Y-%m-%d_%H-%M-%S" of the local time; false when size is below 128.
bool MakeTimeFileName(char* buffer, size_t size);
// The same for a given time (tests).
bool MakeTimeFileNameAt(char* buffer, size_t size, time_t when);
// Saves the current frame as "<folder><time>.jpg" (or ".bmp") through the
// presentation shell; false when nothing was saved.
bool SaveScreenShot(bool jpeg, int quality);
// Closing the window: 1 keeps the game running, 0 lets it quit.  In the
// world the escape menu opens instead; elsewhere the player is asked.
int UiConfirmQuit();

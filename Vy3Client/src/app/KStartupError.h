// Start-up failure reporting: the failing step keeps an error code and a step
// name, and one error box tells the player before the program ends.
#pragma once

#include <string>

// The code of a settings file that is there but too large to read (the
// step names the file).
constexpr int kErrorFileTooLarge = 7;

void SetErrorCode(int code);
int GetErrorCode();
// Copies at most 31 characters.
void SetErrorStep(const char* text);
const char* GetErrorStep();
// Shows the error box for the pending code (nothing when none is pending),
// then clears the code and the step name.
void ShowErrorBox();
// The box's text: the format of "\UI\ErrorMsg.ini" [Strings] <code> (or
// Unknown, or the built-in text) with '~' made a line break and only the
// placeholders %d (the code) and %s (the step) filled; every other '%' stays
// as it is.
std::string FormatErrorText(const char* format, int code, const char* step);
// The text for the pending code, as ShowErrorBox would show it.
std::string PendingErrorText();

// The game windows by class name ("KUiShop", "KUiMsgPad", ...), as the client
// callback and the UI life cycle reach them.  Each window module registers
// its operations once; a window that is not registered is neither visible
// nor existing, and every operation on it does nothing and gives 0.
//
// `Call` carries the window's own operations by name ("UpdateData",
// "OnNotify", "AddChannelMessage", ...) with up to two parameters, ints or
// record pointers that are valid during the call only.
#pragma once

#include <cstdint>

// Texts for an operation that takes more than one: a pointer to this record
// goes as the first parameter (entries not used are null).
struct KUiTextArgs {
    const char* a[4];
};

struct KUiWindowOps {
    // The window's get-if-visible: shown on screen.
    bool (*IsVisible)() = nullptr;
    // The window object exists (shown or hidden).
    bool (*Exists)() = nullptr;
    // OpenWindow with its parameters (the window knows how many it takes).
    int (*Open)(intptr_t a, intptr_t b) = nullptr;
    // CloseWindow: destroy deletes the window, else it is hidden.
    void (*Close)(bool destroy) = nullptr;
    int (*Call)(const char* operation, intptr_t a, intptr_t b) = nullptr;
};

// Registers (or replaces) the operations of a window class; an empty or null
// name is refused.
bool UiRegisterWindow(const char* name, const KUiWindowOps& ops);
void UiUnregisterWindow(const char* name);
// Every window forgotten (tests).
void UiClearWindowRegistry();

bool UiWindowIsVisible(const char* name);
bool UiWindowExists(const char* name);
int UiWindowOpen(const char* name, intptr_t a = 0, intptr_t b = 0);
void UiWindowClose(const char* name, bool destroy);
int UiWindowCall(const char* name, const char* operation, intptr_t a = 0, intptr_t b = 0);
// Call only when the window is visible; 0 otherwise.
int UiWindowCallIfVisible(const char* name, const char* operation, intptr_t a = 0, intptr_t b = 0);

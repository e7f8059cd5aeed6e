// The engine's start and stop entry points.  The display, input and sound
// objects register small hooks here when they exist; a hook left null is
// skipped.
#pragma once

struct KEngineMediaHooks {
    // Start-up: a display or input hook answering 0 fails g_InitEngine; the
    // sound hook's answer is ignored.
    int (*initDisplay)() = nullptr;
    int (*initInput)() = nullptr;
    int (*initSound)() = nullptr;
    void (*exitDisplay)() = nullptr;
    void (*exitInput)() = nullptr;
    void (*exitSound)() = nullptr;
    // The display's joined 16-bit colour mask: 0xFFFF for 565, 0x7FFF for 555.
    unsigned int (*displayMask16)() = nullptr;
};
extern KEngineMediaHooks g_EngineMediaHooks;

// Looks for the debug viewer, sets the root path to the working directory
// and starts the display, input and sound; 1 or 0.
int g_InitEngine();
// Stops the display, input and sound.
void g_ExitEngine();

// What the heads-up bars share: moving a bar to the place its scheme file
// gives, and the placement operations the scripts use on them.
#pragma once

#include "engine/KHeld.h"
#include "windows/KUiWindowPattern.h"

// Moves the window to Left, Top (default 0) of section Main of the file.
inline void HudMoveToSchemePosition(KWndWindow& window, const char* folder, const char* file) {
    KHeldIni ini(UiOpenSchemeFile(folder, file));
    if (!ini) return;
    int x = 0, y = 0;
    ini->GetInteger("Main", "Left", 0, &x);
    ini->GetInteger("Main", "Top", 0, &y);
    window.SetPosition(x, y);
}

// The operations SetPosition, SetSize, Show and Hide of bar W, on the bar
// when it exists.
#define HUD_PLACEMENT_OPERATIONS(W)                          \
    UiOpEntry<UIOP(W, SetPosition)>([](int x, int y) {       \
        W* bar = W::Existing();                              \
        if (bar) bar->SetPosition(x, y);                     \
        return bar ? 1 : 0;                                  \
    }),                                                      \
    UiOpEntry<UIOP(W, SetSize)>([](int width, int height) {  \
        W* bar = W::Existing();                              \
        if (bar) bar->SetSize(width, height);                \
        return bar ? 1 : 0;                                  \
    }),                                                      \
    UiOpEntry<UIOP(W, Show)>([]() {                          \
        W* bar = W::Existing();                              \
        if (bar) bar->Show();                                \
        return bar ? 1 : 0;                                  \
    }),                                                      \
    UiOpEntry<UIOP(W, Hide)>([]() {                          \
        W* bar = W::Existing();                              \
        if (bar) bar->Hide();                                \
        return bar ? 1 : 0;                                  \
    })

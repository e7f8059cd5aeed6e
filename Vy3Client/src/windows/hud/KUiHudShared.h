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
#define HUD_PLACEMENT_OPERATIONS(W)                                                      \
    {UIOP(W, SetPosition),                                                               \
     [](intptr_t x, intptr_t y) {                                                        \
         W* bar = W::Existing();                                                         \
         if (bar) bar->SetPosition(static_cast<int>(x), static_cast<int>(y));            \
         return bar ? 1 : 0;                                                             \
     }},                                                                                 \
        {UIOP(W, SetSize),                                                               \
         [](intptr_t w, intptr_t h) {                                                    \
             W* bar = W::Existing();                                                     \
             if (bar) bar->SetSize(static_cast<int>(w), static_cast<int>(h));            \
             return bar ? 1 : 0;                                                         \
         }},                                                                             \
        {UIOP(W, Show),                                                                  \
         [](intptr_t, intptr_t) {                                                        \
             W* bar = W::Existing();                                                     \
             if (bar) bar->Show();                                                       \
             return bar ? 1 : 0;                                                         \
         }},                                                                             \
    {                                                                                    \
        UIOP(W, Hide), [](intptr_t, intptr_t) {                                          \
            W* bar = W::Existing();                                                      \
            if (bar) bar->Hide();                                                        \
            return bar ? 1 : 0;                                                          \
        }                                                                                \
    }

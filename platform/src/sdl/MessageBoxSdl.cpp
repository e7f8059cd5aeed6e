/*
 * Shows messages and yes/no questions through SDL, or on the null backend records them and answers
 * from preset values. ShowMessageBox may start the video system for its box and falls back to
 * standard error, while AskYesNoIfShown needs video already up and otherwise returns -1. The null
 * backend's state sits behind one mutex that each helper takes for itself, so no caller may hold
 * it while calling them.
 */
#include <SDL.h>

#include <cstdio>
#include <mutex>

#include "platform/Backend.h"
#include "platform/DisplayLoss.h"
#include "platform/MessageBox.h"
#include "sdl/MessageBoxSdl.h"

namespace plat {
namespace null {
namespace {
std::mutex g_lock;
std::vector<std::string> g_boxes;
bool g_answerYes = true;
bool g_boxMissing = false;
std::string g_lastButtons;
}  // namespace

void SetQuestionBoxMissing(bool missing) {
    std::lock_guard<std::mutex> g(g_lock);
    g_boxMissing = missing;
}

bool BoxMissing() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_boxMissing;
}

std::string LastQuestionButtons() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_lastButtons;
}

// Empty labels have already been replaced by the caller, so a question asked without any is
// recorded as "Yes|No".
void RecordButtons(const std::string& yes, const std::string& no) {
    std::lock_guard<std::mutex> g(g_lock);
    g_lastButtons = yes + "|" + no;
}

void SetQuestionAnswer(bool yes) {
    std::lock_guard<std::mutex> g(g_lock);
    g_answerYes = yes;
}

bool Answer() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_answerYes;
}

void Record(const std::string& text) {
    std::lock_guard<std::mutex> g(g_lock);
    g_boxes.push_back(text);
}

// The swap empties the shared list under the lock, so each recorded text, from messages and
// questions alike, is handed out once.
std::vector<std::string> TakeMessageBoxes() {
    std::lock_guard<std::mutex> g(g_lock);
    std::vector<std::string> out;
    out.swap(g_boxes);
    return out;
}
}  // namespace null

namespace detail {
namespace {
int ShowSdlBox(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}
NativeBoxFn g_nativeBox = ShowSdlBox;
}  // namespace

NativeBoxFn SetNativeBox(NativeBoxFn fn) {
    const NativeBoxFn before = g_nativeBox;
    g_nativeBox = fn ? fn : ShowSdlBox;
    return before;
}

bool VideoIsUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace detail

void ShowMessageBox(const std::string& title, const std::string& text) {
    if (CurrentBackend() == Backend::Null) {
        null::Record(text);
        return;
    }
    // A message box needs the video system.  When nothing holds it (a start
    // that failed before its window opened, or after the window closed) it is
    // brought up for the box and given back afterwards; without a display the
    // text goes to the standard error stream.
    const bool ownVideo = !DisplayLost() && !SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const bool shown = !DisplayLost() && SDL_WasInit(SDL_INIT_VIDEO) && detail::g_nativeBox(title, text) == 0;
    if (ownVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (shown) return;
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
}

bool AskYesNo(const std::string& title, const std::string& text, const std::string& yes, const std::string& no) {
    // Only an explicit no gives false: a question that could not be shown (-1) comes back as true.
    // Callers that must tell the two apart need AskYesNoIfShown.
    return AskYesNoIfShown(title, text, yes, no) != 0;
}

int AskYesNoIfShown(const std::string& title, const std::string& text, const std::string& yes,
                    const std::string& no) {
    const std::string yesText = yes.empty() ? "Yes" : yes;
    const std::string noText = no.empty() ? "No" : no;
    if (CurrentBackend() == Backend::Null) {
        // Tested before recording, so a question that counts as not shown leaves no trace in the
        // recorded texts or buttons.
        if (null::BoxMissing()) return -1;
        null::Record(text);
        null::RecordButtons(yesText, noText);
        return null::Answer() ? 1 : 0;
    }
    if (DisplayLost() || !SDL_WasInit(SDL_INIT_VIDEO)) return -1;
    // The ids 1 and 0 are what SDL reports in `chosen`. The labels are borrowed from yesText and
    // noText, which have to outlive the call that shows the box.
    const SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yesText.c_str()},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, noText.c_str()},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    // Anything but the yes button counts as no, including -1 when the box is closed without a
    // choice.
    return chosen == 1 ? 1 : 0;
}

}  // namespace plat

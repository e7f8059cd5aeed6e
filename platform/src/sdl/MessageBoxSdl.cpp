#include <SDL.h>

#include <cstdio>
#include <mutex>

#include "platform/Backend.h"
#include "platform/MessageBox.h"

namespace plat {
namespace null {
namespace {
std::mutex g_lock;
std::vector<std::string> g_boxes;
}  // namespace

void Record(const std::string& text) {
    std::lock_guard<std::mutex> g(g_lock);
    g_boxes.push_back(text);
}

std::vector<std::string> TakeMessageBoxes() {
    std::lock_guard<std::mutex> g(g_lock);
    std::vector<std::string> out;
    out.swap(g_boxes);
    return out;
}
}  // namespace null

void ShowMessageBox(const std::string& title, const std::string& text) {
    if (CurrentBackend() == Backend::Null) {
        null::Record(text);
        return;
    }
    // A message box needs a video driver; without one the text goes to the
    // standard error stream.
    if (SDL_WasInit(SDL_INIT_VIDEO) &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
}

}  // namespace plat

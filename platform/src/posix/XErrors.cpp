/*
 * Sorts X errors into per-connection counts, a window-gone flag and one kept error. OnXError fills
 * these from inside Xlib, and the other functions register what to watch or read the results. The
 * lists and the kept error sit in one State() under its mutex, while two atomic flags answer the
 * frequent questions without it.
 */
#include "XErrors.h"

#include <algorithm>
#include <iterator>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace plat::detail {
namespace {

struct Errors {
    std::mutex lock;
    std::vector<std::pair<Display*, int>> connections;  // watched, with their count
    std::vector<std::pair<Display*, unsigned long>> windows;
    bool kept = false;  // an error to tell was kept
    bool told = false;  // and taken
    XErrorRecord first;
};

// Never destroyed: an error may come while the program's statics go.
Errors& State() {
    static Errors* errors = new Errors;
    return *errors;
}

// Nothing clears this, so it stays true even after the window is forgotten.
std::atomic<bool> g_windowGone{false};
std::atomic<bool> g_toTell{false};  // an error kept is waiting to be told

int OnXError(Display* display, XErrorEvent* e) {
    Errors& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Watched connections come first: a BadWindow on one is only counted, even if that window is
    // watched too.
    for (auto& [d, count] : s.connections)
        if (d == display) {
            ++count;
            return 0;
        }
    if (e->error_code == BadWindow || e->error_code == BadDrawable)
        for (const auto& [d, window] : s.windows)
            if (d == display && window == e->resourceid) {
                g_windowGone.store(true);
                return 0;
            }
    // kept is never reset, so later errors of this kind are dropped.
    if (!s.kept) {
        s.kept = true;
        g_toTell.store(true);
        s.first.code = e->error_code;
        s.first.request = e->request_code;
        s.first.minor = e->minor_code;
        s.first.resource = e->resourceid;
    }
    return 0;
}

}  // namespace

void InstallXErrorHandler() { XSetErrorHandler(&OnXError); }

void WatchXErrors(Display* display) {
    {
        // The connection is listed before the handler is set, and the inner block frees the lock
        // before Xlib is called.
        Errors& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        s.connections.push_back({display, 0});
    }
    InstallXErrorHandler();
}

// Also 0 for a display that is not watched, or no longer is.
int XErrorsOn(Display* display) {
    Errors& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    for (const auto& [d, count] : s.connections)
        if (d == display) return count;
    return 0;
}

void ForgetXErrors(Display* display) {
    Errors& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // A later connection may get the same address and would otherwise match the old entry.
    s.connections.erase(std::remove_if(s.connections.begin(), s.connections.end(),
                                       [&](const auto& c) { return c.first == display; }),
                        s.connections.end());
}

void WatchXWindow(Display* display, unsigned long window) {
    Errors& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.windows.push_back({display, window});
}

void ForgetXWindow(unsigned long window) {
    Errors& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.windows.erase(
        std::remove_if(s.windows.begin(), s.windows.end(), [&](const auto& w) { return w.second == window; }),
        s.windows.end());
}

bool XWindowGone() { return g_windowGone.load(); }

bool TakeXErrorToTell(XErrorRecord* error) {
    // The usual "nothing new" answer needs no lock. The handler raises the flag before it fills in
    // the record, but holds the lock throughout, so the copy below waits for a complete one.
    if (!g_toTell.exchange(false)) return false;
    Errors& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.kept || s.told) return false;
    s.told = true;
    *error = s.first;
    return true;
}

const char* XErrorName(int code) {
    static const char* const kNames[] = {
        nullptr,       "BadRequest", "BadValue",          "BadWindow", "BadPixmap",   "BadAtom",
        "BadCursor",   "BadFont",    "BadMatch",          "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor",    "BadGC",      "BadIDChoice",       "BadName",   "BadLength",   "BadImplementation"};
    // Code 3 gives "BadWindow" and 17 "BadImplementation"; 0, negative codes and 18 upwards, where
    // extensions have theirs, give null.
    return code > 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : nullptr;
}

}  // namespace plat::detail

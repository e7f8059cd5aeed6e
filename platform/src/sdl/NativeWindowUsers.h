// Displays that draw on the main window without owning it.  The window tells
// them before its native window goes, so that they let go of their renderer
// and texture on it first (SDL frees those with the window).
#pragma once

namespace plat::detail {

class NativeWindowUser {
public:
    // The native window is about to be destroyed: drop everything made on it.
    virtual void NativeWindowClosing() = 0;

protected:
    ~NativeWindowUser() = default;
};

// Any thread.  A user is registered on one window at a time.
void AddNativeWindowUser(const void* nativeWindow, NativeWindowUser* user);
void RemoveNativeWindowUser(NativeWindowUser* user);
// Forgets the window's users and tells each of them (outside the registry's
// lock, so that they may use it).
void CloseNativeWindowUsers(const void* nativeWindow);

}  // namespace plat::detail

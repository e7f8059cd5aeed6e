/*
 * Loads shared libraries by plug-in name from the program's folder or by absolute path, and looks
 * up their symbols. One object owns at most one handle: opening closes the earlier library, and
 * moving hands the handle over.
 */
#include "platform/DynLib.h"

#include <dlfcn.h>

#include <utility>

#include "platform/ProcessInfo.h"

namespace plat {

DynLib::~DynLib() { Close(); }

DynLib::DynLib(DynLib&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)), error_(std::move(o.error_)) {}

DynLib& DynLib::operator=(DynLib&& o) noexcept {
    if (this != &o) {
        Close();
        handle_ = std::exchange(o.handle_, nullptr);
        error_ = std::move(o.error_);
    }
    return *this;
}

// "sound" becomes "libsound.so"; "sound.so" stays as it is.
std::string DynLib::FileNameFor(const std::string& name) {
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) return name;
    return "lib" + name + ".so";
}

bool DynLib::Open(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        error_ = "plug-in names carry no folder";
        return false;
    }
    return OpenPath(ProgramDir() + FileNameFor(name));
}

bool DynLib::OpenPath(const std::string& absolutePath) {
    // This comes before the checks, so even a failed open ends the earlier library; pointers from
    // its Symbol calls must not be used any more.
    Close();
    if (absolutePath.empty() || absolutePath[0] != '/') {
        error_ = "not an absolute path: " + absolutePath;
        return false;
    }
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the symbols from libraries loaded later.
    handle_ = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : "dlopen failed";
        return false;
    }
    error_.clear();
    return true;
}

void DynLib::Close() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynLib::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

}  // namespace plat

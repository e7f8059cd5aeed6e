// Dynamic libraries by name: the game's plug-ins are loaded from the program's
// own folder by absolute path, never through a search path.
#pragma once

#include <string>

namespace plat {

class DynLib {
public:
    DynLib() = default;
    ~DynLib();
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;
    DynLib(DynLib&& o) noexcept;
    DynLib& operator=(DynLib&& o) noexcept;

    // Loads "lib<name>.so" (or the file name as given when it already ends in
    // ".so") from the program's folder.  False when it cannot be loaded; the
    // reason is kept in error().
    bool Open(const std::string& name);
    // Loads a library by an absolute path.
    bool OpenPath(const std::string& absolutePath);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    template <class F>
    F Function(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }
    const std::string& error() const { return error_; }

    // The file name a plug-in named <name> has on this platform.
    static std::string FileNameFor(const std::string& name);

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace plat

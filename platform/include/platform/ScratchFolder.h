// A folder of its own for a test, a fuzz target or a benchmark: made with a
// unique name under VY_TEST_WORK (set by the test runner), else TMPDIR, else
// /tmp, and removed with everything in it when the object goes.
#pragma once

#include <string>

namespace plat {

class ScratchFolder {
public:
    // prefix: the start of the folder's name (letters, digits, '-', '_').
    explicit ScratchFolder(const char* prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's absolute path without a trailing separator; empty when no
    // folder could be made.
    const std::string& Path() const { return path_; }
    bool IsValid() const { return !path_.empty(); }

private:
    std::string path_;
};

}  // namespace plat

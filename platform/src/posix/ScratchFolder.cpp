/*
 * Makes a uniquely named folder that lives as long as its object and tries to remove it, contents
 * included, on destruction. Failures are silent on both sides: an empty path_ marks that no folder
 * was made.
 */
#include "platform/ScratchFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace plat {

ScratchFolder::ScratchFolder(const char* prefix) {
    const char* base = std::getenv("VY_TEST_WORK");
    if (!base || !*base) base = std::getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(base, ec);
    if (ec) return;
    // With TMPDIR=/var/tmp and a null prefix this gives /var/tmp/vy-XXXXXX. mkdtemp overwrites the
    // X's in place, hence the writable, null-terminated copy.
    std::string pattern = (dir / ((prefix && *prefix ? prefix : "vy") + std::string("-XXXXXX"))).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // Tests may leave read-only folders behind: make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        if (it->is_directory(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ec);
}

}  // namespace plat

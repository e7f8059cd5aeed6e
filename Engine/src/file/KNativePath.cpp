// Engine names to native paths.  Game data spells one file several ways
// ("\config.ini" and "\Config.ini", "\UI" and "\ui"), so on a case-sensitive
// file system each component is looked up case-insensitively: the exact
// spelling first, then a folded match in its folder, remembered for later.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "KFilePathInternal.h"

namespace {

std::mutex g_foundLock;
std::unordered_map<std::string, std::string> g_found;  // folder + '\0' + folded name -> name

std::string Fold(const std::string& s) {
    std::string f = s;
    for (char& c : f)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return f;
}

bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& comp) {
    if (dir.empty()) return comp;
    if (dir.back() == '/') return dir + comp;
    return dir + "/" + comp;
}

// The spelling of comp inside dir that matches it case-insensitively, or "".
std::string FindFolded(const std::string& dir, const std::string& comp) {
    const std::string folded = Fold(comp);
    const std::string key = (dir.empty() ? std::string(".") : dir) + '\0' + folded;
    {
        std::lock_guard<std::mutex> g(g_foundLock);
        auto it = g_found.find(key);
        if (it != g_found.end()) {
            if (Exists(Join(dir, it->second))) return it->second;
            g_found.erase(it);
        }
    }
    std::string best;
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            // Several spellings may exist side by side: take the smallest so
            // that the choice does not depend on the folder's order.
            if (Fold(n) == folded && (best.empty() || n < best)) best = n;
        }
        closedir(d);
    }
    if (!best.empty()) {
        std::lock_guard<std::mutex> g(g_foundLock);
        g_found[key] = best;
    }
    return best;
}

}  // namespace

namespace kfile {

std::string NativePath(const std::string& full) {
    std::string p = full;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || Exists(p)) return p;

    std::string out = p[0] == '/' ? "/" : "";
    bool missing = false;
    size_t i = 0;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        const std::string comp = p.substr(i, j - i);
        i = j + 1;
        if (comp.empty()) continue;
        const std::string exact = Join(out, comp);
        if (missing || comp == "." || comp == ".." || Exists(exact)) {
            out = exact;
            continue;
        }
        const std::string found = FindFolded(out, comp);
        if (found.empty()) {
            missing = true;  // the rest keeps the caller's spelling
            out = exact;
        } else {
            out = Join(out, found);
        }
    }
    if (p.back() == '/' && !out.empty() && out.back() != '/') out += '/';
    return out;
}

bool NativeFileExists(const std::string& native) {
    struct stat st;
    return !native.empty() && stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool NativeRemove(const std::string& native) { return ::unlink(native.c_str()) == 0; }

bool NativeRenameNoReplace(const std::string& from, const std::string& to) {
    // A hard link fails when the target exists, so nothing is overwritten.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    if (Exists(to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void MakeFolders(const std::string& full, size_t scanStart) {
    auto make = [](const std::string& engine) {
        const std::string native = NativePath(engine);
        if (!native.empty()) ::mkdir(native.c_str(), 0777);  // an existing folder is fine
    };
    for (size_t i = scanStart; i < full.size(); ++i)
        if (full[i] == '\\' && i > 0) make(full.substr(0, i));
    make(full);
}

}  // namespace kfile

/*
 * Builds engine paths from two settings, the root folder and the current file path, and undoes or
 * checks them. FullPath makes disk names and PackPath package names; both put the file path before
 * a name that has no leading separator, while a leading separator means "from the root". The kfile
 * functions return strings, and the g_ functions copy those into caller buffers through Put.
 * Functions that write or delete ask LeavesRoot before they touch the disk.
 */
#include <cstring>
#include <string>

#include "KFilePathInternal.h"
#include "engine/KDebug.h"
#include "engine/KFilePath.h"
#include "platform/FileSystem.h"

namespace {

// The two settings.  Plain globals: written at start-up on the main thread,
// only read afterwards.
std::string g_rootPath;
// Kept apart from the text, so that a root set to an empty string still counts as set.
bool g_rootSet = false;
// Normally holds no leading separator but a closing one, as in "data\"; a lone "\" stands for no
// folder.
std::string g_filePath = "\\";

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool HasDrive(const char* s) { return s && s[0] && s[1] == ':'; }
bool HasDrive(const std::string& s) { return s.size() >= 2 && s[1] == ':'; }

std::string WorkingDirectory() { return plat::WorkingFolder(); }

// Copies a result into a caller buffer: an empty string and 0 when it does
// not fit (a cut path would name another file).
int Put(char* out, size_t outSize, const std::string& s) {
    if (!out || outSize == 0) return 0;
    // The closing zero needs a byte too: a buffer of 8 takes at most 7 characters.
    if (s.size() >= outSize) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return 1;
}

}  // namespace

namespace kfile {

const std::string& RootPath() {
    if (!g_rootSet) {
        // Until a root is set: the working directory, taken once.
        static const std::string cwd = WorkingDirectory();
        return cwd;
    }
    return g_rootPath;
}

std::string FilePath() { return g_filePath; }

// Works on text alone and only on backslashes. In "a\b\..\c" the match is at 3 and the folder
// before it starts at 2, so five characters go and "a\c" is left. With no folder before it the
// match itself is dropped: "\..\x" becomes "x".
std::string CollapseDots(std::string s) {
    for (size_t pos; (pos = s.find("\\..\\")) != std::string::npos;) {
        size_t from = 0;
        if (pos > 0) {
            size_t prev = s.rfind('\\', pos - 1);
            from = prev == std::string::npos ? 0 : prev + 1;
        }
        s.erase(from, pos + 4 - from);
    }
    for (size_t pos; (pos = s.find("\\.\\")) != std::string::npos;) s.erase(pos, 2);
    return s;
}

// With root "/game" and file path "data\", "a.txt" gives "/game\data\a.txt" and "\a.txt" gives
// "/game\a.txt". A name with a drive comes back as it is, and a file path with a drive takes the
// place of the root. LeavesRoot sorts names into the same cases, so a change here must be made
// there too.
std::string FullPath(const char* name) {
    if (!name) name = "";
    if (HasDrive(name)) return name;
    const std::string& root = RootPath();
    // A name that already starts with the root folder is a full path (the
    // root here is an absolute folder, not a drive).
    if (!HasDrive(root) && !root.empty() && std::strncmp(name, root.c_str(), root.size()) == 0 &&
        (name[root.size()] == '\0' || IsSep(name[root.size()])))
        return name;
    if (IsSep(name[0])) return root + name;
    if (HasDrive(g_filePath)) return g_filePath + name;
    std::string out = root;
    // A file path of "\" brings its own separator; an empty one, left when "data\.." collapses,
    // needs one added.
    if (g_filePath.empty() || !IsSep(g_filePath[0])) out += '\\';
    out += g_filePath;
    if (name[0] == '.' && IsSep(name[1])) name += 2;
    return out + name;
}

std::string HalfPath(const char* name) {
    if (!name) name = "";
    if (IsSep(name[0])) return name;
    return "\\" + g_filePath + name;
}

// The result has no leading separator and only A-Z are folded. With file path "data\",
// "UI\..\A.txt" becomes "data\a.txt", and "\A.txt" becomes "a.txt". A '/' further inside stays as
// it is.
std::string PackPath(const char* name) {
    if (!name) name = "";
    std::string s = IsSep(name[0]) ? std::string(name + 1) : g_filePath + name;
    s = CollapseDots(std::move(s));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return s;
}

uint32_t PackNameId(const char* name) {
    if (!name) name = "";
    const bool relative = !IsSep(name[0]);
    const char* rest = relative ? name : name + 1;
    // PackPath only changes the text beyond folding case where it holds a
    // "\." (of "\.\" or "\..\"): in the file path, in the name, or made
    // where the two meet (the file path ends with its separator).
    const bool dots = std::strstr(rest, "\\.") ||
                      (relative && (rest[0] == '.' || g_filePath.find("\\.") != std::string::npos));
    // The hasher keeps its byte count between calls, so adding the pieces in order gives the id of
    // the joined text.
    NameHasher h;
    h.Add("\\", 1, true, false);
    if (dots) {
        const std::string packed = PackPath(name);
        h.Add(packed.data(), packed.size(), true, false);
    } else {
        // The same bytes as "\" + PackPath(name), hashed where they lie.
        if (relative) h.Add(g_filePath.data(), g_filePath.size(), true, false);
        h.Add(rest, std::strlen(rest), true, false);
    }
    return h.Id();
}

// Counts folder depth along the name and answers true as soon as it drops below zero, even if
// later parts would climb back in. "a\..\..\b" goes 1, 0, -1 and leaves. The file path counts as
// depth: with "data\", "..\x" stays inside and "..\..\x" does not.
bool LeavesRoot(const char* name) {
    if (!name) return false;
    std::string text;
    const std::string root = RootPath();
    if (!HasDrive(root) && !root.empty() && std::strncmp(name, root.c_str(), root.size()) == 0 &&
        (name[root.size()] == '\0' || IsSep(name[root.size()])))
        text = name + root.size();
    else if (HasDrive(name)) text = name + 2;
    else if (IsSep(name[0])) text = name;
    else if (HasDrive(g_filePath)) text = g_filePath.substr(2) + name;
    else text = g_filePath + "\\" + name;
    int depth = 0;
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = i;
        while (j < text.size() && !IsSep(text[j])) ++j;
        const std::string comp = text.substr(i, j - i);
        if (comp == "..") {
            if (--depth < 0) return true;
        } else if (!comp.empty() && comp != ".") {
            ++depth;
        }
        i = j + 1;
    }
    return false;
}

}  // namespace kfile

using namespace kfile;

// Null picks the working directory. One closing separator is cut, since FullPath adds its own, but
// a lone "/" is kept. A root that is too long leaves the old one in force.
void g_SetRootPath(const char* path) {
    std::string p = path ? std::string(path) : WorkingDirectory();
    if (!p.empty() && IsSep(p.back()) && p.size() > 1) p.pop_back();
    if (p.size() >= KFILE_PATH_MAX) {
        g_DebugLog("ERROR: root path too long, kept [%s]", RootPath().c_str());
        return;
    }
    g_rootPath = p;
    g_rootSet = true;
}

// The forms without a size take the buffer to hold KFILE_PATH_MAX characters; the caller must see
// to that.
void g_GetRootPath(char* out) { g_GetRootPath(out, KFILE_PATH_MAX); }
int g_GetRootPath(char* out, size_t outSize) { return Put(out, outSize, RootPath()); }

void g_SetFilePath(const char* path) {
    std::string p = path ? path : "";
    if (!p.empty() && IsSep(p[0])) p.erase(0, 1);
    if (p.empty() || !IsSep(p.back())) p += '\\';
    p = CollapseDots(std::move(p));
    if (p.size() >= KFILE_PATH_MAX) {
        g_DebugLog("ERROR: file path too long, kept [%s]", g_filePath.c_str());
        return;
    }
    g_filePath = p;
}

void g_GetFilePath(char* out) { g_GetFilePath(out, KFILE_PATH_MAX); }
int g_GetFilePath(char* out, size_t outSize) { return Put(out, outSize, g_filePath); }

void g_GetFullPath(char* out, const char* name) { g_GetFullPath(out, KFILE_PATH_MAX, name); }
int g_GetFullPath(char* out, size_t outSize, const char* name) { return Put(out, outSize, FullPath(name)); }

void g_GetHalfPath(char* out, const char* name) { g_GetHalfPath(out, KFILE_PATH_MAX, name); }
int g_GetHalfPath(char* out, size_t outSize, const char* name) { return Put(out, outSize, HalfPath(name)); }

void g_GetPackPath(char* out, const char* name) { g_GetPackPath(out, KFILE_PATH_MAX, name); }
int g_GetPackPath(char* out, size_t outSize, const char* name) { return Put(out, outSize, PackPath(name)); }

void g_GetDiskPath(char* out, const char* name) { g_GetDiskPath(out, KFILE_PATH_MAX, name); }
int g_GetDiskPath(char* out, size_t outSize, const char* name) {
    // There are no drive letters to probe here; the first hard-disk letter
    // is named.
    return Put(out, outSize, "C:" + HalfPath(name));
}

void g_GetRelativePath(char* out, const char* fullName) { g_GetRelativePath(out, KFILE_PATH_MAX, fullName); }
int g_GetRelativePath(char* out, size_t outSize, const char* fullName) {
    if (!fullName) fullName = "";
    const std::string root = RootPath();
    std::string s = fullName;
    // The root is cut before slashes are turned, because a root such as "/game" would no longer
    // match afterwards. "/game\data/a.txt" gives "\data\a.txt", with its leading separator kept.
    if (s.size() > root.size() && s.compare(0, root.size(), root) == 0) s.erase(0, root.size());
    for (char& c : s)
        if (c == '/') c = '\\';
    return Put(out, outSize, s);
}

int g_DeleteFile(const char* name) {
    if (!name || !name[0] || LeavesRoot(name)) return 0;
    return NativeRemove(NativePath(FullPath(name))) ? 1 : 0;
}

void g_CreatePath(const char* path) {
    if (!path || !path[0]) return;
    if (LeavesRoot(path)) {
        g_DebugLog("ERROR: refused folder outside the root[%s]", path);
        return;
    }
    if (HasDrive(path)) {
        // Shorter texts such as "C:\" name only the drive, so there is no folder to make.
        if (std::strlen(path) < 4) return;
        MakeFolders(path, 4);
        return;
    }
    const std::string root = RootPath();
    // A full path under an absolute root folder is used as it stands.
    if (!HasDrive(root) && !root.empty() && std::strncmp(path, root.c_str(), root.size()) == 0 &&
        (path[root.size()] == '\0' || IsSep(path[root.size()]))) {
        MakeFolders(path, root.size());
        return;
    }
    std::string full = root;
    if (!IsSep(path[0])) full += '\\';
    full += path;
    // The scan begins at the separator after the root, so the root itself is made first and then
    // each folder below it.
    MakeFolders(full, root.size());
}

void g_ExtractFilePath(char* out, const char* name) { g_ExtractFilePath(out, KFILE_PATH_MAX, name); }
// "/game\data\a.txt" gives "/game\data" without the closing separator, and a name with no
// separator gives an empty string and 1. A null name or one of four characters or fewer returns 0
// and leaves out untouched, so check the result before reading it.
int g_ExtractFilePath(char* out, size_t outSize, const char* name) {
    if (!name || std::strlen(name) <= 4) return 0;
    std::string s = name;
    size_t i = s.size();
    while (i > 0 && !IsSep(s[i - 1])) --i;
    return Put(out, outSize, i > 0 ? s.substr(0, i - 1) : std::string());
}

void g_ExtractFileName(char* out, const char* name) { g_ExtractFileName(out, KFILE_PATH_MAX, name); }
// Takes what follows the last separator, so a name ending in one gives an empty string. Names of
// four characters or fewer return 0 here too, with out untouched.
int g_ExtractFileName(char* out, size_t outSize, const char* name) {
    if (!name || std::strlen(name) <= 4) return 0;
    std::string s = name;
    size_t i = s.size();
    while (i > 0 && !IsSep(s[i - 1])) --i;
    return Put(out, outSize, s.substr(i));
}

void g_ChangeFileExt(char* name, const char* ext) { g_ChangeFileExt(name, KFILE_PATH_MAX, ext); }
// Cuts at the first dot in the whole text, not the last: "a.tar.gz" with "txt" becomes "a.txt".
// ext is given without its dot.
int g_ChangeFileExt(char* name, size_t nameSize, const char* ext) {
    if (!name || !ext || nameSize == 0) return 0;
    std::string s(name, strnlen(name, nameSize - 1));
    const size_t dot = s.find('.');
    if (dot == std::string::npos) s += '.';
    else s.erase(dot + 1);
    s += ext;
    if (s.size() >= nameSize) return 0;  // left unchanged
    std::memcpy(name, s.c_str(), s.size() + 1);
    return 1;
}

void g_UnitePathAndName(const char* folder, const char* name, char* out) {
    g_UnitePathAndName(folder, name, out, KFILE_PATH_MAX);
}
// Joins with one backslash whether or not either side brings its own: "data" and "\a.txt" give
// "data\a.txt". The text is complete before out is written, so out may be the same buffer as
// folder or name.
int g_UnitePathAndName(const char* folder, const char* name, char* out, size_t outSize) {
    if (!folder || !name || !out) return 0;
    std::string s = folder;
    if (s.empty() || s.back() != '\\') s += '\\';
    s += name[0] == '\\' ? name + 1 : name;
    return Put(out, outSize, s);
}

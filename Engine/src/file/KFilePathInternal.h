// Engine-internal forms of the path functions: std::string results, no
// length limits, and the bridge from engine names to native paths; and the
// pool the disk files come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/KFile.h"
#include "engine/KObjectPool.h"

namespace kfile {

// The disk files, taken and given back (KAloneFile.cpp).
extern KObjectPool<KAloneFile> g_aloneFilePool;

// The name id over the bytes of name, with A-Z folded to a-z when foldCase
// and '/' turned into '\' when foldSlash.
uint32_t HashName(const char* name, bool foldCase, bool foldSlash);
// The same id taken over bytes added piece by piece.
class NameHasher {
public:
    void Add(const char* bytes, size_t n, bool foldCase, bool foldSlash);
    uint32_t Id() const { return m_uHash ^ 0x12345678u; }

private:
    uint32_t m_uHash = 0;
    uint32_t m_nCount = 0;  // bytes added
};

const std::string& RootPath();
std::string FilePath();
std::string FullPath(const char* name);
std::string HalfPath(const char* name);
std::string PackPath(const char* name);
// The package element id of a name: the id (case folded) of a backslash
// followed by its PackPath.
uint32_t PackNameId(const char* name);
// "\..\" removed with the folder before it, then "\.\" made "\".
std::string CollapseDots(std::string s);

// True when a name, taken the way g_GetFullPath takes it, climbs above the
// root (or above its drive) through "..".
bool LeavesRoot(const char* name);

// Creates every missing folder of an engine-form full path at each backslash
// from scanStart on, then the whole path.
void MakeFolders(const std::string& full, size_t scanStart);

// For a file about to be written: refuses (false) a null or empty name and
// one that climbs above the root, else creates its missing folders.
bool MakeFoldersFor(const char* name);

// Turns an engine-form full path into a native one: separators become '/',
// and every component that exists is found case-insensitively (exact
// spelling first).  Missing components keep their spelling; `missing`, when
// given, tells whether one was found missing (the path then names nothing on
// disk, in any spelling).
std::string NativePath(std::string full, bool* missing = nullptr);
// True when a native path exists and is not a folder.
bool NativeFileExists(const std::string& native);
// Removes a native file; renames one without replacing an existing target.
bool NativeRemove(const std::string& native);
bool NativeRenameNoReplace(const std::string& from, const std::string& to);

}  // namespace kfile

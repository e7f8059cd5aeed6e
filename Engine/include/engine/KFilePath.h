// Name ids, the engine's two path settings and the path functions.
//
// Names are written with backslashes and keep them inside the engine (ids are
// hashes of the backslashed text); they become native paths only when the
// operating system is called.  "Separator" means a backslash or a slash.
//
// The functions without a size argument write into caller buffers of at
// least KFILE_PATH_MAX bytes.  Each has a bounded form taking the buffer size;
// a result that does not fit leaves an empty string and gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t KFILE_PATH_MAX = 260;

// The three name ids.  Bytes are widened as signed 8-bit values.
// g_FileName2Id hashes the bytes unchanged; g_FileNameHash folds A-Z to a-z
// and '/' to '\' first (KPakList::FileNameToId folds A-Z only).
uint32_t g_FileName2Id(const char* name);
uint32_t g_FileNameHash(const char* name);

// The root path: the game folder, kept without a trailing separator.  Until
// it is set it is the process's working directory.  Null sets the working
// directory.
void g_SetRootPath(const char* path);
void g_GetRootPath(char* out);
int g_GetRootPath(char* out, size_t outSize);

// The current file path: relative names are taken from it.  Kept without a
// leading separator, with a trailing backslash, or empty; initially "\".
void g_SetFilePath(const char* path);
void g_GetFilePath(char* out);
int g_GetFilePath(char* out, size_t outSize);

// Full disk path (still in engine form, backslashes kept).
void g_GetFullPath(char* out, const char* name);
int g_GetFullPath(char* out, size_t outSize, const char* name);
// The name as is when it begins with a separator, else "\" + file path + name.
void g_GetHalfPath(char* out, const char* name);
int g_GetHalfPath(char* out, size_t outSize, const char* name);
// Package path: relative to the root without a leading separator, "." and
// ".." folded away, lower case.
void g_GetPackPath(char* out, const char* name);
int g_GetPackPath(char* out, size_t outSize, const char* name);
// "C:" followed by the half path of the name.
void g_GetDiskPath(char* out, const char* name);
int g_GetDiskPath(char* out, size_t outSize, const char* name);
// fullName without the root path in front, slashes turned into backslashes.
void g_GetRelativePath(char* out, const char* fullName);
int g_GetRelativePath(char* out, size_t outSize, const char* fullName);
// Creates every missing folder level of path (relative paths go under the
// root).  A path that leaves the root through ".." is refused.
void g_CreatePath(const char* path);
// Deletes the file of a name (relative names under the file path).  A name
// that leaves the root through ".." is refused.  1 when a file was deleted.
int g_DeleteFile(const char* name);
// The part before the last separator, and the part after it.  A name of 4
// bytes or fewer leaves out untouched.
void g_ExtractFilePath(char* out, const char* name);
int g_ExtractFilePath(char* out, size_t outSize, const char* name);
void g_ExtractFileName(char* out, const char* name);
int g_ExtractFileName(char* out, size_t outSize, const char* name);
// In place: everything after the first dot replaced by ext, or "." + ext
// appended when the name has no dot.
void g_ChangeFileExt(char* name, const char* ext);
int g_ChangeFileExt(char* name, size_t nameSize, const char* ext);
// out = folder, exactly one backslash, name.  Nothing happens when an
// argument is null.
void g_UnitePathAndName(const char* folder, const char* name, char* out);
int g_UnitePathAndName(const char* folder, const char* name, char* out, size_t outSize);

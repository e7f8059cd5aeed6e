/*
 * Copies a whole script file into a string, so the file can be closed before the content is used.
 */
#include "KScriptFile.h"

#include "engine/KFile.h"
#include "engine/KPakFile.h"

namespace kscript {

namespace {
bool Take(IFile& f, std::string& content) {
    unsigned size = f.Size();
    // An empty file is a success and needs no buffer.
    if (size == 0) {
        content.clear();
        return true;
    }
    const void* p = f.GetBuffer();
    if (!p) return false;
    // The explicit size keeps zero bytes in the content.
    content.assign(static_cast<const char*>(p), size);
    return true;
}
}  // namespace

bool ReadScriptFile(const char* path, bool packageOnly, std::string& content) {
    content.clear();
    if (!path || !*path) return false;
    if (packageOnly) {
        KPakFile f;
        if (!f.Open(path)) return false;
        return Take(f, content);
    }
    IFile* f = g_OpenFile(path, 0, 0);
    if (!f) return false;
    bool ok = Take(*f, content);
    // Released on both outcomes of Take.
    f->Release();
    return ok;
}

}  // namespace kscript

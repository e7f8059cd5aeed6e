#include <string>

#include "../pak/KPakBridge.h"
#include "KFilePathInternal.h"
#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "engine/KObjectPool.h"

namespace kfile {
extern KObjectPool<KAloneFile> g_aloneFilePool;
}

IFile* g_OpenFile(const char* name, int diskOnly, int forWriting) {
    if (!name || !name[0]) return nullptr;
    KAloneFile* f = kfile::g_aloneFilePool.Take();
    if (f->Open(name, forWriting)) return f;
    f->Release();
    if (diskOnly || forWriting) return nullptr;
    return kpak::OpenElement(name);
}

IFile* g_CreateFile(const char* name) {
    KAloneFile* f = kfile::g_aloneFilePool.Take();
    if (f->Create(name)) return f;
    f->Release();
    if (name) g_DebugLog("ERROR: failed to create file[%s]!", name);
    return nullptr;
}

static int DiskFileExists(const char* name) {
    return kfile::NativeFileExists(kfile::NativePath(kfile::FullPath(name))) ? 1 : 0;
}

int g_IsFileExist(const char* name) {
    if (!name || !name[0]) return 0;
    if (DiskFileExists(name)) return 1;
    return kpak::ElementExists(name) ? 1 : 0;
}

int g_FileExists(const char* name) {
    if (!name || !name[0]) return 0;
    if (kpak::HasPackages() && kpak::ElementExists(name)) return 1;
    return DiskFileExists(name);
}

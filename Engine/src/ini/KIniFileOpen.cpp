// Ini objects from their pool: opening, creating, saving and releasing.
#include <memory>
#include <new>

#include "engine/KFile.h"
#include "engine/KIniFile.h"
#include "engine/KObjectPool.h"

namespace {
KObjectPool<KIniFileImpl> g_iniPool;

// Fails on a file over the size limit, a failed allocation or a short read, in each case before
// ini is touched. An empty file loads as an empty ini.
bool LoadFromFile(IFile* file, KIniFileImpl* ini) {
    unsigned int size = file->Size();
    if (size > INI_FILE_SIZE_LIMIT) return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 4]);
    if (!buffer) return false;
    if (size > 0) {
        file->Seek(0, 0);
        if (file->Read(buffer.get(), size) != size) return false;
    }
    ini->LoadBuffer(buffer.get(), size);
    return true;
}
}  // namespace

void KIniFileImpl::Release() {
    // Emptied before it goes back to the pool; the caller must not use the object afterwards.
    Clear();
    g_iniPool.Give(this);
}

int KIniFileImpl::Save(const char* fileName) {
    if (!fileName || !fileName[0]) return 0;
    const std::string text = SaveText();
    return g_SaveWholeFile(fileName, text.data(), text.size(), 0);
}

// Differs from Save only in the last argument passed to g_SaveWholeFile.
int KIniFileImpl::SavePrivate(const char* fileName) {
    if (!fileName || !fileName[0]) return 0;
    const std::string text = SaveText();
    return g_SaveWholeFile(fileName, text.data(), text.size(), 1);
}

IIniFile* g_CreateIniFile() {
    KIniFileImpl* ini = g_iniPool.Take();
    ini->Clear();
    return ini;
}

IIniFile* g_OpenIniFile(const char* name, int diskOnly, int forWriting) {
    IFile* file = g_OpenFile(name, diskOnly, forWriting);
    KIniFileImpl* ini = g_iniPool.Take();
    ini->Clear();
    bool loaded = file && LoadFromFile(file, ini);
    // The text has been copied into ini by now, so the file is released whether loading worked or
    // not.
    if (file) file->Release();
    if (loaded) return ini;
    // When opened for writing, a file that is missing or can't be loaded still gives an empty ini
    // to fill; otherwise the object returns to the pool and the result is null.
    if (forWriting) {
        ini->Clear();
        return ini;
    }
    ini->Release();
    return nullptr;
}

// On failure *out is set to null, so an old pointer in it doesn't survive.
bool g_OpenFile(IIniFile** out, const char* name, int diskOnly, int forWriting) {
    if (!out) return false;
    *out = g_OpenIniFile(name, diskOnly, forWriting);
    return *out != nullptr;
}

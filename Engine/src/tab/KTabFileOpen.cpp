// Tables from their pool: opening, creating and releasing.
#include <memory>
#include <new>

#include "engine/KFile.h"
#include "engine/KObjectPool.h"
#include "engine/KTabFile.h"

namespace {
KObjectPool<KTabFileImpl> g_tabPool;

// Larger files are refused: a table's index takes up to 16 bytes for each
// byte of a file made of line breaks and tabs.
constexpr unsigned int kMaxTabFileSize = 32u << 20;

bool LoadFromFile(IFile* file, KTabFileImpl* table) {
    unsigned int size = file->Size();
    if (size == 0) return table->LoadText(nullptr, 0);
    if (size > kMaxTabFileSize) return false;
    std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
    if (!text) return false;
    file->Seek(0, 0);
    if (file->Read(text.get(), size) != size) return false;
    return table->LoadText(std::move(text), size);
}
}  // namespace

void KTabFileImpl::Release() {
    Clear();
    g_tabPool.Give(this);
}

ITabFile* g_CreateTabFile() {
    KTabFileImpl* table = g_tabPool.Take();
    table->Clear();
    return table;
}

ITabFile* g_OpenTabFile(const char* name, int diskOnly, int forWriting) {
    IFile* file = g_OpenFile(name, diskOnly, forWriting);
    if (!file) return nullptr;
    if (forWriting) {
        file->Release();
        return nullptr;
    }
    KTabFileImpl* table = g_tabPool.Take();
    table->Clear();
    bool loaded = LoadFromFile(file, table);
    file->Release();
    if (loaded) return table;
    table->Release();
    return nullptr;
}

bool g_OpenFile(ITabFile** out, const char* name, int diskOnly, int forWriting) {
    if (!out) return false;
    *out = g_OpenTabFile(name, diskOnly, forWriting);
    return *out != nullptr;
}

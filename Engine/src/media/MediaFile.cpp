#include "MediaFile.h"

#include "engine/KFile.h"

namespace media {

bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
    out.clear();
    if (!name || !*name) return false;
    IFile* f = g_OpenFile(name, 0, 0);
    if (!f) return false;
    const unsigned int size = f->Size();
    out.resize(size);
    const bool ok = size == 0 || f->Read(out.data(), size) == size;
    f->Release();
    if (!ok) out.clear();
    return ok;
}

bool WriteWholeFile(const char* path, const void* data, size_t size) {
    if (!path || !*path || size > 0xFFFFFFFFu) return false;
    IFile* f = g_CreateFile(path);
    if (!f) return false;
    const bool ok = size == 0 || f->Write(data, static_cast<unsigned int>(size)) == size;
    f->Release();
    return ok;
}

}  // namespace media

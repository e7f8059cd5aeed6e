#include "MediaFile.h"

#include "engine/KScopedFile.h"

namespace media {

bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
    out.clear();
    if (!name || !*name) return false;
    KScopedFile f;
    if (!f.Open(name)) return false;
    const unsigned int size = f.Size();
    out.resize(size);
    if (size != 0 && f.Read(out.data(), size) != size) {
        out.clear();
        return false;
    }
    return true;
}

bool WriteWholeFile(const char* path, const void* data, size_t size) {
    if (!path || !*path || size > 0xFFFFFFFFu) return false;
    KScopedFile f;
    if (!f.Create(path)) return false;
    return size == 0 || f.Write(data, static_cast<unsigned int>(size)) == size;
}

}  // namespace media

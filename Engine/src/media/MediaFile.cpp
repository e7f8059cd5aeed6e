/*
 * Connects the media code to the engine's file layer, reading through KScopedFile and writing
 * through g_SaveWholeFile.
 */
#include "MediaFile.h"

#include "engine/KFile.h"
#include "engine/KScopedFile.h"

namespace media {

bool ReadWholeFile(const char* name, std::vector<uint8_t>& out) {
    out.clear();
    if (!name || !*name) return false;
    KScopedFile f;
    if (!f.Open(name)) return false;
    const unsigned int size = f.Size();
    out.resize(size);
    // A short read fails and empties out; an empty file succeeds.
    if (size != 0 && f.Read(out.data(), size) != size) {
        out.clear();
        return false;
    }
    return true;
}

bool WriteWholeFile(const char* path, const void* data, size_t size) {
    return g_SaveWholeFile(path, data, size) != 0;
}

}  // namespace media

#include <cstdint>

#include "KFilePathInternal.h"
#include "engine/KFilePath.h"

namespace kfile {

uint32_t HashName(const char* name, bool foldCase, bool foldSlash) {
    uint32_t h = 0;
    if (name) {
        for (uint32_t i = 0; name[i]; ++i) {
            char ch = name[i];
            if (foldCase && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
            if (foldSlash && ch == '/') ch = '\\';
            // The byte counts as a signed 8-bit value whatever char is here.
            const int32_t c = static_cast<int8_t>(static_cast<uint8_t>(ch));
            const uint32_t t = static_cast<uint32_t>(c) * (i + 1) + h;
            h = t % 0x8000000Bu;
            h = h * static_cast<uint32_t>(-17);
        }
    }
    return h ^ 0x12345678u;
}

}  // namespace kfile

uint32_t g_FileName2Id(const char* name) { return kfile::HashName(name, false, false); }

uint32_t g_FileNameHash(const char* name) { return kfile::HashName(name, true, true); }

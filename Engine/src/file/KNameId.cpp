#include <cstdint>
#include <cstring>

#include "KFilePathInternal.h"
#include "engine/KFilePath.h"

namespace kfile {

void NameHasher::Add(const char* bytes, size_t n, bool foldCase, bool foldSlash) {
    for (size_t k = 0; k < n; ++k, ++m_nCount) {
        char ch = bytes[k];
        if (foldCase && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
        if (foldSlash && ch == '/') ch = '\\';
        // The byte counts as a signed 8-bit value whatever char is here.
        const int32_t c = static_cast<int8_t>(static_cast<uint8_t>(ch));
        const uint32_t t = static_cast<uint32_t>(c) * (m_nCount + 1) + m_uHash;
        // t % 0x8000000B: t is below twice the modulus, so at most one
        // subtraction (no division in this loop).
        constexpr uint32_t kModulus = 0x8000000Bu;
        m_uHash = t >= kModulus ? t - kModulus : t;
        m_uHash = m_uHash * static_cast<uint32_t>(-17);
    }
}

uint32_t HashName(const char* name, bool foldCase, bool foldSlash) {
    NameHasher h;
    if (name) h.Add(name, std::strlen(name), foldCase, foldSlash);
    return h.Id();
}

}  // namespace kfile

uint32_t g_FileName2Id(const char* name) { return kfile::HashName(name, false, false); }

uint32_t g_FileNameHash(const char* name) { return kfile::HashName(name, true, true); }

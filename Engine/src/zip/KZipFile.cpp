/*
 * Lets a caller read, seek and save either a plain file or an archive member through the same
 * calls. A global mode, consulted in Open, picks the source; afterwards m_nZipIndex decides,
 * negative meaning that calls go on to m_pFile. A member is decoded whole into m_Mem during Open,
 * so later reads are copies from memory at m_nPos and no longer touch the archive list.
 */
#include <cstring>

#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "engine/KZipFile.h"

namespace {

int g_nZipFileMode = 0;

// DEFLATE gives at most 1032 bytes per input byte; a member said to be
// larger than that is not believed.
bool PlausibleSizes(uint16_t method, uint32_t compressed, uint32_t uncompressed) {
    // Both products are 64-bit so that large sizes cannot wrap. For example, 10 compressed bytes
    // allow up to 10 * 1032 + 1024 = 11344 decoded bytes.
    if (method == KZipCodec::METHOD_STORED) return compressed == uncompressed;
    return static_cast<uint64_t>(uncompressed) <= static_cast<uint64_t>(compressed) * 1032 + 1024;
}

}  // namespace

void g_SetZipFileMode(int mode) { g_nZipFileMode = mode; }
int g_GetZipFileMode() { return g_nZipFileMode; }

KZipFile::~KZipFile() {
    Close();
    if (m_pFile) {
        m_pFile->Release();
        m_pFile = nullptr;
    }
}

int KZipFile::Open(const char* name) {
    Close();
    if (g_nZipFileMode == 0) {
        if (m_pFile) {
            m_pFile->Release();
            m_pFile = nullptr;
        }
        m_pFile = g_OpenFile(name, 0, 0);
        return m_pFile ? 1 : 0;
    }
    KZipList* list = g_pZipList;
    if (!list || !name) return 0;

    // The lock is held until Open returns, because Search selects the active archive that the
    // following Seek, Read and FileSize calls use. Another search in between would switch them to
    // a different archive.
    struct Guard {
        KZipList& l;
        explicit Guard(KZipList& list) : l(list) { l.Lock(); }
        ~Guard() { l.Unlock(); }
    } guard(*list);
    uint32_t offset = 0, size = 0, crc = 0;
    int index = list->Search(name, &offset, &size, &crc);
    if (index < 0) return 0;

    uint8_t headBytes[KZipLocalHeader::kSize];
    KZipLocalHeader head{};
    if (list->Seek(static_cast<int>(offset), 0) != static_cast<int>(offset) ||
        list->Read(headBytes, sizeof(headBytes)) != sizeof(headBytes) || !head.Parse(headBytes, sizeof(headBytes))) {
        g_DebugLog("KZipFile: no local header for %s", name);
        return 0;
    }
    // The compressed bytes follow the name and the extra field, inside the
    // archive.
    const uint64_t dataStart = uint64_t(offset) + KZipLocalHeader::kSize + head.nameLength + head.extraLength;
    const uint64_t fileSize = list->FileSize();
    if (head.flags & (KZipCodec::FLAG_ENCRYPTED | KZipCodec::FLAG_DATA_DESCRIPTOR)) {
        // The codec refuses these members (and says why) before touching any
        // data, so nothing is read or allocated for them.
        list->Decode(nullptr, 0, nullptr, 0, head);
        return 0;
    }
    // Testing dataStart first keeps the subtraction from wrapping. With a 1000-byte archive and
    // data starting at 900, a compressed size of 101 is refused. This runs before the allocations,
    // so header values alone cannot demand a huge buffer.
    if (dataStart > fileSize || head.compressedSize > fileSize - dataStart ||
        !PlausibleSizes(head.method, head.compressedSize, size)) {
        g_DebugLog("KZipFile: member %s does not fit its archive", name);
        return 0;
    }
    // The decoded bytes are checked against the directory's CRC-32, like
    // their size.
    head.crc = crc;
    KMemClass packed;
    auto* in = static_cast<uint8_t*>(packed.Alloc(head.compressedSize));
    auto* out = static_cast<uint8_t*>(m_Mem.Alloc(size));
    // A null buffer counts as failure only when its length is not zero, so an empty member can
    // still open.
    if ((head.compressedSize && !in) || (size && !out) ||
        list->Seek(static_cast<int>(dataStart), 0) != static_cast<int>(dataStart) ||
        list->Read(in, head.compressedSize) != head.compressedSize ||
        !list->Decode(in, head.compressedSize, out, size, head)) {
        m_Mem.Free();
        return 0;
    }
    // Set only after decoding succeeded; until then the index stays at the -1 that Close gave it.
    m_nZipIndex = index;
    m_nOffset = offset;
    m_nSize = size;
    m_nCompressedSize = head.compressedSize;
    m_nPos = 0;
    return 1;
}

unsigned int KZipFile::Read(void* buffer, unsigned int count) {
    if (m_nZipIndex < 0) return m_pFile ? m_pFile->Read(buffer, count) : 0;
    if (!buffer || m_nPos >= m_nSize) return 0;
    // A read near the end is cut short: at position 8 of 10, asking for 5 gives 2.
    uint32_t n = count < m_nSize - m_nPos ? count : m_nSize - m_nPos;
    std::memcpy(buffer, static_cast<const uint8_t*>(m_Mem.GetMemPtr()) + m_nPos, n);
    m_nPos += n;
    return n;
}

int KZipFile::Seek(int offset, int origin) {
    if (m_nZipIndex < 0) return m_pFile ? m_pFile->Seek(offset, origin) : 0;
    int64_t pos;
    switch (origin) {
    case 0: pos = offset; break;
    case 1: pos = int64_t(m_nPos) + offset; break;
    case 2: pos = int64_t(m_nSize) - 1 + offset; break;
    default: pos = m_nPos; break;
    }
    // The order of the two clamps matters: an empty member gives -1 here, which the next line
    // raises to 0. Otherwise the furthest position is the last byte, 9 for a size of 10.
    if (pos >= int64_t(m_nSize)) pos = int64_t(m_nSize) - 1;
    if (pos < 0) pos = 0;
    m_nPos = static_cast<uint32_t>(pos);
    return static_cast<int>(m_nPos);
}

int KZipFile::Tell() {
    if (m_nZipIndex < 0) return m_pFile ? m_pFile->Tell() : 0;
    return static_cast<int>(m_nPos);
}

unsigned int KZipFile::Size() {
    if (m_nZipIndex < 0) return m_pFile ? m_pFile->Size() : 0;
    return m_nSize;
}

int KZipFile::Save(const char* fileName) {
    if (m_nZipIndex < 0) return 1;
    return g_SaveWholeFile(fileName, m_Mem.GetMemPtr(), m_nSize);
}

void KZipFile::Close() {
    m_Mem.Free();
    if (m_pFile) m_pFile->Close();
    m_nZipIndex = -1;
    m_nOffset = m_nSize = m_nCompressedSize = m_nPos = 0;
}

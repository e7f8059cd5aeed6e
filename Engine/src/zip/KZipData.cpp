/*
 * Opens a zip archive and indexes its central directory, so that members can be found by the id of
 * their name. Open checks the first local header and the end record, reads the directory in one
 * piece and stores a record per entry; any failure there closes everything again. Searches then
 * answer from the index without touching the file. Read, Seek and Tell work directly on the
 * archive file and share its one position.
 */
#include <cstring>

#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KZipFile.h"
#include "platform/ByteReader.h"

namespace {

constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEndSize = 22;
constexpr size_t kMaxName = 259;

}  // namespace

KZipData::~KZipData() { Close(); }

// The id must equal the one Search computes from a pack path, so the name is brought to one form
// first: "Data/A.TXT" is hashed as "data\a.txt". The name in the archive has no terminator, hence
// the explicit length and the copy.
uint32_t KZipData::MemberId(const char* memberName, size_t length) {
    char name[kMaxName + 1];
    if (length > kMaxName) length = kMaxName;
    for (size_t i = 0; i < length; ++i) {
        char c = memberName[i];
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        name[i] = c;
    }
    name[length] = 0;
    return g_FileName2Id(name);
}

// Open calls this first and again on each failure, so it must also work when no file is open.
void KZipData::Close() {
    m_Index.Free();
    if (m_pFile) {
        m_pFile->Close();
        m_pFile->Release();
        m_pFile = nullptr;
    }
}

int KZipData::Open(const char* name) {
    Close();
    m_pFile = g_OpenFile(name, 0, 0);
    if (!m_pFile) return 0;

    const uint32_t fileSize = m_pFile->Size();
    uint8_t head[KZipLocalHeader::kSize];
    uint8_t end[kEndSize];
    KZipLocalHeader first{};
    // The size test comes first because fileSize - kEndSize would wrap for a smaller file. The end
    // record is expected in the last 22 bytes, which leaves no room for an archive comment after
    // it.
    if (fileSize < KZipLocalHeader::kSize + kEndSize || m_pFile->Read(head, sizeof(head)) != sizeof(head) ||
        !first.Parse(head, sizeof(head)) ||
        m_pFile->Seek(static_cast<int>(fileSize - kEndSize), 0) != static_cast<int>(fileSize - kEndSize) ||
        m_pFile->Read(end, sizeof(end)) != sizeof(end)) {
        Close();
        return 0;
    }
    plat::ByteReader er(end, sizeof(end));
    const uint32_t signature = er.u32();
    er.skip(4);  // disk numbers
    const uint16_t entries = er.u16();
    er.skip(2);  // entries on all disks
    const uint32_t dirSize = er.u32();
    const uint32_t dirOffset = er.u32();
    // The directory lies between the first header and the end record.
    const uint32_t dirEnd = fileSize - kEndSize;
    // Testing dirOffset first keeps the subtraction from wrapping, and subtracting avoids a sum
    // that could overflow. With dirEnd 1000 and dirOffset 900, dirSize may be at most 100.
    if (signature != kEndSignature || dirOffset > dirEnd || dirSize > dirEnd - dirOffset) {
        Close();
        return 0;
    }
    // An archive without entries is valid: the index is not set up and Open still returns 1.
    if (entries && !m_Index.Init(sizeof(Record), entries)) {
        Close();
        return 0;
    }

    // The whole directory in one read; every entry must be in it.
    const uint32_t dirBytes = dirEnd - dirOffset;
    KMemClass dir;
    // The block reaches up to the end record, whatever dirSize says, and may be empty when there
    // are no entries.
    uint8_t* dirData = dirBytes ? static_cast<uint8_t*>(dir.Alloc(dirBytes)) : nullptr;
    if ((dirBytes && !dirData) || m_pFile->Seek(static_cast<int>(dirOffset), 0) != static_cast<int>(dirOffset) ||
        m_pFile->Read(dirData, dirBytes) != dirBytes) {
        Close();
        return 0;
    }
    plat::ByteReader r(dirData, dirBytes);
    for (uint32_t i = 0; i < entries; ++i) {
        // Takes the 46 fixed bytes as a reader of their own, which leaves r at the name that
        // follows them.
        plat::ByteReader h = r.take(kCentralSize);
        if (h.u32() != kCentralSignature) {
            Close();
            return 0;
        }
        h.skip(12);  // versions, flags, method, time and date
        const uint32_t crc = h.u32();
        h.skip(4);  // compressed size: the local header's counts
        const uint32_t uncompressed = h.u32();
        const uint16_t nameLen = h.u16();
        const uint16_t extraLen = h.u16();
        const uint16_t commentLen = h.u16();
        // Disk number and file attributes.
        h.skip(8);
        const uint32_t localOffset = h.u32();
        const uint8_t* memberName = r.view(nameLen);
        // The name, extra field and comment are all passed before the entry can be left out, so r
        // stands at the next entry's signature either way.
        if (!memberName || !r.skip(size_t(extraLen) + commentLen)) {
            Close();
            return 0;
        }
        if (nameLen > kMaxName) {
            g_DebugLog("KZipData: member name of %u bytes left out", static_cast<unsigned>(nameLen));
            continue;
        }
        Record rec{uncompressed, localOffset, crc};
        m_Index.Insert(MemberId(reinterpret_cast<const char*>(memberName), nameLen), &rec);
    }
    return 1;
}

// The outputs may be null and are written only when the id is found. The offset is that of the
// member's local header, so its data begins further on, after the header, name and extra field.
int KZipData::SearchId(uint32_t id, uint32_t* offset, uint32_t* size, uint32_t* crc) {
    Record rec{};
    if (!m_pFile || !m_Index.Search(id, &rec)) return 0;
    if (offset) *offset = rec.localHeaderOffset;
    if (size) *size = rec.uncompressedSize;
    if (crc) *crc = rec.crc;
    return 1;
}

int KZipData::Search(const char* name, uint32_t* offset, uint32_t* size, uint32_t* crc) {
    if (!name || !m_pFile) return 0;
    char path[KFILE_PATH_MAX];
    if (!g_GetPackPath(path, sizeof(path), name)) return 0;
    return SearchId(g_FileName2Id(path), offset, size, crc);
}

// Reads from wherever the last call left the file, and Open leaves it behind the directory, so
// seek first.
unsigned int KZipData::Read(void* buffer, unsigned int count) { return m_pFile ? m_pFile->Read(buffer, count) : 0; }

int KZipData::Seek(int offset, int origin) { return m_pFile ? m_pFile->Seek(offset, origin) : 0; }

int KZipData::Tell() { return m_pFile ? m_pFile->Tell() : 0; }

unsigned int KZipData::FileSize() { return m_pFile ? m_pFile->Size() : 0; }

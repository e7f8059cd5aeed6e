/*
 * Reads packed archives: Open checks the header, loads the index into memory and picks the codec,
 * and Search turns a name into an id and looks up its offset and size there. The caller then moves
 * with Seek, fetches bytes with Read and unpacks them with Decode. Read, Seek and Tell share one
 * file position and return 0 while no archive is open.
 */
#include "engine/KPakData.h"

#include <cstring>

#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "platform/ByteReader.h"

static_assert(sizeof(KPakDataEntry) == KPakData::kEntrySize);

KPakData::~KPakData() { Close(); }

int KPakData::Open(const char* name) {
    Close();
    m_pFile = g_OpenFile(name, 0, 0);
    if (!m_pFile) return 0;

    uint8_t header[kHeaderSize];
    if (m_pFile->Read(header, kHeaderSize) != kHeaderSize || std::memcmp(header, "PACKAGE", 7) != 0) {
        Close();
        return 0;
    }
    plat::ByteReader hr(header, sizeof(header));
    hr.skip(8);
    uint32_t count = hr.u32();
    int method = hr.i32();

    // The index must lie inside the file.
    uint32_t fileSize = m_pFile->Size();
    // Dividing the file size, rather than multiplying count, keeps this test from wrapping;
    // afterwards count * kEntrySize is known to fit in 32 bits.
    if (fileSize < kHeaderSize || count > (fileSize - kHeaderSize) / kEntrySize) {
        Close();
        return 0;
    }
    if (count) {
        uint32_t bytes = count * kEntrySize;
        KMemClass raw;
        uint8_t* rawBytes = static_cast<uint8_t*>(raw.Alloc(bytes));
        auto* entries = static_cast<KPakDataEntry*>(m_MemIndex.Alloc(count * sizeof(KPakDataEntry)));
        if (!rawBytes || !entries || m_pFile->Seek(static_cast<int>(kHeaderSize), 0) != static_cast<int>(kHeaderSize) ||
            m_pFile->Read(rawBytes, bytes) != bytes) {
            Close();
            return 0;
        }
        plat::ByteReader r(rawBytes, bytes);
        for (uint32_t i = 0; i < count; ++i) {
            entries[i].id = r.u32();
            entries[i].offset = r.u32();
            entries[i].size = r.u32();
        }
    }
    m_nFileCount = count;
    m_nCompressMethod = method;
    // An unknown method leaves m_pCodec null: Open still succeeds, but Decode then returns 0.
    g_InitCodec(&m_pCodec, method);
    return 1;
}

void KPakData::Close() {
    // Needs the method that Open stored, so this comes before m_nCompressMethod is reset.
    g_FreeCodec(&m_pCodec, m_nCompressMethod);
    if (m_pFile) {
        m_pFile->Close();
        m_pFile->Release();
        m_pFile = nullptr;
    }
    m_MemIndex.Free();
    m_nFileCount = 0;
    m_nCompressMethod = 0;
}

int KPakData::SearchId(uint32_t id, uint32_t* offset, uint32_t* size) {
    if (m_nFileCount == 0) return 0;
    const auto* entries = static_cast<const KPakDataEntry*>(m_MemIndex.GetMemPtr());
    // The search needs entries in ascending id order. The bounds are signed because hi can reach
    // -1: with ids 10, 20, 30 and a search for 5, mid goes 1, 0 and hi ends at -1.
    int64_t lo = 0, hi = static_cast<int64_t>(m_nFileCount) - 1;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        uint32_t key = entries[mid].id;
        if (key == id) {
            if (offset) *offset = entries[mid].offset;
            if (size) *size = entries[mid].size;
            return 1;
        }
        if (key < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

int KPakData::Search(const char* name, uint32_t* offset, uint32_t* size) {
    if (!name || m_nFileCount == 0) return 0;
    char path[KFILE_PATH_MAX];
    if (!g_GetPackPath(path, sizeof(path), name)) return 0;
    return SearchId(g_FileName2Id(path), offset, size);
}

unsigned int KPakData::Read(void* buffer, unsigned int count) { return m_pFile ? m_pFile->Read(buffer, count) : 0; }

int KPakData::Seek(int offset, int origin) { return m_pFile ? m_pFile->Seek(offset, origin) : 0; }

int KPakData::Tell() { return m_pFile ? m_pFile->Tell() : 0; }

int KPakData::Decode(TCodeInfo* codeInfo) { return m_pCodec ? m_pCodec->Decode(codeInfo) : 0; }

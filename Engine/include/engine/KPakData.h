// An archive of many elements behind a "PACKAGE" header, coded with one of
// the engine's codecs.  The index is searched by name id; the caller reads an
// element's bytes through the archive's file and decodes them with Decode.
//
// File layout (little-endian): "PACKAGE", one byte not read, the element
// count, the codec method, then count entries {element id, offset, size} of
// three unsigned 32-bit values each, sorted by id.
#pragma once

#include <cstdint>

#include "engine/KCodec.h"
#include "engine/KMemClass.h"

class IFile;

struct KPakDataEntry {
    uint32_t id;
    uint32_t offset;
    uint32_t size;
};

class KPakData {
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kEntrySize = 12;

    KPakData() = default;
    ~KPakData();
    KPakData(const KPakData&) = delete;
    KPakData& operator=(const KPakData&) = delete;

    // Opens an archive (a loose file or a package element): 1, or 0 when it
    // cannot be opened, is no "PACKAGE" archive or its index does not fit in
    // the file.
    int Open(const char* name);
    void Close();
    // 1 with the element's offset and size when the name's id is in the
    // index; otherwise 0 and the outputs are left alone.
    int Search(const char* name, uint32_t* offset, uint32_t* size);
    int SearchId(uint32_t id, uint32_t* offset, uint32_t* size);
    // The archive's file; 0 when none is open.
    unsigned int Read(void* buffer, unsigned int count);
    int Seek(int offset, int origin);
    int Tell();
    // Decodes a block with the archive's codec; 0 without a codec.
    int Decode(TCodeInfo* codeInfo);

    uint32_t GetCount() const { return m_nFileCount; }
    int GetMethod() const { return m_nCompressMethod; }

private:
    IFile* m_pFile = nullptr;
    KMemClass m_MemIndex;
    KCodec* m_pCodec = nullptr;
    uint32_t m_nFileCount = 0;
    int m_nCompressMethod = 0;
};

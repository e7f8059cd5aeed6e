// Zip archives as a second kind of package source: up to 32 archives named
// in an ini file (KZipList), each indexed by the name id of its members'
// paths (KZipData), from which KZipFile reads one member decoded whole into
// memory.  The file mode (g_SetZipFileMode) decides whether KZipFile reads
// from the archives or, by default, through g_OpenFile.
//
// Members stored (method 0) or deflated (method 8) are read.  A member this
// reader cannot handle (encrypted, another method, sizes in a data
// descriptor, a corrupt deflate stream, bytes that do not match the CRC-32
// the central directory holds) fails to open on its own, with a line in the
// debug log; the archive and the other members stay usable.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/KMemClass.h"
#include "engine/KSortList.h"

class IFile;

// The fields of a member's local file header (30 bytes on disk).
struct KZipLocalHeader {
    static constexpr uint32_t kSignature = 0x04034b50;
    static constexpr uint32_t kSize = 30;
    uint32_t signature;
    uint16_t version;
    uint16_t flags;
    uint16_t method;
    uint16_t time;
    uint16_t date;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint16_t nameLength;
    uint16_t extraLength;

    // Reads the 30 bytes; false when they are too few or not a local header.
    bool Parse(const uint8_t* bytes, uint32_t size);
};

// One decoding of a member.
class KZipCodec {
public:
    enum : uint16_t { FLAG_ENCRYPTED = 0x0001, FLAG_DATA_DESCRIPTOR = 0x0008 };
    enum : uint16_t { METHOD_STORED = 0, METHOD_DEFLATED = 8 };

    // Decodes the member's compressed bytes into exactly outSize bytes whose
    // CRC-32 is header.crc.  1 on success; 0 (after a debug-log line) when
    // the member cannot be handled, its data do not decode to that size or
    // the decoded bytes fail the CRC check.
    int Decode(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize, const KZipLocalHeader& header);

private:
    KZipLocalHeader m_Header{};
};

// One archive and its index {uncompressed size, local header offset} by
// member id.
class KZipData {
public:
    struct Record {
        uint32_t uncompressedSize;
        uint32_t localHeaderOffset;
        uint32_t crc;  // CRC-32 of the uncompressed bytes
    };
    static_assert(sizeof(Record) == 12);

    KZipData() = default;
    ~KZipData();
    KZipData(const KZipData&) = delete;
    KZipData& operator=(const KZipData&) = delete;

    // Opens an archive (a loose file or a package element) and reads its
    // central directory.  0 when it is no zip archive or its directory is
    // cut short or broken.  Members with names over 259 bytes are left out.
    int Open(const char* name);
    void Close();
    // 1 with the member's local header offset, uncompressed size and (when
    // asked) the CRC-32 its directory entry holds.
    int Search(const char* name, uint32_t* offset, uint32_t* size, uint32_t* crc = nullptr);
    int SearchId(uint32_t id, uint32_t* offset, uint32_t* size, uint32_t* crc = nullptr);
    // Pass through to the archive's file (0 when none).
    unsigned int Read(void* buffer, unsigned int count);
    int Seek(int offset, int origin);
    int Tell();
    unsigned int FileSize();
    int GetMemberCount() const { return m_Index.GetCount(); }
    bool IsOpen() const { return m_pFile != nullptr; }

    // The member id of a name as stored in an archive: slashes become
    // backslashes and A-Z becomes a-z before hashing.
    static uint32_t MemberId(const char* memberName, size_t length);

private:
    IFile* m_pFile = nullptr;
    KSortList m_Index;
};

class KZipList {
public:
    static constexpr int kMaxArchives = 32;
    static constexpr size_t kMaxValue = 31;  // "Path" and archive names

    // Sets g_pZipList.
    KZipList();
    ~KZipList();
    KZipList(const KZipList&) = delete;
    KZipList& operator=(const KZipList&) = delete;

    // Reads section "Package" of the ini file: "Path" (at most 31
    // characters, required) becomes the engine's file path; keys "0", "1",
    // ... (at most 31 characters each) name the archives up to the first
    // missing key.  An archive that fails to open keeps its place.  1, or 0
    // without the ini file or its "Path".
    int Open(const char* iniFile);
    // Closes the list, makes path (at most 31 characters) the engine's file
    // path and opens the archives in order; an archive that fails to open
    // keeps its place.  1, or 0 for a missing or over-long path.
    int OpenList(const char* path, const std::vector<std::string>& archives);
    void Close();
    // The first archive in list order that holds the name becomes the active
    // one: its index, with the member's local header offset, size and
    // directory CRC-32; -1 when no archive holds it.
    int Search(const char* name, uint32_t* offset, uint32_t* size, uint32_t* crc = nullptr);
    unsigned int Read(void* buffer, unsigned int count);
    int Seek(int offset, int origin);
    int Tell();
    unsigned int FileSize();
    int Decode(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize, const KZipLocalHeader& header);
    void Lock() { m_Lock.lock(); }
    void Unlock() { m_Lock.unlock(); }
    int GetActive() const { return m_nActive; }
    void SetActive(int index);
    int GetCount() const { return m_nCount; }
    KZipData& Archive(int index) { return m_ZipFile[index]; }

private:
    KZipCodec m_Codec;
    KZipData m_ZipFile[kMaxArchives];
    int m_nCount = 0;
    int m_nActive = 0;
    std::recursive_mutex m_Lock;
};

// The zip list, set by KZipList's constructor (null when none exists).
extern KZipList* g_pZipList;

// 0 (the default): KZipFile reads through g_OpenFile; nonzero: from the zip
// archives.
void g_SetZipFileMode(int mode);
int g_GetZipFileMode();

class KZipFile {
public:
    KZipFile() = default;
    ~KZipFile();
    KZipFile(const KZipFile&) = delete;
    KZipFile& operator=(const KZipFile&) = delete;

    // 1 when the name was opened (and, from an archive, decoded whole).
    int Open(const char* name);
    unsigned int Read(void* buffer, unsigned int count);
    // Origin 0 sets the position, 1 adds to it, 2 sets it to size - 1 +
    // offset; the position stays inside the member.  Gives the position.
    int Seek(int offset, int origin);
    int Tell();
    unsigned int Size();
    // Writes a member read from an archive to a new file (1, or 0 when it
    // could not be written); for anything else nothing is written and the
    // result is 1.
    int Save(const char* fileName);
    void Close();
    // The archive the member came from, or -1.
    int GetZipIndex() const { return m_nZipIndex; }

private:
    IFile* m_pFile = nullptr;
    KMemClass m_Mem;
    int m_nZipIndex = -1;
    uint32_t m_nOffset = 0;
    uint32_t m_nSize = 0;
    uint32_t m_nCompressedSize = 0;
    uint32_t m_nPos = 0;
};

/*
 * Reads and writes single disk files through a C stream. An open first closes whatever the object
 * held, then maps the engine name to a native path, except in OpenNative, which takes a native
 * path as it is. The methods share two marks. m_nSize is -1 on a file opened for writing, 0 on one
 * opened for reading, and the byte count once GetBuffer has loaded it. m_nLastOp is 1 after a
 * read, 2 after a write and 0 after a seek.
 */
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KFilePathInternal.h"
#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KObjectPool.h"
#include "platform/FileSystem.h"

namespace kfile {
constinit KObjectPool<KAloneFile> g_aloneFilePool;
}

KAloneFile::~KAloneFile() { Close(); }

int KAloneFile::OpenMode(const char* name, const char* mode, int forWriting) {
    Close();
    if (!name || !name[0]) return 0;
    // Only writing is held to the root; a read may name a file above it.
    if (forWriting && kfile::LeavesRoot(name)) return 0;
    bool missing = false;
    const std::string native = kfile::NativePath(kfile::FullPath(name), &missing);
    // A name found missing on disk (as every packed name is) is not tried.
    if (missing && !forWriting) return 0;
    FILE* f = std::fopen(native.c_str(), mode);
    if (!f) return 0;
    // On some systems fopen succeeds on a folder when reading, so the open stream itself is
    // checked.
    if (plat::IsOpenFileFolder(f)) {
        std::fclose(f);
        return 0;
    }
    m_hFile = f;
    m_nSize = forWriting ? -1 : 0;
    return 1;
}

int KAloneFile::Open(const char* name, int forWriting) {
    if (!forWriting) return OpenMode(name, "rb", 0);
    // A bad name still closes the earlier file, as OpenMode does on the other paths.
    if (!name || !name[0]) return Close(), 0;
    const bool exists = kfile::NativeFileExists(kfile::NativePath(kfile::FullPath(name)));
    // "rb+" keeps the contents but needs an existing file; "wb+" creates one and would empty a
    // file already there.
    return OpenMode(name, exists ? "rb+" : "wb+", 1);
}

namespace kfile {
bool MakeFoldersFor(const char* name) {
    if (!name || !name[0] || LeavesRoot(name)) return false;
    const std::string full = FullPath(name);
    char folder[KFILE_PATH_MAX];
    if (g_ExtractFilePath(folder, sizeof(folder), full.c_str()) && folder[0]) {
        // The folder of a full path: everything after the root (or drive).
        const std::string root = RootPath();
        const std::string f = folder;
        // The scan starts past "C:\", since a drive is not a folder to make; the minimum keeps the
        // start within a shorter text.
        if (f.size() > 1 && f[1] == ':') MakeFolders(f, f.size() >= 4 ? 4 : f.size());
        else if (f.compare(0, root.size(), root) == 0) MakeFolders(f, root.size());
        else MakeFolders(f, 0);
    }
    return true;
}
}  // namespace kfile

int KAloneFile::Create(const char* name) {
    Close();
    if (!kfile::MakeFoldersFor(name)) return 0;
    return OpenMode(name, "wb+", 1);
}

int KAloneFile::OpenAppend(const char* name) {
    if (!OpenMode(name, "ab", 1)) return 0;
    // Where an append stream starts is up to the C library; the seek makes Tell give the file's
    // end before the first write.
    std::fseek(m_hFile, 0, SEEK_END);
    return 1;
}

int KAloneFile::OpenNative(const char* nativePath) {
    Close();
    if (!nativePath || !nativePath[0]) return 0;
    FILE* f = std::fopen(nativePath, "rb");
    if (!f) return 0;
    if (plat::IsOpenFileFolder(f)) {
        std::fclose(f);
        return 0;
    }
    m_hFile = f;
    m_nSize = 0;
    return 1;
}

bool KAloneFile::ReadAt(uint64_t offset, void* buffer, unsigned int count) {
    // A file opened for writing has m_nSize -1 and is refused here.
    return m_hFile && m_nSize >= 0 && plat::ReadFileAt(m_hFile, offset, buffer, count);
}

unsigned int KAloneFile::Read(void* buffer, unsigned int count) {
    if (!m_hFile || !buffer || count == 0) return 0;
    if (m_nLastOp == 2) std::fseek(m_hFile, 0, SEEK_CUR);
    m_nLastOp = 1;
    return static_cast<unsigned int>(std::fread(buffer, 1, count, m_hFile));
}

unsigned int KAloneFile::Write(const void* buffer, unsigned int count) {
    if (!m_hFile || !buffer || count == 0) return 0;
    // A stream opened for update needs a positioning call between a read and
    // a write.
    if (m_nLastOp == 1) std::fseek(m_hFile, 0, SEEK_CUR);
    m_nLastOp = 2;
    return static_cast<unsigned int>(std::fwrite(buffer, 1, count, m_hFile));
}

// An earlier failed write leaves the stream's error flag set even when nothing is left to flush,
// so both are tested.
bool KAloneFile::Flush() { return m_hFile && std::fflush(m_hFile) == 0 && !std::ferror(m_hFile); }

// Loads the whole file once and returns the same memory on later calls. The object owns it: Close
// frees it, so callers must not. An empty file gives null, as does one above INT32_MAX bytes,
// because m_nSize must hold the count. Loading leaves the stream position at the end.
void* KAloneFile::GetBuffer() {
    if (m_pBuffer) return m_pBuffer;
    if (!m_hFile || m_nSize == -1) return nullptr;
    const unsigned int size = Size();
    if (size == 0 || size > static_cast<unsigned int>(INT32_MAX)) return nullptr;
    auto* buf = static_cast<unsigned char*>(std::malloc(size));
    if (!buf) return nullptr;
    std::fseek(m_hFile, 0, SEEK_SET);
    m_nLastOp = 1;
    if (std::fread(buf, 1, size, m_hFile) != size) {
        std::free(buf);
        return nullptr;
    }
    m_pBuffer = buf;
    m_nSize = static_cast<int32_t>(size);
    return m_pBuffer;
}

int KAloneFile::Seek(int offset, int origin) {
    if (!m_hFile) return -1;
    m_nLastOp = 0;
    std::fseek(m_hFile, offset, origin);
    return static_cast<int>(std::ftell(m_hFile));
}

int KAloneFile::Tell() {
    if (!m_hFile) return -1;
    return static_cast<int>(std::ftell(m_hFile));
}

unsigned int KAloneFile::Size() {
    if (m_pBuffer) return static_cast<unsigned int>(m_nSize);
    if (!m_hFile) return 0;
    // Bytes still waiting in the stream would otherwise be missing from the size on disk.
    std::fflush(m_hFile);
    const int64_t size = plat::OpenFileSize(m_hFile);
    if (size < 0) return 0;
    if (static_cast<unsigned long long>(size) > UINT_MAX) return UINT_MAX;
    return static_cast<unsigned int>(size);
}

int KAloneFile::Close() {
    m_nSize = 0;
    m_nLastOp = 0;
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    if (!m_hFile) return 0;
    const int r = std::fclose(m_hFile);
    m_hFile = nullptr;
    return r;
}

void KAloneFile::Release() {
    // Closing first means the pool gets back an object with no stream or buffer.
    Close();
    kfile::g_aloneFilePool.Give(this);
}

void KAloneFile::TakeOver(KAloneFile& other) {
    // Without this test, taking over itself would close the very file to be kept.
    if (&other == this) return;
    Close();
    m_hFile = other.m_hFile;
    m_pBuffer = other.m_pBuffer;
    m_nSize = other.m_nSize;
    m_nLastOp = other.m_nLastOp;
    // The stream and buffer now have one owner; left in place, the other object's Close would free
    // them a second time.
    other.m_hFile = nullptr;
    other.m_pBuffer = nullptr;
    other.m_nSize = 0;
}

/*
 * Keeps an ordered set of archives and finds members across them. The archive names come from an
 * ini file or straight from the caller, and OpenList replaces the whole set. A successful Search
 * makes its archive the active one, and Read, Seek, Tell and FileSize then act on that one, so
 * callers must search or call SetActive first and hold the lock over the sequence.
 */
#include "engine/KDebug.h"
#include <memory>
#include <string>

#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "engine/KZipFile.h"

KZipList* g_pZipList = nullptr;

KZipList::KZipList() { g_pZipList = this; }

KZipList::~KZipList() {
    Close();
    // A list constructed later has taken over the global pointer, so it is cleared only if it
    // still points here.
    if (g_pZipList == this) g_pZipList = nullptr;
}

int KZipList::Open(const char* iniFile) {
    struct IniRelease {
        // Releases the ini object on every return path.
        void operator()(IIniFile* ini) const { ini->Release(); }
    };
    std::unique_ptr<IIniFile, IniRelease> ini(iniFile ? g_OpenIniFile(iniFile) : nullptr);
    if (!ini) return 0;
    char value[kMaxValue + 1];
    if (!ini->GetString("Package", "Path", "", value, sizeof(value))) return 0;
    std::string path = value;
    std::vector<std::string> archives;
    for (int n = 0; n < kMaxArchives; ++n) {
        // Keys are numbered from 0 and the first one that fails ends the list: with 0, 1 and 3
        // present, only two archives are taken.
        if (!ini->GetString("Package", std::to_string(n).c_str(), "", value, sizeof(value))) break;
        archives.push_back(value);
    }
    return OpenList(path.c_str(), archives);
}

int KZipList::OpenList(const char* path, const std::vector<std::string>& archives) {
    if (!path || std::string(path).size() > kMaxValue) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    g_SetFilePath(path);
    Close();
    for (const std::string& name : archives) {
        if (m_nCount >= kMaxArchives) break;
        if (m_ZipFile[m_nCount].Open(name.c_str()))
            g_DebugLog("PakList Open : %s ... Ok", name.c_str());
        else
            g_DebugLog("PakList Open : %s ... Fail", name.c_str());
        ++m_nCount;  // a failed archive keeps its place
    }
    return 1;
}

void KZipList::Close() {
    // OpenList already holds this lock when it calls Close, hence the recursive mutex.
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    for (auto& z : m_ZipFile) z.Close();
    m_nCount = 0;
    m_nActive = 0;
}

int KZipList::Search(const char* name, uint32_t* offset, uint32_t* size, uint32_t* crc) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    for (int i = 0; i < m_nCount; ++i) {
        // Archives are tried in opening order, so a name present in several is taken from the
        // earliest.
        if (m_ZipFile[i].Search(name, offset, size, crc)) {
            m_nActive = i;
            return i;
        }
    }
    return -1;
}

void KZipList::SetActive(int index) {
    if (index >= 0 && index < m_nCount) m_nActive = index;
}

unsigned int KZipList::Read(void* buffer, unsigned int count) {
    // After Close both values are 0, so this test also covers an empty list.
    return m_nActive < m_nCount ? m_ZipFile[m_nActive].Read(buffer, count) : 0;
}

int KZipList::Seek(int offset, int origin) {
    return m_nActive < m_nCount ? m_ZipFile[m_nActive].Seek(offset, origin) : 0;
}

int KZipList::Tell() { return m_nActive < m_nCount ? m_ZipFile[m_nActive].Tell() : 0; }

unsigned int KZipList::FileSize() { return m_nActive < m_nCount ? m_ZipFile[m_nActive].FileSize() : 0; }

int KZipList::Decode(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                     const KZipLocalHeader& header) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Codec.Decode(in, inSize, out, outSize, header);
}

/*
 * Holds the open packages in one global list and routes element requests to them. A name is hashed
 * to an id and the packages are asked in order; the reference filled in carries the package number
 * that sends later reads straight to the right reader. The methods here that touch readers take
 * the cache lock, which the readers and the cache rely on but do not take themselves. Elements,
 * sprite headers and frames are thus served one call at a time.
 */
#include "engine/KPakList.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../file/KFilePathInternal.h"
#include "KPakBridge.h"
#include "KPakReader.h"
#include "engine/KDebug.h"
#include "engine/KPakFile.h"

using kpak::CacheLock;

namespace {
constinit KPakList g_pakList;
int g_pakFileMode = 1;
}  // namespace

KPakList* g_pPakList = &g_pakList;

KPakList::~KPakList() { Close(); }

uint32_t KPakList::FileNameToId(const char* name) { return kfile::HashName(name, true, false); }

int KPakList::Open(const char* iniFile, const char* section) {
    // Called before the lock is taken below: Close locks the same mutex, which is not recursive.
    Close();
    std::string folder;
    std::vector<std::string> names;
    if (!kpak::ReadPackageSection(iniFile, section, folder, names)) return 0;
    folder = kfile::FullPath(folder.c_str());
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
    std::lock_guard<std::mutex> g(CacheLock());
    for (const std::string& n : names) {
        if (m_nPakCount >= kMaxPackages) break;
        auto reader = std::make_unique<kpak::KPakReader>();
        const std::string native = kfile::NativePath(folder + n);
        // The package gets the next free number; a skipped file uses none up, so the number is
        // also its position in m_pPaks.
        if (reader->Open(native, m_nPakCount)) {
            m_pPaks[m_nPakCount++] = reader.release();
        } else {
            g_DebugLog("package[%s] skipped", native.c_str());
        }
    }
    return m_nPakCount;
}

void KPakList::Close() {
    std::lock_guard<std::mutex> g(CacheLock());
    for (int i = 0; i < m_nPakCount; ++i) {
        // Deleting a reader removes its cache slots, so the lock must already be held.
        delete m_pPaks[i];
        m_pPaks[i] = nullptr;
    }
    m_nPakCount = 0;
    kpak::CacheClear();
    kpak::FreeReadBuffers();
}

bool KPakList::FindElemFile(const char* name, XPackElemFileRef& ref) {
    if (!name || !name[0]) return false;
    return FindElemFileById(kfile::PackNameId(name), ref);
}

bool KPakList::FindElemFileById(uint32_t id, XPackElemFileRef& ref) {
    std::lock_guard<std::mutex> g(CacheLock());
    // The first package holding the id wins, so an earlier key in the ini overrides a later one.
    for (int i = 0; i < m_nPakCount; ++i)
        if (m_pPaks[i]->FindElemById(id, ref)) return true;
    return false;
}

int KPakList::ElemFileRead(XPackElemFileRef& ref, void* buffer, unsigned int count) {
    std::lock_guard<std::mutex> g(CacheLock());
    // A reference kept from before a Close may name a package that is no longer open.
    if (ref.nPakIndex < 0 || ref.nPakIndex >= m_nPakCount) return 0;
    return m_pPaks[ref.nPakIndex]->ReadElem(ref, buffer, count);
}

void* KPakList::GetElemFileBuffer(XPackElemFileRef& ref) {
    std::lock_guard<std::mutex> g(CacheLock());
    if (ref.nPakIndex < 0 || ref.nPakIndex >= m_nPakCount) return nullptr;
    return m_pPaks[ref.nPakIndex]->GetElemBuffer(ref);
}

SPRHEAD* KPakList::GetSprHeader(XPackElemFileRef& ref, SPROFFS*& offsets) {
    offsets = nullptr;
    std::lock_guard<std::mutex> g(CacheLock());
    if (ref.nPakIndex < 0 || ref.nPakIndex >= m_nPakCount) return nullptr;
    return m_pPaks[ref.nPakIndex]->GetSprHeader(ref, offsets);
}

SPRFRAME* KPakList::GetSprFrame(int pakIndex, SPRHEAD* header, int frame) {
    std::lock_guard<std::mutex> g(CacheLock());
    if (pakIndex < 0 || pakIndex >= m_nPakCount) return nullptr;
    return m_pPaks[pakIndex]->GetSprFrame(header, frame);
}

int g_LoadPackageFiles(const char* iniFile, const char* section) {
    if (!iniFile || !section) return 0;
    return g_pPakList->Open(iniFile, section);
}

void g_ClearPackageFiles() { g_pPakList->Close(); }

void g_SetPakFileMode(int mode) { g_pakFileMode = mode; }

namespace kpak {

IFile* OpenElement(const char* name);  // KPakFile.cpp

bool ElementExists(const char* name) {
    XPackElemFileRef ref;
    return g_pPakList->FindElemFile(name, ref);
}

bool HasPackages() { return g_pPakList->GetPakCount() > 0; }

}  // namespace kpak

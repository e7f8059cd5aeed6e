/*
 * Reads one package element through the file interface. Open fills m_Ref by name, and the reads,
 * seeks and buffer requests that follow work on that reference through g_pPakList; an element id
 * of 0 means nothing is open. Objects come from a pool, so Release closes and gives back rather
 * than deletes.
 */
#include "engine/KPakFile.h"

#include <cstdlib>

#include "KPakBridge.h"
#include "engine/KObjectPool.h"

namespace {
constinit KObjectPool<KPakFile> g_pakFilePool;
}

KPakFile::~KPakFile() { Close(); }

int KPakFile::Open(const char* name) {
    if (!name || !name[0]) return 0;
    Close();
    if (g_pPakList->FindElemFile(name, m_Ref)) return 1;
    Close();
    return 0;
}

unsigned int KPakFile::Read(void* buffer, unsigned int count) {
    if (m_Ref.nElemId == 0) return 0;
    return static_cast<unsigned int>(g_pPakList->ElemFileRead(m_Ref, buffer, count));
}

void* KPakFile::GetBuffer() {
    // The buffer leaves the element cache and belongs to this object: it stays valid until Close
    // frees it.
    if (!m_pBuffer && m_Ref.nElemId != 0) m_pBuffer = g_pPakList->GetElemFileBuffer(m_Ref);
    return m_pBuffer;
}

int KPakFile::Seek(int offset, int origin) {
    if (m_Ref.nElemId == 0) return offset;
    int64_t pos;
    if (origin == 0) pos = offset;
    else if (origin == 2) pos = int64_t{m_Ref.nSize} + offset;
    else pos = int64_t{m_Ref.nOffset} + offset;
    if (pos < 0) pos = 0;
    // Seeking 20 on from 90 in a 100-byte element stops at 100.
    if (pos > m_Ref.nSize) pos = m_Ref.nSize;
    m_Ref.nOffset = static_cast<int32_t>(pos);
    return m_Ref.nOffset;
}

int KPakFile::FindAgain() {
    if (m_Ref.nElemId == 0) return 0;
    return g_pPakList->FindElemFileById(static_cast<uint32_t>(m_Ref.nElemId), m_Ref) ? 1 : 0;
}

int KPakFile::Close() {
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_Ref = XPackElemFileRef{};
    return 0;
}

void KPakFile::Release() {
    Close();
    g_pakFilePool.Give(this);
}

namespace kpak {
IFile* OpenElement(const char* name) {
    KPakFile* f = g_pakFilePool.Take();
    if (f->Open(name)) return f;
    f->Release();
    return nullptr;
}
}  // namespace kpak

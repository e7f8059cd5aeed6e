// Holds one engine file for the length of a load or save and releases it
// when it goes out of scope.
#pragma once

#include "engine/KFile.h"

class KScopedFile {
public:
    KScopedFile() = default;
    ~KScopedFile() { Reset(); }
    KScopedFile(const KScopedFile&) = delete;
    KScopedFile& operator=(const KScopedFile&) = delete;

    // Opens a game file for reading (loose file first, then packages).
    int Open(const char* name) {
        Reset();
        m_pFile = g_OpenFile(name, 0, 0);
        return m_pFile ? 1 : 0;
    }
    // Creates (or truncates) a loose file for writing.
    int Create(const char* path) {
        Reset();
        m_pFile = g_CreateFile(path);
        return m_pFile ? 1 : 0;
    }
    unsigned int Read(void* buffer, unsigned int count) { return m_pFile ? m_pFile->Read(buffer, count) : 0; }
    unsigned int Write(const void* buffer, unsigned int count) { return m_pFile ? m_pFile->Write(buffer, count) : 0; }
    int Seek(int offset, int origin) { return m_pFile ? m_pFile->Seek(offset, origin) : 0; }
    unsigned int Size() { return m_pFile ? m_pFile->Size() : 0; }
    int Close() { return m_pFile ? m_pFile->Close() : 0; }
    IFile* Get() const { return m_pFile; }

private:
    void Reset() {
        if (m_pFile) m_pFile->Release();
        m_pFile = nullptr;
    }
    IFile* m_pFile = nullptr;
};

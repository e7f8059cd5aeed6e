// An IFile over one package element, handed out by g_OpenFile when no loose
// file of the name exists.  Read-only; Seek clamps to the element.
#pragma once

#include "engine/KFile.h"
#include "engine/KPakList.h"

class KPakFile : public IFile {
public:
    KPakFile() = default;
    ~KPakFile() override;
    KPakFile(const KPakFile&) = delete;
    KPakFile& operator=(const KPakFile&) = delete;

    // Opens the element of that name; 1 or 0.
    int Open(const char* name);

    unsigned int Read(void* buffer, unsigned int count) override;
    unsigned int Write(const void*, unsigned int) override { return 0; }
    void* GetBuffer() override;
    int Seek(int offset, int origin) override;
    int Tell() override { return m_Ref.nOffset; }
    unsigned int Size() override { return static_cast<unsigned int>(m_Ref.nSize); }
    int IsPackedFile() override { return 1; }
    int FindAgain() override;
    int Reserved1() override { return 0; }
    int Reserved2(intptr_t) override { return 0; }
    int Reserved3(intptr_t, intptr_t) override { return 0; }
    int Close() override;
    void Release() override;

    const XPackElemFileRef& Ref() const { return m_Ref; }

private:
    void* m_pBuffer = nullptr;
    XPackElemFileRef m_Ref;
};

// Files: the abstract file IFile, its loose-disk form KAloneFile, and the
// engine's open, create and existence functions.  Package elements are the
// other IFile (KPakFile.h); g_OpenFile finds a loose file first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class IFile {
public:
    // Bytes read into buffer / written from it.
    virtual unsigned int Read(void* buffer, unsigned int count) = 0;
    virtual unsigned int Write(const void* buffer, unsigned int count) = 0;
    // The whole content, owned by the file; null on failure.
    virtual void* GetBuffer() = 0;
    // origin 0 start, 1 current, 2 end; gives the new position.
    virtual int Seek(int offset, int origin) = 0;
    virtual int Tell() = 0;
    virtual unsigned int Size() = 0;
    virtual int IsPackedFile() = 0;
    virtual int FindAgain() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2(intptr_t) = 0;
    virtual int Reserved3(intptr_t, intptr_t) = 0;
    // Frees the content buffer and closes; may be called any number of times.
    virtual int Close() = 0;
    // Closes and gives the object back to its pool: the only way to free it.
    virtual void Release() = 0;
    virtual ~IFile() = default;
};

class KAloneFile : public IFile {
public:
    KAloneFile() = default;
    ~KAloneFile() override;
    KAloneFile(const KAloneFile&) = delete;
    KAloneFile& operator=(const KAloneFile&) = delete;

    // Each closes what was open first; 1 on success, 0 on failure.
    // Open reads ("rb"), or with forWriting updates an existing file
    // ("rb+") or creates it ("wb+").  Create makes the folders and creates or
    // truncates the file.  OpenAppend opens at the end ("ab").  Names that
    // leave the root through ".." are refused for writing.
    int Open(const char* name, int forWriting);
    int Create(const char* name);
    int OpenAppend(const char* name);
    // Opens a native path for reading as it stands (no root, no folding).
    int OpenNative(const char* nativePath);
    // Of a file open for reading: exactly count bytes at offset, in one
    // positioned read that leaves the position Read and Seek use alone.
    bool ReadAt(uint64_t offset, void* buffer, unsigned int count);

    unsigned int Read(void* buffer, unsigned int count) override;
    unsigned int Write(const void* buffer, unsigned int count) override;
    void* GetBuffer() override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    unsigned int Size() override;
    int IsPackedFile() override { return 0; }
    int FindAgain() override { return 0; }
    int Reserved1() override { return 0; }
    int Reserved2(intptr_t) override { return 0; }
    int Reserved3(intptr_t, intptr_t) override { return 0; }
    int Close() override;
    void Release() override;

    // Hands what was written to the system: true when every byte written so
    // far got there (false also when nothing is open).
    bool Flush();
    // Moves the open state of other into this object (other ends closed).
    void TakeOver(KAloneFile& other);

private:
    int OpenMode(const char* name, const char* mode, int forWriting);

    FILE* m_hFile = nullptr;
    unsigned char* m_pBuffer = nullptr;
    int32_t m_nSize = 0;  // buffered bytes; -1 when opened for writing
    int m_nLastOp = 0;    // 1 read, 2 write: a switch needs a positioning call
};

// Opens a file: the disk first, then, when diskOnly and forWriting are both
// 0, the packages.  Null for a null or empty name or when nothing was found.
IFile* g_OpenFile(const char* name, int diskOnly = 0, int forWriting = 0);
// Creates (or truncates) a loose file, with its folders.
IFile* g_CreateFile(const char* name);
// 1 when the name exists: the disk first, then the packages.
int g_IsFileExist(const char* name);
// 1 when the name exists: the packages first (when any), then the disk.
int g_FileExists(const char* name);

// Writes a loose file whole or not at all: its folders are made, the bytes go
// to a temporary file beside it, checked at every step (write, sync, close),
// which only then takes the file's place; on any failure the temporary file
// goes and the old file stays as it was.  privateFile: the new file is
// readable and writable by its owner alone.  Names that climb above the root
// are refused.  1 when the file is in place.
int g_SaveWholeFile(const char* name, const void* data, size_t size, int privateFile = 0);
// Why a save failed, as far as the player can do something about it.
enum KSaveCause {
    SAVE_CAUSE_NONE = 0,    // saved
    SAVE_CAUSE_NO_ROOM,     // the disk (or the player's quota) is full
    SAVE_CAUSE_NO_RIGHT,    // the disk or the folder may not be written
    SAVE_CAUSE_OTHER,       // anything else: a failing disk, a bad name
};
// Told of every g_SaveWholeFile on the thread that saved: the name as given,
// whether it was saved and, when not, why (English, such as "write: No space
// left on device") and the cause.  Null: nobody is told.
using KFileSaveObserver = void (*)(const char* name, int saved, const char* reason, int cause);
void g_SetFileSaveObserver(KFileSaveObserver observer);

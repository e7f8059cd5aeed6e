// Ini files: sections of "key=value" lines, read into memory, read and
// changed by section and key, saved back as a whole.
//
// Sections and keys are found by their name id (g_FileName2Id) alone, never
// by comparing text.  A section may be given with or without its brackets.
// Numbers are read and written in the C locale whatever the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Win32Defs.h"

// The largest ini file g_OpenIniFile reads; larger ones are refused rather
// than buffered whole.
constexpr unsigned int INI_FILE_SIZE_LIMIT = 64u << 20;

class IIniFile {
public:
    // Writes every section and key to the file (created with its folders),
    // replacing it whole or, when that fails, leaving it as it was.
    virtual int Save(const char* fileName) = 0;
    // Frees every section and key.
    virtual void Clear() = 0;
    // Clears and gives the object back to its pool: the way to free it.
    virtual void Release() = 0;
    // Name of the first section (empty section) or of the one after the
    // given one, without brackets.  outName holds at least 64 bytes.
    virtual int GetNextSection(const char* section, char* outName) = 0;
    // The section's first key (empty key) or the key after the given one.
    // outKey holds at least 64 bytes; longer key names are cut to 63.
    virtual int GetNextKey(const char* section, const char* key, char* outKey) = 0;
    virtual int GetSectionCount() = 0;
    virtual int IsSectionExist(const char* section) = 0;
    virtual void EraseSection(const char* section) = 0;
    // Removes the key, and the section once it has no key left.
    virtual void EraseKey(const char* section, const char* key) = 0;

    // Getters give 1 on success; on a missing section or key, or a value too
    // long for the getter's buffer, 0 and the default.
    virtual int GetString(const char* section, const char* key, const char* defaultText, char* out,
                          unsigned int size) = 0;
    virtual int GetInteger(const char* section, const char* key, int defaultValue, int* out) = 0;
    // "a,b": out1 is set whenever the value is there, 1 only with the comma.
    virtual int GetInteger2(const char* section, const char* key, int* out1, int* out2) = 0;
    // Up to count (1-16) comma-separated integers; gives how many were read.
    virtual int GetMultiInteger(const char* section, const char* key, int* out, int count) = 0;
    virtual int GetMultiLong(const char* section, const char* key, int32_t* out, int count) = 0;
    virtual int GetFloat(const char* section, const char* key, float defaultValue, float* out) = 0;
    virtual int GetFloat2(const char* section, const char* key, float* out1, float* out2) = 0;
    virtual int GetMultiFloat(const char* section, const char* key, float* out, int count) = 0;
    // Exactly 2 x size upper-case hexadecimal digits, a byte per pair.
    virtual int GetStruct(const char* section, const char* key, void* out, unsigned int size) = 0;
    // Four comma-separated integers: left, top, right, bottom.
    virtual int GetRect(const char* section, const char* key, RECT* out) = 0;
    // When the key exists: out = 1 for a value starting with 'T', else 0.
    // Always gives 1.
    virtual int GetBool(const char* section, const char* key, int* out) = 0;

    // Writers replace the key's value or append the key (and section).
    virtual int WriteString(const char* section, const char* key, const char* text) = 0;
    virtual int WriteInteger(const char* section, const char* key, int value) = 0;
    virtual int WriteInteger2(const char* section, const char* key, int value1, int value2) = 0;
    virtual int WriteMultiInteger(const char* section, const char* key, int* values, int count) = 0;
    virtual int WriteMultiLong(const char* section, const char* key, int32_t* values, int count) = 0;
    virtual int WriteFloat(const char* section, const char* key, float value) = 0;
    virtual int WriteFloat2(const char* section, const char* key, float value1, float value2) = 0;
    virtual int WriteMultiFloat(const char* section, const char* key, float* values, int count) = 0;
    // Upper-case hexadecimal, two digits a byte; 0 for more than 255 bytes.
    virtual int WriteStruct(const char* section, const char* key, const void* data, unsigned int size) = 0;

    // As Save, the file readable and writable by its owner alone.
    virtual int SavePrivate(const char* fileName) { return Save(fileName); }

    virtual ~IIniFile() = default;
};

class KIniFileImpl : public IIniFile {
public:
    KIniFileImpl() = default;
    KIniFileImpl(const KIniFileImpl&) = delete;
    KIniFileImpl& operator=(const KIniFileImpl&) = delete;

    // Replaces the content with the ini text in data.
    void LoadBuffer(const void* data, size_t size);

    int Save(const char* fileName) override;
    int SavePrivate(const char* fileName) override;
    void Clear() override;
    void Release() override;
    int GetNextSection(const char* section, char* outName) override;
    int GetNextKey(const char* section, const char* key, char* outKey) override;
    int GetSectionCount() override;
    int IsSectionExist(const char* section) override;
    void EraseSection(const char* section) override;
    void EraseKey(const char* section, const char* key) override;
    int GetString(const char* section, const char* key, const char* defaultText, char* out,
                  unsigned int size) override;
    int GetInteger(const char* section, const char* key, int defaultValue, int* out) override;
    int GetInteger2(const char* section, const char* key, int* out1, int* out2) override;
    int GetMultiInteger(const char* section, const char* key, int* out, int count) override;
    int GetMultiLong(const char*, const char*, int32_t*, int) override { return 1; }
    int GetFloat(const char* section, const char* key, float defaultValue, float* out) override;
    int GetFloat2(const char* section, const char* key, float* out1, float* out2) override;
    int GetMultiFloat(const char*, const char*, float*, int) override { return 1; }
    int GetStruct(const char* section, const char* key, void* out, unsigned int size) override;
    int GetRect(const char* section, const char* key, RECT* out) override;
    int GetBool(const char* section, const char* key, int* out) override;
    int WriteString(const char* section, const char* key, const char* text) override;
    int WriteInteger(const char* section, const char* key, int value) override;
    int WriteInteger2(const char* section, const char* key, int value1, int value2) override;
    int WriteMultiInteger(const char*, const char*, int*, int) override { return 1; }
    int WriteMultiLong(const char*, const char*, int32_t*, int) override { return 1; }
    int WriteFloat(const char* section, const char* key, float value) override;
    int WriteFloat2(const char* section, const char* key, float value1, float value2) override;
    int WriteMultiFloat(const char*, const char*, float*, int) override { return 1; }
    int WriteStruct(const char* section, const char* key, const void* data, unsigned int size) override;

    // The bytes Save writes.
    std::string SaveText() const;

private:
    struct Key {
        uint32_t id;
        std::string name;
        std::string value;
    };
    struct Section {
        uint32_t id;
        std::string name;  // with brackets, at most 63 bytes
        std::vector<Key> keys;
        std::unordered_map<uint32_t, size_t> index;  // key id -> position
        void Reindex();
    };

    Section* FindSection(const char* section);
    Section* FindSectionById(uint32_t id);
    const Key* FindKey(const char* section, const char* key);
    // Copies the value into a buffer of bufferSize bytes; null when the key
    // is missing or its value does not fit.
    const std::string* ValueFitting(const char* section, const char* key, size_t bufferSize);
    Section& SectionForWriting(const std::string& bracketed);
    void Set(const char* section, const char* key, std::string value);
    void SetBracketed(const std::string& bracketed, const char* key, const char* keyEnd, std::string value);
    void ReindexSections();

    std::vector<std::unique_ptr<Section>> sections_;
    std::unordered_map<uint32_t, size_t> sectionIndex_;  // section id -> position
};

// Loads an ini file through g_OpenFile.  Null when it cannot be opened or
// read, except that forWriting gives an empty object then.
IIniFile* g_OpenIniFile(const char* name, int diskOnly = 0, int forWriting = 0);
// An empty ini object from the pool.
IIniFile* g_CreateIniFile();
// g_OpenIniFile into out; true when an object was given.
bool g_OpenFile(IIniFile** out, const char* name, int diskOnly = 0, int forWriting = 0);

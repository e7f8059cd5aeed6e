// Tab-separated tables: a text file read once, every cell indexed, cells read
// as text, integers or floats by row and column numbers (from 1), by the
// texts of the first column and first row, or by column letters.
// Numbers are read in the C locale whatever the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class ITabFile {
public:
    // Frees text and cells; width and height 0.
    virtual void Clear() = 0;
    // Clears and gives the object back to its pool: the way to free it.
    virtual void Release() = 0;
    virtual void SetOption(int option) = 0;
    // Row whose first cell equals text, column whose cell in row 1 does; -1
    // when none.
    virtual int FindRow(const char* text) = 0;
    virtual int FindColumn(const char* text) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;

    // An empty cell counts as missing: the default is given and 0 returned.
    // A cell longer than the buffer is cut to size - 1 bytes and found.
    // In the forms with a column text, byName nonzero makes it a column
    // name, 0 column letters ("a" is 1, "z" 26, "aa" 27).
    virtual int GetString(const char* rowText, const char* columnName, const char* defaultText, char* out,
                          unsigned int size) = 0;
    virtual int GetString(int row, int column, const char* defaultText, char* out, unsigned int size) = 0;
    virtual int GetString(int row, const char* columnText, const char* defaultText, char* out, unsigned int size,
                          int byName) = 0;
    virtual int GetInteger(const char* rowText, const char* columnName, int defaultValue, int* out) = 0;
    // Gives 1 even for a missing cell.
    virtual int GetInteger(int row, int column, int defaultValue, int* out) = 0;
    virtual int GetInteger(int row, const char* columnText, int defaultValue, int* out, int byName) = 0;
    virtual int GetFloat(const char* rowText, const char* columnName, float defaultValue, float* out) = 0;
    virtual int GetFloat(int row, int column, float defaultValue, float* out) = 0;
    virtual int GetFloat(int row, const char* columnText, float defaultValue, float* out, int byName) = 0;

    // Writing is not supported: these give 0.
    virtual int Reserved1(intptr_t) = 0;
    virtual int Reserved2(intptr_t) = 0;
    virtual int Reserved3(intptr_t) = 0;
    virtual int Reserved4(intptr_t) = 0;
    virtual int Reserved5(intptr_t, intptr_t) = 0;
    virtual int Reserved6(intptr_t) = 0;
    virtual int Reserved7(intptr_t, intptr_t) = 0;
    virtual int Reserved8(intptr_t) = 0;
    virtual int Reserved9(intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved10(intptr_t, intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved11(intptr_t, intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved12(intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved13(intptr_t, intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved14(intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved15(intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved16(intptr_t, intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved17(intptr_t, intptr_t, intptr_t) = 0;
    virtual int Reserved18(intptr_t, intptr_t) = 0;
    virtual int Reserved19(intptr_t) = 0;

    virtual ~ITabFile() = default;
};

class KTabFileImpl : public ITabFile {
public:
    KTabFileImpl() = default;
    KTabFileImpl(const KTabFileImpl&) = delete;
    KTabFileImpl& operator=(const KTabFileImpl&) = delete;

    // Replaces the content with a copy of the table text in data.  False
    // (and an empty table) when memory runs out.
    bool LoadBuffer(const void* data, size_t size);
    // Takes the text over without copying.
    bool LoadText(std::unique_ptr<char[]> text, size_t size);

    void Clear() override;
    void Release() override;
    void SetOption(int option) override { option_ = option; }
    int FindRow(const char* text) override;
    int FindColumn(const char* text) override;
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetString(const char* rowText, const char* columnName, const char* defaultText, char* out,
                  unsigned int size) override;
    int GetString(int row, int column, const char* defaultText, char* out, unsigned int size) override;
    int GetString(int row, const char* columnText, const char* defaultText, char* out, unsigned int size,
                  int byName) override;
    int GetInteger(const char* rowText, const char* columnName, int defaultValue, int* out) override;
    int GetInteger(int row, int column, int defaultValue, int* out) override;
    int GetInteger(int row, const char* columnText, int defaultValue, int* out, int byName) override;
    int GetFloat(const char* rowText, const char* columnName, float defaultValue, float* out) override;
    int GetFloat(int row, int column, float defaultValue, float* out) override;
    int GetFloat(int row, const char* columnText, float defaultValue, float* out, int byName) override;

    int Reserved1(intptr_t) override { return 0; }
    int Reserved2(intptr_t) override { return 0; }
    int Reserved3(intptr_t) override { return 0; }
    int Reserved4(intptr_t) override { return 0; }
    int Reserved5(intptr_t, intptr_t) override { return 0; }
    int Reserved6(intptr_t) override { return 0; }
    int Reserved7(intptr_t, intptr_t) override { return 0; }
    int Reserved8(intptr_t) override { return 0; }
    int Reserved9(intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved10(intptr_t, intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved11(intptr_t, intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved12(intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved13(intptr_t, intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved14(intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved15(intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved16(intptr_t, intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved17(intptr_t, intptr_t, intptr_t) override { return 0; }
    int Reserved18(intptr_t, intptr_t) override { return 0; }
    int Reserved19(intptr_t) override { return 0; }

    // Column number of column letters; -1 for an empty text.
    static int ColumnFromLetters(const char* letters);

private:
    struct Cell {
        int32_t offset;
        int32_t length;
    };
    struct Row {
        uint32_t firstCell;  // into cells_
        int32_t cellCount;   // cells present in the text, at most the width
    };

    // The cell's bytes, or null when it is missing or empty.
    const Cell* CellAt(int row, int column) const;
    // Copies the cell (cut to size - 1 bytes); 0 and the default when missing.
    int CopyCell(int row, int column, const char* defaultText, char* out, unsigned int size);
    int ColumnOf(const char* columnText, int byName);
    bool Index();

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<char[]> text_;
    size_t size_ = 0;
    // Only the cells a line holds are stored: a row of fewer cells than the
    // width costs no more than its cells.
    std::vector<Cell> cells_;
    std::vector<Row> rows_;
    // First-cell text -> the first row (1-based) that holds it; the views point
    // into text_.
    std::unordered_map<std::string_view, int32_t> rowByText_;
    int option_ = 1;
};

// Loads a table through g_OpenFile.  Null when it cannot be opened or read,
// and always for forWriting.
ITabFile* g_OpenTabFile(const char* name, int diskOnly = 0, int forWriting = 0);
// An empty table from the pool.
ITabFile* g_CreateTabFile();
// g_OpenTabFile into out; true when a table was given.
bool g_OpenFile(ITabFile** out, const char* name, int diskOnly = 0, int forWriting = 0);

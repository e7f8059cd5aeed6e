// The tab-separated table in memory: indexing the text once, cell lookups and
// the typed getters.
#include <cstring>
#include <new>

#include "../ini/KSettingNumbers.h"
#include "engine/KTabFile.h"

namespace {
bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Steps over one line break (CR, LF or CR LF) at p.
size_t SkipBreak(const char* t, size_t n, size_t p) {
    if (p < n && t[p] == '\r') {
        ++p;
        if (p < n && t[p] == '\n') ++p;
    } else if (p < n && t[p] == '\n') {
        ++p;
    }
    return p;
}
}  // namespace

void KTabFileImpl::Clear() {
    width_ = 0;
    height_ = 0;
    text_.reset();
    size_ = 0;
    cells_ = {};
    rows_ = {};
    rowByText_ = {};
}

bool KTabFileImpl::LoadBuffer(const void* data, size_t size) {
    Clear();
    if (size == 0) return true;
    // Zero size was accepted above as an empty table, so null data is an error only when bytes are
    // promised.
    if (!data) return false;
    std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
    if (!text) return false;
    std::memcpy(text.get(), data, size);
    return LoadText(std::move(text), size);
}

// Takes ownership of the text, which the cells then refer to by offset. On failure the table is
// left empty, not half indexed.
bool KTabFileImpl::LoadText(std::unique_ptr<char[]> text, size_t size) {
    Clear();
    if (size == 0) return true;
    // Cell offsets and lengths are stored as int32_t, which limits the size.
    if (!text || size > size_t(INT32_MAX)) return false;
    text_ = std::move(text);
    size_ = size;
    try {
        // Index grows several containers; an allocation failure in any of them falls through to
        // the Clear below.
        if (Index()) return true;
    } catch (const std::bad_alloc&) {
    }
    Clear();
    return false;
}

bool KTabFileImpl::Index() {
    const char* t = text_.get();
    const size_t n = size_;

    // Width: tabs of the first line plus one.
    size_t p = 0;
    int64_t tabs = 0;
    for (; p < n && !IsBreak(t[p]); ++p) tabs += t[p] == '\t';
    width_ = static_cast<int32_t>(tabs + 1);

    // Height: the line breaks from the end of the first line's text on.
    int64_t height = 0;
    // Only lines closed by a break count as rows: "a\nb\n" has height 2, while "a\nb" has height 1
    // and its last line is not indexed.
    for (size_t q = p;;) {
        while (q < n && !IsBreak(t[q])) ++q;
        if (q >= n) break;
        q = SkipBreak(t, n, q);
        ++height;
    }
    height_ = static_cast<int32_t>(height);

    // Cells, row by row.  Empty cells at the end of a row are not stored.
    rows_.reserve(static_cast<size_t>(height));
    p = 0;
    for (int32_t r = 0; r < height_; ++r) {
        // firstCell is an index into the shared cells_ array, so rows of different lengths lie
        // back to back without padding.
        Row row{static_cast<uint32_t>(cells_.size()), 0};
        int32_t kept = 0;
        for (int32_t c = 0; c < width_; ++c) {
            size_t start = p;
            while (p < n && t[p] != '\t' && !IsBreak(t[p])) ++p;
            cells_.push_back(Cell{static_cast<int32_t>(start), static_cast<int32_t>(p - start)});
            ++row.cellCount;
            // Remembers the count up to the last non-empty cell. A row "a", "", "b", "" ends with
            // kept = 3: the inner empty cell stays to hold its column's place, the last one goes.
            if (p > start) kept = row.cellCount;
            if (p >= n || IsBreak(t[p])) break;  // the row ends early
            ++p;                                 // the tab
        }
        // Cuts the trailing empty cells off again, so the next row starts right after the kept
        // ones.
        cells_.resize(row.firstCell + static_cast<uint32_t>(kept));
        row.cellCount = kept;
        rows_.push_back(row);
        while (p < n && !IsBreak(t[p])) ++p;  // cells beyond the width
        p = SkipBreak(t, n, p);
    }
    cells_.shrink_to_fit();

    // The lookup index by first cell; the first row holding a text keeps it.
    rowByText_.reserve(static_cast<size_t>(height_));
    for (int32_t r = 0; r < height_; ++r) {
        const Row& row = rows_[static_cast<size_t>(r)];
        std::string_view key;
        // A row with no stored cells gets the empty key, as does one whose first cell is empty, so
        // FindRow("") gives the first such row.
        if (row.cellCount > 0) {
            const Cell& c = cells_[row.firstCell];
            key = std::string_view(t + c.offset, static_cast<size_t>(c.length));
        }
        // Stored row numbers start at 1, as CellAt expects.
        rowByText_.emplace(key, r + 1);
    }
    return true;
}

// Rows and columns count from 1. Empty cells and cells outside the table both give null, so the
// getters treat them alike and use the default. The -1 of a failed FindRow or FindColumn is
// rejected here too, which is why callers pass it on unchecked.
const KTabFileImpl::Cell* KTabFileImpl::CellAt(int row, int column) const {
    if (row < 1 || row > height_ || column < 1 || column > width_) return nullptr;
    const Row& r = rows_[static_cast<size_t>(row - 1)];
    if (column > r.cellCount) return nullptr;
    const Cell& c = cells_[r.firstCell + static_cast<uint32_t>(column - 1)];
    return c.length > 0 ? &c : nullptr;
}

// Returns 1 when the cell holds text, even if out is null or too small to take it all. With size >
// 0 the output is terminated in both cases.
int KTabFileImpl::CopyCell(int row, int column, const char* defaultText, char* out, unsigned int size) {
    const Cell* c = CellAt(row, column);
    if (c) {
        if (out && size > 0) {
            // Cuts to size - 1 characters: a 5-character cell with size 4 copies 3.
            size_t n = static_cast<size_t>(c->length) < size ? static_cast<size_t>(c->length) : size - 1;
            std::memcpy(out, text_.get() + c->offset, n);
            out[n] = '\0';
        }
        return 1;
    }
    if (out && size > 0) {
        const char* d = defaultText ? defaultText : "";
        size_t n = std::strlen(d);
        if (n > size - 1) n = size - 1;
        // memmove, because the default text may lie in the output buffer itself.
        std::memmove(out, d, n);
        out[n] = '\0';
    }
    return 0;
}

int KTabFileImpl::FindRow(const char* text) {
    if (!text) return -1;
    auto it = rowByText_.find(std::string_view(text));
    return it == rowByText_.end() ? -1 : it->second;
}

// Searches the header, which is row 1, for an exact, case-sensitive match and returns a column
// from 1.
int KTabFileImpl::FindColumn(const char* text) {
    if (!text || height_ < 1) return -1;
    size_t len = std::strlen(text);
    const Row& row = rows_[0];
    for (int32_t c = 0; c < width_; ++c) {
        // Columns past the stored cells count as empty. Searching for "" can therefore match one
        // of them, and the len == 0 test below keeps its missing cell from being read.
        size_t cellLen = c < row.cellCount ? static_cast<size_t>(cells_[row.firstCell + uint32_t(c)].length) : 0;
        if (cellLen != len) continue;
        if (len == 0 || std::memcmp(text_.get() + cells_[row.firstCell + uint32_t(c)].offset, text, len) == 0)
            return c + 1;
    }
    return -1;
}

// Reads spreadsheet-style letters in either case: "A" is 1, "Z" is 26, "AB" is 1 * 26 + 2 = 28.
// Characters after the second are ignored.
int KTabFileImpl::ColumnFromLetters(const char* letters) {
    if (!letters || !letters[0]) return -1;
    auto fold = [](char ch) {
        int b = static_cast<unsigned char>(ch);
        return b >= 'A' && b <= 'Z' ? b + 32 : b;
    };
    int x = fold(letters[0]);
    if (!letters[1]) return x - 96;
    int y = fold(letters[1]);
    return (x - 96) * 26 + (y - 96);
}

int KTabFileImpl::ColumnOf(const char* columnText, int byName) {
    return byName ? FindColumn(columnText) : ColumnFromLetters(columnText);
}

// ---- getters -----------------------------------------------------------------

int KTabFileImpl::GetString(const char* rowText, const char* columnName, const char* defaultText, char* out,
                            unsigned int size) {
    return CopyCell(FindRow(rowText), FindColumn(columnName), defaultText, out, size);
}

int KTabFileImpl::GetString(int row, int column, const char* defaultText, char* out, unsigned int size) {
    return CopyCell(row, column, defaultText, out, size);
}

int KTabFileImpl::GetString(int row, const char* columnText, const char* defaultText, char* out, unsigned int size,
                            int byName) {
    return CopyCell(row, ColumnOf(columnText, byName), defaultText, out, size);
}

namespace {
// Numbers are parsed from at most 63 characters; a longer cell is cut first.
constexpr unsigned int kNumberBuffer = 64;
}

int KTabFileImpl::GetInteger(const char* rowText, const char* columnName, int defaultValue, int* out) {
    int row = FindRow(rowText);
    int column = FindColumn(columnName);
    GetInteger(row, column, defaultValue, out);
    // The call above returns 1 regardless, so the cell is looked up again to report whether it was
    // there.
    return CellAt(row, column) ? 1 : 0;
}

// Returns 1 even when the default was used, unlike GetFloat, which returns whether the cell was
// found.
int KTabFileImpl::GetInteger(int row, int column, int defaultValue, int* out) {
    char buf[kNumberBuffer];
    int found = CopyCell(row, column, nullptr, buf, sizeof buf);
    if (out) *out = found ? ksettings::ParseInt(buf) : defaultValue;
    return 1;
}

int KTabFileImpl::GetInteger(int row, const char* columnText, int defaultValue, int* out, int byName) {
    int column = ColumnOf(columnText, byName);
    GetInteger(row, column, defaultValue, out);
    return CellAt(row, column) ? 1 : 0;
}

int KTabFileImpl::GetFloat(const char* rowText, const char* columnName, float defaultValue, float* out) {
    return GetFloat(FindRow(rowText), FindColumn(columnName), defaultValue, out);
}

int KTabFileImpl::GetFloat(int row, int column, float defaultValue, float* out) {
    char buf[kNumberBuffer];
    int found = CopyCell(row, column, nullptr, buf, sizeof buf);
    if (out) *out = found ? static_cast<float>(ksettings::ParseDouble(buf)) : defaultValue;
    return found;
}

int KTabFileImpl::GetFloat(int row, const char* columnText, float defaultValue, float* out, int byName) {
    return GetFloat(row, ColumnOf(columnText, byName), defaultValue, out);
}

// A list of rows, each named by a non-zero key the caller chooses, with a
// fixed number of columns of encoded text.  Rows grow to their tallest cell,
// the list can grow with its rows (AutoSize), and the mouse marks a hovered,
// a pressed and a selected row, each with its own fill and frame of an
// optional row background image.  Every column index is checked against the
// column count; a cell holds at most 64 encoded bytes.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "ui/KWndImage.h"

class KWndList : public KWndImage {
public:
    static constexpr int kMaxColumns = 32;
    static constexpr int kCellTextSize = 64;

    struct Cell {
        int16_t length = 0;
        int16_t height = 0;
        int type = 1;
        char text[kCellTextSize] = {};
    };
    struct Row {
        int key = 0;
        uint32_t color = 0;
        int height = 0;
        int value = 0;
        std::vector<Cell*> cells;  // one per column, null = empty
    };

    KWndList() = default;
    ~KWndList() override;

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    void Resize(int width, int height) override;

    // colour -1: the list's text colour.
    int SetItem(int key, int column, const char* text, uint32_t color);
    int GetItemText(int key, int column, char* buffer, int size) const;
    void ClearItems();
    void RemoveItem(int key);
    int SetCurSel(int key);
    int GetCurSel() const { return m_nSelKey; }
    int FindItemByText(const char* text) const;
    int GetItemData(int key) const;
    int SetItemData(int key, int value);
    int SetItemColor(int key, uint32_t color);
    void GetItemLastText(int key, char* buffer, int size) const;
    int ItemFromPoint(int x, int y) const;

    int GetCount() const { return static_cast<int>(m_Rows.size()); }
    int GetColumnCount() const { return m_nColumns; }
    int GetHoverKey() const { return m_nHoverKey; }
    int GetPressedKey() const { return m_nPressedKey; }
    const Row* FindRow(int key) const;

private:
    Row* Find(int key);
    void FreeRow(Row& row);
    void SetCellText(Row& row, int column, const char* text);
    void GrowList(int growth);

    std::list<Row> m_Rows;
    std::vector<int> m_ColWidth, m_ColYOffset, m_ColType, m_ColRowSpacing;
    int m_nColumns = 1;
    int m_nLineHeight = 12;
    int m_nRowSpacing = 0;
    int m_nMinWidth = 0;
    int m_nFont = 12;
    int m_bVAlign = 0;
    uint32_t m_uColor = 0xFFFFFF, m_uSelColor = 0xFFFFFF, m_uSelBorderColor = 0, m_uBorderColor = 0;
    uint32_t m_uSelBgColor = 0, m_uOverBgColor = 0, m_uDownBgColor = 0;  // opacity in the top byte
    int m_nBgColorBegin = 0;
    int m_nSelKey = 0, m_nHoverKey = 0, m_nPressedKey = 0;
    KDrawImage m_LineBg{};
    int m_nFrameUp = 0, m_nFrameUpOver = 0, m_nFrameDown = 0, m_nFrameDownOver = 0;
};

// A fill colour of a layout key: "r,g,b" (opaque), "r,g,b,a" (a the
// opacity) or a colour name (opaque); opacity in the top byte.  0 for an
// empty text.
uint32_t ParseFillColorText(const char* text);

// A list over an array that its caller owns: one line of text per item, in
// one or more columns, with single or multiple selection, an optional hover
// highlight, an optional per-item colour read from the items and an optional
// scroll bar.  The items must outlive the binding (or be unbound with
// SetContent(nullptr, ...)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/KWndWindow.h"

class KWndScrollBar;

enum : uint32_t {
    WNDLIST3_ES_HALIGN_CENTRE = 0x1,
    WNDLIST3_ES_HALIGN_RIGHT = 0x2,
    WNDLIST3_ES_HIGHLIGHT = 0x4,
    WNDLIST3_ES_MULTISEL = 0x8,
};

class KWndList3 : public KWndWindow {
public:
    KWndList3();
    ~KWndList3() override;

    void UpdateData() override;
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;

    // Binds the caller's array; a null array, a zero item size or a text
    // offset outside the item binds nothing.
    void SetContent(const void* items, int count, int itemSize, int textOffset);
    int SetCurSel(int index);
    int GetCurSel() const { return m_nSelItemIndex; }
    void ClearSelection() { m_nSelItemIndex = -1; }
    bool IsSelected(int index) const;
    void SetMultiSel(bool on);
    void SetTopItem(int index);
    int GetTopItem() const { return m_nTopItemIndex; }
    void SetScrollBar(KWndScrollBar* bar);
    void SetColorOffset(int offset) { m_nColorOffset = offset < 0 ? -1 : offset; }
    int GetItemText(int index, char* buffer, int size) const;
    int GetItemTextLength(int index) const;
    int GetItemInt(int index, int offset) const;
    int FindText(int after, const char* text) const;
    int ItemFromPoint(int x, int y) const;
    void CopyTo(KWndList3* other) const;

    int GetCount() const { return m_nItemCount; }
    int GetHoverItem() const { return m_nHoverItemIndex; }
    int GetItemHeight() const;
    int GetVisibleItemCount() const;
    int GetColumnCount() const { return m_nNumColumn; }
    int GetFontSize() const { return m_nFontSize; }

private:
    const uint8_t* Item(int index) const;
    const char* ItemText(int index, int* length) const;
    void SetBit(int index, bool on);
    bool GetBit(int index) const;

    KWndScrollBar* m_pScrollBar = nullptr;
    const uint8_t* m_pItems = nullptr;
    int m_nItemCount = 0;
    int m_nItemSize = 0;
    int m_nTextOffset = 0;
    int m_nColorOffset = -1;
    int m_nTopItemIndex = 0;
    int m_nSelItemIndex = -1;
    int m_nHoverItemIndex = -1;
    uint32_t m_TextColor = 0, m_TextBorderColor = 0;
    uint32_t m_SelTextColor = 0, m_SelTextBorderColor = 0;
    uint32_t m_HighLightColor = 0, m_HighLightBorderColor = 0;
    uint32_t m_SelItemBgColor = 0xFFFFFFFFu;  // none
    int m_nFontSize = 16;
    int m_nNumColumn = 1;
    uint32_t m_Flag = 0;
    uint32_t m_MultiSelBits = 0;
    std::vector<uint32_t> m_MoreBits;
    int m_nCustomItemHeight = 0;
    int m_nCustomTextLeft = 0;
    int m_nCustomTextTop = 0;
};

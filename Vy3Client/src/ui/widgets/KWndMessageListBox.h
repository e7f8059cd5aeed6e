// A fixed number of text lines taken from a ring of recent messages: each
// message is encoded text that wraps over one or more lines of the box's
// width.  New messages go to the end; when the ring is full the oldest goes.
// The box scrolls by line with a bound scroll bar, can align its text to the
// bottom, draw a shadow behind the text, and let the user select or hover a
// message (optionally only by its speaker's name, the part before ':').
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/KWndWindow.h"
#include "ui/widgets/KWndScrollBar.h"

class IIniFile;

enum : uint32_t {
    WNDMSGLIST_ES_SELECTABLE = 0x8000,
    WNDMSGLIST_ES_HIGHLIGHT = 0x4000,
    WNDMSGLIST_ES_BOTTOM = 0x2000,
};

class KWndMessageListBox : public KWndWindow {
public:
    KWndMessageListBox();
    ~KWndMessageListBox() override;

    void UpdateData() override;
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int PtInWindow(int x, int y, int includePenetrating) override;
    void PaintWindow() override;
    // The messages count as one number, stepped by every change of them or
    // of their lines.
    bool PaintState(std::string* out) const override;
    void SetSize(int width, int height) override;

    int AddOneMessage(const char* text, int length, uint32_t background = 0);
    void RemoveOneMessage(int index);
    int Clear();
    int SetCapacity(int n);
    int GetOneMessage(int index, char* buffer, int size, bool strip) const;
    int SetCurSel(int index);
    int GetCurSel() const { return m_nSelMsgIndex; }
    int GetHoverMsg() const { return m_nHoverMsgIndex; }
    void SetTopLine(int n);
    int GetTopLine() const;
    int GetLinesBefore(int n) const;
    void SetScrollBar(KWndScrollBar* bar);
    void ShowAllLines() { m_nHideNumLine = 0; }
    void HideAllLines() { m_nHideNumLine = m_nNumVisibleTextLine; }
    void HideNextMessage();
    int LineToMessage(int y) const;
    int MessageAt(int x, int y) const;

    int GetCount() const { return static_cast<int>(m_Messages.size()); }
    int GetCapacity() const { return m_nCapacity; }
    int GetVisibleLines() const { return m_nNumVisibleTextLine; }
    int GetLinesShown() const { return m_nNumLineShown; }
    int GetFontSize() const { return m_nFontSize; }
    int GetMessageLines(int index) const;

private:
    struct Item {
        int lines = 0;
        int widest = 0;
        uint32_t background = 0;
        std::string text;  // as given
        std::string laid;  // broken between words for the list's width
    };
    void CountLines(Item& item) const;
    int TotalLines() const { return GetLinesBefore(GetCount()); }
    int BottomOffset() const;
    void Recompute();

    KWndScrollBar* m_pScrollBar = nullptr;
    std::vector<Item> m_Messages;
    int m_nCapacity = 0;
    int m_nNumVisibleTextLine = 0;
    int m_nNumBytesPerLine = 20;
    int m_nNumLineShown = 0;
    int m_nHideNumLine = 0;
    int m_nFontSize = 12;
    int m_nTopMsgIndex = 0;
    int m_nTopMsgSkipLines = 0;
    int m_nSelMsgIndex = -1;
    int m_nHoverMsgIndex = -1;
    uint32_t m_MsgColor = 0, m_MsgBorderColor = 0;
    uint32_t m_SelMsgColor = 0, m_SelMsgBorderColor = 0;
    int m_bShowSelColor = 1;
    uint32_t m_SelBgColor = 0;
    uint32_t m_HighLightColor = 0, m_HighLightBorderColor = 0;
    uint32_t m_TextShadow = 0;
    int m_bHitText = 0;
    uint32_t m_Flag = 0;
    mutable uint32_t m_uContent = 0;  // stepped whenever m_Messages or their lines change
};

// A message list box with its scroll bar, as two children of one window.
class KScrollMessageListBox : public KWndWindow {
public:
    KScrollMessageListBox();
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndMessageListBox& List() { return m_List; }
    KWndScrollBar& Scroll() { return m_Scroll; }
    int GetMinLines() const { return m_nMinLines; }
    int GetMaxLines() const { return m_nMaxLines; }

private:
    KWndMessageListBox m_List;
    KWndScrollBar m_Scroll;
    int m_nLineHeight = 13;
    int m_nMinLines = 2;
    int m_nMaxLines = 30;
};

// Fills the box from the numbered keys "0", "1", ... of an ini section;
// false for a null argument.
bool FillMessageListFromIni(KWndMessageListBox* box, IIniFile* ini, const char* section);

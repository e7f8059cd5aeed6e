// A clipping viewport over a taller content window, with a vertical bar (up
// and down buttons and a slide button over a tiled track), an optional
// horizontal bar laid out the same way, and a size handle that drags the
// panel's top edge.  Scrolling moves the content window on the screen; its
// home position inside the panel stays, and the panel clips it.  A mode keeps
// a single child glued to the bottom of the view, as a chat log wants.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"

class KWndScrollPanel : public KWndWindow {
public:
    KWndScrollPanel();
    ~KWndScrollPanel() override;

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int PtInWindow(int x, int y, int includePenetrating) override;
    void PaintWindow() override;
    bool PaintState(std::string* out) const override;
    void NotifyLayoutChanged() override;
    virtual void AppendContentChild(KWndWindow* window);
    virtual void ScrollToEnd();

    void InsertContentChild(KWndWindow* window);
    void ExtendTop(int n);
    void UpdateScrollBars();
    void Relayout();
    void SetScrollPercent(int percent);
    void JumpToTrackPoint(int x, int y);

    // How far the content is moved up from its home position.
    int GetScrollOffset() const { return m_nScroll; }
    // Content height + home y - panel height.
    int GetRange() const;
    int GetContentHeight() const;
    bool IsAtEnd() const { return m_nAtEnd != 0; }
    KWndWindow& Content() { return m_Content; }
    KWndButton& SlideButton() { return m_VSlide; }
    KWndButton& UpButton() { return m_Up; }
    KWndButton& DownButton() { return m_Down; }
    KWndButton& SizeHandle() { return m_SizeHandle; }
    KWndImage& Background() { return m_Background; }
    int GetSlideMin() const { return m_nSlideMin; }
    int GetSlideMax() const { return m_nSlideMax; }

protected:
    // The shade and the bars' tracks.
    bool OwnPaintState(std::string* out) const;

private:
    void ScrollTowardStart(int n);
    void ScrollTowardEnd(int n);
    void PlaceContent();
    void ReportAtEnd(bool atEnd);
    void SlideDrag(int y);
    void SizeDrag(int y);
    KWndWindow* FirstContentChild() const { return m_Content.GetFirstChild(); }
    void PlaceFirstChildAtBottom();

    int m_bLeftBar = 0;
    int m_nContentX = 0;
    int m_bSizeDragging = 0, m_bSlideDragging = 0;
    int m_bBottomToTop = 0;
    int m_bOneChild = 0;
    int m_bVBar = 0, m_bHBar = 0;
    int m_nMoveStep = 1;
    int m_nAtEnd = 0;
    KDrawImage m_VTrack{}, m_HTrack{};
    int m_nVTrackTile = 0, m_nHTrackTile = 0;
    int m_nBarX = 0;
    int m_nSlideMin = 0, m_nSlideMax = 0;
    int m_nHBarY = 0, m_nHSlideMin = 0, m_nHSlideMax = 0;
    int m_bChildPenetrate = 0;
    int m_nContentY = 0;  // home y of the content
    int m_nScroll = 0;
    KWndImage m_Background;
    KWndWindow m_Content;
    KWndButton m_VSlide, m_HSlide, m_Up, m_Down, m_Left, m_Right, m_SizeHandle;
};

// The scroll bar of lists, message panes and scroll panels: a track image
// with a previous button, a next button and a draggable slider, holding a
// position between a minimum and a maximum.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"

enum : uint32_t {
    WNDSCROLL_ES_VERTICAL = 0x001,
    WNDSCROLL_F_DRAGGING = 0x100,
};

class KWndScrollBar : public KWndImage {
public:
    KWndScrollBar();
    ~KWndScrollBar() override;

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    void SetSize(int width, int height) override;

    void SetScrollPos(int position, bool notify);
    void SetValueRange(int minimum, int maximum);
    int GetScrollPos() const { return m_nCurValue; }
    int GetMinValue() const { return m_nMinValue; }
    int GetMaxValue() const { return m_nMaxValue; }
    int GetPageSize() const { return m_nPageSize; }
    int GetMinLength() const;
    bool IsVertical() const { return (m_Flag & WNDSCROLL_ES_VERTICAL) != 0; }
    int GetTrackBegin() const { return m_nTrackBegin; }
    int GetTrackEnd() const { return m_nTrackEnd; }
    KWndButton& Slider() { return m_SlideBtn; }
    KWndButton& PrevButton() { return m_PreBtn; }
    KWndButton& NextButton() { return m_NextBtn; }

private:
    void PlaceSlider();
    int SliderLength() const;

    uint32_t m_Flag = 0;
    int m_nMinValue = 0, m_nMaxValue = 0;
    int m_nCurValue = 0;
    int m_nPageSize = 1;
    int m_nTrackBegin = 0, m_nTrackEnd = 0;
    int m_nTileSize = 0;
    KWndButton m_SlideBtn;
    KWndButton m_PreBtn;
    KWndButton m_NextBtn;
};

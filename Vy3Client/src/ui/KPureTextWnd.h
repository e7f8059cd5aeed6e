// The body of object tips: one or two panels side by side (the second shows,
// for instance, the item worn now, for comparison), each with a centred
// title, a body of encoded text, an object picture on a background image, an
// optional second picture, level marks over the title and a row of edge
// images.  The owner fills it with texts and picture names and lets it size
// itself.  Main thread only.
#pragma once

#include <cstdint>

#include "ui/KWndGlowFrame.h"
#include "ui/KWndImage.h"

class KPureTextWnd : public KWndImage {
public:
    static constexpr int kTitleSize = 256;
    static constexpr int kBodySize = 4096;
    static constexpr int kLevelMarks = 6;
    static constexpr int kLevelOverlays = 4;

    // An image used for edges, level marks and backgrounds.
    struct ImageSlot {
        int width = 0, height = 0, frames = 0;
        KDrawImagePart image{};
    };
    struct Panel {
        int titleLen = 0, bodyLen = 0;
        int titleLines = 0, bodyLines = 0;
        int widest = 0;  // half-character units
        int bodyWidth = 0, width = 0, height = 0;
        int16_t picWidth = 0, picHeight = 0;
        KDrawImagePart pic{};
        int16_t markIndex = 0, level = 0;
        int16_t pic2Width = 0, pic2Height = 0;
        KDrawImagePart pic2{};
        char title[kTitleSize] = {};
        char body[kBodySize] = {};

        bool HasText() const { return titleLen > 0 || bodyLen > 0; }
    };

    KPureTextWnd();

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    void Pulse() override;

    void SetText(const char* title, const char* body, const char* picture, const char* picture2, int markIndex,
                 int level, uint32_t textColor);
    void SetSecondText(const char* title, const char* body, const char* picture, const char* picture2,
                       int markIndex, int level, uint32_t textColor);
    void ClearTexts();
    void Reset();
    void ToggleSecondText() { m_bSecondShown = !m_bSecondShown; }
    void SetEdgeImage(bool shown) { m_bEdgeShown = shown; }
    void SetBgFrame(int frame) { m_nBgFrame = frame ? 1 : 0; }
    void UpdateSize();

    bool HasSecondText() const { return m_Panels[1].HasText(); }
    bool IsSecondShown() const { return m_bSecondShown; }
    const Panel& GetPanel(int i) const { return m_Panels[i ? 1 : 0]; }
    uint32_t GetTextColor() const { return m_uTextColor; }
    const KWndGlowFrame& GetGlow(int i) const { return m_Glow[i ? 1 : 0]; }

private:
    void FillPanel(Panel& panel, const char* title, const char* body, const char* picture, const char* picture2,
                   int markIndex, int level);
    // Prepares a picture's draw record; its width and height (0 when unknown
    // or implausible).
    void PreparePicture(KDrawImagePart& record, const char* name, int16_t* width, int16_t* height) const;
    void LoadSlot(ImageSlot& slot, IIniFile* ini, const char* section, const char* key);
    void PaintPanel(const Panel& panel, int ox, int oy, bool centred);
    void DrawSlot(const ImageSlot& slot, int x, int y, int frame, int cropWidth);

    int m_nImgWidth = 0, m_nImgHeight = 0;
    int m_nIndent = 0;
    int m_nTitleFont = 0;
    int m_nFont = 12;
    int m_nRowSpace = 1;
    int m_nPanelSpace = 1;
    int m_nYOffset = 5;
    int m_nMaxWidth = 300;
    int m_nEdgeWidth = 0;
    uint32_t m_uTitleBgColor = 0xB0000000u;
    uint32_t m_uTextColor = 0xFFFFFFFFu;
    uint32_t m_uRectColor = 0xF5000000u;
    uint32_t m_uBorderColor = 0x7A000000u;
    uint32_t m_uSpriteColor = 0x7A000000u;
    Panel m_Panels[2];
    int m_nWrapWidth = 30;
    bool m_bEdgeShown = false;
    ImageSlot m_Edge;
    int m_nBgFrame = 0;
    bool m_bSecondShown = true;
    ImageSlot m_LevelMarks[kLevelMarks];
    ImageSlot m_LevelOverlays[kLevelOverlays];
    ImageSlot m_PicBg;
    ImageSlot m_SmallPicBg;
    // Around the picture's background and the second picture's.
    KWndGlowFrame m_Glow[2];
};

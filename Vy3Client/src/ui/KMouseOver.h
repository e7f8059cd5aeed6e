// The tip window: shows what the mouse rests on (a button's tip text, or the
// description of a game object with an optional comparison panel).  It
// belongs to the window that asked (its owner, held weakly) and disappears
// when the hover moves on or the owner is hidden or destroyed.  Its body is a
// KPureTextWnd child; its style comes from the scheme's "tipstyle.ini".  One
// global tip; main thread only.
#pragma once

#include <cstdint>

#include "ui/KPureTextWnd.h"
#include "ui/KWndImage.h"

class KUiTipHost;

class KMouseOver : public KWndShowAnimate {
public:
    KMouseOver();
    ~KMouseOver() override;

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;

    // Once at interface start: the body becomes a child, the style is read
    // from the scheme folder, the tip joins layer 1 of the root.
    void Initialize(const char* schemeFolder);
    // Reads "<folder>\tipstyle.ini": section Main for the tip, MouseOverWnd
    // for the body.
    void LoadStyle(const char* folder);
    // atCursor 1: placed at the anchor + (16, 8); 0: at the mouse cursor,
    // kept on the screen.
    void SetOwner(KWndWindow* owner, int parameter, int x, int y, bool edgeImage, int atCursor);
    // Nothing when objectId is not 0 and already shown.
    void SetTipTexts(const char* title, const char* text, const char* picture1, const char* picture2,
                     uint32_t color, int mark, int level, int objectId);
    void AddTipTexts(const char* title, const char* text, const char* picture1, const char* picture2,
                     uint32_t color, int mark, int level);
    void ClearTexts(int backgroundFrame);
    void Place(int x, int y);
    void Cancel();
    void HideTip();
    bool IsShowingFor(KWndWindow* window, int parameter) const;
    void OnWindowGone(KWndWindow* window);
    // After all layers: the body painted once more, above every window.
    void PaintStep();
    // A one-text tip for a window at the mouse position; a button's stands
    // beside the button.
    void ShowButtonTip(KWndWindow* owner, int x, int y, const char* text, int length, uint32_t color);

    KWndWindow* GetOwner() const { return m_OwnerRef.Get(); }
    int GetOwnerParameter() const { return m_nOwnerParam; }
    bool IsShown() const { return m_bShown; }
    int GetObjectId() const { return m_nObjectId; }
    void GetAnchor(int* x, int* y) const {
        *x = m_nAnchorX;
        *y = m_nAnchorY;
    }
    KPureTextWnd& Body() { return m_Body; }

private:
    KWndWindow* m_pOwner = nullptr;  // to recognise it while it is destroyed
    KWndRef m_OwnerRef;
    KPureTextWnd m_Body;
    int m_nAnchorX = 0, m_nAnchorY = 0;
    int m_nBodyWidth = 0, m_nBodyHeight = 0;
    int m_nOwnerParam = 0;
    int m_nObjectId = 0;
    int m_nAtCursor = 0;
    bool m_bShown = false;
    bool m_bBodyAdded = false;
};

// The one tip window of the program.
KMouseOver& MouseOver();
// The tip as the toolkit uses it (g_UiServices.tip).
KUiTipHost* MouseOver_Host();

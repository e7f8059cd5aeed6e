/*
 * Runs the one tip window that the whole interface shares. A tip is built in a fixed order:
 * SetOwner records who asked and marks the tip as not shown, the texts go to the body, and Place
 * measures them, positions the window and marks it shown. ShowButtonTip goes through that whole
 * sequence for a plain text, and PaintStep draws the body only once it is complete. The toolkit
 * reaches the tip through KMouseOverHost, which forwards to the same object.
 */
#include "ui/KMouseOver.h"

#include <cstdio>
#include <string>

#include "ui/KWndButton.h"
#include "ui/KWndClassRegistry.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"

namespace {

constexpr UINT kToggleKey = 'D';
constexpr int kModControl = 2;

class KMouseOverHost final : public KUiTipHost {
public:
    void Cancel() override { MouseOver().Cancel(); }
    void OnWindowGone(KWndWindow* window) override { MouseOver().OnWindowGone(window); }
    // Without the null test a null window would count as owner whenever the tip has none.
    bool IsOwner(KWndWindow* window) override { return window && MouseOver().GetOwner() == window; }
    void ShowText(KWndWindow* owner, int x, int y, const char* text, int length, uint32_t color) override {
        MouseOver().ShowButtonTip(owner, x, y, text, length, color);
    }
    void Step() override { MouseOver().PaintStep(); }
};

}  // namespace

KMouseOver::KMouseOver() { m_Style &= ~WND_S_VISIBLE; }

KMouseOver::~KMouseOver() = default;

void KMouseOver::Initialize(const char* schemeFolder) {
    // Later calls skip this block, so the body is not added twice and the style is not read again.
    if (!m_bBodyAdded) {
        AppendChild(&m_Body);
        LoadStyle(schemeFolder);
        WndRoot_AddWindow(this, 1);
        m_bBodyAdded = true;
    }
    if (m_bShown) {
        Show();
        BringToTop();
    }
}

void KMouseOver::LoadStyle(const char* folder) {
    char path[260];
    const int n = std::snprintf(path, sizeof(path), "%s\\%s", folder ? folder : "", "tipstyle.ini");
    // snprintf returns the length it needed, so a path that did not fit the buffer is dropped
    // rather than opened cut short.
    if (n <= 0 || n >= static_cast<int>(sizeof(path))) return;
    KHeldIni ini(g_OpenIniFile(path, 0, 0));
    if (!ini) return;
    Init(ini.Get(), "Main");
    m_Body.Init(ini.Get(), "MouseOverWnd");
}

void KMouseOver::SetOwner(KWndWindow* owner, int parameter, int x, int y, bool edgeImage, int atCursor) {
    m_Body.SetEdgeImage(edgeImage);
    m_pOwner = owner;
    m_OwnerRef = KWndRef(owner);
    m_nOwnerParam = parameter;
    m_nAnchorX = x;
    m_nAnchorY = y;
    m_nAtCursor = atCursor;
    SetPosition(x, y);
    // Cleared until Place has measured the new texts, so PaintStep skips a tip that still has the
    // last one's size.
    m_bShown = false;
}

void KMouseOver::SetTipTexts(const char* title, const char* text, const char* picture1, const char* picture2,
                             uint32_t color, int mark, int level, int objectId) {
    // Object 0 has no identity, so its texts are set every time; asking twice for object 7 leaves
    // the body as it is.
    if (objectId != 0 && objectId == m_nObjectId) return;
    m_nObjectId = objectId;
    m_Body.SetText(title, text, picture1, picture2, mark, level, color);
}

void KMouseOver::AddTipTexts(const char* title, const char* text, const char* picture1, const char* picture2,
                             uint32_t color, int mark, int level) {
    m_Body.SetSecondText(title, text, picture1, picture2, mark, level, color);
}

void KMouseOver::ClearTexts(int backgroundFrame) {
    m_Body.ClearTexts();
    m_Body.SetBgFrame(backgroundFrame);
}

void KMouseOver::Place(int x, int y) {
    // The body must be sized from its texts before its size is read.
    m_Body.UpdateSize();
    int width = 0, height = 0;
    m_Body.GetSize(&width, &height);
    if (m_nAtCursor) {
        SetPosition(x + 16, y + 8);
    } else {
        int px = x, py = y;
        ClampPopupPosition(&px, &py, width, height, false, false, -1, -1, true);
        SetPosition(px, py);
    }
    m_nBodyWidth = width;
    m_nBodyHeight = height;
    SetSize(width, height);
    m_bShown = true;
}

void KMouseOver::Cancel() {
    m_pOwner = nullptr;
    m_OwnerRef = KWndRef();
    m_nOwnerParam = 0;
    m_bShown = false;
    m_Body.ClearTexts();
    Hide();
    // Forgetting the object lets its texts, just cleared, be set again on the next hover.
    m_nObjectId = 0;
}

void KMouseOver::HideTip() {
    Hide();
    // The owner and m_bShown are kept here, but -1 replaces the object, so that SetTipTexts fills
    // the body again when the same object comes back.
    m_nObjectId = -1;
}

bool KMouseOver::IsShowingFor(KWndWindow* window, int parameter) const {
    // The m_pOwner test keeps a null window from matching a tip without an owner.
    return m_pOwner && m_OwnerRef.Get() == window && m_nOwnerParam == parameter;
}

void KMouseOver::OnWindowGone(KWndWindow* window) {
    if (window && window == m_pOwner) Cancel();
}

void KMouseOver::PaintStep() {
    if (!m_bShown || !UiRepresent() || !IsVisible()) return;
    KWndWindow::PaintOne(&m_Body);
}

void KMouseOver::ShowButtonTip(KWndWindow* owner, int x, int y, const char* text, int length, uint32_t color) {
    // The text needs no terminator, as length bounds it; a null text or a length of 0 or less
    // gives an empty title.
    const std::string title(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    SetOwner(owner, 0, x, y, false, 0);
    SetTipTexts(title.c_str(), "", "", "", color, 0, 0, 0);
    Show();
    BringToTop();
    Place(m_nAnchorX, m_nAnchorY);
    // A button's tip stands beside the button: over its face it would hide
    // the label it explains.
    int left = 0, top = 0, width = 0, height = 0;
    if (dynamic_cast<KWndButton*>(owner)) {
        owner->GetAbsolutePos(&left, &top);
        owner->GetSize(&width, &height);
    }
    // Both stay 0 for an owner that is not a button, which leaves the tip where Place put it.
    if (width > 0 && height > 0) {
        int px = 0, py = 0;
        PlacePopupBeside(&px, &py, m_nBodyWidth, m_nBodyHeight, left, top, left + width, top + height, -1, -1,
                         true);
        SetPosition(px, py);
    }
}

int KMouseOver::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WM_KEYDOWN && uParam == kToggleKey && (UiSystem()->KeyModifiers() & kModControl) &&
        m_Body.HasSecondText()) {
        m_Body.ToggleSecondText();
        // The toggle changes what the body shows, so it is measured and placed again at the stored
        // anchor.
        Place(m_nAnchorX, m_nAnchorY);
        return 0;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void KMouseOver::Pulse() { m_Body.Pulse(); }

KMouseOver& MouseOver() {
    // Never destroyed: windows that are static objects may cancel their tip
    // while the program ends.
    static auto* s_Tip = new KMouseOver();
    return *s_Tip;
}

KUiTipHost* MouseOver_Host() {
    static KMouseOverHost s_Host;
    return &s_Host;
}

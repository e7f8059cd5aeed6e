/*
 * Keeps a tree of user-interface windows: their links, screen positions, clip rectangles, hit
 * tests, messages, dragging and painting. Siblings form a doubly linked chain that is painted from
 * first to last, so hit tests search it from the last. Painting repeats the draw calls kept for a
 * window, a run of siblings or all children of a window while the paint versions they were kept
 * under still hold, and paints anew where they do not. Messages and paints can destroy windows, so
 * code that goes on afterwards holds a KWndRef and asks it before touching members again.
 */
#include "ui/KWndWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

#include "engine/KColors.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"

namespace {

// Live window objects and their serial numbers: a reference held across a
// message send tells whether the window was destroyed meanwhile, even when a
// new window took its address.
std::unordered_map<const KWndWindow*, uint64_t>& LiveWindows() {
    // Never destroyed: windows that are static objects of other files may be
    // destroyed after this file's statics.
    static auto* live = new std::unordered_map<const KWndWindow*, uint64_t>();
    return *live;
}
uint64_t g_uNextSerial = 1;

constexpr int kMaxSide = WND_MAX_SIDE;
int ClampPos(int v) { return WndClampPos(v); }
bool g_bDebugOutline = false;

KWndWindow* LastChild(KWndWindow* first) {
    KWndWindow* w = first;
    while (w && w->GetNextWnd()) w = w->GetNextWnd();
    return w;
}

}  // namespace

int WndClampPos(int value) { return std::clamp(value, -WND_MAX_POS, WND_MAX_POS); }

int WndClampFont(int value, int fallback) { return (value < 1 || value > WND_MAX_FONT) ? fallback : value; }

// The address is only a search key and is not dereferenced, so a pointer to a destroyed window may
// be passed. The serial must match as well, because a new window can sit at the same address.
bool KWndWindow::IsAlive(const KWndWindow* window, uint64_t serial) {
    if (!window) return false;
    auto& live = LiveWindows();
    auto it = live.find(window);
    return it != live.end() && it->second == serial;
}

// Accepts letters, digits and underscores, with no digit in front. The size counts the terminator
// too: a size of 4 accepts abc and refuses abcd.
bool IsPlainIdentifier(const char* text, size_t size) {
    if (!text || !text[0]) return false;
    size_t n = 0;
    for (; text[n]; ++n) {
        if (n + 1 >= size) return false;
        unsigned char c = static_cast<unsigned char>(text[n]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && n > 0)) return false;
    }
    return true;
}

// Gives 0xRRGGBB: 255,128,0 becomes 0xFF8000. Spaces around the numbers are skipped, and anything
// else after the third number turns the whole text into a colour name. Null or empty text gives 0.
uint32_t ParseColorText(const char* text) {
    if (!text || !text[0]) return 0;
    // Three decimal numbers "r,g,b"; anything else is a colour name.
    int rgb[3] = {0, 0, 0};
    const char* p = text;
    bool numbers = true;
    for (int i = 0; i < 3 && numbers; ++i) {
        while (*p == ' ') ++p;
        if (*p < '0' || *p > '9') numbers = false;
        int v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (*p - '0');
            // Cutting after each digit keeps a long run of digits from overflowing v; 300 ends as
            // 255.
            if (v > 255) v = 255;
            ++p;
        }
        rgb[i] = v;
        while (*p == ' ') ++p;
        if (i < 2) {
            if (*p == ',') ++p;
            else numbers = false;
        }
    }
    if (numbers && *p == 0) return (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | uint32_t(rgb[2]);
    return _g_GetColorValue(text, 0) & 0x00FFFFFF;
}

KWndWindow::KWndWindow()
    : m_Style(WND_S_VISIBLE),
      m_pPreviousWnd(nullptr),
      m_pNextWnd(nullptr),
      m_pFirstChild(nullptr),
      m_pParentWnd(nullptr),
      m_nLeft(0),
      m_nTop(0),
      m_Width(0),
      m_Height(0),
      m_nAbsoluteLeft(0),
      m_nAbsoluteTop(0),
      m_bMoving(0),
      m_nLastMouseHoldPosX(0),
      m_nLastMouseHoldPosY(0),
      m_uFrameTime(0),
      m_uPrevFrameTime(0),
      m_ClipRect{0, 0, 0, 0},
      m_nKeyPending(0),
      m_uSerial(g_uNextSerial++) {
    LiveWindows()[this] = m_uSerial;
}

// The children are not deleted, they only lose their parent. The entry in the live table goes
// first, so the calls further down already find this window counted as dead.
KWndWindow::~KWndWindow() {
    LiveWindows().erase(this);
    ++s_uDestroyed;
    Invalidate();
    CoverChanged();
    // Unlink without messages: the window (and perhaps its parent) is being
    // torn down, so nothing may call back into it.
    KWndWindow* focus = WndRoot_GetFocus();
    // Worked out before the children are cut off, because IsSelfOrDescendant climbs from the focus
    // window through its parent links. The focus is dropped only at the end, when this window is
    // out of the tree.
    bool focusInside = focus && focus != this && IsSelfOrDescendant(focus);
    for (KWndWindow* c = m_pFirstChild; c;) {
        KWndWindow* next = c->m_pNextWnd;
        c->m_pParentWnd = nullptr;
        c = next;
    }
    // The orphans keep their sibling chain among themselves.
    m_pFirstChild = nullptr;
    // The windows appended after the head of a chain tell it their changes.
    for (KWndWindow* w = m_pNextWnd; w; w = w->m_pNextWnd)
        if (w->m_pLayer == this) w->m_pLayer = nullptr;
    if (m_pPreviousWnd) m_pPreviousWnd->m_pNextWnd = m_pNextWnd;
    if (m_pNextWnd) m_pNextWnd->m_pPreviousWnd = m_pPreviousWnd;
    if (m_pParentWnd && m_pParentWnd->m_pFirstChild == this) m_pParentWnd->m_pFirstChild = m_pNextWnd;
    m_pPreviousWnd = m_pNextWnd = m_pParentWnd = m_pLayer = nullptr;
    WndRoot_OnWindowDestroyed(this);
    if (g_UiServices.tip) g_UiServices.tip->OnWindowGone(this);
    if (focusInside) WndRoot_SetFocus(nullptr, 0);
}

// Clears the old name first, so a refused name leaves the window with none, and CallClassScript
// then returns 0 without a call.
bool KWndWindow::SetClassName(const char* name) {
    m_ClassName.clear();
    if (!IsPlainIdentifier(name, kClassNameSize)) return false;
    m_ClassName = name;
    return true;
}

int KWndWindow::Init(IIniFile* ini, const char* section) {
    Invalidate();
    CoverChanged();
    if (!ini || !section || !section[0]) return 0;
    char name[32] = {};
    ini->GetString(section, "ClassName", "", name, sizeof(name));
    SetClassName(name);
    int v = 0;
    ini->GetInteger(section, "Width", 0, &v);
    m_Width = std::clamp(v, 0, kMaxSide);
    ini->GetInteger(section, "Height", 0, &v);
    m_Height = std::clamp(v, 0, kMaxSide);
    int x = 0, y = 0;
    ini->GetInteger(section, "Left", 0, &x);
    ini->GetInteger(section, "Top", 0, &y);
    SetPosition(x, y);
    ini->GetInteger(section, "Disable", 0, &v);
    SetFlag(WND_S_DISABLED, v != 0);
    ini->GetInteger(section, "Moveable", 0, &v);
    SetFlag(WND_S_MOVEABLE, v != 0);
    ini->GetInteger(section, "Visible", 1, &v);
    SetFlag(WND_S_VISIBLE, v != 0);
    int a = 0, b = 0;
    if (!ini->GetInteger2(section, "FollowMove", &a, &b)) a = b = 0;
    SetFlag(WND_S_FOLLOW_MOVE_X, a != 0);
    SetFlag(WND_S_FOLLOW_MOVE_Y, b != 0);
    a = b = 0;
    if (!ini->GetInteger2(section, "FollowSize", &a, &b)) a = b = 0;
    SetFlag(WND_S_FOLLOW_SIZE_X, a != 0);
    SetFlag(WND_S_FOLLOW_SIZE_Y, b != 0);
    ini->GetInteger(section, "DummyWnd", 0, &v);
    SetFlag(WND_S_DUMMY, v != 0);
    ini->GetInteger(section, "Penetrate", 0, &v);
    SetFlag(WND_S_PENETRATE, v != 0);
    ini->GetInteger(section, "AutoSize", 0, &v);
    SetFlag(WND_S_SIZE_WITH_CONTENT, v != 0);
    UpdateClipRect();
    return 1;
}

// --- position and size -------------------------------------------------------

void KWndWindow::SetPosition(int x, int y) {
    x = ClampPos(x);
    y = ClampPos(y);
    // MoveBy needs the difference from the old position, so m_nLeft and m_nTop may only be
    // overwritten afterwards.
    MoveBy(x - m_nLeft, y - m_nTop);
    m_nLeft = x;
    m_nTop = y;
}

void KWndWindow::GetPosition(int* x, int* y) const {
    if (x) *x = m_nLeft;
    if (y) *y = m_nTop;
}

void KWndWindow::GetSize(int* width, int* height) const {
    if (width) *width = m_Width;
    if (height) *height = m_Height;
}

void KWndWindow::GetAbsolutePos(int* x, int* y) const {
    if (x) *x = m_nAbsoluteLeft;
    if (y) *y = m_nAbsoluteTop;
}

// Shifts the screen position of the whole subtree by one step. The clip rectangle is renewed
// before the children are visited, because each child cuts its own by its parent's.
void KWndWindow::MoveBy(int dx, int dy) {
    Invalidate();
    if (dx || dy) CoverChanged();
    m_nAbsoluteLeft += dx;
    m_nAbsoluteTop += dy;
    UpdateClipRect();
    for (KWndWindow* c = m_pFirstChild; c; c = c->m_pNextWnd) c->MoveBy(dx, dy);
}

// Derives the screen position from the parent's and does the same for the subtree. A window
// without a parent keeps the screen position it has and only renews its clip rectangle.
void KWndWindow::UpdateAbsolutePos() {
    Invalidate();
    if (m_pParentWnd) {
        const int left = m_pParentWnd->m_nAbsoluteLeft + m_nLeft, top = m_pParentWnd->m_nAbsoluteTop + m_nTop;
        if (left != m_nAbsoluteLeft || top != m_nAbsoluteTop) CoverChanged();
        m_nAbsoluteLeft = left;
        m_nAbsoluteTop = top;
    }
    UpdateClipRect();
    for (KWndWindow* c = m_pFirstChild; c; c = c->m_pNextWnd) c->UpdateAbsolutePos();
}

// Intersects the window's own rectangle with its parent's clip rectangle. The result can be
// inverted, and users of m_ClipRect must expect that: under a parent clip from 0 to 100, a window
// from 120 to 150 gets left 120 and right 100.
void KWndWindow::UpdateClipRect() {
    Invalidate();
    const RECT before = m_ClipRect;
    m_ClipRect.top = m_nAbsoluteTop;
    m_ClipRect.left = m_nAbsoluteLeft;
    m_ClipRect.right = m_nAbsoluteLeft + m_Width;
    m_ClipRect.bottom = m_nAbsoluteTop + m_Height;
    if (m_pParentWnd) {
        const RECT& p = m_pParentWnd->m_ClipRect;
        m_ClipRect.top = std::max(m_ClipRect.top, p.top);
        m_ClipRect.left = std::max(m_ClipRect.left, p.left);
        m_ClipRect.right = std::min(m_ClipRect.right, p.right);
        m_ClipRect.bottom = std::min(m_ClipRect.bottom, p.bottom);
    }
    if (before.left != m_ClipRect.left || before.top != m_ClipRect.top || before.right != m_ClipRect.right ||
        before.bottom != m_ClipRect.bottom)
        CoverChanged();
}

// Children follow the change in size, not the new size itself. If the width goes from 200 to 260,
// a child with WND_S_FOLLOW_SIZE_X grows from 180 to 240, and one with WND_S_FOLLOW_MOVE_X goes
// from left 150 to 210.
void KWndWindow::SetSize(int width, int height) {
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    if (width == m_Width && height == m_Height) return;
    Invalidate();
    CoverChanged();
    int dw = width - m_Width, dh = height - m_Height;
    m_Width = width;
    m_Height = height;
    for (KWndWindow* c = m_pFirstChild; c; c = c->m_pNextWnd) {
        int cx = c->m_nLeft, cy = c->m_nTop, cw = c->m_Width, ch = c->m_Height;
        int nw = cw, nh = ch, nx = cx, ny = cy;
        if (dw) {
            if (c->m_Style & WND_S_FOLLOW_SIZE_X) nw = cw + dw;
            if (c->m_Style & WND_S_FOLLOW_MOVE_X) nx = cx + dw;
        }
        if (dh) {
            if (c->m_Style & WND_S_FOLLOW_SIZE_Y) nh = ch + dh;
            if (c->m_Style & WND_S_FOLLOW_MOVE_Y) ny = cy + dh;
        }
        if (nw != cw || nh != ch) c->SetSize(nw, nh);
        if (nx != cx || ny != cy) c->SetPosition(nx, ny);
    }
}

void KWndWindow::Resize(int width, int height) {
    SetSize(width, height);
    // The children's rectangles are cut by this one: renew them too.
    UpdateAbsolutePos();
}

// --- show, hide, enable --------------------------------------------------------

namespace {
// Sends a message to each direct child; a child destroyed or moved away by
// the message ends the walk.
void SendToChildren(KWndWindow* parent, uint32_t msg) {
    for (KWndWindow* c = parent->GetFirstChild(); c;) {
        // The next sibling is picked before the message goes out, since the handler may unlink or
        // destroy c. The parent test afterwards catches a next sibling that was moved under
        // another window.
        KWndRef next(c->GetNextWnd());
        KWndRef self(c);
        c->SendMsg(msg, 0, 0);
        KWndWindow* n = next.Get();
        if (!self || !n || n->GetParent() != parent) break;
        c = n;
    }
}
}  // namespace

void KWndWindow::Show() {
    if (!(m_Style & WND_S_VISIBLE)) CoverChanged();
    m_Style |= WND_S_VISIBLE;
    Invalidate();
    SendToChildren(this, WND_MSG_SHOWN);
}

// Gives up the tip, the focus within the subtree and the place among the modal windows. Losing the
// focus and telling the children can run handlers that destroy this window, hence the two checks
// of self.
void KWndWindow::Hide() {
    if (m_Style & WND_S_VISIBLE) CoverChanged();
    m_Style &= ~WND_S_VISIBLE;
    Invalidate();
    KWndRef self(this);
    if (g_UiServices.tip && g_UiServices.tip->IsOwner(this)) g_UiServices.tip->Cancel();
    KWndWindow* focus = WndRoot_GetFocus();
    if (focus && IsSelfOrDescendant(focus)) WndRoot_SetFocus(nullptr, 0);
    if (!self) return;
    SendToChildren(this, WND_MSG_HIDDEN);
    if (!self) return;
    WndRoot_RemoveModal(this);
}

void KWndWindow::Enable(int enable) { SetFlag(WND_S_DISABLED, enable == 0); }

// --- tree ------------------------------------------------------------------------

bool KWndWindow::IsSelfOrDescendant(const KWndWindow* window) const {
    for (const KWndWindow* w = window; w; w = w->m_pParentWnd)
        if (w == this) return true;
    return false;
}

// Puts the child at the end of the chain, where it is painted after its siblings and found first
// by hit tests; AddChild puts it at the head, under the others.
void KWndWindow::AppendChild(KWndWindow* child) {
    // A window cannot become a child of itself or of its own descendant.
    if (!child || child->IsSelfOrDescendant(this)) return;
    // Detach comes before the search for the last child: a child already at the end of this chain
    // would otherwise be found as its own predecessor.
    child->Detach();
    CoverChanged();
    child->m_pParentWnd = this;
    child->UpdateAbsolutePos();
    KWndWindow* last = LastChild(m_pFirstChild);
    if (last) {
        last->m_pNextWnd = child;
        child->m_pPreviousWnd = last;
    } else {
        m_pFirstChild = child;
    }
}

void KWndWindow::AddChild(KWndWindow* child) {
    if (!child || child->IsSelfOrDescendant(this)) return;
    child->Detach();
    CoverChanged();
    child->m_pParentWnd = this;
    child->UpdateAbsolutePos();
    child->m_pNextWnd = m_pFirstChild;
    if (m_pFirstChild) m_pFirstChild->m_pPreviousWnd = child;
    m_pFirstChild = child;
}

void KWndWindow::AppendSibling(KWndWindow* window) {
    if (!window || window == this || window->IsSelfOrDescendant(this)) return;
    window->Detach();
    CoverChanged();
    window->m_pParentWnd = m_pParentWnd;
    // In a chain without a parent, the appended windows point to its head through m_pLayer. A
    // window that has no m_pLayer itself is taken as the head.
    window->m_pLayer = m_pParentWnd ? nullptr : (m_pLayer ? m_pLayer : this);
    if (m_pParentWnd) window->UpdateAbsolutePos();
    Invalidate();
    KWndWindow* last = this;
    while (last->m_pNextWnd) last = last->m_pNextWnd;
    last->m_pNextWnd = window;
    window->m_pPreviousWnd = last;
}

// Moves the window to the end of its chain: A, B, C becomes B, C, A when called on A. The
// neighbours are joined before this window is hung behind last, since its old links are needed for
// that.
void KWndWindow::BringToTop() {
    if (!m_pNextWnd) return;
    Invalidate();
    CoverChanged();
    KWndWindow* last = m_pNextWnd;
    while (last->m_pNextWnd) last = last->m_pNextWnd;
    if (m_pPreviousWnd) m_pPreviousWnd->m_pNextWnd = m_pNextWnd;
    else if (m_pParentWnd && m_pParentWnd->m_pFirstChild == this) m_pParentWnd->m_pFirstChild = m_pNextWnd;
    m_pNextWnd->m_pPreviousWnd = m_pPreviousWnd;
    last->m_pNextWnd = this;
    m_pPreviousWnd = last;
    m_pNextWnd = nullptr;
}

void KWndWindow::Detach() {
    if (m_Style & WND_S_VISIBLE) {
        KWndRef self(this);
        // Hiding lets go of the tip, the focus and the modal place, and showing brings the visible
        // flag back, so a detached window stays visible. The qualified names run this class's
        // versions even when a derived class has its own.
        KWndWindow::Hide();
        if (!self) return;
        KWndWindow::Show();
        if (!self) return;
    }
    Invalidate();
    CoverChanged();
    if (m_pPreviousWnd) m_pPreviousWnd->m_pNextWnd = m_pNextWnd;
    if (m_pNextWnd) m_pNextWnd->m_pPreviousWnd = m_pPreviousWnd;
    if (m_pParentWnd && m_pParentWnd->m_pFirstChild == this) m_pParentWnd->m_pFirstChild = m_pNextWnd;
    m_pPreviousWnd = m_pNextWnd = m_pParentWnd = m_pLayer = nullptr;
}

// Detaches this window itself as well as its children. The children are not unlinked from each
// other: they stay one chain of siblings without a parent.
void KWndWindow::DetachAllChildren() {
    KWndRef self(this);
    Detach();
    if (!self) return;
    Invalidate();
    CoverChanged();
    for (KWndWindow* c = m_pFirstChild; c; c = c->m_pNextWnd) c->m_pParentWnd = nullptr;
    m_pFirstChild = nullptr;
}

KWndWindow* KWndWindow::GetTopLevel() {
    KWndWindow* w = this;
    while (w->m_pParentWnd) w = w->m_pParentWnd;
    return w;
}

void KWndWindow::NotifyLayoutChanged() {
    if (m_pParentWnd) m_pParentWnd->NotifyLayoutChanged();
}

// --- hit tests -------------------------------------------------------------------

int KWndWindow::PtInWindow(int x, int y, int includePenetrating) {
    if (!(m_Style & WND_S_VISIBLE)) return 0;
    // A dummy window has no area of its own: it is hit just where one of its visible children is.
    if (m_Style & WND_S_DUMMY) {
        for (KWndWindow* c = m_pFirstChild; c; c = c->m_pNextWnd)
            if (c->IsVisible() && c->PtInWindow(x, y, includePenetrating)) return 1;
        return 0;
    }
    if ((m_Style & WND_S_PENETRATE) && !includePenetrating) return 0;
    // The right and bottom edges lie outside: at left 10 with width 20, the columns 10 to 29 hit.
    return (x >= m_nAbsoluteLeft && x < m_nAbsoluteLeft + m_Width && y >= m_nAbsoluteTop &&
            y < m_nAbsoluteTop + m_Height)
               ? 1
               : 0;
}

// Goes down one level per round and returns the deepest window hit. A disabled child is passed
// over with everything below it, so the point falls to a sibling or the parent behind it. A child
// that sticks out of an ordinary parent is not reached there, because the parent has to be hit
// first.
KWndWindow* KWndWindow::TopChildFromPoint(int x, int y) {
    if (!PtInWindow(x, y, 0)) return nullptr;
    KWndWindow* current = this;
    for (;;) {
        KWndWindow* found = nullptr;
        // Siblings are painted from first to last, so the last one hit is the one on top.
        for (KWndWindow* c = LastChild(current->m_pFirstChild); c; c = c->m_pPreviousWnd) {
            if (!c->IsDisabled() && c->PtInWindow(x, y, 0)) {
                found = c;
                break;
            }
        }
        if (!found) return current;
        current = found;
    }
}

// --- messages --------------------------------------------------------------------

int KWndWindow::SendMsg(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    WndProc(uMsg, uParam, nParam);
    return 1;
}

// Turns mouse messages into drags and into notices for the parent. The notices go straight to the
// parent's WndProc, while a message not known here is handed up through SendMsg, or ends with 0 at
// a window without a parent.
int KWndWindow::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
    case WM_MOUSEMOVE:
        if (m_bMoving) {
            UpdateDrag();
            return 1;
        }
        return 0;
    case WM_LBUTTONDOWN:
        BeginDrag(LOWORD(static_cast<uintptr_t>(nParam)), HIWORD(static_cast<uintptr_t>(nParam)));
        return 1;
    case WM_LBUTTONUP:
        if (m_bMoving) {
            KWndRef self(this);
            if (WndRoot_GetCapture() == this) WndRoot_ReleaseCapture(this);
            if (!self) return 1;
            m_bMoving = 0;
            Invalidate();
            if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_MOVED, WndToParam(this), 0);
        } else if (m_pParentWnd) {
            m_pParentWnd->WndProc(WND_NOTIFY_CLICK, WndToParam(this), 0);
        }
        return 1;
    case WM_RBUTTONUP:
        if (!m_pParentWnd) return 0;
        m_pParentWnd->WndProc(WND_NOTIFY_RCLICK, WndToParam(this), nParam);
        return 1;
    case WM_RBUTTONDBLCLK:
        if (!m_pParentWnd) return 0;
        m_pParentWnd->WndProc(WND_NOTIFY_RDBLCLK, WndToParam(this), nParam);
        return 1;
    case WM_MOUSEHOVER:
        if (m_pParentWnd) m_pParentWnd->WndProc(uMsg, uParam, nParam);
        return 0;
    case WND_MSG_MOUSE_ENTER: {
        if (!m_pParentWnd) return 0;
        // The parent gets the point relative to this window: with the window at 100,50 a cursor at
        // 130,60 is sent as 30,10.
        int x = GET_X_LPARAM(nParam) - m_nAbsoluteLeft;
        int y = GET_Y_LPARAM(nParam) - m_nAbsoluteTop;
        m_pParentWnd->WndProc(WND_NOTIFY_MOUSE_ENTER, WndToParam(this), MAKE_POS_LPARAM(x, y));
        return 1;
    }
    case WND_MSG_MOUSE_LEAVE:
        if (!m_pParentWnd) return 0;
        m_pParentWnd->WndProc(WND_NOTIFY_MOUSE_LEAVE, WndToParam(this), 0);
        return 1;
    case WND_MSG_CAPTURE_LOST:
        if (m_bMoving) Invalidate();
        m_bMoving = 0;
        if (m_pParentWnd) {
            LPARAM pos = MAKE_POS_LPARAM(std::max(m_nLeft, 0), std::max(m_nTop, 0));
            m_pParentWnd->WndProc(WND_NOTIFY_CAPTURE_LOST, WndToParam(this), pos);
        }
        return 1;
    default:
        if (!m_pParentWnd) return 0;
        return m_pParentWnd->SendMsg(uMsg, uParam, nParam);
    }
}

// --- dragging --------------------------------------------------------------------

void KWndWindow::BeginDrag(int x, int y) {
    if (!(m_Style & WND_S_MOVEABLE)) return;
    m_nLastMouseHoldPosX = x;
    m_nLastMouseHoldPosY = y;
    m_bMoving = 1;
    Invalidate();
    WndRoot_SetCapture(this, 1);
}

void KWndWindow::EndDrag() {
    if (m_bMoving) Invalidate();
    m_bMoving = 0;
}

// Moves the window by the cursor's step since the last call. Both WM_MOUSEMOVE and PaintWindow
// come here; a call with the cursor unmoved returns at once, so no step is counted twice.
void KWndWindow::UpdateDrag() {
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    if (x == m_nLastMouseHoldPosX && y == m_nLastMouseHoldPosY) return;
    int dx = x - m_nLastMouseHoldPosX, dy = y - m_nLastMouseHoldPosY;
    SetPosition(m_nLeft + dx, m_nTop + dy);
    m_nLastMouseHoldPosX = x;
    m_nLastMouseHoldPosY = y;
    // Packs the step with dy in the high and dx in the low 16 bits: 5 right and 2 up gives
    // 0xFFFE0005. It is the cursor's step, even where SetPosition cut the move at its bound.
    uint32_t value = (static_cast<uint32_t>(dy) << 16) | (static_cast<uint32_t>(dx) & 0xFFFF);
    KWndRef self(this);
    if (m_pParentWnd && value) m_pParentWnd->WndProc(WND_NOTIFY_MOVED, WndToParam(this), static_cast<LPARAM>(value));
    if (!self) return;
    SendToChildren(this, WND_MSG_PARENT_MOVED);
}

// --- walks -----------------------------------------------------------------------

bool KWndWindow::OwnPaintState(std::string* out) const {
    // The base draws nothing of its own, except while it is dragged.
    if (m_bMoving) return false;
    out->clear();
    return true;
}

void KWndWindow::GetCover(std::vector<int32_t>* out) const {
    RECT box{};
    GrowCover(*this, &box);
    AppendCover(box, out);
}

RECT KWndWindow::GetDrawnBox() const {
    return {m_nAbsoluteLeft, m_nAbsoluteTop, m_nAbsoluteLeft + m_Width, m_nAbsoluteTop + m_Height};
}

// Widens box to take in r: 0,0,10,10 with 5,5,20,8 gives 0,0,20,10. An empty r is ignored, and a
// box without width is replaced, so its zeros do not pull the result towards the screen corner.
void KWndWindow::GrowBox(const RECT& r, RECT* box) {
    if (!box || r.right <= r.left || r.bottom <= r.top) return;
    if (box->right <= box->left) {
        *box = r;
        return;
    }
    box->left = std::min(box->left, r.left);
    box->top = std::min(box->top, r.top);
    box->right = std::max(box->right, r.right);
    box->bottom = std::max(box->bottom, r.bottom);
}

// A hidden part drops out with its whole subtree. Only the part's own style decides whether it is
// cut, so a child without WND_S_CLIPPING adds its full rectangle even outside its parent.
void KWndWindow::GrowCover(const KWndWindow& part, RECT* box) {
    if (!box || !part.IsVisible()) return;
    RECT drawn = part.GetDrawnBox();
    // A clipping window draws nothing past its clip rectangle (its own
    // rectangle cut by its parent's).
    if (part.m_Style & WND_S_CLIPPING) {
        const RECT& clip = part.m_ClipRect;
        drawn = {std::max(drawn.left, clip.left), std::max(drawn.top, clip.top), std::min(drawn.right, clip.right),
                 std::min(drawn.bottom, clip.bottom)};
    }
    GrowBox(drawn, box);
    // Children are painted after their parent, wherever they lie.
    for (const KWndWindow* c = part.m_pFirstChild; c; c = c->m_pNextWnd) GrowCover(*c, box);
}

void KWndWindow::AppendCover(const RECT& box, std::vector<int32_t>* out) {
    if (out && box.right > box.left && box.bottom > box.top)
        out->insert(out->end(), {box.left, box.top, box.right, box.bottom});
}

// Only an object of exactly this class gets past the type test. A derived class that uses this
// version gets false, so PaintKept keeps none of its calls and paints it anew.
bool KWndWindow::PaintState(std::string* out) const {
    return typeid(*this) == typeid(KWndWindow) && OwnPaintState(out);
}

// Compares the cheap values first, as they were when the kept paint began. For a window that does
// not report its changes, the paint state is written out again and compared with the last frame's
// bytes. It is left in s_State, which KeepState copies later, so nothing may overwrite it in
// between.
bool KWndWindow::KeptStillHolds(iRepresentShell* shell, bool* stateKept) const {
    const KeptPaint& k = m_KeptPaint;
    *stateKept = false;
    if (!k.valid || k.shell != shell || k.version != m_uPaintVersion || k.generation != s_uPaintGeneration ||
        k.style != m_Style || k.left != m_nAbsoluteLeft || k.top != m_nAbsoluteTop || k.width != m_Width ||
        k.height != m_Height || k.clip.left != m_ClipRect.left || k.clip.top != m_ClipRect.top ||
        k.clip.right != m_ClipRect.right || k.clip.bottom != m_ClipRect.bottom)
        return false;
    // Every change of what the window paints from reached its paint version.
    if (k.tells) return true;
    const FrameStates& last = s_FrameStates[1];
    if (!k.stateKept || last.shell != shell || last.frame != k.frame || k.stateAt > last.bytes.size() ||
        k.stateSize > last.bytes.size() - k.stateAt || !PaintState(&s_State) || s_State.size() != k.stateSize)
        return false;
    *stateKept = true;
    return std::memcmp(s_State.data(), last.bytes.data() + k.stateAt, k.stateSize) == 0;
}

// Takes the paint state and style when it is built and compares them again when it is destroyed;
// Invalidate is called only if something differs.
KWndWindow::PaintWatch::PaintWatch(KWndWindow* window)
    : m_pWindow(window), m_uSerial(window->m_uSerial), m_uDestroyed(s_uDestroyed), m_Style(window->m_Style),
      m_bKept(false) {
    m_bKept = window->PaintState(&m_State);
}

KWndWindow::PaintWatch::~PaintWatch() {
    KWndWindow* w = m_pWindow;
    // While no window has been destroyed since the start, the pointer must still be good and the
    // search in the live table is spared.
    if (s_uDestroyed != m_uDestroyed && !IsAlive(w, m_uSerial)) return;
    std::string now;
    const bool kept = w->PaintState(&now);
    if (kept != m_bKept || now != m_State || m_Style != w->m_Style) w->Invalidate();
}

KWndWindow::FrameStates KWndWindow::s_FrameStates[2];
std::string KWndWindow::s_State;
std::vector<KWndWindow::Moved> KWndWindow::s_Moved;

// Records where a block's calls went when the block is given up. A block still in its first frame
// has not moved, so there is nothing to record. The notes hold for one frame and are dropped at
// the first call in another.
void KWndWindow::NoteMoved(const KeptChildren& block, uint32_t now) {
    if (s_uMovedFrame != now) {
        s_Moved.clear();
        s_uMovedFrame = now;
    }
    if (!block.valid || block.frame == block.firstFrame) return;
    s_Moved.push_back({block.shell, block.firstFrame, block.firstFrom, block.firstFrom + (block.to - block.from),
                       block.frame, block.from});
}

// Carries a kept range inside such a block to the block's latest place. If a block painted at
// calls 100 to 140 in frame 10 was last repeated at 120 in frame 15, a window kept at 110 to 115
// in frame 10 is now at 130 to 135 in frame 15.
bool KWndWindow::FollowMoved(const iRepresentShell* shell, uint32_t now, uint32_t& frame, int& from, int& to) {
    if (s_uMovedFrame != now) return false;
    // The block's calls were repeated one for one: each call inside it moved
    // by the same amount.
    for (const Moved& m : s_Moved) {
        if (m.shell != shell || m.firstFrame != frame || from < m.firstFrom || to > m.firstTo || to < from) continue;
        from += m.from - m.firstFrom;
        to += m.from - m.firstFrom;
        frame = m.frame;
        return true;
    }
    return false;
}

// Appends s_State to the current frame's bytes and notes where it lies, so the next frame can
// compare against it. s_State must already hold this window's state, from KeptStillHolds or from
// the PaintState call after painting.
void KWndWindow::KeepState(KeptPaint& k) {
    std::string& bytes = s_FrameStates[0].bytes;
    k.stateAt = bytes.size();
    k.stateSize = s_State.size();
    k.stateKept = true;
    bytes += s_State;
}

// Paints a window and then its children, repeating kept calls where it can. False means a window
// was destroyed on the way, which stops the chains above as well. The quiet flag is only ever
// lowered: when the window may change without reporting it, or its children could not be kept as
// one block.
bool KWndWindow::PaintKept(KWndWindow* w, bool* quiet) {
    if (!w || !(w->m_Style & WND_S_VISIBLE)) return true;
    KWndRef self(w);
    w->m_uFrameTime = UiElapsedTime();
    if (w->m_uPrevFrameTime == 0) w->m_uPrevFrameTime = w->m_uFrameTime;
    iRepresentShell* shell = s_bPaintKeeping ? UiRepresent() : nullptr;
    KeptPaint& k = w->m_KeptPaint;
    uint32_t frame = 0;
    // The mark is the place of the next draw call in the current frame, or negative when calls are
    // not being kept.
    const int from = shell ? shell->KeptCallMark(&frame) : -1;
    if (from >= 0 && (s_FrameStates[0].shell != shell || s_FrameStates[0].frame != frame)) {
        // The first window of a frame: the states kept so far are the last
        // frame's.
        std::swap(s_FrameStates[0], s_FrameStates[1]);
        s_FrameStates[0].shell = shell;
        s_FrameStates[0].frame = frame;
        s_FrameStates[0].bytes.clear();
    }
    // Each window stands for its own calls alone: one whose look did not
    // change repeats them, whatever its children do (they follow it and
    // decide for themselves).
    // Its paint may stand in a block of calls given up in this frame; its
    // paint state then is not among the last frame's.
    if (from >= 0 && k.valid && k.shell == shell && FollowMoved(shell, frame, k.frame, k.from, k.to))
        k.stateKept = false;
    bool stateKept = false;
    if (from >= 0 && w->KeptStillHolds(shell, &stateKept) && shell->RepeatKeptCalls(k.frame, k.from, k.to)) {
        // The frame time moves on as if the window was painted (an
        // animation started later counts from this frame).
        w->m_uPrevFrameTime = w->m_uFrameTime;
        // The end is worked out first, while k.from still has its old value: calls 40 to 46
        // repeated at 52 become 52 to 58.
        k.to = from + (k.to - k.from);
        k.from = from;
        k.frame = frame;
        if (stateKept) w->KeepState(k);
        else k.stateKept = false;
        ++s_uRepeated;
    } else {
        k.valid = false;
        // What the paint draws from, as it starts: a change made while the
        // window paints shows in the next frame.
        const uint32_t version = w->m_uPaintVersion, generation = s_uPaintGeneration, style = w->m_Style;
        const int left = w->m_nAbsoluteLeft, top = w->m_nAbsoluteTop, width = w->m_Width, height = w->m_Height;
        const RECT clip = w->m_ClipRect;
        ++s_uPainted;
        w->PaintWindow();
        if (!self) return false;
        w->m_uPrevFrameTime = w->m_uFrameTime;
        uint32_t after = 0;
        const int to = from >= 0 ? shell->KeptCallMark(&after) : -1;
        // Kept only if the calls of this paint lie in one stretch of the same frame and the window
        // can put its state into bytes.
        if (from >= 0 && to >= from && after == frame && w->PaintState(&s_State)) {
            w->KeepState(k);
            k.shell = shell;
            k.frame = frame;
            k.from = from;
            k.to = to;
            k.version = version;
            k.generation = generation;
            k.style = style;
            k.left = left;
            k.top = top;
            k.width = width;
            k.height = height;
            k.clip = clip;
            k.tells = w->InvalidatesOnChange();
            k.valid = true;
        }
    }
    // Quiet means that the paint version alone tells whether the window changed, so a window above
    // may repeat its calls without visiting it.
    const bool ownQuiet = k.valid && k.tells;
    if (!w->m_pFirstChild) {
        if (quiet && !ownQuiet) *quiet = false;
        return true;
    }
    // The children: when each of them tells every change of its look
    // (InvalidatesOnChange) and none changed since the last frame, nothing
    // under this window reported a change (Invalidate reaches the windows
    // above), and their calls follow one another: they are repeated at once,
    // none of them visited.  Their own kept paints are left behind; the next
    // time they are visited they paint again.
    KeptChildren& c = w->m_KeptChildren;
    uint32_t mark = 0;
    const int childFrom = shell ? shell->KeptCallMark(&mark) : -1;
    if (childFrom >= 0 && c.valid && c.shell == shell) FollowMoved(shell, mark, c.frame, c.from, c.to);
    if (childFrom >= 0 && c.valid && c.shell == shell && c.version == w->m_uPaintVersion &&
        c.generation == s_uPaintGeneration && shell->RepeatKeptCalls(c.frame, c.from, c.to)) {
        c.to = childFrom + (c.to - c.from);
        c.from = childFrom;
        c.frame = mark;
        s_uRepeated += c.windows;
        ++s_uChildrenRepeated;
        if (quiet && !ownQuiet) *quiet = false;
        return true;
    }
    // Given up: what the children kept inside it is followed to where it
    // stood.
    if (childFrom >= 0 && c.valid && c.shell == shell) NoteMoved(c, mark);
    c.valid = false;
    const uint32_t version = w->m_uPaintVersion, generation = s_uPaintGeneration;
    const uint64_t repeated = s_uRepeated, painted = s_uPainted;
    bool childrenQuiet = true;
    if (!PaintChain(w->m_pFirstChild, w, &childrenQuiet)) return false;
    if (!self) return false;
    uint32_t end = 0;
    const int childTo = childFrom >= 0 ? shell->KeptCallMark(&end) : -1;
    // A version that moved while the children painted means something changed after the values
    // were read, so the calls may be out of date and are not kept as a block.
    if (childrenQuiet && childFrom >= 0 && childTo >= childFrom && end == mark && version == w->m_uPaintVersion &&
        generation == s_uPaintGeneration) {
        c.shell = shell;
        c.frame = mark;
        c.from = childFrom;
        c.to = childTo;
        c.version = version;
        c.generation = generation;
        c.windows = (s_uRepeated - repeated) + (s_uPainted - painted);
        c.firstFrame = mark;
        c.firstFrom = childFrom;
        c.valid = true;
    }
    if (quiet && !(ownQuiet && c.valid)) *quiet = false;
    return true;
}

bool KWndWindow::PaintOne(KWndWindow* w) { return PaintKept(w, nullptr); }

// Paints siblings from first to last and gathers neighbours that report their changes into runs,
// each stored in its first window. With A and B quiet, C not and D quiet, A keeps a run that ends
// before C, and D keeps one up to the end of the chain. If no change is reported, the next frame
// repeats A's run at once, visits C, then repeats D's run.
bool KWndWindow::PaintChain(KWndWindow* first, KWndWindow* parent, bool* quiet) {
    // Runs of siblings are kept among the children of a window: its paint
    // version tells any change under it (and of the chain itself).
    iRepresentShell* shell = parent && s_bPaintKeeping ? UiRepresent() : nullptr;
    const KWndRef parentRef(parent);
    // The run being painted: from its first window's first call.
    KWndWindow* runStart = nullptr;
    int runFrom = 0;
    uint32_t runFrame = 0, runVersion = 0, runGeneration = 0;
    uint64_t runCount = 0;
    // The run ends before `after`, at call `to`, when `count` windows had
    // been visited.
    auto endRun = [&](KWndWindow* after, int to, uint32_t frame, uint64_t count) {
        KWndWindow* p = parentRef.Get();
        // A run is stored only if the parent is still alive and neither its version, the
        // generation nor the frame changed since the run began.
        if (runStart && p && frame == runFrame && to >= runFrom && p->m_uPaintVersion == runVersion &&
            s_uPaintGeneration == runGeneration)
            runStart->m_KeptRun = {{shell, runFrame, runFrom, to, runVersion, runGeneration, count - runCount, runFrame,
                                    runFrom, true},
                                   p,
                                   after};
        runStart = nullptr;
    };
    for (KWndWindow* w = first; w;) {
        uint32_t frame = 0;
        const int mark = shell ? shell->KeptCallMark(&frame) : -1;
        if (mark >= 0) {
            KeptRun& r = w->m_KeptRun;
            KWndWindow* p = parentRef.Get();
            if (r.valid && r.shell == shell) FollowMoved(shell, frame, r.frame, r.from, r.to);
            if (r.valid && p && r.shell == shell && r.parent == p && r.version == p->m_uPaintVersion &&
                r.generation == s_uPaintGeneration && shell->RepeatKeptCalls(r.frame, r.from, r.to)) {
                endRun(w, mark, frame, s_uRepeated + s_uPainted);
                r.to = mark + (r.to - r.from);
                r.from = mark;
                r.frame = frame;
                s_uRepeated += r.windows;
                ++s_uRunsRepeated;
                w = r.after;
                continue;
            }
            if (r.valid && r.shell == shell) NoteMoved(r, frame);
            r.valid = false;
        }
        // The next sibling's first line (style and links) and what was kept
        // of its paint are on their way while this one paints.
        if (const KWndWindow* next = w->m_pNextWnd) {
            __builtin_prefetch(next);
            __builtin_prefetch(&next->m_KeptPaint);
        }
        const KWndWindow* p = mark >= 0 ? parentRef.Get() : nullptr;
        const uint32_t version = p ? p->m_uPaintVersion : 0;
        // Version and count are read before the window paints: a change during the paint must keep
        // the run from being stored, and a window that ends the run must not be counted in it.
        const uint64_t count = s_uRepeated + s_uPainted;
        bool kept = true;
        if (!PaintKept(w, &kept)) return false;
        if (!kept) {
            if (quiet) *quiet = false;
            endRun(w, mark, frame, count);
        } else if (mark >= 0 && !runStart) {
            runStart = w;
            runFrom = mark;
            runFrame = frame;
            runVersion = version;
            runGeneration = s_uPaintGeneration;
            runCount = count;
        }
        w = w->m_pNextWnd;
    }
    if (runStart) {
        uint32_t frame = 0;
        const int end = shell->KeptCallMark(&frame);
        endRun(nullptr, end, frame, s_uRepeated + s_uPainted);
    }
    return true;
}

void KWndWindow::PaintTree(KWndWindow* first) { PaintChain(first, nullptr, nullptr); }

// Paints the windows behind the head but not the head. The head is passed as the parent, since the
// windows appended after it tell it their changes and its paint version can vouch for their runs.
void KWndWindow::PaintLayer(KWndWindow* head) {
    if (head) PaintChain(head->m_pNextWnd, head, nullptr);
}

// Goes to the end of the chain first and works back, so the next link is read before this window
// can be deleted. Work on the later siblings may destroy this one, hence the check. Windows marked
// WND_S_TOBEDESTROYED are deleted here whether visible or not.
void KWndWindow::WalkFrame(KWndWindow* first) {
    if (!first) return;
    KWndRef self(first);
    WalkFrame(first->m_pNextWnd);
    if (!self) return;
    if (first->m_Style & WND_S_TOBEDESTROYED) {
        delete first;
        return;
    }
    if ((first->m_Style & WND_S_VISIBLE) && !(first->m_Style & WND_S_DISABLED)) first->Pulse();
}

// --- painting --------------------------------------------------------------------

void KWndWindow::PaintWindow() {
    if (m_bMoving) UpdateDrag();
    if (g_bDebugOutline) PaintOutline();
}

void KWndWindow::PaintOutline() {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    auto lines = [&](int l, int t, int r, int b, uint32_t color) {
        KDrawLine ln[4] = {};
        int pts[4][4] = {{l, t, r, t}, {r, t, r, b}, {r, b, l, b}, {l, b, l, t}};
        for (int i = 0; i < 4; ++i) {
            ln[i].x1 = pts[i][0];
            ln[i].y1 = pts[i][1];
            ln[i].x2 = pts[i][2];
            ln[i].y2 = pts[i][3];
            ln[i].color = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                           static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 24)};
        }
        shell->DrawBatch(4, ln, DRAW_KIND_LINES, 1);
    };
    lines(m_nAbsoluteLeft, m_nAbsoluteTop, m_nAbsoluteLeft + m_Width, m_nAbsoluteTop + m_Height, 0xFF0000FF);
    if (m_Style & WND_S_DUMMY) {
        RECT r;
        GetChildrenBounds(r);
        lines(r.left, r.top, r.right, r.bottom, 0xFFFF0000);
    }
}

// The outline flag is raised just around this one base paint; position and size are then written
// beside the cursor.
void KWndWindow::DrawDebugInfo() {
    g_bDebugOutline = true;
    KWndWindow::PaintWindow();
    g_bDebugOutline = false;
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    char text[128];
    int n = std::snprintf(text, sizeof(text), "Pos:%d,%d,Size:%d,%d", m_nAbsoluteLeft, m_nAbsoluteTop, m_Width,
                          m_Height);
    if (m_Style & WND_S_DUMMY) {
        RECT r;
        GetChildrenBounds(r);
        std::snprintf(text + n, sizeof(text) - n, ",Rect:%d,%d-%d,%d", r.left, r.top, r.right, r.bottom);
    }
    int len = static_cast<int>(std::strlen(text));
    int cx = 0, cy = 0, sw = 0, sh = 0;
    WndRoot_GetCursorPos(&cx, &cy);
    WndRoot_GetScreenSize(&sw, &sh);
    int x = cx, y = cy + 12;
    // Counts 6 pixels per character, half the font size of 12. On a screen 800 wide, a text of 30
    // characters is pushed left to start no further than 596.
    if (x + len * 6 + 24 > sw) x = sw - len * 6 - 24;
    if (cy > sh - 25) y = sh - 13;
    shell->DrawPlainText(12, text, len, x, y, 0xFFFF0000, 0, REPRESENT_SCREEN_Z, 0xFFFFFFFF);
}

// --- drawing helpers -------------------------------------------------------------

namespace {
// The whole image as a part record.
KDrawImagePart WholeImage(const KDrawImage& image) {
    KDrawImagePart part{};
    static_cast<KDrawImage&>(part) = image;
    part.left = part.top = 0;
    // These bounds stand for no cut on the right and bottom; DrawImagePart lowers them when the
    // clip rectangle does cut.
    part.right = part.bottom = 65535;
    return part;
}
}  // namespace

int KWndWindow::DrawImage(const KDrawImage& image, int clip) {
    if (!image.name[0]) return 0;
    return DrawImagePart(WholeImage(image), clip, nullptr);
}

// Copies back nameId and pos as they stand after DrawBatch, so the caller's record has them for
// its next draw. The x and y are not copied, since the sent record holds screen coordinates.
int KWndWindow::DrawImageKeeping(KDrawImage& image, int clip) {
    if (!image.name[0]) return 0;
    KDrawImagePart sent;
    if (!DrawImagePart(WholeImage(image), clip, &sent)) return 0;
    image.nameId = sent.nameId;
    image.pos = sent.pos;
    return 1;
}

int KWndWindow::DrawImagePart(const KDrawImagePart& src, int clip) { return DrawImagePart(src, clip, nullptr); }

// Moves the part from window to screen coordinates and cuts it by the clip rectangle. Here x and y
// stay put and only the part's bounds shrink: an image at x 90 against a clip that starts at 100
// is drawn from its column 10. Returns 0 when the bounds cross or there is no shell.
int KWndWindow::DrawImagePart(const KDrawImagePart& src, int clip, KDrawImagePart* sent) {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return 0;
    KDrawImagePart p = src;
    p.x += m_nAbsoluteLeft;
    p.y += m_nAbsoluteTop;
    if (clip && (m_Style & WND_S_CLIPPING)) {
        if (p.x + p.left < m_ClipRect.left) p.left = m_ClipRect.left - p.x;
        if (p.y + p.top < m_ClipRect.top) p.top = m_ClipRect.top - p.y;
        if (p.x + p.right > m_ClipRect.right) p.right = m_ClipRect.right - p.x;
        if (p.y + p.bottom > m_ClipRect.bottom) p.bottom = m_ClipRect.bottom - p.y;
        if (p.left > p.right || p.top > p.bottom) return 0;
    }
    shell->DrawBatch(1, &p, DRAW_KIND_IMAGE_PARTS, 1);
    if (sent) *sent = p;
    return 1;
}

namespace {
bool ClampRect(KDrawLine& r, const RECT& clip) {
    // The clip rectangle can be inverted, which std::clamp does not allow; this order of min and
    // max then gives lo.
    auto clampTo = [](int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); };
    r.x1 = clampTo(r.x1, clip.left, clip.right);
    r.x2 = clampTo(r.x2, clip.left, clip.right);
    r.y1 = clampTo(r.y1, clip.top, clip.bottom);
    r.y2 = clampTo(r.y2, clip.top, clip.bottom);
    return true;
}
}  // namespace

int KWndWindow::DrawFrameRect(const KDrawFrameRect& rect, int clip) {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return 0;
    KDrawFrameRect r = rect;
    r.x1 += m_nAbsoluteLeft;
    r.x2 += m_nAbsoluteLeft;
    r.y1 += m_nAbsoluteTop;
    r.y2 += m_nAbsoluteTop;
    if (clip && (m_Style & WND_S_CLIPPING)) ClampRect(r, m_ClipRect);
    if (r.x2 < r.x1 || r.y2 < r.y1) return 0;
    shell->DrawBatch(1, &r, DRAW_KIND_FRAME_RECTS, 1);
    return 1;
}

int KWndWindow::FillAlphaRect(const KDrawAlphaRect& rect, int clip) {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return 0;
    KDrawAlphaRect r = rect;
    r.x1 += m_nAbsoluteLeft;
    r.x2 += m_nAbsoluteLeft;
    r.y1 += m_nAbsoluteTop;
    r.y2 += m_nAbsoluteTop;
    if (clip && (m_Style & WND_S_CLIPPING)) ClampRect(r, m_ClipRect);
    if (r.x2 < r.x1 || r.y2 < r.y1) return 0;
    // Inverts the alpha and brings it down to the range 0 to 31: 255 becomes 0, 128 becomes 15 and
    // 0 becomes 31.
    r.color.a = static_cast<uint8_t>((255 - rect.color.a) / 8);
    shell->DrawBatch(1, &r, DRAW_KIND_ALPHA_RECTS, 1);
    return 1;
}

// Clipping is all or nothing and goes by the starting point: text that starts inside the clip
// rectangle is passed on uncut, text that starts outside is not drawn. Text without width gives 1
// with nothing drawn and the line count untouched.
int KWndWindow::DrawRichText(int font, int x, int y, const char* text, int length, int lineWidth, uint32_t color,
                             uint32_t borderColor, int skipLines, int maxLines, int* lines, int clip) {
    if (!text) return 0;
    int px = m_nAbsoluteLeft + x, py = m_nAbsoluteTop + y;
    if (clip && (m_Style & WND_S_CLIPPING) &&
        (px < m_ClipRect.left || px >= m_ClipRect.right || py < m_ClipRect.top || py >= m_ClipRect.bottom))
        return 0;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    if (font <= 0 || TGetTextWidth(text, length, font) == 0) return 1;
    if (lines) {
        // The counter takes its width in characters of half the font size: 120 pixels at font 12
        // make 20.
        if (lineWidth == 0) *lines = 1;
        else *lines = TGetEncodedTextLineCount(text, length, lineWidth * 2 / font, nullptr, font, skipLines, 0, 0);
    }
    iRepresentShell* shell = UiRepresent();
    if (!shell) return 0;
    KRichTextParam p{};
    p.x = px;
    p.y = py;
    p.z = REPRESENT_SCREEN_Z;
    p.skipLines = static_cast<int16_t>(skipLines);
    p.maxLines = static_cast<int16_t>(maxLines);
    p.color = color;
    p.borderColor = borderColor;
    shell->DrawRichText(font, &p, text, length, lineWidth);
    return 1;
}

// Centres each line by itself: the text is counted once, then line i is measured alone and drawn
// by skipping the i lines before it. The total is handed out even when there is no shell.
void KWndWindow::DrawCenteredLines(int font, int x, int y, const char* text, int length, int widthInChars,
                                   int* lines, uint32_t color, uint32_t borderColor) {
    if (lines) *lines = 0;
    iRepresentShell* shell = UiRepresent();
    if (!text || font <= 0) return;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    int total = TGetEncodedTextLineCount(text, length, widthInChars, nullptr, font, 0, 0, 0);
    if (lines) *lines = total;
    if (!shell) return;
    for (int i = 0; i < total; ++i) {
        int widest = 0;
        TGetEncodedTextLineCount(text, length, widthInChars, &widest, font, i, 1, 0);
        KRichTextParam p{};
        // A character counts as half the font size wide, so half a line is font * widest / 4:
        // before the offsets, 10 characters at font 12 in a window 200 wide start at 100 - 30 =
        // 70.
        p.x = m_Width / 2 + x + m_nAbsoluteLeft - font * widest / 4;
        p.y = m_nAbsoluteTop + y + i * (font + 1);
        p.z = REPRESENT_SCREEN_Z;
        p.skipLines = static_cast<int16_t>(i);
        p.maxLines = 1;
        p.color = color & 0xFFFFFFu;
        p.borderColor = borderColor & 0xFFFFFFu;
        shell->DrawRichText(font, &p, text, length, widthInChars * font / 2);
    }
}

// --- misc ------------------------------------------------------------------------

void KWndWindow::CopyTo(KWndWindow* other) const {
    if (!other) return;
    CoverChanged();
    // The size is set first because SetPosition renews the clip rectangle from it, even when the
    // position does not change. Children and links are not copied.
    other->m_Width = m_Width;
    other->m_Height = m_Height;
    other->m_Style = m_Style;
    other->SetPosition(m_nLeft, m_nTop);
}

// Spans the descendants in screen coordinates, hidden ones too, but not this window itself.
// Without children the result is an empty rectangle at the window's own corner, which adds nothing
// when the call one level up joins it with that window's rectangle.
void KWndWindow::GetChildrenBounds(RECT& rect) const {
    rect = {m_nAbsoluteLeft, m_nAbsoluteTop, m_nAbsoluteLeft, m_nAbsoluteTop};
    bool any = false;
    for (const KWndWindow* c = m_pFirstChild; c; c = c->m_pNextWnd) {
        RECT own = {c->m_nAbsoluteLeft, c->m_nAbsoluteTop, c->m_nAbsoluteLeft + c->m_Width,
                    c->m_nAbsoluteTop + c->m_Height};
        RECT sub;
        c->GetChildrenBounds(sub);
        for (const RECT* r : {&own, &sub}) {
            if (!any) {
                rect = *r;
                any = true;
            } else {
                rect.left = std::min(rect.left, r->left);
                rect.top = std::min(rect.top, r->top);
                rect.right = std::max(rect.right, r->right);
                rect.bottom = std::max(rect.bottom, r->bottom);
            }
        }
    }
}

// Moves down by at most one step without passing the parent's top: a window 7 above it goes 5,
// then 2, with a step of 5. StepUpToParentBottom does the same at the lower edge.
void KWndWindow::StepDownToParentTop(int step) {
    if (!m_pParentWnd) return;
    int d = m_pParentWnd->m_nAbsoluteTop - m_nAbsoluteTop;
    if (d > 0) SetPosition(m_nLeft, m_nTop + std::min(d, step));
}

void KWndWindow::StepUpToParentBottom(int step) {
    if (!m_pParentWnd) return;
    int d = (m_nAbsoluteTop + m_Height) - (m_pParentWnd->m_nAbsoluteTop + m_pParentWnd->m_Height);
    if (d > 0) SetPosition(m_nLeft, m_nTop - std::min(d, step));
}

void KWndWindow::CenterCursor() { WndRoot_SetCursorPos(m_Width / 2 + m_nAbsoluteLeft, m_Height / 2 + m_nAbsoluteTop); }

int KWndWindow::CallClassScript(const char* function, int a, int b) {
    if (!g_UiServices.callClassScript || m_ClassName.empty()) return 0;
    KClassScriptRequest request{};
    if (!IsPlainIdentifier(function, sizeof(request.function))) return 0;
    // The copy writes no terminator; the zeroed request supplies it, as the last byte is left
    // alone.
    std::memcpy(request.className, m_ClassName.data(), std::min(m_ClassName.size(), sizeof(request.className) - 1));
    std::strncpy(request.function, function, sizeof(request.function) - 1);
    request.a = a;
    request.b = b;
    return g_UiServices.callClassScript(request);
}


/*
 * Holds the one shared state of the window toolkit and routes input and painting through it.
 * WndRoot_Dispatch sends a message either to DispatchMouse, which looks for a window under the
 * point, or to DispatchOther, which tries the focus, the modal window, the hot keys and then the
 * layers from the top down. WndRoot_Paint draws the layers from the bottom up. The state keeps
 * plain window pointers, so WndRoot_OnWindowDestroyed has to be told when a window goes, and code
 * that needs a window after sending messages holds a KWndRef to it.
 */
#include "ui/KWndRoot.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ui/KWndCursor.h"
#include "ui/KWndWindow.h"
#include "ui/UiServices.h"

namespace {

// The head of a layer: hidden, no size, never hit.
class KWndLayerHead : public KWndWindow {
public:
    KWndLayerHead() { m_Style &= ~WND_S_VISIBLE; }
};

struct KWndRootState {
    KWndLayerHead layers[WND_ROOT_LAYER_COUNT];
    KWndWindow* focus = nullptr;
    KWndWindow* hover = nullptr;
    KWndWindow* capture = nullptr;
    // Entry 0 is the modal window in force. The others wait behind it in order, without repeats
    // and with the empty entries last.
    KWndWindow* modal[WND_ROOT_MODAL_DEPTH] = {};
    KWndCursor cursor;
    int screenWidth = 0;
    int screenHeight = 0;
    int holding = 0;
    // Has a meaning only while holding is set.
    KWndObjectCell held{};
    WndHeldObjectPainter painter = nullptr;
    KWndWindow* background = nullptr;
    bool backgroundInputDisabled = true;
    bool backgroundShown = false;
    // When 0, the window under the mouse gets the mouse messages although another one has the
    // capture.
    int captureExclusive = 1;
    int backgroundHadMouse = 0;
    WPARAM lastHotKey = 0;
    uint32_t lastHotKeyTime = 0;
    // False until a first key was tried, so that the zeros above are not taken for a recent press.
    bool hotKeyTried = false;
    bool debug = false;
};

// Never destroyed: static windows of other files may call back while the
// program ends.
KWndRootState& R() {
    static auto* root = new KWndRootState();
    return *root;
}

bool IsMouseMessage(UINT message) {
    // WM_MOUSEHOVER lies outside the range of the other mouse messages and is asked for by itself.
    return (message >= WM_MOUSEMOVE && message <= 525) || message == WM_MOUSEHOVER;
}

bool IsButtonDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// Settles where the mouse is before it delivers anything: the popup may take the message, then the
// window under the point is found, then leave and enter messages go out and the focus may fall,
// and last the message itself is sent.
void DispatchMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    KWndRootState& r = R();
    KUiSystem* sys = UiSystem();
    int x = 0, y = 0;
    // The wheel message carries screen coordinates, not window ones as the other mouse messages
    // do, so the last known point is used.
    if (message == WM_MOUSEWHEEL) {
        r.cursor.GetPos(&x, &y);
    } else {
        x = GET_X_LPARAM(lParam);
        y = GET_Y_LPARAM(lParam);
    }
    r.cursor.SetPos(x, y);
    if (message != WM_MOUSEMOVE && message != WM_MOUSEHOVER) sys->TakeKeyboardFocus();

    bool toBackground = false;
    // The first message that does not go to the background after one that did calls
    // updateCursorForMode, once.
    auto finish = [&]() {
        if (!toBackground && r.backgroundHadMouse) {
            r.backgroundHadMouse = 0;
            if (g_UiServices.updateCursorForMode) g_UiServices.updateCursorForMode();
        }
    };
    if (g_UiServices.popup && g_UiServices.popup->HandleInput(message, wParam, lParam)) {
        finish();
        return;
    }

    // A capture or a modal window limits the search to its own tree, so windows outside it are not
    // hovered.
    KWndWindow* target = r.capture ? r.capture : r.modal[0];
    if (!target) {
        // A press raises the window it hits, unless an object is held. A press whose point the
        // system does not confirm is dropped here.
        if (IsButtonDown(message) && !r.holding) {
            if (!sys->MessagePosMatches(x, y)) return;
            target = WndRoot_HitTopWindow(x, y, true);
        } else {
            target = WndRoot_HitTopWindow(x, y, false);
        }
    }

    KWndWindow* newHover = WndRoot_FindTarget(x, y, target);
    // The window searched from stands in for a disabled child, except for WM_MOUSEHOVER, which
    // keeps the child as its target.
    if (newHover && newHover->IsDisabled() && message != WM_MOUSEHOVER) newHover = target;

    if (newHover != r.hover) {
        if (r.hover && g_UiServices.tip) g_UiServices.tip->Cancel();
        // References are taken before the first message, since each handler below may destroy any
        // of these four windows.
        KWndRef oldHover(r.hover), nowHover(newHover);
        KWndRef oldTop(r.hover ? r.hover->GetTopLevel() : nullptr);
        KWndRef newTop(newHover ? newHover->GetTopLevel() : nullptr);
        // Set first: a window destroyed by the messages below is then
        // forgotten by the root as well.
        r.hover = newHover;
        LPARAM pos = MAKE_POS_LPARAM(x, y);
        // The top windows hear of leaving and entering only when the mouse goes from one to
        // another. Between two children of the same top window, the children get these messages
        // and the top window gets the CHILD forms.
        if (oldTop.Get() != newTop.Get()) {
            if (KWndWindow* w = oldTop.Get()) w->WndProc(WND_MSG_MOUSE_LEAVE, 0, 0);
            if (KWndWindow* w = newTop.Get()) w->WndProc(WND_MSG_MOUSE_ENTER, 0, pos);
        }
        if (KWndWindow* w = oldHover.Get(); w && w != oldTop.Get()) {
            w->WndProc(WND_MSG_MOUSE_LEAVE, 0, 0);
            // The top window is told only if the child outlived its own message, because the
            // child's pointer is passed along.
            KWndWindow* top = oldTop.Get();
            if (top && oldHover) top->WndProc(WND_MSG_CHILD_MOUSE_LEAVE, WndToParam(w), 0);
        }
        if (KWndWindow* w = nowHover.Get(); w && w != newTop.Get()) {
            w->WndProc(WND_MSG_MOUSE_ENTER, 0, pos);
            KWndWindow* top = newTop.Get();
            if (top && nowHover) top->WndProc(WND_MSG_CHILD_MOUSE_ENTER, WndToParam(w), 0);
        }
        // A handler may have destroyed the hovered window or changed the hover, so it is read
        // again.
        newHover = r.hover;
    }

    // The old focus is dropped before the press is delivered, which lets the pressed window take
    // the focus in its handler.
    if (r.focus && newHover != r.focus && IsButtonDown(message)) WndRoot_SetFocus(nullptr, 0);

    KWndWindow* dest = nullptr;
    if (r.capture) {
        // A capture that is not exclusive gets what no window under the mouse takes.
        dest = (r.captureExclusive == 0 && r.hover) ? r.hover : r.capture;
    } else if (r.hover) {
        dest = r.hover;
    } else if (!r.modal[0] && !r.backgroundInputDisabled && r.background) {
        dest = r.background;
        toBackground = true;
        r.backgroundHadMouse = 1;
    }
    if (dest) dest->WndProc(message, wParam, lParam);
    finish();
}

void DispatchOther(UINT message, WPARAM wParam, LPARAM lParam) {
    KWndRootState& r = R();
    if (g_UiServices.popup && g_UiServices.popup->HandleInput(message, wParam, lParam)) return;

    if (KWndWindow* focus = r.focus) {
        KWndRef ref(focus);
        // The mark is set to 1 before the call, and a window that leaves it at 1 keeps the message
        // for itself. It has to change the mark to let the message go on to the modal window, the
        // hot keys and the layers. The reference is asked first, since the window may be gone.
        focus->SetKeyPending(1);
        focus->WndProc(message, wParam, lParam);
        if (!r.focus || !ref || focus->GetKeyPending() == 1) return;
        // These three keys end here while a window has the focus, even when it let them pass.
        if (wParam == 0xC0 || wParam == 0xDB || wParam == 0xDD) return;
    }

    // Escape stops at the modal window, while Enter goes on to the hot keys and the layers after
    // it.
    if (r.modal[0] && message == WM_KEYDOWN) {
        KWndWindow* modal = r.modal[0];
        if (wParam == VK_ESCAPE) {
            modal->WndProc(WND_MSG_ESCAPE, WndToParam(modal), lParam);
            return;
        }
        if (wParam == VK_RETURN) modal->WndProc(WND_MSG_ENTER, WndToParam(modal), lParam);
    }

    // Print Screen counts when it is released, as Windows sends no key-down message for it.
    bool hotKey = message == WM_KEYDOWN || (message == WM_KEYUP && wParam == VK_SNAPSHOT) ||
                  message == WM_SYSKEYDOWN || (message == WM_SYSKEYUP && wParam == VK_MENU);
    if (hotKey) {
        // The low word is the repeat count; a key message with a count of 0 ends here and reaches
        // no layer.
        if ((message == WM_KEYDOWN || message == WM_KEYUP) && LOWORD(static_cast<uintptr_t>(lParam)) == 0) return;
        uint32_t now = UiElapsedTime();
        // The same key within 300 ms is swallowed, for the layers too, and does not restart the
        // wait: after a key at 1000, one at 1200 is dropped and one at 1301 passes. The unsigned
        // difference stays right when the clock wraps.
        if (r.hotKeyTried && wParam == r.lastHotKey && now - r.lastHotKeyTime < 301) return;
        r.hotKeyTried = true;
        r.lastHotKey = wParam;
        r.lastHotKeyTime = now;
        int mods = UiSystem()->KeyModifiers();
        if (g_UiServices.executeHotKey && g_UiServices.executeHotKey(static_cast<UINT>(wParam), mods)) return;
    }

    for (int layer = WND_ROOT_LAYER_COUNT - 1; layer >= 0; --layer) {
        for (KWndWindow* w = r.layers[layer].GetNextWnd(); w;) {
            // The handler may destroy windows, so the next one is held by reference before the
            // call. If that one goes, the walk goes on with the layer below. The first visible
            // window that returns non-zero ends the search.
            KWndRef next(w->GetNextWnd());
            if (w->IsVisible() && w->WndProc(message, wParam, lParam)) return;
            w = next.Get();
        }
    }
    if (!r.backgroundInputDisabled && r.background) r.background->WndProc(message, wParam, lParam);
}

}  // namespace

int WndRoot_AddWindow(KWndWindow* window, unsigned int layer) {
    if (!window || layer >= WND_ROOT_LAYER_COUNT) return 0;
    R().layers[layer].AppendSibling(window);
    return 0;
}

// The head is a hidden marker; the layer's windows begin after it.
KWndWindow* WndRoot_GetLayerHead(unsigned int layer) {
    return layer < WND_ROOT_LAYER_COUNT ? &R().layers[layer] : nullptr;
}

void WndRoot_Reset() {
    KWndWindow::InvalidateAll();
    WndRoot_FrameWalk();
    KWndRootState& r = R();
    // The pointers are cleared without telling the windows: no WND_MSG_KILL_FOCUS or
    // WND_MSG_CAPTURE_LOST is sent from here.
    r.focus = r.hover = nullptr;
    if (r.capture) UiSystem()->CaptureMouse(false);
    r.capture = nullptr;
    for (auto& m : r.modal) m = nullptr;
    r.background = nullptr;
    r.cursor.Reset();
    r.holding = 0;
    r.held = {};
    r.painter = nullptr;
    r.hotKeyTried = false;
    r.lastHotKey = 0;
    r.backgroundHadMouse = 0;
}

void WndRoot_SetFocus(KWndWindow* window, LPARAM parameter) {
    KWndRootState& r = R();
    if (window == r.focus) return;
    KWndWindow::InvalidateAll();
    KWndRef old(r.focus), now(window);
    // Set before the messages, so that a handler that reads or moves the focus works on the new
    // state.
    r.focus = window;
    if (KWndWindow* w = old.Get()) w->WndProc(WND_MSG_KILL_FOCUS, WndToParam(window), parameter);
    // The focus may have moved again, or the window gone, meanwhile.
    if (KWndWindow* w = now.Get(); w && r.focus == w) w->WndProc(WND_MSG_SET_FOCUS, WndToParam(old.Get()), 0);
}

KWndWindow* WndRoot_GetFocus() { return R().focus; }
KWndWindow* WndRoot_GetCapture() { return R().capture; }
KWndWindow* WndRoot_GetHover() { return R().hover; }

void WndRoot_SetCapture(KWndWindow* window, int exclusive) {
    KWndRootState& r = R();
    // A window that already has the capture keeps the exclusive setting it took it with.
    if (window == r.capture) return;
    KWndWindow::InvalidateAll();
    KWndRef now(window);
    // The former holder is told of its loss, and its handler may destroy the window that was to
    // take over; the capture is then not given to it.
    if (r.capture) WndRoot_ReleaseCapture(r.capture);
    if (window && !now) return;
    r.capture = window;
    if (window) {
        UiSystem()->CaptureMouse(true);
        r.captureExclusive = exclusive;
    }
}

// A null window releases whichever window has the capture; any other window than the holder
// changes nothing.
void WndRoot_ReleaseCapture(KWndWindow* window) {
    KWndRootState& r = R();
    if (!r.capture || (window && window != r.capture)) return;
    KWndWindow::InvalidateAll();
    KWndWindow* former = r.capture;
    UiSystem()->CaptureMouse(false);
    // Cleared before the message, so that the handler finds no capture and may take it again.
    r.capture = nullptr;
    former->WndProc(WND_MSG_CAPTURE_LOST, 0, 0);
}

void WndRoot_SetModal(KWndWindow* window) {
    if (!window) return;
    KWndWindow::InvalidateAll();
    KWndRootState& r = R();
    // Otherwise keys would still go to a focused window outside the modal one. Losing the focus
    // runs a handler, which may destroy the new modal window.
    if (r.focus && r.focus->GetTopLevel() != window->GetTopLevel()) {
        KWndRef ref(window);
        WndRoot_SetFocus(nullptr, 0);
        if (!ref) return;
    }
    // A window already in the list moves to the front: with A, B, C, setting B gives B, A, C. A
    // new one pushes all back, and the last drops out of a full list.
    int at = WND_ROOT_MODAL_DEPTH - 1;
    for (int i = 0; i < WND_ROOT_MODAL_DEPTH; ++i) {
        if (r.modal[i] == window) {
            at = i;
            break;
        }
    }
    for (int i = at; i > 0; --i) r.modal[i] = r.modal[i - 1];
    r.modal[0] = window;
}

void WndRoot_RemoveModal(KWndWindow* window) {
    if (!window) return;
    KWndRootState& r = R();
    // Windows ask this of themselves whenever they are hidden: only a
    // window that was modal changes what the others draw.
    if (std::find(std::begin(r.modal), std::end(r.modal), window) == std::end(r.modal)) return;
    KWndWindow::InvalidateAll();
    // Closes the gap and keeps the order: A, B, C without B becomes A, C and an empty entry.
    int out = 0;
    for (int i = 0; i < WND_ROOT_MODAL_DEPTH; ++i)
        if (r.modal[i] != window) r.modal[out++] = r.modal[i];
    for (; out < WND_ROOT_MODAL_DEPTH; ++out) r.modal[out] = nullptr;
}

KWndWindow* WndRoot_GetModal(int index) {
    return (index >= 0 && index < WND_ROOT_MODAL_DEPTH) ? R().modal[index] : nullptr;
}

// Clears each place where the root may still keep the window and sends it no message, because it
// is going away.
void WndRoot_OnWindowDestroyed(KWndWindow* window) {
    if (!window) return;
    KWndRootState& r = R();
    if (r.hover == window) r.hover = nullptr;
    if (r.capture == window) {
        UiSystem()->CaptureMouse(false);
        r.capture = nullptr;
    }
    if (r.focus == window) r.focus = nullptr;
    if (r.background == window) r.background = nullptr;
    WndRoot_RemoveModal(window);
    if (g_UiServices.popup) g_UiServices.popup->OnOwnerGone(window);
}

int WndRoot_StartHoldObject(const KWndObjectCell* object, WndHeldObjectPainter painter) {
    KWndRootState& r = R();
    // One object at a time: the hand has to be cleared before another is taken.
    if (r.holding || !object || object->nKind == WND_CELL_NONE) return 0;
    r.held = *object;
    r.painter = painter;
    r.holding = 1;
    return 1;
}

// A null out just asks whether something is held.
int WndRoot_GetHeldObject(KWndObjectCell* out) {
    KWndRootState& r = R();
    if (out) *out = r.holding ? r.held : KWndObjectCell{};
    return r.holding;
}

int WndRoot_IsHoldingObject(const KWndObjectCell* object) {
    KWndRootState& r = R();
    // Items are matched by index and place; their cell and size are not compared.
    return (r.holding && object && r.held.nKind == WND_CELL_ITEM && object->nKind == WND_CELL_ITEM &&
            r.held.nIndex == object->nIndex && r.held.nPlace == object->nPlace)
               ? 1
               : 0;
}

// The object and its painter keep their old values, which is why readers check holding first.
void WndRoot_ClearHeldObject() { R().holding = 0; }
void WndRoot_SetBackgroundWindow(KWndWindow* window) { R().background = window; }
void WndRoot_EnableBackgroundInput(bool enable) { R().backgroundInputDisabled = !enable; }
void WndRoot_ShowBackgroundWindow(bool show) { R().backgroundShown = show; }

void WndRoot_SetScreenSize(int width, int height) {
    R().screenWidth = width;
    R().screenHeight = height;
}

void WndRoot_GetScreenSize(int* width, int* height) {
    if (width) *width = R().screenWidth;
    if (height) *height = R().screenHeight;
}

void WndRoot_GetCursorPos(int* x, int* y) { R().cursor.GetPos(x, y); }

void WndRoot_SetCursorPos(int x, int y) {
    KWndWindow::InvalidateAll();
    R().cursor.SetPos(x, y);
    UiSystem()->SetCursorPos(x, y);
}

void WndRoot_ShowCursor(bool show) { R().cursor.Show(show); }
void WndRoot_SetCursorShape(int index) { R().cursor.SetShape(index); }
int WndRoot_GetCursorShape() { return R().cursor.GetShape(); }
void WndRoot_SetCursorImage(int index, const char* fileName) { R().cursor.SetShapeImage(index, fileName); }
void WndRoot_RestoreCursor() { R().cursor.RestoreShape(); }
KWndCursor& WndRoot_Cursor() { return R().cursor; }
void WndRoot_SetDebugOutline(bool on) { R().debug = on; }

KWndWindow* WndRoot_HitTopWindow(int x, int y, bool raise) {
    KWndRootState& r = R();
    for (int layer = WND_ROOT_LAYER_COUNT - 1; layer >= 0; --layer) {
        KWndWindow* head = &r.layers[layer];
        KWndWindow* last = head;
        while (last->GetNextWnd()) last = last->GetNextWnd();
        // Goes from the last sibling back to the head, so of two overlapping windows the later one
        // is hit.
        for (KWndWindow* w = last; w && w != head; w = w->GetPrevWnd()) {
            // A hidden window is never hit (the mouse rests and moves over
            // many of them each frame).
            if (w->IsVisible() && w->PtInWindow(x, y, 0)) {
                // Raising changes the sibling order, but the walk ends here. Windows in the other
                // layers keep their order.
                if (layer == 1 && raise) w->BringToTop();
                return w;
            }
        }
    }
    return nullptr;
}

KWndWindow* WndRoot_FindTarget(int x, int y, KWndWindow* window) {
    // A disabled top window gives no target, so nothing in it is hovered.
    if (!window || window->IsDisabled()) return nullptr;
    return window->TopChildFromPoint(x, y);
}

void WndRoot_FrameWalk() {
    KWndRootState& r = R();
    for (KWndWindow& layer : r.layers) KWndWindow::WalkFrame(layer.GetNextWnd());
    // Repeated each frame, so that a window raised meanwhile does not stay above the modal one.
    if (r.modal[0]) r.modal[0]->BringToTop();
}

// Later drawing covers earlier, so the order is the background, the layers from 0 up, the held
// object, the popup and the tip. WndRoot_HitTopWindow searches the layers the other way round and
// has to stay in step with this.
void WndRoot_Paint() {
    KWndRootState& r = R();
    r.cursor.Animate();
    if (r.background && r.backgroundShown) KWndWindow::PaintOne(r.background);
    for (KWndWindow& layer : r.layers) KWndWindow::PaintLayer(&layer);
    if (r.holding && r.painter) {
        int x = 0, y = 0;
        r.cursor.GetPos(&x, &y);
        r.painter(x, y, r.held);
    }
    if (g_UiServices.popup) g_UiServices.popup->Paint();
    if (g_UiServices.tip) g_UiServices.tip->Step();
    if (r.debug && r.hover) r.hover->DrawDebugInfo();
}

void WndRoot_Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // A foreign message changes nothing here, not even what is painted again.
    if (UiSystem()->IsForeignMessage()) return;
    // What windows draw may follow the input (the hovered button, the
    // focused edit): every window is painted again.  Not for the hover
    // repeated while the mouse rests: it comes at the last mouse point, so
    // the windows look as after the last move; what it does (a tip shown, a
    // held button's repeat) changes the windows it reaches.  An object held
    // on the cursor is shown where it would drop: that follows every hover.
    if (message != WM_MOUSEHOVER || WndRoot_GetHeldObject(nullptr)) KWndWindow::InvalidateAll();
    // Handled by the root alone: no window sees this message.
    if (message == WM_SETCURSOR) {
        WndRoot_RestoreCursor();
        return;
    }
    if (IsMouseMessage(message)) DispatchMouse(message, wParam, lParam);
    else DispatchOther(message, wParam, lParam);
}

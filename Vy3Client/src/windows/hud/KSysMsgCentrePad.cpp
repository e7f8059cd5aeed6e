/*
 * Shows system lines in a list that can be scrolled, folded and resized. The static calls act on
 * the one existing pad and do nothing without it, while the handler table routes button, handle
 * and hover messages to the members. OnSchemeLoaded supplies the colour, the two positions and the
 * refresh interval that later calls rely on. Adding a line and the timed refresh in Pulse share
 * one time stamp, so each new line postpones the next refresh.
 */
#include "windows/hud/KSysMsgCentrePad.h"

#include <algorithm>
#include <cstring>

#include "context/KState.h"
#include "engine/KIniFile.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"

namespace {

// Presses and repeats of the two scroll buttons: each press scrolls at once,
// holding scrolls on every fifth repeat.
int g_UpCount = 0;
int g_DownCount = 0;
constexpr int kRepeatStep = 5;

}  // namespace

const KUiControlTable<KSysMsgCentrePad> KSysMsgCentrePad::kControls = {
    {"BtnSize", UI_MEMBER(KSysMsgCentrePad, m_SizeHandle), "KWndImage"},
    {"SysListBox", UI_MEMBER(KSysMsgCentrePad, m_List), "KWndMessageListBox"},
    {"BtnHide", UI_MEMBER(KSysMsgCentrePad, m_Fold), "KWndButton"},
    {"BtnUp", UI_MEMBER(KSysMsgCentrePad, m_Up), "KWndButton"},
    {"BtnDown", UI_MEMBER(KSysMsgCentrePad, m_Down), "KWndButton"},
};

const KUiHandlerTable<KSysMsgCentrePad> KSysMsgCentrePad::kHandlers = {
    {UI_MEMBER(KSysMsgCentrePad, m_Up), WND_NOTIFY_BUTTON_DOWN, &KSysMsgCentrePad::OnScrollUp},
    {UI_MEMBER(KSysMsgCentrePad, m_Up), WND_NOTIFY_BUTTON_HELD, &KSysMsgCentrePad::OnScrollUp},
    {UI_MEMBER(KSysMsgCentrePad, m_Up), WND_NOTIFY_CLICK, &KSysMsgCentrePad::OnUpReleased},
    {UI_MEMBER(KSysMsgCentrePad, m_Down), WND_NOTIFY_BUTTON_DOWN, &KSysMsgCentrePad::OnScrollDown},
    {UI_MEMBER(KSysMsgCentrePad, m_Down), WND_NOTIFY_BUTTON_HELD, &KSysMsgCentrePad::OnScrollDown},
    {UI_MEMBER(KSysMsgCentrePad, m_Down), WND_NOTIFY_CLICK, &KSysMsgCentrePad::OnDownReleased},
    {UI_MEMBER(KSysMsgCentrePad, m_Fold), WND_NOTIFY_CLICK, &KSysMsgCentrePad::OnFold},
    {UI_MEMBER(KSysMsgCentrePad, m_SizeHandle), WND_NOTIFY_MOVED, &KSysMsgCentrePad::OnHandleMoved},
    {nullptr, WND_MSG_CHILD_MOUSE_ENTER, &KSysMsgCentrePad::OnEnter},
    {nullptr, WND_MSG_CHILD_MOUSE_LEAVE, &KSysMsgCentrePad::OnLeave},
};

uint32_t KSysMsgCentrePad::FocusColor(uint32_t rgb, int alpha) {
    // The scale is inverted and cut to 0..31: alpha 0 gives 31, alpha 255 gives 0.
    const uint32_t top = (alpha >= 0 && alpha <= 255) ? static_cast<uint32_t>(255 - alpha) / 8 : 22;
    return (top << 24) | (rgb & 0xFFFFFF);
}

void KSysMsgCentrePad::OnSchemeLoaded(IIniFile& ini) {
    m_SizeHandle.ClearFollowMove();
    char color[32] = {};
    ini.GetString("BtnSize", "FocusColor", "0,0,0", color, sizeof(color));
    color[sizeof(color) - 1] = '\0';
    int alpha = 0;
    ini.GetInteger("BtnSize", "FocusColorAlpha", 0, &alpha);
    m_FocusColor = FocusColor(ParseColorText(color), alpha);
    // Without a dock position in the scheme, the collapsed pad goes to the origin.
    if (!ini.GetInteger2("Main", "DockLeft", &m_DockX, &m_DockY)) m_DockX = m_DockY = 0;
    m_DockX = WndClampPos(m_DockX);
    m_DockY = WndClampPos(m_DockY);
    ini.GetInteger("Main", "Left", 0, &m_HomeX);
    ini.GetInteger("Main", "Top", 0, &m_HomeY);
    // The interval is 0 until a scheme has loaded, and Pulse does nothing while it is 0.
    m_nRefreshInterval = kRefreshInterval;
}

void KSysMsgCentrePad::OnClosing(bool destroy) {
    // A hidden pad lives on, so its old lines are dropped here; a destroyed one takes its list
    // member with it.
    if (!destroy) m_List.Clear();
}

void KSysMsgCentrePad::ShowNewest() {
    // Counts the lines of all entries, since one entry may take several. With 12 lines and 5
    // visible the top line becomes 7; with 3 lines the difference is -2 and is raised to 0.
    const int lines = m_List.GetLinesBefore(m_List.GetCount());
    m_List.SetTopLine(std::max(lines - m_List.GetVisibleLines(), 0));
}

void KSysMsgCentrePad::AddMessage(const char* text, int length) {
    KSysMsgCentrePad* pad = Existing();
    if (!pad || !text) return;
    // Either way the length ends up within 0..65535: a negative one is measured up to that bound,
    // a given one keeps its low 16 bits.
    length = length < 0 ? static_cast<int>(strnlen(text, 0xFFFF)) : (length & 0xFFFF);
    pad->m_List.AddOneMessage(text, length);
    pad->m_uLastLineTime = UiGetCurrentTime();
    // The list is brought up to date before ShowNewest reads its line count.
    pad->m_List.UpdateData();
    pad->ShowNewest();
}

void KSysMsgCentrePad::SetCollapsed(bool collapsed) {
    KSysMsgCentrePad* pad = Existing();
    if (!pad) return;
    int foldWidth = 0, unused = 0;
    pad->m_Fold.GetSize(&foldWidth, &unused);
    int padWidth = 0;
    pad->GetSize(&padWidth, &unused);
    // Collapsed, the buttons hang just left of the pad, and the pad itself moves right by the same
    // width. With a fold button 16 wide and a dock at 100, the pad sits at 116 and the buttons at
    // 100. Otherwise they line up inside the right edge. Only x changes, so each button keeps its
    // height.
    const int buttonX = collapsed ? -foldWidth : padWidth - foldWidth;
    for (KWndButton* button : {&pad->m_Fold, &pad->m_Up, &pad->m_Down}) {
        int x = 0, y = 0;
        button->GetPosition(&x, &y);
        button->SetPosition(buttonX, y);
    }
    if (collapsed) pad->SetPosition(pad->m_DockX + foldWidth, pad->m_DockY);
    else pad->SetPosition(pad->m_HomeX, pad->m_HomeY);
}

void KSysMsgCentrePad::OnScrollUp(WPARAM, LPARAM) {
    // Counts 0, 5, 10 and so on scroll one line; those between only count.
    if (g_UpCount % kRepeatStep == 0) {
        m_List.UpdateData();
        m_List.SetTopLine(std::max(m_List.GetTopLine() - 1, 0));
    }
    ++g_UpCount;
}

void KSysMsgCentrePad::OnScrollDown(WPARAM, LPARAM) {
    if (g_DownCount % kRepeatStep == 0) {
        m_List.UpdateData();
        // For a list longer than its view, this is the same top line that ShowNewest picks, so
        // scrolling stops with the last line in view.
        const int last = m_List.GetLinesBefore(m_List.GetCount()) - m_List.GetVisibleLines();
        m_List.SetTopLine(std::min(m_List.GetTopLine() + 1, last));
    }
    ++g_DownCount;
}

// Without the reset, a press after a hold that stopped at count 3 would not scroll until the count
// reached 5.
void KSysMsgCentrePad::OnUpReleased(WPARAM, LPARAM) { g_UpCount = 0; }
void KSysMsgCentrePad::OnDownReleased(WPARAM, LPARAM) { g_DownCount = 0; }

void KSysMsgCentrePad::OnFold(WPARAM, LPARAM) {
    m_bUnfolded = !m_bUnfolded;
    if (m_bUnfolded) m_List.Show();
    else m_List.Hide();
}

void KSysMsgCentrePad::OnHandleMoved(WPARAM, LPARAM lParam) {
    // A zero move drops whatever drag has not been applied yet.
    if (lParam == 0) {
        m_nPendingDrag = 0;
        return;
    }
    const auto value = static_cast<uint32_t>(lParam);
    // The low word holds the x move and the high word the y move, both signed, so the casts to 16
    // bits restore negative values.
    const int dx = static_cast<int16_t>(value & 0xFFFF), dy = static_cast<int16_t>(value >> 16);
    int hx = 0, hy = 0;
    m_SizeHandle.GetPosition(&hx, &hy);
    // Undoes the handle's own move, since the drag is meant to change the pad and not the handle's
    // place in it.
    m_SizeHandle.SetPosition(hx - dx, hy - dy);
    // Moves add up until they can be applied, held within the 16-bit field. Upward moves are
    // negative, so the sign flips to give the growth.
    m_nPendingDrag = static_cast<int16_t>(std::clamp(m_nPendingDrag + dy, -0x8000, 0x7FFF));
    int grow = -m_nPendingDrag;
    int x = 0, y = 0, w = 0, h = 0;
    GetPosition(&x, &y);
    GetSize(&w, &h);
    // The drag stays pending when the pad would get too low. At height 45, a move of +10 would
    // give 35 and is held; a following -6 leaves 4 pending and the height becomes 41.
    if (h + grow <= kMinHeight) return;
    // The top moves by the growth, so the bottom edge stays put. From y 130 a growth of 20 would
    // reach 110; the limit makes it top 120 and growth 10.
    int top = y - grow;
    if (top < kTopLimit) {
        top = kTopLimit;
        grow = y - kTopLimit;
    }
    SetPosition(x, top);
    SetSize(w, h + grow);
    // With the pad already at the top limit the growth is 0 and the drag stays pending, so moving
    // back down must first use up the overshoot.
    if (grow != 0) m_nPendingDrag = 0;
}

int KSysMsgCentrePad::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

bool KSysMsgCentrePad::PaintState(std::string* out) const {
    // Refuses derived classes, whose own drawing these values would not describe.
    if (typeid(*this) != typeid(KSysMsgCentrePad) || !OwnPaintState(out)) return false;
    int listWidth = 0, handleHeight = 0, unused = 0;
    m_List.GetSize(&listWidth, &unused);
    m_SizeHandle.GetSize(&unused, &handleHeight);
    // These are the values PaintWindow builds the band from, apart from its position; a new input
    // there belongs here too.
    const uint32_t look[] = {m_bUnfolded ? 1u : 0u, m_bHovered ? 1u : 0u, m_FocusColor,
                             static_cast<uint32_t>(listWidth), static_cast<uint32_t>(handleHeight)};
    AddPaintBytes(out, look);
    return true;
}

void KSysMsgCentrePad::PaintWindow() {
    KWndWindow::PaintWindow();
    iRepresentShell* shell = UiRepresent();
    if (!m_bUnfolded || !m_bHovered || !shell) return;
    int x = 0, y = 0, listWidth = 0, handleHeight = 0, unused = 0;
    GetAbsolutePos(&x, &y);
    m_List.GetSize(&listWidth, &unused);
    m_SizeHandle.GetSize(&unused, &handleHeight);
    KDrawAlphaRect rect{};
    rect.x1 = x;
    rect.y1 = y;
    rect.z1 = REPRESENT_SCREEN_Z;
    rect.x2 = x + listWidth;
    rect.y2 = y + handleHeight;
    rect.z2 = REPRESENT_SCREEN_Z;
    // Unpacks what FocusColor packed: 0x1F102030 gives r 0x10, g 0x20, b 0x30 and a 0x1F.
    rect.color.r = static_cast<uint8_t>(m_FocusColor >> 16);
    rect.color.g = static_cast<uint8_t>(m_FocusColor >> 8);
    rect.color.b = static_cast<uint8_t>(m_FocusColor);
    rect.color.a = static_cast<uint8_t>(m_FocusColor >> 24);
    shell->DrawBatch(1, &rect, DRAW_KIND_ALPHA_RECTS, 1);
}

void KSysMsgCentrePad::Pulse() {
    if (GetCurrentState() != CLIENT_STATE_PLAY || m_nRefreshInterval == 0) return;
    if (!UiTimerElapsed(static_cast<uint32_t>(m_nRefreshInterval), m_uLastLineTime)) return;
    m_List.UpdateData();
    // Restarts the interval, otherwise every later pulse would refresh the list again.
    m_uLastLineTime = UiGetCurrentTime();
}

// Entries through which the pad is driven by name. Each returns 1 even when there is no pad or the
// folder is null.
const KUiOperationTable KSysMsgCentrePad::kOperations = {
    UiOpEntry<UIOP(KSysMsgCentrePad, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
    UiOpEntry<UIOP(KSysMsgCentrePad, AddMessage)>(
     [](const char* text, int length) {
         AddMessage(text, length);
         return 1;
     }),
    UiOpEntry<UIOP(KSysMsgCentrePad, SetCollapsed)>(
     [](int collapsed) {
         SetCollapsed(collapsed != 0);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KSysMsgCentrePad)

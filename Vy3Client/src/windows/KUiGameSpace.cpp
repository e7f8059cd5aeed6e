/*
 * Draws the world as the root's background window and turns mouse messages into shortcut commands,
 * character movement, cursor shapes or world input. At each paint with a core present, the boxes
 * lying over the view are gathered in m_Cover and handed on before the scene is drawn. A press is
 * offered to the shortcut table first and goes to ProcessMouseInput when nothing there took it. A
 * menu choice comes back later as WND_NOTIFY_MENU_SELECT and acts on the player kept in
 * m_MenuTarget. The operation table at the end lets other code reach the single instance through
 * the window registry.
 */
#include "windows/KUiGameSpace.h"

#include <algorithm>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KTextLayout.h"
#include "engine/KWin32App.h"
#include "platform/Window.h"
#include "services/UiScript.h"
#include "services/UiScriptFunctions.h"
#include "services/UiWindowRegistry.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"
#include "ui/WndMessage.h"
#include "windows/KUiWindowPattern.h"

namespace {

// Auto-play option that suspends (1) or resumes (0) auto-play.
constexpr int kAutoAiSuspend = 1;
// Search mode of the NPC under the cursor: every relation.
constexpr int kCursorSearchMode = 31;
// Hot-key button codes and modifier bits.
constexpr int kButtonLeft = 1, kButtonRight = 2, kButtonLeftDouble = 256, kButtonRightDouble = 257;
// kModAlt is also the mask tested against UiSystem()->KeyModifiers() in RunPressHotKey, so its
// value is tied to that function's bits as well as to the shortcut table's.
constexpr int kModShift = 1, kModControl = 2, kModAlt = 4;

// Cursor shapes of the root's cursor set.
enum {
    CURSOR_NORMAL = 0,
    CURSOR_ATTACK = 1,
    CURSOR_TALK = 2,
    CURSOR_PICK = 3,
    CURSOR_PROP = 8,
    CURSOR_STALL = 9,
};
// Free-hand run: the arrow of the character's direction, by eighths.
constexpr int kRunArrows[8] = {23, 24, 25, 26, 19, 20, 21, 22};

// The cast to int16_t keeps the sign, so a position left of or above the window survives: a low
// word of 0xFFF6 gives -10, not 65526.
int PosX(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
int PosY(LPARAM l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }

}  // namespace

KUiGameSpace& KUiGameSpace::Instance() {
    static KUiGameSpace s_Window;
    return s_Window;
}

void KUiGameSpace::FitToScreen() {
    int width = 0, height = 0;
    WndRoot_GetScreenSize(&width, &height);
    SetPosition(0, 0);
    SetSize(width, height);
}

void KUiGameSpace::SetAsBackground() {
    FitToScreen();
    Show();
    WndRoot_SetBackgroundWindow(this);
}

// m_Cover is a flat list of left, top, right, bottom. The view's own rectangle must come first,
// then the menu, then the windows, because the trimming below and the count passed at the end both
// rely on that order.
void KUiGameSpace::HandScreenCover() {
    // The world keeps no more than this many windows' rectangles.
    constexpr size_t kMostWindows = 64;
    int left = 0, top = 0, width = 0, height = 0;
    GetAbsolutePos(&left, &top);
    GetSize(&width, &height);
    int right = left + width, bottom = top + height;
    // The view is sized for the widest layout; the main window shows its
    // client area of it (without the chat's strip while that is not shown).
    if (const auto* window = static_cast<const plat::Window*>(g_GetMainHWnd())) {
        const SIZE shown = window->ClientSize();
        // A client area without width or height leaves the full view in place rather than
        // shrinking it to nothing.
        if (shown.cx > 0 && shown.cy > 0) {
            right = std::min(right, static_cast<int>(shown.cx));
            bottom = std::min(bottom, static_cast<int>(shown.cy));
        }
    }
    m_Cover.assign({left, top, right, bottom});
    // The open menu, drawn over every window (with its border and a
    // selection drawn larger round it).
    if (const KPopupMenuData* menu = PopupMenu_Current()) {
        // A menu at nX 100 with a width of 80 covers 96 to 184 across. Being added before the
        // windows, the menu stays clear of the boxes merged below.
        constexpr int kMenuBorder = 4;
        KWndWindow::AppendCover({menu->nX - kMenuBorder, menu->nY - kMenuBorder,
                                 menu->nX + menu->nWidth + kMenuBorder, menu->nY + PopupMenu_Height() + kMenuBorder},
                                &m_Cover);
    }
    AddWindowsCover();
    // Past what the world keeps, the last kept box grows to hold the rest
    // (the windows on top come last): none is left out.
    constexpr size_t kLastKept = 4 * kMostWindows;
    // kLastKept is 256, the start of the 65th rectangle, so up to 65 (the view and 64 boxes) pass
    // untouched. With 70 rectangles, the last six are merged into one box and the list is cut back
    // to 64 before that box is added again.
    if (m_Cover.size() > kLastKept + 4) {
        RECT last{m_Cover[kLastKept], m_Cover[kLastKept + 1], m_Cover[kLastKept + 2], m_Cover[kLastKept + 3]};
        for (size_t at = kLastKept + 4; at + 4 <= m_Cover.size(); at += 4)
            KWndWindow::GrowBox({m_Cover[at], m_Cover[at + 1], m_Cover[at + 2], m_Cover[at + 3]}, &last);
        m_Cover.resize(kLastKept);
        KWndWindow::AppendCover(last, &m_Cover);
    }
    // The count leaves out the leading view rectangle: 12 values are three rectangles, passed as
    // 2, and a view with nothing over it gives 0.
    CoreScene::ScreenCover(App().Core(), m_Cover.data(), static_cast<int>(m_Cover.size() / 4) - 1);
}

// Works in two passes: the first rebuilds the kept list when it is out of date, the second replays
// it into m_Cover. Pieces keep the paint order where fixed windows and windows asked each frame
// are mixed. For fixed A and B, asked C and fixed D, with one rectangle per fixed window, the
// pieces are a run ending at 8, C, and a run ending at 12.
void KUiGameSpace::AddWindowsCover() {
    // What the shown top-level windows draw (a see-through window only its
    // parts), in the order they are painted: made again only when something
    // it is made from changed; a window whose cover follows its own state
    // is asked every frame.
    KeptCover& kept = m_KeptCover;
    const iRepresentShell* shell = UiRepresent();
    // The valid flag forces the first build, since the initial generation of 0 and null shell
    // could match the current values by chance.
    if (!kept.valid || kept.generation != KWndWindow::CoverGeneration() || kept.shell != shell) {
        kept.valid = true;
        kept.generation = KWndWindow::CoverGeneration();
        kept.shell = shell;
        kept.rects.clear();
        kept.pieces.clear();
        std::vector<int32_t> one;
        for (unsigned layer = 0; layer < WND_ROOT_LAYER_COUNT; ++layer) {
            const KWndWindow* head = WndRoot_GetLayerHead(layer);
            // The walk starts after the layer's head, so the head's own cover is not collected.
            for (const KWndWindow* w = head ? head->GetNextWnd() : nullptr; w; w = w->GetNextWnd()) {
                if (!w->IsVisible()) continue;
                if (w->CoverAskedEachFrame()) {
                    // The raw pointer is kept between paints and its visibility is not tested
                    // again on replay. Hiding or destroying such a window must therefore change
                    // CoverGeneration before the next paint.
                    kept.pieces.push_back({w, 0});
                    continue;
                }
                one.clear();
                w->GetCover(&one);
                if (one.empty()) continue;
                // A new run is opened only at the start or after a window asked each frame;
                // neighbouring fixed windows extend the run already open.
                if (kept.pieces.empty() || kept.pieces.back().window) kept.pieces.push_back({nullptr, 0});
                kept.rects.insert(kept.rects.end(), one.begin(), one.end());
                kept.pieces.back().end = kept.rects.size();
            }
        }
    }
    // Start of the next run in kept.rects. It moves on only after a run, because the end of an
    // asked window's piece is a plain 0.
    size_t from = 0;
    for (const KeptCover::Piece& piece : kept.pieces) {
        if (piece.window) {
            piece.window->GetCover(&m_Cover);
            continue;
        }
        m_Cover.insert(m_Cover.end(), kept.rects.begin() + static_cast<ptrdiff_t>(from),
                       kept.rects.begin() + static_cast<ptrdiff_t>(piece.end));
        from = piece.end;
    }
}

void KUiGameSpace::PaintWindow() {
    if (App().HasCore()) HandScreenCover();
    App().Core().DrawScene();
}

// A case that returns has used up the message; one that breaks passes it on to ProcessMouseInput
// as well. The wheel does both, turning the character and still forwarding the message, and a menu
// selection that matches no branch is forwarded too.
int KUiGameSpace::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    const int x = PosX(nParam), y = PosY(nParam);
    switch (uMsg) {
        case WM_MOUSEMOVE:
        case WM_MOUSEHOVER:
            OnMouseMove(uParam, x, y);
            return 0;
        case WM_LBUTTONDOWN:
            if (RunPressHotKey(kButtonLeft, uParam, x, y)) return 0;
            break;
        case WM_RBUTTONDOWN:
            if (RunPressHotKey(kButtonRight, uParam, x, y)) return 0;
            break;
        case WM_LBUTTONDBLCLK:
            if (RunPressHotKey(kButtonLeftDouble, uParam, x, y)) return 0;
            break;
        case WM_RBUTTONDBLCLK:
            if (RunPressHotKey(kButtonRightDouble, uParam, x, y)) return 0;
            break;
        case WM_MOUSEWHEEL: {
            // Dividing by -120 flips the sign: a delta of 120 gives -1 and TurnCharacter(1), while
            // -120 gives 1 and TurnCharacter(0). A delta smaller than 120 rounds to 0 and turns
            // nothing, and a larger one still turns once.
            const int notches = static_cast<int16_t>((static_cast<uint32_t>(uParam) >> 16) & 0xFFFF) / -120;
            if (App().HasCore() && notches > 0) App().Core().TurnCharacter(0);
            else if (App().HasCore() && notches < 0) App().Core().TurnCharacter(1);
            break;
        }
        case WND_NOTIFY_MENU_SELECT:
            if (WndFromParam(uParam) == this) {
                const int menu = static_cast<int>((static_cast<uint32_t>(nParam) >> 16) & 0xFFFF);
                // The entry is read as signed so that a low word of 0xFFFF becomes -1 and fails
                // the entry >= 0 tests.
                const int entry = static_cast<int16_t>(static_cast<uint32_t>(nParam) & 0xFFFF);
                if (entry >= 0 && menu == GAMESPACE_MENU_PLAYER) {
                    OnPlayerMenuCommand(&m_MenuTarget, entry);
                    return 0;
                }
                if (entry >= 0 && menu == GAMESPACE_MENU_EMOTE) {
                    // szName can be passed as a plain string here because PopupEmoteMenu stores it
                    // with a terminator.
                    SayEmote(m_MenuTarget.szName, "", entry);
                    return 0;
                }
            }
            break;
        default: break;
    }
    App().Core().ProcessMouseInput(uMsg, uParam, nParam);
    return 0;
}

// Dragging with the left button, or free-hand run, suspends auto-play and walks towards the
// cursor. A move with neither button resumes it, and a right-button drag leaves the suspension as
// it was. The cursor is refreshed in every case.
void KUiGameSpace::OnMouseMove(WPARAM flags, int x, int y) {
    if (UiScript_GetFreeHandRun() || (flags & MK_LBUTTON)) {
        if (App().HasCore()) {
            App().Core().SetAutoAiOption(kAutoAiSuspend, 0, 1);
            App().Core().MoveTo(x, y, 0);
        }
    } else if (flags & MK_RBUTTON) {
        // Button 0 differs from the four press codes, which gives the right-button drag a shortcut
        // of its own. The control modifier is passed whether or not the key is down.
        Shortcut_ExecuteWithArgs(0, kModControl, x, y);
    } else if (App().HasCore()) {
        App().Core().SetAutoAiOption(kAutoAiSuspend, 0, 0);
    }
    UpdateCursor(x, y, (flags & MK_CONTROL) != 0);
}

// Shift and control come from the message's flags. Those flags have no bit for alt, so it is asked
// of the system; shift with alt gives 1 | 4 = 5.
bool KUiGameSpace::RunPressHotKey(int button, WPARAM flags, int x, int y) {
    int modifiers = 0;
    if (flags & MK_SHIFT) modifiers |= kModShift;
    if (flags & MK_CONTROL) modifiers |= kModControl;
    if (UiSystem()->KeyModifiers() & kModAlt) modifiers |= kModAlt;
    return Shortcut_ExecuteWithArgs(button, modifiers, x, y) != 0;
}

// The first match decides: an NPC under the cursor hides an object there, and the free-hand arrow
// shows only over neither. Without a shell the shape is left alone.
void KUiGameSpace::UpdateCursor(int x, int y, bool control) {
    iCoreShell* shell = App().CoreOrNull();
    if (!shell) return;
    KUiPlayerRef npc{};
    int kind = -1;
    if (shell->FindNpcAtPoint(x, y, kCursorSearchMode, 1, &npc, &kind, 1)) {
        // The order of these tests is the priority: talk wins over attack, and attack over the
        // stall shape, which also needs control held.
        if (kind == 3) WndRoot_SetCursorShape(CURSOR_TALK);
        else if (shell->GetNpcRelation(npc.nIndex, 8)) WndRoot_SetCursorShape(CURSOR_ATTACK);
        else if (control && CoreQuery::IsState1(*shell, npc.nIndex, -1)) WndRoot_SetCursorShape(CURSOR_STALL);
        else WndRoot_SetCursorShape(CURSOR_NORMAL);
        return;
    }
    int index = 0;
    // Reset so that a value left by the NPC search cannot pass for an object kind.
    kind = -1;
    if (shell->FindObjectAtPoint(x, y, 1, &index, &kind)) {
        switch (kind) {
            case 0:
            case 2: WndRoot_SetCursorShape(CURSOR_TALK); break;
            case 3:
            case 4: WndRoot_SetCursorShape(CURSOR_PICK); break;
            case 10: WndRoot_SetCursorShape(CURSOR_PROP); break;
            // An object of another kind keeps whatever shape the cursor already had.
            default: break;
        }
        return;
    }
    if (UiScript_GetFreeHandRun()) {
        // Values 0 to 63 map to the eight arrows: 20 / 8 = 2 picks shape 25. The range check sends
        // 64 and above to the normal cursor instead of reading past the table.
        const int eighth = CoreQuery::PlayerNpcField96(*shell, 0, 0) / 8;
        WndRoot_SetCursorShape(eighth >= 0 && eighth < 8 ? kRunArrows[eighth] : CURSOR_NORMAL);
        return;
    }
    WndRoot_SetCursorShape(CURSOR_NORMAL);
}

void KUiGameSpace::OnCoreNotify(int kind, intptr_t value) {
    // The screen size is known by the time the world is entered (the window
    // is made the background before it is set).
    FitToScreen();
    if (kind == 0) UiCall<UIOP(KUiMiniMap, SetScene)>(value);
}

// Copies the texts into the menu record, so the caller's strings need to live only until this
// returns. The choice arrives later through WndProc, with menuId in the high word.
bool KUiGameSpace::ShowMenu(int menuId, int x, int y, int flag,
                            const std::vector<std::pair<int, const char*>>& entries) {
    if (entries.empty()) return false;
    KPopupMenuData* menu = PopupMenu_NewData(static_cast<int>(entries.size()));
    if (!menu) return false;
    // The record is not released in this function; the flag is set before the record goes to
    // PopupMenu_Popup.
    menu->uFlags = static_cast<uint16_t>((menu->uFlags & ~PM_F_IMAGE_BORDER) | PM_F_FREE_RECORD);
    KPopupMenuItem* items = menu->Items();
    int count = 0;
    for (const auto& [id, text] : entries) {
        KPopupMenuItem& item = items[count++];
        const char* source = text ? text : "";
        // Cut to the item's text buffer without splitting a double-byte character.
        const int length = TSplitString(source, static_cast<int>(sizeof(item.szText)) - 1, 1);
        // A negative length is clamped to 0, as it would otherwise turn into a huge size_t in the
        // copy.
        std::memcpy(item.szText, source, static_cast<size_t>(std::max(length, 0)));
        item.szText[std::max(length, 0)] = '\0';
        item.nTextLen = std::max(length, 0);
        item.nItemId = static_cast<int16_t>(id);
    }
    menu->nItemCount = static_cast<int16_t>(count);
    // Clamped before narrowing, because a plain cast would wrap: 70000 would become 4464.
    menu->nX = static_cast<int16_t>(std::clamp(x, -WND_MAX_SIDE, WND_MAX_SIDE));
    menu->nY = static_cast<int16_t>(std::clamp(y, -WND_MAX_SIDE, WND_MAX_SIDE));
    // The flag is inverted on the way: 0 is passed on as 1, and any other value as 0.
    PopupMenu_Popup(menu, this, menuId, flag ? 0 : 1);
    return true;
}

// ---------------------------------------------------------------- registry

namespace {

// The operations the client callback and the script functions ask of the
// world view; the menus open at the cursor.
struct KCursorPos {
    int x = 0, y = 0;
};
KCursorPos CursorPos() {
    KCursorPos at;
    WndRoot_GetCursorPos(&at.x, &at.y);
    return at;
}

}  // namespace

// Each operation returns 1 whatever happened, so a caller cannot tell from the result whether a
// menu opened or a command ran.
const KUiOperationTable KUiGameSpace::kOperations = {
    UiOpEntry<UIOP(KUiGameSpace, SetAsBackground)>(
     []() {
         KUiGameSpace::Instance().SetAsBackground();
         return 1;
     }),
    // (kind, value)
    UiOpEntry<UIOP(KUiGameSpace, OnSceneState)>(
     [](int kind, int value) {
         KUiGameSpace::Instance().OnCoreNotify(kind, value);
         return 1;
     }),
    UiOpEntry<UIOP(KUiGameSpace, PopupPlayerMenu)>(
     [](const KUiPlayerRef* player) {
         const KCursorPos at = CursorPos();
         KUiGameSpace::Instance().PopupPlayerMenu(player, at.x, at.y, 0);
         return 1;
     }),
    UiOpEntry<UIOP(KUiGameSpace, PopupEmoteMenu)>(
     [](const KUiPlayerRef* player) {
         const KCursorPos at = CursorPos();
         if (!player) return 1;
         // One byte longer than szName, so the copy ends in a zero even when the name fills its
         // whole field.
         char name[sizeof(player->szName) + 1] = {};
         std::memcpy(name, player->szName, sizeof(player->szName));
         KUiGameSpace::Instance().PopupEmoteMenu(name, at.x, at.y, 0);
         return 1;
     }),
    // (entry id, KUiPlayerRef*)
    UiOpEntry<UIOP(KUiGameSpace, OnPlayerMenuCommand)>(
     [](int entry, const KUiPlayerRef* player) {
         // The operation takes the entry before the player, the reverse of the method's own order.
         KUiGameSpace::Instance().OnPlayerMenuCommand(player, entry);
         return 1;
     }),
    // (texts {target, channel name}, emote index)
    UiOpEntry<UIOP(KUiGameSpace, SayEmote)>(
     [](const KUiTextArgs* texts, int emote) {
         if (texts) KUiGameSpace::Instance().SayEmote(texts->a[0], texts->a[1], emote);
         return 1;
     }),
};

// One instance for the whole run, the root's background window.
UI_DEFINE_WINDOW_OPS(KUiGameSpace) {
    return UiResidentWindowOps(KUiGameSpace::kOperations, [] { return KUiGameSpace::Instance().IsVisible() != 0; });
}

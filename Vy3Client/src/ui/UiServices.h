// What the window toolkit needs from the rest of the program, gathered in
// one place so that the toolkit stands on its own: the presentation shell,
// the tip window and the popup menu, the objects of object cells, the hot keys, the interface sounds, the
// class scripts and the operating-system services behind the root (cursor,
// mouse capture, clipboard, caret, key state, clock).  The application fills
// g_UiServices at start-up and clears what it takes back at exit; every
// caller tests a hook for null before using it.  The table stays the
// toolkit's own rather than the program context's: the toolkit sits below
// the context and may not reach it, and this is where it learns of its host.
#pragma once

#include <cstdint>
#include <string>

#include "platform/TextEncoding.h"
#include "platform/Win32Defs.h"

class iRepresentShell;
class KWndWindow;
struct KUiCursorImage;
struct KWndObjectCell;

// The tip window (the mouse-over text box) as the toolkit uses it.
class KUiTipHost {
public:
    virtual ~KUiTipHost() = default;
    // Hides the tip and forgets its owner.
    virtual void Cancel() = 0;
    // The window is being destroyed: forget it when it owns the tip.
    virtual void OnWindowGone(KWndWindow* window) = 0;
    // Whether the tip shows (or waits to show) for this owner.
    virtual bool IsOwner(KWndWindow* window) = 0;
    // Shows a one-text tip for the owner near the mouse position.
    virtual void ShowText(KWndWindow* owner, int x, int y, const char* text, int length, uint32_t color) = 0;
    // The per-frame step, run by the root's paint.
    virtual void Step() = 0;
};

// The popup menu as the root uses it.
class KUiPopupHost {
public:
    virtual ~KUiPopupHost() = default;
    // Non-zero when the menu took the message.
    virtual int HandleInput(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void Paint() = 0;
    // The window is being destroyed: forget it as the menu's owner.
    virtual void OnOwnerGone(KWndWindow* window) = 0;
};

// How an object cell asks for its icon: not at all, drawn from the object's
// index alone with its corner at the rectangle's (skills and other icons),
// or as an item with its drawing options.
struct KUiIconStyle {
    enum Mode { NONE, PLAIN, ITEM } mode = NONE;
    // Read for ITEM only.
    struct ItemOptions {
        int32_t centred = 0;        // centred in the rectangle, with the new-item box
        int32_t showKindCount = 0;  // the number of such items in the bags
        int32_t showStack = 0;      // the stack count
        int32_t coolDown = 0;       // the overlay of a running cool-down
        int32_t big = 0;            // the big picture
        int32_t female = 0;         // the female picture of a big one
        int32_t alpha = -1;         // -1: the image's own
    } item;
};

// What the object box and the object matrix ask of the game about the
// objects they show.  Without a source (the bare toolkit, before start-up)
// objects have no state and no icon, and hovering one only hides the tip.
class KUiObjectSource {
public:
    virtual ~KUiObjectSource() = default;
    // The object's state bits in its container (object.nPlace): usable 1,
    // not usable 2, special 4, quality 8 | 16 | 32.
    virtual int State(const KWndObjectCell& object) = 0;
    // The colour of an item's quality frame.
    virtual uint32_t QualityColor(const KWndObjectCell& object) = 0;
    // Draws the object's icon in the rectangle in the style given.
    virtual void DrawIcon(int kind, int index, int x, int y, int width, int height, const KUiIconStyle& style) = 0;
    // Field `field` of an item for sorting: 0 genre, 1 detail, 2 particular,
    // 3 level.
    virtual int SortField(const KWndObjectCell& object, int field) = 0;
    // Asks for an item to move to another cell of its container.
    virtual void MoveItem(const KWndObjectCell& from, const KWndObjectCell& to) = 0;
    // True while the client has no character in the world.
    virtual bool HasNoCharacter() = 0;
    // Shows the description of the object as the window's tip (parameter:
    // the tip owner's key; backgroundFrame: the tip's background frame).
    virtual void ShowTip(KWndWindow* window, int parameter, int kind, int index, int place, int x, int y,
                         int backgroundFrame) = 0;
};

// The operating-system services of the toolkit.
class KUiSystem {
public:
    virtual ~KUiSystem() = default;
    // Milliseconds of a monotonic clock (wraps after 49 days).
    virtual uint32_t TickCount() = 0;
    virtual void ShowCursor(bool show) = 0;
    // The shape of the system cursor: an image, or the arrow.  A null image
    // with arrow false clears the cursor.  An animated image shows the frame
    // of the step given (its sequence's entry).
    virtual void SetCursor(const KUiCursorImage* image, bool arrow, size_t step = 0) = 0;
    // Moves the system cursor (client coordinates).
    virtual void SetCursorPos(int x, int y) = 0;
    // Captures or releases the system mouse for the main window.
    virtual void CaptureMouse(bool capture) = 0;
    // Gives the main window the system keyboard focus.
    virtual void TakeKeyboardFocus() = 0;
    // Whether the message being handled came from another thread or process.
    virtual bool IsForeignMessage() = 0;
    // Whether a button message at (x, y) agrees with the system's position of
    // the current message; a message that does not is stale.
    virtual bool MessagePosMatches(int x, int y) = 0;
    // Shift 1, Control 2, Alt 4.
    virtual int KeyModifiers() = 0;
    // The clipboard's text in the game's code page; false when none.
    virtual bool GetClipboardText(std::string& out) = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual void EmptyClipboard() = 0;
    // The system caret (client coordinates).
    virtual void SetCaretPos(int x, int y) = 0;
    // The code page of the characters typed into the interface.
    virtual plat::CodePage TextCodePage() = 0;
};

// The request record of a class-script call: the class script
// "\script\ui\class\<class>.lua" runs the named function with a and b.
#pragma pack(push, 1)
struct KClassScriptRequest {
    char className[32];
    char function[32];
    int32_t a;
    int32_t b;
};
#pragma pack(pop)
static_assert(sizeof(KClassScriptRequest) == 72);

struct KUiServices {
    iRepresentShell* represent = nullptr;
    KUiTipHost* tip = nullptr;
    KUiPopupHost* popup = nullptr;
    // The game's answers about objects in object boxes and matrices.
    KUiObjectSource* objects = nullptr;
    // Never null: the default system services until the application or a
    // test sets its own.
    KUiSystem* system = nullptr;
    // Runs the hot-key command bound to (key, modifiers) with the hot-key
    // context saved and restored; non-zero when a command ran.
    int (*executeHotKey)(UINT key, int modifiers) = nullptr;
    // Sets the cursor shape of the current interface mode again.
    void (*updateCursorForMode)() = nullptr;
    // Plays interface sound n.
    void (*playUiSound)(int index) = nullptr;
    // Hands a class-script request to the world library; its answer.
    int (*callClassScript)(const KClassScriptRequest& request) = nullptr;
    // The application timer in milliseconds (frame times, hot-key guard);
    // null: the system clock.
    uint32_t (*appElapsedTime)() = nullptr;
};

extern KUiServices g_UiServices;

// The default system services (platform layer where it has the call, an
// in-process clipboard, no cursor shapes).
KUiSystem* UiDefaultSystem();
// g_UiServices.system, or the default when it was cleared.
KUiSystem* UiSystem();
// The presentation shell, or null.
inline iRepresentShell* UiRepresent() { return g_UiServices.represent; }
// The application timer (or the system clock).
uint32_t UiElapsedTime();

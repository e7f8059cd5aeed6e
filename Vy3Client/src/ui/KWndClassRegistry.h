// Window classes by name, so that a container can build child windows whose
// class it does not know (the tool bar's "ClassType" key), and the placement
// of popups next to the cursor or a point so that they stay on the screen.
#pragma once

class KWndWindow;

using WndClassCreator = KWndWindow* (*)();

struct TWndClassInfo {
    char szClassName[32];      // NUL-terminated
    WndClassCreator pCreator;  // null: the class cannot be created
};

class KWndClassRegistry {
public:
    static constexpr int MAX_ENTRIES = 100;
    static constexpr int MAX_USED = 99;

    // Appends a copy of the entry; 0 when the name is registered already or
    // 99 classes are; otherwise the new count (the class's 1-based number).
    int RegisterWindowClass(const TWndClassInfo& info);
    // The first entry of exactly that name (case-sensitive), or null.
    const TWndClassInfo* FindWindowClass(const char* name) const;
    // A new window of the class (owned by the caller), or null.
    KWndWindow* CreateWindowByClass(const char* name) const;
    int GetCount() const { return m_nCount; }
    // Forgets every class (tests only).
    void ClearForTests() { m_nCount = 0; }

private:
    TWndClassInfo m_Entries[MAX_ENTRIES] = {};
    int m_nCount = 0;
};

KWndClassRegistry& GetWindowClassRegistry();

// Moves the popup's top-left corner (x, y) so that a popup of the given size
// lies on the screen.  atGivenPoint false: the point is the cursor (the
// root's).  A screen size of -1 takes the root's screen size.  keepClearOfChatDock: the 260-pixel
// strip of the docked chat bar is kept clear.
void ClampPopupPosition(int* x, int* y, int width, int height, bool atGivenPoint, bool exactPoint, int screenWidth,
                        int screenHeight, bool keepClearOfChatDock);

// Places a popup of the given size beside a control's screen rectangle
// (left, top inclusive; right, bottom exclusive) instead of over it: centred
// on the control horizontally, above it in the lower half of the screen and
// below it in the upper half, on the other side when the first has no room,
// and within the screen as ClampPopupPosition keeps it.  Only a popup too
// tall for either side may lie over the control.
void PlacePopupBeside(int* x, int* y, int width, int height, int left, int top, int right, int bottom,
                      int screenWidth, int screenHeight, bool keepClearOfChatDock);

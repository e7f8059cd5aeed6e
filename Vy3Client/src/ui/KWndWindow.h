// The window base of the toolkit: one node of the retained window tree that
// the program draws through the presentation shell and feeds with the main
// window's mouse and keyboard messages.  There are no operating-system child
// windows.  A parent does not own its children; destroying a window detaches
// it and makes the root forget it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Win32Defs.h"
#include "represent/iRepresentShell.h"
#include "ui/WndMessage.h"

class IIniFile;

// Flag word bits of the base (the lower 20 bits belong to derived classes).
enum : uint32_t {
    WND_S_VISIBLE = 0x80000000u,
    WND_S_SIZE_WITH_CONTENT = 0x40000000u,  // AutoSize
    WND_S_CLIPPING = 0x20000000u,
    WND_S_MOVEABLE = 0x10000000u,
    WND_S_PENETRATE = 0x08000000u,
    WND_S_DISABLED = 0x04000000u,
    WND_S_TOBEDESTROYED = 0x02000000u,
    WND_S_FOLLOW_MOVE_X = 0x01000000u,
    WND_S_FOLLOW_MOVE_Y = 0x00800000u,
    WND_S_FOLLOW_SIZE_X = 0x00400000u,
    WND_S_FOLLOW_SIZE_Y = 0x00200000u,
    WND_S_DUMMY = 0x00100000u,
};

class KWndWindow {
public:
    KWndWindow();
    virtual ~KWndWindow();
    KWndWindow(const KWndWindow&) = delete;
    KWndWindow& operator=(const KWndWindow&) = delete;

    // --- virtual operations, in slot order ---------------------------------
    virtual void UpdateData() {}
    // Reads the layout keys of the section; 0 when the ini file or the
    // section name is missing.
    virtual int Init(IIniFile* ini, const char* section);
    // Non-zero when the message was taken.
    virtual int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam);
    // Hit test in screen coordinates.
    virtual int PtInWindow(int x, int y, int includePenetrating);
    virtual void PaintWindow();
    virtual void SetSize(int width, int height);
    virtual void Resize(int width, int height);
    virtual void Show();
    virtual void Hide();
    virtual void Enable(int enable);
    // Inserts the child at the head of the child chain (drawn first).
    virtual void AddChild(KWndWindow* child);
    virtual void NotifyLayoutChanged();
    // Deepest enabled descendant under the point.
    virtual KWndWindow* TopChildFromPoint(int x, int y);
    virtual void Pulse() {}
    // Paint keeping: writes to *out all that this window's own PaintWindow
    // draws from besides its place, size, clip and flags (which the base
    // compares itself), and answers true, when that paint is a function of
    // them alone and changes nothing.  A window that answers so is not
    // painted again while nothing of its own changed: the presentation
    // repeats what it drew in the last frame (its children, painted after
    // it, decide for themselves; see InvalidatesOnChange).  False (the
    // default): painted every frame.
    virtual bool PaintState(std::string* out) const;
    // Whether every change of what PaintState tells of this window (and of
    // its place, size, clip and flags) reaches Invalidate: its class's
    // setters and message handling see to it.  A window whose children all
    // answer so, and are all kept, repeats their paint at once while none of
    // them reported a change, without visiting them.  False (the default
    // for derived classes): the window is asked every frame.
    virtual bool InvalidatesOnChange() const { return typeid(*this) == typeid(KWndWindow); }
    // Where this window hides what lies under it, appended to *out as
    // rectangles of the screen (left, top, right, bottom each): by default
    // one box holding all it draws with its shown children (GrowCover of
    // itself).  A window the world shows through where it draws nothing (a
    // strip of icons, a grid of states) gives only what it draws.
    // The cover is kept between frames while CoverGeneration stays: a class
    // that gives a cover made from more than what reaches CoverChanged
    // answers CoverAskedEachFrame.
    virtual void GetCover(std::vector<int32_t>* out) const;
    // Whether GetCover of this top-level window is asked every frame rather
    // than kept: its cover follows its own state (which cells hold
    // something, what flies), not only its windows' places and pictures.
    virtual bool CoverAskedEachFrame() const { return false; }
    // The screen box of what this window draws itself, its children aside:
    // by default its rectangle; a window whose picture reaches past its
    // rectangle answers with the box holding both.  Empty (right not past
    // left) when it draws nothing.  Not yet cut by the clip rectangle.
    virtual RECT GetDrawnBox() const;
    // For GetCover: grows *box (empty while its right is not past its left)
    // to hold what `part` draws when it is shown, with its shown children
    // (each one's drawn box, cut to its clip rectangle when it clips);
    // appends a box that is not empty to *out.
    static void GrowCover(const KWndWindow& part, RECT* box);
    static void AppendCover(const RECT& box, std::vector<int32_t>* out);
    // Grows *box (empty while its right is not past its left) to hold the
    // rectangle r, when r is not empty.
    static void GrowBox(const RECT& r, RECT* box);
    // Something a cover is made from changed: a window was shown or hidden,
    // moved, resized, clipped or unclipped, linked, unlinked or destroyed,
    // or a picture or its offset changed (or a picture's size could not be
    // had yet).  A cover kept from an earlier generation is made again.
    static void CoverChanged() { ++s_uCoverGeneration; }
    static uint64_t CoverGeneration() { return s_uCoverGeneration; }

    // --- position and size ---------------------------------------------------
    void SetPosition(int x, int y);
    void GetPosition(int* x, int* y) const;
    void GetSize(int* width, int* height) const;
    void GetAbsolutePos(int* x, int* y) const;
    void MoveBy(int dx, int dy);
    void UpdateAbsolutePos();
    void UpdateClipRect();
    const RECT& GetClipRect() const { return m_ClipRect; }

    // --- tree ----------------------------------------------------------------
    // Appends the child at the end of the child chain (drawn last).
    void AppendChild(KWndWindow* child);
    // Appends the window at the end of this window's sibling chain.
    void AppendSibling(KWndWindow* window);
    void BringToTop();
    void Detach();
    void DetachAllChildren();
    KWndWindow* GetTopLevel();
    KWndWindow* GetParent() const { return m_pParentWnd; }
    KWndWindow* GetFirstChild() const { return m_pFirstChild; }
    KWndWindow* GetNextWnd() const { return m_pNextWnd; }
    KWndWindow* GetPrevWnd() const { return m_pPreviousWnd; }
    // Whether the window is this one or one of its descendants.
    bool IsSelfOrDescendant(const KWndWindow* window) const;

    // --- flags ---------------------------------------------------------------
    int IsVisible() const { return (m_Style & WND_S_VISIBLE) ? 1 : 0; }
    int IsDisabled() const { return (m_Style & WND_S_DISABLED) ? 1 : 0; }
    uint32_t GetStyle() const { return m_Style; }
    void MarkForDeletion() { m_Style |= WND_S_TOBEDESTROYED; }
    bool IsMarkedForDeletion() const { return (m_Style & WND_S_TOBEDESTROYED) != 0; }
    void SetAutoSize(bool on) { SetFlag(WND_S_SIZE_WITH_CONTENT, on); }
    void SetClipping(bool on) { SetFlag(WND_S_CLIPPING, on); }
    void SetDummy(bool on) { SetFlag(WND_S_DUMMY, on); }
    void SetPenetrate(bool on) { SetFlag(WND_S_PENETRATE, on); }
    void SetMoveable(bool on) { SetFlag(WND_S_MOVEABLE, on); }

    // --- misc ----------------------------------------------------------------
    void CopyTo(KWndWindow* other) const;
    void GetChildrenBounds(RECT& rect) const;
    void StepDownToParentTop(int step);
    void StepUpToParentBottom(int step);
    void CenterCursor();
    int SendMsg(uint32_t uMsg, WPARAM uParam, LPARAM nParam);
    // Runs a function of the class script named by ClassName; what the world
    // library answers, 0 when the call is refused.
    int CallClassScript(const char* function, int a, int b);
    const char* GetClassName() const { return m_ClassName.c_str(); }
    // Sets ClassName when it is a plain identifier of at most 31 characters;
    // otherwise clears it.  Returns whether it was taken.
    bool SetClassName(const char* name);
    int GetKeyPending() const { return m_nKeyPending; }
    void SetKeyPending(int pending) { m_nKeyPending = pending; }
    bool IsDragging() const { return m_bMoving != 0; }

    // The painting walk over a sibling chain (children after their parent).
    static void PaintTree(KWndWindow* first);
    // The painting walk over the windows that follow `head` as its siblings
    // (a layer of top-level windows): runs of unchanged ones are repeated at
    // once, as among the children of a window.
    static void PaintLayer(KWndWindow* head);
    // Something this window draws changed: it and the windows above it are
    // painted again, and children repeated at once are visited again.  A
    // class that answers InvalidatesOnChange calls it on every change of its
    // look.
    void Invalidate() {
        KWndWindow* w = this;
        for (; w->m_pParentWnd; w = w->m_pParentWnd) ++w->m_uPaintVersion;
        ++w->m_uPaintVersion;
        // A top-level window: its layer repeats runs of unchanged ones.
        if (w->m_pLayer) ++w->m_pLayer->m_uPaintVersion;
    }
    // Every window is painted again (input, focus, capture: what windows
    // draw from outside themselves).
    static void InvalidateAll() { ++s_uPaintGeneration; }
    // Paint keeping on (the default) or off (every window painted every
    // frame; the pictures are the same).
    static void SetPaintKeeping(bool on) { s_bPaintKeeping = on; }
    // How many windows were repeated from the last frame rather than
    // painted, so far.
    static uint64_t RepeatedCount() { return s_uRepeated; }
    // How many times a window's children were repeated at once, so far.
    static uint64_t ChildrenRepeatedCount() { return s_uChildrenRepeated; }
    // How many times a run of unchanged siblings (or top-level windows)
    // among changing ones was repeated at once, so far.
    static uint64_t RunsRepeatedCount() { return s_uRunsRepeated; }
    // Paints one window and its subtree; false when the window was destroyed
    // meanwhile.
    static bool PaintOne(KWndWindow* window);
    // The frame walk over a sibling chain: deletes marked windows, pulses the
    // visible enabled ones.
    static void WalkFrame(KWndWindow* first);
    // The debug outline and position text of the window.
    void DrawDebugInfo();
    // A unique number of this window object, never reused.
    uint64_t GetSerial() const { return m_uSerial; }
    // Whether a window object with this address and serial still exists.
    static bool IsAlive(const KWndWindow* window, uint64_t serial);
    // How many window objects have been destroyed so far.
    static uint64_t DestroyedCount() { return s_uDestroyed; }

    uint32_t GetFrameTime() const { return m_uFrameTime; }
    uint32_t GetPrevFrameTime() const { return m_uPrevFrameTime; }

protected:
    // What this class's own PaintWindow draws from, without asking whether
    // the object is of a class that draws more (PaintState asks that).  Each
    // toolkit class that paints keeps one; a derived class that draws only
    // what its base draws answers with the base's (WND_PAINTS_AS).
    bool OwnPaintState(std::string* out) const;
    // Adds the bytes of a plain value (a record, an array of numbers) to a
    // paint state.
    template <class T>
        requires std::is_trivially_copyable_v<T>
    static void AddPaintBytes(std::string* out, const T& value) {
        out->append(reinterpret_cast<const char*>(&value), sizeof value);
    }

    // Invalidates the window at the end of the scope when what it paints
    // from (its paint state and flags) changed within it: for handlers that
    // change the look only sometimes, such as the message handling.
    class PaintWatch {
    public:
        explicit PaintWatch(KWndWindow* window);
        ~PaintWatch();
        PaintWatch(const PaintWatch&) = delete;
        PaintWatch& operator=(const PaintWatch&) = delete;

    private:
        KWndWindow* m_pWindow;
        uint64_t m_uSerial;
        uint64_t m_uDestroyed;  // windows destroyed when the watch began
        uint32_t m_Style;
        bool m_bKept;
        std::string m_State;
    };

    void SetFlag(uint32_t bit, bool on) {
        const uint32_t before = m_Style;
        if (on) m_Style |= bit;
        else m_Style &= ~bit;
        if ((before ^ m_Style) & (WND_S_VISIBLE | WND_S_CLIPPING)) CoverChanged();
        Invalidate();
    }
    void BeginDrag(int x, int y);
    void UpdateDrag();
    void EndDrag();

    // Drawing helpers: records in window coordinates, copied before they are
    // changed; 1 when something was handed to the shell.
    int DrawImage(const KDrawImage& image, int clip);
    // DrawImage that keeps in the record the store's id and position of its
    // image which the shell hands back, so that the next draw needs neither
    // the name's hash nor a search.  Whoever changes the record's name sets
    // nameId to 0 (and pos to -1).
    int DrawImageKeeping(KDrawImage& image, int clip);
    int DrawImagePart(const KDrawImagePart& part, int clip);
    int DrawFrameRect(const KDrawFrameRect& rect, int clip);
    int FillAlphaRect(const KDrawAlphaRect& rect, int clip);
    // Encoded text in a box at (x, y) of the window; *lines gets the line
    // count when given.
    int DrawRichText(int font, int x, int y, const char* text, int length, int lineWidth, uint32_t color,
                     uint32_t borderColor, int skipLines, int maxLines, int* lines, int clip);
    // Each line centred on the window; color and borderColor (0x00RRGGBB) are
    // the text's own until its colour codes say otherwise.
    void DrawCenteredLines(int font, int x, int y, const char* text, int length, int widthInChars, int* lines,
                           uint32_t color = 0xFFFFFF, uint32_t borderColor = 0);

    // The style and the links first: a walk over the tree reads them of
    // every window, shown or not, in the window's first cache line.
    uint32_t m_Style;
    KWndWindow* m_pPreviousWnd;
    KWndWindow* m_pNextWnd;
    KWndWindow* m_pFirstChild;
    KWndWindow* m_pParentWnd;
    // A window without a parent that was appended as a sibling of another:
    // the first window of that chain (the head of its layer), which its
    // changes reach as its parent's would.  Null otherwise.
    KWndWindow* m_pLayer = nullptr;
    int m_nLeft, m_nTop;
    int m_Width, m_Height;
    int m_nAbsoluteLeft, m_nAbsoluteTop;
    int m_bMoving;
    int m_nLastMouseHoldPosX, m_nLastMouseHoldPosY;
    uint32_t m_uFrameTime;
    uint32_t m_uPrevFrameTime;
    RECT m_ClipRect;  // screen rectangle cut by the parent's
    int m_nKeyPending;
    // Names the class script; a plain identifier of at most 31 characters so
    // that it fits the 32-byte field of the script request.
    std::string m_ClassName;
    static constexpr size_t kClassNameSize = 32;

private:
    void PaintOutline();
    // Paints the chain, each window followed by its subtree; false when a
    // window was destroyed meanwhile.
    // quiet (when given) is cleared unless each window of the chain and of
    // the subtrees under them was kept and answers InvalidatesOnChange.
    // The children of `parent` (null for the windows of a layer) repeat
    // runs of such windows at once.
    static bool PaintChain(KWndWindow* first, KWndWindow* parent, bool* quiet);
    static bool PaintKept(KWndWindow* w, bool* quiet);
    // Whether the window's own paint would draw what it drew when its calls
    // were kept; its paint state is left in s_State and *stateKept says so
    // (a window that answers InvalidatesOnChange is not asked its state).
    bool KeptStillHolds(iRepresentShell* shell, bool* stateKept) const;
    // What the last paint of this window itself (not its children) drew:
    // the presentation's calls [from, to) of its frame `frame`, and what
    // they were drawn from (its paint state: stateSize bytes at stateAt of
    // that frame's states).
    struct KeptPaint {
        const iRepresentShell* shell = nullptr;
        uint32_t frame = 0;
        int from = 0, to = 0;
        uint32_t version = 0, generation = 0;
        int left = 0, top = 0, width = 0, height = 0;
        RECT clip{0, 0, 0, 0};
        uint32_t style = 0;
        size_t stateAt = 0, stateSize = 0;
        // Whether the paint state is among the frame's states: not when the
        // window answers InvalidatesOnChange (its paint version tells it all).
        bool stateKept = false;
        // InvalidatesOnChange when it was painted (an answer that changes
        // comes with a change of the paint version).
        bool tells = false;
        bool valid = false;
    };
    KeptPaint m_KeptPaint;
    // What the last paint of this window's children (with their subtrees)
    // drew, when it can be repeated as a whole: the calls [from, to) of
    // frame `frame`, drawn by `windows` windows, while this window's paint
    // version was `version`.
    // What was kept inside it (the paints of those windows, and what they
    // kept of their children and runs) was kept in frame `firstFrame`, when
    // the calls were [firstFrom, firstFrom + to - from) of that frame.
    struct KeptChildren {
        const iRepresentShell* shell = nullptr;
        uint32_t frame = 0;
        int from = 0, to = 0;
        uint32_t version = 0, generation = 0;
        uint64_t windows = 0;
        uint32_t firstFrame = 0;
        int firstFrom = 0;
        bool valid = false;
    };
    KeptChildren m_KeptChildren;
    // Kept on the first window of a run of siblings that each answer
    // InvalidatesOnChange and were kept with all their subtrees: what the
    // run drew (as KeptChildren), while their parent's paint version was
    // `version`, and the window after the run (null: the end of the chain).
    struct KeptRun : KeptChildren {
        const KWndWindow* parent = nullptr;
        KWndWindow* after = nullptr;
    };
    KeptRun m_KeptRun;
    // The paint states of the windows kept in a frame, one after another in
    // the order they were painted (the next frame reads them in that order).
    struct FrameStates {
        const iRepresentShell* shell = nullptr;
        uint32_t frame = 0;
        std::string bytes;
    };
    // [0]: the frame being painted; [1]: the one before it.
    static FrameStates s_FrameStates[2];
    // Blocks of calls repeated at once (a window's children, a run) that
    // were given up in the frame being painted: what was kept inside one in
    // its first frame stands where the block stood in the last frame, and
    // is followed there when its window is visited.
    struct Moved {
        const iRepresentShell* shell;
        uint32_t firstFrame;
        int firstFrom, firstTo;
        uint32_t frame;
        int from;
    };
    static std::vector<Moved> s_Moved;
    static inline uint32_t s_uMovedFrame = 0;
    // Notes the block given up in frame `now`.
    static void NoteMoved(const KeptChildren& block, uint32_t now);
    // Moves the calls [from, to) of frame `frame` where they stand now when
    // a block holding them was given up in frame `now`; true when moved.
    static bool FollowMoved(const iRepresentShell* shell, uint32_t now, uint32_t& frame, int& from, int& to);
    static std::string s_State;
    // Keeps s_State as the window's paint state of the frame being painted.
    void KeepState(KeptPaint& k);
    uint32_t m_uPaintVersion = 0;
    static inline uint32_t s_uPaintGeneration = 0;
    static inline bool s_bPaintKeeping = true;
    static inline uint64_t s_uRepeated = 0;
    static inline uint64_t s_uPainted = 0;
    static inline uint64_t s_uChildrenRepeated = 0;
    static inline uint64_t s_uRunsRepeated = 0;
    // DrawImagePart, giving the record as handed to the shell (with what it
    // wrote back) in *sent when something was drawn.
    int DrawImagePart(const KDrawImagePart& part, int clip, KDrawImagePart* sent);
    uint64_t m_uSerial;
    static inline uint64_t s_uDestroyed = 0;
    static inline uint64_t s_uCoverGeneration = 0;
};

// Declares PaintState of class W, whose look is what its base `Base`
// paints: neither W nor a class between them overrides PaintWindow (checked
// when compiled), and an object of a class derived from W is painted every
// frame unless that class says otherwise.
#define WND_PAINTS_AS(W, Base)                                                                     \
    bool PaintState(std::string* out) const override {                                             \
        static_assert(std::is_same_v<decltype(&W::PaintWindow), void (Base::*)()>,                 \
                      #W " paints more than " #Base);                                              \
        return typeid(*this) == typeid(W) && Base::OwnPaintState(out);                             \
    }

// Declares that class W changes its look only through the setters of the
// classes it derives from, each of which tells every change
// (InvalidatesOnChange): W's own code writes none of their fields.  An
// object of a class derived from W is asked every frame unless that class
// says the same.
#define WND_TELLS_CHANGES(W) \
    bool InvalidatesOnChange() const override { return typeid(*this) == typeid(W); }

// A reference to a window that notices the window's destruction.
// The window was alive when the reference was made (or last found alive);
// while no window object has been destroyed since, it still is, and the
// look-up in the table of live windows is skipped.
class KWndRef {
public:
    KWndRef() = default;
    explicit KWndRef(KWndWindow* window)
        : m_p(window), m_serial(window ? window->GetSerial() : 0), m_uSeen(KWndWindow::DestroyedCount()) {}
    KWndWindow* Get() const {
        if (!m_p) return nullptr;
        const uint64_t destroyed = KWndWindow::DestroyedCount();
        if (m_uSeen == destroyed) return m_p;
        if (!KWndWindow::IsAlive(m_p, m_serial)) return nullptr;
        m_uSeen = destroyed;
        return m_p;
    }
    explicit operator bool() const { return Get() != nullptr; }

private:
    KWndWindow* m_p = nullptr;
    uint64_t m_serial = 0;
    mutable uint64_t m_uSeen = 0;  // destroyed count when last known alive
};

// Ranges that layout numbers are kept in (they come from files): sums of
// positions over a deep tree and products of font sizes and text lengths
// cannot overflow.
constexpr int WND_MAX_SIDE = 0x7FFF;
constexpr int WND_MAX_POS = 1 << 20;
constexpr int WND_MAX_FONT = 128;
int WndClampPos(int value);
int WndClampFont(int value, int fallback);

// Colour text of a layout key ("r,g,b" or a colour name) to 0x00RRGGBB; 0
// for an empty text.
uint32_t ParseColorText(const char* text);
// Whether the text is a plain identifier ([A-Za-z_][A-Za-z0-9_]*) shorter
// than the given size.
bool IsPlainIdentifier(const char* text, size_t size);

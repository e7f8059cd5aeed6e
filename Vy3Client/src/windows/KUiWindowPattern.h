// What every game window shares, so that a window is its data plus its own
// handlers:
//
//   - a table of its controls: the scheme section each is laid out from, the
//     member that is the control, and the control's class (for the reader);
//   - a table of its handlers: which toolkit message from which control runs
//     which member function (one taking the message's two parameters, or
//     none);
//   - the singleton behind OpenWindow / GetIfVisible / CloseWindow /
//     LoadScheme, which creates the window on first use, lays it out from its
//     scheme file, puts it on its layer and forgets it when it is destroyed.
//
// A window class declares
//
//     class KUiExample : public KWndWindow, public KUiSingleton<KUiExample> {
//     public:
//         UI_WINDOW_MEMBERS(KUiExample, "Example.ini", 1);  // scheme file, layer
//         int WndProc(uint32_t m, WPARAM w, LPARAM l) override {
//             return RunHandlers(this, kHandlers, m, w, l) ? 1 : KWndWindow::WndProc(m, w, l);
//         }
//         KWndButton m_Close;
//         void OnClose(WPARAM, LPARAM) { CloseWindow(false); }
//     };
//     const KUiControlTable<KUiExample> KUiExample::kControls = {
//         {"BtnClose", UI_MEMBER(KUiExample, m_Close), "KWndButton"}};
//     const KUiHandlerTable<KUiExample> KUiExample::kHandlers = {
//         {UI_MEMBER(KUiExample, m_Close), WND_NOTIFY_CLICK, &KUiExample::OnClose}};
//
// Optional members a window may declare:
//   - `void OnOpened()`: after every OpenWindow;
//   - `void OnClosing(bool destroy)`: before CloseWindow hides it;
//   - `void OnSchemeLoaded(IIniFile& ini)`: after its layout was read from
//     its scheme file (window-specific keys), while the file is open;
//   - `static constexpr const char* kMainSection`: the window's own section
//     of its scheme file when it is not "Main";
//   - `static const KUiOperationTable kOperations`: the operations of the
//     operation list it answers;
//   - `static int OpenWith(A, B)`: how the registry opens it, with the
//     parameter types of its line of the window list (UiNone ones left out:
//     `OpenWith(A)`, or `OpenWith()` for a window whose opening does more
//     than OpenWindow); without it the registry opens it with OpenWindow.
//   - `WND_PAINTS_AS(W, Base)` (ui/KWndWindow.h): the window draws only
//     what its toolkit base draws, so it is repeated from the last frame
//     while that and its controls are unchanged.  A window that draws more
//     in its own PaintWindow declares a PaintState that tells everything
//     that drawing depends on, or none (painted every frame).
//   - `WND_TELLS_CHANGES(W)` (ui/KWndWindow.h): besides, the window changes
//     its look only through its toolkit base's setters (which tell the
//     change), so that its parent repeats it, with its unchanged siblings,
//     without visiting it.
// A window registers with the program through its line in the window list
// (services/UiWindowList.inc) and UI_DEFINE_WINDOW(W) in its source file.
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"
#include "ui/KWndWindow.h"
#include "ui/WndMessage.h"

// What every window on the pattern declares: its scheme file (in the scheme
// folder), its layer of the window tree, and its two tables.
#define UI_WINDOW_MEMBERS(W, schemeFile, layer)            \
    static constexpr const char* kSchemeFile = schemeFile; \
    static constexpr unsigned kLayer = layer;              \
    static const KUiControlTable<W> kControls;             \
    static const KUiHandlerTable<W> kHandlers

// The member of a window that is a control, as a plain function pointer (a
// captureless lambda), so that tables can name members of any control class.
template <class W>
using KUiMemberOf = KWndWindow* (*)(W&);
#define UI_MEMBER(W, member) (+[](W& w) -> KWndWindow* { return &w.member; })

// How a control joins the window tree when the window is created.
enum class KUiAttach { Child, LayoutOnly };
// Whether the scheme must hold the control's section: an optional one is a
// slot the scheme fills as far as it names them (the rest keep their
// defaults).
enum class KUiSection { Required, Optional };

template <class W>
struct KUiControlEntry {
    const char* section;   // the section of the scheme file
    KUiMemberOf<W> member;
    const char* className; // the toolkit class of the member
    // The control it is a child of (null: the window itself).
    KUiMemberOf<W> parent = nullptr;
    // LayoutOnly: laid out, but attached by the window when it needs it.
    KUiAttach attach = KUiAttach::Child;
    KUiSection need = KUiSection::Required;
    // The file of the scheme folder the window lays the control out from
    // itself (OnSchemeLoaded); null: the window's scheme file.
    const char* file = nullptr;
};
template <class W>
using KUiControlTable = std::vector<KUiControlEntry<W>>;

template <class W>
struct KUiHandlerEntry {
    // A handler of the message's parameters, or one that needs none.
    KUiHandlerEntry(KUiMemberOf<W> c, uint32_t m, void (W::*h)(WPARAM, LPARAM))
        : control(c), message(m), handler(h) {}
    KUiHandlerEntry(KUiMemberOf<W> c, uint32_t m, void (W::*h)()) : control(c), message(m), plainHandler(h) {}

    KUiMemberOf<W> control;  // null: the message from any sender
    uint32_t message;
    void (W::*handler)(WPARAM, LPARAM) = nullptr;
    void (W::*plainHandler)() = nullptr;
};
template <class W>
using KUiHandlerTable = std::vector<KUiHandlerEntry<W>>;

// Runs the handler of the table for a toolkit message whose wParam names the
// sending control; true when one ran.
template <class W>
bool RunHandlers(W* window, const KUiHandlerTable<W>& table, uint32_t message, WPARAM wParam, LPARAM lParam) {
    for (const auto& entry : table) {
        if (entry.message != message) continue;
        if (entry.control && WndToParam(entry.control(*window)) != wParam) continue;
        if (entry.handler) (window->*entry.handler)(wParam, lParam);
        else (window->*entry.plainHandler)();
        return true;
    }
    return false;
}

// Appends each control of the table to the window (or to its parent
// control), in table order: the first entry is drawn first.
template <class W>
void AppendControls(W& window, const KUiControlTable<W>& table) {
    for (const auto& entry : table) {
        if (entry.attach != KUiAttach::Child) continue;
        KWndWindow* parent = entry.parent ? entry.parent(window) : &window;
        parent->AppendChild(entry.member(window));
    }
}

// The window a modal box or an entry window answers, held weakly: the answer
// (WND_NOTIFY_RESULT with the opener's parameter) goes to it only while it
// still exists, and at most once.
class KUiAnswerTarget {
public:
    void Set(KWndWindow* window, WPARAM parameter) {
        m_Window = KWndRef(window);
        m_Parameter = parameter;
    }
    void Clear() { m_Window = KWndRef(); }
    bool IsSet() const { return static_cast<bool>(m_Window); }
    // The window that will be answered, while it exists.
    KWndWindow* Window() const { return m_Window.Get(); }
    // Sends the answer and forgets the target; false when it is gone.
    bool Answer(LPARAM value) {
        KWndWindow* window = m_Window.Get();
        m_Window = KWndRef();
        if (!window) return false;
        window->WndProc(WND_NOTIFY_RESULT, m_Parameter, value);
        return true;
    }

private:
    KWndRef m_Window;
    WPARAM m_Parameter = 0;
};

// The scheme folder of the interface ("\ui\..."), and opening a file of it.
void UiCurrentSchemeFolder(char* out, int size);
// Opens "<folder>\<file>"; null when missing (the caller releases it).
IIniFile* UiOpenSchemeFile(const char* folder, const char* file);

// A section a window's scheme must hold, and the file it must be in (null:
// the window's own scheme file).
struct KUiSchemeSection {
    const char* section;
    const char* file;
};
// Whether the window's scheme file `file` (open as `scheme`, null when
// missing) is there and it and the other files named hold every section of
// the list.  What is missing is logged, naming the file and the section: a
// window is never laid out from part of its scheme.
bool UiSchemeIsWhole(const char* folder, const char* file, IIniFile* scheme,
                     const std::vector<KUiSchemeSection>& sections);
// The window toolkit's tests lay windows out from the parts of their schemes
// that a test needs: with this on, a missing section or file leaves the
// window at its defaults instead (the program never turns it on).
void UiAllowPartialSchemes(bool allow);
bool UiPartialSchemesAllowed();

// The window's own section of its scheme file.
template <class W>
constexpr const char* UiMainSection() {
    if constexpr (requires { W::kMainSection; }) return W::kMainSection;
    else return "Main";
}
// The sections a window's scheme must hold: its own and its controls'.
template <class W>
std::vector<KUiSchemeSection> UiSchemeSections(const KUiControlTable<W>& table) {
    std::vector<KUiSchemeSection> sections{{UiMainSection<W>(), nullptr}};
    for (const auto& entry : table)
        if (entry.need == KUiSection::Required) sections.push_back({entry.section, entry.file});
    return sections;
}

// Lays the window out from its scheme file: section "Main" (or the window's
// kMainSection) for the window,
// one section per control, then the window's own adjustments
// (OnSchemeLoaded).
template <class W>
void ApplyWindowScheme(W& window, const KUiControlTable<W>& table, IIniFile* ini) {
    window.Init(ini, UiMainSection<W>());
    for (const auto& entry : table) entry.member(window)->Init(ini, entry.section);
    if constexpr (requires(W& w, IIniFile& i) { w.OnSchemeLoaded(i); }) window.OnSchemeLoaded(*ini);
}
// Lays the window out from its scheme file when the scheme is whole; false
// (logged, the window untouched) when the file or a section is missing.
template <class W>
bool LoadWindowScheme(W& window, const KUiControlTable<W>& table, const char* folder, const char* file) {
    KHeldIni held(UiOpenSchemeFile(folder, file));
    IIniFile* ini = held.Get();
    if (!UiSchemeIsWhole(folder, file, ini, UiSchemeSections<W>(table)) || !ini) return false;
    ApplyWindowScheme(window, table, ini);
    return true;
}

// A window laid out for a look at its scheme (KUiWindowOps::LayOut): the
// object, its own section and its controls with their sections.
struct KUiLaidOutControl {
    const char* section = nullptr;
    const char* className = nullptr;
    KWndWindow* control = nullptr;
    KWndWindow* parent = nullptr;  // the control it sits in (null: the window)
    KUiSection need = KUiSection::Required;
    const char* file = nullptr;  // the file it is laid out from (null: the window's)
};
struct KUiLaidOutWindow {
    std::unique_ptr<KWndWindow> window;
    const char* mainSection = "Main";
    std::vector<KUiLaidOutControl> controls;
};

// The singleton of a window class W (a KWndWindow that declares kSchemeFile,
// kLayer and kControls).  The window is owned by the window tree once it is
// created: CloseWindow(true) marks it for deletion and the singleton forgets
// it; a window deleted by anyone else is noticed through the weak reference.
template <class W>
class KUiSingleton {
public:
    // Creates the window on first use (laid out from the current scheme),
    // refreshes it, brings it to the top of its layer and shows it; null
    // when it cannot be laid out (its scheme is missing or not whole).
    static W* OpenWindow() {
        W* window = Create();
        if (!window) return nullptr;
        window->UpdateData();
        window->BringToTop();
        window->Show();
        if constexpr (requires(W& w) { w.OnOpened(); }) window->OnOpened();
        return window;
    }
    static W* GetIfVisible() {
        W* window = Existing();
        return window && window->IsVisible() ? window : nullptr;
    }
    // Hides the window, or with destroy marks it for deletion and forgets it.
    static void CloseWindow(bool destroy) {
        W* window = Existing();
        if (!window) return;
        if constexpr (requires(W& w) { w.OnClosing(true); }) window->OnClosing(destroy);
        window->Hide();
        if (destroy) {
            window->MarkForDeletion();
            Ref() = KWndRef();
        }
    }
    // Lays an existing window out again from the scheme folder given.
    static void LoadScheme(const char* folder) {
        if (W* window = Existing(); window && W::kSchemeFile) LoadWindowScheme(*window, W::kControls, folder, W::kSchemeFile);
    }
    // Creates the window when it does not exist yet, laid out and on its
    // layer but hidden; null (nothing made) when its scheme file is missing
    // or lacks a section the window needs.  A window that names no scheme
    // file lays itself out.
    static W* Create() {
        if (W* window = Existing()) return window;
        W* window = new W;
        Ref() = KWndRef(window);
        AppendControls(*window, W::kControls);
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof(folder));
        if (W::kSchemeFile && !LoadWindowScheme(*window, W::kControls, folder, W::kSchemeFile) &&
            !UiPartialSchemesAllowed()) {
            Ref() = KWndRef();
            delete window;
            return nullptr;
        }
        window->Hide();
        WndRoot_AddWindow(window, W::kLayer);
        return window;
    }
    // A fresh window laid out from the scheme given (null: from nothing),
    // outside the window tree and never shown.
    static void LayOutForCheck(IIniFile* ini, KUiLaidOutWindow& out) {
        W* window = new W;
        out.window.reset(window);
        AppendControls(*window, W::kControls);
        out.mainSection = UiMainSection<W>();
        if (ini) ApplyWindowScheme(*window, W::kControls, ini);
        out.controls.clear();
        for (const auto& entry : W::kControls)
            out.controls.push_back({entry.section, entry.className, entry.member(*window),
                                    entry.parent ? entry.parent(*window) : nullptr, entry.need, entry.file});
    }
    // The window when it exists (shown or hidden).
    static W* Existing() {
        KWndWindow* window = Ref().Get();
        if (window && window->IsMarkedForDeletion()) return nullptr;
        return static_cast<W*>(window);
    }

private:
    static KWndRef& Ref() {
        static KWndRef s_ref;
        return s_ref;
    }
};

// The registry's opening of a window W that opens with parameters of types A
// and B: the one place where the words of the opening become the typed
// values of W's OpenWith, which must take exactly those types (UiNone ones
// left out).  A window opened without parameters runs its OpenWith() when it
// has one, else OpenWindow.
template <class W, class A, class B>
int UiOpenFromWords(intptr_t a, intptr_t b) {
    constexpr bool kNoFirst = std::is_same_v<A, UiNone>;
    constexpr bool kNoSecond = std::is_same_v<B, UiNone>;
    static_assert(kNoSecond || !kNoFirst, "a window's second opening parameter needs a first");
    if constexpr (kNoFirst) {
        if constexpr (requires { &W::OpenWith; }) {
            static_assert(std::is_same_v<decltype(&W::OpenWith), int (*)()>,
                          "the window's list line gives no opening parameters: OpenWith takes none");
            return W::OpenWith();
        } else {
            return W::OpenWindow() ? 1 : 0;
        }
    } else if constexpr (kNoSecond) {
        static_assert(std::is_same_v<decltype(&W::OpenWith), int (*)(A)>,
                      "OpenWith takes the opening parameter of the window's list line");
        return W::OpenWith(UiFromWord<A>(a));
    } else {
        static_assert(std::is_same_v<decltype(&W::OpenWith), int (*)(A, B)>,
                      "OpenWith takes the opening parameters of the window's list line");
        return W::OpenWith(UiFromWord<A>(a), UiFromWord<B>(b));
    }
}

// The registry entry of a window on the pattern: visible, existing, open
// (with parameters of types A and B, see UiOpenFromWords), close and its
// operations.
template <class W, class A = UiNone, class B = UiNone>
KUiWindowOps UiPatternWindowOps() {
    KUiWindowOps ops;
    ops.IsVisible = [] { return W::GetIfVisible() != nullptr; };
    ops.Exists = [] { return W::Existing() != nullptr; };
    ops.Open = &UiOpenFromWords<W, A, B>;
    ops.Close = [](bool destroy) { W::CloseWindow(destroy); };
    if constexpr (requires { W::kOperations; }) ops.operations = &W::kOperations;
    ops.Window = []() -> KWndWindow* { return W::Existing(); };
    ops.schemeFile = W::kSchemeFile;
    ops.LayOut = &W::LayOutForCheck;
    return ops;
}

// The registry entry of the listed window `window` made by the class W: it
// opens with the types of the window's list line.
template <class W, UiWindowId window>
KUiWindowOps UiListedWindowOps() {
    return UiPatternWindowOps<W, UiOpenFirst<window>, UiOpenSecond<window>>();
}

// The registry entry of a window that exists for the whole run (a static
// instance, or a service that only answers operations): it always exists,
// is visible as isVisible says (never without it), and answers operations.
inline KUiWindowOps UiResidentWindowOps(const KUiOperationTable& operations, bool (*isVisible)() = nullptr) {
    KUiWindowOps ops;
    ops.IsVisible = isVisible;
    ops.Exists = [] { return true; };
    ops.operations = &operations;
    return ops;
}

// The entry of window W that the program registers (see the window list).
#define UI_WINDOW_ENTRY(W) UiWindowEntry_##W
#define UI_DEFINE_WINDOW(W)                                        \
    const KUiWindowOps& UI_WINDOW_ENTRY(W)() {                     \
        static const KUiWindowOps s_Ops = UiListedWindowOps<W, UiWindowId::W>(); \
        return s_Ops;                                              \
    }
// The entry of a window that is not a singleton of the pattern: the body
// returns its KUiWindowOps (built once).
#define UI_DEFINE_WINDOW_OPS(W)                          \
    static KUiWindowOps UiMakeWindowOps_##W();           \
    const KUiWindowOps& UI_WINDOW_ENTRY(W)() {           \
        static const KUiWindowOps s_Ops = UiMakeWindowOps_##W(); \
        return s_Ops;                                    \
    }                                                    \
    static KUiWindowOps UiMakeWindowOps_##W()

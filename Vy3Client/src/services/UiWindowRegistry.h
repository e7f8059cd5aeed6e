// The game windows as the client callback, the UI life cycle and the UI
// script functions reach them: by window id (one per line of the window
// list, services/UiWindowList.inc) and by operation id (one per line of the
// operation list, services/UiOperationList.inc; an operation belongs to one
// window).  Start-up registers every window of the list in one loop
// (UiRegisterListedWindows); a window that is not registered is neither
// visible nor existing, and every operation on it does nothing and gives 0.
//
// An operation carries up to two parameters, ints or record pointers that
// are valid during the call only.  Each line of the list gives their types;
// an operation is called through UiCall<UIOP(W, Op)>(a, b), which takes
// exactly those types.  UiWindowCall is the integer form beneath.
//
// A window opens with the parameters its line of the window list gives,
// through UiOpen<UiWindowId::W>(a, b), which takes exactly those types; the
// registry holds the opening in its integer form (KUiWindowOps::Open).
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/CoreWord.h"

class IIniFile;
class KWndWindow;
struct KUiLaidOutWindow;
struct KUiObjectDesc;
struct KUiTeamInfo;
struct KUiChatViewUpdate;
struct KUiTerritoryListHead;
struct KUiTerritoryMember;
struct KUiTerritoryPlayer;
struct KUiTerritoryData;
struct KChatBindingRecord;
struct KChatLineRecord;
struct KChatPrivateRecord;
struct KRankRecord;
struct KChatSend;
struct KUiPlayerRef;
struct KUiMapInfo;
struct KUiRoleVitals;
struct KUiRoleCombat;
struct KEmoteLine;
struct KEmoteText;
struct KUiPriceInfo;
struct KUiTradeConfirmRequest;
struct KUiViewedPlayer;
struct KUiDialogRecordHead;
struct KUiLevelUpRecord;
struct KUiTextInputRequest;
struct KBattleReportRow;
struct KBattleReportHeader;
struct KDelegationInfo;
struct KUiTerritoryEvent;
struct KUiTalkRecord;
struct KNewsMessageRecord;
struct KNewsTime;
struct KSysMsgLine;
namespace plat {
struct FileDialogRequest;
}
class FriendNotify;
class IInlineCtrlData;

enum class UiWindowId : int {
#define UI_WINDOW(W) W,
#include "services/UiWindowList.inc"
#undef UI_WINDOW
    Count
};
constexpr int kUiWindowCount = static_cast<int>(UiWindowId::Count);

enum class UiOp : int {
#define UI_OPERATION(W, Op, ...) W##_##Op,
#include "services/UiOperationList.inc"
#undef UI_OPERATION
    Count
};
constexpr int kUiOperationCount = static_cast<int>(UiOp::Count);

// The operation Op of window W, checked by the compiler against the list.
#define UIOP(W, Op) UiOp::W##_##Op

// Texts for an operation that takes more than one: a pointer to this record
// goes as the first parameter (entries not used are null).
struct KUiTextArgs {
    const char* a[4];
};

// One operation a window answers.  Made only by UiOpEntry (below), which
// takes the handler with the operation's own parameter types.
class KUiOperationEntry {
public:
    UiOp Op() const { return m_op; }
    // Runs the handler on the words of a call.
    int Run(intptr_t a, intptr_t b) const { return m_run ? m_run(a, b) : 0; }

private:
    KUiOperationEntry(UiOp op, int (*run)(intptr_t a, intptr_t b)) : m_op(op), m_run(run) {}

    template <UiOp op, class Handler>
        requires std::is_empty_v<Handler>
    friend KUiOperationEntry UiOpEntry(Handler);

    UiOp m_op;
    int (*m_run)(intptr_t a, intptr_t b);
};
using KUiOperationTable = std::vector<KUiOperationEntry>;

struct KUiWindowOps {
    // The window's get-if-visible: shown on screen.
    bool (*IsVisible)() = nullptr;
    // The window object exists (shown or hidden); null: when visible.
    bool (*Exists)() = nullptr;
    // OpenWindow with the words of the parameters its list line gives.
    int (*Open)(intptr_t a, intptr_t b) = nullptr;
    // CloseWindow: destroy deletes the window, else it is hidden.
    void (*Close)(bool destroy) = nullptr;
    // The operations the window answers (null: none).
    const KUiOperationTable* operations = nullptr;
    // Answers every operation of the window instead (test doubles).
    int (*CallAny)(UiOp op, intptr_t a, intptr_t b) = nullptr;
    // The window's object while it exists (null: none, or not known).
    KWndWindow* (*Window)() = nullptr;
    // The scheme file of the window (in the scheme folder), and a fresh
    // object of the window laid out from the scheme given, never shown nor
    // put into the window tree: what the window reads of its scheme, for
    // the checks of the scheme files.  Null for windows off the pattern.
    const char* schemeFile = nullptr;
    void (*LayOut)(IIniFile* scheme, KUiLaidOutWindow& out) = nullptr;
};

// The class name of a window ("KUiShop"), and the window of a class name
// (Count when none); the name of an operation without its window
// ("UpdateData"), and the window it belongs to.
const char* UiWindowName(UiWindowId window);
UiWindowId UiWindowByName(const char* name);
const char* UiOperationName(UiOp op);
UiWindowId UiOperationWindow(UiOp op);

// Registers (or replaces) the operations of a window; gives the ones it
// replaced.
KUiWindowOps UiRegisterWindow(UiWindowId window, const KUiWindowOps& ops);
// Every window forgotten (tests).
void UiClearWindowRegistry();
// Registers every window of the list and hands the windows' own pieces to
// the openers table (UiWindowOpeners.h); defined with the windows.
void UiRegisterListedWindows();
// The operations registered for a window (empty when none).
const KUiWindowOps& UiRegisteredWindow(UiWindowId window);

bool UiWindowIsVisible(UiWindowId window);
bool UiWindowExists(UiWindowId window);
void UiWindowClose(UiWindowId window, bool destroy);
int UiWindowCall(UiOp op, intptr_t a = 0, intptr_t b = 0);
// Call only when the operation's window is visible; 0 otherwise.
int UiWindowCallIfVisible(UiOp op, intptr_t a = 0, intptr_t b = 0);

// A parameter an operation does not take.
struct UiNone {};

// The two parameter types of a list line.
template <class A, class B>
struct UiPayloadTypes {
    using First = A;
    using Second = B;
};

// The types of the parameters of an operation whose line gives them.
template <UiOp op>
struct UiOpPayload;
#define UI_OPERATION_PAYLOAD(W, Op, A, B) \
    template <>                           \
    struct UiOpPayload<UiOp::W##_##Op> : UiPayloadTypes<A, B> {};
#define UI_OPERATION(W, Op, A, B) UI_OPERATION_PAYLOAD(W, Op, A, B)
#include "services/UiOperationList.inc"
#undef UI_OPERATION
#undef UI_OPERATION_PAYLOAD

template <UiOp op>
using UiFirst = typename UiOpPayload<op>::First;
template <UiOp op>
using UiSecond = typename UiOpPayload<op>::Second;

// A typed parameter as a word of the call (the world library's one
// conversion of shell words), and back.
template <class T>
intptr_t UiToWord(T value) {
    if constexpr (std::is_same_v<T, UiNone>)
        return 0;
    else
        return core_word::ToWord(value);
}

// A word of an integer form (the world library's events) as the typed
// value it carries.
template <class T>
T UiFromWord(intptr_t word) {
    return core_word::FromWord<T>(word);
}

// A window's handler of an operation, written with the operation's own
// parameter types (a UiNone parameter is left out):
//     UiOpEntry<UIOP(KUiShop, UpdateRoom)>([](const KUiObjectDesc* record, int added) { ... })
// The handler must not capture; the words become typed values here only.
template <UiOp op, class Handler>
    requires std::is_empty_v<Handler>
KUiOperationEntry UiOpEntry(Handler) {
    return {op, [](intptr_t a, intptr_t b) -> int {
                using A = UiFirst<op>;
                using B = UiSecond<op>;
                if constexpr (std::is_same_v<A, UiNone> && std::is_same_v<B, UiNone>)
                    return Handler{}();
                else if constexpr (std::is_same_v<B, UiNone>)
                    return Handler{}(UiFromWord<A>(a));
                else
                    return Handler{}(UiFromWord<A>(a), UiFromWord<B>(b));
            }};
}

// UiWindowCall / UiWindowCallIfVisible with the operation's types; a
// UiNone parameter is left out.
template <UiOp op>
int UiCall(UiFirst<op> a, UiSecond<op> b) {
    return UiWindowCall(op, UiToWord(a), UiToWord(b));
}
template <UiOp op>
    requires std::is_same_v<UiSecond<op>, UiNone>
int UiCall(UiFirst<op> a) {
    return UiWindowCall(op, UiToWord(a), 0);
}
template <UiOp op>
    requires std::is_same_v<UiFirst<op>, UiNone> && std::is_same_v<UiSecond<op>, UiNone>
int UiCall() {
    return UiWindowCall(op, 0, 0);
}
template <UiOp op>
int UiCallIfVisible(UiFirst<op> a, UiSecond<op> b) {
    return UiWindowCallIfVisible(op, UiToWord(a), UiToWord(b));
}
template <UiOp op>
    requires std::is_same_v<UiSecond<op>, UiNone>
int UiCallIfVisible(UiFirst<op> a) {
    return UiWindowCallIfVisible(op, UiToWord(a), 0);
}
template <UiOp op>
    requires std::is_same_v<UiFirst<op>, UiNone> && std::is_same_v<UiSecond<op>, UiNone>
int UiCallIfVisible() {
    return UiWindowCallIfVisible(op, 0, 0);
}

// The types of the parameters a window opens with: those of its
// UI_WINDOW_OPEN line, none for a UI_WINDOW line.
template <UiWindowId window>
struct UiOpenPayload : UiPayloadTypes<UiNone, UiNone> {};
#define UI_WINDOW(W)
#define UI_WINDOW_OPEN(W, A, B) \
    template <>                 \
    struct UiOpenPayload<UiWindowId::W> : UiPayloadTypes<A, B> {};
#include "services/UiWindowList.inc"
#undef UI_WINDOW_OPEN
#undef UI_WINDOW

template <UiWindowId window>
using UiOpenFirst = typename UiOpenPayload<window>::First;
template <UiWindowId window>
using UiOpenSecond = typename UiOpenPayload<window>::Second;

// Opens a window with the types of its list line (a UiNone parameter is
// left out); 0 when the window is not registered or does not open.
template <UiWindowId window>
int UiOpen(UiOpenFirst<window> a, UiOpenSecond<window> b) {
    const KUiWindowOps& ops = UiRegisteredWindow(window);
    return ops.Open ? ops.Open(UiToWord(a), UiToWord(b)) : 0;
}
template <UiWindowId window>
    requires std::is_same_v<UiOpenSecond<window>, UiNone>
int UiOpen(UiOpenFirst<window> a) {
    return UiOpen<window>(a, UiNone{});
}
template <UiWindowId window>
    requires std::is_same_v<UiOpenFirst<window>, UiNone> && std::is_same_v<UiOpenSecond<window>, UiNone>
int UiOpen() {
    return UiOpen<window>(UiNone{}, UiNone{});
}

/*
 * Keeps one table of window callbacks, indexed by window id, and routes calls by window or
 * operation id through it. The name arrays and the ids expand the same list files, so their
 * positions agree. A call goes from the operation to its window, to that window's slot, and then
 * to the handler. An id out of range or a callback left null yields an empty or zero result, so a
 * window must be registered before calls can reach it.
 */
#include "services/UiWindowRegistry.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kWindowNames[] = {
#define UI_WINDOW(W) #W,
#include "services/UiWindowList.inc"
#undef UI_WINDOW
};
constexpr const char* kOperationNames[] = {
#define UI_OPERATION(W, Op, ...) #Op,
#include "services/UiOperationList.inc"
#undef UI_OPERATION
};
constexpr UiWindowId kOperationWindows[] = {
#define UI_OPERATION(W, Op, ...) UiWindowId::W,
#include "services/UiOperationList.inc"
#undef UI_OPERATION
};
static_assert(std::size(kWindowNames) == kUiWindowCount && std::size(kOperationWindows) == kUiOperationCount);

// Gives -1 for Count and any other value outside the list; callers test for it before indexing.
int Index(UiWindowId window) {
    const int n = static_cast<int>(window);
    return n >= 0 && n < kUiWindowCount ? n : -1;
}

std::array<KUiWindowOps, kUiWindowCount>& Registry() {
    static std::array<KUiWindowOps, kUiWindowCount> s_Windows{};
    return s_Windows;
}

const KUiWindowOps* Find(UiWindowId window) {
    const int n = Index(window);
    return n < 0 ? nullptr : &Registry()[static_cast<size_t>(n)];
}

}  // namespace

const char* UiWindowName(UiWindowId window) {
    const int n = Index(window);
    return n < 0 ? "" : kWindowNames[n];
}

UiWindowId UiWindowByName(const char* name) {
    if (!name) return UiWindowId::Count;
    for (int i = 0; i < kUiWindowCount; ++i)
        if (std::strcmp(kWindowNames[i], name) == 0) return static_cast<UiWindowId>(i);
    return UiWindowId::Count;
}

const char* UiOperationName(UiOp op) {
    const int n = static_cast<int>(op);
    return n >= 0 && n < kUiOperationCount ? kOperationNames[n] : "";
}

UiWindowId UiOperationWindow(UiOp op) {
    const int n = static_cast<int>(op);
    return n >= 0 && n < kUiOperationCount ? kOperationWindows[n] : UiWindowId::Count;
}

// The slot is replaced as a whole, so callbacks left null in ops clear the earlier ones.
// Registering the returned value again restores the previous state.
KUiWindowOps UiRegisterWindow(UiWindowId window, const KUiWindowOps& ops) {
    const int n = Index(window);
    if (n < 0) return {};
    KUiWindowOps& slot = Registry()[static_cast<size_t>(n)];
    const KUiWindowOps previous = slot;
    slot = ops;
    return previous;
}

void UiClearWindowRegistry() { Registry().fill(KUiWindowOps{}); }

// For a valid id this refers to the live slot, so a later registration changes what the caller
// sees.
const KUiWindowOps& UiRegisteredWindow(UiWindowId window) {
    static const KUiWindowOps kNone{};
    const KUiWindowOps* ops = Find(window);
    return ops ? *ops : kNone;
}

bool UiWindowIsVisible(UiWindowId window) {
    const KUiWindowOps* ops = Find(window);
    return ops && ops->IsVisible && ops->IsVisible();
}

bool UiWindowExists(UiWindowId window) {
    const KUiWindowOps* ops = Find(window);
    if (!ops) return false;
    if (ops->Exists) return ops->Exists();
    return ops->IsVisible && ops->IsVisible();
}

void UiWindowClose(UiWindowId window, bool destroy) {
    const KUiWindowOps* ops = Find(window);
    if (ops && ops->Close) ops->Close(destroy);
}

// CallAny takes precedence over the operation table. In the table the first entry with the
// matching id answers; a 0 can mean either that nothing answered or that the handler returned it.
int UiWindowCall(UiOp op, intptr_t a, intptr_t b) {
    const KUiWindowOps* ops = Find(UiOperationWindow(op));
    if (!ops) return 0;
    if (ops->CallAny) return ops->CallAny(op, a, b);
    if (!ops->operations) return 0;
    for (const KUiOperationEntry& entry : *ops->operations)
        if (entry.Op() == op) return entry.Run(a, b);
    return 0;
}

int UiWindowCallIfVisible(UiOp op, intptr_t a, intptr_t b) {
    return UiWindowIsVisible(UiOperationWindow(op)) ? UiWindowCall(op, a, b) : 0;
}

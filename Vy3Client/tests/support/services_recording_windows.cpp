/*
 * Stands in for registered windows and logs what is asked of them. The registered functions get no
 * argument telling which window they serve, so each slot number has its own template instance,
 * which passes that number to the current set. Record then logs the call and picks the answer, and
 * the destructor registers the replaced operations again.
 */
#include "support/services_recording_windows.h"

#include <stdexcept>
#include <utility>

#include "services/UiWindowRegistry.h"

namespace {

// The set that was constructed last receives the calls; while this is null, the slots answer false
// or 0.
RecordingWindowSet* g_pCurrent = nullptr;
constexpr int kSlots = 64;

template <int N>
struct Slot {
    static bool IsVisible() { return g_pCurrent && g_pCurrent->IsVisible(N); }
    static int Open(intptr_t a, intptr_t b) { return g_pCurrent ? g_pCurrent->Record(N, "Open", a, b) : 0; }
    static void Close(bool destroy) {
        // Logged as "Destroy" or "Hide", so results and actions must use those names; the returned
        // value is dropped.
        if (g_pCurrent) g_pCurrent->Record(N, destroy ? "Destroy" : "Hide", 0, 0);
    }
    static int Call(UiOp op, intptr_t a, intptr_t b) {
        return g_pCurrent ? g_pCurrent->Record(N, UiOperationName(op), a, b) : 0;
    }
};

template <int... N>
KUiWindowOps MakeOps(int slot, std::integer_sequence<int, N...>) {
    // The slot is known only at run time but Slot needs a constant, so the fold tries each N: slot
    // 2 assigns only at N = 2. The 0 gives both branches the same type.
    KUiWindowOps ops;
    ((slot == N ? (ops = KUiWindowOps{&Slot<N>::IsVisible, nullptr, &Slot<N>::Open, &Slot<N>::Close, nullptr,
                                      &Slot<N>::Call},
                   0)
                : 0),
     ...);
    return ops;
}

}  // namespace

RecordingWindowSet::RecordingWindowSet(const std::vector<std::string>& names) : names_(names) {
    if (names.size() > kSlots) throw std::invalid_argument("too many windows");
    g_pCurrent = this;
    for (size_t i = 0; i < names.size(); ++i) {
        const UiWindowId id = UiWindowByName(names[i].c_str());
        if (id == UiWindowId::Count) throw std::invalid_argument("not a window of the window list: " + names[i]);
        // Kept at the same index as the name, which the destructor relies on.
        replaced_.push_back(
            UiRegisterWindow(id, MakeOps(static_cast<int>(i), std::make_integer_sequence<int, kSlots>{})));
    }
}

RecordingWindowSet::~RecordingWindowSet() {
    for (size_t i = 0; i < names_.size(); ++i) UiRegisterWindow(UiWindowByName(names_[i].c_str()), replaced_[i]);
    if (g_pCurrent == this) g_pCurrent = nullptr;
}

RecordingWindowSet* RecordingWindowSet::Current() { return g_pCurrent; }

bool RecordingWindowSet::IsVisible(int slot) const {
    // A window whose visibility was never set counts as hidden.
    const auto it = visible_.find(names_[static_cast<size_t>(slot)]);
    return it != visible_.end() && it->second;
}

int RecordingWindowSet::Record(int slot, const char* op, intptr_t a, intptr_t b) {
    const std::string& window = names_[static_cast<size_t>(slot)];
    // Logged before the action runs, so an action already finds its own call in the log. An action
    // takes precedence over a set result, and without either the answer is 0.
    calls_.push_back({window, op, a, b});
    const std::string key = window + "." + op;
    if (const auto action = actions_.find(key); action != actions_.end()) return action->second(a, b);
    const auto it = results_.find(key);
    return it == results_.end() ? 0 : it->second;
}

std::vector<std::string> RecordingWindowSet::CallNames() const {
    std::vector<std::string> out;
    for (const RecordedWindowCall& call : calls_) out.push_back(call.window + "." + call.op);
    return out;
}

bool RecordingWindowSet::Called(const std::string& window, const std::string& op) const {
    for (const RecordedWindowCall& call : calls_)
        if (call.window == window && call.op == op) return true;
    return false;
}

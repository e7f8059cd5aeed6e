// A set of windows for tests of the UI services: each named window of the
// window list is registered with operations that record what the services
// ask of it (operations by their name without the window), and answer as
// the test sets (visible, existing, results by operation).  The windows
// registered before come back when the set goes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/UiWindowRegistry.h"

struct RecordedWindowCall {
    std::string window;
    std::string op;  // "Open", "Close", "Hide"... or the operation's name
    intptr_t a = 0;
    intptr_t b = 0;
};

class RecordingWindowSet {
public:
    // Registers the named windows (at most 64 in one set).
    explicit RecordingWindowSet(const std::vector<std::string>& names);
    ~RecordingWindowSet();
    RecordingWindowSet(const RecordingWindowSet&) = delete;
    RecordingWindowSet& operator=(const RecordingWindowSet&) = delete;

    void SetVisible(const std::string& window, bool visible) { visible_[window] = visible; }
    void SetResult(const std::string& window, const std::string& op, int result) { results_[window + "." + op] = result; }
    // Runs during every call of the window's operation.
    void OnCall(const std::string& window, const std::string& op,
                std::function<int(intptr_t, intptr_t)> action) {
        actions_[window + "." + op] = std::move(action);
    }

    const std::vector<RecordedWindowCall>& Calls() const { return calls_; }
    // "Window.op" texts in call order.
    std::vector<std::string> CallNames() const;
    bool Called(const std::string& window, const std::string& op) const;
    void Clear() { calls_.clear(); }

    // Used by the registered operations.
    int Record(int slot, const char* op, intptr_t a, intptr_t b);
    bool IsVisible(int slot) const;

    static RecordingWindowSet* Current();

private:
    std::vector<std::string> names_;
    std::vector<KUiWindowOps> replaced_;
    std::map<std::string, bool> visible_;
    std::map<std::string, int> results_;
    std::map<std::string, std::function<int(intptr_t, intptr_t)>> actions_;
    std::vector<RecordedWindowCall> calls_;
};

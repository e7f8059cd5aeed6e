#include "services/UiWindowRegistry.h"

#include <map>
#include <string>

namespace {

// Built on first use so that modules may register at static initialisation.
std::map<std::string, KUiWindowOps>& Registry() {
    static std::map<std::string, KUiWindowOps> s_Windows;
    return s_Windows;
}

const KUiWindowOps* Find(const char* name) {
    if (!name || !*name) return nullptr;
    auto& windows = Registry();
    const auto it = windows.find(name);
    return it == windows.end() ? nullptr : &it->second;
}

}  // namespace

bool UiRegisterWindow(const char* name, const KUiWindowOps& ops) {
    if (!name || !*name) return false;
    Registry()[name] = ops;
    return true;
}

void UiUnregisterWindow(const char* name) {
    if (name) Registry().erase(name);
}

void UiClearWindowRegistry() { Registry().clear(); }

bool UiWindowIsVisible(const char* name) {
    const KUiWindowOps* ops = Find(name);
    return ops && ops->IsVisible && ops->IsVisible();
}

bool UiWindowExists(const char* name) {
    const KUiWindowOps* ops = Find(name);
    if (!ops) return false;
    if (ops->Exists) return ops->Exists();
    return ops->IsVisible && ops->IsVisible();
}

int UiWindowOpen(const char* name, intptr_t a, intptr_t b) {
    const KUiWindowOps* ops = Find(name);
    return ops && ops->Open ? ops->Open(a, b) : 0;
}

void UiWindowClose(const char* name, bool destroy) {
    const KUiWindowOps* ops = Find(name);
    if (ops && ops->Close) ops->Close(destroy);
}

int UiWindowCall(const char* name, const char* operation, intptr_t a, intptr_t b) {
    const KUiWindowOps* ops = Find(name);
    return ops && ops->Call && operation ? ops->Call(operation, a, b) : 0;
}

int UiWindowCallIfVisible(const char* name, const char* operation, intptr_t a, intptr_t b) {
    return UiWindowIsVisible(name) ? UiWindowCall(name, operation, a, b) : 0;
}

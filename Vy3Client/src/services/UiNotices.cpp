#include "services/UiNotices.h"

#include <mutex>
#include <string>
#include <vector>

#include "engine/KDebug.h"
#include "services/UiWindowOpeners.h"

namespace {

constexpr size_t kMostWaiting = 8;

std::mutex g_Lock;
std::vector<std::string> g_Waiting;

}  // namespace

void UiQueueNotice(const char* text) {
    if (!text || !*text) return;
    std::lock_guard<std::mutex> hold(g_Lock);
    if (g_Waiting.size() < kMostWaiting) g_Waiting.emplace_back(text);
}

void UiShowNotices() {
    auto show = App().WindowOpeners().ShowNotice;
    if (!show) return;
    std::string next;
    {
        std::lock_guard<std::mutex> hold(g_Lock);
        if (g_Waiting.empty()) return;
        next = g_Waiting.front();
    }
    if (!show(next.c_str())) return;  // the box is busy: the notice waits
    std::lock_guard<std::mutex> hold(g_Lock);
    if (!g_Waiting.empty()) g_Waiting.erase(g_Waiting.begin());
}

void UiTakeNotices(bool take) {
    g_SetMessageBoxSink(take ? &UiQueueNotice : nullptr);
    if (take) return;
    std::vector<std::string> left;
    {
        std::lock_guard<std::mutex> hold(g_Lock);
        left.swap(g_Waiting);
    }
    for (const std::string& text : left) g_ShowMessageBox("", text.c_str());
}

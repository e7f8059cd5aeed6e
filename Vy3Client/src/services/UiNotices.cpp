#include "services/UiNotices.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/KDebug.h"
#include "engine/KLogText.h"
#include "services/UiWindowOpeners.h"

namespace {

// The most texts told in one run of the interface.
constexpr size_t kMostTold = 32;

std::mutex g_Lock;
std::vector<std::string> g_Told;     // every text queued since the interface started
std::vector<std::string> g_Waiting;  // those not shown yet, oldest first

}  // namespace

void UiQueueNotice(const char* text) {
    if (!text || !*text) return;
    std::lock_guard<std::mutex> hold(g_Lock);
    if (g_Told.size() >= kMostTold || std::find(g_Told.begin(), g_Told.end(), text) != g_Told.end()) return;
    g_Told.emplace_back(text);
    g_Waiting.emplace_back(text);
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
    std::vector<std::string> left;
    {
        std::lock_guard<std::mutex> hold(g_Lock);
        g_Told.clear();
        left.swap(g_Waiting);
    }
    // Those never shown go to the error stream: a player who is leaving
    // gets no boxes on the way out.
    if (take) return;
    for (const std::string& text : left) std::fprintf(stderr, "%s\n", g_LogTextForOutside(text.c_str()).c_str());
}

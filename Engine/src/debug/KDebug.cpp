#include "engine/KDebug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/MessageBox.h"

namespace {
std::mutex g_debugLock;
bool g_targetChosen = false;
std::string g_target;

const std::string& Target() {
    if (!g_targetChosen) {
        const char* env = std::getenv("VY_DEBUG_LOG");
        g_target = env ? env : "";
        g_targetChosen = true;
    }
    return g_target;
}
}  // namespace

void g_SetDebugLogTarget(const char* target) {
    std::lock_guard<std::mutex> g(g_debugLock);
    g_target = target ? target : "";
    g_targetChosen = true;
}

void g_DebugLogText(const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> g(g_debugLock);
    const std::string& t = Target();
    if (t.empty()) return;
    if (t == "stderr") {
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    if (FILE* f = std::fopen(t.c_str(), "ab")) {
        std::fprintf(f, "%s\n", text);
        std::fclose(f);
    }
}

void g_DebugLog(const char* format, ...) {
    if (!format) return;
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    g_DebugLogText(buf);
}

void g_MessageBox(const char* format, ...) {
    if (!format) return;
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    g_DebugLogText(buf);
    plat::ShowMessageBox("", buf);
}

void* g_FindDebugWindow(const char*, const char*) { return nullptr; }

void g_AssertFailed(const char* file, int line) {
    char buf[256];
    std::snprintf(buf, sizeof(buf), "Assert failed in %s, line = %i", file ? file : "", line);
    g_DebugLogText(buf);
    g_MessageBox("%s", buf);
    std::exit(1);
}

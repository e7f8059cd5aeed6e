#include "engine/KDebug.h"
#include "engine/KLogText.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"

namespace {
std::mutex g_debugLock;
bool g_targetChosen = false;
std::string g_target;
std::atomic<KMessageBoxSink> g_boxSink{nullptr};

// True for text that is already UTF-8 (ASCII included): a system's message
// or a desktop path.  The game's 8-bit texts almost never are.
bool IsUtf8(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char c = *p++;
        if (c < 0x80) continue;
        int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (more < 0) return false;
        for (; more > 0; --more, ++p)
            if ((*p & 0xC0) != 0x80) return false;
    }
    return true;
}

const std::string& Target() {
    if (!g_targetChosen) {
        const char* env = std::getenv("VY_DEBUG_LOG");
        g_target = env ? env : "";
        g_targetChosen = true;
    }
    return g_target;
}
}  // namespace

// Log lines leave as UTF-8, like every text that leaves the game.
std::string g_LogTextForOutside(const char* text) {
    if (!text) return {};
    return IsUtf8(text) ? std::string(text) : plat::GameToUtf8(text, plat::CodePage::Tcvn3);
}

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
    const std::string line = g_LogTextForOutside(text);
    if (t == "stderr") {
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    FILE* f = std::fopen(t.c_str(), "ab");
    bool written = f && std::fprintf(f, "%s\n", line.c_str()) >= 0;
    if (f) written = std::fclose(f) == 0 && written;
    // A file that cannot take the lines is told of once, and again only
    // after a line got there since.
    static bool s_failed = false;
    if (!written && !s_failed)
        std::fprintf(stderr, "Debug log %s: lines cannot be written (%s); they are lost until it can\n", t.c_str(),
                     std::strerror(errno));
    s_failed = !written;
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
    g_ShowMessageBox("", buf);
}

void g_SetMessageBoxSink(KMessageBoxSink sink) { g_boxSink = sink; }

void g_ShowMessageBox(const char* caption, const char* text) {
    if (!text) return;
    if (const KMessageBoxSink sink = g_boxSink) {
        // The sink takes game text: a system's UTF-8 text becomes it.
        const std::string game = IsUtf8(text) ? plat::Utf8ToGame(text, plat::CodePage::Tcvn3) : std::string(text);
        sink(game.substr(0, 255).c_str());
        return;
    }
    plat::ShowMessageBox(caption ? caption : "", g_LogTextForOutside(text));
}

void* g_FindDebugWindow(const char*, const char*) { return nullptr; }

void g_AssertFailed(const char* file, int line) {
    char buf[256];
    std::snprintf(buf, sizeof(buf), "Assert failed in %s, line = %i", file ? file : "", line);
    g_DebugLogText(buf);
    // The process ends at once: the system's box, as no box of the
    // program's own would be seen.
    g_SetMessageBoxSink(nullptr);
    g_MessageBox("%s", buf);
    std::exit(1);
}

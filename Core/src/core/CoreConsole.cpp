/*
 * Formats console lines, cut to 1023 bytes, and writes them to standard output at once; while
 * capturing, it also collects them for TakeConsoleCapture.
 */
#include "core/CoreConsole.h"

#include <cstdarg>
#include <cstdio>

#include "engine/KLogText.h"

namespace {
bool g_bCapture = false;
std::string& Captured() {
    static std::string text;
    return text;
}
}  // namespace

void g_CoreConsole(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    std::fputs(g_LogTextForOutside(buffer).c_str(), stdout);
    std::fflush(stdout);
    // The capture keeps the formatted text itself, without the conversion made for standard
    // output.
    if (g_bCapture) Captured() += buffer;
}

void SetConsoleCapture(bool on) {
    g_bCapture = on;
    if (!on) Captured().clear();
}

std::string TakeConsoleCapture() {
    std::string out;
    out.swap(Captured());
    return out;
}

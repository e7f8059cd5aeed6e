/*
 * Builds the options in layers: defaults, then environment variables, then arguments, so a "--"
 * argument overrides the variable for the same setting. The remaining arguments are joined with
 * blanks and scanned for the console switch only after the loop has gone through them.
 */
#include "app/KAppOptions.h"

#include <cstdlib>

namespace {

bool ParseUnsigned(const char* text, uint32_t* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    // Trailing characters reject the text, and *out is written only on success, so a value such as
    // "12a" keeps the earlier setting.
    if (!end || *end || v > 0xFFFFFFFFul) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

bool ScanConsoleSwitch(const char* commandLine) {
    bool console = false;
    const char* p = commandLine ? commandLine : "";
    while (*p == '-' || *p == '/') {
        const char letter = p[1];
        // A lone '-' at the end stops here; stepping on by two would pass the terminating NUL.
        if (!letter) break;
        if (letter == 'c' || letter == 'C') console = true;
        p += 2;
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == 'x') ++p;
    }
    return console;
}

KAppOptions ParseAppOptions(int argc, const char* const* argv) {
    KAppOptions o;
    if (const char* env = std::getenv("VY_GAME_FOLDER")) o.gameFolder = env;
    if (const char* env = std::getenv("VY_QUIT_AFTER_FRAMES")) ParseUnsigned(env, &o.quitAfterFrames);
    std::string legacy;
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            // For "--game-folder=data" eq is 13, so the key is the 11 characters from position 2.
            const size_t eq = a.find('=');
            const std::string key = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
            if (key == "game-folder") o.gameFolder = value;
            else if (key == "quit-after-frames") ParseUnsigned(value.c_str(), &o.quitAfterFrames);
            continue;
        }
        if (!legacy.empty()) legacy += ' ';
        legacy += a;
    }
    o.console = ScanConsoleSwitch(legacy.c_str());
    return o;
}

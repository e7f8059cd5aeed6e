/*
 * Keeps one pending start-up error, a number and a short step name in two globals, and turns it
 * into the text of a single box. ShowErrorBox looks the number up in an ini file, fills the two
 * placeholders and resets both globals. The text is handled as TCVN3 until the box call converts
 * it to UTF-8.
 */
#include "app/KStartupError.h"

#include <cstdio>
#include <cstring>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"

namespace {

int g_nErrorCode = 0;
char g_szErrorStep[32] = {};

}  // namespace

void SetErrorCode(int code) { g_nErrorCode = code; }

int GetErrorCode() { return g_nErrorCode; }

void SetErrorStep(const char* text) {
    std::snprintf(g_szErrorStep, sizeof(g_szErrorStep), "%s", text ? text : "");
}

const char* GetErrorStep() { return g_szErrorStep; }

std::string FormatErrorText(const char* format, int code, const char* step) {
    std::string f = format ? format : "";
    for (char& c : f)
        if (c == '~') c = '\n';
    // The texts come from a data file: they are never handed to printf.
    const size_t d = f.find("%d");
    // Only the first %d and the first %s are filled; a missing one gives npos, which i never
    // reaches. "Err %d: %s" with 7 and "a.ini" becomes "Err 7: a.ini". A "%d" inside the step is
    // copied unchanged, since the scan runs over f alone.
    const size_t s = f.find("%s");
    const std::string codeText = std::to_string(code);
    const std::string stepText = step ? step : "";
    std::string out;
    out.reserve(f.size() + stepText.size() + 12);
    for (size_t i = 0; i < f.size(); ++i) {
        if (i == d) {
            out += codeText;
            ++i;
        } else if (i == s) {
            out += stepText;
            ++i;
        } else {
            out += f[i];
        }
    }
    return out;
}

std::string PendingErrorText() {
    char format[512] = {};
    if (KHeldIni ini{g_OpenIniFile("\\UI\\ErrorMsg.ini", 0, 0)}) {
        char key[16];
        std::snprintf(key, sizeof(key), "%d", g_nErrorCode);
        ini->GetString("Strings", key, "", format, sizeof(format));
        // Still empty means this number has no text of its own.
        if (!format[0]) ini->GetString("Strings", "Unknown", "", format, sizeof(format));
    }
    if (!format[0]) {
        // "Một lỗi không rõ (số lỗi: %d)" (an unknown error, with its number).
        const std::string builtIn = plat::Utf8ToGame("M\u1ed9t l\u1ed7i kh\u00f4ng r\u00f5 (s\u1ed1 l\u1ed7i: %d)",
                                                     plat::CodePage::Tcvn3);
        std::snprintf(format, sizeof(format), "%s", builtIn.c_str());
    }
    return FormatErrorText(format, g_nErrorCode, g_szErrorStep);
}

void ShowErrorBox() {
    if (g_nErrorCode != 0) {
        const std::string text = PendingErrorText();
        plat::ShowMessageBox("Info", plat::GameToUtf8(text, plat::CodePage::Tcvn3));
        g_nErrorCode = 0;
    }
    // Cleared even with no code pending, so an old step name cannot appear beside a later error.
    g_szErrorStep[0] = 0;
}

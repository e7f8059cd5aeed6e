/*
 * Builds a line of script source as text: ScriptCall writes the function name bare and passes
 * every argument through ScriptQuote.
 */
#include "services/UiScriptText.h"

std::string ScriptQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '"' || byte == '\\' || byte < 0x20 || byte == 0x7F) {
            out += '\\';
            // Always three digits, so that a digit following in the text is not read into the
            // escape: a newline (10) before '5' becomes \0105.
            out += static_cast<char>('0' + byte / 100);
            out += static_cast<char>('0' + byte / 10 % 10);
            out += static_cast<char>('0' + byte % 10);
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string ScriptCall(std::string_view function, std::initializer_list<std::string_view> args) {
    std::string out(function);
    out += '(';
    bool first = true;
    for (const std::string_view arg : args) {
        if (!first) out += ", ";
        first = false;
        out += ScriptQuote(arg);
    }
    out += ')';
    return out;
}

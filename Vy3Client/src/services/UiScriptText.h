// Building script lines from texts: every text becomes a quoted string
// literal that reads back as exactly the same bytes and can never end the
// literal early, so names, phrases and chat words never run as code.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// "..." with '"', '\\' and every byte below 0x20 or equal to 0x7F written as
// a three-digit decimal escape; other bytes (encoded text) are kept.
std::string ScriptQuote(std::string_view text);
// name("a", "b", ...) with each argument quoted.
std::string ScriptCall(std::string_view function, std::initializer_list<std::string_view> args);

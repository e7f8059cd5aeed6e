// The pieces of the scenario parser that its statements share: tokens,
// numbers, names, key=value lists and the fields of a message to send.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Scenario.h"

namespace ts::scn {

struct Token {
    std::string key;    // before '=' or ':' (the whole word when neither)
    std::string value;  // after it, unquoted
    char sep = 0;       // '=', ':' or 0
    bool quoted = false;
};

// Splits one line into tokens; quotes group blanks, '#' outside quotes ends the line.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& err);
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& v);
std::string GameText(const std::string& utf8);

inline bool Fail(std::string& err, const std::string& text) {
    err = text;
    return false;
}

template <class T>
bool Num(const Token& t, int64_t lo, int64_t hi, T& out) {
    int64_t v = 0;
    if (t.quoted || !ParseInt(t.value, lo, hi, v)) return false;
    out = static_cast<T>(v);
    return true;
}

// A quoted name of 1 to `max` bytes once in TCVN3.
bool Name(const Token& t, std::string& out, size_t max = 31);

// Reads key=value pairs from toks[from] on through a callback that returns
// false on a bad key or value.
template <class F>
bool Pairs(const std::vector<Token>& toks, size_t from, std::string& err, F&& f) {
    for (size_t i = from; i < toks.size(); ++i) {
        if (toks[i].sep != '=') return Fail(err, "expected name=value, found '" + toks[i].key + "'");
        if (!f(toks[i])) {
            if (err.empty()) err = "bad value for '" + toks[i].key + "'";
            return false;
        }
    }
    return true;
}

// Room for one more of a listed statement.
template <class T>
bool Room(const std::vector<T>& list, std::string& err) {
    if (list.size() >= kMaxListed) return Fail(err, "too many of these statements");
    return true;
}

// A message to send: toks[from] is its id (0x35..0xFD), the fields follow.
// The message must have the size the client gives its id.
bool BuildMessage(const std::vector<Token>& toks, size_t from, std::vector<uint8_t>& out, std::string& err);

// An action from toks[from] on (send, shop, chat, invite, trade).
bool ParseAction(const std::vector<Token>& toks, size_t from, Action& out, std::string& err);

// The living world's statements (monster, item, bag, skill, shop, map,
// portal, guild, member, pet, on; npc too); `known` tells whether `verb` is one.
bool WorldStatement(const std::vector<Token>& toks, Scenario& s, int line, bool& known, std::string& err);

// The guild, member, pet and on statements.
bool GuildLine(const std::vector<Token>& toks, Scenario& s, std::string& err);
bool MemberLine(const std::vector<Token>& toks, Scenario& s, std::string& err);
bool PetLine(const std::vector<Token>& toks, Scenario& s, std::string& err);
bool OnLine(const std::vector<Token>& toks, Scenario& s, int line, std::string& err);

// Checks what statements refer to across lines (items, shops, NPCs, maps).
bool CheckReferences(const Scenario& s, std::string& err);

}  // namespace ts::scn

/*
 * Turns scenario text into a Scenario, one line at a time. ParseScenario cuts the text into lines,
 * Tokenize splits each into tokens, and Parser::Statement sends them by keyword to the function
 * that checks the ranges and fills the scenario, or to WorldStatement for the other keywords.
 * Messages to send are built and checked while parsing, so a malformed one is reported with its
 * line and not in the middle of a run. Errors travel up through `err`, and the result reaches the
 * caller only when the whole text has passed.
 */
#include "Scenario.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ClientMessages.h"
#include "ScenarioParse.h"
#include "ServerMessageSizes.h"
#include "platform/ByteReader.h"
#include "platform/TextEncoding.h"

namespace ts {

namespace scn {

// Splits a line at blanks into tokens of key, separator and value: `x=5` gives key x, '=' and 5,
// while a bare word is a key with no separator. A blank or comment line succeeds with no tokens.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& err) {
    plat::ByteReader r(line);
    while (true) {
        while (r.has(1) && (line[r.pos()] == ' ' || line[r.pos()] == '\t' || line[r.pos()] == '\r')) r.skip(1);
        // A '#' starts a comment only where a token would start; inside a token it is an ordinary
        // character.
        if (!r.has(1) || line[r.pos()] == '#') return true;
        Token t;
        std::string* part = &t.key;
        while (r.has(1)) {
            const char c = static_cast<char>(r.u8());
            if (c == ' ' || c == '\t' || c == '\r') break;
            if (c == '"') {
                // A quote is accepted only right after the separator. `t.quoted` is tested as well
                // because an empty text leaves the value empty, and a second quote would otherwise
                // open it again.
                if (part != &t.value || !t.value.empty() || t.quoted) {
                    err = "a quote may only open a value";
                    return false;
                }
                t.quoted = true;
                bool closed = false;
                while (r.has(1)) {
                    char q = static_cast<char>(r.u8());
                    if (q == '\\') {
                        // A backslash at the end of the line leaves `closed` false, so it is
                        // reported as an unterminated text.
                        if (!r.has(1)) break;
                        q = static_cast<char>(r.u8());
                        if (q != '"' && q != '\\') {
                            err = "unknown escape in a text";
                            return false;
                        }
                    } else if (q == '"') {
                        closed = true;
                        break;
                    }
                    t.value.push_back(q);
                }
                if (!closed) {
                    err = "unterminated text";
                    return false;
                }
                continue;
            }
            // Only the first separator splits the token. Later ones belong to the value, so
            // `a=b:c` has the value b:c.
            if ((c == '=' || c == ':') && part == &t.key) {
                t.sep = c;
                part = &t.value;
                continue;
            }
            // After the closing quote only a blank or the end of the line may follow.
            if (t.quoted) {
                err = "characters after a closing quote";
                return false;
            }
            part->push_back(c);
        }
        out.push_back(std::move(t));
    }
}

// Reads a whole number within lo..hi and leaves `v` alone on failure. Base 16 is used only for a
// leading 0x, so 010 is ten, not octal, and a minus sign before 0x is refused.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& v) {
    if (s.empty() || s.size() > 20) return false;
    // strtoll reports overflow only by setting errno, so an old value must be cleared first.
    errno = 0;
    char* end = nullptr;
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const long long n = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    // Characters left over after the number make it invalid, as in 12ab.
    if (errno != 0 || !end || *end != 0) return false;
    if (n < lo || n > hi) return false;
    v = n;
    return true;
}

std::string GameText(const std::string& utf8) { return plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3); }

// The limit applies to the converted text, not to the UTF-8 input, where an accented letter takes
// two or three bytes. An unquoted value is refused, as is one that converts to nothing.
bool Name(const Token& t, std::string& out, size_t max) {
    if (!t.quoted) return false;
    std::string g = GameText(t.value);
    if (g.empty() || g.size() > max) return false;
    out = std::move(g);
    return true;
}

// Builds a message from the tokens starting at `from`: first the bare id, then the fields in
// order. `out` is written only after the finished message passes CheckServerMessage.
bool BuildMessage(const std::vector<Token>& toks, size_t from, std::vector<uint8_t>& out, std::string& err) {
    int64_t id = 0;
    if (toks.size() <= from || toks[from].sep || !ParseInt(toks[from].key, 0x35, 0xFD, id))
        return Fail(err, "send needs a message id 0x35..0xFD");
    plat::ByteWriter w;
    w.u8(static_cast<uint8_t>(id));
    // Zero can stand for "no count16", because offset 0 always holds the id.
    size_t countAt = 0;
    for (size_t i = from + 1; i < toks.size(); ++i) {
        const Token& t = toks[i];
        int64_t v = 0;
        if (t.sep == 0 && t.key == "count16") {
            if (countAt) return Fail(err, "count16 given twice");
            countAt = w.size();
            // Two bytes are held free here and filled in after the last field, when the size is
            // known.
            w.u16(0);
        } else if (t.sep != ':') {
            return Fail(err, "bad field '" + t.key + "'");
        } else if (t.key == "u8" && Num(t, -128, 255, v)) {
            // Negative and unsigned spellings share the field: -1 and 255 both give the byte 0xFF.
            // A number out of range matches no branch and ends in the bad field error below.
            w.u8(static_cast<uint8_t>(v));
        } else if (t.key == "u16" && Num(t, -32768, 65535, v)) {
            w.u16(static_cast<uint16_t>(v));
        } else if ((t.key == "u32" || t.key == "i32") && Num(t, INT32_MIN, UINT32_MAX, v)) {
            w.u32(static_cast<uint32_t>(v));
        } else if (t.key == "str" && t.quoted) {
            w.str(GameText(t.value)).u8(0);
        } else if (t.key == "hex" && !t.quoted && t.value.size() % 2 == 0) {
            // Each pair of digits becomes one byte, so 0a1b gives 0x0A and 0x1B; the even length
            // was checked above.
            for (size_t k = 0; k < t.value.size(); k += 2) {
                int64_t b = 0;
                if (!ParseInt("0x" + t.value.substr(k, 2), 0, 255, b)) return Fail(err, "bad hex field");
                w.u8(static_cast<uint8_t>(b));
            }
        } else {
            return Fail(err, "bad field '" + t.key + (t.sep ? std::string(1, t.sep) : "") + t.value + "'");
        }
        if (w.size() > kMaxSendBytes) return Fail(err, "message too long");
    }
    if (countAt) {
        // The count covers everything after the id, its own two bytes included, and is stored low
        // byte first. An id, count16 and two u8 fields make 5 bytes, so 4 is stored as 04 00.
        const size_t after = w.size() - 1;
        w.buffer()[countAt] = static_cast<uint8_t>(after);
        w.buffer()[countAt + 1] = static_cast<uint8_t>(after >> 8);
    }
    std::string why;
    if (!CheckServerMessage(w.buffer(), why)) return Fail(err, "message " + toks[from].key + ": " + why);
    out = std::move(w.buffer());
    return true;
}

}  // namespace scn

namespace {

using namespace scn;

// Writes into the scenario it was given by reference, so that object must outlive the parser. A
// later statement may rely on what earlier ones stored, such as the number of roles or steps.
class Parser {
public:
    explicit Parser(Scenario& s) : s_(s) {}

    // Needs at least one token. A failing statement must leave a text in `err`, because
    // ParseScenario looks at that and not at the return value.
    bool Statement(std::vector<Token>& toks, std::string& err) {
        const std::string verb = toks[0].key;
        if (toks[0].sep) return Fail(err, "a statement starts with a keyword");
        if (verb == "server") return Server(toks, err);
        if (verb == "world") return World(toks, err);
        if (verb == "role") return Role(toks, err);
        if (verb == "expect") return Expect(toks, err);
        if (verb == "send") return Send(toks, err);
        if (verb == "do") return Do(toks, err);
        if (verb == "wait") return Wait(toks, err);
        // WorldStatement is asked last and reports through `known` whether the keyword was its
        // own. This keeps an unknown keyword apart from a known one with bad settings, which
        // brings its own error.
        bool known = false;
        if (WorldStatement(toks, s_, line, known, err)) return true;
        if (!known) return Fail(err, "unknown keyword '" + verb + "'");
        return false;
    }

    // Set by ParseScenario before each statement and copied into the steps, so that each step
    // knows its source line.
    int line = 0;

private:
    // Values go straight into the scenario, so settings not named keep their defaults or what an
    // earlier `server` line gave them. `world` works the same way.
    bool Server(std::vector<Token>& toks, std::string& err) {
        return Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "idle") return Num(t, 1, 86400, s_.idleSeconds);
            if (t.key == "max") return Num(t, 1, 86400, s_.maxSeconds);
            if (t.key == "ping") return Num(t, 0, 3600000, s_.pingMs);
            return Fail(err, "unknown setting '" + t.key + "'");
        });
    }

    bool World(std::vector<Token>& toks, std::string& err) {
        WorldSpec& w = s_.world;
        return Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "map") return Num(t, 0, 69999, w.mapId);
            if (t.key == "stage") return Num(t, 0, 0xFFFFFFFF, w.stage);
            if (t.key == "x") return Num(t, 0, 0x3FFFFFF, w.at.x);
            if (t.key == "y") return Num(t, 0, 0x3FFFFFF, w.at.y);
            if (t.key == "player-npc") return Num(t, 1, 0xFFFFFFFF, w.playerNpcId);
            if (t.key == "player-id") return Num(t, 1, 0xFFFFFFFF, w.playerId);
            if (t.key == "life") return Num(t, 1, 0xFFFFFFF, w.life);
            if (t.key == "mana") return Num(t, 0, 0xFFFFFFF, w.mana);
            if (t.key == "money") return Num(t, 0, 2000000000, w.money);
            if (t.key == "weather") return Num(t, 0, 255, w.weather);
            if (t.key == "fight") return Num(t, 0, 1, w.fight);
            if (t.key == "hand-skill") return Num(t, 0, 0xFFFF, w.handSkill);
            if (t.key == "right-skill") return Num(t, 0, 0xFFFF, w.rightSkill);
            if (t.key == "item-object") return Num(t, 1, 32767, w.itemObject);
            if (t.key == "money-object") return Num(t, 1, 32767, w.moneyObject);
            if (t.key == "revive-fee") return Num(t, 0, 2000000000, w.reviveFee);
            if (t.key == "revives") return Num(t, 0, 0x7FFFFFFF, w.localRevives);
            return Fail(err, "unknown world setting '" + t.key + "'");
        });
    }

    bool Role(std::vector<Token>& toks, std::string& err) {
        if (s_.roles.size() >= kMaxRoles) return Fail(err, "at most 3 roles");
        // The role is collected in a local and added only once its settings are valid and it has a
        // name.
        RoleSpec r;
        if (!Pairs(toks, 1, err, [&](const Token& t) {
                if (t.key == "name") return Name(t, r.name);
                if (t.key == "gender") return Num(t, 0, 1, r.gender);
                if (t.key == "series") return Num(t, 1, 5, r.series);
                if (t.key == "faction") return Num(t, 0, 3, r.faction);
                if (t.key == "portrait") return Num(t, 0, 255, r.portrait);
                if (t.key == "level") return Num(t, 1, 255, r.level);
                return Fail(err, "unknown role setting '" + t.key + "'");
            }))
            return false;
        if (r.name.empty()) return Fail(err, "a role needs a name");
        s_.roles.push_back(std::move(r));
        return true;
    }

    bool StepRoom(std::string& err) {
        if (s_.steps.size() >= kMaxSteps) return Fail(err, "too many steps");
        return true;
    }

    bool Expect(std::vector<Token>& toks, std::string& err) {
        if (!StepRoom(err)) return false;
        if (toks.size() < 2 || toks[1].sep) return Fail(err, "expect needs a message name or id");
        Step st;
        st.kind = Step::Kind::Expect;
        // The time limit used when no timeout is given: 30 seconds.
        st.ms = 30000;
        st.line = line;
        const std::string& list = toks[1].key;
        size_t start = 0;
        // The loop also runs when `start` equals the length, so a trailing '|' yields an empty
        // last name to look up instead of being passed over. For "A|B" the pieces start at 0 and
        // 2, and 4 ends the loop.
        while (start <= list.size()) {
            size_t end = list.find('|', start);
            if (end == std::string::npos) end = list.size();
            const std::string one = list.substr(start, end - start);
            const ClientMessageInfo* info = FindClientMessage(one);
            int64_t id = 0;
            // A known message name wins; anything else must be a number from 0 to 255.
            if (info) id = info->id;
            else if (!ParseInt(one, 0, 255, id)) return Fail(err, "unknown client message '" + one + "'");
            if (st.ids.size() >= 16) return Fail(err, "too many alternatives");
            st.ids.push_back(static_cast<uint8_t>(id));
            start = end + 1;
        }
        for (size_t i = 2; i < toks.size(); ++i) {
            if (toks[i].key != "timeout" || toks[i].sep != '=' || !Num(toks[i], 1, 3600000, st.ms))
                return Fail(err, "expect takes only timeout=MS");
        }
        s_.steps.push_back(std::move(st));
        return true;
    }

    bool Send(std::vector<Token>& toks, std::string& err) {
        if (!StepRoom(err)) return false;
        Step st;
        st.kind = Step::Kind::Send;
        if (!BuildMessage(toks, 1, st.message, err)) return false;
        // The message has at least its id byte once BuildMessage succeeds, so index 0 exists.
        st.id = st.message[0];
        st.line = line;
        s_.steps.push_back(std::move(st));
        return true;
    }

    bool Do(std::vector<Token>& toks, std::string& err) {
        if (!StepRoom(err)) return false;
        Step st;
        st.kind = Step::Kind::Do;
        st.line = line;
        if (!ParseAction(toks, 1, st.action, err)) return false;
        s_.steps.push_back(std::move(st));
        return true;
    }

    bool Wait(std::vector<Token>& toks, std::string& err) {
        if (!StepRoom(err)) return false;
        Step st;
        st.kind = Step::Kind::Wait;
        st.line = line;
        // The time is a bare word and so sits in the token's key, while Num reads a token's value;
        // a temporary token moves it there.
        if (toks.size() != 2 || toks[1].sep || !Num(Token{"", toks[1].key}, 0, 3600000, st.ms))
            return Fail(err, "wait needs a time in ms");
        s_.steps.push_back(std::move(st));
        return true;
    }

    Scenario& s_;
};

}  // namespace

bool ParseScenario(std::string_view text, Scenario& out, std::string& error) {
    if (text.size() > kMaxScenarioBytes) {
        error = "scenario too large";
        return false;
    }
    // Work goes into a local scenario, so `out` is untouched when a line fails.
    Scenario s;
    Parser p(s);
    plat::ByteReader r(text);
    while (!r.atEnd()) {
        // Counted before the line is read, so the first line is 1; blank and comment lines count
        // too.
        ++p.line;
        const size_t start = r.pos();
        while (r.has(1) && text[r.pos()] != '\n') r.skip(1);
        const std::string_view line = text.substr(start, r.pos() - start);
        // Steps over the newline, which the last line may lack. A carriage return stays in the
        // line and is skipped by Tokenize as a blank.
        if (r.has(1)) r.skip(1);
        std::string err;
        if (line.size() > kMaxScenarioLine) err = "line too long";
        std::vector<Token> toks;
        // A line that is too long already has its error and is not tokenized.
        if (err.empty() && Tokenize(line, toks, err) && !toks.empty()) p.Statement(toks, err);
        if (!err.empty()) {
            error = "line " + std::to_string(p.line) + ": " + err;
            return false;
        }
    }
    // References are checked after the last line, when every statement has been stored. No line
    // number is put in front of this error here.
    if (std::string err; !CheckReferences(s, err)) {
        error = err;
        return false;
    }
    // A session needs a character to list, so a scenario without a `role` line gets one with
    // default settings.
    if (s.roles.empty()) {
        RoleSpec r;
        r.name = "TestHero";
        s.roles.push_back(r);
    }
    out = std::move(s);
    return true;
}

bool LoadScenario(const std::string& path, Scenario& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::string text;
    char buf[65536];
    // The last read usually comes up short and fails, yet its bytes count: a file of 70000 bytes
    // gives 65536, then 4464 from a failed read, then 0, which ends the loop.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<size_t>(f.gcount()));
        // Checking after each block stops a huge file early instead of reading it all into memory
        // first.
        if (text.size() > kMaxScenarioBytes) {
            error = path + ": scenario too large";
            return false;
        }
    }
    if (!ParseScenario(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

Scenario DefaultScenario() {
    // The names must be UTF-8 here, since they go through the same conversion as those in a file.
    // Keep the text valid when changing it: the parser's error is not passed on, and a failed
    // parse would return an empty scenario without roles.
    static const char* const kText =
        "world map=1 x=1600 y=3200\n"
        "role name=\"Hiệp Khách\" gender=0 series=1 level=10\n"
        "npc id=2001 template=1 name=\"Lính gác\" x=1700 y=3200 path=1700,3200;1900,3200\n"
        "npc id=2002 template=2 name=\"Thương nhân\" x=1500 y=3300 interval=2000 path=1500,3300;1500,3500;1400,3400\n";
    Scenario s;
    std::string err;
    ParseScenario(kText, s, err);
    return s;
}

}  // namespace ts

/*
 * Turns the text of a play into a list of InputStep in time order. ParseInputScript cuts the text
 * into lines, takes off `at`, the time and the event word, and hands the rest to ParseEvent, which
 * fills one step and leaves the aim of pointer events to ParseTarget. Those two return false with
 * the reason in `error`; ParseInputScript puts the line number before it and stops at the first
 * bad line. A step may be half filled by then, but it is dropped together with the steps before
 * it.
 */
#include "InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/ByteReader.h"
#include "platform/Input.h"

namespace e2e {

namespace {

// Going over a limit is an error; nothing is cut short. kMaxMs is one hour (60 * 60 * 1000) and
// bounds the time as written in the script.
constexpr size_t kMaxLine = 1024;
constexpr size_t kMaxSteps = 10000;
constexpr uint32_t kMaxMs = 3600000;

// The whole word must be a decimal number within lo..hi: `end` has to reach the terminator, so
// "12x" fails. errno is cleared first because strtol sets it on overflow but does not reset it. An
// empty word needs its own test, since strtol would give 0 for it. `v` is written on failure too,
// so use it only after true.
bool Number(const std::string& s, long lo, long hi, long& v) {
    errno = 0;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && !errno && end && !*end && v >= lo && v <= hi;
}

// The words of an event's arguments (runs of spaces or tabs part them).
std::vector<std::string> Words(const std::string& rest) {
    std::vector<std::string> words;
    for (size_t at = rest.find_first_not_of(" \t"); at != std::string::npos;
         at = rest.find_first_not_of(" \t", at)) {
        // The last word has no blank after it: min turns npos into the size, and the next search
        // from there ends the loop.
        const size_t end = std::min(rest.find_first_of(" \t", at), rest.size());
        words.push_back(rest.substr(at, end - at));
        at = end;
    }
    return words;
}

// The held key of a click ("ctrl", "shift"); false for another word.
bool HeldKey(const std::string& word, uint16_t& mods) {
    // `mods` is left alone when the word is no key, so callers may try a word that could be
    // something else.
    if (word == "ctrl") mods = plat::kModCtrl;
    else if (word == "shift") mods = plat::kModShift;
    else return false;
    return true;
}

// The target of a click, a right click or a move:
//   X Y [key] | ground X Y [key] | npc ID [key] | object ID | skill ID | bag [key] NAME | control WINDOW SECTION [DX DY] [key]
bool ParseTarget(const std::string& ev, const std::vector<std::string>& args, InputStep& st, std::string& error) {
    const bool move = ev == "move";
    // Both stay 0 unless a number is read, so a control target without DX DY gets x and y of 0,
    // with `offset` false.
    long v = 0, w = 0;
    if (!args.empty() && (args[0] == "npc" || args[0] == "object" || args[0] == "skill")) {
        st.target = args[0] == "npc"      ? InputStep::Target::Npc
                    : args[0] == "object" ? InputStep::Target::Object
                                          : InputStep::Target::Skill;
        // The count includes the target word: "npc 7 ctrl" is 3 words, allowed for a click on an
        // npc but not for a move, an object or a skill.
        const size_t most = st.target == InputStep::Target::Npc && !move ? 3 : 2;
        if (args.size() < 2 || args.size() > most || !Number(args[1], 1, 0xFFFFFFFFL, v)) {
            error = ev + " " + args[0] + " needs an id";
            return false;
        }
        st.id = static_cast<uint32_t>(v);
        if (args.size() == 3 && !HeldKey(args[2], st.mods)) {
            error = ev + ": unknown held key '" + args[2] + "'";
            return false;
        }
        return true;
    }
    if (!args.empty() && args[0] == "bag") {
        st.target = InputStep::Target::Bag;
        // A key word counts as a key only when a name follows it: "bag ctrl Sword" holds ctrl and
        // seeks "Sword", while "bag ctrl" seeks an item named "ctrl". In a move it is part of the
        // name. The words are joined by single spaces, so runs of blanks in a name collapse.
        size_t first = 1;
        if (!move && args.size() > 2 && HeldKey(args[1], st.mods)) first = 2;
        for (size_t i = first; i < args.size(); ++i) st.text += (i > first ? " " : "") + args[i];
        if (st.text.empty()) {
            error = ev + " bag needs an item name";
            return false;
        }
        return true;
    }
    if (!args.empty() && args[0] == "control") {
        st.target = InputStep::Target::Control;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // The key comes last here, and is taken off only if WINDOW and SECTION still remain. Any
        // other extra word stays in `rest` and fails the count of 2 or 4 below.
        if (!move && rest.size() >= 3 && HeldKey(rest.back(), st.mods)) rest.pop_back();
        if ((rest.size() != 2 && rest.size() != 4) ||
            (rest.size() == 4 && (!Number(rest[2], 0, 8192, v) || !Number(rest[3], 0, 8192, w)))) {
            error = ev + " control needs WINDOW SECTION [DX DY]" + (move ? "" : " [ctrl|shift]");
            return false;
        }
        st.window = rest[0];
        st.section = rest[1];
        st.offset = rest.size() == 4;
        st.x = static_cast<int>(v);
        st.y = static_cast<int>(w);
        return true;
    }
    // X Y, or a map point: ground X Y.
    const bool ground = !args.empty() && args[0] == "ground";
    // `at` is the index of X, so both forms share the checks below. "560 380 ctrl" has 3 words,
    // the most a click may have; a move stops at 2 and so never gets a held key.
    const size_t at = ground ? 1 : 0;
    const long most = ground ? 0x3FFFFFF : 8192;
    if (args.size() < at + 2 || args.size() > at + (move ? 2u : 3u) || !Number(args[at], 0, most, v) ||
        !Number(args[at + 1], 0, most, w)) {
        error = ev + (ground ? " ground" : "") + " needs X Y";
        return false;
    }
    if (args.size() == at + 3 && !HeldKey(args[at + 2], st.mods)) {
        error = ev + ": unknown held key '" + args[at + 2] + "'";
        return false;
    }
    st.target = ground ? InputStep::Target::Ground : InputStep::Target::Point;
    st.x = static_cast<int>(v);
    st.y = static_cast<int>(w);
    return true;
}

bool Fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

}  // namespace

int ScancodeOf(const std::string& name) {
    static const struct {
        const char* name;
        int code;
    } named[] = {{"Enter", plat::kScanReturn}, {"Tab", plat::kScanTab},         {"Escape", plat::kScanEscape},
                 {"Space", plat::kScanSpace},  {"Backspace", plat::kScanBackspace}, {"Up", plat::kScanUp},
                 {"Down", plat::kScanDown},    {"Left", plat::kScanLeft},       {"Right", plat::kScanRight}};
    // Names match exactly, case included: "enter" and "a" are unknown.
    for (const auto& n : named)
        if (name == n.name) return n.code;
    // Letters and digits are counted from the first code of their run, so "C" gives kScanA + 2.
    // "0" has its own line because its HID code comes after that of 9, not before 1.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return plat::kScanA + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') return plat::kScan1 + (name[0] - '1');
    if (name == "0") return plat::kScan0;
    // A lone "F" was already taken as a letter. "F5" gives kScanF1 + 4; "F0" and "F13" fall
    // outside 1..12 and are unknown.
    long f = 0;
    if (name.size() >= 2 && name[0] == 'F' && Number(name.substr(1), 1, 12, f))
        return plat::kScanF1 + static_cast<int>(f) - 1;
    return 0;
}

namespace {

// One event and its arguments into `st` (its kind and what it needs);
// `inner`: the event a repeat plays.
bool ParseEvent(const std::string& ev, const std::string& rest, bool inner, InputStep& st, std::string& error) {
    // Branches that test `rest` in their condition let a wrong argument fall through, so "close
    // now" ends as an unknown event. A key takes all of `rest` as its name, trailing blanks
    // included.
    if (ev == "key") {
        st.kind = InputStep::Kind::Key;
        st.scancode = ScancodeOf(rest);
        if (!st.scancode) return Fail(error, "unknown key '" + rest + "'");
    } else if (ev == "text") {
        st.kind = InputStep::Kind::Text;
        if (rest.empty()) return Fail(error, "text needs characters");
        st.text = rest;
    } else if (ev == "click" || ev == "rclick" || ev == "move") {
        st.kind = ev == "click" ? InputStep::Kind::Click
                                : ev == "rclick" ? InputStep::Kind::RightClick : InputStep::Kind::Move;
        if (!ParseTarget(ev, Words(rest), st, error)) return false;
    } else if (ev == "close" && rest.empty()) {
        st.kind = InputStep::Kind::Close;
    } else if (ev == "quit" && rest.empty()) {
        st.kind = InputStep::Kind::Quit;
    } else if (ev == "answer" && (rest == "yes" || rest == "no")) {
        st.kind = InputStep::Kind::Answer;
        st.x = rest == "yes" ? 1 : 0;
    } else if (ev == "wait" && (rest == "login" || rest == "world")) {
        st.kind = InputStep::Kind::Wait;
        st.state = rest == "login" ? InputStep::State::Login : InputStep::State::World;
    } else if (ev == "wait" && rest.rfind("seen ", 0) == 0 && rest.find_first_not_of(' ', 5) != std::string::npos) {
        st.kind = InputStep::Kind::Wait;
        st.state = InputStep::State::Seen;
        // 5 is the length of "seen ". Further spaces before TEXT are skipped, but blanks inside or
        // after it belong to the text looked for.
        st.text = rest.substr(rest.find_first_not_of(' ', 5));
    } else if (ev == "watch") {
        const std::vector<std::string> args = Words(rest);
        if (args.size() != 2) return Fail(error, "watch needs WINDOW SECTION");
        st.kind = InputStep::Kind::Watch;
        st.window = args[0];
        st.section = args[1];
    } else if (ev == "repeat" && !inner) {
        // repeat MS EVENT ARGS until TEXT
        const size_t space = rest.find(' ');
        // The last " until " parts event from TEXT, so TEXT cannot hold that word between spaces
        // itself. In "500 key Enter until Done", space is 3 and until is 13, which leaves the 9
        // characters "key Enter". With no event, as in "500 until Done", both are 3 and the test
        // below refuses it.
        const size_t until = rest.rfind(" until ");
        long every = 0;
        if (space == std::string::npos || until == std::string::npos || until <= space ||
            !Number(rest.substr(0, space), 50, 60000, every) || rest.find_first_not_of(' ', until + 7) == std::string::npos)
            return Fail(error, "repeat needs MS EVENT ARGS until TEXT");
        const std::string event = rest.substr(space + 1, until - space - 1);
        const size_t evEnd = std::min(event.find(' '), event.size());
        const std::string innerEv = event.substr(0, evEnd);
        const std::string innerRest = evEnd < event.size() ? event.substr(evEnd + 1) : std::string();
        if (innerEv != "key" && innerEv != "click" && innerEv != "rclick")
            return Fail(error, "repeat plays a key, a click or a right click");
        // The inner event fills the same step, so a repeat has no kind of its own: it is a key or
        // click step whose repeatMs is not 0. `inner` keeps a repeat from holding another.
        if (!ParseEvent(innerEv, innerRest, true, st, error)) return false;
        st.repeatMs = static_cast<uint32_t>(every);
        st.text = rest.substr(rest.find_first_not_of(' ', until + 7));
    } else {
        return Fail(error, "unknown event '" + ev + "'");
    }
    return true;
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<InputStep>& out, std::string& error) {
    std::vector<InputStep> steps;
    plat::ByteReader r(text);
    int lineNo = 0;
    while (!r.atEnd()) {
        // Blank and comment lines count too, so that the number in an error matches the script as
        // an editor shows it.
        ++lineNo;
        const size_t start = r.pos();
        while (r.has(1) && text[r.pos()] != '\n') r.skip(1);
        std::string line(text.substr(start, r.pos() - start));
        if (r.has(1)) r.skip(1);
        auto fail = [&](const std::string& why) {
            // `why` may be `error` itself, as in the call after ParseEvent; the right side is
            // built as a new string before it is assigned.
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        // Tested before comments are skipped and before the '\r' is dropped, so a long comment
        // fails too and the '\r' counts.
        if (line.size() > kMaxLine) return fail("line too long");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // at MS EVENT ARGS
        std::vector<std::string> words;
        size_t pos = first;
        std::string rest;
        // Only three words are split off. `pos` then stands at the first argument, and `rest`
        // keeps its inner blanks: "at 500 text a  b" types both spaces. Blanks after an event
        // without arguments leave `rest` empty, so "close" still matches.
        while (pos < line.size() && words.size() < 3) {
            const size_t end = line.find_first_of(" \t", pos);
            words.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            if (end == std::string::npos) {
                pos = line.size();
                break;
            }
            pos = line.find_first_not_of(" \t", end);
            if (pos == std::string::npos) pos = line.size();
        }
        rest = pos < line.size() ? line.substr(pos) : std::string();
        long ms = 0;
        if (words.size() < 3 || words[0] != "at" || !Number(words[1], 0, kMaxMs, ms))
            return fail("expected: at MS EVENT ARGS");
        if (steps.size() >= kMaxSteps) return fail("too many steps");
        InputStep st;
        st.atMs = static_cast<uint32_t>(ms);
        const std::string& ev = words[2];
        st.source = rest.empty() ? ev : ev + " " + rest;
        if (!ParseEvent(ev, rest, false, st, error)) return fail(error);
        steps.push_back(std::move(st));
    }
    // Lines may stand in any order of time. The sort must be stable so that steps with the same MS
    // play in the order written.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const InputStep& a, const InputStep& b) { return a.atMs < b.atMs; });
    // `out` is touched only here, so after a failure it still holds what the caller had in it. A
    // script with no events succeeds and leaves it empty.
    out = std::move(steps);
    return true;
}

}  // namespace e2e

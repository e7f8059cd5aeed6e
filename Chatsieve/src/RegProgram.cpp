/*
 * Compiles patterns and searches texts with the result. regcomp parses twice, first to size the
 * program and then to fill it, and derives shortcuts from its first nodes. regexec uses these to
 * choose the positions at which a match may begin and gives each to one CRegMatcher, whose step
 * count runs on across all tries. The matcher moves a single input position, and each recursive
 * call must match the whole rest of the program, so success comes back only from RX_END. Group
 * positions are written into the program while those calls return.
 */
#include <cstring>

#include "RegCompiler.h"
#include "chatsieve/RegExp.h"

using namespace regnode;

const char* RegErrorText(int code) {
    switch (code) {
    case REG_OK: return "";
    case REG_NULL_TEXT: return "NULL argument to regexec";
    case REG_CORRUPT_PROGRAM: return "corrupted regexp";
    case REG_BAD_OPCODE: return "regexp corruption";
    case REG_BAD_POINTERS: return "corrupted pointers";
    case REG_BAD_REPEAT: return "internal error: bad call of regrepeat";
    case REG_CORRUPT_OPCODE: return "corrupted opcode";
    case REG_NULL_TEMPLATE: return "NULL parm to regsub";
    case REG_DAMAGED_PROGRAM: return "damaged regexp fed to regsub";
    case REG_DAMAGED_MATCH: return "damaged match string";
    case REG_NULL_PATTERN: return "NULL argument to regcomp";
    case REG_TOO_BIG: return "regexp too big";
    case REG_TOO_MANY_GROUPS: return "too many ()";
    case REG_UNTERMINATED: return "unterminated ()";
    case REG_UNMATCHED_PAREN: return "unmatched ()";
    case REG_JUNK_ON_END: return "internal error: junk on end";
    case REG_EMPTY_OPERAND: return "*+ operand could be empty";
    case REG_NESTED_REPEAT: return "nested *?+";
    case REG_BAD_RANGE: return "invalid [] range";
    case REG_UNMATCHED_SET: return "unmatched []";
    case REG_UNEXPECTED: return "internal error: \\0|) unexpected";
    case REG_FOLLOWS_NOTHING: return "?+* follows nothing";
    case REG_TRAILING_BACKSLASH: return "trailing \\";
    case REG_STRCSPN: return "internal error: strcspn 0";
    case REG_NO_PROGRAM: return "NULL regexp";
    case REG_STEP_BUDGET: return "search step budget exceeded";
    case REG_TOO_DEEP: return "search nested too deep";
    default: return "Unknown error";
    }
}

void CRegErrorHandler::SetError(int code) {
    m_errorCode = code;
    m_error = RegErrorText(code);
}

void CRegErrorHandler::ClearError() {
    m_errorCode = REG_OK;
    m_error.clear();
}

// "ab*" becomes "[Aa][Bb]*": a set is a one-byte atom like the letter it replaces, so a repetition
// sign still applies to the last letter alone. A letter grows to four bytes, hence the reserve.
// Null gives an empty string.
std::string RegCaseInsensitive(const char* pattern) {
    std::string out;
    if (!pattern) return out;
    out.reserve(std::strlen(pattern) * 4 + 1);
    bool inSet = false;
    for (const char* p = pattern; *p; ++p) {
        char c = *p;
        if (c == '[') {
            inSet = true;
        } else if (c == ']') {
            inSet = false;
        } else if (!inSet && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            char lower = static_cast<char>(c | 0x20);
            out += '[';
            out += static_cast<char>(lower - 0x20);
            out += lower;
            out += ']';
            continue;
        }
        out += c;
    }
    return out;
}

bool CRegProgram::regcomp(const char* pattern) {
    ClearError();
    // Stays 0 on every early return below, which makes regexec refuse a program that was only
    // partly built.
    m_compiled = 0;
    if (!pattern) {
        SetError(REG_NULL_PATTERN);
        return false;
    }

    int flags = 0;
    CRegValidator validator(pattern);
    if (!validator.Parse(&flags)) {
        SetError(validator.ErrorCode());
        return false;
    }
    // Node offsets are signed 16-bit numbers, so a larger program could not be linked.
    if (validator.Size() >= kMaxSize) {
        SetError(REG_TOO_BIG);
        return false;
    }

    m_size = static_cast<int32_t>(validator.Size());
    m_program = std::make_unique<uint8_t[]>(static_cast<size_t>(m_size));
    CRegCompiler compiler(pattern, m_program.get(), m_size);
    if (!compiler.Parse(&flags)) {
        SetError(compiler.ErrorCode());
        return false;
    }
    // Catches any difference between the passes: bytes that did not fit as well as bytes left
    // unwritten.
    if (!compiler.WroteExactly()) {
        SetError(REG_CORRUPT_PROGRAM);
        return false;
    }

    // Optimisation data, taken when there is one top-level alternative.
    m_startByte = 0;
    m_anchored = 0;
    m_must = nullptr;
    m_mustLen = 0;
    m_hasFirstSet = false;
    m_groupsUsed = compiler.GroupsUsed();
    const uint8_t* first = m_program.get() + 1;
    const uint8_t* after = Next(first);
    // With one alternative the first branch is followed directly by RX_END. With several, a match
    // could begin in different ways, so no shortcut is taken from the first body.
    if (after && Op(after) == RX_END) {
        const uint8_t* scan = Operand(first);
        if (Op(scan) == RX_LITERAL)
            m_startByte = *Operand(scan);
        else if (Op(scan) == RX_AT_START)
            m_anchored = 1;
        else
            FindFirstSet(scan);
        if (flags & REGF_LOOPSTART) {
            const char* longest = nullptr;
            size_t len = 0;
            // The walk follows the top-level chain and does not enter branch bodies or operands of
            // repetitions, so it meets only literals that every match contains.
            for (int guard = m_size; scan && guard > 0; scan = Next(scan), --guard) {
                if (Op(scan) != RX_LITERAL) continue;
                const char* lit = reinterpret_cast<const char*>(Operand(scan));
                size_t n = std::strlen(lit);
                // On equal length the later literal wins: "[a-z]*foo.*bar" keeps "bar".
                if (n >= len) {
                    longest = lit;
                    len = n;
                }
            }
            m_must = longest;
            m_mustLen = static_cast<int32_t>(len);
        }
    }
    m_compiled = 1;
    return true;
}

// Sets one bit for each possible first byte: "a" is 97, so bit 1 of entry 12. Bits are only added,
// which relies on the array starting at zero and on a program being compiled once. RX_STAR gets no
// set because it may match nothing and leave the first byte to a later node.
void CRegProgram::FindFirstSet(const uint8_t* first) {
    const uint8_t* node = first;
    if (Op(node) == RX_PLUS) node = Operand(node);  // at least one repetition
    const uint8_t* opnd = Operand(node);
    switch (Op(node)) {
    case RX_IN_SET:
        for (const uint8_t* p = opnd; *p; ++p) m_firstSet[*p >> 3] |= static_cast<uint8_t>(1u << (*p & 7));
        break;
    case RX_NOT_IN_SET:
        // Zero is left out because it ends the text and no set node accepts it.
        for (int c = 1; c < 256; ++c)
            if (!std::strchr(reinterpret_cast<const char*>(opnd), c))
                m_firstSet[c >> 3] |= static_cast<uint8_t>(1u << (c & 7));
        break;
    case RX_LITERAL:  // the one-byte operand of a repetition
        m_firstSet[*opnd >> 3] |= static_cast<uint8_t>(1u << (*opnd & 7));
        break;
    default:
        return;
    }
    m_hasFirstSet = true;
}

// The owner count is not copied and starts at 0, since the copy belongs to the caller alone. The
// step budget is carried over, so a limit set on the original also holds for searches through the
// copy.
std::unique_ptr<CRegProgram> CRegProgram::Clone() const {
    auto copy = std::make_unique<CRegProgram>();
    copy->m_size = m_size;
    for (int i = 0; i < kGroups; ++i) {
        copy->m_startp[i] = m_startp[i];
        copy->m_endp[i] = m_endp[i];
    }
    copy->m_startByte = m_startByte;
    copy->m_anchored = m_anchored;
    copy->m_hasFirstSet = m_hasFirstSet;
    std::memcpy(copy->m_firstSet, m_firstSet, sizeof(m_firstSet));
    copy->m_groupsUsed = m_groupsUsed;
    if (m_program) {
        copy->m_program = std::make_unique<uint8_t[]>(static_cast<size_t>(m_size));
        std::memcpy(copy->m_program.get(), m_program.get(), static_cast<size_t>(m_size));
        // Points into the program buffer, so it is moved to the same offset in the new one; the
        // old address would dangle once the original is deleted.
        if (m_must)
            copy->m_must = reinterpret_cast<const char*>(copy->m_program.get()) +
                           (m_must - reinterpret_cast<const char*>(m_program.get()));
    }
    copy->m_mustLen = m_mustLen;
    copy->m_compiled = m_compiled;
    copy->m_groupCount = m_groupCount;
    copy->m_stepBudget = m_stepBudget;
    return copy;
}

// One search's walk over the program.
class CRegMatcher {
public:
    CRegMatcher(CRegProgram& prog, const char* text)
        : m_prog(prog), m_bol(text), m_budget(prog.m_stepBudget) {}

    bool Try(const char* at);
    bool Aborted() const { return m_aborted; }
    uint32_t Steps() const { return m_steps; }

private:
    bool Match(const uint8_t* scan);
    size_t Repeat(const uint8_t* node);
    const uint8_t* NextNode(const uint8_t* node);
    bool Step(size_t n);
    void Abort(int code) {
        // The first cause is kept; later aborts while the recursion unwinds do not replace its
        // text.
        if (!m_aborted) m_prog.SetError(code);
        m_aborted = true;
    }
    static bool IsWordByte(uint8_t c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    // One pass over the set's bytes, stopping at the first hit.
    static bool InSet(const uint8_t* set, uint8_t c) {
        for (; *set; ++set)
            if (*set == c) return true;
        return false;
    }

    CRegProgram& m_prog;
    const char* m_bol;     // the text start
    const char* m_input = nullptr;
    uint32_t m_budget;
    uint32_t m_steps = 0;
    int m_depth = 0;
    bool m_aborted = false;
};

inline bool CRegMatcher::Step(size_t n) {
    if (m_aborted) return false;
    // Compared by subtraction so that the sum cannot overflow; m_steps never exceeds m_budget.
    // With a budget of 10 and 8 steps taken, a request for 3 aborts and leaves the count at 10.
    if (n > m_budget - m_steps) {
        m_steps = m_budget;
        Abort(REG_STEP_BUDGET);
        return false;
    }
    m_steps += static_cast<uint32_t>(n);
    return true;
}

inline const uint8_t* CRegMatcher::NextNode(const uint8_t* node) {
    const uint8_t* next = Next(node);
    if (!next) return nullptr;
    const uint8_t* begin = m_prog.m_program.get() + 1;
    const uint8_t* end = m_prog.m_program.get() + m_prog.m_size;
    // The target must leave room for a whole node header inside the program. An offset of 0, as in
    // RX_END, gives null without an error.
    if (next < begin || end - next < kNodeSize) {
        m_prog.SetError(REG_BAD_POINTERS);
        return nullptr;
    }
    return next;
}

inline bool CRegMatcher::Try(const char* at) {
    if (!Step(1)) return false;
    // Group positions are written only on the way back from a whole match, so
    // a failed attempt leaves none behind: nothing to clear between attempts.
    m_input = at;
    if (Match(m_prog.m_program.get() + 1)) {
        m_prog.m_startp[0] = at;
        m_prog.m_endp[0] = m_input;
        return true;
    }
    return false;
}

inline size_t CRegMatcher::Repeat(const uint8_t* node) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(m_input);
    const uint8_t* opnd = Operand(node);
    // Never scan further than the steps that are left.
    size_t limit = static_cast<size_t>(m_budget - m_steps) + 1;
    size_t count = 0;
    switch (Op(node)) {
    case RX_ANY:
        while (count < limit && s[count] != 0) ++count;
        break;
    // Needs no test for the end of the text: the operand byte is not zero, so the terminating zero
    // differs from it.
    case RX_LITERAL:
        while (count < limit && s[count] == *opnd) ++count;
        break;
    case RX_IN_SET:
        while (count < limit && s[count] != 0 && InSet(opnd, s[count])) ++count;
        break;
    case RX_NOT_IN_SET:
        while (count < limit && s[count] != 0 && !InSet(opnd, s[count])) ++count;
        break;
    default:
        m_prog.SetError(REG_BAD_REPEAT);
        return 0;
    }
    // The scan may go one byte beyond the steps left, which is what makes this call abort: with 5
    // steps left and 8 matching bytes it stops at 6. m_input is not moved; the caller places it.
    Step(count);
    return count;
}

bool CRegMatcher::Match(const uint8_t* scan) {
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& depth) : d(++depth) {}
        ~DepthGuard() { --d; }
    } guard(m_depth);
    // Single nodes are handled in the loop below, while alternatives, repetitions and groups
    // recurse. "(ab)*" goes three levels deeper on each round, so some 660 repetitions reach the
    // limit.
    if (m_depth > CRegProgram::kMaxDepth) {
        Abort(REG_TOO_DEEP);
        return false;
    }

    while (scan) {
        if (!Step(1)) return false;
        const uint8_t* next = NextNode(scan);
        const uint8_t in = static_cast<uint8_t>(*m_input);
        const uint8_t op = Op(scan);
        switch (op) {
        case RX_AT_START:
            if (m_input != m_bol) return false;
            break;
        case RX_AT_END:
            if (in != 0) return false;
            break;
        case RX_ANY:
            if (in == 0) return false;
            ++m_input;
            break;
        case RX_LITERAL: {
            // Compared and measured in one pass; the text's zero ends it too.
            const char* opnd = reinterpret_cast<const char*>(Operand(scan));
            // Also fails at the end of the text, since a literal holds at least one byte and none
            // of its bytes is zero.
            if (*opnd != static_cast<char>(in)) return false;
            size_t i = 1;
            while (opnd[i] != 0 && opnd[i] == m_input[i]) ++i;
            if (opnd[i] != 0) return false;
            m_input += i;
            break;
        }
        case RX_IN_SET:
            if (in == 0 || !InSet(Operand(scan), in)) return false;
            ++m_input;
            break;
        case RX_NOT_IN_SET:
            if (in == 0 || InSet(Operand(scan), in)) return false;
            ++m_input;
            break;
        case RX_BACK:
        case RX_EMPTY:
            break;
        case RX_BRANCH:
            // Continuing in the loop instead of recursing saves a level of depth for every group
            // and pattern without "|".
            if (!next || Op(next) != RX_BRANCH) {
                next = Operand(scan);  // one alternative: no need to come back
            } else {
                do {
                    const char* save = m_input;
                    if (Match(Operand(scan))) return true;
                    if (m_aborted) return false;
                    // A failed Match leaves m_input wherever it stopped, so it is put back before
                    // the next alternative.
                    m_input = save;
                    scan = NextNode(scan);
                } while (scan && Op(scan) == RX_BRANCH);
                return false;
            }
            break;
        case RX_STAR:
        case RX_PLUS: {
            // Only try the rest where the literal that follows can begin.
            uint8_t nextch = (next && Op(next) == RX_LITERAL) ? *Operand(next) : 0;
            size_t min = op == RX_STAR ? 0 : 1;
            const char* save = m_input;
            size_t no = Repeat(Operand(scan));
            if (m_aborted) return false;
            // Longest first, giving back one byte at a time. For "a*ab" on "aaab" the count is 3:
            // after three bytes comes "b", which cannot begin "ab", so that try is skipped, and
            // the rest matches after two. RX_PLUS with a count of 0 never enters the loop.
            for (; no + 1 > min; --no) {
                m_input = save + no;
                if (nextch == 0 || static_cast<uint8_t>(*m_input) == nextch) {
                    if (Match(next)) return true;
                    if (m_aborted) return false;
                }
                if (no == 0) break;
            }
            return false;
        }
        case RX_WORD_START:
            if (!IsWordByte(in)) return false;
            // The start of the text is tested first because there is no byte before it to read.
            if (m_input != m_bol && IsWordByte(static_cast<uint8_t>(m_input[-1]))) return false;
            break;
        case RX_WORD_END:
            // Looks only at the byte at the position; the terminating zero is not a word byte, so
            // this holds at the end of the text.
            if (IsWordByte(in)) return false;
            break;
        case RX_END:
            return true;
        default:
            if (op > RX_OPEN && op < RX_OPEN + CRegProgram::kGroups) {
                int n = op - RX_OPEN;
                const char* save = m_input;
                if (!Match(next)) return false;
                // The innermost call returns first, so for a repeated group the last round sets
                // the position and earlier rounds leave it alone: "(a|b)*" on "ab" gives "b" for
                // group 1. RX_CLOSE follows the same rule, which keeps start and end from the same
                // round.
                if (!m_prog.m_startp[n]) m_prog.m_startp[n] = save;
                return true;
            }
            if (op > RX_CLOSE && op < RX_CLOSE + CRegProgram::kGroups) {
                int n = op - RX_CLOSE;
                const char* save = m_input;
                if (!Match(next)) return false;
                if (!m_prog.m_endp[n]) m_prog.m_endp[n] = save;
                return true;
            }
            m_prog.SetError(REG_BAD_OPCODE);
            return false;
        }
        scan = next;
    }
    // A chain that ends without RX_END.
    m_prog.SetError(REG_BAD_POINTERS);
    return false;
}

// Does not clear an earlier error; CRegPattern::Search does that before calling. False can mean no
// match or an aborted search, which LastSearchAborted tells apart.
bool CRegProgram::regexec(const char* text) {
    // A search never leaves positions of an earlier text behind.
    for (int i = 0; i < kGroups; ++i) m_startp[i] = m_endp[i] = nullptr;
    m_steps = 0;
    m_aborted = false;
    if (!text) {
        SetError(REG_NULL_TEXT);
        return false;
    }
    if (!m_program || m_size < 1 || m_program[0] != kMarker || !m_compiled) {
        SetError(REG_CORRUPT_PROGRAM);
        return false;
    }
    // A literal that every match holds must be in the text.
    if (m_must && !std::strstr(text, m_must)) return false;

    CRegMatcher matcher(*this, text);
    bool found = false;
    // "^" holds at the start of the text and nowhere else, so one try is enough.
    if (m_anchored) {
        found = matcher.Try(text);
    } else if (m_startByte != 0) {
        found = matcher.Try(text);
        // The test of *s keeps an empty text from being searched beyond its terminating zero. The
        // start byte is not zero here, so strchr cannot stop at the terminator.
        for (const char* s = text; !found && !matcher.Aborted() && *s;) {
            s = std::strchr(s + 1, static_cast<char>(m_startByte));
            if (!s) break;
            found = matcher.Try(s);
        }
    } else if (m_hasFirstSet) {
        // Only positions holding a byte the first node accepts (never the
        // terminating zero) can begin a match.
        for (const uint8_t* s = reinterpret_cast<const uint8_t*>(text); *s && !matcher.Aborted(); ++s) {
            if (!(m_firstSet[*s >> 3] & (1u << (*s & 7)))) continue;
            if (matcher.Try(reinterpret_cast<const char*>(s))) {
                found = true;
                break;
            }
        }
    } else {
        const char* s = text;
        for (;;) {
            if (matcher.Try(s)) {
                found = true;
                break;
            }
            // Tested after the try, so the position of the terminating zero is tried too; "$" and
            // patterns that match nothing can succeed there.
            if (matcher.Aborted() || *s == 0) break;
            ++s;
        }
    }
    m_steps = matcher.Steps();
    m_aborted = matcher.Aborted();
    return found;
}

// The chat filter's regular-expression engine.
//
// A pattern is compiled into a program of 3-byte nodes (opcode, signed 16-bit
// little-endian offset to the next node) followed by their operands, and a
// text is searched with a backtracking matcher that walks that program and
// takes the leftmost match, trying alternatives in order and repetitions
// greedily.  Patterns and texts are zero-terminated byte strings in the game's
// 8-bit encoding; the engine compares single bytes, so a double-byte character
// is two bytes to it (a set holding a byte of 0x80 or above matches that byte).
//
// Syntax: ^ $ . [set] [^set] with ranges a-z, ( ) groups 1 to 9, | between
// alternatives, * + ? after one atom, backslash < and > for word start and
// word end, backslash before any other byte for that byte itself.
//
// Searches are bounded: every search has a step budget and a recursion depth
// limit, and a search that runs out of either ends as "no match" with its own
// error text, so a hostile text never freezes the caller.  Such a search has
// not ruled a match out: the text filter counts it as forbidden.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Opcodes of the compiled program.
enum RegOpcode : uint8_t {
    RX_END = 0,         // end of the program: the match succeeds
    RX_AT_START = 1,    // ^
    RX_AT_END = 2,      // $
    RX_ANY = 3,         // .
    RX_IN_SET = 4,      // [...]   operand: zero-terminated member bytes
    RX_NOT_IN_SET = 5,  // [^...]  operand: zero-terminated member bytes
    RX_BRANCH = 6,      // one alternative; operand: the alternative's body
    RX_BACK = 7,        // no-op whose next node lies before it
    RX_LITERAL = 8,     // operand: zero-terminated bytes to match in order
    RX_EMPTY = 9,       // matches the empty string
    RX_STAR = 10,       // operand: one one-byte node, repeated 0 or more times
    RX_PLUS = 11,       // operand: one one-byte node, repeated 1 or more times
    RX_WORD_START = 12,
    RX_WORD_END = 13,
    RX_OPEN = 20,   // RX_OPEN + n (n = 1..9): start of group n
    RX_CLOSE = 30,  // RX_CLOSE + n: end of group n
};

// Error numbers; RegErrorText gives their texts.
enum RegError : int {
    REG_OK = 0,
    REG_NULL_TEXT = 1,          // "NULL argument to regexec"
    REG_CORRUPT_PROGRAM = 2,    // "corrupted regexp"
    REG_BAD_OPCODE = 3,         // "regexp corruption"
    REG_BAD_POINTERS = 4,       // "corrupted pointers"
    REG_BAD_REPEAT = 5,         // "internal error: bad call of regrepeat"
    REG_CORRUPT_OPCODE = 6,     // "corrupted opcode"
    REG_NULL_TEMPLATE = 7,      // "NULL parm to regsub"
    REG_DAMAGED_PROGRAM = 8,    // "damaged regexp fed to regsub"
    REG_DAMAGED_MATCH = 9,      // "damaged match string"
    REG_NULL_PATTERN = 10,      // "NULL argument to regcomp"
    REG_TOO_BIG = 11,           // "regexp too big"
    REG_TOO_MANY_GROUPS = 12,   // "too many ()"
    REG_UNTERMINATED = 13,      // "unterminated ()"
    REG_UNMATCHED_PAREN = 14,   // "unmatched ()"
    REG_JUNK_ON_END = 15,       // "internal error: junk on end"
    REG_EMPTY_OPERAND = 16,     // "*+ operand could be empty"
    REG_NESTED_REPEAT = 17,     // "nested *?+"
    REG_BAD_RANGE = 18,         // "invalid [] range"
    REG_UNMATCHED_SET = 19,     // "unmatched []"
    REG_UNEXPECTED = 20,        // "internal error: \0|) unexpected"
    REG_FOLLOWS_NOTHING = 21,   // "?+* follows nothing"
    REG_TRAILING_BACKSLASH = 22,  // "trailing \"
    REG_STRCSPN = 23,           // "internal error: strcspn 0"
    REG_NO_PROGRAM = 24,        // "NULL regexp"
    REG_STEP_BUDGET = 25,       // "search step budget exceeded"
    REG_TOO_DEEP = 26,          // "search nested too deep"
};

// The text of an error number; "Unknown error" for a number outside the table.
const char* RegErrorText(int code);

// The case-insensitive form of a pattern: outside brackets every ASCII letter
// x becomes "[Xx]"; everything else, bracket contents included, is kept.
std::string RegCaseInsensitive(const char* pattern);

// Holds the text of the last error (empty after success).
class CRegErrorHandler {
public:
    const std::string& ErrorText() const { return m_error; }
    int ErrorCode() const { return m_errorCode; }
    void SetError(int code);
    void ClearError();

private:
    std::string m_error;
    int m_errorCode = REG_OK;
};

class CRegProgramAccessor;
class CRegPattern;

// A compiled expression.  The match positions of the last search live here,
// so a program is searched by one thread at a time.
class CRegProgram : public CRegErrorHandler {
public:
    static constexpr int kGroups = 10;         // the whole match and groups 1 to 9
    static constexpr int32_t kMaxSize = 32767; // programs of this size or more are refused
    static constexpr uint8_t kMarker = 0x9C;   // byte 0 of every program
    // Steps one search may take (a step is one node visited, one try begun or
    // one byte scanned by a repetition) and how deep it may recurse.
    static constexpr uint32_t kDefaultStepBudget = 200000;
    static constexpr int kMaxDepth = 2000;

    CRegProgram() = default;
    CRegProgram(const CRegProgram&) = delete;
    CRegProgram& operator=(const CRegProgram&) = delete;

    // Compiles the pattern; false with the error text on failure.  A program
    // is compiled once.
    bool regcomp(const char* pattern);
    // Searches the text; true when the program matches somewhere in it, with
    // the match positions set.
    bool regexec(const char* text);
    // A private copy: program, optimisation data and match positions; error
    // text empty, no other owners.
    std::unique_ptr<CRegProgram> Clone() const;

    bool IsCompiled() const { return m_compiled != 0; }
    int32_t ProgramSize() const { return m_size; }
    const uint8_t* Program() const { return m_program.get(); }
    uint8_t StartByte() const { return m_startByte; }
    bool IsAnchored() const { return m_anchored != 0; }
    const char* RequiredLiteral() const { return m_must; }
    int32_t RequiredLength() const { return m_mustLen; }
    const char* MatchStart(int n) const { return (n >= 0 && n < kGroups) ? m_startp[n] : nullptr; }
    const char* MatchEnd(int n) const { return (n >= 0 && n < kGroups) ? m_endp[n] : nullptr; }

    void SetStepBudget(uint32_t steps) { m_stepBudget = steps; }
    uint32_t StepBudget() const { return m_stepBudget; }
    // Steps taken by the last search (never more than the budget).
    uint32_t LastSteps() const { return m_steps; }
    // True when the last search ran out of steps or depth.
    bool LastSearchAborted() const { return m_aborted; }

private:
    void FindFirstSet(const uint8_t* first);

    friend class CRegProgramAccessor;
    friend class CRegPattern;
    friend class CRegMatcher;

    const char* m_startp[kGroups] = {};
    const char* m_endp[kGroups] = {};
    int32_t m_size = 0;
    uint8_t m_startByte = 0;
    uint8_t m_anchored = 0;
    // Bytes a match can begin with, when the program's first node says so
    // (a set, or a repeated one-byte node that must occur once): tries at
    // other positions cannot succeed and are skipped.
    bool m_hasFirstSet = false;
    uint8_t m_firstSet[32] = {};
    int m_groupsUsed = 0;
    const char* m_must = nullptr;  // inside m_program
    int32_t m_mustLen = 0;
    std::unique_ptr<uint8_t[]> m_program;
    uint8_t m_compiled = 0;
    int32_t m_extraOwners = 0;
    int32_t m_groupCount = -1;
    uint32_t m_stepBudget = kDefaultStepBudget;
    uint32_t m_steps = 0;
    bool m_aborted = false;
};

// A compiled expression as the filter stores it.  Copies share the program;
// a search through a shared program first takes a private copy of it.
class CRegPattern {
public:
    CRegPattern() = default;
    CRegPattern(const char* pattern, bool caseInsensitive);
    CRegPattern(const CRegPattern& other);
    CRegPattern(CRegPattern&& other) noexcept;
    CRegPattern& operator=(const CRegPattern& other);
    CRegPattern& operator=(CRegPattern&& other) noexcept;
    ~CRegPattern();

    bool IsCompiled() const { return m_program && m_program->IsCompiled(); }
    // True when the expression matches somewhere in the text.  A pattern that
    // did not compile matches nothing and keeps its compile error.
    bool Search(const char* text);
    const std::string& ErrorText() const;
    int ErrorCode() const;

    // The last search's groups (0 is the whole match).  An unset group, a
    // number outside 0..9 and a pattern without a program answer -1 (or an
    // empty text).
    std::string GroupText(int n);
    int GroupLength(int n);
    int GroupStart(int n);
    int GroupCount();

    // Builds a text from a template: "&" and backslash-0 stand for the whole
    // match, backslash-1..9 for that group, backslash-& and backslash-backslash
    // for the character itself.
    std::string regsub(const char* tmpl);

    CRegProgram* Program() { return m_program; }
    const CRegProgram* Program() const { return m_program; }

private:
    void ReleaseProgram();
    bool CheckProgram();

    const char* m_text = nullptr;  // the last searched text (not owned)
    CRegErrorHandler m_error;
    CRegProgram* m_program = nullptr;
};

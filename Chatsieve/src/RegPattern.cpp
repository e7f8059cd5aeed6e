/*
 * Gives filter rules value semantics over a shared compiled program. m_extraOwners counts the
 * holders beyond the first, so the holder that finds it at 0 deletes the program. Search takes a
 * private copy when the program is shared, then records positions that the group queries and
 * regsub read. Those positions point into the caller's text, which must stay alive and unchanged
 * until the results have been read.
 */
#include <cstring>
#include <new>

#include "chatsieve/RegExp.h"

CRegPattern::CRegPattern(const char* pattern, bool caseInsensitive) {
    m_program = new (std::nothrow) CRegProgram;
    if (!m_program) return;
    try {
        // A null pattern goes to regcomp unchanged to get its error; rewritten, it would become an
        // empty pattern, which matches every text.
        if (caseInsensitive && pattern) {
            std::string rewritten = RegCaseInsensitive(pattern);
            m_program->regcomp(rewritten.c_str());
        } else {
            m_program->regcomp(pattern);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the program is
        // freed here.
        delete m_program;
        m_program = nullptr;
        throw;
    }
}

CRegPattern::CRegPattern(const CRegPattern& other)
    : m_text(other.m_text), m_error(other.m_error), m_program(other.m_program) {
    if (m_program) ++m_program->m_extraOwners;
}

CRegPattern::CRegPattern(CRegPattern&& other) noexcept
    : m_text(other.m_text), m_error(std::move(other.m_error)), m_program(other.m_program) {
    // The share moves over with its count unchanged; the source is left without a program.
    other.m_program = nullptr;
}

CRegPattern& CRegPattern::operator=(const CRegPattern& other) {
    if (this == &other) return *this;
    // If both sides already share one program, its count is at least 1, so this only lowers it and
    // the program survives for the lines below.
    ReleaseProgram();
    m_text = other.m_text;
    m_error = other.m_error;
    m_program = other.m_program;
    if (m_program) ++m_program->m_extraOwners;
    return *this;
}

CRegPattern& CRegPattern::operator=(CRegPattern&& other) noexcept {
    if (this == &other) return *this;
    ReleaseProgram();
    m_text = other.m_text;
    m_error = std::move(other.m_error);
    m_program = other.m_program;
    other.m_program = nullptr;
    return *this;
}

CRegPattern::~CRegPattern() { ReleaseProgram(); }

void CRegPattern::ReleaseProgram() {
    if (!m_program) return;
    if (m_program->m_extraOwners == 0)
        delete m_program;
    else
        --m_program->m_extraOwners;
    m_program = nullptr;
}

bool CRegPattern::CheckProgram() {
    if (m_program) return true;
    m_error.SetError(REG_NO_PROGRAM);
    return false;
}

const std::string& CRegPattern::ErrorText() const {
    return m_program ? m_program->ErrorText() : m_error.ErrorText();
}

int CRegPattern::ErrorCode() const { return m_program ? m_program->ErrorCode() : m_error.ErrorCode(); }

bool CRegPattern::Search(const char* text) {
    m_error.ClearError();
    if (!CheckProgram()) return false;
    // A pattern that did not compile keeps its compile error and matches nothing.
    if (!m_program->IsCompiled()) return false;
    m_program->ClearError();
    m_text = text;
    if (m_program->m_extraOwners > 0) {
        // Searching writes match positions: give up the share first.
        CRegProgram* own = m_program->Clone().release();
        // Lowered only after Clone has succeeded; if it throws, this object still holds its
        // counted share.
        --m_program->m_extraOwners;
        m_program = own;
    }
    bool found = m_program->regexec(text);
    // Counts without gaps from the whole match on: "(a)|(b)" on "b" leaves group 1 unset, so
    // GroupCount gives 0 although group 2 can be read. A failed search gives -1.
    int set = 0;
    while (set < CRegProgram::kGroups && m_program->m_startp[set]) ++set;
    m_program->m_groupCount = set - 1;
    return found;
}

int CRegPattern::GroupCount() {
    if (!CheckProgram()) return -1;
    return m_program->m_groupCount;
}

int CRegPattern::GroupStart(int n) {
    if (!CheckProgram()) return -1;
    const char* s = m_program->MatchStart(n);
    const char* e = m_program->MatchEnd(n);
    if (!s || !e || !m_text) return -1;
    return static_cast<int>(s - m_text);
}

int CRegPattern::GroupLength(int n) {
    if (!CheckProgram()) return -1;
    const char* s = m_program->MatchStart(n);
    const char* e = m_program->MatchEnd(n);
    if (!s || !e || e < s) return -1;
    return static_cast<int>(e - s);
}

std::string CRegPattern::GroupText(int n) {
    int len = GroupLength(n);
    if (len < 0) return {};
    return std::string(m_program->MatchStart(n), static_cast<size_t>(len));
}

std::string CRegPattern::regsub(const char* tmpl) {
    if (!CheckProgram()) return {};
    CRegProgram& prog = *m_program;
    if (!tmpl) {
        prog.SetError(REG_NULL_TEMPLATE);
        return {};
    }
    if (!prog.m_program || prog.m_size < 1 || prog.m_program[0] != CRegProgram::kMarker) {
        prog.SetError(REG_DAMAGED_PROGRAM);
        return {};
    }
    std::string out;
    const char* src = tmpl;
    char c;
    while ((c = *src++) != 0) {
        int no;
        if (c == '&')
            no = 0;
        else if (c == '\\' && *src >= '0' && *src <= '9')
            no = *src++ - '0';
        else
            no = -1;
        if (no < 0) {
            // A backslash before any other character is kept, so both characters reach the output.
            if (c == '\\' && (*src == '\\' || *src == '&')) c = *src++;
            out += c;
            continue;
        }
        const char* s = prog.m_startp[no];
        const char* e = prog.m_endp[no];
        if (!s || !e || e < s) continue;  // an unset group adds nothing
        size_t len = static_cast<size_t>(e - s);
        // Stops at a zero byte, so a text that has become shorter is not read beyond its new end.
        size_t copied = strnlen(s, len);
        out.append(s, copied);
        if (copied < len) {
            // The text changed under the match since the search.
            prog.SetError(REG_DAMAGED_MATCH);
            return {};
        }
    }
    return out;
}

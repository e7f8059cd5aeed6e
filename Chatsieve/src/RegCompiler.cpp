/*
 * Turns a pattern into nodes by recursive descent: an expression is made of alternatives, an
 * alternative of pieces, a piece of an atom with an optional repetition sign. The parser writes
 * only through five emit and link operations, which the counting and the writing pass implement
 * differently, so no parse decision may depend on what a node holds. Each step returns its first
 * node, or null after an error, and passes up flags that decide how a repetition is built.
 * Operands directly follow their node, and nodes are joined by relative offsets once both ends
 * exist.
 */
#include "RegCompiler.h"

#include <cstring>

using namespace regnode;

namespace {

bool IsRepeatSign(uint8_t c) { return c == '*' || c == '+' || c == '?'; }

// Bytes after which a literal run ends with the byte taken.
bool EndsRun(uint8_t c) {
    switch (c) {
    case 0:
    case '\n':
    case '$':
    case '(':
    case ')':
    case '.':
    case '[':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

}  // namespace

bool CRegCompilerBase::Parse(int* flags) {
    *flags = REGF_WORST;
    return ParseExpression(false, flags) != nullptr;
}

// A whole pattern, or a group after its "(".
uint8_t* CRegCompilerBase::ParseExpression(bool group, int* flagp) {
    *flagp = REGF_NONEMPTY;
    int groupNo = 0;
    uint8_t* ret = nullptr;
    if (group) {
        // Groups are numbered in the order of their opening brackets; a tenth "(" fails here.
        if (m_nextGroup >= CRegProgram::kGroups) return Fail(REG_TOO_MANY_GROUPS);
        groupNo = m_nextGroup++;
        ret = EmitNode(static_cast<uint8_t>(RX_OPEN + groupNo));
    }

    int flags = 0;
    uint8_t* br = ParseBranch(&flags);
    if (!br) return nullptr;
    if (ret)
        LinkTail(ret, br);
    else
        ret = br;
    // One alternative that can match nothing makes the whole expression able to, whereas a leading
    // repetition in one alternative is enough for REGF_LOOPSTART.
    if (!(flags & REGF_NONEMPTY)) *flagp &= ~REGF_NONEMPTY;
    *flagp |= flags & REGF_LOOPSTART;
    while (*m_pos == '|') {
        ++m_pos;
        br = ParseBranch(&flags);
        if (!br) return nullptr;
        LinkTail(ret, br);
        if (!(flags & REGF_NONEMPTY)) *flagp &= ~REGF_NONEMPTY;
        *flagp |= flags & REGF_LOOPSTART;
    }

    // The closing node; every branch body ends in it.
    uint8_t* ender = EmitNode(static_cast<uint8_t>(group ? RX_CLOSE + groupNo : int{RX_END}));
    LinkTail(ret, ender);
    // Nodes that are not branches are passed over. For "ab|c" the branches lie at 1 and 10, their
    // literals at 4 and 13 and RX_END at 18: the chain runs 1, 10, 18, and this loop points both
    // literals to 18.
    for (uint8_t* n = ret; n; n = Next(n)) LinkOperandTail(n, ender);

    if (group) {
        if (*m_pos != ')') return Fail(REG_UNTERMINATED);
        ++m_pos;
    } else if (*m_pos != 0) {
        return Fail(*m_pos == ')' ? REG_UNMATCHED_PAREN : REG_JUNK_ON_END);
    }
    return ret;
}

// One alternative: pieces up to the end, "|" or ")".
uint8_t* CRegCompilerBase::ParseBranch(int* flagp) {
    *flagp = REGF_WORST;
    uint8_t* ret = EmitNode(RX_BRANCH);
    uint8_t* chain = nullptr;
    while (*m_pos != 0 && *m_pos != '|' && *m_pos != ')') {
        int flags = 0;
        uint8_t* latest = ParsePiece(&flags);
        if (!latest) return nullptr;
        *flagp |= flags & REGF_NONEMPTY;
        if (!chain)
            *flagp |= flags & REGF_LOOPSTART;
        else
            LinkTail(chain, latest);
        chain = latest;
    }
    // An empty alternative, as in "a||b", still needs a body; otherwise the branch's operand would
    // be whatever node is emitted next.
    if (!chain) EmitNode(RX_EMPTY);
    return ret;
}

// An atom with an optional "*", "+" or "?".
uint8_t* CRegCompilerBase::ParsePiece(int* flagp) {
    int flags = 0;
    uint8_t* ret = ParseAtom(&flags);
    if (!ret) return nullptr;

    uint8_t op = *m_pos;
    if (!IsRepeatSign(op)) {
        *flagp = flags;
        return ret;
    }
    // A body that can match nothing would let the loop go round without moving through the text,
    // so "(a*)*" is refused; "?" takes its atom at most once and may have one.
    if (!(flags & REGF_NONEMPTY) && op != '?') return Fail(REG_EMPTY_OPERAND);
    switch (op) {
    case '*': *flagp = REGF_LOOPSTART; break;
    case '+': *flagp = REGF_LOOPSTART | REGF_NONEMPTY; break;
    default: *flagp = REGF_WORST; break;
    }

    // A one-byte atom gets a counted node, which the matcher repeats without recursing for each
    // byte.
    if (op == '*' && (flags & REGF_SIMPLE)) {
        InsertNode(RX_STAR, ret);
    } else if (op == '*') {
        // (atom, back to the branch) or nothing
        InsertNode(RX_BRANCH, ret);
        // RX_BACK becomes the tail of the body, so the next call links that node back to the
        // branch. The second branch, holding RX_EMPTY, is the way out and is tried after another
        // round.
        LinkOperandTail(ret, EmitNode(RX_BACK));
        LinkOperandTail(ret, ret);
        LinkTail(ret, EmitNode(RX_BRANCH));
        LinkTail(ret, EmitNode(RX_EMPTY));
    } else if (op == '+' && (flags & REGF_SIMPLE)) {
        InsertNode(RX_PLUS, ret);
    } else if (op == '+') {
        // atom, then (back to the atom) or nothing
        uint8_t* next = EmitNode(RX_BRANCH);
        LinkTail(ret, next);
        // Must be emitted before the second branch, because it is the operand of the branch just
        // written.
        LinkTail(EmitNode(RX_BACK), ret);
        LinkTail(next, EmitNode(RX_BRANCH));
        LinkTail(ret, EmitNode(RX_EMPTY));
    } else {
        // atom or nothing
        InsertNode(RX_BRANCH, ret);
        LinkTail(ret, EmitNode(RX_BRANCH));
        uint8_t* next = EmitNode(RX_EMPTY);
        LinkTail(ret, next);
        // The atom has to jump over the second branch to the RX_EMPTY where both ways meet.
        LinkOperandTail(ret, next);
    }
    ++m_pos;
    if (IsRepeatSign(*m_pos)) return Fail(REG_NESTED_REPEAT);
    return ret;
}

uint8_t* CRegCompilerBase::ParseAtom(int* flagp) {
    *flagp = REGF_WORST;
    uint8_t c = *m_pos;
    switch (c) {
    case '^':
        ++m_pos;
        return EmitNode(RX_AT_START);
    case '$':
        ++m_pos;
        return EmitNode(RX_AT_END);
    case '.':
        ++m_pos;
        *flagp |= REGF_NONEMPTY | REGF_SIMPLE;
        return EmitNode(RX_ANY);
    case '[':
        ++m_pos;
        return ParseSet(flagp);
    case '(': {
        ++m_pos;
        int flags = 0;
        uint8_t* ret = ParseExpression(true, &flags);
        if (!ret) return nullptr;
        *flagp |= flags & (REGF_NONEMPTY | REGF_LOOPSTART);
        return ret;
    }
    case 0:
    case '|':
    case ')':
        return Fail(REG_UNEXPECTED);
    case '?':
    case '+':
    case '*':
        return Fail(REG_FOLLOWS_NOTHING);
    case '\\':
        if (m_pos[1] == 0) return Fail(REG_TRAILING_BACKSLASH);
        if (m_pos[1] == '<') {
            m_pos += 2;
            return EmitNode(RX_WORD_START);
        }
        if (m_pos[1] == '>') {
            m_pos += 2;
            return EmitNode(RX_WORD_END);
        }
        return ParseLiteralRun(true, flagp);
    default:
        return ParseLiteralRun(false, flagp);
    }
}

// After "[": members up to the closing "]".
uint8_t* CRegCompilerBase::ParseSet(int* flagp) {
    uint8_t* ret;
    if (*m_pos == '^') {
        ret = EmitNode(RX_NOT_IN_SET);
        ++m_pos;
    } else {
        ret = EmitNode(RX_IN_SET);
    }
    // In first place these are ordinary members, so "[]" is still open and fails as unmatched. A
    // backslash has no special meaning inside a set.
    if (*m_pos == ']' || *m_pos == '-') EmitByte(*m_pos++);
    while (*m_pos != 0 && *m_pos != ']') {
        if (*m_pos == '-') {
            ++m_pos;
            if (*m_pos == ']' || *m_pos == 0) {
                EmitByte('-');
            } else {
                // The range's first byte is the member before the "-"; it is
                // already in the set.  Range ends compare as signed bytes.
                int from = static_cast<int8_t>(m_pos[-2]) + 1;
                int to = static_cast<int8_t>(m_pos[0]);
                // For "a-c" the "a" is already stored and the loop adds "b" and "c"; "a-a" adds
                // nothing and passes. A range from an ASCII byte to one of 0x80 or above fails, as
                // the latter is negative here.
                if (from > to + 1) return Fail(REG_BAD_RANGE);
                for (; from <= to; ++from) EmitByte(static_cast<uint8_t>(from));
                ++m_pos;
            }
        } else {
            EmitByte(*m_pos++);
        }
    }
    EmitByte(0);
    if (*m_pos != ']') return Fail(REG_UNMATCHED_SET);
    ++m_pos;
    *flagp |= REGF_NONEMPTY | REGF_SIMPLE;
    return ret;
}

// A run of ordinary (or escaped) bytes.  A repetition sign after the run's
// last byte applies to that byte alone, so the run gives it back.
uint8_t* CRegCompilerBase::ParseLiteralRun(bool escaped, int* flagp) {
    uint8_t* ret = EmitNode(RX_LITERAL);
    int count = 0;
    for (;;) {
        const uint8_t* taken = m_pos;
        uint8_t b;
        if (escaped) {
            b = m_pos[1];
            m_pos += 2;
        } else {
            b = m_pos[0];
            m_pos += 1;
        }
        escaped = false;
        uint8_t next = *m_pos;
        if (EndsRun(next)) {
            EmitByte(b);
            ++count;
            break;
        }
        if (IsRepeatSign(next)) {
            if (count >= 1) {
                // "abc*" yields the run "ab" and returns to "c", which becomes the next piece with
                // its own "*". For an escaped byte this is the position of its backslash, so the
                // escape is read again.
                m_pos = taken;
            } else {
                EmitByte(b);
                ++count;
            }
            break;
        }
        EmitByte(b);
        ++count;
        if (next == '\\') {
            uint8_t after = m_pos[1];
            // ParseAtom handles these: an error for the trailing backslash, a word node for the
            // other two.
            if (after == 0 || after == '<' || after == '>') break;
            escaped = true;
        }
    }
    EmitByte(0);
    *flagp |= REGF_NONEMPTY;
    if (count == 1) *flagp |= REGF_SIMPLE;
    return ret;
}

CRegCompiler::CRegCompiler(const char* pattern, uint8_t* buffer, int32_t size)
    : CRegCompilerBase(pattern), m_begin(buffer), m_write(buffer), m_end(buffer + size) {
    EmitByte(CRegProgram::kMarker);
}

void CRegCompiler::EmitByte(uint8_t b) {
    if (m_write >= m_end) {
        m_overflow = true;
        return;
    }
    *m_write++ = b;
}

uint8_t* CRegCompiler::EmitNode(uint8_t op) {
    if (m_end - m_write < kNodeSize) {
        m_overflow = true;
        // Null would mean a parse error, so a full buffer hands out a node outside the program;
        // linking ignores it and WroteExactly reports the overflow.
        return m_scratch;
    }
    uint8_t* node = m_write;
    node[0] = op;
    node[1] = node[2] = 0;
    m_write += kNodeSize;
    return node;
}

void CRegCompiler::InsertNode(uint8_t op, uint8_t* operand) {
    if (m_end - m_write < kNodeSize || operand < m_begin || operand > m_write) {
        m_overflow = true;
        return;
    }
    // The atom can move as a whole because its inner offsets are relative and no earlier node
    // links to it yet. Afterwards the caller's pointer addresses the inserted node.
    std::memmove(operand + kNodeSize, operand, static_cast<size_t>(m_write - operand));
    m_write += kNodeSize;
    operand[0] = op;
    operand[1] = operand[2] = 0;
}

void CRegCompiler::LinkTail(uint8_t* node, uint8_t* target) {
    if (!node || node == m_scratch || m_overflow) return;
    uint8_t* scan = node;
    // A chain never holds more nodes than the buffer has bytes.
    for (ptrdiff_t guard = m_end - m_begin; guard > 0; --guard) {
        uint8_t* next = Next(scan);
        if (!next) break;
        if (next < m_begin || next >= m_write) {
            m_overflow = true;
            return;
        }
        scan = next;
    }
    // The offset goes into the last node of the chain, not into the one passed in. RX_BACK stores
    // its distance backwards as a positive number, and the size limit in regcomp keeps every
    // distance within 16 signed bits.
    ptrdiff_t off = Op(scan) == RX_BACK ? scan - target : target - scan;
    scan[1] = static_cast<uint8_t>(off & 0xFF);
    scan[2] = static_cast<uint8_t>((off >> 8) & 0xFF);
}

void CRegCompiler::LinkOperandTail(uint8_t* node, uint8_t* target) {
    if (!node || node == m_scratch || Op(node) != RX_BRANCH) return;
    LinkTail(Operand(node), target);
}

// The pattern parser and its two passes.  Compiling runs the same
// recursive-descent parser twice: CRegValidator only counts the bytes the
// program needs, CRegCompiler writes them into a buffer of exactly that size.
#pragma once

#include <cstdint>

#include "chatsieve/RegExp.h"

// Reading nodes of a compiled program.
namespace regnode {
constexpr int kNodeSize = 3;
inline uint8_t Op(const uint8_t* node) { return node[0]; }
inline int Offset(const uint8_t* node) { return static_cast<int16_t>(node[1] | (node[2] << 8)); }
inline const uint8_t* Operand(const uint8_t* node) { return node + kNodeSize; }
inline uint8_t* Operand(uint8_t* node) { return node + kNodeSize; }
// The next node, or null when the offset is 0.
inline uint8_t* Next(uint8_t* node) {
    int off = Offset(node);
    if (off == 0) return nullptr;
    return Op(node) == RX_BACK ? node - off : node + off;
}
inline const uint8_t* Next(const uint8_t* node) { return Next(const_cast<uint8_t*>(node)); }
}  // namespace regnode

// Parse flags passed up from every parse step.
enum RegParseFlags : int {
    REGF_WORST = 0,
    REGF_NONEMPTY = 1,   // cannot match the empty string
    REGF_SIMPLE = 2,     // matches exactly one byte
    REGF_LOOPSTART = 4,  // begins with a repetition
};

// Lets the compile passes reach a program's internals.
class CRegProgramAccessor {
protected:
    static uint8_t* Buffer(CRegProgram& p) { return p.m_program.get(); }
};

class CRegCompilerBase : public CRegProgramAccessor, public CRegErrorHandler {
public:
    explicit CRegCompilerBase(const char* pattern) : m_pos(reinterpret_cast<const uint8_t*>(pattern)) {}
    virtual ~CRegCompilerBase() = default;

    // Parses the whole pattern.  False on a parse error (with its text).
    bool Parse(int* flags);
    // The number of groups the pattern opened.
    int GroupsUsed() const { return m_nextGroup - 1; }

protected:
    virtual void EmitByte(uint8_t b) = 0;
    virtual uint8_t* EmitNode(uint8_t op) = 0;
    virtual void InsertNode(uint8_t op, uint8_t* operand) = 0;
    virtual void LinkTail(uint8_t* node, uint8_t* target) = 0;
    virtual void LinkOperandTail(uint8_t* node, uint8_t* target) = 0;

private:
    uint8_t* ParseExpression(bool group, int* flags);
    uint8_t* ParseBranch(int* flags);
    uint8_t* ParsePiece(int* flags);
    uint8_t* ParseAtom(int* flags);
    uint8_t* ParseSet(int* flags);
    uint8_t* ParseLiteralRun(bool escaped, int* flags);
    uint8_t* Fail(int code) {
        SetError(code);
        return nullptr;
    }

    const uint8_t* m_pos;  // parse position
    int m_nextGroup = 1;
};

// First pass: counts the program's size.
class CRegValidator final : public CRegCompilerBase {
public:
    using CRegCompilerBase::CRegCompilerBase;
    // Kept wide so that no pattern can overflow the count; the caller refuses
    // anything at or above the program limit.
    int64_t Size() const { return m_size; }

protected:
    void EmitByte(uint8_t) override { m_size += 1; }
    uint8_t* EmitNode(uint8_t) override {
        m_size += regnode::kNodeSize;
        return m_dummy;
    }
    void InsertNode(uint8_t, uint8_t*) override { m_size += regnode::kNodeSize; }
    void LinkTail(uint8_t*, uint8_t*) override {}
    void LinkOperandTail(uint8_t*, uint8_t*) override {}

private:
    int64_t m_size = 1;  // the program marker
    uint8_t m_dummy[regnode::kNodeSize] = {RX_EMPTY, 0, 0};
};

// Second pass: writes the program into the buffer sized by the first.
class CRegCompiler final : public CRegCompilerBase {
public:
    CRegCompiler(const char* pattern, uint8_t* buffer, int32_t size);
    // True when every byte went into the buffer and the buffer is full.
    bool WroteExactly() const { return !m_overflow && m_write == m_end; }

protected:
    void EmitByte(uint8_t b) override;
    uint8_t* EmitNode(uint8_t op) override;
    void InsertNode(uint8_t op, uint8_t* operand) override;
    void LinkTail(uint8_t* node, uint8_t* target) override;
    void LinkOperandTail(uint8_t* node, uint8_t* target) override;

private:
    uint8_t* m_begin;
    uint8_t* m_write;
    uint8_t* m_end;
    bool m_overflow = false;
    uint8_t m_scratch[regnode::kNodeSize] = {RX_EMPTY, 0, 0};
};

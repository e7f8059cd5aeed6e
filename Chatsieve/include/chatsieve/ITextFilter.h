// The chat text filter: a list of forbidden regular expressions and the test
// of a text against them.  Follows COM rules: reference counted, results as
// HRESULT or 1/0, no exception leaves an operation.
#pragma once

#include "platform/Win32Defs.h"

// {6A1C3E52-2F0B-4D7E-9B31-5C8E0F4A7D19}
constexpr IID IID_ITextFilter = {0x6A1C3E52, 0x2F0B, 0x4D7E, {0x9B, 0x31, 0x5C, 0x8E, 0x0F, 0x4A, 0x7D, 0x19}};

struct ITextFilter : IUnknown {
    // Adds one rule line (zero-terminated, without its line end).  1 when the
    // line was stored or ignored, 0 when it was rejected.
    //   "-..." or empty: ignored.  "@" first: the rule is case-insensitive.
    //   Then the kind byte: "=" bucketed by the expression's first byte,
    //   "+" searched in every text.  A leading backslash in the expression
    //   buckets the rule by the byte after it (dropping the backslash before
    //   a letter).
    virtual int AddRule(const char* line) = 0;
    // Forgets every rule.  Returns 1.
    virtual int ClearRules() = 0;
    // 1 when no rule matches anywhere in the text, 0 when one does (or when
    // the check failed, or a search was cut off by its step or depth limit).
    virtual int CheckText(const char* text) = 0;

protected:
    ~ITextFilter() = default;
};

// Creates an empty filter with a reference count of 1.  E_INVALIDARG for a
// null argument, E_FAIL when no filter could be made.
extern "C" HRESULT CreateTextFilter(ITextFilter** ppFilter);

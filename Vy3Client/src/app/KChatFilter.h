// The game program's one chat filter: a text filter loaded at start-up with
// the forbidden-expression list of "\settings\chatsent.flt" (one scrambled
// rule line a line).  Texts the player types for others are checked against
// it before they are sent.
#pragma once

#include <cstddef>

#include "context/KAppContext.h"

struct ITextFilter;

// Installed in the program's context (App().ChatFilter()) from Initialize
// until Release.  The application owns the program's one filter.
class CChatFilter : public KTextCheck {
public:
    virtual ~CChatFilter() = default;
    // Loads the filter once; false (with the start-up error code and step
    // set) when the file is missing or no filter can be made.
    bool Initialize();
    // 1 when the text may be sent, 0 when it holds a forbidden expression
    // (or no filter exists).
    int CheckText(const char* text) override;
    int Release();
    bool HasFilter() const { return m_pFilter != nullptr; }

private:
    ITextFilter* m_pFilter = nullptr;
};

// Feeds the file's lines to a filter: lines end with '\n' (an '\r' before it
// is dropped), empty lines are skipped, each line is deciphered and added.
// Returns the number of lines passed to the filter.
int LoadChatFilterRules(ITextFilter* filter, const char* data, size_t size);

constexpr const char* CHAT_FILTER_FILE = "\\settings\\chatsent.flt";

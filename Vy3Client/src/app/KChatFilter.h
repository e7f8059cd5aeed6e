// The game program's one chat filter: a text filter loaded at start-up with
// the forbidden-expression list of "\settings\chatsent.flt" (one scrambled
// rule line a line).  Texts the player types for others are checked against
// it before they are sent.
#pragma once

#include <cstddef>

#include "context/KAppContext.h"

struct ITextFilter;

class CChatsieveLib {
public:
    virtual ~CChatsieveLib() = default;
    int Start() { return 1; }
    int Stop() { return 1; }
    long CreateTextFilter(ITextFilter** out);
};

// Installed in the program's context (App().ChatFilter()) from Initialize
// until Release.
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

extern CChatsieveLib g_ChatsieveLib;
extern CChatFilter g_ChatFilter;

constexpr const char* CHAT_FILTER_FILE = "\\settings\\chatsent.flt";

/*
 * Feeds an enciphered list of chat expressions to a text filter, one rule per line, and passes
 * chat texts on to that filter. Initialize registers the object with the program's context,
 * creates the filter and loads the rules; Release gives up the filter and the registration. While
 * no filter exists, CheckText returns 0.
 */
#include "app/KChatFilter.h"

#include <cstring>
#include <vector>

#include "app/KStartupError.h"
#include "context/KAppContext.h"
#include "chatsieve/ITextFilter.h"
#include "engine/KOneTimePad.h"
#include "engine/KScopedFile.h"

namespace {
// A larger list is not a list of chat expressions.
constexpr unsigned int kMaxFilterFile = 16u << 20;
}  // namespace

int LoadChatFilterRules(ITextFilter* filter, const char* data, size_t size) {
    if (!filter || !data) return 0;
    int added = 0;
    std::vector<char> line;
    size_t pos = 0;
    while (pos < size) {
        const void* nl = std::memchr(data + pos, '\n', size - pos);
        const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
        // A NUL inside the line ends it, as for any C text.
        const void* nul = std::memchr(data + pos, 0, end - pos);
        const size_t stop = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : end;
        line.assign(data + pos, data + stop);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const int len = static_cast<int>(line.size());
        // Added after len is taken, so the terminator is not deciphered and AddRule still gets a C
        // string.
        line.push_back(0);
        EDOneTimePad_Decipher(line.data(), len);
        filter->AddRule(line.data());
        ++added;
    }
    return added;
}

bool CChatFilter::Initialize() {
    SetErrorStep("CChatFilter::Initialize()");
    // The windows check their texts through the program's context.
    App().SetChatFilter(this);
    // A repeated call renews the registration but keeps the filter and its rules.
    if (m_pFilter) return true;
    KScopedFile file;
    if (!file.Open(CHAT_FILTER_FILE)) {
        SetErrorCode(1);
        SetErrorStep(CHAT_FILTER_FILE);
        return false;
    }
    ITextFilter* filter = nullptr;
    if (CreateTextFilter(&filter) >= 0 && filter) {
        m_pFilter = filter;
        const unsigned int size = file.Size();
        // An empty or oversized list adds no rules, yet initialization still succeeds with a
        // filter that has none.
        if (size > 0 && size <= kMaxFilterFile) {
            std::vector<char> buf(size + 1, 0);
            const unsigned int got = file.Read(buf.data(), size);
            // A count above size is cut to size, which keeps the loader inside the buffer.
            LoadChatFilterRules(m_pFilter, buf.data(), got <= size ? got : size);
        }
    }
    file.Close();
    if (!m_pFilter) {
        SetErrorCode(4);
        return false;
    }
    return true;
}

int CChatFilter::CheckText(const char* text) { return m_pFilter && text ? m_pFilter->CheckText(text) : 0; }

int CChatFilter::Release() {
    if (m_pFilter) m_pFilter->Release();
    m_pFilter = nullptr;
    // Clears the registration only while it still points to this object, so another filter
    // registered since then stays in place.
    if (&App().ChatFilter() == this) App().SetChatFilter(nullptr);
    return 1;
}

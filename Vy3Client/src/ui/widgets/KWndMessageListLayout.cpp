// The line layout of the chat history list: a committed message's parts are
// placed in lines across the list's width, text pieces split with their
// colour spans balanced, link labels kept whole where they fit.
#include <algorithm>
#include <cstring>

#include "engine/KEncodeText.h"
#include "engine/KTextLayout.h"
#include "ui/widgets/KWndMessageList.h"

namespace {

// Bytes taken by the encoded-text item that starts with c.
size_t ItemSize(unsigned char c) {
    switch (c) {
        case KTC_COLOR:
        case KTC_BORDER_COLOR: return 4;
        case KTC_INLINE_PIC: return 3;
        default: return (c > 128 && !IsSpecialAllowChar(c)) ? 2 : 1;
    }
}

bool HasLineBreak(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += ItemSize(static_cast<unsigned char>(text[i])))
        if (text[i] == KTC_ENTER) return true;
    return false;
}

// Where a line may end at or before the byte `last` without cutting a word:
// `last` itself when the next byte starts a new word (or there is none),
// else the last space before it; -1 when the text has no space there.
int WordEndAtOrBefore(const std::string& text, int last) {
    int end = -1, space = -1;  // the last byte of the whole items up to `last`; the last space among them
    for (size_t i = 0, k = 0; i < text.size(); i += k) {
        k = std::min(ItemSize(static_cast<unsigned char>(text[i])), text.size() - i);
        if (static_cast<int>(i + k) - 1 > last) break;
        if (text[i] == ' ') space = static_cast<int>(i);
        end = static_cast<int>(i + k) - 1;
    }
    if (end < 0) return -1;
    const size_t after = static_cast<size_t>(end) + 1;
    if (after >= text.size() || text[after] == ' ' || text[after] == KTC_ENTER || text[end] == ' ' ||
        text[end] == KTC_ENTER)
        return end;
    return space;
}

// The spaces that would open a line dropped (after the colour items that
// open it): a line broken between words starts with the next word.
void DropLeadingSpaces(std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == KTC_COLOR || text[i] == KTC_BORDER_COLOR)) i += 4;
    size_t end = i;
    while (end < text.size() && text[end] == ' ') ++end;
    if (i < text.size() && end > i) text.erase(i, end - i);
}

// Bytes of the text up to its first space (all of it without one).
size_t FirstWordLength(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += ItemSize(static_cast<unsigned char>(text[i])))
        if (text[i] == ' ' || text[i] == KTC_ENTER) return i;
    return text.size();
}

// End (exclusive) of the first whole item of the text.
int FirstItemEnd(const std::string& text) {
    if (text.empty()) return 0;
    return static_cast<int>(std::min(text.size(), ItemSize(static_cast<unsigned char>(text[0]))));
}

}  // namespace

bool SplitEncodedText(const std::string& text, int last, std::string* first, std::string* second) {
    if (last < 0) return false;
    const size_t n = text.size();
    // Whole items only, up to and including the one that ends at `last`.
    struct Span {
        unsigned char kind;
        size_t at;
    };
    std::vector<Span> open;
    size_t i = 0;
    size_t cut = 0;  // bytes in the first piece
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // An item cut off by the end of the text is taken as what is left.
        const size_t size = std::min(ItemSize(c), n - i);
        if (i + size > static_cast<size_t>(last) + 1) break;
        if (c == KTC_COLOR || c == KTC_BORDER_COLOR) open.push_back({c, i});
        else if (c == KTC_COLOR_RESTORE || c == KTC_BORDER_RESTORE) {
            const unsigned char opener = c == KTC_COLOR_RESTORE ? KTC_COLOR : KTC_BORDER_COLOR;
            for (size_t k = open.size(); k-- > 0;)
                if (open[k].kind == opener) {
                    open.erase(open.begin() + static_cast<long>(k));
                    break;
                }
        }
        i += size;
        cut = i;
    }
    if (cut == 0) return false;
    std::string a = text.substr(0, cut);
    for (size_t k = open.size(); k-- > 0;)
        a += static_cast<char>(open[k].kind == KTC_COLOR ? KTC_COLOR_RESTORE : KTC_BORDER_RESTORE);
    std::string b;
    for (const Span& s : open) b += text.substr(s.at, 4);
    b += text.substr(cut);
    *first = std::move(a);
    *second = std::move(b);
    return true;
}

int KWndMessageList::CommitMessage(const char* name) {
    const int W = m_Width, f = m_nFontSize;
    int x = 0, y = 2, room = W;
    auto newLine = [&] {
        y += m_nLineGap + f;
        x = 0;
        room = W;
    };
    // Inserts the rest of a split part after it.  The rest keeps the part's
    // id, so that both halves of a link label run (and light up) its link.
    auto insertRest = [&](size_t i, const Part& from, std::string rest) {
        auto next = std::make_unique<Part>();
        next->type = from.type;
        next->text = std::move(rest);
        next->color = from.color;
        next->borderColor = from.borderColor;
        next->height = f;
        next->id = from.id;
        m_Pending.insert(m_Pending.begin() + static_cast<long>(i) + 1, std::move(next));
    };
    auto textWidth = [&](const std::string& t) { return TGetTextWidth(t.data(), static_cast<int>(t.size()), f); };
    // Position of the last byte that fits `width`, at the end of a word when
    // one fits; at the start of a line at least the first item is taken, so
    // the layout always moves on.  Later on a line, a first word that fits a
    // line of its own moves to the next line whole; a longer one fills the
    // rest of this line.
    auto limit = [&](const Part& p, int width, bool lineStart) {
        int pos = width > 0 ? TGetEncodedTextSingleLineLimitPos(p.text.data(), static_cast<int>(p.text.size()),
                                                                width, f)
                            : -1;
        std::string a, b;
        if (pos >= 0 && SplitEncodedText(p.text, pos, &a, &b)) {
            const int word = WordEndAtOrBefore(p.text, pos);
            if (word >= 0 && SplitEncodedText(p.text, word, &a, &b)) return word;
            if (lineStart || textWidth(p.text.substr(0, FirstWordLength(p.text))) > W) return pos;
            return -1;
        }
        return lineStart ? FirstItemEnd(p.text) - 1 : -1;
    };
    for (size_t i = 0; i < m_Pending.size(); ++i) {
        Part& p = *m_Pending[i];
        p.height = f;
        const int w = textWidth(p.text);
        const bool lineBreak = HasLineBreak(p.text);
        if (w <= room && !lineBreak) {
            p.x = x;
            p.y = y;
            p.width = w;
            x += w;
            room -= w;
            continue;
        }
        if (p.type == PART_TEXT) {
            const int pos = room > f ? limit(p, room, x == 0) : (x == 0 ? limit(p, room, true) : -1);
            std::string first, rest;
            p.x = x;
            p.y = y;
            // At the start of a line the rest must be shorter than the
            // whole, or the layout would never end.
            if (pos >= 0 && SplitEncodedText(p.text, pos, &first, &rest) &&
                (x > 0 || rest.size() < p.text.size())) {
                p.text = std::move(first);
                p.width = textWidth(p.text);
                DropLeadingSpaces(rest);
            } else if (x == 0) {
                rest.clear();
                p.width = w;  // nothing to cut at: the line takes it whole
            } else {
                rest = std::move(p.text);
                p.text.clear();
                p.width = 0;
            }
            if (!rest.empty()) insertRest(i, p, std::move(rest));
            newLine();
            continue;
        }
        // A link label starts a new line.
        if (x > 0) newLine();
        p.x = 0;
        p.y = y;
        if (w <= W && !lineBreak) {
            p.width = w;
            x = w;
            room = W - w;
            continue;
        }
        std::string first, rest;
        const int pos = limit(p, W, true);
        if (pos >= 0 && SplitEncodedText(p.text, pos, &first, &rest) && rest.size() < p.text.size()) {
            p.text = std::move(first);
            p.width = textWidth(p.text);
        } else {
            rest.clear();
            p.width = w;  // the label starts its line: it takes it whole
        }
        if (!rest.empty()) insertRest(i, p, std::move(rest));
        newLine();
    }

    Message message;
    const size_t nameLen = name ? strnlen(name, kNameSize) : 0;
    if (nameLen) std::memcpy(message.name, name, nameLen);
    message.height = m_nLineGap + f + y - 2;
    if (!m_Messages.empty()) {
        const Message& prev = m_Messages.back();
        message.y = (m_nMessageCounter != 0 ? m_nSpacing : 0) + prev.y + prev.height + 1;
    }
    message.id = ++m_nMessageCounter;
    message.parts = std::move(m_Pending);
    m_Pending.clear();
    const int grow = message.height + (m_nMessageCounter >= 2 ? m_nSpacing : 0) + 1;
    m_Messages.push_back(std::move(message));
    ++m_uContent;
    Resize(W, m_Height + grow);
    return 1;
}


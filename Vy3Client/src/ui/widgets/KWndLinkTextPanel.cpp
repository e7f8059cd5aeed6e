/*
 * Shows text with colour tags and map links, wrapped to the panel's width. SetText puts the whole
 * text into one element and passes the list through the parsers in turn, each handing back a finer
 * list; Layout then spreads the result over lines and PlaceLines stacks them. Text and link
 * elements each hold a child control for their piece. Ownership lies in unique_ptr members beside
 * the window tree, so windows are detached before they are destroyed. Link clicks and hovers that
 * reach the panel are sent on to its own parent.
 */
#include "ui/widgets/KWndLinkTextPanel.h"

#include <algorithm>
#include <cstring>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "ui/KWndPureTextBtn.h"
#include "ui/KWndText.h"

namespace {

constexpr const char* kLinkColor = "255,217,78";

// Bytes of the character at p (a double-byte character is two).
size_t CharSize(const std::string& s, size_t p) {
    const unsigned char c = static_cast<unsigned char>(s[p]);
    // A lead byte with nothing after it counts as one, so a caller stepping by this size never
    // runs past the end of the text.
    return (c > 128 && !IsSpecialAllowChar(c) && p + 1 < s.size()) ? 2 : 1;
}

// A text label showing the whole piece in its colour.
class KPieceLabel : public KWndText {
public:
    // The label is given this object's own copy as its buffer. The added zero is left out of the
    // length passed: "Gate" makes five bytes and passes 4.
    KPieceLabel(const std::string& text, const std::string& color, int fontSize) : m_Text(text) {
        m_Text.push_back('\0');
        SetBuffer(m_Text.data(), static_cast<int>(m_Text.size()) - 1);
        SetText(text.c_str(), static_cast<int>(text.size()));
        SetTextColor(ParseColorText(color.c_str()));
        SetFontSize(fontSize);
    }

private:
    std::string m_Text;
};

}  // namespace

// --- elements ---------------------------------------------------------------------

KWndElementBase::~KWndElementBase() {
    // m_pChild is destroyed only after this body, so the child leaves the window tree while it is
    // still whole.
    if (m_pChild) m_pChild->Detach();
}

// Works on the encoded form of the text, so bytes that the encoding removes take no width. Line
// feeds are left out as well: an encoded "ab\ncd" measures 4 and sets m_bLineFeed. The derived
// constructors call this last, once the text that GetText returns is in place.
void KWndElementBase::UpdateMetrics() {
    std::string copy = GetText();
    copy.resize(static_cast<size_t>(TEncodeText(copy.data(), static_cast<int>(copy.size()))));
    m_bLineFeed = copy.find('\n') != std::string::npos;
    m_nLength = static_cast<int>(copy.size() - static_cast<size_t>(std::count(copy.begin(), copy.end(), '\n')));
}

void KWndElementBase::PaintWindow() {
    KWndWindow::PaintWindow();
    if (m_pChild) {
        // The child follows the element's size at each paint, so Layout has to size the element
        // only.
        m_pChild->SetPosition(0, 0);
        m_pChild->SetSize(m_Width, m_Height);
    }
}

KWndTextElement::KWndTextElement(std::string color, std::string text, int fontSize)
    : m_Color(std::move(color)), m_Text(std::move(text)) {
    // Built from the members, because the parameters have already been moved from.
    m_pChild = std::make_unique<KPieceLabel>(m_Text, m_Color, fontSize);
    AppendChild(m_pChild.get());
    UpdateMetrics();
}

bool KWndTextElement::GetTextPair(std::string* color, std::string* text) const {
    if (color) *color = m_Color;
    if (text) *text = m_Text;
    return true;
}

KWndLinkElement::KWndLinkElement(std::string content) : m_Content(std::move(content)) {
    // The shown text: after the first '=' up to the first ',' after it.
    const size_t eq = m_Content.find('=');
    // For "pos=Gate,10,20" this shows "Gate". Without an '=' or a ',' after it, m_Display is not
    // set here, while m_Content still keeps the whole tag.
    const size_t comma = eq == std::string::npos ? std::string::npos : m_Content.find(',', eq + 1);
    if (comma != std::string::npos) m_Display = m_Content.substr(eq + 1, comma - eq - 1);
    auto button = std::make_unique<KWndPureTextBtn>();
    button->SetText(m_Display.c_str(), -1);
    const uint32_t c = ParseColorText(kLinkColor);
    button->SetColors(c, c, c, 0, 0, 0);
    m_pChild = std::move(button);
    AppendChild(m_pChild.get());
    UpdateMetrics();
}

int KWndLinkElement::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    const LPARAM self = WndToLParam(this);
    // Only a click of the element's own button becomes a link click; others go on to the base
    // class.
    if (uMsg == WND_NOTIFY_CLICK && WndFromParam(uParam) == m_pChild.get()) {
        if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LINK_CLICK, WndToParam(this), self);
        return 1;
    }
    if (uMsg == WM_MOUSEHOVER) {
        if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LINK_HOVER, WndToParam(this), self);
        return 1;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

// --- parsers -------------------------------------------------------------------------

void KColorTagParser::Parse() {
    KElementList out;
    for (auto& e : m_Elements) {
        std::string color, text;
        if (!e->GetTextPair(&color, &text)) {
            out.push_back(std::move(e));
            continue;
        }
        if (text.empty()) continue;
        // Colours do not nest: "<c>" goes back to the element's own colour, whatever came before.
        // With base Gray, "a<c=Red>b<c>d" gives a in Gray, b in Red and d in Gray.
        const std::string base = color;
        std::string current = base;
        size_t from = 0;
        while (true) {
            const size_t open = text.find("<c=", from), close = text.find("<c>", from);
            if (open == std::string::npos && close == std::string::npos) break;
            if (open != std::string::npos && (close == std::string::npos || open < close)) {
                const size_t end = text.find('>', open + 3);
                // A tag that is never closed ends the search, and the rest is shown as it stands,
                // tag included.
                if (end == std::string::npos) break;
                if (open > from)
                    out.push_back(std::make_unique<KWndTextElement>(current, text.substr(from, open - from), m_nFontSize));
                current = text.substr(open + 3, end - open - 3);
                from = end + 1;
            } else {
                if (close > from)
                    out.push_back(std::make_unique<KWndTextElement>(current, text.substr(from, close - from), m_nFontSize));
                current = base;
                from = close + 3;
            }
        }
        // The rest is added even when it is empty, as after a closing "<c>" at the very end.
        out.push_back(std::make_unique<KWndTextElement>(current, text.substr(from), m_nFontSize));
    }
    m_Elements = std::move(out);
}

void KMapLinkParser::Parse() {
    KElementList out;
    for (auto& e : m_Elements) {
        std::string color, text;
        if (!e->GetTextPair(&color, &text)) {
            out.push_back(std::move(e));
            continue;
        }
        if (text.empty()) continue;
        size_t from = 0, search = 0;
        while (true) {
            const size_t lt = text.find('<', search);
            if (lt == std::string::npos) break;
            size_t keyLen = 0;
            if (text.compare(lt, 5, "<pos=") == 0) keyLen = 5;
            else if (text.compare(lt, 8, "<npcpos=") == 0) keyLen = 8;
            if (!keyLen) {
                // Some other '<': it stays part of the text, so only the search position moves and
                // from does not.
                search = lt + 1;
                continue;
            }
            const size_t gt = text.find('>', lt + keyLen);
            if (gt == std::string::npos) break;
            if (lt > from)
                out.push_back(std::make_unique<KWndTextElement>(color, text.substr(from, lt - from), m_nFontSize));
            // The link gets the tag without its brackets: "Go <pos=Gate,1,2> now" becomes the text
            // "Go ", a link with the content "pos=Gate,1,2" and the text " now".
            out.push_back(std::make_unique<KWndLinkElement>(text.substr(lt + 1, gt - lt - 1)));
            from = search = gt + 1;
        }
        out.push_back(std::make_unique<KWndTextElement>(color, text.substr(from), m_nFontSize));
    }
    m_Elements = std::move(out);
}

// --- lines ---------------------------------------------------------------------------

KWndLinkTextLine::~KWndLinkTextLine() {
    for (auto& e : m_Elements) e->Detach();
}

void KWndLinkTextLine::AddElement(std::unique_ptr<KWndElementBase> element) {
    AppendChild(element.get());
    m_Elements.push_back(std::move(element));
}

int KWndLinkTextLine::RemoveElement(KWndElementBase* element) {
    for (auto it = m_Elements.begin(); it != m_Elements.end(); ++it)
        if (it->get() == element) {
            // Ownership passes to the caller: release comes before erase, which would otherwise
            // delete the element.
            element->Detach();
            (void)it->release();
            m_Elements.erase(it);
            return 1;
        }
    return 0;
}

void KWndLinkTextLine::PaintWindow() {
    KWndWindow::PaintWindow();
    int x = 0;
    for (auto& e : m_Elements) {
        int w = 0, h = 0;
        e->GetSize(&w, &h);
        // Positions come from the widths of the elements before, so the order in m_Elements is the
        // order on screen and a removed element leaves no gap.
        e->SetPosition(x, 0);
        x += w;
    }
}

// --- panel ---------------------------------------------------------------------------

KWndLinkTextPanel::KWndLinkTextPanel() {
    // Colours must be split first. With links first, the text after a link would be a separate
    // element, and in "<c=Red>go <pos=Gate,1,2> now<c>" the word "now" would lose its red.
    m_Parsers.push_back(std::make_unique<KColorTagParser>());
    m_Parsers.push_back(std::make_unique<KMapLinkParser>());
}

KWndLinkTextPanel::~KWndLinkTextPanel() { DeleteLines(); }

// Destroys the elements too, so a link pointer obtained from FindLink is valid only until the next
// SetText.
void KWndLinkTextPanel::DeleteLines() {
    for (auto& line : m_Lines) line->Detach();
    m_Lines.clear();
}

int KWndLinkTextPanel::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 1;
    int v = 12;
    ini->GetInteger(section, "FontSize", 12, &v);
    m_nFontSize = WndClampFont(v, 12);
    char color[16] = {};
    ini->GetString(section, "FontColor", "Gray", color, sizeof(color));
    m_FontColor = color;
    ini->GetInteger(section, "LineHeightGap", 2, &v);
    m_nLineGap = std::clamp(v, 0, WND_MAX_SIDE);
    return 1;
}

int KWndLinkTextPanel::RemoveParser(KBasePaser* parser) {
    for (auto it = m_Parsers.begin(); it != m_Parsers.end(); ++it)
        if (it->get() == parser) {
            (void)it->release();
            // The pointer has been released, so this drops only the empty slot and the caller now
            // owns the parser.
            m_Parsers.erase(it);
            return 1;
        }
    return 0;
}

int KWndLinkTextPanel::SetText(const char* text) {
    m_Text = text ? text : "";
    DeleteLines();
    if (!m_Text.empty()) {
        KElementList elements;
        elements.push_back(std::make_unique<KWndTextElement>(m_FontColor, m_Text, m_nFontSize));
        for (auto& parser : m_Parsers) {
            parser->SetFontSize(m_nFontSize);
            parser->SetElements(std::move(elements));
            parser->Parse();
            elements = parser->TakeElements();
        }
        Layout(std::move(elements));
        // The lines are new after each SetText, so the panel's styles are handed down again here.
        // Links are left out and keep their own setting.
        if ((m_Style & WND_S_PENETRATE) && (m_Style & WND_S_DUMMY))
            for (auto& line : m_Lines) {
                line->SetPenetrate(true);
                line->SetDummy(true);
                for (auto& e : line->GetElements())
                    if (!e->IsLink()) e->SetPenetrate(true);
            }
    }
    PlaceLines();
    return 1;
}

void KWndLinkTextPanel::Layout(KElementList elements) {
    const int F = m_nFontSize, W = m_Width, half = F / 2;
    // x equal to W stands for a full line, so whatever comes next has to open a new one.
    int x = W;
    KWndLinkTextLine* line = nullptr;
    auto newLine = [&] {
        m_Lines.push_back(std::make_unique<KWndLinkTextLine>());
        line = m_Lines.back().get();
        line->SetSize(W, F + 3);
        AppendChild(line);
        x = 0;
    };
    auto place = [&](std::unique_ptr<KWndElementBase> e, int bytes) {
        const int w = F * bytes / 2;
        e->SetSize(w, F + 3);
        line->AddElement(std::move(e));
        x += w;
    };
    for (auto& e : elements) {
        const int len = e->GetMeasuredLength();
        // Whole elements must end short of the right edge. With F 12 and W 60, nine single bytes
        // (54) are placed whole; ten go through the splitting below, which may fill the line
        // exactly.
        if (!e->HasLineFeed() && line && x + half * len < W) {
            place(std::move(e), len);
            continue;
        }
        // A link is never split: it moves to a new line as a whole, even when it is wider than
        // that.
        if (!e->IsText()) {
            newLine();
            place(std::move(e), len);
            continue;
        }
        std::string color, text;
        e->GetTextPair(&color, &text);
        if (!line) newLine();
        size_t p = 0;
        // Each round cuts one line's piece. Taking at least one character on an empty line keeps
        // the loop moving when the panel is narrower than a character.
        while (p < text.size()) {
            size_t start = p;
            bool lineFeed = false;
            while (p < text.size()) {
                if (text[p] == '\n') {
                    ++p;
                    lineFeed = true;
                    break;
                }
                const size_t size = CharSize(text, p);
                const int cw = size == 2 ? F : half;
                // The first character of a line is always taken.
                if (x + cw > W && !(x == 0 && p == start)) break;
                x += cw;
                p += size;
            }
            if (p > start) {
                auto piece = std::make_unique<KWndTextElement>(color, text.substr(start, p - start), F);
                const int w = F * static_cast<int>(p - start) / 2;
                piece->SetSize(w, F + 3);
                line->AddElement(std::move(piece));
            }
            if (lineFeed) x = W;  // the line is full
            // Opened only when text remains, so a line feed at the end adds no empty line by
            // itself, while "a\n\nb" keeps its blank line in the middle.
            if (p < text.size()) newLine();
        }
    }
}

void KWndLinkTextPanel::PlaceLines() {
    const int F = m_nFontSize;
    int y = 0;
    for (auto& line : m_Lines) {
        line->SetSize(m_Width, F + 8);
        line->SetPosition(0, y);
        // With font size 12 and gap 2 each line takes 22, so three lines make the panel 66 high,
        // the gap after the last included.
        y += m_nLineGap + F + 8;
    }
    SetSize(m_Width, y);
    UpdateAbsolutePos();
}

void KWndLinkTextPanel::PaintWindow() {
    // Lines are placed again at each paint, but the text is not wrapped again; that happens only
    // in SetText, with the width of that moment.
    PlaceLines();
    KWndWindow::PaintWindow();
}

int KWndLinkTextPanel::FindLink(const char* content, KWndLinkElement** out) const {
    if (out) *out = nullptr;
    for (const auto& line : m_Lines)
        for (const auto& e : line->GetElements())
            if (e->IsLink()) {
                auto* link = static_cast<KWndLinkElement*>(e.get());
                // Compares the whole tag content, not the shown text, and the first match from the
                // top wins. The panel still owns the link.
                if (content && link->GetContent() == content) {
                    if (out) *out = link;
                    return 1;
                }
            }
    return 1;
}

int KWndLinkTextPanel::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_LINK_CLICK || uMsg == WND_NOTIFY_LINK_HOVER) {
        // The first word becomes the panel, as the sending control, while the second still names
        // the link element.
        if (m_pParentWnd) m_pParentWnd->WndProc(uMsg, WndToParam(this), nParam);
        return 1;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

#include "ui/KWndText.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <string>
#include <string_view>

#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "platform/TextEncoding.h"
#include "ui/UiServices.h"

namespace {
// The money units in the interface's code page.
const std::string& UnitHundredMillion() {
    static const std::string s = plat::Utf8ToGame("\xe1\xbb\xa9" "c", plat::CodePage::Tcvn3);  // "ức"
    return s;
}
const std::string& UnitTenThousand() {
    static const std::string s = plat::Utf8ToGame("v\xe1\xba\xa1n", plat::CodePage::Tcvn3);  // "vạn"
    return s;
}
}  // namespace

int KWndText::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    ini->GetInteger(section, "Font", 12, &m_nFontSize);
    m_nFontSize = WndClampFont(m_nFontSize, 12);
    int h = 0, v = 0, multi = 0;
    ini->GetInteger(section, "HAlign", 0, &h);
    ini->GetInteger(section, "VAlign", 0, &v);
    m_Style &= ~(WNDTEXT_ES_HALIGN_CENTRE | WNDTEXT_ES_HALIGN_RIGHT | WNDTEXT_ES_VALIGN_CENTRE |
                 WNDTEXT_ES_VALIGN_BOTTOM | WNDTEXT_ES_MULTILINE);
    if (h == 1) m_Style |= WNDTEXT_ES_HALIGN_CENTRE;
    else if (h == 2) m_Style |= WNDTEXT_ES_HALIGN_RIGHT;
    if (v == 1) m_Style |= WNDTEXT_ES_VALIGN_CENTRE;
    else if (v == 2) m_Style |= WNDTEXT_ES_VALIGN_BOTTOM;
    char color[64] = {};
    ini->GetString(section, "Color", "0,0,0", color, sizeof(color));
    m_TextColor = ParseColorText(color);
    ini->GetString(section, "BorderColor", "0,0,0", color, sizeof(color));
    m_BorderColor = ParseColorText(color);
    char text[1024] = {};
    ini->GetString(section, "Text", "", text, sizeof(text));
    ini->GetInteger(section, "MultiLine", 0, &multi);
    if (multi) m_Style |= WNDTEXT_ES_MULTILINE;
    SetText(text, -1);
    return 1;
}

void KWndText::SetBuffer(char* buffer, int capacity) {
    Invalidate();
    m_bOwnBuffer = false;
    m_pText = buffer;
    m_nBuffLen = buffer && capacity > 0 ? capacity : 0;
    m_nTextLen = 0;
    if (m_pText) m_pText[0] = 0;
}

void KWndText::SetText(const char* text, int length) {
    if (!text || !m_pText || !UiRepresent()) return;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    if (length == 0) {
        if (m_nTextLen != 0) Invalidate();
        m_nTextLen = 0;
        m_pText[0] = 0;
        return;
    }
    if (length > m_nBuffLen) {
        // Cut on a character boundary; the text holds at least this many bytes.
        std::string head(text, static_cast<size_t>(m_nBuffLen));
        length = TSplitString(head.c_str(), m_nBuffLen - 1, 1);
        if (length < 0) length = 0;
    }
    if (length != m_nTextLen || std::memcmp(m_pText, text, static_cast<size_t>(length)) != 0) Invalidate();
    std::memmove(m_pText, text, static_cast<size_t>(length));
    m_pText[length] = 0;
    m_nTextLen = length;
}

int KWndText::GetText(char* buffer, int size) const {
    if (!m_pText || !buffer) return 0;
    if (size < m_nTextLen + 1) return m_nTextLen + 1;
    std::memcpy(buffer, m_pText, static_cast<size_t>(m_nTextLen) + 1);
    return m_nTextLen;
}

void KWndText::CopyTo(KWndText* other) const {
    if (!other) return;
    KWndWindow::CopyTo(other);
    other->m_nFontSize = m_nFontSize;
    other->m_TextColor = m_TextColor;
    other->m_BorderColor = m_BorderColor;
    other->Invalidate();
}

// The part of an encoded text that fits `maxLines` lines of `width` pixels
// in the font: the text itself when it fits, else the text cut with "..".
namespace {

// Plain text (no colour or picture items) broken into lines of `units` at
// its spaces; a word longer than a line is cut where it fills one.  False
// for encoded text, which the presentation lays out itself.
//
// The presentation reads a byte of the upper half with the byte after it as
// one two-column character: a letter such as "ử" just before a break would
// take the break as its second byte, and the rest of the text would lose its
// lines.  Such a letter ends its line with a space after it (a word ending in
// one needs that column too), or, on a line with no column left, opens the
// next line.
bool WrapPlainText(const char* text, int length, int units, std::string& out) {
    for (int i = 0; i < length; ++i)
        if (static_cast<uint8_t>(text[i]) < 0x20 && text[i] != '\n') return false;
    out.clear();
    int lineUnits = 0;
    auto upper = [](char c) { return static_cast<uint8_t>(c) > 0x80; };
    auto newLine = [&] {
        if (!out.empty() && upper(out.back())) {
            if (lineUnits < units) {
                out += ' ';
            } else {
                const char last = out.back();
                out.pop_back();
                if (!out.empty() && upper(out.back())) out += ' ';
                out += '\n';
                out += last;
                lineUnits = 1;
                return;
            }
        }
        out += '\n';
        lineUnits = 0;
    };
    int i = 0;
    while (i < length) {
        if (text[i] == '\n') {
            newLine();
            ++i;
            continue;
        }
        int end = i;
        while (end < length && text[end] == ' ') ++end;
        if (end > i) {  // spaces: kept inside a line, dropped at a break
            int word = end;
            while (word < length && text[word] != ' ' && text[word] != '\n') ++word;
            const int spaces = end - i, next = word - end;
            const int nextTail = word > end && upper(text[word - 1]) ? 1 : 0;
            if (lineUnits > 0 && lineUnits + spaces + next + nextTail > units && next <= units) {
                newLine();
                if (lineUnits > 0) {  // a letter moved over keeps the space after it
                    out.append(text + i, static_cast<size_t>(spaces));
                    lineUnits += spaces;
                }
            } else if (lineUnits > 0 && lineUnits + spaces <= units) {
                out.append(text + i, static_cast<size_t>(spaces));
                lineUnits += spaces;
            }
            i = end;
            continue;
        }
        while (end < length && text[end] != ' ' && text[end] != '\n') ++end;
        const int tail = upper(text[end - 1]) ? 1 : 0;  // the space a last letter may need
        while (i < end) {
            const int room = units - lineUnits;
            if (end - i + tail <= room) {
                out.append(text + i, static_cast<size_t>(end - i));
                lineUnits += end - i;
                i = end;
            } else if (lineUnits > 0) {
                newLine();  // a long word starts its own line
            } else {
                const std::string piece(text + i, static_cast<size_t>(end - i));
                int n = TSplitString(piece.c_str(), room, 1);
                if (n <= 0) n = std::min(room, end - i);
                out.append(text + i, static_cast<size_t>(n));
                lineUnits += n;
                i += n;
                if (i < end) newLine();
            }
        }
    }
    return true;
}

}  // namespace

std::string_view WndFitText(const char* text, int length, int fontSize, int width, int maxLines,
                            std::string& buffer) {
    if (!text || length <= 0) return {};
    const int units = width * 2 / (fontSize > 0 ? fontSize : 12);
    if (maxLines < 1) maxLines = 1;
    if (units <= 0) return {};
    // Several lines of plain text break at the words, as the label's width
    // allows; what is left after the last line is cut with "..".  A broken
    // line stays a column short of the width: the presentation ends a full
    // line by itself, and the break after it would draw an empty line.
    if (maxLines > 1 && units > 1 && WrapPlainText(text, length, units - 1, buffer)) {
        size_t at = 0;
        for (int line = 1; line < maxLines; ++line) {
            at = buffer.find('\n', at);
            if (at == std::string::npos) return buffer;
            ++at;
        }
        const size_t end = buffer.find('\n', at);
        if (end == std::string::npos) return buffer;
        std::string last = buffer.substr(at, end - at) + " " + buffer.substr(end + 1);
        for (char& c : last)
            if (c == '\n') c = ' ';
        char cut[512];
        const char* fitted = TGetLimitLenString(last.c_str(), static_cast<int>(last.size()), cut,
                                                std::min(units + 1, static_cast<int>(sizeof cut)));
        buffer.resize(at);
        buffer += fitted ? fitted : "";
        return buffer;
    }
    // Encoded text of the one-byte code page breaks between its words too:
    // the presentation would break its lines wherever they fill.
    const plat::CodePage cp = UiSystem()->TextCodePage();
    std::string wrapped;
    if (maxLines > 1 && cp == plat::CodePage::Tcvn3) {
        wrapped = WrapEncodedTextAtSpaces({text, static_cast<size_t>(length)}, units, fontSize, cp);
        if (wrapped.size() > 0x7FFFFFFF) return {};
        text = wrapped.data();
        length = static_cast<int>(wrapped.size());
    }
    if (TGetEncodedTextLineCount(text, length, units, nullptr, fontSize, 0, maxLines + 1, 1, cp) <= maxLines) {
        if (wrapped.empty()) return {text, static_cast<size_t>(length)};
        buffer = std::move(wrapped);
        return buffer;
    }
    std::string cut(static_cast<size_t>(length) + 3, '\0');
    int size = static_cast<int>(cut.size());
    if (!TGetLimitLenEncodedString(text, length, fontSize, units, cut.data(), &size, maxLines, 1, cp)) return {};
    cut.resize(static_cast<size_t>(size));
    buffer = std::move(cut);
    return buffer;
}

namespace {
// The label itself and its size variants: they paint what KWndText paints.
bool IsLabelClass(const std::type_info& type) {
    return type == typeid(KWndText) || type == typeid(KWndText32) || type == typeid(KWndText80) ||
           type == typeid(KWndText256) || type == typeid(KWndText352) || type == typeid(KWndText512);
}
}  // namespace

bool KWndText::PaintState(std::string* out) const { return IsLabelClass(typeid(*this)) && OwnPaintState(out); }

bool KWndText::InvalidatesOnChange() const { return m_bOwnBuffer && IsLabelClass(typeid(*this)); }

bool KWndText::OwnPaintState(std::string* out) const {
    if (m_bMoving) return false;
    const int numbers[3] = {m_nFontSize, static_cast<int>(m_TextColor), static_cast<int>(m_BorderColor)};
    out->clear();
    AddPaintBytes(out, numbers);
    if (m_pText && m_nTextLen > 0) out->append(m_pText, size_t(m_nTextLen));
    return true;
}

void KWndText::PaintWindow() {
    KWndWindow::PaintWindow();
    iRepresentShell* shell = UiRepresent();
    if (!m_pText || m_nTextLen == 0 || !shell) return;
    KRichTextParam p{};
    p.z = REPRESENT_SCREEN_Z;
    p.color = m_TextColor;
    p.borderColor = m_BorderColor;
    p.skipLines = 0;
    // The text stays inside the label: wrapped into its lines when it is a
    // multi-line one, and cut with ".." where it would leave it.  A label
    // without a width (placed by its window rather than by a scheme) has no
    // edge to stay inside: its text is drawn whole.
    std::string cut;
    std::string_view text;
    const bool bounded = m_Width > 0;
    if (m_Style & WNDTEXT_ES_MULTILINE) {
        p.x = m_nAbsoluteLeft;
        p.y = m_nAbsoluteTop;
        p.maxLines = static_cast<int16_t>(m_Height / (m_nFontSize + 1));
        text = bounded ? WndFitText(m_pText, m_nTextLen, m_nFontSize, m_Width, p.maxLines, cut)
                       : std::string_view(m_pText, static_cast<size_t>(m_nTextLen));
    } else {
        text = bounded ? WndFitText(m_pText, m_nTextLen, m_nFontSize, m_Width, 1, cut)
                       : std::string_view(m_pText, static_cast<size_t>(m_nTextLen));
        const int textWidth = TGetTextWidth(text.data(), static_cast<int>(text.size()), m_nFontSize);
        int x = m_nAbsoluteLeft;
        if (m_Style & WNDTEXT_ES_HALIGN_CENTRE) x = m_nAbsoluteLeft + (m_Width - textWidth) / 2;
        else if (m_Style & WNDTEXT_ES_HALIGN_RIGHT) x = m_nAbsoluteLeft + m_Width - textWidth;
        if (x < m_nAbsoluteLeft) x = m_nAbsoluteLeft;
        int y = m_nAbsoluteTop;
        if (m_Style & WNDTEXT_ES_VALIGN_CENTRE) y = m_nAbsoluteTop + (m_Height - m_nFontSize - 1) / 2;
        else if (m_Style & WNDTEXT_ES_VALIGN_BOTTOM) y = m_nAbsoluteTop + m_Height - m_nFontSize - 1;
        p.x = x;
        p.y = y;
        p.maxLines = 1;
    }
    if (text.empty()) return;
    shell->DrawRichText(m_nFontSize, &p, text.data(), static_cast<int>(text.size()), m_Width);
}

void KWndText::SetIntText(int value, char unit) {
    if (!m_pText) return;
    char buf[32];
    if (unit) std::snprintf(buf, sizeof(buf), "%d%c", value, unit);
    else std::snprintf(buf, sizeof(buf), "%d", value);
    SetText(buf, -1);
}

void KWndText::SetUIntText(uint32_t value, char unit) {
    if (!m_pText) return;
    char buf[32];
    if (unit) std::snprintf(buf, sizeof(buf), "%" PRIu32 "%c", value, unit);
    else std::snprintf(buf, sizeof(buf), "%" PRIu32, value);
    SetText(buf, -1);
}

void KWndText::SetFractionText(int a, int b, char separator) {
    if (!m_pText) return;
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%d%c%d", a, separator, b);
    SetText(buf, -1);
}

void KWndText::SetInt64Fraction(int64_t a, int64_t b, char separator) {
    if (!m_pText) return;
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%" PRId64 "%c%" PRId64, a, separator, b);
    SetText(buf, -1);
}

void KWndText::SetText2(int value, char unit) {
    if (!m_pText) return;
    char buf[32];
    if (value != 0 && (unit || value > 0)) std::snprintf(buf, sizeof(buf), "%d", value);
    else std::snprintf(buf, sizeof(buf), "?");
    SetText(buf, -1);
}

void KWndText::SetMoneyText(int64_t amount, const char* word) {
    if (!m_pText || !word) return;
    const char* u8 = UnitHundredMillion().c_str();
    const char* u4 = UnitTenThousand().c_str();
    char buf[512];
    int64_t y = amount / 100000000;
    int64_t rest = amount % 100000000;
    if (y > 0) {
        int64_t v = rest / 10000, r = rest % 10000;
        if (rest < 10000) std::snprintf(buf, sizeof(buf), "%" PRId64 "%s%s", y, u8, word);
        else if (r == 0) std::snprintf(buf, sizeof(buf), "%" PRId64 "%s%" PRId64 "%s%s", y, u8, v, u4, word);
        else
            std::snprintf(buf, sizeof(buf), "%" PRId64 "%s%" PRId64 "%s%" PRId64 "%s", y, u8, v, u4, r, word);
    } else if (amount >= 10000) {
        int64_t v = amount / 10000, r = amount % 10000;
        if (r == 0) std::snprintf(buf, sizeof(buf), "%" PRId64 "%s%s", v, u4, word);
        else std::snprintf(buf, sizeof(buf), "%" PRId64 "%s%" PRId64 "%s", v, u4, r, word);
    } else {
        std::snprintf(buf, sizeof(buf), "%" PRId64 "%s", amount, word);
    }
    SetText(buf, -1);
}

/*
 * Turns message text into coloured parts and clickable link labels, then draws, hit-tests and
 * discards the messages they form. New parts gather in m_Pending; the drawing and mouse code walk
 * m_Messages, where each part is placed relative to its message and each message relative to the
 * list. m_Links maps a part's id to its link record, so code that drops parts must erase their
 * entries as well. Clear restarts the id counters and therefore empties all three containers
 * together.
 */
#include "ui/widgets/KWndMessageList.h"

#include <algorithm>
#include <cstring>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "ui/KWndRoot.h"
#include "ui/WndDrawRecords.h"

namespace {

constexpr size_t kPosContentSize = 128;   // positions and characters
constexpr size_t kItemContentSize = 160;  // items

uint32_t ReadColor(IIniFile* ini, const char* section, const char* key, size_t size) {
    char text[32] = {};
    ini->GetString(section, key, "", text, static_cast<int>(std::min(size, sizeof(text))));
    return ParseColorText(text);
}

// Lightens each colour byte by 20 and forces the top byte to 0xFF. A sum of 255 or more becomes
// 227, so a nearly full channel gets darker, not lighter: 100 gives 120, 240 gives 260 and then
// 227.
uint32_t HoverColor(uint32_t color) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = ((color >> shift) & 0xFF) + 20;
        if (c >= 255) c = 227;
        out |= c << shift;
    }
    return out;
}

}  // namespace

KWndMessageList::KWndMessageList() = default;

KWndMessageList::~KWndMessageList() { Clear(); }

int KWndMessageList::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    m_uColor = ReadColor(ini, section, "Color", 16);
    m_uBorderColor = ReadColor(ini, section, "BorderColor", 16);
    char bg[32] = {};
    m_bHasSelBg = ini->GetString(section, "SelBgColor", "", bg, sizeof(bg)) && bg[0];
    int alpha = 128;
    ini->GetInteger(section, "SelBgColorAlpha", 128, &alpha);
    // Kept as the opacity that FillAlphaRect turns into the record's byte.
    alpha = alpha > 255 ? 79 : std::max(alpha, 0);
    m_uSelBgColor = (ParseColorText(bg) & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
    int v = 12;
    ini->GetInteger(section, "Font", 12, &v);
    m_nFontSize = WndClampFont(v, 12);
    ini->GetInteger(section, "HitWholeLineWidth", 1, &v);
    m_nHitWholeLineWidth = v;
    ini->GetInteger(section, "LineHitWidth", 60, &v);
    m_nLineHitWidth = std::clamp(v, 0, WND_MAX_SIDE);
    // The list starts empty at the layout's top and grows upward from there.
    SetSize(m_Width, 0);
    // Clear comes after the height is set to 0: with the layout's height still in place its Resize
    // would move the top down to the old bottom edge.
    Clear();
    SetClipping(true);
    UpdateClipRect();
    return 1;
}

// Moves the top by the change in height before the base call takes the new size, because the sum
// needs the old m_Height. Top 100 and height 50 resized to 80 gives top 70; the bottom stays at
// 150.
void KWndMessageList::Resize(int width, int height) {
    SetPosition(m_nLeft, m_nTop + m_Height - height);
    KWndImage::Resize(width, height);
}

int KWndMessageList::BeginMessage() {
    // Parts of an earlier message that was never committed go with it.
    for (const auto& part : m_Pending) m_Links.erase(part->id);
    m_Pending.clear();
    return 1;
}

// The text is cut to size first and then encoded in place, and the string shrinks to the length
// returned. Stripping follows the encoding because it looks for encoded controls. It can leave a
// part with no text, which still gets an id and is passed over when painting.
int KWndMessageList::AppendPart(const char* text, int length, uint32_t color, uint32_t border, int strip) {
    if (!text) return -1;
    size_t n = length < 0 ? strnlen(text, kPartTextSize) : static_cast<size_t>(length);
    if (n == 0) return -1;
    if (n > kPartTextSize - 1) n = kPartTextSize - 1;
    std::string buffer(text, n);
    buffer.resize(static_cast<size_t>(TEncodeText(buffer.data(), static_cast<int>(buffer.size()))));
    if (strip)
        for (int ctrl : {KTC_COLOR, KTC_COLOR_RESTORE, KTC_BORDER_COLOR, KTC_BORDER_RESTORE})
            buffer.resize(static_cast<size_t>(
                TClearSpecialCtrlInEncodedText(buffer.data(), static_cast<int>(buffer.size()), ctrl)));
    return NewPart(PART_TEXT, std::move(buffer), color, border);
}

int KWndMessageList::AppendLinkLabel(const char* text, uint32_t color, uint32_t border) {
    return NewPart(PART_LINK, text, color, border);
}

// Ids start at 1 and go on rising until Clear, so they stay unique across pending and committed
// parts, as m_Links requires. A colour of 0 can't be asked for, since it selects the list's own.
int KWndMessageList::NewPart(int type, std::string text, uint32_t color, uint32_t border) {
    auto part = std::make_unique<Part>();
    part->type = type;
    part->text = std::move(text);
    part->color = color ? color : m_uColor;
    part->borderColor = border ? border : m_uBorderColor;
    part->height = m_nFontSize;
    part->id = ++m_nPartCounter;
    m_Pending.push_back(std::move(part));
    return m_nPartCounter;
}

// Each early return leaves no label, so the tag vanishes while the text around it stays. The
// length test also leaves room for a terminator in the zeroed buffer: a position of 127 bytes is
// accepted, one of 128 is not.
void KWndMessageList::AddLink(const char* key, const char* content, size_t length, uint32_t border, int trusted) {
    const bool item = std::strcmp(key, "<itemex=") == 0;
    const size_t size = item ? kItemContentSize : kPosContentSize;
    if (length >= size) return;  // too long for any link: the tag goes
    char buffer[kItemContentSize] = {};
    std::memcpy(buffer, content, length);
    const int len = static_cast<int>(length);
    char label[160] = {};
    uint32_t color = 0;
    Link link;
    if (std::strcmp(key, "<pos=") == 0) {
        link.kind = CHAT_LINK_POS;
        if (!link.pos.Parse(buffer, len) || !link.pos.GetDisplayText(label, sizeof(label))) return;
        color = ParseColorText("Blue");
    } else if (item) {
        link.kind = CHAT_LINK_ITEM;
        // The item parser's result serves as the label's colour, and 0 means the link was refused.
        color = static_cast<uint32_t>(link.item.Parse(buffer, len, trusted));
        if (!color || !link.item.GetDisplayText(label, sizeof(label))) return;
    } else {
        link.kind = CHAT_LINK_CHAR;
        if (!link.chr.Parse(buffer, len) || !link.chr.GetDisplayText(label, sizeof(label))) return;
        color = ParseColorText("Cyan");
    }
    m_Links[AppendLinkLabel(label, color, border)] = link;
}

// Cuts the text at each complete tag and queues the pieces in reading order. In "Go <pos=1> now"
// the tag is found at 3, its content "1" at 8 and '>' at 9: "Go " becomes a part, AddLink gets
// "1", and the scan resumes at 10 with " now".
void KWndMessageList::AppendText(const char* text, int length, uint32_t color, uint32_t border, int strip,
                                 int trusted) {
    if (!text) return;
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    static const char* const kKeys[] = {"<pos=", "<itemex=", "<char="};
    size_t from = 0;
    while (from < n) {
        size_t tagAt = n, contentAt = 0, close = n;
        const char* key = nullptr;
        for (size_t i = from; i < n && !key; ++i) {
            if (text[i] != '<') continue;
            for (const char* k : kKeys) {
                const size_t kl = std::strlen(k);
                // The length test comes first so that the comparison can't read beyond n; text
                // with an explicit length needs no terminator.
                if (n - i < kl || std::memcmp(text + i, k, kl) != 0) continue;
                const void* gt = std::memchr(text + i + kl, '>', n - i - kl);
                if (!gt) continue;  // a key without '>' is plain text
                key = k;
                tagAt = i;
                contentAt = i + kl;
                close = static_cast<size_t>(static_cast<const char*>(gt) - text);
                break;
            }
        }
        if (!key) break;
        if (tagAt > from) AppendPart(text + from, static_cast<int>(tagAt - from), color, border, strip);
        AddLink(key, text + contentAt, close - contentAt, border, trusted);
        from = close + 1;
    }
    if (from < n) AppendPart(text + from, static_cast<int>(n - from), color, border, strip);
}

// Links are erased while the parts still hold the ids that lead to them.
void KWndMessageList::FreeParts(Message& message) {
    for (const auto& part : message.parts) m_Links.erase(part->id);
    message.parts.clear();
}

// The test reads m_nMessageCounter, not the list's size, and a removal leaves that counter alone.
// While it is 100 or more, each call drops one message.
void KWndMessageList::RemoveFirstMessage() {
    if (m_nMessageCounter < kMaxMessages || m_Messages.empty()) return;
    Message& oldest = m_Messages.front();
    // The distance is the message's height plus spacing and one pixel: 12 + 3 + 1 = 16. Resize
    // moves the list's top down by it and the loop takes it off every remaining y, so those
    // messages stay where they were on screen.
    const int d = m_nSpacing + oldest.height + 1;
    Resize(m_Width, std::max(0, m_Height - d));
    FreeParts(oldest);
    m_Messages.pop_front();
    for (Message& m : m_Messages) m.y -= d;
    ++m_uContent;
}

void KWndMessageList::TrimMessages() { RemoveFirstMessage(); }

int KWndMessageList::GetMessageText(int id, char* buffer, int size) const {
    if (!buffer || id <= 0 || size <= 0) return 0;
    for (const Message& m : m_Messages)
        if (m.id == id) {
            // A name that fills all 32 bytes has no terminator, hence strnlen; a smaller buffer
            // gets as much as fits.
            const int len = static_cast<int>(std::min<size_t>(strnlen(m.name, kNameSize), static_cast<size_t>(size)));
            std::memcpy(buffer, m.name, static_cast<size_t>(len));
            return len;
        }
    return 0;
}

void KWndMessageList::Clear() {
    if (m_Height) Resize(m_Width, 0);  // the bottom edge stays
    m_nMessageCounter = m_nPartCounter = m_nSelectedId = m_nHoveredPart = 0;
    m_Pending.clear();
    m_Messages.clear();
    m_Links.clear();
    // Stepped, not reset, so that the emptied list differs from the state before it.
    ++m_uContent;
}

bool KWndMessageList::PaintState(std::string* out) const {
    // A derived class may paint more than is recorded here, so only the exact type reports a
    // state.
    if (typeid(*this) != typeid(KWndMessageList) || !OwnPaintState(out)) return false;
    const uint32_t look[] = {m_uContent, static_cast<uint32_t>(m_nSelectedId), static_cast<uint32_t>(m_nHoveredPart),
                             static_cast<uint32_t>(m_nFontSize), m_uSelBgColor, m_bHasSelBg ? 1u : 0u};
    out->append(reinterpret_cast<const char*>(look), sizeof look);
    return true;
}

const KWndMessageList::Link* KWndMessageList::FindLink(int partId) const {
    const auto it = m_Links.find(partId);
    return it == m_Links.end() ? nullptr : &it->second;
}

// Right and bottom edges are exclusive, so touching parts never both match. The first hit in list
// order wins, and *message is written only on a hit.
const KWndMessageList::Part* KWndMessageList::PartAt(int px, int py, const Message** message, bool linksOnly) const {
    for (const Message& m : m_Messages)
        for (const auto& part : m.parts) {
            if (linksOnly && part->type != PART_LINK) continue;
            const int left = m.x + part->x, top = m.y + part->y;
            if (px >= left && px < left + part->width && py >= top && py < top + part->height) {
                if (message) *message = &m;
                return part.get();
            }
        }
    return nullptr;
}

// Covers the list's full width but only the message's own height; the spacing between two messages
// belongs to neither.
const KWndMessageList::Message* KWndMessageList::MessageAt(int px, int py) const {
    for (const Message& m : m_Messages)
        if (px >= m.x && px < m.x + m_Width && py >= m.y && py < m.y + m.height) return &m;
    return nullptr;
}

void KWndMessageList::ClickLink(int partId) {
    const Link* link = FindLink(partId);
    if (!link) return;
    // The record is copied: the click may reach code that changes the list.
    Link copy = *link;
    switch (copy.kind) {
        case CHAT_LINK_POS: copy.pos.GoTo(); break;
        case CHAT_LINK_ITEM: copy.item.ShowTip(); break;
        default: copy.chr.ViewEquipment(); break;
    }
}

int KWndMessageList::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    int cx = 0, cy = 0;
    WndRoot_GetCursorPos(&cx, &cy);
    // The position comes from the root's cursor, not from nParam, and is made relative to the list
    // for PartAt and MessageAt.
    const int px = cx - m_nAbsoluteLeft, py = cy - m_nAbsoluteTop;
    switch (uMsg) {
        case WM_MOUSEMOVE:
        case WND_MSG_MOUSE_ENTER:
            // Text parts count too, so moving from a link onto plain text ends the link's
            // highlight. Over a gap the last part stays hovered until the mouse leaves.
            if (const Part* part = PartAt(px, py, nullptr, false)) m_nHoveredPart = part->id;
            return 0;
        case WM_LBUTTONUP: {
            // A link takes the click: nothing is selected and the parent isn't told.
            if (const Part* link = PartAt(px, py, nullptr, true)) {
                m_nHoveredPart = link->id;
                ClickLink(link->id);
                return 0;
            }
            if (const Message* m = MessageAt(px, py)) {
                m_nSelectedId = m->id;
                if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(this), m->id);
            }
            return 0;
        }
        case WM_RBUTTONUP: {
            // Unlike a left click, a right click on a link goes on to select and report its
            // message.
            if (const Part* link = PartAt(px, py, nullptr, true)) m_nHoveredPart = link->id;
            if (const Message* m = MessageAt(px, py)) {
                m_nSelectedId = m->id;
                if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_RCLICK, WndToParam(this), m->id);
            }
            return 0;
        }
        case WND_MSG_MOUSE_LEAVE: m_nHoveredPart = -1; return 0;
        default: return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

int KWndMessageList::PtInWindow(int x, int y, int includePenetrating) {
    // With whole-line hits off, only parts and the first m_nLineHitWidth pixels of each message
    // count; with 60 and a message at x 0 those are pixels 0 to 59.
    if (m_nHitWholeLineWidth) return KWndImage::PtInWindow(x, y, includePenetrating);
    if (!KWndWindow::PtInWindow(x, y, includePenetrating)) return 0;
    const int px = x - m_nAbsoluteLeft, py = y - m_nAbsoluteTop;
    if (PartAt(px, py, nullptr, false)) return 1;
    for (const Message& m : m_Messages)
        if (px >= m.x && px < m.x + m_nLineHitWidth && py >= m.y && py < m.y + m.height) return 1;
    return 0;
}

void KWndMessageList::PaintWindow() {
    KWndImage::PaintWindow();
    for (const Message& m : m_Messages) {
        // The band is drawn before the parts so that it lies behind their text.
        if (m.id == m_nSelectedId && m_bHasSelBg) {
            KDrawAlphaRect band{};
            band.x1 = m.x;
            band.y1 = m.y;
            band.x2 = m_Width;
            band.y2 = m.y + m.height + 1;
            band.color = DrawColorFromWord(m_uSelBgColor);
            FillAlphaRect(band, 1);
        }
        for (const auto& part : m.parts) {
            if (part->text.empty()) continue;
            uint32_t color = part->color;
            if (part->id == m_nHoveredPart && part->type == PART_LINK) color = HoverColor(color);
            DrawRichText(m_nFontSize, m.x + part->x, m.y + part->y, part->text.data(),
                         static_cast<int>(part->text.size()), 0, color, part->borderColor, 0, 1, nullptr, 1);
        }
    }
}

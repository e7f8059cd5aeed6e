/*
 * Scrolls queued news lines through a one-line bar, one at a time. AddTimedMessage puts a line at
 * the head of the queue; Pulse picks one with ChooseNext, Start prepares a display copy, and Step
 * moves it until it has left the bar. A finished line goes to the tail, and ChooseNext later
 * decides whether it runs again or is dropped. m_Current equals the end of the queue while nothing
 * runs. m_nPosition has two meanings: bytes already visible while the line enters, and first byte
 * still drawn once it leaves.
 */
#include "windows/news/KUiNewsMessage.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "represent/iRepresentShell.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"

namespace {

int64_t SystemCalendarNow() { return static_cast<int64_t>(std::time(nullptr)); }

uint32_t ReadColor(IIniFile& ini, const char* key) {
    char text[32] = {};
    ini.GetString("Main", key, "0,0,0", text, sizeof(text));
    return ParseColorText(text);
}

}  // namespace

int64_t (*KUiNewsBar::s_CalendarNow)() = SystemCalendarNow;

// Counts days with years that begin in March, which puts the leap day at the end of the year. For
// 2000-03-01 era is 5 and doe is 0, so days is 5 * 146097 - 719468 = 11017.
int64_t NewsUtcSeconds(const KNewsTime& t) {
    if (t.wYear < 1970 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 ||
        t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59)
        return -1;
    // Days from 1970-01-01 of a proleptic Gregorian date.
    const int y = t.wYear - (t.wMonth <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yoe = y - era * 400;
    // Months are numbered from March: March is 0, January 10 and February 11.
    const int mp = (t.wMonth + 9) % 12;
    // The fraction yields the days before the month without a table: 0 for March, 31 for April, 61
    // for May.
    const int doy = (153 * mp + 2) / 5 + t.wDay - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the distance from 0000-03-01 to
    // 1970-01-01, which itself comes out as day 0.
    const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

uint32_t KUiNewsBar::UiNow() { return UiGetCurrentTime(); }

void KUiNewsBar::OnSchemeLoaded(IIniFile& ini) {
    ini.GetInteger("Main", "IndentH", 0, &m_nIndentH);
    ini.GetInteger("Main", "IndentV", 0, &m_nIndentV);
    ini.GetInteger("Main", "Font", 0, &m_nFont);
    if (m_nFont < 8) m_nFont = 8;
    m_TextColor = ReadColor(ini, "TextColor");
    m_BorderColor = ReadColor(ini, "TextBorderColor");
    ini.GetInteger("Main", "MaxIdleTime", 600000, &m_nMaxIdleTime);
    ini.GetInteger("Main", "ShowInterval", 30000, &m_nShowInterval);
    ini.GetInteger("Main", "ScrollInterval", 250, &m_nScrollInterval);
    int w = 0, h = 0;
    GetSize(&w, &h);
    // Needs the window size and the indent read above; the indent is taken off on both sides.
    m_nTextWidth = w - 2 * m_nIndentH;
    // An odd font size splits into unequal halves, 13 into 7 and 6. Steps alternate between them,
    // so two steps move exactly one font size.
    m_HalfWidth[0] = (m_nFont + 1) / 2;
    m_HalfWidth[1] = m_nFont / 2;
}

// Returns 0 for a null record, a length outside 1 to NEWS_TEXT_MAX or an unknown kind. The text is
// copied by length and need not be terminated.
int KUiNewsBar::AddTimedMessage(const KNewsMessageRecord* record, const KNewsTime* time) {
    if (!record || record->nLength < 1 || record->nLength > NEWS_TEXT_MAX) return 0;
    Message m;
    m.kind = record->nKind;
    m.length = record->nLength;
    std::memcpy(m.text, record->szText, static_cast<size_t>(m.length));
    switch (record->nKind) {
        case NEWS_PLAIN: break;
        case NEWS_COUNTDOWN:
            // Whole seconds become milliseconds; a missing or zero time gives three seconds.
            m.time1 = time && time->wSecond ? time->wSecond * 1000u : 3000u;
            // The countdown runs from arrival, so time spent waiting in the queue counts too.
            m.time2 = UiNow();
            break;
        case NEWS_UNTIL_DATE: {
            const int64_t end = time ? NewsUtcSeconds(*time) : -1;
            // time1 has 32 bits. An invalid date, or one that does not fit, turns the line into a
            // plain one instead of losing it.
            if (end > 0 && end <= UINT32_MAX) m.time1 = static_cast<uint32_t>(end);
            else m.kind = NEWS_PLAIN;
            break;
        }
        default: return 0;
    }
    // At the head the new line is looked at first by the next ChooseNext. Inserting into a list
    // leaves iterators valid, so a running line is not disturbed.
    m_Queue.push_front(m);
    return 1;
}

void KUiNewsBar::ClearQueue() {
    m_Queue.clear();
    // Clearing destroys the node m_Current may point to, so it has to be reset here.
    m_Current = m_Queue.end();
}

// Takes the first line from the head that may run now and erases expired ones on the way. Dated
// lines still waiting for their interval are passed over but kept.
void KUiNewsBar::ChooseNext() {
    const uint32_t now = UiNow();
    for (auto it = m_Queue.begin(); it != m_Queue.end();) {
        Message& m = *it;
        bool chosen = false, drop = false;
        if (m.kind == NEWS_PLAIN) {
            // Counts before comparing: the counter becomes 1, 2 and 3 for the three showings, and
            // at 4 the line is dropped.
            chosen = ++m.time2 <= 3;
            drop = !chosen;
        } else if (m.kind == NEWS_COUNTDOWN) {
            // Unsigned subtraction stays right when the millisecond clock wraps.
            chosen = now - m.time2 < m.time1;
            drop = !chosen;
        } else if (now - m.time2 > static_cast<uint32_t>(m_nShowInterval) || m.time2 == 0) {
            if (s_CalendarNow() < static_cast<int64_t>(m.time1)) {
                // Zero is reserved for a line not shown yet, so a clock reading of 0 is stored as
                // 1.
                m.time2 = now ? now : 1;
                chosen = true;
            } else {
                drop = true;
            }
        }
        if (chosen) {
            m_Current = it;
            Start();
            return;
        }
        it = drop ? m_Queue.erase(it) : std::next(it);
    }
    m_Current = m_Queue.end();
}

// Needs a valid m_Current. It resets the scroll state and places the line at the right inner edge:
// a bar at 100, 400 wide with indent 10, starts at 490.
void KUiNewsBar::Start() {
    const Message& m = *m_Current;
    ++m_nStarts;
    m_uLastStep = m_uLastStart = UiNow();
    m_nPlaceholder = -1;
    if (m.kind == NEWS_COUNTDOWN) {
        const int at = TFindSpecialCtrlInEncodedText(m.text, m.length, 0, '%');
        if (at >= 0 && at + 1 < m.length && m.text[at + 1] == 'd') m_nPlaceholder = at;
    }
    // Works on a copy because m.text must keep its "%d" for later rebuilds.
    std::memcpy(m_Display, m.text, static_cast<size_t>(m.length));
    m_nDisplayLen = m.length;
    if (m_nPlaceholder >= 0) RefreshCountdown();
    m_bEntering = true;
    m_nPosition = 0;
    m_nToggle = 0;
    m_nPending = 0;
    int x = 0, y = 0, w = 0, h = 0;
    GetAbsolutePos(&x, &y);
    GetSize(&w, &h);
    m_nX = x + w - m_nIndentH;
}

bool KUiNewsBar::RefreshCountdown() {
    const Message& m = *m_Current;
    const uint32_t elapsed = UiNow() - m.time2;
    if (elapsed >= m.time1) return false;
    // Rounds up, so 2999 ms left shows 3 and 1 ms shows 1; zero never appears, since an expired
    // countdown has returned above.
    const uint32_t seconds = (m.time1 - elapsed + 999) / 1000;
    char number[16];
    const int digits = std::snprintf(number, sizeof(number), "%u", seconds);
    char out[NEWS_TEXT_MAX * 2 + 32];
    int n = 0;
    std::memcpy(out, m.text, static_cast<size_t>(m_nPlaceholder));
    n += m_nPlaceholder;
    std::memcpy(out + n, number, static_cast<size_t>(digits));
    n += digits;
    // The 2 is the length of "%d". Start checked that both characters lie within the text, so this
    // cannot be negative.
    const int after = m.length - m_nPlaceholder - 2;
    std::memcpy(out + n, m.text + m_nPlaceholder + 2, static_cast<size_t>(after));
    n += after;
    // Pads the number to five bytes, which keeps byte positions after it stable when 10 becomes 9
    // during scrolling.
    for (int i = digits; i < 5; ++i) out[n++] = '\0';
    if (n > NEWS_TEXT_MAX) n = TSplitEncodedString(out, n, NEWS_TEXT_MAX, 1);
    if (n < 0 || n > NEWS_TEXT_MAX) n = NEWS_TEXT_MAX;
    std::memcpy(m_Display, out, static_cast<size_t>(n));
    m_nDisplayLen = n;
    // A shortened text must not leave the scroll position beyond its end.
    if (m_nPosition > n) m_nPosition = n;
    return true;
}

// Columns of the character at position (at least one byte is taken).
int KUiNewsBar::Columns(int position, int* bytes) const {
    int units = 1;
    int taken = TGetEncodedTextOutputLenPos(m_Display + position, m_nDisplayLen - position, &units, 0, m_nFont);
    // Forces progress by at least one byte, so a character that cannot be measured does not stall
    // the scroll.
    if (taken <= 0) {
        taken = 1;
        units = 1;
    }
    *bytes = taken;
    return units;
}

// Moves the line by half a font size. Characters wider than one column are spread over several
// calls through m_nPending.
bool KUiNewsBar::Step() {
    int left = 0, top = 0;
    GetAbsolutePos(&left, &top);
    const int textLeft = left + m_nIndentH;
    if (m_nPending > 0) {
        m_nX -= m_HalfWidth[m_nToggle];
        m_nToggle ^= 1;
        // While leaving, the last pending move snaps to the edge, so uneven halves do not add up
        // to a drift.
        if (--m_nPending == 0 && !m_bEntering) m_nX = textLeft;
        return false;
    }
    // An expired countdown ends here even in the middle of the bar. Pending moves come first, so
    // the number does not change during a wide character.
    if (m_nPlaceholder >= 0 && !RefreshCountdown()) return true;
    if (m_bEntering) {
        if (m_nPosition < m_nDisplayLen) {
            int bytes = 0;
            const int columns = Columns(m_nPosition, &bytes);
            m_nPosition += bytes;
            // Bytes without width, such as control codes, are passed without moving the line.
            if (columns != 0) {
                m_nX -= m_HalfWidth[m_nToggle];
                m_nToggle ^= 1;
                m_nPending = columns - 1;
            }
        } else {
            m_nX -= m_HalfWidth[m_nToggle];
            m_nToggle ^= 1;
        }
        // The left edge is reached: m_nPosition switches to the first byte to draw and skips the
        // first character. A line of one character is finished at once.
        if (m_nX < textLeft) {
            m_nX = textLeft;
            m_bEntering = false;
            int bytes = 0;
            Columns(0, &bytes);
            m_nPosition = bytes;
            if (m_nPosition >= m_nDisplayLen) return true;
        }
        return false;
    }
    int bytes = 0;
    const int columns = Columns(m_nPosition, &bytes);
    m_nPosition += bytes;
    if (columns > 1) {
        // Dropping a wide character from the front would make the rest jump left, so x is moved
        // right to compensate. With font 12 and two columns, x goes 12 right and 6 back; the
        // pending step takes the other 6.
        m_nX += (columns / 2) * m_nFont;
        if (columns % 2 == 0) {
            m_nX -= m_HalfWidth[m_nToggle];
            m_nToggle ^= 1;
        }
        m_nPending = columns - 1;
    }
    if (m_nPosition >= m_nDisplayLen) {
        m_nPending = 0;
        return true;
    }
    return false;
}

void KUiNewsBar::Pulse() {
    if (!HasCurrent()) {
        ChooseNext();
        return;
    }
    if (!UiTimerElapsed(static_cast<uint32_t>(m_nScrollInterval), m_uLastStep)) return;
    if (!Step()) return;
    // Finished: back to the tail of the queue, and the next one starts.
    m_Queue.splice(m_Queue.end(), m_Queue, m_Current);
    // The splice moved the node without copying it, so its counters in time2 survive and
    // ChooseNext can judge it again.
    m_Current = m_Queue.end();
    ChooseNext();
}

bool KUiNewsBar::PaintState(std::string* out) const {
    // The empty state holds for exactly these two classes; a further subclass might paint
    // something of its own and gets false.
    const std::type_info& type = typeid(*this);
    if ((type != typeid(KUiNewsMessage) && type != typeid(KUiNewsMessageEx)) || HasCurrent() || m_bMoving) return false;
    out->clear();
    return true;
}

void KUiNewsBar::PaintWindow() {
    iRepresentShell* shell = UiRepresent();
    if (!HasCurrent() || !shell) return;
    KWndShadow::PaintWindow();
    int left = 0, top = 0;
    GetAbsolutePos(&left, &top);
    KRichTextParam p{};
    p.z = REPRESENT_SCREEN_Z;
    p.x = m_nX;
    p.y = top + m_nIndentV;
    p.color = m_TextColor;
    p.borderColor = m_BorderColor;
    p.maxLines = 1;
    if (m_bEntering) {
        // While entering, just the bytes that have come in are drawn, starting at the moving x.
        shell->DrawRichText(m_nFont, &p, m_Display, m_nPosition, 0);
        return;
    }
    char text[NEWS_TEXT_MAX + 16];
    char color[4] = {}, border[4] = {};
    // The colour codes may lie in the part already scrolled off, so those in force at m_nPosition
    // are put in front of the rest. They take up to 8 bytes, which the 16 spare bytes of text
    // cover.
    TGetEncodedTextEffectCtrls(m_Display, m_nPosition, color, border);
    int n = 0;
    if (color[0]) std::memcpy(text + n, color, 4), n += 4;
    if (border[0]) std::memcpy(text + n, border, 4), n += 4;
    const int rest = m_nDisplayLen - m_nPosition;
    std::memcpy(text + n, m_Display + m_nPosition, static_cast<size_t>(rest));
    shell->DrawRichText(m_nFont, &p, text, n + rest, m_nTextWidth);
}

namespace {
// Without an open bar the line is not stored anywhere, and the caller gets 0.
template <class W>
int AddTo(const KNewsMessageRecord* record, const KNewsTime* time) {
    W* bar = W::Existing();
    return bar ? bar->AddTimedMessage(record, time) : 0;
}
}  // namespace

const KUiControlTable<KUiNewsMessage> KUiNewsMessage::kControls = {};
const KUiHandlerTable<KUiNewsMessage> KUiNewsMessage::kHandlers = {};
const KUiOperationTable KUiNewsMessage::kOperations = {
    UiOpEntry<UIOP(KUiNewsMessage, AddTimedMessage)>(
        [](const KNewsMessageRecord* record, const KNewsTime* time) { return AddTo<KUiNewsMessage>(record, time); }),
};
const KUiControlTable<KUiNewsMessageEx> KUiNewsMessageEx::kControls = {};
const KUiHandlerTable<KUiNewsMessageEx> KUiNewsMessageEx::kHandlers = {};
const KUiOperationTable KUiNewsMessageEx::kOperations = {
    UiOpEntry<UIOP(KUiNewsMessageEx, AddTimedMessage)>(
        [](const KNewsMessageRecord* record, const KNewsTime* time) { return AddTo<KUiNewsMessageEx>(record, time); }),
};

UI_DEFINE_WINDOW(KUiNewsMessage)
UI_DEFINE_WINDOW(KUiNewsMessageEx)

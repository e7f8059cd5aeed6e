// The two one-line news bars: each keeps its own queue of news lines (plain
// lines shown three times, countdowns whose text counts the seconds down,
// lines repeated until a date) and runs one at a time across the bar from
// right to left in steps of half a character.
#pragma once

#include <cstdint>
#include <list>

#include "core/CoreRecords.h"
#include "ui/widgets/KWndProgress.h"
#include "windows/KUiWindowPattern.h"

class KUiNewsBar : public KWndShadow {
public:
    struct Message {
        int kind = NEWS_PLAIN;
        char text[NEWS_TEXT_MAX] = {};
        int length = 0;
        uint32_t time1 = 0;  // countdown: duration in ms; dated: end, seconds since 1970
        uint32_t time2 = 0;  // plain: times chosen; countdown: arrival; dated: last shown
    };

    int PtInWindow(int, int, int) override { return 0; }
    void PaintWindow() override;
    // Kept while no line runs (an empty bar draws nothing).
    bool PaintState(std::string* out) const override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // Queues a news line at the head; 0 when it is refused.
    int AddTimedMessage(const KNewsMessageRecord* record, const KNewsTime* time);
    void ClearQueue();
    // The calendar clock, seconds since 1970 (tests set their own).
    static int64_t (*s_CalendarNow)();

    // What the bar shows (for tests and painting).
    bool HasCurrent() const { return m_Current != m_Queue.end(); }
    const Message* Current() const { return HasCurrent() ? &*m_Current : nullptr; }
    const char* DisplayText() const { return m_Display; }
    int DisplayLength() const { return m_nDisplayLen; }
    int TextX() const { return m_nX; }
    bool Entering() const { return m_bEntering; }
    int Position() const { return m_nPosition; }
    size_t QueueSize() const { return m_Queue.size(); }
    int HalfWidth(int i) const { return m_HalfWidth[i & 1]; }
    // How many times a line was started.
    int Starts() const { return m_nStarts; }

protected:
    void MarkStart() { m_uLastStart = UiNow(); }

private:
    static uint32_t UiNow();
    void ChooseNext();
    void Start();
    // One scroll step; true when it finished the message.
    bool Step();
    // Rebuilds the countdown text; false when the time is up.
    bool RefreshCountdown();
    int Columns(int position, int* bytes) const;

    std::list<Message> m_Queue;
    std::list<Message>::iterator m_Current = m_Queue.end();
    int m_nIndentH = 0, m_nIndentV = 0;
    int m_nFont = 8;
    uint32_t m_TextColor = 0, m_BorderColor = 0;
    int m_nTextWidth = 0;
    int m_HalfWidth[2] = {4, 4};
    int m_nMaxIdleTime = 600000, m_nShowInterval = 30000, m_nScrollInterval = 250;
    uint32_t m_uLastStart = 0;
    char m_Display[NEWS_TEXT_MAX + 8] = {};
    int m_nDisplayLen = 0;
    uint32_t m_uLastStep = 0;
    bool m_bEntering = false;
    int m_nPosition = 0;
    int m_nX = 0;
    int m_nToggle = 0;
    int m_nPlaceholder = -1;
    int m_nPending = 0;
    int m_nStarts = 0;
};

class KUiNewsMessage : public KUiNewsBar, public KUiSingleton<KUiNewsMessage> {
public:
    UI_WINDOW_MEMBERS(KUiNewsMessage, "UiNewsMessage.ini", 2);
    static const KUiOperationTable kOperations;
    void OnOpened() { MarkStart(); }
    void OnClosing(bool destroy) {
        if (destroy) ClearQueue();
    }
};

class KUiNewsMessageEx : public KUiNewsBar, public KUiSingleton<KUiNewsMessageEx> {
public:
    UI_WINDOW_MEMBERS(KUiNewsMessageEx, "UiNewsMessageEx.ini", 2);
    static const KUiOperationTable kOperations;
    void OnOpened() { MarkStart(); }
    void OnClosing(bool destroy) {
        if (destroy) ClearQueue();
    }
};

// Seconds since 1970 of a UTC calendar time; -1 when a field is out of range.
int64_t NewsUtcSeconds(const KNewsTime& t);

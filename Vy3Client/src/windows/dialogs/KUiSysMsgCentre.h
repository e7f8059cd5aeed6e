// The strip of message icons through which system messages reach the player.
// A plain message becomes a line of the message pad's system channel; a
// message that wants attention or an answer becomes an icon that flies in
// from the strip's right end to the slot of its group and waits there until
// it is clicked.  Clicking opens it: a question box whose answer
// goes to the world library, or the window the message is about.  A right
// click clears every waiting icon without answering.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/KWndButton.h"
#include "ui/KWndText.h"
#include "ui/UiClock.h"
#include "windows/KUiWindowPattern.h"
#include "services/KUiSysMsg.h"

class KUiSysMsgCentre : public KWndWindow, public KUiSingleton<KUiSysMsgCentre> {
public:
    // In the bottom layer, with the heads-up bars: a waiting icon never lies
    // over a window the player opens on top of it.
    UI_WINDOW_MEMBERS(KUiSysMsgCentre, "UiSysMsgCentre.ini", 0);
    static const KUiOperationTable kOperations;

    static constexpr int kGroups = 6;
    static constexpr int kSpareLimit = 10;
    static constexpr int kFlightStep = 24;
    static constexpr int kHoverTextBytes = 31;
    static constexpr uint32_t kHoverColor = 0x10000000;

    // A slot button: a click and hover area whose own picture is dropped.
    class SlotButton : public KWndButton {
    public:
        WND_PAINTS_AS(SlotButton, KWndButton)
        WND_TELLS_CHANGES(SlotButton)
        void DropImage() {
            if (m_Image.name[0]) {
                Invalidate();
                CoverChanged();
            }
            m_Image.name[0] = 0;
        }
    };

    ~KUiSysMsgCentre() override;

    // Queues a message (record and extra data, copied); false when the
    // record is missing, the centre does not exist or announced extra data
    // is missing.
    static bool AddSystemMessage(const KSysMsgLine* record, const void* extra);

    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // Inside the strip over an occupied slot: slot + 1; else 0, so that the
    // mouse passes through the rest of the strip.
    int PtInWindow(int x, int y, int includePenetrating) override;
    // The occupied slots, the hover text while it shows and the flying
    // icon: the world shows through the rest of the strip.
    void GetCover(std::vector<int32_t>* out) const override;
    bool CoverAskedEachFrame() const override { return true; }
    void PaintWindow() override;
    // Kept while no message waits in a slot or flies to one (their
    // pictures step on).
    bool PaintState(std::string* out) const override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // What the centre holds (for the tests and the paint).
    int SlotCount() const { return static_cast<int>(m_Slots.size()); }
    int SlotSize(int slot) const;
    const KSysMsgLine* SlotMessage(int slot, int n) const;
    int FlightCount() const { return static_cast<int>(m_Flight.size()); }
    int FlightX() const { return m_nFlightX; }
    int FlightTargetSlot() const { return m_nTargetSlot; }
    bool HasPendingQuestion() const { return m_Pending != nullptr; }
    int SpareCount() const { return static_cast<int>(m_Spare.size()); }
    bool IsHoverShown() const { return m_bHoverShown; }
    uint32_t MoveInterval() const { return m_uMoveInterval; }
    uint32_t DisappearInterval() const { return m_uDisappearInterval; }

    KWndText32 m_MsgText;
    SlotButton m_Icons[kGroups];

private:
    // A kept message: its header and text, then room for the largest extra
    // data with a terminating zero behind it, so that a name at its head
    // always ends and a reader of a record of the extra data never leaves it.
    struct Kept {
        KSysMsgLine msg{};
        uint8_t extra[256]{};
    };
    using KeptPtr = std::unique_ptr<Kept>;

    // The text of a record (at most 127 bytes), and a text with its markup
    // encoded.
    static std::string TextOf(const KSysMsgLine& msg);
    static std::string Encoded(std::string text);
    // A plain line of the message pad's system channel.
    static void ShowPlainText(const KSysMsgLine& msg);
    // The inlay question, asked at once.
    void AskInlay();

    bool Add(const KSysMsgLine& record, const void* extra);
    bool IsDuplicate(const KSysMsgLine& record, const void* extra) const;
    KeptPtr GetFreeRecord();
    void Recycle(KeptPtr record);
    void StartFlight();
    void RetargetFlight();
    void Land();
    void RemoveMessage(int slot, int n, bool open);
    void Open(KeptPtr record);
    void AskQuestion(KeptPtr record, const char* format);
    void OnAnswer(WPARAM kind, LPARAM button);
    void ClearAll();
    void ShowHoverText(int slot);
    int SlotOfButton(WPARAM button) const;
    void DrawGroupImage(int group, int kind, int x, int y, bool advance);

    std::vector<std::vector<KeptPtr>> m_Slots;  // packed from slot 0, one group each
    std::vector<KeptPtr> m_Flight;              // on their way to a slot, first in first out
    std::vector<KeptPtr> m_Spare;               // at most kSpareLimit
    KeptPtr m_Pending;                          // the question being asked
    int m_nFlightX = -1, m_nFlightY = 0;
    int m_nTargetX = 0, m_nTargetSlot = 0;
    uint32_t m_uLastStep = 0;
    uint32_t m_uMoveInterval = 20;
    uint32_t m_uDisappearInterval = 30000;
    KImageDrawParam m_GroupImages[kGroups]{};
    int m_GroupFrames[kGroups]{};
    bool m_bHoverShown = false;
};

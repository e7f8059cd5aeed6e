// The NPC dialogue windows: an NPC's text with the answers a server script
// offers.  The player picks one (or leaves without a choice) and the window
// sends the option's index (-1 for none) back through the world library.
// The three windows show the options differently:
//   KUiMsgSel   lines of a scrolling list, picked by mouse or keys, the
//               highlight scrolling while the mouse rests just above or below
//               the list;
//   KUiMsgSel2  up to six labelled buttons;
//   KUiMsgSel3  one OK button, shown only for a single option.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/KUiWindowPattern.h"

// The dialogue record of NTF_NPC_DIALOG: this head, then `optionCount`
// options back to back.  Built and freed by the world library.
struct KUiDialogRecordHead {
    char text[512];        // encoded text
    int32_t textLength;    // its encoded length
    int32_t optionCount;   // negative: the record brings nothing new
};
struct KUiDialogOptionRecord {
    char text[256];  // plain text, zero-terminated
    int32_t length;  // -1: up to the terminator
};
static_assert(sizeof(KUiDialogRecordHead) == 520 && sizeof(KUiDialogOptionRecord) == 260);

// What the three windows share: the NPC's text, the option list (filled only
// by KUiMsgSel), the two ways out, and the answer.
class KUiDialogWindow : public KWndShowAnimate {
public:
    // Options a record may bring at most (its count travels in a byte).
    static constexpr int kMaxOptions = 255;

    ~KUiDialogWindow() override;
    void UpdateData() override {}
    void OnClosing(bool destroy);

    KScrollMessageListBox m_Select;
    KWndText512 m_Info;
    KWndButton m_Cancel;
    KWndButton m_Close;

protected:
    // The record's options, checked: null when the record brings nothing
    // new; count is then 0.
    static const KUiDialogOptionRecord* Options(const KUiDialogRecordHead* r, int& count);
    // Takes a record with content: empties the list and shows the text.
    void TakeText(const KUiDialogRecordHead& r);
    // Shows the window on top of the modal stack.
    void Reveal();
    // Closes (hides) the window, then sends the answer.
    void SendAnswer(int index);
    void OnLeave() { Answer(-1); }
    virtual void Answer(int index) { SendAnswer(index); }
};

// A dialogue window W of the window list: its singleton, and how the
// registry opens it with the world library's record.
template <class W>
class KUiDialogOf : public KUiDialogWindow, public KUiSingleton<W> {
public:
    static int OpenWith(const KUiDialogRecordHead* record) { return W::OpenWindow(record) ? 1 : 0; }
};

class KUiMsgSel : public KUiDialogOf<KUiMsgSel> {
public:
    UI_WINDOW_MEMBERS(KUiMsgSel, "MsgSel.ini", 2);
    static const KUiOperationTable kOperations;

    static constexpr int kScrollBand = 50;
    static constexpr uint32_t kScrollInterval = 200;

    static KUiMsgSel* OpenWindow(const KUiDialogRecordHead* record);
    // Closes without answering and empties the option list.
    static void CloseAndClear();

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);
    void OnClosing(bool destroy);
    void Answer(int index) override;

    KWndMessageListBox& List() { return m_Select.List(); }
    bool ScrollingUp() const { return m_bScrollUp; }
    bool ScrollingDown() const { return m_bScrollDown; }

    KWndButton m_Up;
    KWndButton m_Down;
    KWndImage m_Addition;

private:
    void Fill(const KUiDialogRecordHead* record);
    void MoveUp();
    void MoveDown();
    void StopScrolling() { m_bScrollUp = m_bScrollDown = false; }
    void OnUpButton();
    void OnDownButton();
    void OnEnter();
    // The hovering rule: the mouse just above or just below the list sets
    // the scroll flags.
    void TrackMouse(int x, int y);

    bool m_bScrollUp = false;
    bool m_bScrollDown = false;
    uint32_t m_uLastStep = 0;
    int m_nMouseX = -1, m_nMouseY = -1;
};

class KUiMsgSel2 : public KUiDialogOf<KUiMsgSel2> {
public:
    UI_WINDOW_MEMBERS(KUiMsgSel2, "MsgSel2.ini", 2);
    static const KUiOperationTable kOperations;

    static constexpr int kButtons = 6;

    static KUiMsgSel2* OpenWindow(const KUiDialogRecordHead* record);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    KWndLabeledButton m_Options[kButtons];

private:
    void Fill(const KUiDialogRecordHead* record);
    void ResetButtons();
};

class KUiMsgSel3 : public KUiDialogOf<KUiMsgSel3> {
public:
    UI_WINDOW_MEMBERS(KUiMsgSel3, "MsgSel3.ini", 2);
    static const KUiOperationTable kOperations;

    static KUiMsgSel3* OpenWindow(const KUiDialogRecordHead* record);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    KWndButton m_OK;

private:
    void Fill(const KUiDialogRecordHead* record);
    void HideOK();
    void OnOK() { Answer(0); }
};

// Two more windows of the pet.  The rename window offers the name prefixes
// the world lists and the colours of its scheme; its class script makes the
// change.  The log window keeps the pet's log lines, which the world sends,
// on four pads (daily, commit, personal, team).
#pragma once

#include <cstdint>
#include <vector>

#include "core/CoreStatusRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageList.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "ui/widgets/KWndScrollPanel.h"
#include "windows/KUiWindowPattern.h"

class KUiPetChangeName : public KWndImage, public KUiSingleton<KUiPetChangeName> {
public:
    UI_WINDOW_MEMBERS(KUiPetChangeName, "pet\\petchangename.ini", 2);
    static constexpr int kMaxColors = 100;
    static constexpr uintptr_t kConfirmParam = 1;

    struct Color {
        char szText[32];
        uint32_t uColor;  // 24-bit RGB
    };

    // Null, creating nothing, while the player has no pet.
    static KUiPetChangeName* OpenWindow();
    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    int GetChosenPrefix() const { return m_nPrefix; }
    int GetChosenColor() const { return m_nColor; }
    const std::vector<Color>& GetColors() const { return m_Colors; }

    KWndButton m_Close, m_Cancel, m_Confirm, m_SelectColor;
    KScrollMessageListBox m_Prefixes;
    KWndImage m_SampleBack;
    KWndText32 m_Sample;

private:
    void OnHide() { KWndWindow::Hide(); }
    void OnSelect(WPARAM, LPARAM index);
    void OnSelectColor();
    void OnMenu(WPARAM, LPARAM choice);
    void OnConfirm();
    void OnAnswer(WPARAM parameter, LPARAM button);

    std::vector<Color> m_Colors;
    bool m_bPrefixesFilled = false;
    int m_nPrefix = 0;  // list index + 1, 0 none
    int m_nColor = 0;   // index into m_Colors
};

// A pad of the log: a scroll panel holding its message list.
class KUiPetLogRecord_Room : public KWndScrollPanel {
public:
    KUiPetLogRecord_Room() { AppendContentChild(&m_List); }
    KWndMessageList m_List;
};

class KUiPetLogRecord : public KWndImage, public KUiSingleton<KUiPetLogRecord> {
public:
    UI_WINDOW_MEMBERS(KUiPetLogRecord, "pet\\petlogrecord.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kPadCount = 4;
    static constexpr int kTextSize = 512;

    // Null without a pet; pads 0 to 3 are selected, others keep the pad shown.
    static KUiPetLogRecord* OpenWindow(int pad);
    static int OpenWith(int pad) { return OpenWindow(pad) ? 1 : 0; }
    // A log line for a pad; nothing when the window does not exist.
    static void AddLog(const char* text, int pad);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // Shows the window beside a visible pet filter window.
    void Show() override;
    void OnSchemeLoaded(IIniFile& ini);
    void SelectPad(int pad);
    int GetShownPad() const { return m_nShownPad; }

    KWndButton m_Close;
    KWndButton m_Tabs[kPadCount];
    KUiPetLogRecord_Room m_Pads[kPadCount];

private:
    void OnClose() { KWndWindow::Hide(); }
    void OnTab(WPARAM sender, LPARAM);

    int m_nShownPad = 0;
};

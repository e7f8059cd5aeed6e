// The sheet that takes the name of a new guild: the server's texts in a
// list, the name checked (letters and digits only, 6 to 16 bytes, accepted
// by the chat filter) and sent to the world library.  Modal while shown.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/KUiWindowPattern.h"

class KUiGuildCreateSheet : public KWndImage, public KUiSingleton<KUiGuildCreateSheet> {
public:
    UI_WINDOW_MEMBERS(KUiGuildCreateSheet, "guild\\guildcreate.ini", 2);

    static constexpr int kNameBytes = 32;

    ~KUiGuildCreateSheet() override;

    // Opens the sheet, adding the text (when given) to its list.
    static KUiGuildCreateSheet* OpenWindow(const char* text);
    // The registry's open: (text from the server, unused).
    static int OpenWith(const char* text);

    void UpdateData() override {}
    void Show() override;
    void Hide() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    KWndMessageListBox m_Info;
    KWndText80 m_Error;
    KWndEdit32 m_Input;
    KWndButton m_Done;
    KWndButton m_Cancel;
    KWndButton m_Close;

private:
    void OnDone();
    void OnCancel() { CloseWindow(true); }

    char m_WithoutName[kNameBytes] = {};
};

// Why a guild name is refused (a text to show), or null when it may be sent.
// withoutName is the text for an empty name.
const char* GuildNameProblem(const char* name, const char* withoutName);

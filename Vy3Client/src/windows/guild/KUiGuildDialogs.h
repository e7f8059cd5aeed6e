// The guild window's small modal boxes: the confirmation box that asks yes
// or no before a guild request (and serves as a plain message box), and the
// assign box that moves a member to another post.  Each answers its target
// through a weak handle and is destroyed when it closes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

// Fills a text of the game's data: the first "%s" takes a, the second b,
// "%%" gives "%"; every other "%" stays as it is, so the text never acts as
// a format of its own.
void FillGuildText(char* out, size_t size, const char* text, const char* a, const char* b);

class KUiGuildConfirm : public KWndImage, public KUiSingleton<KUiGuildConfirm> {
public:
    UI_WINDOW_MEMBERS(KUiGuildConfirm, "guild\\guildconfirm.ini", 2);

    ~KUiGuildConfirm() override;
    // Shows the text (nothing for an empty one); yes answers the target
    // WND_NOTIFY_RESULT with the parameter and the name, no with 0.
    static KUiGuildConfirm* OpenWindow(const char* text, const char* name, KWndWindow* target, WPARAM parameter);
    // The registry's open: (text, unused), a plain message without target.
    static int OpenWith(const char* text) {
        return OpenWindow(text, "", nullptr, 0) != nullptr;
    }

    void UpdateData() override {}
    void Show() override;
    void Hide() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndText256 m_Info;
    KWndButton m_Close;
    KWndButton m_Confirm;
    KWndButton m_Cancel;

private:
    void OnYes();
    void OnNo();
    KUiAnswerTarget m_Target;
    char m_Name[32] = {};
};

class KUiGuildAssignBox : public KWndImage, public KUiSingleton<KUiGuildAssignBox> {
public:
    UI_WINDOW_MEMBERS(KUiGuildAssignBox, "guild\\guildassignbox.ini", 2);

    ~KUiGuildAssignBox() override;
    // Only while the world library exists.
    static KUiGuildAssignBox* OpenWindow();
    // The window hidden while the box is open and shown again after it.
    void SetOwner(KWndWindow* owner);
    // Accepted for an asker of post 3 or 4, a name and a present post 1..3.
    void SetData(int askerPost, const char* name, const char* postName, int presentPost, int askerNpc);

    void UpdateData() override {}
    void Show() override;
    void Hide() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    KWndButton m_Director;
    KWndButton m_Manager;
    KWndButton m_Member;
    KWndButton m_Confirm;
    KWndButton m_Cancel;
    KWndText32 m_PlayerName;
    KWndText80 m_Error;

private:
    void Choose(int post);
    void OnDirector() { Choose(3); }
    void OnManager() { Choose(2); }
    void OnMember() { Choose(1); }
    void OnConfirm();
    void OnClose();
    void OnAnswer(WPARAM parameter, LPARAM value);

    KWndRef m_Owner;
    char m_Name[32] = {};
    char m_PostName[32] = {};
    int m_nPresentPost = 0;
    int m_nAskerPost = 0;
    int m_nAskerNpc = 0;
    int m_nChosen = -1;
    char m_AssignString[81] = {};
    char m_ErrorFigure[33] = {};
};

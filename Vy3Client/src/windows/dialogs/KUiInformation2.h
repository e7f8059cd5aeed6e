// The message box of the world's talk: a text with a click-anywhere hint or
// a confirm and a cancel button, and a queue of further texts.  Its target is
// nobody, a window (which stays disabled until the answer) or the world
// library, which hears the answer as ACT_MSGBOX_ANSWER.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

// One talk record as the world library hands it over.
#pragma pack(push, 1)
struct KUiTalkRecord {
    char text[576];       // encoded chat text
    int16_t length;
    uint8_t needAnswer;   // the world library waits for the answer
    uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(KUiTalkRecord) == 580);

class KUiInformation2 : public KWndShowAnimate, public KUiSingleton<KUiInformation2> {
public:
    enum class Target { None, Window, World };
    UI_WINDOW_MEMBERS(KUiInformation2, "Information2.ini", 2);
    static const KUiOperationTable kOperations;

    ~KUiInformation2() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    KWndWindow* TopChildFromPoint(int x, int y) override;
    void ShowText(const char* text, int length, bool confirm, Target target, KWndWindow* window, intptr_t param);
    void Answer(int answer);
    void QueueTalk(const KUiTalkRecord* records, int count);
    void Close();
    const char* GetText() const { return m_Info.GetTextPtr(); }
    size_t QueuedLeft() const { return m_Queue.size() - m_nNext; }

private:
    void ShowNextQueued();
    void OnConfirm(WPARAM, LPARAM) { Answer(1); }
    void OnCancel(WPARAM, LPARAM) { Answer(0); }

    KWndText512 m_Info;
    KWndButton m_BtnClose;
    KWndImage m_ImgBack;
    KWndImage m_ClickImg;
    KWndButton m_BtnConfirm, m_BtnCancel;
    Target m_Target = Target::None;
    KUiAnswerTarget m_Answer;
    std::vector<KUiTalkRecord> m_Queue;
    size_t m_nNext = 0;
};

// Shows the text in the box (created on first use); with a target window,
// the window is disabled until the answer reaches it.
void ShowInformation2(const char* text, int length, bool confirm, KWndWindow* target, intptr_t param);
// The same with the world library waiting for the answer.
void ShowInformation2ForWorld(const char* text, int length, bool confirm);

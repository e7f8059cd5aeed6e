// The help windows: the help index, a list of topics whose texts come from
// ini files named in "DetailHelper.ini", with three buttons that open the
// picture help; and the picture help, one full picture (the general help,
// the keyboard chart or the five-elements chart) that any key or click
// closes.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndList3.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"

enum KUiHelperPicture { HELPER_PICTURE_GENERAL = 0, HELPER_PICTURE_KEYBOARD = 1, HELPER_PICTURE_WUXING = 2 };

class KUiHelper : public KWndImage, public KUiSingleton<KUiHelper> {
public:
    UI_WINDOW_MEMBERS(KUiHelper, "UiHelper.ini", 2);
    static const KUiOperationTable kOperations;

    // Creates the picture help on first use; shows it (on top) or hides it.
    static KUiHelper* OpenWindow(int show);
    static int OpenWith(bool show) { return OpenWindow(show ? 1 : 0) ? 1 : 0; }
    // The picture shown from now on; an existing window is laid out again.
    static void SetPictureKind(int kind);
    static int GetPictureKind() { return s_nPictureKind; }

    // Kind 1 and 2 take their picture from the scheme's own keys.
    int Init(IIniFile* ini, const char* section) override;
    // Puts the bars back in their places and closes the open game windows
    // before the picture covers the screen.
    void Show() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

private:
    static int s_nPictureKind;
};

// One topic of the help index, as the topic list reads it (stride 384).
struct KHelperTopic {
    char name[128];
    char ini[128];      // relative to the scheme folder; empty: the picture help
    char section[128];
};
static_assert(sizeof(KHelperTopic) == 384);

class KUiHelper2 : public KWndShowAnimate, public KUiSingleton<KUiHelper2> {
public:
    UI_WINDOW_MEMBERS(KUiHelper2, "UiHelper2.ini", 1);
    static constexpr int kMaxTopics = 512;

    KUiHelper2();
    // Creates the index on first use (reading its topics once) and shows it.
    static KUiHelper2* OpenWindow();
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    int GetTopicCount() const { return static_cast<int>(m_Topics.size()); }
    const KHelperTopic& Topic(int i) const { return m_Topics[static_cast<size_t>(i)]; }

    KWndButton m_Close, m_Pic, m_Keyboard, m_Wuxing;
    KWndList3 m_List;
    KWndScrollBar m_ListScroll;
    KWndMessageListBox m_Text;
    KWndScrollBar m_TextScroll;

private:
    void LoadTopics();
    void ShowTopic(int index);
    void SelectStep(int step);
    void OpenPicture(int kind);
    void OnClose() { CloseWindow(false); }
    void OnPic() { OpenPicture(HELPER_PICTURE_GENERAL); }
    void OnKeyboard() { OpenPicture(HELPER_PICTURE_KEYBOARD); }
    void OnWuxing() { OpenPicture(HELPER_PICTURE_WUXING); }
    void OnListScroll(WPARAM, LPARAM top) { m_List.SetTopItem(static_cast<int>(top)); }
    void OnTextScroll(WPARAM, LPARAM top) { m_Text.SetTopLine(static_cast<int>(top)); }
    void OnSelect(WPARAM, LPARAM index) { ShowTopic(index < 0 ? 0 : static_cast<int>(index)); }

    std::vector<KHelperTopic> m_Topics;
};

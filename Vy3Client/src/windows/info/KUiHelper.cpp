/*
 * Runs two help windows that work together: an index whose topics show text in a message list, and
 * a single picture that covers the screen. The index reads its topic list once when it is created,
 * then opens a topic's own ini file on selection. Its picture buttons hide the index, choose a
 * picture kind and open the picture window. That kind is a static shared by every use of the
 * picture window, so it must be set before the window is created or laid out again. A key press or
 * mouse click on the picture hides it.
 */
#include "windows/info/KUiHelper.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/KHeld.h"
#include "services/UiLifeCycle.h"
#include "services/UiWindowRegistry.h"
#include "ui/WndMessage.h"

// Static, so a choice made before the window exists still reaches Init when the window is created,
// and the last choice stays in force for later openings.
int KUiHelper::s_nPictureKind = HELPER_PICTURE_GENERAL;

const KUiControlTable<KUiHelper> KUiHelper::kControls = {};
const KUiHandlerTable<KUiHelper> KUiHelper::kHandlers = {};

KUiHelper* KUiHelper::OpenWindow(int show) {
    KUiHelper* window = Create();
    if (!window) return nullptr;
    if (show) {
        window->Show();
        window->BringToTop();
    } else {
        window->Hide();
    }
    return window;
}

void KUiHelper::SetPictureKind(int kind) {
    // A kind outside 0 to 2 changes nothing, and the previous kind stays in force.
    if (kind < HELPER_PICTURE_GENERAL || kind > HELPER_PICTURE_WUXING) return;
    s_nPictureKind = kind;
    // The kind is stored first because Init reads it. Without a window there is nothing to lay
    // out, and the stored value waits for the next creation.
    if (Existing()) {
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof(folder));
        LoadScheme(folder);
    }
}

int KUiHelper::Init(IIniFile* ini, const char* section) {
    // Swaps the picture by overwriting "Image" in the opened ini object before the base class
    // reads it, so the base Init needs no knowledge of kinds. The general kind leaves the scheme's
    // "Image" as it is, and so does a missing or empty key for the other two.
    if (ini && s_nPictureKind != HELPER_PICTURE_GENERAL) {
        const char* key = s_nPictureKind == HELPER_PICTURE_KEYBOARD ? "KeyboardImage" : "WuxingImage";
        char image[128] = {};
        ini->GetString(section, key, "", image, sizeof(image));
        if (image[0]) ini->WriteString(section, "Image", image);
    }
    return KWndImage::Init(ini, section);
}

// The other windows are put in order first and the picture is shown last, so closing them cannot
// hide it again.
void KUiHelper::Show() {
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    UiCall<UIOP(KUiHeaderControlBar, LoadScheme)>(folder);
    UiCall<UIOP(KUiToolsControlBar, LoadScheme)>(folder);
    UiCall<UIOP(KUiMiniMap, SetMode)>(0);
    UiCall<UIOP(KUiMiniMap, LoadScheme)>(folder);
    UiWindowClose(UiWindowId::KUiChatCentre, false);
    UiCloseAllWindows(false);
    KWndImage::Show();
}

int KUiHelper::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // The window is hidden, not destroyed, so the next OpenWindow can show the same one again.
    if (uMsg == WM_KEYDOWN || uMsg == WM_LBUTTONDOWN || uMsg == WM_RBUTTONDOWN) {
        Hide();
        return 1;
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

const KUiOperationTable KUiHelper::kOperations = {
    UiOpEntry<UIOP(KUiHelper, SetPictureKind)>(
     [](int kind) {
         // The operation reports 1 even when SetPictureKind ignores a kind that is out of range.
         SetPictureKind(kind);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiHelper)

const KUiControlTable<KUiHelper2> KUiHelper2::kControls = {
    {"BtnClose", UI_MEMBER(KUiHelper2, m_Close), "KWndButton"},
    {"BtnPic", UI_MEMBER(KUiHelper2, m_Pic), "KWndButton"},
    {"BtnKeyboard", UI_MEMBER(KUiHelper2, m_Keyboard), "KWndButton"},
    {"BtnWuxing", UI_MEMBER(KUiHelper2, m_Wuxing), "KWndButton"},
    {"IndexList", UI_MEMBER(KUiHelper2, m_List), "KWndList3"},
    {"IndexScroll", UI_MEMBER(KUiHelper2, m_ListScroll), "KWndScrollBar"},
    {"MessageList", UI_MEMBER(KUiHelper2, m_Text), "KWndMessageListBox"},
    {"MessageScroll", UI_MEMBER(KUiHelper2, m_TextScroll), "KWndScrollBar"},
};
const KUiHandlerTable<KUiHelper2> KUiHelper2::kHandlers = {
    {UI_MEMBER(KUiHelper2, m_Close), WND_NOTIFY_CLICK, &KUiHelper2::OnClose},
    {UI_MEMBER(KUiHelper2, m_Pic), WND_NOTIFY_CLICK, &KUiHelper2::OnPic},
    {UI_MEMBER(KUiHelper2, m_Keyboard), WND_NOTIFY_CLICK, &KUiHelper2::OnKeyboard},
    {UI_MEMBER(KUiHelper2, m_Wuxing), WND_NOTIFY_CLICK, &KUiHelper2::OnWuxing},
    {UI_MEMBER(KUiHelper2, m_ListScroll), WND_NOTIFY_SCROLL, &KUiHelper2::OnListScroll},
    {UI_MEMBER(KUiHelper2, m_TextScroll), WND_NOTIFY_SCROLL, &KUiHelper2::OnTextScroll},
    {UI_MEMBER(KUiHelper2, m_List), WND_NOTIFY_LIST_SELECT, &KUiHelper2::OnSelect},
};

KUiHelper2::KUiHelper2() {
    m_List.SetScrollBar(&m_ListScroll);
    m_Text.SetScrollBar(&m_TextScroll);
}

KUiHelper2* KUiHelper2::OpenWindow() {
    // Asked before Create, because afterwards a window exists in either case and a new one could
    // not be told from an old one.
    const bool created = Existing() == nullptr;
    KUiHelper2* window = Create();
    if (!window) return nullptr;
    if (created) window->LoadTopics();
    PlayUiSound(0);
    window->BringToTop();
    window->Show();
    return window;
}

// The list receives a raw pointer into m_Topics. It is therefore emptied before the vector is
// cleared and filled only after the last push_back, when the storage no longer moves.
void KUiHelper2::LoadTopics() {
    m_List.SetContent(nullptr, 0, 0, 0);
    m_Topics.clear();
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    KHeldIni ini(UiOpenSchemeFile(folder, "DetailHelper.ini"));
    // Without the index file the window still opens, with an empty list.
    if (!ini.Get()) return;
    int count = 0;
    ini.Get()->GetInteger("List", "Count", 0, &count);
    // Only the upper end needs a limit, since a negative count makes the loop run zero times. Keys
    // count from 0: a count of 2 reads "0_Name" and "1_Name" with their "_Ini" and "_IniSection"
    // partners.
    if (count > kMaxTopics) count = kMaxTopics;
    for (int i = 0; i < count; ++i) {
        KHelperTopic topic{};
        char key[32];
        std::snprintf(key, sizeof(key), "%d_Name", i);
        ini.Get()->GetString("List", key, "", topic.name, sizeof(topic.name));
        std::snprintf(key, sizeof(key), "%d_Ini", i);
        ini.Get()->GetString("List", key, "", topic.ini, sizeof(topic.ini));
        std::snprintf(key, sizeof(key), "%d_IniSection", i);
        ini.Get()->GetString("List", key, "", topic.section, sizeof(topic.section));
        m_Topics.push_back(topic);
    }
    if (!m_Topics.empty())
        m_List.SetContent(m_Topics.data(), GetTopicCount(), sizeof(KHelperTopic), offsetof(KHelperTopic, name));
}

void KUiHelper2::OpenPicture(int kind) {
    // The kind is set before OpenWindow so that a picture window created there already loads the
    // right image.
    CloseWindow(false);
    KUiHelper::SetPictureKind(kind);
    KUiHelper::OpenWindow(1);
}

void KUiHelper2::ShowTopic(int index) {
    if (index < 0 || index >= GetTopicCount()) return;
    const KHelperTopic& topic = m_Topics[static_cast<size_t>(index)];
    // A topic without a file stands for the picture help, which opens with the kind chosen last.
    if (!topic.ini[0]) {
        KUiHelper::OpenWindow(1);
        return;
    }
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    KHeldIni ini(UiOpenSchemeFile(folder, topic.ini));
    // If the topic's file cannot be opened, the text shown before stays in place.
    if (!ini.Get()) return;
    // Text and scroll bar both return to the top, or a new topic would start at the position left
    // by the previous one.
    m_Text.SetTopLine(0);
    m_TextScroll.SetScrollPos(0, false);
    FillMessageListFromIni(&m_Text, ini.Get(), topic.section);
}

// Moves the selection with wrap-around. With 5 topics, up from 0 goes to 4 and down from 4 goes to
// 0. With nothing selected, down picks 0 and up does nothing.
void KUiHelper2::SelectStep(int step) {
    const int count = GetTopicCount();
    if (count == 0) return;
    const int current = m_List.GetCurSel();
    if (step < 0) {
        if (current < 0) return;
        m_List.SetCurSel(current == 0 ? count - 1 : current - 1);
    } else {
        m_List.SetCurSel(current < 0 || current >= count - 1 ? 0 : current + 1);
    }
    // The new selection may have moved the list's first visible row, so the bar is set from the
    // list afterwards.
    m_ListScroll.SetScrollPos(m_List.GetTopItem(), false);
}

int KUiHelper2::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // The arrow keys are taken here, before the handler table and the base class see them.
    if (uMsg == WM_KEYDOWN && (uParam == VK_UP || uParam == VK_DOWN)) {
        SelectStep(uParam == VK_UP ? -1 : 1);
        return 1;
    }
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiHelper2)

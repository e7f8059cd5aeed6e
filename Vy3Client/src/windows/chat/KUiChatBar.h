// The chat bar: the one-line chat input, the button that shows and chooses
// the current channel or whisper partner, the face button and the tabs that
// choose the message pad's room.  It keeps the recent whisper partners, the
// last 8 lines sent and the links put into the input, sends the input on
// Enter and drains the channels' send queues every frame.  It also moves
// the chat between the game view and a strip beside it.  Lives while the
// player is in the world; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndPureTextBtn.h"
#include "windows/KUiWindowPattern.h"
#include "windows/chat/KChatSend.h"

class KChatChannels;

// The input line: its background shows whether the current channel may be
// used now.
class KChatInputEdit : public KWndEdit512 {
public:
    uint32_t GetFocusBkColor() const { return m_FocusBkColor; }
    void SetFocusBkColor(uint32_t color) { m_FocusBkColor = color; }
};

class KUiChatBar : public KWndWindow, public KUiSingleton<KUiChatBar> {
public:
    UI_WINDOW_MEMBERS(KUiChatBar, "ChatBar.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kTabCount = 7;
    static constexpr int kChannelMenu = 1, kPhraseMenu = 2;

    KUiChatBar();
    ~KUiChatBar() override;
    int WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void PaintWindow() override;
    bool PaintState(std::string* out) const override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);
    void OnOpened();
    void OnClosing(bool destroy);

    int GetCurrentChannel() const { return m_State.current; }
    // The partner's name of a combined index, "" when it is not a partner.
    std::string GetRecentPlayerName(int index) const;
    int AddRecentPlayer(const char* name);
    void SelectChannel(int index);
    void ActivateEntry(int index, bool focus);
    void SwitchChannel(bool backwards);
    void BeginWhisper(bool channel, const char* name, bool focus);
    int InsertItemLink(const KUiObjectDesc& item);
    int InsertCharLink(const char* name, uint32_t id);
    int InsertPosLink(int map, int x, int y);
    void InsertText(const char* text, int length);
    void ToggleDock();
    void LoadPrivateSetting(IIniFile* ini);
    void SavePrivateSetting(IIniFile* ini) const;
    // Enter in the input; skipRouting while Control is held.
    void SendInput(bool skipRouting);
    bool IsInGameLayout() const { return m_InGame != 0; }
    const KChatBarState& State() const { return m_State; }
    // The chat filter the bar checks lines with (the program's by default).
    void SetTextCheck(int (*check)(const char* text)) { m_State.checkText = check; }
    uint32_t GetBlockedColor() const { return m_BlockedColor; }

    KWndImage m_InputBack;
    KChatInputEdit m_Input;
    KWndButton m_Face;
    KWndPureTextBtn m_System;
    KWndButton m_Filter;
    KWndButton m_Tabs[kTabCount];

private:
    // Entries of the combined index space: channels, then partners.
    int EntryCount() const;
    static KChatChannels* Channels();
    void ShowCurrentEntry();
    void PopupChannelMenu(int x, int y);
    void PopupPhraseMenu(bool fromBottom);
    void SetInput(const std::string& text);
    std::string GetInput() const;
    void FocusInput();
    void CheckRoomTab(int room);

    void OnFace(WPARAM, LPARAM);
    void OnSystem(WPARAM, LPARAM);
    void OnFilter(WPARAM, LPARAM);
    void OnTab(WPARAM wParam, LPARAM);
    void OnEditChanged(WPARAM, LPARAM) { m_State.history.offset = 0; }
    void OnEditKey(WPARAM, LPARAM key);
    void OnResult(WPARAM, LPARAM text);
    void OnMenuSelect(WPARAM, LPARAM choice);
    void OnMenuCheck(WPARAM, LPARAM choice);

    KChatBarState m_State;
    uint32_t m_NormalColor = 0;
    uint32_t m_BlockedColor = 0;
    int m_InGame = 1;
    int m_HomeX = 0, m_HomeY = 0, m_DockX = 0, m_DockY = 0;
    int m_MenuX = 0, m_MenuY = 0;
};

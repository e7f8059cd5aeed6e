// The one UI context of the game program: the theme and the scheme folder,
// the per-user folders and settings files, the UI operation modes, and the
// registrations of add-ins that hear the game's events.  Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "context/KAppContext.h"
#include "engine/KHeld.h"

// Delivers one event line to an add-in connection without blocking; 1 when
// the line was taken, 0 when the connection is gone or cannot take it.
using KAddinEventSink = int (*)(intptr_t connection, const char* line);

class KUiContext {
public:
    KUiContext() = default;
    ~KUiContext();
    KUiContext(const KUiContext&) = delete;
    KUiContext& operator=(const KUiContext&) = delete;

    int Init();
    int LoadScheme(const char* themeName);
    int GetCurrentSchemePath(char* buffer, int size) const;
    const char* GetThemeName() const { return m_szTheme; }

    IIniFile* GetSettingIni();
    void CloseSettingIni();
    IIniFile* GetCommonIni();
    int CloseCommonIni(bool save);
    IIniFile* GetPlayerIni();
    int ClosePlayerIni(bool save);
    IIniFile* GetAutoPlayIni();
    int CloseAutoPlayIni(bool save);

    void SetPlayerFolder(const char* account, const char* roleName);
    const char* GetPlayerFolderName() const { return m_szPlayerFolder; }
    void CreateUserFolder();
    int GetUserFolder(char* buffer, int size);
    const char* GetTempFolder() const { return "\\user\\temp"; }
    void ClearTempFolder();
    void DeletePlayerFolder();
    void ClosePlayer();

    void LoadPlayerSettings();
    int SavePlayerUiConfig();
    int SavePlayerSettings();
    // Keeps a saved file whose settings were not read yet (1, nothing written).
    int SaveAutoPlaySettings();
    int LoadAutoPlaySettings();
    // The world was entered: the character's auto-play settings are read
    // again from its file when the server next names a chat channel.
    void OnWorldEntered() { m_bAutoPlayLoaded = false; }
    // The server named a chat channel: the settings are read the first time
    // after the world was entered (1 once read).  Later channels (a team, a
    // guild joined) leave what the player has set since.
    int LoadAutoPlaySettingsOnEntry();

    void BeginMode(uint32_t bit, int* id);
    void EndMode(int* id);
    uint32_t GetModeMask() const;
    uint32_t GetTopMode() const;
    int TestMode(int query) const;
    void ResetModes();

    // A connection holds at most ADDIN_EVENTS_MAX names; false when refused.
    bool RegisterEvent(const char* name, intptr_t connection);
    void UnregisterEvent(const char* name, intptr_t connection);
    // Every registration of a connection that closed.
    void ForgetConnection(intptr_t connection);
    int SendEvent(const char* name, const char* text);
    int BroadcastEvent(const char* text);
    void SetEventSink(KAddinEventSink sink) { m_EventSink = sink; }
    intptr_t GetEventConnection(const char* name) const;

private:
    bool SelectTheme(const char* name);
    void NotifySchemeChanged();
    void UpdateCursorForMode();
    std::string PlayerFilePath(const char* file) const;

    int m_Counters[20] = {};
    char m_szTheme[32] = {};
    char m_szScheme[40] = {};
    char m_szPlayerFolder[32] = {};
    // The character's auto-play settings were read into the windows since
    // the world was entered (once the server named a chat channel): until
    // then a save keeps the file it would overwrite; from then on the
    // windows hold the player's settings, which no later read replaces.
    bool m_bAutoPlayLoaded = false;
    KHeldIni m_CommonIni;
    KHeldIni m_PlayerIni;
    KHeldIni m_SettingIni;
    KHeldIni m_AutoPlayIni;
    std::map<std::string, intptr_t> m_Events;
    std::map<intptr_t, size_t> m_EventCounts;
    int m_nNextModeId = 1;
    std::map<int, uint32_t> m_Modes;
    KAddinEventSink m_EventSink = nullptr;
};

// The program's UI context is App().UiContext().

// Index 0 for 0 and anything that is not one of the bits 0x1..0x40000,
// else 1 + the bit's position.
int ModeBitIndex(uint32_t bit);
// The cursor shape of a top mode.
int ModeCursorShape(uint32_t topMode);

bool IsAccountNameChar(unsigned char byte);
bool IsNameCharAllowed(unsigned char byte);

// Deletes the regular files of a folder under the game folder (links and
// sub-folders are left alone, never followed); removeFolder then removes the
// folder itself when it is empty.
void DeleteFolderFiles(const char* gamePath, bool removeFolder);

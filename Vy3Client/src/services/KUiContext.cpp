/*
 * Holds the interface's shared state: the theme and its scheme folder, the ini files opened on
 * demand, the player's folder, the operation modes and the add-in events. Init loads the last used
 * theme. SetPlayerFolder must come before a player's files can be opened; the load methods then
 * read them into the windows, the save methods collect them back, and ClosePlayer forgets them
 * without saving. Modes are counted per bit, and the counts decide the cursor and whether the
 * background takes input. Events map a name to the one connection that registered it.
 */
#include "services/KUiContext.h"

#include "services/KAddinServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "context/KUiHooks.h"
#include "engine/KEncodeText.h"
#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KIme.h"
#include "engine/KIniFile.h"
#include "represent/iRepresentShell.h"
#include "services/KAddinServer.h"
#include "context/KAppContext.h"
#include "services/KClientCallback.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndImage.h"
#include "ui/KWndRoot.h"

// The program's one UI context, for the whole run: never destroyed, as
// windows that outlive the interface end their modes in it.
KUiContext& KAppContext::UiContext() const {
    static KUiContext& context = *new KUiContext();
    return context;
}

namespace {

constexpr const char* kPlayerIniFile = "uiconfig.ini";
constexpr const char* kAutoPlayIniFile = "autoaicfg.ini";
// "Mặc định" in TCVN3.
constexpr const char* kDefaultScheme = "M\xAE\xA6\x63 \xAE\xDE\x6E\x68";
// Shapes 0 to 43 are set from the scheme's CursorList; the numbers ModeCursorShape returns must
// stay inside this range.
constexpr int kCursorShapes = 44;

// "\\ui\\<version><mode>" of the program's configuration (version 1, mode
// 'a' without a program).
void DefaultSchemeFolder(char* out, size_t size) {
    int version = App().Program().GetUiVersion();
    const char mode = App().Program().GetUiModeLetter();
    if (version < 0 || version > 999) version = 1;
    std::snprintf(out, size, "\\ui\\%03d%c", version, mode);
}

// A file that cannot be opened is replaced by an empty one, so readers get their defaults and
// writers have something to fill.
IIniFile* OpenOrEmpty(const char* path) {
    IIniFile* ini = g_OpenIniFile(path, 1, 0);
    return ini ? ini : g_CreateIniFile();
}

// The windows that keep resources of the scheme, in reload order.
constexpr int (*kSchemeReloads[])(const char*) = {
    &UiCall<UIOP(KUiPlayerBar, LoadScheme)>,
    &UiCall<UIOP(KUiStatus, LoadScheme)>,
    &UiCall<UIOP(KSysMsgCentrePad, LoadScheme)>,
    &UiCall<UIOP(KUiOptions, LoadScheme)>,
    &UiCall<UIOP(KUiItem, LoadScheme)>,
    &UiCall<UIOP(KUiStoreBox, LoadScheme)>,
    &UiCall<UIOP(KUiMsgSel, LoadScheme)>,
    &UiCall<UIOP(KUiMsgSel2, LoadScheme)>,
    &UiCall<UIOP(KUiMsgSel3, LoadScheme)>,
    &UiCall<UIOP(KUiTextInput, LoadScheme)>,
    &UiCall<UIOP(KUiSelPlayerNearby, LoadScheme)>,
    &UiCall<UIOP(KUiChatCentre, LoadScheme)>,
    &UiCall<UIOP(KUiChatStatus, LoadScheme)>,
    &UiCall<UIOP(KUiTeamManage, LoadScheme)>,
    &UiCall<UIOP(KUiHeaderControlBar, LoadScheme)>,
    &UiCall<UIOP(KUiShop, LoadScheme)>,
    &UiCall<UIOP(KUiSysMsgCentre, LoadScheme)>,
    &UiCall<UIOP(KUiMiniMap, LoadScheme)>,
    &UiCall<UIOP(KUiInformation, LoadScheme)>,
    &UiCall<UIOP(KUiInformation2, LoadScheme)>,
    &UiCall<UIOP(KUiInformation3, LoadScheme)>,
    &UiCall<UIOP(KTipStyle, LoadScheme)>,
    &UiCall<UIOP(KSelColorList, LoadScheme)>,
};

}  // namespace

KUiContext::~KUiContext() = default;

// Reads the common settings once and closes them unsaved, prepares the folders, then loads the
// theme. The result is 1 even when no theme could be loaded.
int KUiContext::Init() {
    if (g_pIme) {
        g_pIme->DisableLanguageChange();
        g_pIme->CloseIME();
        g_pIme->TurnOn();
    }
    char lastScheme[32] = {};
    int interval = 20;
    if (IIniFile* common = GetCommonIni()) {
        common->GetString("Main", "LastUsedScheme", "", lastScheme, sizeof(lastScheme));
        common->GetInteger("Main", "WndMoveInterval", 20, &interval);
    }
    // Ends the string whatever GetString left in the last byte; the same is done after the other
    // reads into fixed buffers.
    lastScheme[sizeof(lastScheme) - 1] = '\0';
    CloseCommonIni(false);
    CreatePrivateFolder(USER_FOLDER);
    CreatePrivateFolder("\\user\\temp");
    CreatePrivateFolder("\\user\\history");
    // What a save cut off by a killed program left beside the files: the
    // player's own and the game's settings at the top.
    RemoveLeftoverTemporaries(USER_FOLDER, 1);
    RemoveLeftoverTemporaries("\\", 0);
    // The check comes before the cast because a negative number would turn into a huge unsigned
    // one: -5 gives 10, while 0 passes as 0 and a missing entry gives 20.
    KWndShowAnimate::SetSlideInterval(interval < 0 ? 10u : static_cast<unsigned int>(interval));
    LoadScheme(lastScheme);
    return 1;
}

// Looks the name up in the numbered entries of the Theme section and fills m_szTheme and
// m_szScheme. With Count 3 and the name under key "2", it reads "2_Path" and accepts the theme if
// that is not empty. Otherwise entry 0 is tried, whatever Count says; false means that one has no
// path either.
bool KUiContext::SelectTheme(const char* name) {
    KHeldIni ui(g_OpenIniFile(SETTING_INI, 0, 0));
    if (!ui) return false;
    int count = 0;
    ui->GetInteger("Theme", "Count", 0, &count);
    bool accepted = false;
    char key[24];
    char path[260];
    for (int i = 0; i < count && !accepted; ++i) {
        char theme[32] = {};
        std::snprintf(key, sizeof(key), "%d", i);
        ui->GetString("Theme", key, "", theme, sizeof(theme));
        theme[sizeof(theme) - 1] = '\0';
        if (std::strcmp(theme, name) != 0) continue;
        // Copies the full size of the member, so m_szTheme must not be longer than the 32 bytes of
        // the local buffer.
        std::memcpy(m_szTheme, theme, sizeof(m_szTheme));
        std::snprintf(key, sizeof(key), "%d_Path", i);
        path[0] = '\0';
        ui->GetString("Theme", key, "", path, sizeof(path));
        // A match without a path does not end the search; a later entry of the same name may still
        // be accepted.
        accepted = path[0] != '\0';
    }
    if (!accepted) {
        ui->GetString("Theme", "0", "", m_szTheme, sizeof(m_szTheme));
        m_szTheme[sizeof(m_szTheme) - 1] = '\0';
        path[0] = '\0';
        ui->GetString("Theme", "0_Path", "", path, sizeof(path));
        accepted = path[0] != '\0';
    }
    if (!accepted) return false;
    // The path entry only decides whether a theme is accepted. The folder itself comes from the
    // configured version and mode.
    DefaultSchemeFolder(m_szScheme, sizeof(m_szScheme));
    return true;
}

// Switches fonts, colours and cursors to the named theme and then tells the windows. A theme
// already in use returns 1 at once without reloading; a null name or no usable theme returns 0.
int KUiContext::LoadScheme(const char* themeName) {
    if (!themeName) return 0;
    if (m_szTheme[0] && std::strcmp(m_szTheme, themeName) == 0) return 1;
    // Taken before SelectTheme overwrites m_szScheme, as the fonts to unload are those listed by
    // the scheme being left.
    const std::string oldCommon = std::string(m_szScheme) + "\\common.ini";
    if (!SelectTheme(themeName)) return 0;
    if (KHeldIni old{g_OpenIniFile(oldCommon.c_str(), 0, 0)}) {
        int count = 0;
        old->GetInteger("FontList", "Count", 0, &count);
        char key[24];
        // The limit of 256 guards against an absurd Count. Loading below uses the same limit, so
        // that every font id loaded is also unloaded later.
        for (int i = 0; i < count && i < 256; ++i) {
            int id = 0;
            std::snprintf(key, sizeof(key), "%d", i);
            old->GetInteger("FontList", key, 0, &id);
            App().Represent().UnloadFont(id);
        }
    }
    const std::string newCommon = std::string(m_szScheme) + "\\common.ini";
    KHeldIni common(g_OpenIniFile(newCommon.c_str(), 0, 0));
    if (common) {
        int count = 0;
        common->GetInteger("FontList", "Count", 0, &count);
        char key[24];
        char file[128];
        for (int i = 0; i < count && i < 256; ++i) {
            int id = 0;
            std::snprintf(key, sizeof(key), "%d", i);
            common->GetInteger("FontList", key, 0, &id);
            // Key "3" holds the font's id and "3_File" its file; an entry without a file is
            // skipped.
            std::snprintf(key, sizeof(key), "%d_File", i);
            file[0] = '\0';
            common->GetString("FontList", key, "", file, sizeof(file));
            file[sizeof(file) - 1] = '\0';
            if (file[0]) App().Represent().LoadFont(file, 1, id);
        }
        UiCall<UIOP(KObjContColors, Load)>(common.Get());
        for (int shape = 0; shape < kCursorShapes; ++shape) {
            std::snprintf(key, sizeof(key), "%d", shape);
            file[0] = '\0';
            common->GetString("CursorList", key, "", file, sizeof(file));
            file[sizeof(file) - 1] = '\0';
            // A shape without an entry is still passed on, with an empty name, so all shapes are
            // set at each change of theme.
            WndRoot_SetCursorImage(shape, file);
        }
    }
    // Comes last so that the windows load with the new fonts, colours and cursors in place. It
    // runs even if the scheme has no common.ini.
    NotifySchemeChanged();
    return 1;
}

void KUiContext::NotifySchemeChanged() {
    // Results are ignored: a window that fails to reload does not keep the rest from doing so.
    for (auto load : kSchemeReloads) load(m_szScheme);
}

int KUiContext::GetCurrentSchemePath(char* buffer, int size) const {
    // Before a theme is chosen, the folder of the configured version and mode.
    char fallback[sizeof(m_szScheme)] = {};
    const char* scheme = m_szScheme;
    if (!scheme[0]) {
        DefaultSchemeFolder(fallback, sizeof(fallback));
        scheme = fallback;
    }
    const int length = static_cast<int>(std::strlen(scheme));
    if (!buffer || size < length + 1) return 0;
    std::memcpy(buffer, scheme, static_cast<size_t>(length) + 1);
    return 1;
}

// Opened on first use and kept. The pointer is borrowed and ends with CloseSettingIni or
// ClosePlayer. Unlike the other getters there is no empty substitute, so a missing file gives null
// and the next call tries again.
IIniFile* KUiContext::GetSettingIni() {
    if (!m_SettingIni) m_SettingIni.Reset(g_OpenIniFile(SETTING_INI, 0, 0));
    return m_SettingIni.Get();
}

void KUiContext::CloseSettingIni() { m_SettingIni.Reset(); }

IIniFile* KUiContext::GetCommonIni() {
    if (!m_CommonIni) m_CommonIni.Reset(OpenOrEmpty(USER_COMMON_INI));
    return m_CommonIni.Get();
}

// Returns 0 when nothing was open, 1 when dropped unsaved, and otherwise the result of saving. The
// file is closed even if saving failed.
int KUiContext::CloseCommonIni(bool save) {
    if (!m_CommonIni) return 0;
    const int result = save ? SavePrivateIni(m_CommonIni.Get(), USER_COMMON_INI) : 1;
    m_CommonIni.Reset();
    return result;
}

// Needs a chosen player: with an empty folder name the path would not point into any player's
// folder, so callers check m_szPlayerFolder first.
std::string KUiContext::PlayerFilePath(const char* file) const {
    return std::string(USER_FOLDER) + "\\" + m_szPlayerFolder + "\\" + file;
}

IIniFile* KUiContext::GetPlayerIni() {
    if (!m_szPlayerFolder[0]) return nullptr;
    if (!m_PlayerIni) m_PlayerIni.Reset(OpenOrEmpty(PlayerFilePath(kPlayerIniFile).c_str()));
    return m_PlayerIni.Get();
}

// Nothing open counts as success here, unlike in CloseCommonIni. Pointers from GetPlayerIni end
// with this call.
int KUiContext::ClosePlayerIni(bool save) {
    int result = 1;
    if (m_PlayerIni && save && m_szPlayerFolder[0])
        result = SavePrivateIni(m_PlayerIni.Get(), PlayerFilePath(kPlayerIniFile).c_str());
    m_PlayerIni.Reset();
    return result;
}

IIniFile* KUiContext::GetAutoPlayIni() {
    if (!m_szPlayerFolder[0]) return nullptr;
    if (!m_AutoPlayIni) m_AutoPlayIni.Reset(OpenOrEmpty(PlayerFilePath(kAutoPlayIniFile).c_str()));
    return m_AutoPlayIni.Get();
}

int KUiContext::CloseAutoPlayIni(bool save) {
    int result = 1;
    if (m_AutoPlayIni && save && m_szPlayerFolder[0])
        result = SavePrivateIni(m_AutoPlayIni.Get(), PlayerFilePath(kAutoPlayIniFile).c_str());
    m_AutoPlayIni.Reset();
    return result;
}

// Builds the folder name from both names in hexadecimal: account id, account length, the letter l,
// role length, inverted role id. A 5-letter account with a 12-letter role has "5lc" in the middle.
// An empty or null name leaves the current folder as it is. Files already held stay open, so
// ClosePlayer must come between two characters.
void KUiContext::SetPlayerFolder(const char* account, const char* roleName) {
    if (!account || !*account || !roleName || !*roleName) return;
    const uint32_t accountId = g_FileName2Id(account);
    const uint32_t roleId = ~g_FileName2Id(roleName);
    std::snprintf(m_szPlayerFolder, sizeof(m_szPlayerFolder), "%x%xl%x%x", accountId,
                  static_cast<uint32_t>(std::strlen(account)), static_cast<uint32_t>(std::strlen(roleName)), roleId);
    // The windows do not yet hold this character's auto-play settings, and SaveAutoPlaySettings
    // must not write until they do.
    m_bAutoPlayLoaded = false;
}

void KUiContext::CreateUserFolder() {
    if (!m_szPlayerFolder[0]) return;
    CreatePrivateFolder((std::string(USER_FOLDER) + "\\" + m_szPlayerFolder).c_str());
}

int KUiContext::GetUserFolder(char* buffer, int size) {
    if (!buffer || !m_szPlayerFolder[0]) return 0;
    CreateUserFolder();
    const std::string path = std::string(USER_FOLDER) + "\\" + m_szPlayerFolder + "\\";
    // The path ends in a backslash, and its terminator must fit too, so a size equal to the path's
    // length is refused.
    if (size <= static_cast<int>(path.size())) return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
}

void KUiContext::ClearTempFolder() { DeleteFolderFiles(GetTempFolder(), false); }

void KUiContext::DeletePlayerFolder() {
    // Without this check the path would be the user folder itself, and the deletion would hit
    // files shared by all players.
    if (!m_szPlayerFolder[0]) return;
    DeleteFolderFiles((std::string(USER_FOLDER) + "\\" + m_szPlayerFolder).c_str(), true);
}

// Drops every held file without writing it, so SavePlayerUiConfig has to run before. Afterwards
// the player getters return null and the save methods report success with nothing done.
void KUiContext::ClosePlayer() {
    m_szPlayerFolder[0] = '\0';
    m_bAutoPlayLoaded = false;
    m_CommonIni.Reset();
    m_PlayerIni.Reset();
    m_AutoPlayIni.Reset();
    m_SettingIni.Reset();
}

// Sets up the blacklist even without a player folder. The windows read their settings only after
// the theme is in place; LoadScheme also returns 1 for a theme already in use, so an unchanged
// theme does not skip them.
void KUiContext::LoadPlayerSettings() {
    Blacklist_Init();
    IIniFile* ini = GetPlayerIni();
    if (!ini) return;
    char scheme[32] = {};
    // A player with no saved file gets an empty ini, and with it the default name.
    ini->GetString("Main", "Scheme", kDefaultScheme, scheme, sizeof(scheme));
    scheme[sizeof(scheme) - 1] = '\0';
    if (scheme[0] && LoadScheme(scheme)) {
        UiCall<UIOP(KUiOptions, LoadPrivateSetting)>(ini);
        UiCall<UIOP(KUiPlayerBar, LoadPrivateSetting)>(ini);
        UiCall<UIOP(KUiSkillTree, LoadPrivateSetting)>(ini);
        Shortcut_LoadSaved(ini);
        UiCall<UIOP(KUiChatCentre, LoadPrivateSetting)>(ini);
        UiCall<UIOP(KUiTeamManage, LoadPrivateSetting)>(ini);
        UiCall<UIOP(KUiChatBar, LoadPrivateSetting)>(ini);
    }
    // Nothing was changed, so nothing is written; the next GetPlayerIni reads the file afresh.
    ClosePlayerIni(false);
}

// Having no player is a success, not an error, which SavePlayerUiConfig relies on.
int KUiContext::SavePlayerSettings() {
    if (!m_szPlayerFolder[0]) return 1;
    IIniFile* ini = GetPlayerIni();
    if (!ini) return 0;
    // The file is rebuilt from nothing, so a setting survives only if one of the calls below
    // writes it again.
    ini->Clear();
    ini->WriteString("Main", "Scheme", m_szTheme);
    UiCall<UIOP(KUiSkillTree, SavePrivateSetting)>(ini);
    UiCall<UIOP(KUiPlayerBar, SavePrivateSetting)>(ini);
    UiCall<UIOP(KUiChatCentre, SavePrivateSetting)>(ini);
    Shortcut_Save(ini);
    UiCall<UIOP(KUiOptions, SavePrivateSetting)>(ini);
    UiCall<UIOP(KUiTeamManage, SavePrivateSetting)>(ini);
    UiCall<UIOP(KUiChatBar, SavePrivateSetting)>(ini);
    return ClosePlayerIni(true);
}

int KUiContext::SaveAutoPlaySettings() {
    if (!m_szPlayerFolder[0]) return 1;
    // Until the character's settings were read into the windows (once the
    // server has named the chat channels), the windows hold nothing of the
    // character's: not the saved settings, and not yet the defaults an absent
    // file gives either.  Written then, they would take the place of both.
    if (!m_bAutoPlayLoaded) return 1;
    IIniFile* ini = GetAutoPlayIni();
    if (!ini) return 0;
    ini->Clear();
    UiCall<UIOP(KUiPetFilterItem, SaveSettings)>(ini);
    UiCall<UIOP(KUiPetSellItem, SaveSettings)>(ini);
    UiCall<UIOP(KUiAutoAI, SaveSettings)>(ini);
    return CloseAutoPlayIni(true);
}

int KUiContext::SavePlayerUiConfig() {
    // Both results are taken before they are combined: joined directly with &&, a failure of the
    // first would skip the second save.
    const int settings = SavePlayerSettings();
    const int autoPlay = SaveAutoPlaySettings();
    return settings && autoPlay ? 1 : 0;
}

int KUiContext::LoadAutoPlaySettings() {
    IIniFile* ini = GetAutoPlayIni();
    if (!ini) return 0;
    // Set even when the file was absent and the ini is empty: the windows then hold the defaults,
    // and these may be saved.
    m_bAutoPlayLoaded = true;
    UiCall<UIOP(KUiPetFilterItem, LoadSettings)>(ini);
    UiCall<UIOP(KUiPetSellItem, LoadSettings)>(ini);
    UiCall<UIOP(KUiAutoAI, LoadSettings)>(ini);
    CloseAutoPlayIni(false);
    return 1;
}

int KUiContext::LoadAutoPlaySettingsOnEntry() {
    // Loads once per character, so entering again does not overwrite settings changed since.
    // SetPlayerFolder and ClosePlayer clear the flag.
    if (m_bAutoPlayLoaded) return 1;
    return LoadAutoPlaySettings();
}

// --- operation modes ------------------------------------------------------------

int ModeBitIndex(uint32_t bit) {
    // Accepts exactly one bit up to 0x40000 and numbers it from 1: 0x10 gives 5, 0x40000 gives 19.
    // Anything else gives 0, the counter slot that the mode mask leaves out.
    if (bit == 0 || (bit & (bit - 1)) != 0 || bit > 0x40000) return 0;
    int index = 1;
    while (bit > 1) {
        bit >>= 1;
        ++index;
    }
    return index;
}

// Takes the single bit from GetTopMode, not a mask: two bits together would match no case and give
// shape 0.
int ModeCursorShape(uint32_t topMode) {
    switch (topMode) {
        case 0x4: case 0x2000: return 6;
        case 0x8: case 0x40: return 5;
        case 0x10: return 7;
        case 0x80: case 0x4000: return 10;
        case 0x1000: case 0x8000: return 13;
        case 0x10000: return 32;
        case 0x20000: return 33;
        case 0x40000: return 41;
        default: return 0;
    }
}

// The inverse of ModeBitIndex: slot i stands for bit i - 1, so a used slot 5 sets 0x10.
uint32_t KUiContext::GetModeMask() const {
    uint32_t mask = 0;
    for (int i = 1; i < 20; ++i)
        if (m_Counters[i]) mask |= 1u << (i - 1);
    return mask;
}

// The bit with the highest count wins, and on a tie the lowest bit, as the comparison is strict.
// With one use each of 0x4 and 0x10 the result is 0x4 and cursor shape 6; a second use of 0x10
// changes it to 0x10 and shape 7.
uint32_t KUiContext::GetTopMode() const {
    int best = m_Counters[0];
    uint32_t top = 0;
    for (int i = 1; i < 20; ++i) {
        if (m_Counters[i] > best) {
            best = m_Counters[i];
            top = 1u << (i - 1);
        }
    }
    return top;
}

void KUiContext::UpdateCursorForMode() { WndRoot_SetCursorShape(ModeCursorShape(GetTopMode())); }

// The caller keeps the id and hands it to EndMode. If *id is already known, that entry changes to
// the new mode under the same id; otherwise a new id is written to it.
void KUiContext::BeginMode(uint32_t bit, int* id) {
    if (bit == 0 || !id) return;
    const auto it = m_Modes.find(*id);
    if (it != m_Modes.end()) {
        // The old mode must give up its count, or it would stay on after the entry has changed.
        --m_Counters[ModeBitIndex(it->second)];
        it->second = bit;
    } else {
        // Ids run from 1 to 0x7FFFFFFF and then start again at 1, passing over those still in use.
        // Zero is left out because EndMode writes it to mean no mode.
        m_nNextModeId = m_nNextModeId >= 0x7FFFFFFF ? 1 : m_nNextModeId + 1;
        while (m_Modes.count(m_nNextModeId)) m_nNextModeId = m_nNextModeId >= 0x7FFFFFFF ? 1 : m_nNextModeId + 1;
        m_Modes[m_nNextModeId] = bit;
        *id = m_nNextModeId;
    }
    ++m_Counters[ModeBitIndex(bit)];
    // The background takes input only while no mode at all is on.
    WndRoot_EnableBackgroundInput(GetModeMask() == 0);
    UpdateCursorForMode();
}

void KUiContext::EndMode(int* id) {
    if (!id) return;
    const auto it = m_Modes.find(*id);
    if (it == m_Modes.end()) return;
    // Read before the erase below, which ends the iterator.
    int& counter = m_Counters[ModeBitIndex(it->second)];
    if (counter > 0) --counter;
    m_Modes.erase(it);
    *id = 0;
    // Worked out again from the counts, as other windows may still hold this or another mode.
    WndRoot_EnableBackgroundInput(GetModeMask() == 0);
    UpdateCursorForMode();
}

// The answer is zero or nonzero. Query 0 allows no modes but 0x20, 0x100, 0x200 and 0x400; query 1
// wants 0x1 or 0x200 and nothing else; query 4 only forbids the bits of 0xABE. With mask 0x220,
// query 0 gives 1 and queries 1 and 4 give 0.
int KUiContext::TestMode(int query) const {
    const uint32_t m = GetModeMask();
    switch (query) {
        case 0: return (m == 0 || (m & ~0x720u) == 0) ? 1 : 0;
        case 1: return ((m & 0x201u) && (m & ~0x201u) == 0) ? 1 : 0;
        case 2: return m == 0 ? 1 : 0;
        // Gives 16 and not 1 when the mode is on, so do not compare it with 1.
        case 3: return static_cast<int>(m & 0x10u);
        case 4: return (m & 0xABEu) == 0 ? 1 : 0;
        default: return 0;
    }
}

// Ids that windows still hold become unknown, so EndMode ignores them. The id counter is kept, so
// that new modes do not soon get the same numbers.
void KUiContext::ResetModes() {
    m_Modes.clear();
    std::memset(m_Counters, 0, sizeof(m_Counters));
}

// --- add-in events ----------------------------------------------------------------

bool KUiContext::RegisterEvent(const char* name, intptr_t connection) {
    if (!name || connection == 0) return false;
    const auto it = m_Events.find(name);
    // A name belongs to the first connection that takes it. The same connection asking again gets
    // true without being counted twice; another gets false.
    if (it != m_Events.end()) return it->second == connection;
    // A connection not seen before starts at 0 here, and the reference lets the count rise only
    // after the name is stored.
    size_t& count = m_EventCounts[connection];
    if (count >= ADDIN_EVENTS_MAX) return false;
    m_Events.emplace(name, connection);
    ++count;
    return true;
}

void KUiContext::UnregisterEvent(const char* name, intptr_t connection) {
    if (!name || connection == 0) return;
    const auto it = m_Events.find(name);
    // Only the connection that owns the name can release it.
    if (it == m_Events.end() || it->second != connection) return;
    m_Events.erase(it);
    // The entry goes with the last name, so the table keeps no connections without events.
    if (--m_EventCounts[connection] == 0) m_EventCounts.erase(connection);
}

void KUiContext::ForgetConnection(intptr_t connection) {
    // Erasing yields the next iterator; advancing an erased one would be invalid.
    for (auto it = m_Events.begin(); it != m_Events.end();) it = it->second == connection ? m_Events.erase(it) : ++it;
    m_EventCounts.erase(connection);
}

intptr_t KUiContext::GetEventConnection(const char* name) const {
    if (!name) return 0;
    const auto it = m_Events.find(name);
    // Zero is unambiguous, since RegisterEvent refuses a connection of 0.
    return it == m_Events.end() ? 0 : it->second;
}

// Returns -1 when there is no text or nobody registered the name, 0 when no sink is set, and
// otherwise the sink's own result.
int KUiContext::SendEvent(const char* name, const char* text) {
    if (!text || !*text || !name) return -1;
    const auto it = m_Events.find(name);
    if (it == m_Events.end() || it->second == 0) return -1;
    return m_EventSink ? m_EventSink(it->second, text) : 0;
}

int KUiContext::BroadcastEvent(const char* text) {
    if (!text || !*text) return -1;
    // Every registered connection hears the event once, however many names
    // it registered: one that cannot take it does not keep it from the rest.
    int result = -1;
    bool failed = false;
    std::vector<intptr_t> told;
    for (const auto& [name, connection] : m_Events) {
        // Names are visited, not connections: three names owned by 5, 5 and 7 lead to two calls of
        // the sink.
        if (connection == 0 || std::find(told.begin(), told.end(), connection) != told.end()) continue;
        told.push_back(connection);
        result = m_EventSink ? m_EventSink(connection, text) : 0;
        if (result == 0) failed = true;
    }
    // One failure makes the whole result 0, even if a later connection succeeded. With nobody
    // registered it stays -1.
    return failed ? 0 : result;
}

// --- names and folders --------------------------------------------------------------

bool IsAccountNameChar(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte == 0x80;
}

bool IsNameCharAllowed(unsigned char byte) {
    // Other ASCII characters, such as a space or '_', are refused. The byte must be unsigned: as a
    // signed char, values above 0x80 would be negative and fail the comparison.
    return IsAccountNameChar(byte) || (byte > 0x80 && IsSpecialAllowChar(byte));
}

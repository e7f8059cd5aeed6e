/*
 * Keeps the sliders, switches and hot-key set in step between the player's settings, the controls
 * on screen and the world library. Loading reads the stored values, limits them to what the
 * controls can show, sends them and then moves the controls. After that each change by the user
 * comes in through WndProc, updates the member that holds the value and goes out through
 * SendOption. Saving writes those members and never asks the controls. Loading depends on the
 * scroll bars already knowing their ranges, and on the constructor having found out which library
 * is in use.
 */
#include "windows/options/KUiOptions.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "ui/KPopupMenu.h"
#include "ui/WndMessage.h"

namespace {

constexpr const char* kSection = "Options";
// The ini key and ACT_OPTION sub-id of each switch, in switch order.
struct SwitchKey {
    const char* key;
    int subId;
};
constexpr SwitchKey kSwitchKeys[KUiOptions::kSwitchCount] = {
    {"DynamicLight", KUiOptions::OPT_DYNAMIC_LIGHT},
    {"Weather", KUiOptions::OPT_WEATHER},
    {"Perspective", KUiOptions::OPT_PERSPECTIVE},
    {"Optimize", KUiOptions::OPT_OPTIMIZE},
};

// "\config.ini" Client/key (default when it or the file is missing).
int ConfigValue(const char* key, int fallback) {
    KHeldIni config(g_OpenIniFile("\\config.ini", 0, 0));
    int value = fallback;
    if (config.Get()) config->GetInteger("Client", key, fallback, &value);
    return value;
}

// A missing file, a missing key and a negative count all come back as 0, which the callers take to
// mean that there are no sets.
int ShortcutSetCount(IIniFile* ini) {
    int count = 0;
    if (ini) ini->GetInteger("ShortcutSet", "Count", 0, &count);
    return count > 0 ? count : 0;
}

}  // namespace

bool OptionsIsGamePath(const char* file) {
    if (!file || !file[0] || file[0] == '/' || std::strchr(file, ':')) return false;
    const char* part = file;
    for (const char* p = file;; ++p) {
        if (*p == '\\' || *p == '/' || *p == '\0') {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            // The end of the string is handled as a separator, so the last component has been
            // tested by the time this returns: "a\.." is refused too.
            if (*p == '\0') return true;
            part = p + 1;
        }
    }
}

// The scheme has one section for the toggles and one for their images, so just element 0 of each
// array is listed. OnSchemeLoaded spreads their settings to the copies.
const KUiControlTable<KUiOptions> KUiOptions::kControls = {
    {"CloseBtn", UI_MEMBER(KUiOptions, m_Close), "KWndButton"},
    {"Brightness", UI_MEMBER(KUiOptions, m_Brightness), "KWndScrollBar"},
    {"Music", UI_MEMBER(KUiOptions, m_Music), "KWndScrollBar"},
    {"Sound", UI_MEMBER(KUiOptions, m_Sound), "KWndScrollBar"},
    {"MaxPlayerCount", UI_MEMBER(KUiOptions, m_MaxPlayers), "KWndScrollBar"},
    {"ShortcutSet", UI_MEMBER(KUiOptions, m_ShortcutSet), "KWndLabeledButton"},
    {"ToggleBtn", UI_MEMBER(KUiOptions, m_Toggle[0]), "KWndLabeledButton"},
    {"ToggleStatus", UI_MEMBER(KUiOptions, m_Status[0]), "KWndImage"},
};

// The last row has no control of its own: it covers all the sliders, and OnScroll tells them apart
// by wParam.
const KUiHandlerTable<KUiOptions> KUiOptions::kHandlers = {
    {UI_MEMBER(KUiOptions, m_Close), WND_NOTIFY_CLICK, &KUiOptions::OnClose},
    {UI_MEMBER(KUiOptions, m_ShortcutSet), WND_NOTIFY_CLICK, &KUiOptions::OnShortcutClick},
    {nullptr, WND_NOTIFY_SCROLL, &KUiOptions::OnScroll},
};

KUiOptions::KUiOptions() {
    // The copies of the first switch and its image follow the table's.
    for (int i = 1; i < kSwitchCount; ++i) {
        AppendChild(&m_Toggle[i]);
        AppendChild(&m_Status[i]);
    }
    // Read once, when the window is built; a later change in config.ini is not seen by this
    // window. A missing key gives 2, hence false.
    m_bAltLibrary = ConfigValue("Represent", 2) == 3;
    for (int i = 0; i < kSwitchCount; ++i) {
        m_Switches[i].checked = 1;
        // Without the alternative library Weather is the one switch the player can still change.
        m_Switches[i].disabled = !m_bAltLibrary && i != Weather;
    }
}

void KUiOptions::OnSchemeLoaded(IIniFile& ini) {
    ini.GetInteger("ToggleStatus", "NotCheckFrame", 0, &m_nNotCheckFrame);
    ini.GetInteger("ToggleStatus", "CheckFrame", 0, &m_nCheckFrame);
    ini.GetInteger("ToggleStatus", "DisableFrame", 0, &m_nDisableFrame);
    int dx = 0, dy = 0, perLine = 1;
    ini.GetInteger2("ToggleBtn", "Interval", &dx, &dy);
    ini.GetInteger("ToggleBtn", "CountPerLine", 1, &perLine);
    // perLine is a divisor below, so zero or a negative number from the scheme becomes 1.
    if (perLine < 1) perLine = 1;
    for (int i = 0; i < kSwitchCount; ++i) {
        char key[4];
        std::snprintf(key, sizeof(key), "%d", i);
        ini.GetString("ToggleOptionsName", key, "", m_Switches[i].label, sizeof(m_Switches[i].label));
    }
    char color[32];
    ini.GetString("Settings", "EnableColor", "0,0,0", color, sizeof(color));
    m_EnableColor = ParseColorText(color);
    ini.GetString("Settings", "DisableColor", "0,0,0", color, sizeof(color));
    m_DisableColor = ParseColorText(color);
    ini.GetString("Settings", "InvalidColor", "0,0,0", color, sizeof(color));
    m_InvalidColor = ParseColorText(color);

    int x = 0, y = 0, ix = 0, iy = 0;
    m_Toggle[0].GetPosition(&x, &y);
    m_Status[0].GetPosition(&ix, &iy);
    // Starts at 1 because element 0 was laid out from the scheme and serves as the pattern for the
    // others.
    for (int i = 1; i < kSwitchCount; ++i) {
        m_Toggle[0].CopySettingsTo(&m_Toggle[i]);
        m_Status[0].CopyTo(&m_Status[i]);
        // Offsets are counted from the first switch. With two per line, switch 3 gets 3 % 2 = 1
        // column and 3 / 2 = 1 row, so it sits at (x + dx, y + dy). The position is set after the
        // copy, so it holds whatever the copy brought along.
        const int ox = (i % perLine) * dx, oy = (i / perLine) * dy;
        m_Toggle[i].SetPosition(x + ox, y + oy);
        m_Status[i].SetPosition(ix + ox, iy + oy);
    }
    // Has to come after the names, colours and frames are read and the copies made, since both
    // refreshes draw on them.
    RefreshSwitchLabels();
    RefreshSwitchImages();
}

int KUiOptions::OpenWith(bool show) {
    if (!show) return Create() ? 1 : 0;
    PlayUiSound(1);
    return OpenWindow() ? 1 : 0;
}

// The flag alone is not enough: it is cleared just here and on a menu selection, and another
// window may have opened a menu since. The owner test keeps this window from cancelling that one.
void KUiOptions::OnClosing(bool) {
    if (m_bMenuOpen && PopupMenu_Owner() == this) PopupMenu_Cancel();
    m_bMenuOpen = false;
}

void KUiOptions::SendOption(int subId, int value) const {
    CoreAction::Option(App().Core(), subId, value);
}

// Works in three steps: read over the defaults, limit the values, then send them and set the
// controls. With a null ini the defaults are still sent and shown, so nothing of a previously
// loaded player remains.
void KUiOptions::LoadPrivateSetting(IIniFile* ini) {
    m_nBrightness = 50;
    m_nMusic = 100;
    m_nSound = 100;
    m_nMaxPlayers = 200;
    m_nShortcutSet = 0;
    // These ones stand when there is no file. When there is a file, the read below falls back to 0
    // for a missing key.
    int checked[kSwitchCount] = {1, 1, 1, 1};
    if (ini) {
        ini->GetInteger(kSection, "Brightness", 50, &m_nBrightness);
        ini->GetInteger(kSection, "MusicValue", 100, &m_nMusic);
        ini->GetInteger(kSection, "SoundValue", 100, &m_nSound);
        ini->GetInteger(kSection, "MaxPlayer", 200, &m_nMaxPlayers);
        ini->GetInteger(kSection, "ShortcutSet", 0, &m_nShortcutSet);
        for (int i = 0; i < kSwitchCount; ++i) ini->GetInteger(kSection, kSwitchKeys[i].key, 0, &checked[i]);
    }
    // A value is what its slider can show: the world is sent, and a save
    // writes back, the clamped value, never a hostile one from the file.
    const auto onBar = [](const KWndScrollBar& bar, int value) {
        // std::clamp needs a low bound that is not above the high one. The inner max ensures it
        // for an empty or reversed range: with minimum 0 and maximum -1 the result is 0.
        return std::clamp(value, bar.GetMinValue(), std::max(bar.GetMinValue(), bar.GetMaxValue()));
    };
    m_nBrightness = onBar(m_Brightness, m_nBrightness);
    m_nMusic = onBar(m_Music, m_nMusic);
    m_nSound = onBar(m_Sound, m_nSound);
    m_nMaxPlayers = onBar(m_MaxPlayers, m_nMaxPlayers);
    // Any non-zero number counts as on, so a stored 5 is sent and later saved as 1.
    for (int& value : checked) value = value != 0 ? 1 : 0;
    // Both count as on without the alternative library, whatever the file says, and a later save
    // writes 1 for them.
    if (!m_bAltLibrary) checked[DynamicLight] = checked[Perspective] = 1;
    // These three go out just for the alternative library; the options after the block are sent
    // for either one.
    if (m_bAltLibrary) {
        SendOption(OPT_PERSPECTIVE, checked[Perspective]);
        SendOption(OPT_DYNAMIC_LIGHT, checked[DynamicLight]);
        SendOption(OPT_BRIGHTNESS, m_nBrightness);
    }
    SendOption(OPT_MUSIC, m_nMusic);
    SendOption(OPT_SOUND, m_nSound);
    SendOption(OPT_WEATHER, checked[Weather]);
    SendOption(OPT_OPTIMIZE, checked[Optimize]);
    SendOption(OPT_MAX_PLAYERS, m_nMaxPlayers);

    for (int i = 0; i < kSwitchCount; ++i) m_Switches[i].checked = static_cast<int16_t>(checked[i] != 0);
    // The members already hold these values, so a scroll notice raised by the calls finds nothing
    // changed in OnScroll and is not sent again.
    m_Brightness.SetScrollPos(m_nBrightness, true);
    m_Music.SetScrollPos(m_nMusic, true);
    m_Sound.SetScrollPos(m_nSound, true);
    m_MaxPlayers.SetScrollPos(m_nMaxPlayers, true);
    // Label only: loading the settings must not wipe and reload the key bindings. An index that no
    // longer exists is set to 0 in there.
    SelectShortcutSet(m_nShortcutSet, true);
    RefreshSwitchLabels();
    RefreshSwitchImages();
    // FullScreen is read from config.ini on each load, unlike Represent, which the constructor
    // remembers.
    m_Brightness.Enable(m_bAltLibrary && ConfigValue("FullScreen", 0) != 0);
}

// The section and keys must stay the same as in LoadPrivateSetting, or values saved here would not
// be found again. A null ini writes nothing.
void KUiOptions::SavePrivateSetting(IIniFile* ini) const {
    if (!ini) return;
    for (int i = 0; i < kSwitchCount; ++i) ini->WriteInteger(kSection, kSwitchKeys[i].key, m_Switches[i].checked);
    ini->WriteInteger(kSection, "Brightness", m_nBrightness);
    ini->WriteInteger(kSection, "MusicValue", m_nMusic);
    ini->WriteInteger(kSection, "SoundValue", m_nSound);
    ini->WriteInteger(kSection, "MaxPlayer", m_nMaxPlayers);
    ini->WriteInteger(kSection, "ShortcutSet", m_nShortcutSet);
}

// wParam names the bar and lParam carries its new position. The table ties each bar to its member
// and sub-id, so a new slider needs one more row here; a notice from any other control has no
// effect.
void KUiOptions::OnScroll(WPARAM wParam, LPARAM lParam) {
    const int value = static_cast<int>(lParam);
    struct Slider {
        KWndScrollBar* bar;
        int* stored;
        int subId;
    };
    const Slider sliders[] = {
        {&m_Music, &m_nMusic, OPT_MUSIC},
        {&m_Sound, &m_nSound, OPT_SOUND},
        {&m_MaxPlayers, &m_nMaxPlayers, OPT_MAX_PLAYERS},
        {&m_Brightness, &m_nBrightness, OPT_BRIGHTNESS},
    };
    for (const Slider& s : sliders) {
        if (wParam != WndToParam(s.bar)) continue;
        // The brightness is neither stored nor sent without the alternative library, in line with
        // what loading sends.
        if (s.subId == OPT_BRIGHTNESS && !m_bAltLibrary) return;
        // Repeated notices for the same position end here, so one value is not sent twice in a
        // row.
        if (value == *s.stored) return;
        *s.stored = value;
        SendOption(s.subId, value);
        return;
    }
}

void KUiOptions::OnSwitchClick(int i) {
    // The disabled test is needed although the label button is disabled: WndProc also passes on
    // clicks on the status image, which is not disabled along with it.
    if (i < 0 || i >= kSwitchCount || m_Switches[i].disabled) return;
    m_Switches[i].checked = static_cast<int16_t>(!m_Switches[i].checked);
    SendOption(kSwitchKeys[i].subId, m_Switches[i].checked);
    // The label's colour tells the state as the tick does, at once.
    RefreshSwitchLabels();
    RefreshSwitchImages();
}

void KUiOptions::RefreshSwitchImages() {
    for (int i = 0; i < kSwitchCount; ++i) {
        const SwitchState& s = m_Switches[i];
        // Disabled wins over checked, so a switch that loading forced on shows the disabled frame
        // and not the tick.
        m_Status[i].SetFrame(s.disabled ? m_nDisableFrame : s.checked ? m_nCheckFrame : m_nNotCheckFrame);
    }
}

// Uses the same order as the images: disabled first, then checked. It also enables or disables the
// label button.
void KUiOptions::RefreshSwitchLabels() {
    for (int i = 0; i < kSwitchCount; ++i) {
        const SwitchState& s = m_Switches[i];
        m_Toggle[i].SetLabel(s.label);
        m_Toggle[i].SetLabelColorInEveryState(s.disabled ? m_InvalidColor : s.checked ? m_EnableColor : m_DisableColor);
        m_Toggle[i].Enable(!s.disabled);
    }
}

void KUiOptions::OnShortcutClick() {
    IIniFile* settings = App().UiContext().GetSettingIni();
    const int count = ShortcutSetCount(settings);
    // A null settings file gives a count of 0 as well, so settings can be used without a test from
    // here on.
    if (count <= 0) return;
    KPopupMenuData* menu = PopupMenu_NewData(count);
    if (!menu) return;
    menu->uFlags |= PM_F_FREE_RECORD;
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "%d_Name", i);
        KPopupMenuItem& item = menu->Items()[i];
        settings->GetString("ShortcutSet", key, "", item.szText, sizeof(item.szText));
        // The strlen below needs a terminator, whatever was written into the buffer.
        item.szText[sizeof(item.szText) - 1] = '\0';
        item.nTextLen = static_cast<int32_t>(std::strlen(item.szText));
        item.nItemId = static_cast<int16_t>(i);
    }
    menu->nItemCount = static_cast<int16_t>(count);
    int x = 0, y = 0, w = 0, h = 0;
    m_ShortcutSet.GetAbsolutePos(&x, &y);
    m_ShortcutSet.GetSize(&w, &h);
    // The menu opens at the button's bottom right corner: a button at (100, 50) of size 80 by 20
    // puts it at (180, 70).
    menu->nX = static_cast<int16_t>(x + w);
    menu->nY = static_cast<int16_t>(y + h);
    // Set before the call, so that a selection arriving during it clears the flag for good.
    m_bMenuOpen = true;
    PopupMenu_Popup(menu, this, kShortcutMenuId, 0);
}

void KUiOptions::OnMenuSelect(LPARAM lParam) {
    const auto bits = static_cast<uint32_t>(lParam);
    // The high word is the menu id and the low word a signed entry: 0x00010002 is entry 2 of menu
    // 1, while 0x0001FFFF gives entry -1 and selects nothing.
    const int menuId = static_cast<int>(bits >> 16);
    const int entry = static_cast<int16_t>(bits & 0xFFFF);
    m_bMenuOpen = false;
    if (menuId == kShortcutMenuId && entry >= 0) {
        SelectShortcutSet(entry, false);
    }
    PopupMenu_Cancel();
}

void KUiOptions::SelectShortcutSet(int k, bool labelOnly) {
    IIniFile* settings = App().UiContext().GetSettingIni();
    const int count = ShortcutSetCount(settings);
    // A stored index may point past a list that has become shorter: 5 with three sets left becomes
    // 0. With no sets it is 0 as well, and the label is empty.
    if (k < 0 || k >= count) k = 0;
    m_nShortcutSet = k;
    char key[16], name[64] = {}, file[260] = {};
    std::snprintf(key, sizeof(key), "%d_Name", k);
    if (settings) settings->GetString("ShortcutSet", key, "", name, sizeof(name));
    m_ShortcutSet.SetLabel(name);
    if (labelOnly || !settings) return;
    std::snprintf(key, sizeof(key), "%d_File", k);
    settings->GetString("ShortcutSet", key, "", file, sizeof(file));
    // Tested before anything is cleared, so a missing or refused file name leaves the present
    // bindings in place.
    if (!file[0] || !OptionsIsGamePath(file)) return;
    // Cleared first, so that no binding of the old set stays beside those of the new one.
    Shortcut_ClearAll();
    Shortcut_LoadScript(file);
}

int KUiOptions::WndProc(uint32_t uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WND_NOTIFY_CLICK) {
        // A switch is its square and its label: either takes the click.
        for (int i = 0; i < kSwitchCount; ++i) {
            if (wParam == WndToParam(&m_Toggle[i]) || wParam == WndToParam(&m_Status[i])) {
                OnSwitchClick(i);
                return 1;
            }
        }
    }
    // wParam is the owner given to PopupMenu_Popup, so just menus opened by this window are
    // handled here.
    if (uMsg == WND_NOTIFY_MENU_SELECT && wParam == WndToParam(this)) {
        OnMenuSelect(lParam);
        return 1;
    }
    // Every key press counts as handled, and none reaches the base class; Escape is the one that
    // does something.
    if (uMsg == WM_KEYDOWN) {
        if (wParam == VK_ESCAPE) CloseWindow(false);
        return 1;
    }
    return RunHandlers(this, kHandlers, uMsg, wParam, lParam) ? 1 : KWndImage::WndProc(uMsg, wParam, lParam);
}

const KUiOperationTable KUiOptions::kOperations = {
    UiOpEntry<UIOP(KUiOptions, LoadPrivateSetting)>(
     [](IIniFile* ini) {
         // Existing() does not create the window, so without one nothing is loaded or sent, and
         // the result is still 1.
         if (KUiOptions* w = Existing()) w->LoadPrivateSetting(ini);
         return 1;
     }),
    UiOpEntry<UIOP(KUiOptions, SavePrivateSetting)>(
     [](IIniFile* ini) {
         if (KUiOptions* w = Existing()) w->SavePrivateSetting(ini);
         return 1;
     }),
    UiOpEntry<UIOP(KUiOptions, LoadScheme)>(
     [](const char* folder) {
         // Laid out again, the window keeps whether it is shown.
         KUiOptions* w = Existing();
         if (!w || !folder) return 1;
         const bool visible = w->IsVisible();
         LoadScheme(folder);
         if (!visible) w->Hide();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiOptions)

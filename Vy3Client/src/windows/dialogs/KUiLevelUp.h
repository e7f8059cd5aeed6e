// The level-up summary: opened from the level-up system message, it sets
// the values kept with the message beside the player's values now, for the
// level, life, mana and the four attributes; attribute points above the
// level's base value are shown in green beside it.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

// The level record kept with a level-up message, and the player's record
// now (QRY_LEVELUP_ATTRIB), one layout.
struct KUiLevelUpRecord {
    int32_t value;  // the message: the new level; now: the value the level table is read with
    uint16_t strength;
    uint16_t dexterity;
    uint16_t vitality;
    uint16_t energy;
};
static_assert(sizeof(KUiLevelUpRecord) == 12);

class KUiLevelUp : public KWndImage, public KUiSingleton<KUiLevelUp> {
public:
    UI_WINDOW_MEMBERS(KUiLevelUp, "levelup.ini", 1);

    // Opens the window with a copy of the level record (null: the values stay
    // as they were) and fills it.
    static KUiLevelUp* OpenWindow(const KUiLevelUpRecord* level);
    // The registry's open: (level record or 0, unused).
    static int OpenWith(const KUiLevelUpRecord* level) { return OpenWindow(level) ? 1 : 0; }

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override {
        return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : KWndImage::WndProc(uMsg, uParam, nParam);
    }

    enum Row { kLevel, kLife, kMana, kStrength, kDexterity, kVitality, kEnergy, kRows };
    KWndButton m_Close;
    KWndText32 m_Old[kRows];
    KWndText32 m_New[kRows];

private:
    void OnClose() { CloseWindow(true); }

    KUiLevelUpRecord m_Level{};
    bool m_bHasLevel = false;
};

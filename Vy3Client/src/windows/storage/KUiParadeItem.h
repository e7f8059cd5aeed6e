// Another player's equipment as the server showed it: the portrait, name,
// title, mate, guild, PK value, power and guild points, and a read-only
// equipment page with the seventeen cells and the companion cell (the cells
// show their items and tips; nothing can be picked up).
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiWindowPattern.h"
#include "windows/items/KUiItem.h"

// The viewed player as the world library hands it over with its notice.
struct KUiViewedPlayer {
    char name[32];
    char title[32];
    char mateName[32];
    char guildName[32];
    int32_t unshown;
    int32_t power;
    int32_t guildPoints;
    uint8_t figure;  // 1..3
    uint8_t pkValue;
    uint8_t sex;
    uint8_t portrait;
};
static_assert(sizeof(KUiViewedPlayer) == 144);

// A cell of the viewed page: shows its item, takes no input.
class KUiParadeItemBox : public KUiEquipItemBox {
public:
    KUiParadeItemBox() { EnablePickup(false); }
    int WndProc(uint32_t, WPARAM, LPARAM) override { return 0; }
};

// The viewed equipment page.
class KUiParadeEquip : public KWndImage {
public:
    KUiParadeEquip();
    void UpdateData() override;
    int WndProc(uint32_t, WPARAM, LPARAM) override { return 0; }

    KUiParadeItemBox m_Cells[kEquipPartCount];
    KWndImage m_PetBg;
    KWndObjectBox m_PetBox;
};

class KUiParadeItem : public KWndShowAnimate, public KUiSingleton<KUiParadeItem> {
public:
    UI_WINDOW_MEMBERS(KUiParadeItem, "Parade.ini", 1);

    // Shows the viewed player (a null record opens nothing).
    static KUiParadeItem* OpenWindow(const KUiViewedPlayer* record);
    static int OpenWith(const KUiViewedPlayer* record) { return OpenWindow(record) ? 1 : 0; }
    // Frees the world library's viewed items, then hides or destroys.
    static void CloseWindow(bool destroy);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    const KUiViewedPlayer& Shown() const { return m_Player; }

    KWndButton m_BtnClose, m_BtnLink;
    KWndImage m_Face;
    KWndText32 m_Name, m_Title, m_GuildName, m_PKValue, m_MateName, m_Power, m_GuildPoint;
    KUiParadeEquip m_Page;

private:
    void Fill();
    void OnClose() { CloseWindow(true); }
    void OnLink();

    KUiViewedPlayer m_Player{};
    // The player the window was created for (its page figure).
    KUiViewedPlayer m_Creator = s_Pending;
    static KUiViewedPlayer s_Pending;
};

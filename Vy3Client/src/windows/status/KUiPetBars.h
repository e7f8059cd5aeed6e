// The two small bars of the player's companion.  The partner bar is a tool
// bar whose buttons its scheme names, with a check button that switches the
// partner's automatic behaviour; it goes by itself once the partner is gone.
// The pet bar shows the pet's name, portrait, health (of 100) and spirit
// (of 300).  The world opens and closes both with its partner-bar notice.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndToolBar.h"
#include "windows/KUiWindowPattern.h"

class KUiPartnerControlBar : public KWndToolBar, public KUiSingleton<KUiPartnerControlBar> {
public:
    UI_WINDOW_MEMBERS(KUiPartnerControlBar, "PartnerControlBar.ini", 1);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;

    KWndButton m_AI;

private:
    void OnAI();
};

class KUiPetControlBar : public KWndImage, public KUiSingleton<KUiPetControlBar> {
public:
    UI_WINDOW_MEMBERS(KUiPetControlBar, "petcontrolbar.ini", 1);
    static constexpr int kHealthMax = 100;
    static constexpr int kSpiritMax = 300;

    // Null, creating nothing, while the player has no pet.
    static KUiPetControlBar* OpenWindow();
    void UpdateData() override;
    void Pulse() override;

    KWndText32 m_Name;
    KWndImage m_Portrait;
    KWndImageTextButton m_Health, m_Spirit;
};

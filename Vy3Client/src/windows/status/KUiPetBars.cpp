/*
 * Keeps both companion bars current by polling: each Pulse reads the world library again and
 * writes the answer into the controls. A click on the AI button only sends a request, and its
 * check mark changes when a later Pulse reads the attribute back. The pet bar takes name and
 * portrait in UpdateData, and its Pulse then corrects the name and refreshes the two gauges.
 */
#include "windows/status/KUiPetBars.h"

#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "core/CoreStatusRecords.h"
#include "windows/hud/KUiToolBarButtons.h"

namespace {

constexpr int kPartnerOut = 16;  // player attribute: non-zero while a partner is out
constexpr int kPartnerAI = 18;   // player attribute and partner request: the AI switch
// World health units per point shown: 360000 / 3600 fills the bar at 100.
constexpr int kHealthUnit = 3600;

}  // namespace

// ---------------------------------------------------------------- partner bar

const KUiControlTable<KUiPartnerControlBar> KUiPartnerControlBar::kControls = {
    {"AI", UI_MEMBER(KUiPartnerControlBar, m_AI), "KWndButton"},
};

const KUiHandlerTable<KUiPartnerControlBar> KUiPartnerControlBar::kHandlers = {
    {UI_MEMBER(KUiPartnerControlBar, m_AI), WND_NOTIFY_CLICK, &KUiPartnerControlBar::OnAI},
};

int KUiPartnerControlBar::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // A click that no handler took also ends here, so KWndToolBar::WndProc is not given this bar's
    // clicks.
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam) || uMsg == WND_NOTIFY_CLICK) return 0;
    return KWndToolBar::WndProc(uMsg, uParam, nParam);
}

void KUiPartnerControlBar::OnAI() {
    const int on = CoreQuery::PlayerAttr(App().Core(), kPartnerAI, 0);
    CoreAction::Partner(App().Core(), kPartnerAI, on == 0 ? 1 : 0);
}

void KUiPartnerControlBar::Pulse() {
    ToolBarButtons_Refresh(*this);
    m_AI.CheckButton(CoreQuery::PlayerAttr(App().Core(), kPartnerAI, 0) != 0);
    // Kept as the last step, so nothing here uses the bar after it was told to close.
    if (CoreQuery::PlayerAttr(App().Core(), kPartnerOut, 0) == 0) CloseWindow(true);
}

UI_DEFINE_WINDOW(KUiPartnerControlBar)

// -------------------------------------------------------------------- pet bar

const KUiControlTable<KUiPetControlBar> KUiPetControlBar::kControls = {
    {"TxtName", UI_MEMBER(KUiPetControlBar, m_Name), "KWndText32"},
    {"ImgPortrait", UI_MEMBER(KUiPetControlBar, m_Portrait), "KWndImage"},
    {"Health", UI_MEMBER(KUiPetControlBar, m_Health), "KWndImageTextButton"},
    {"Spirit", UI_MEMBER(KUiPetControlBar, m_Spirit), "KWndImageTextButton"},
};
const KUiHandlerTable<KUiPetControlBar> KUiPetControlBar::kHandlers = {};

KUiPetControlBar* KUiPetControlBar::OpenWindow() {
    if (CoreQuery::PlayerField85(App().Core(), 0, 0) < 1) return nullptr;
    return KUiSingleton<KUiPetControlBar>::OpenWindow();
}

void KUiPetControlBar::UpdateData() {
    KUiPartnerName pet;
    std::memset(&pet, 0, sizeof(pet));
    if (!CoreQuery::PartnerName(App().Core(), &pet, 0)) return;
    TerminateField(pet.szName);
    TerminateField(pet.szPortrait);
    m_Name.SetText(pet.szName);
    // Without a portrait name the image stays as it was; the pet's name is already set by then.
    if (!pet.szPortrait[0]) return;
    m_Portrait.SetImage(IMAGE_TYPE_SPRITE, pet.szPortrait, false);
    m_Portrait.SetFrame(1);
}

void KUiPetControlBar::Pulse() {
    // The pet's name follows the pet's: the server may name it (by its
    // character's sync) after the bar opened.
    KUiPartnerName pet;
    std::memset(&pet, 0, sizeof(pet));
    if (CoreQuery::PartnerName(App().Core(), &pet, 0)) {
        TerminateField(pet.szName);
        char shown[sizeof(pet.szName)] = {};
        m_Name.GetText(shown, static_cast<int>(sizeof(shown)));
        // Compared first so that the label is written only when the name really changed, not at
        // each Pulse.
        if (std::strcmp(shown, pet.szName) != 0) m_Name.SetText(pet.szName);
    }
    int32_t words[2] = {0, 0};
    if (!CoreQuery::PartnerLevel(App().Core(), words, 0)) return;
    int health = words[0] / kHealthUnit;
    // The division drops the rest, so 3599 shows 0 and 7200 shows 2; a negative word also ends as
    // 0.
    if (health < 1) health = 0;
    m_Health.SetPartValue(health, kHealthMax);
    m_Health.SetFractionText(health, kHealthMax, '/');
    // Only the low 16 bits hold the spirit: a word of 0x0001012C shows 300.
    const int spirit = static_cast<int>(static_cast<uint32_t>(words[1]) & 0xFFFFu);
    m_Spirit.SetPartValue(spirit, kSpiritMax);
    m_Spirit.SetFractionText(spirit, kSpiritMax, '/');
}

UI_DEFINE_WINDOW(KUiPetControlBar)

/*
 * Fills a summary of old and new values for seven rows. OpenWindow keeps a copy of the message's
 * record and then opens the window through the singleton; UpdateData reads the player's record of
 * the moment and combines the two. Row indexes both m_Old and m_New, which ties the controls in
 * kControls to the computed values.
 */
#include "windows/dialogs/KUiLevelUp.h"

#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"

namespace {

// As used below, kinds 1 to 4 give an attribute's base for a level value, 5 the life for a
// vitality and 6 the mana for an energy.
int LevelValue(int kind, int argument) {
    return CoreQuery::LevelUpValue(App().Core(), kind, argument);
}

}  // namespace

const KUiControlTable<KUiLevelUp> KUiLevelUp::kControls = {
    {"BtnClose", UI_MEMBER(KUiLevelUp, m_Close), "KWndButton"},
    {"TxtOldLevel", UI_MEMBER(KUiLevelUp, m_Old[kLevel]), "KWndText32"},
    {"TxtNewLevel", UI_MEMBER(KUiLevelUp, m_New[kLevel]), "KWndText32"},
    {"TxtOldLife", UI_MEMBER(KUiLevelUp, m_Old[kLife]), "KWndText32"},
    {"TxtNewLife", UI_MEMBER(KUiLevelUp, m_New[kLife]), "KWndText32"},
    {"TxtOldMana", UI_MEMBER(KUiLevelUp, m_Old[kMana]), "KWndText32"},
    {"TxtNewMana", UI_MEMBER(KUiLevelUp, m_New[kMana]), "KWndText32"},
    {"TxtOldStrenght", UI_MEMBER(KUiLevelUp, m_Old[kStrength]), "KWndText32"},
    {"TxtNewStrenght", UI_MEMBER(KUiLevelUp, m_New[kStrength]), "KWndText32"},
    {"TxtOldDexterity", UI_MEMBER(KUiLevelUp, m_Old[kDexterity]), "KWndText32"},
    {"TxtNewDexterity", UI_MEMBER(KUiLevelUp, m_New[kDexterity]), "KWndText32"},
    {"TxtOldVitality", UI_MEMBER(KUiLevelUp, m_Old[kVitality]), "KWndText32"},
    {"TxtNewVitality", UI_MEMBER(KUiLevelUp, m_New[kVitality]), "KWndText32"},
    {"TxtOldEnergy", UI_MEMBER(KUiLevelUp, m_Old[kEnergy]), "KWndText32"},
    {"TxtNewEnergy", UI_MEMBER(KUiLevelUp, m_New[kEnergy]), "KWndText32"},
};
const KUiHandlerTable<KUiLevelUp> KUiLevelUp::kHandlers = {
    {UI_MEMBER(KUiLevelUp, m_Close), WND_NOTIFY_CLICK, &KUiLevelUp::OnClose},
};

KUiLevelUp* KUiLevelUp::OpenWindow(const KUiLevelUpRecord* level) {
    KUiLevelUp* window = Create();
    if (!window) return nullptr;
    // The record must be in place before the window opens, because UpdateData works from it.
    window->m_bHasLevel = level != nullptr;
    if (level) window->m_Level = *level;
    // The qualified name is needed: this class's own OpenWindow hides the inherited one.
    return KUiSingleton<KUiLevelUp>::OpenWindow();
}

void KUiLevelUp::UpdateData() {
    if (!m_bHasLevel) return;
    KUiLevelUpRecord now{};
    CoreQuery::LevelUpAttrib(App().Core(), &now, 0);
    const KUiLevelUpRecord& then = m_Level;
    // The message carries the new level, so 20 shows as 19 and 20.
    m_Old[kLevel].SetIntText(then.value - 1);
    m_New[kLevel].SetIntText(then.value);

    const int lifeNow = LevelValue(5, now.vitality);
    // The old value is worked backwards from the current one: with 500 life now and 40 for the
    // message's vitality, it shows 460.
    m_Old[kLife].SetIntText(lifeNow - LevelValue(5, then.vitality));
    m_New[kLife].SetIntText(lifeNow);
    const int manaNow = LevelValue(6, now.energy);
    m_Old[kMana].SetIntText(manaNow - LevelValue(6, then.energy));
    m_New[kMana].SetIntText(manaNow);

    const struct {
        Row row;
        int kind;
        int then, now;
    } attributes[] = {
        {kStrength, 1, then.strength, now.strength},
        {kDexterity, 2, then.dexterity, now.dexterity},
        {kVitality, 3, then.vitality, now.vitality},
        {kEnergy, 4, then.energy, now.energy},
    };
    for (const auto& a : attributes) {
        // The base is read with the current record's value, not with the level in the message.
        const int base = LevelValue(a.kind, now.value);
        const int extra = a.then - base;
        // With now 50, then 6 and base 5, extra is 1, the old value 43 and the new text 50 (49+1).
        // With then equal to base at 5, the old value is 45 and the new one a plain 50.
        m_Old[a.row].SetIntText(a.now + base - 2 * a.then);
        if (extra >= 1) {
            char text[64];
            std::snprintf(text, sizeof text, "%d<c=green>(%d+%d)<c>", a.now, a.now - extra, extra);
            // Encoding works in the buffer itself and can change the length, so SetText gets the
            // returned length.
            const int length = TEncodeText(text, static_cast<int>(std::strlen(text)));
            m_New[a.row].SetText(text, length);
        } else {
            m_New[a.row].SetIntText(a.now);
        }
    }
}

UI_DEFINE_WINDOW(KUiLevelUp)

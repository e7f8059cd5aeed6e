// The skill chooser: a pop-up grid of the skills usable with the left or the
// right mouse button, opened above the shortcut bar's skill cells; a click on
// an icon makes it that button's skill.  Beside it, the nine skill shortcut
// slots: each remembers a skill and the hand it was chosen for, is bound to a
// hot key by the command script (ShortcutSkill / DirectShortcutSkill), is
// saved per player, and forms groups of three that auto-play uses.
#pragma once

#include <cstdint>

#include "windows/KUiWindowPattern.h"

class IIniFile;

// One skill as the world library lists it for a hand: {0x40004, skill id,
// row of the chooser, 0}.
struct KUiHandSkill {
    int32_t kind;
    int32_t skillId;
    int32_t row;
    int32_t word;
};
static_assert(sizeof(KUiHandSkill) == 16);

class iRepresentShell;
// A chooser's cell: the skill's icon inside a double outline.
void DrawSkillCell(iRepresentShell& shell, const KUiHandSkill& skill, int x, int y, int width, int height);

// A skill shortcut slot; kind 0 is an empty slot.  Stored in the player's
// settings as its 16 bytes, little-endian, in this order.
struct KUiSkillSlot {
    uint32_t kind;
    uint32_t skillId;
    uint32_t hand;  // 1 left-button skill, 0 right-button skill
    uint32_t zero;
};
static_assert(sizeof(KUiSkillSlot) == 16);

class KUiSkillTree : public KWndWindow, public KUiSingleton<KUiSkillTree> {
public:
    static constexpr const char* kSchemeFile = "UiSkillTree.ini";
    static constexpr unsigned kLayer = 2;
    static constexpr int kMaxEntries = 65;
    static constexpr int kSlotCount = 9;
    static const KUiControlTable<KUiSkillTree> kControls;
    static const KUiOperationTable kOperations;

    // Creates the chooser on first use, takes the mouse capture, sets the
    // hand (1 left, 0 right), refreshes, and shows it (show 1) or hides it.
    static KUiSkillTree* OpenWindow(int hand, int show);
    static int OpenWith(bool hand, bool show) { return OpenWindow(hand ? 1 : 0, show ? 1 : 0) ? 1 : 0; }

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int PtInWindow(int x, int y, int includePenetrating) override;
    void PaintWindow() override;
    void Hide() override;
    void OnSchemeLoaded(IIniFile& ini);

    // The hot key of a slot (0..8): binds the skill under the pointer while
    // the chooser is shown, else makes the slot's skill its button's skill.
    static void ShortcutSkill(int slot);
    // use 0 (script): binds while the chooser is shown, else casts at the
    // pointer; use 1 (world library): casts at the pointer (target < 1) or on
    // the target.
    static void DirectShortcutSkill(int slot, int use, int target);
    // The two other slots of the group of the first slot holding the skill
    // (the previous one first, cyclically); false when no slot holds it.
    static bool GetSlotGroupPeers(int skillId, int* first, int* second);
    static void LoadPrivateSetting(IIniFile* ini);
    static void SavePrivateSetting(IIniFile* ini);

    static const KUiSkillSlot& Slot(int n);
    static void ClearSlots();

    int GetHand() const { return m_nHand; }
    int GetEntryCount() const { return m_nEntryCount; }
    const KUiHandSkill& GetEntry(int i) const { return m_Entries[i]; }
    // The entry under a screen point, or -1.
    int HitTest(int x, int y) const;

private:
    // Binds the skill under the pointer to the slot (nothing when none).
    void BindSlot(int slot);
    void LayOut();

    int m_nEntryCount = 0;
    KUiHandSkill m_Entries[kMaxEntries] = {};
    int m_nKeyFont = 12;
    uint32_t m_KeyColor = 0;
    int m_nHand = 1;
    int m_LeftBtnX = 0, m_LeftBtnY = 0;
    int m_RightBtnX = 0, m_RightBtnY = 0;
    int m_nCellWidth = 32, m_nCellHeight = 32;
};

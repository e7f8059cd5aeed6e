/*
 * Asks the world library for the skills of one mouse button, lays them out as a grid growing up
 * and left from a fixed cell, and turns a click into that button's new skill. The nine shortcut
 * slots live in a table outside the window, so casting, saving and loading work while no chooser
 * exists. UpdateData has to run after the hand is set and before painting or hit testing, since
 * both read the entries and the window size it leaves. Each refresh also empties slots of that
 * hand whose skill is no longer listed. Hot keys reach the slots through the operation table: with
 * the chooser shown they bind the skill under the pointer, otherwise they select or cast.
 */
#include "windows/skills/KUiSkillTree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "platform/ByteReader.h"
#include "represent/iRepresentShell.h"
#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "ui/KMouseOver.h"
#include "ui/UiServices.h"
#include "ui/WndDrawRecords.h"
#include "windows/KUiTipWindows.h"

namespace {

constexpr const char* kSlotSection = "ShortSkill";
constexpr int kObjectPlace = 24;
constexpr uint32_t kOutlineColor = 0xffc9dfb0;
constexpr uint32_t kKeyBorderColor = 0xff000000;
// A cell larger than this could not be laid out in a row of the screen.
constexpr int kMaxCellSide = WND_MAX_SIDE / KUiSkillTree::kMaxEntries;

// Shared by all the static slot functions and by the window. An entry counts as empty when its
// kind is 0, whatever the other words hold.
KUiSkillSlot g_Slots[KUiSkillTree::kSlotCount] = {};

bool ValidSlot(int slot) { return slot >= 0 && slot < KUiSkillTree::kSlotCount; }

// The hand is part of the match, so one skill may sit in two slots at once, one for each hand.
bool SameSkill(const KUiSkillSlot& slot, uint32_t kind, uint32_t id, uint32_t hand) {
    return slot.kind == kind && slot.skillId == id && slot.hand == hand;
}

// The world library's list of the skills of a hand, checked: at most 65
// entries, only skill objects with an id, and rows renumbered as runs
// (0, 1, 2 ...) so that the grid drawn and the grid hit are the same.
int QueryHandSkills(int hand, KUiHandSkill (&out)[KUiSkillTree::kMaxEntries]) {
    std::memset(out, 0, sizeof(out));
    if (!App().HasCore()) return 0;
    KUiHandSkill answer[KUiSkillTree::kMaxEntries] = {};
    // The returned count is not used as it stands: a negative answer becomes 0 and one above 65
    // becomes 65, the size of the answer array.
    const int asked =
        hand ? CoreQuery::LeftSkills(App().Core(), answer, 0) : CoreQuery::RightSkills(App().Core(), answer, 0);
    const int count = std::clamp(asked, 0, KUiSkillTree::kMaxEntries);
    int n = 0, run = -1;
    int32_t previousRow = 0;
    for (int i = 0; i < count; ++i) {
        const KUiHandSkill& e = answer[i];
        if (e.kind != UOD_SHORTCUT_SKILL || e.skillId <= 0) continue;
        // A new run starts whenever the row differs from that of the last entry kept; reported
        // rows 2, 2, 5 become 0, 0, 1. HitTest needs this ascending order to skip the rows above
        // the pointer.
        if (run < 0 || e.row != previousRow) ++run;
        previousRow = e.row;
        out[n++] = KUiHandSkill{e.kind, e.skillId, run, 0};
    }
    return n;
}

// Empties every slot of the hand whose skill is not in the list.
void DropUnusableSlots(int hand, const KUiHandSkill* entries, int count) {
    for (KUiSkillSlot& slot : g_Slots) {
        if (!slot.kind || slot.hand != static_cast<uint32_t>(hand)) continue;
        bool found = false;
        for (int i = 0; i < count && !found; ++i)
            found = slot.kind == static_cast<uint32_t>(entries[i].kind) &&
                    slot.skillId == static_cast<uint32_t>(entries[i].skillId);
        if (!found) slot = KUiSkillSlot{};
    }
}

void SetHandSkill(uint32_t kind, uint32_t skillId, int hand) {
    if (!App().HasCore()) return;
    KUiHandSkill record{static_cast<int32_t>(kind), static_cast<int32_t>(skillId), 0, 0};
    // The call takes the hand the other way round from the slots: left (1) is passed as 0 and
    // right (0) as 1.
    CoreAction::SetHandSkill(App().Core(), &record, hand ? 0 : 1);
}

void CastAtPointer(uint32_t skillId) {
    if (!App().HasCore()) return;
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    App().Core().CastSkill(x, y, static_cast<int>(skillId));
}

// "x,y" of a scheme key; the values stay as they were when it is absent.
void ReadPair(IIniFile& ini, const char* key, int* a, int* b) {
    int x = *a, y = *b;
    ini.GetInteger2("Main", key, &x, &y);
    *a = x;
    *b = y;
}

void SlotKey(char (&key)[32], int n) { std::snprintf(key, sizeof(key), "ShortcutSkill_%d", n); }

}  // namespace

// No child controls: the cells are painted and hit-tested straight from m_Entries.
const KUiControlTable<KUiSkillTree> KUiSkillTree::kControls = {};

// An index outside 0..8 yields a shared empty slot, so the caller gets a valid reference and can
// test its kind as usual.
const KUiSkillSlot& KUiSkillTree::Slot(int n) {
    static const KUiSkillSlot kEmpty{};
    return ValidSlot(n) ? g_Slots[n] : kEmpty;
}

void KUiSkillTree::ClearSlots() { std::memset(g_Slots, 0, sizeof(g_Slots)); }

KUiSkillTree* KUiSkillTree::OpenWindow(int hand, int show) {
    KUiSkillTree* tree = Create();
    if (!tree) return nullptr;
    WndRoot_SetCapture(tree, 1);
    PlayUiSound(0);
    // The hand must be settled before UpdateData, which picks both the skill list and the anchor
    // position by it.
    tree->m_nHand = hand != 0 ? 1 : 0;
    tree->UpdateData();
    if (show == 1) {
        tree->Show();
        tree->BringToTop();
    } else {
        // Gives back the capture taken above, so that a chooser prepared but not shown does not
        // hold the mouse.
        tree->Hide();
    }
    return tree;
}

// The closing paths in WndProc all come through here, which keeps the release of the capture
// paired with the one OpenWindow took.
void KUiSkillTree::Hide() {
    WndRoot_ReleaseCapture(this);
    KWndWindow::Hide();
}

void KUiSkillTree::OnSchemeLoaded(IIniFile& ini) {
    ReadPair(ini, "LeftBtnPos", &m_LeftBtnX, &m_LeftBtnY);
    ReadPair(ini, "RightBtnPos", &m_RightBtnX, &m_RightBtnY);
    ReadPair(ini, "BtnSize", &m_nCellWidth, &m_nCellHeight);
    m_LeftBtnX = WndClampPos(m_LeftBtnX);
    m_LeftBtnY = WndClampPos(m_LeftBtnY);
    m_RightBtnX = WndClampPos(m_RightBtnX);
    m_RightBtnY = WndClampPos(m_RightBtnY);
    // The lower bound of 1 matters because HitTest divides by both sides; the upper one keeps 65
    // cells in a row within WND_MAX_SIDE.
    m_nCellWidth = std::clamp(m_nCellWidth, 1, kMaxCellSide);
    m_nCellHeight = std::clamp(m_nCellHeight, 1, kMaxCellSide);
    int font = 12;
    ini.GetInteger("Main", "KeyFont", 12, &font);
    m_nKeyFont = WndClampFont(font, 12);
    char color[32] = {};
    ini.GetString("Main", "KeyColor", "", color, sizeof(color));
    m_KeyColor = ParseColorText(color);
}

void KUiSkillTree::UpdateData() {
    m_nEntryCount = QueryHandSkills(m_nHand, m_Entries);
    DropUnusableSlots(m_nHand, m_Entries, m_nEntryCount);
    LayOut();
}

// Sizes the window to its longest row and puts its bottom right cell on the anchor. With an anchor
// x of 500, cells 32 wide and 5 columns, the width is 160 and the left edge 372, so the last
// column starts at 500 again. An empty list gives a window of size 0.
void KUiSkillTree::LayOut() {
    int rows = 0, columns = 0, run = 0;
    for (int i = 0; i < m_nEntryCount; ++i) {
        if (i == 0 || m_Entries[i].row != m_Entries[i - 1].row) {
            ++rows;
            run = 0;
        }
        columns = std::max(columns, ++run);
    }
    const int width = columns * m_nCellWidth, height = rows * m_nCellHeight;
    const int anchorX = m_nHand ? m_LeftBtnX : m_RightBtnX;
    const int anchorY = m_nHand ? m_LeftBtnY : m_RightBtnY;
    SetSize(width, height);
    SetPosition(anchorX + m_nCellWidth - width, anchorY + m_nCellHeight - height);
}

int KUiSkillTree::HitTest(int x, int y) const {
    if (m_nEntryCount <= 0 || x < m_nAbsoluteLeft || y < m_nAbsoluteTop) return -1;
    const int row = (y - m_nAbsoluteTop) / m_nCellHeight;
    const int column = (x - m_nAbsoluteLeft) / m_nCellWidth;
    // Rows fill from the right, so the column is counted back from the right edge. In a window 160
    // wide with cells of 32, a point 100 from the left is in column 3 and gives k = 1, the second
    // entry of its row. Points beyond the right edge make k negative.
    const int k = m_Width / m_nCellWidth - column - 1;
    if (k < 0) return -1;
    int i = 0;
    while (i < m_nEntryCount && m_Entries[i].row < row) ++i;
    for (int n = 0; i < m_nEntryCount && m_Entries[i].row == row; ++i, ++n)
        if (n == k) return i;
    return -1;
}

void DrawSkillCell(iRepresentShell& shell, const KUiHandSkill& skill, int x, int y, int width, int height) {
    App().Core().DrawObjectIcon(skill.kind, skill.skillId, x, y, width, height, {KIconPlacement::AtPoint});
    // Two frames as large as the cell, moved up and left by 2 and then 1 pixels: for x = 100 and
    // width 32 they span 98 to 130 and 99 to 131.
    for (int inset = 2; inset >= 1; --inset) {
        KDrawFrameRect frame{x - inset, y - inset, REPRESENT_SCREEN_Z, x + width - inset,
                             y + height - inset, REPRESENT_SCREEN_Z, DrawColorFromWord(kOutlineColor)};
        shell.DrawBatch(1, &frame, DRAW_KIND_FRAME_RECTS, 1);
    }
}

// The blank area left of a shorter row does not count as part of the window, although it lies
// inside its rectangle.
int KUiSkillTree::PtInWindow(int x, int y, int includePenetrating) {
    return KWndWindow::PtInWindow(x, y, includePenetrating) && HitTest(x, y) >= 0 ? 1 : 0;
}

void KUiSkillTree::PaintWindow() {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    KWndWindow::PaintWindow();
    // Starts one cell too high because the first entry always opens a row and moves y down. The
    // walk must place cells exactly as HitTest finds them: first entry rightmost, the next ones to
    // its left.
    int x = m_nAbsoluteLeft, y = m_nAbsoluteTop - m_nCellHeight;
    for (int i = 0; i < m_nEntryCount; ++i) {
        const KUiHandSkill& e = m_Entries[i];
        if (i == 0 || e.row != m_Entries[i - 1].row) {
            y += m_nCellHeight;
            x = m_nAbsoluteLeft + m_Width - m_nCellWidth;
        } else {
            x -= m_nCellWidth;
        }
        DrawSkillCell(*shell, e, x, y, m_nCellWidth, m_nCellHeight);
        // Looks for a slot holding this skill whose hot key has a text, and draws that text in the
        // lower right corner. A key on the selecting command is preferred to one on the direct
        // command; a slot without a key text is passed over.
        for (int n = 0; n < kSlotCount; ++n) {
            if (!SameSkill(g_Slots[n], static_cast<uint32_t>(e.kind), static_cast<uint32_t>(e.skillId),
                           static_cast<uint32_t>(m_nHand)))
                continue;
            char command[40];
            std::snprintf(command, sizeof(command), "ShortcutSkill(%d)", n);
            int index = Shortcut_FindCommand(command);
            if (index < 0) {
                std::snprintf(command, sizeof(command), "DirectShortcutSkill(%d)", n);
                index = Shortcut_FindCommand(command);
            }
            const char* key = index >= 0 && Shortcut_GetKey(index) ? Shortcut_GetKeyText(index) : "";
            if (!key || !key[0]) continue;
            shell->DrawPlainText(m_nKeyFont, key, static_cast<int>(std::strlen(key)),
                                 x + m_nCellWidth - m_nKeyFont, y + m_nCellHeight - m_nKeyFont - 1, m_KeyColor, 0,
                                 REPRESENT_SCREEN_Z, kKeyBorderColor);
            break;
        }
    }
}

int KUiSkillTree::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WM_KEYDOWN:
            if (uParam != VK_ESCAPE) break;
            Hide();
            return 1;
        case WM_LBUTTONDOWN: {
            const int hit = HitTest(GET_X_LPARAM(nParam), GET_Y_LPARAM(nParam));
            // A press that misses the cells changes no skill but still closes the chooser.
            if (hit >= 0)
                SetHandSkill(static_cast<uint32_t>(m_Entries[hit].kind), static_cast<uint32_t>(m_Entries[hit].skillId),
                             m_nHand);
            Hide();
            return 0;
        }
        case WM_RBUTTONDOWN: Hide(); return 0;
        case WM_MOUSEHOVER: {
            const int x = GET_X_LPARAM(nParam), y = GET_Y_LPARAM(nParam);
            const int hit = HitTest(x, y);
            if (hit < 0) {
                MouseOver().Cancel();
            } else if (!MouseOver().IsShowingFor(this, hit)) {
                ShowGameObjectTip(this, hit, m_Entries[hit].kind, m_Entries[hit].skillId, kObjectPlace, x, y, 0);
            }
            return 0;
        }
        default: break;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

// ------------------------------------------------------------------ the slots

void KUiSkillTree::BindSlot(int slot) {
    // The binding comes from a key press, which carries no pointer position, so the cursor is read
    // here.
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    const int hit = HitTest(x, y);
    if (hit < 0 || !ValidSlot(slot)) return;
    const KUiSkillSlot bound{static_cast<uint32_t>(m_Entries[hit].kind), static_cast<uint32_t>(m_Entries[hit].skillId),
                             static_cast<uint32_t>(m_nHand), 0};
    // Keeps a skill of one hand in a single slot: binding the skill of slot 2 to slot 5 empties
    // slot 2. The target slot is skipped as it is overwritten next.
    for (int n = 0; n < kSlotCount; ++n)
        if (n != slot && SameSkill(g_Slots[n], bound.kind, bound.skillId, bound.hand)) g_Slots[n] = KUiSkillSlot{};
    g_Slots[slot] = bound;
}

// Does nothing until the chooser has been created once, even for a filled slot;
// DirectShortcutSkill has no such condition.
void KUiSkillTree::ShortcutSkill(int slot) {
    KUiSkillTree* tree = Existing();
    if (!tree || !ValidSlot(slot)) return;
    if (tree->IsVisible()) {
        tree->BindSlot(slot);
        return;
    }
    const KUiSkillSlot& s = g_Slots[slot];
    if (s.kind) SetHandSkill(s.kind, s.skillId, s.hand ? 1 : 0);
}

void KUiSkillTree::DirectShortcutSkill(int slot, int use, int target) {
    if (!ValidSlot(slot)) return;
    const KUiSkillSlot s = g_Slots[slot];
    // This path never binds, even with the chooser on screen. For a target of 1 or more, -1 and
    // the target are passed where a cast at a point passes x and y.
    if (use == 1) {
        if (!s.kind || !App().HasCore()) return;
        if (target < 1) CastAtPointer(s.skillId);
        else App().Core().CastSkill(-1, target, static_cast<int>(s.skillId));
        return;
    }
    if (KUiSkillTree* tree = GetIfVisible()) {
        tree->BindSlot(slot);
        return;
    }
    if (s.kind) CastAtPointer(s.skillId);
}

bool KUiSkillTree::GetSlotGroupPeers(int skillId, int* first, int* second) {
    for (int n = 0; n < kSlotCount; ++n) {
        if (!g_Slots[n].kind || g_Slots[n].skillId != static_cast<uint32_t>(skillId)) continue;
        // Slots 0..2, 3..5 and 6..8 are the groups. Slot 4 has group 3 and place 1, giving 3 then
        // 5; slot 3 wraps round and gives 5 then 4. The hand is ignored, so the lowest slot with
        // the skill decides.
        const int group = n / 3 * 3, place = n - group;
        if (first) *first = group + (place + 2) % 3;
        if (second) *second = group + (place + 1) % 3;
        return true;
    }
    return false;
}

void KUiSkillTree::LoadPrivateSetting(IIniFile* ini) {
    // Clearing comes first, so null settings or missing keys leave empty slots rather than those
    // of before.
    ClearSlots();
    if (!ini) return;
    bool anyRead = false;
    for (int n = 0; n < kSlotCount; ++n) {
        char key[32];
        SlotKey(key, n);
        uint8_t bytes[sizeof(KUiSkillSlot)] = {};
        if (!ini->GetStruct(kSlotSection, key, bytes, sizeof(bytes))) continue;
        anyRead = true;
        plat::ByteReader reader(bytes, sizeof(bytes));
        KUiSkillSlot slot{};
        slot.kind = reader.u32();
        slot.skillId = reader.u32();
        // Any nonzero stored hand becomes 1, as SameSkill and DropUnusableSlots compare it for
        // equality. The fourth word is not read.
        slot.hand = reader.u32() ? 1 : 0;
        if (!slot.kind) continue;
        bool earlier = false;
        // When two stored slots name the same skill and hand, the lower slot keeps it and the
        // later one stays empty.
        for (int m = 0; m < n && !earlier; ++m) earlier = SameSkill(g_Slots[m], slot.kind, slot.skillId, slot.hand);
        if (!earlier) g_Slots[n] = slot;
    }
    if (!anyRead) return;
    // Load only once the world library can list the player's skills: a hand with an empty list
    // loses all the slots just read.
    for (int hand : {1, 0}) {
        KUiHandSkill entries[kMaxEntries];
        const int count = QueryHandSkills(hand, entries);
        DropUnusableSlots(hand, entries, count);
    }
}

void KUiSkillTree::SavePrivateSetting(IIniFile* ini) {
    if (!ini) return;
    for (int n = 0; n < kSlotCount; ++n) {
        char key[32];
        SlotKey(key, n);
        const KUiSkillSlot& s = g_Slots[n];
        if (!s.kind) {
            // Without erasing, the skill of a slot emptied since the last save would come back at
            // the next load.
            ini->EraseKey(kSlotSection, key);
            continue;
        }
        uint8_t bytes[sizeof(KUiSkillSlot)];
        const uint32_t words[4] = {s.kind, s.skillId, s.hand, 0};
        // Bytes are split by shifting, lowest first, so the stored form does not depend on the
        // machine's byte order: 0x40004 is written as 04 00 04 00.
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
        ini->WriteStruct(kSlotSection, key, bytes, sizeof(bytes));
    }
}

const KUiOperationTable KUiSkillTree::kOperations = {
    UiOpEntry<UIOP(KUiSkillTree, ShortcutSkill)>(
     [](int slot) {
         // Clamping to -1..9 keeps a bad slot bad: 12 becomes 9, which ValidSlot still refuses, so
         // no wrong number lands on a real slot.
         KUiSkillTree::ShortcutSkill(std::clamp(slot, -1, kSlotCount));
         return 0;
     }),
    UiOpEntry<UIOP(KUiSkillTree, DirectShortcutSkill)>(
     [](int slot) {
         KUiSkillTree::DirectShortcutSkill(std::clamp(slot, -1, kSlotCount), 0, 0);
         return 0;
     }),
    UiOpEntry<UIOP(KUiSkillTree, UseShortcutSkill)>(
     [](int slot, int target) {
         KUiSkillTree::DirectShortcutSkill(std::clamp(slot, -1, kSlotCount), 1, std::max(target, -1));
         return 0;
     }),
    UiOpEntry<UIOP(KUiSkillTree, GetSlotGroupPeers)>(
     [](int skill, int* peers) {
         // The caller's array must have room for two ints; it is left untouched when the answer is
         // 0.
         if (!peers || skill <= 0) return 0;
         return KUiSkillTree::GetSlotGroupPeers(skill, &peers[0], &peers[1]) ? 1 : 0;
     }),
    UiOpEntry<UIOP(KUiSkillTree, LoadPrivateSetting)>(
     [](IIniFile* ini) {
         KUiSkillTree::LoadPrivateSetting(ini);
         return 1;
     }),
    UiOpEntry<UIOP(KUiSkillTree, SavePrivateSetting)>(
     [](IIniFile* ini) {
         KUiSkillTree::SavePrivateSetting(ini);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiSkillTree)

/*
 * Draws the team as a column of slots, one per member, and opens the player menu on a right click.
 * LoadTeam asks the core for the members and has each slot fill itself, setting m_nShown, which
 * also bounds the hit test, the cover and the click search. A slot keeps no member record, so a
 * click finds its player through the name shown in the label. OnSchemeLoaded reads the pictures
 * and colours once and copies them into every slot, where Fill picks from them.
 */
#include "windows/team/KUiTeamBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "represent/iRepresentShell.h"
#include "ui/KWndRoot.h"
#include "windows/KUiGameSpace.h"
#include "windows/team/KUiTeamManage.h"

namespace {

constexpr int kNameBytes = 32;

uint32_t ReadColor(IIniFile& ini, const char* section, const char* key, const char* fallback) {
    char text[32] = {};
    ini.GetString(section, key, fallback, text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    // Keeps the lower 24 bits, so 0xFF00FF00 becomes 0x0000FF00.
    return ParseColorText(text) & 0xFFFFFFu;
}

void ReadImageName(IIniFile& ini, const char* section, const char* key, char (&out)[KUiTeamMemberInfo::kImageName]) {
    ini.GetString(section, key, "", out, sizeof(out));
    out[sizeof(out) - 1] = '\0';
}

}  // namespace

// ------------------------------------------------------------------ one slot

KUiTeamMemberInfo::KUiTeamMemberInfo() {
    // The parts become children of the slot, so that their notices reach the slot's WndProc.
    for (KWndWindow* control : std::initializer_list<KWndWindow*>{&m_Captain, &m_Faction, &m_Skeleton, &m_Name,
                                                                 &m_Level, &m_Border, &m_Life})
        AppendChild(control);
}

// The slot passes itself on as the sender in place of the part that was hit, because
// OnSlotRightClick compares the sender with the slots.
int KUiTeamMemberInfo::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // A right click on any part of the slot is a right click on the slot.
    if (uMsg == WND_NOTIFY_RCLICK && GetParent()) return GetParent()->WndProc(uMsg, WndToParam(this), nParam);
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

void KUiTeamMemberInfo::Fill(const KUiTeamMemberRec& member, int ownLevel) {
    // A faction index without a picture leaves the slot's earlier picture in place.
    if (member.byFaction < kImageCount) {
        m_Faction.SetImage(IMAGE_TYPE_SPRITE, m_FactionImages[member.byFaction], false);
        m_Faction.SetFrame(1);
    }
    // One byte longer than the field and zeroed, so a name that fills the field completely still
    // ends with a terminator.
    char name[sizeof(member.szName) + 1] = {};
    std::memcpy(name, member.szName, sizeof(member.szName));
    // An empty name leaves the label's previous text standing.
    if (name[0]) m_Name.SetText(name);

    // The difference is signed, so members below the player's own level show their number. A
    // member exactly kSkullLevelGap levels above gets the skull instead.
    if (member.byLevel - ownLevel < KUiTeamBar::kSkullLevelGap) {
        m_Level.SetIntText(member.byLevel);
        m_Level.Show();
        m_Skeleton.Hide();
    } else {
        m_Level.Hide();
        m_Skeleton.Show();
    }

    if (member.byLeader) {
        m_Name.SetTextColor(m_CaptainColor);
        // A flag index outside the four names no picture: the flag stays hidden.
        if (member.byMode < kImageCount) {
            m_Captain.SetImage(IMAGE_TYPE_SPRITE, m_CaptainImages[member.byMode], false);
            m_Captain.SetFrame(1);
            m_Captain.Show();
        } else {
            m_Captain.Hide();
        }
    } else {
        m_Name.SetTextColor(m_NameColor);
        m_Captain.Hide();
    }
    // The life is a percentage; a value of 130 is drawn as a full bar.
    m_Life.SetPartValue(std::clamp<int>(member.byLife, 0, 100), 100);
    Show();
}

// ----------------------------------------------------------------------- bar

const KUiControlTable<KUiTeamBar> KUiTeamBar::kControls = {};
const KUiHandlerTable<KUiTeamBar> KUiTeamBar::kHandlers = {};

KUiTeamBar::KUiTeamBar() {
    for (auto& slot : m_Slots) AppendChild(&slot);
}

KUiTeamBar* KUiTeamBar::OpenWindow() {
    KUiTeamBar* bar = Create();
    if (!bar) return nullptr;
    bar->LoadTeam();
    bar->Show();
    return bar;
}

void KUiTeamBar::OnSchemeLoaded(IIniFile& ini) {
    int height = 30;
    // The slot height is also the distance between slots: with the default of 30, slot 2 lies at y
    // = 60.
    ini.GetInteger("Main", "MemberWndHeight", 30, &height);
    char captainImages[KUiTeamMemberInfo::kImageCount][KUiTeamMemberInfo::kImageName] = {};
    char factionImages[KUiTeamMemberInfo::kImageCount][KUiTeamMemberInfo::kImageName] = {};
    for (int i = 0; i < KUiTeamMemberInfo::kImageCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), "CaptainFlagImage_%d", i);
        ReadImageName(ini, "Main", key, captainImages[i]);
        std::snprintf(key, sizeof(key), "%d_Image", i);
        ReadImageName(ini, "Faction", key, factionImages[i]);
    }
    const uint32_t nameColor = ReadColor(ini, "MemberInfo_Name", "Color", "0,255,0");
    const uint32_t captainColor = ReadColor(ini, "Main", "CaptainTextColor", "255,255,0");
    for (int i = 0; i < kSlotCount; ++i) {
        KUiTeamMemberInfo& slot = m_Slots[i];
        slot.Init(&ini, "MemberInfo");
        slot.m_Captain.Init(&ini, "MemberInfo_Captain");
        slot.m_Faction.Init(&ini, "MemberInfo_Faction");
        slot.m_Skeleton.Init(&ini, "MemberInfo_Skeleton");
        slot.m_Name.Init(&ini, "MemberInfo_Name");
        slot.m_Level.Init(&ini, "MemberInfo_Level");
        slot.m_Border.Init(&ini, "MemberInfo_Border");
        slot.m_Life.Init(&ini, "MemberInfo_Life");
        // The flag and the skull stay hidden until Fill decides about them for a member.
        slot.m_Captain.Hide();
        slot.m_Skeleton.Hide();
        slot.m_NameColor = nameColor;
        slot.m_CaptainColor = captainColor;
        std::memcpy(slot.m_CaptainImages, captainImages, sizeof(captainImages));
        std::memcpy(slot.m_FactionImages, factionImages, sizeof(factionImages));
        slot.SetPosition(0, i * height);
        // Slots in use keep their visibility when a scheme is loaded again; the rest are hidden.
        if (i >= m_nShown) slot.Hide();
    }
}

void KUiTeamBar::LoadTeam() {
    iCoreShell* shell = App().CoreOrNull();
    KUiTeamInfo info{};
    const bool inTeam = shell && CoreTeam::Info(*shell, &info, 0) != 0;
    // Hides the slots and clears the count first, so each early return leaves an empty bar and not
    // the last team.
    for (auto& slot : m_Slots) slot.Hide();
    m_nShown = 0;
    if (!inTeam || info.nMemberCount < 1) return;
    // The world fills at most the count asked for; a count beyond a full
    // team is not trusted.
    const int asked = std::min(info.nMemberCount, 64);
    std::vector<KUiTeamMemberRec> members(static_cast<size_t>(asked));
    const int filled = CoreTeam::MemberListUi(*shell, members.data(), asked);
    // A negative result becomes 0, and a list longer than the bar is cut to kSlotCount, so the
    // loop below stays inside both members and m_Slots.
    m_nShown = std::clamp(filled, 0, std::min(asked, kSlotCount));
    const int ownLevel = CoreQuery::PlayerNpcValue(*shell, 0, 0);
    for (int i = 0; i < m_nShown; ++i) m_Slots[i].Fill(members[static_cast<size_t>(i)], ownLevel);
}

// Resets level, skull and faction picture of the slots in use without asking the core; names, life
// bars and flags stay as they are.
void KUiTeamBar::UpdateMembers() {
    for (int i = 0; i < m_nShown; ++i) {
        m_Slots[i].m_Level.SetText("0");
        m_Slots[i].m_Skeleton.Hide();
        m_Slots[i].m_Faction.SetImage(IMAGE_TYPE_SPRITE, "", false);
    }
}

// Returns 1 plus the index of the slot hit, so slot 0 gives 1. A point on the bar but outside the
// slots in use counts as a miss and gives 0.
int KUiTeamBar::PtInWindow(int x, int y, int includePenetrating) {
    if (!KWndImage::PtInWindow(x, y, includePenetrating)) return 0;
    for (int i = 0; i < m_nShown; ++i)
        if (m_Slots[i].PtInWindow(x, y, includePenetrating)) return 1 + i;
    return 0;
}

void KUiTeamBar::GetCover(std::vector<int32_t>* out) const {
    // With a picture of its own the bar covers its whole area; without one, just the slots in use
    // add to the cover.
    if (GetDrawParam().name[0]) {
        KWndImage::GetCover(out);
        return;
    }
    RECT box{};
    for (int i = 0; i < m_nShown; ++i) GrowCover(m_Slots[i], &box);
    AppendCover(box, out);
}

// Answers 0 to every message and passes none to the base class; the right click sent on by a slot
// is the one that has an effect.
int KUiTeamBar::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_RCLICK) OnSlotRightClick(uParam, nParam);
    return 0;
}

void KUiTeamBar::OnSlotRightClick(WPARAM sender, LPARAM) {
    const KUiTeamMemberInfo* slot = nullptr;
    for (int i = 0; i < m_nShown; ++i)
        if (WndToParam(&m_Slots[i]) == sender) slot = &m_Slots[i];
    // A sender that is not a slot in use opens no menu.
    if (!slot) return;
    char name[kNameBytes] = {};
    slot->m_Name.GetText(name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    KUiPlayerRef player{};
    int kind = 0;
    iCoreShell* shell = App().CoreOrNull();
    // A match of any kind other than 1 is treated like no match at all.
    if (!shell || !shell->FindNpcByName(name, &player, &kind) || kind != 1) {
        // Out of sight: the menu names the member without a character in
        // view, and offers no team entries.
        player = KUiPlayerRef{};
        // Copies one byte less than the field, so the zero from the fresh record remains as the
        // terminator.
        std::memcpy(player.szName, name, sizeof(player.szName) - 1);
        // The index -1 marks that no character in view belongs to the name.
        player.nIndex = -1;
    }
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    KUiGameSpace::Instance().PopupPlayerMenu(&player, x, y, 0);
}

const KUiOperationTable KUiTeamBar::kOperations = {
    UiOpEntry<UIOP(KUiTeamBar, UpdateMembers)>([](int) {
        // The operation's argument is not used, and without a bar the call does nothing and still
        // answers 1.
        if (KUiTeamBar* bar = Existing()) bar->UpdateMembers();
        return 1;
    }),
};

UI_DEFINE_WINDOW(KUiTeamBar)

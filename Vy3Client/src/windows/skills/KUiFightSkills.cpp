/*
 * Builds and paints the pages of skills for the player's class. The first OpenWindow picks a
 * scheme file by class and creates pages, page buttons and cells from it; each OpenWindow then
 * asks the world library for the skills of every route and hands them to the cells by position.
 * Layout and names thus come from the file, while kind, id and level come from the library,
 * matched only by page and cell index. The unique_ptr vectors own the pages, buttons and cells;
 * the window tree is given plain pointers to them.
 */
#include "windows/skills/KUiFightSkills.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "represent/iRepresentShell.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "ui/UiServices.h"
#include "windows/skills/KUiSkillTree.h"

namespace {

// The faction word of the player's class, or null for a class without one.
const char* FactionWord() {
    // Null makes KUiFightSkillsSub::LoadScheme return before it opens a file, so no pages are
    // built without a core, without base info or for a class outside 1 to 3.
    if (!App().HasCore()) return nullptr;
    KUiRoleBasics basics;
    std::memset(&basics, 0, sizeof(basics));
    if (!CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0)) return nullptr;
    switch (basics.byClass) {
        case 1: return "warrior";
        case 2: return "wizard";
        case 3: return "summoner";
        default: return nullptr;
    }
}

// A missing key gives "0,0,0".
uint32_t ReadColor(IIniFile& ini, const char* key) {
    char text[32] = {};
    ini.GetString("SkillText", key, "0,0,0", text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    return ParseColorText(text);
}

// A missing key gives 0, which for the counts read below means no pages or no cells.
int ReadInt(IIniFile& ini, const char* section, const char* key) {
    int value = 0;
    ini.GetInteger(section, key, 0, &value);
    return value;
}

}  // namespace

// ---------------------------------------------------------------------- cell

KUiSkillItemBox::KUiSkillItemBox() { Reset(); }

// The constructor also runs this, so the icon is attached only when it isn't already a child; a
// repeated Reset doesn't append it twice.
void KUiSkillItemBox::Reset() {
    m_bLearned = 0;
    m_nLevel = 0;
    if (m_Icon.GetParent() != this) AppendChild(&m_Icon);
    m_Icon.Clear();
    m_Icon.SetContainerId(kObjectPlace);
}

// Box and icon are initialised from the same section, so the icon's fixed place and size must be
// set after its Init, or the section's values would stand. Names are kept to 31 bytes plus the
// terminator.
void KUiSkillItemBox::LoadScheme(IIniFile& ini, const char* section, const KUiSkillTextStyle& style) {
    Init(&ini, section);
    m_Icon.Init(&ini, section);
    m_Icon.SetPosition(3, 3);
    m_Icon.SetSize(33, 33);
    m_Icon.EnablePickup(false);
    ini.GetString(section, "SkillName", "", m_szName, sizeof(m_szName));
    m_szName[sizeof(m_szName) - 1] = '\0';
    m_nNameLeft = WndClampPos(ReadInt(ini, section, "SkillNameTextLeft"));
    m_nNameTop = WndClampPos(ReadInt(ini, section, "SkillNameTextTop"));
    m_nLevelLeft = WndClampPos(ReadInt(ini, section, "LevelTextLeft"));
    m_nLevelTop = WndClampPos(ReadInt(ini, section, "LevelTextTop"));
    m_Style = style;
}

// Any other kind, or an id of 0 or less, empties the cell. m_bLearned is only ever set here, when
// a level above 0 arrives; Reset alone clears it.
void KUiSkillItemBox::SetSkill(int kind, int skillId, int level) {
    if (kind != UOD_SKILL_20004 || skillId <= 0) {
        m_Icon.Clear();
        m_nLevel = 0;
        return;
    }
    m_nLevel = std::max(level, 0);
    m_Icon.SetObject(kind, skillId, m_nLevel, 1);
    if (m_nLevel > 0) m_bLearned = 1;
}

void KUiSkillItemBox::PaintWindow() {
    KWndImage::PaintWindow();
    KUiObjectDesc object{};
    iRepresentShell* shell = UiRepresent();
    // A cell whose icon holds no object gets its background picture but neither name nor level.
    if (!shell || !UiGetObject(m_Icon, &object)) return;
    // A learned skill whose level went back to 0 shows as not learned.
    const bool learned = m_bLearned && m_nLevel > 0;
    const int font = m_Style.font;
    int length = static_cast<int>(std::strlen(m_szName));
    // Estimates the text width as half the font size per byte and cuts names that would pass 70 to
    // 10 bytes. With font 12, 11 bytes give 66 and stay whole, while 12 bytes give 72 and are cut
    // to 10. With font 16, a 9-byte name gives 72 but keeps its 9 bytes.
    if ((font / 2) * length > 70) length = std::min(length, 10);
    const uint32_t color = learned ? m_Style.color : m_Style.disabledColor;
    if (length > 0)
        shell->DrawPlainText(font, m_szName, length, m_nAbsoluteLeft + m_nNameLeft, m_nAbsoluteTop + m_nNameTop, color,
                             0, REPRESENT_SCREEN_Z, m_Style.borderColor);
    if (!learned) return;
    char level[16];
    const int digits = std::snprintf(level, sizeof(level), "%d", m_nLevel);
    // Shifts the number left as it gets longer, to keep it roughly centred. With font 12, level 7
    // is moved by (29 - 12) / 4 = 4 and level 15 by (29 - 24) / 4 = 1.
    shell->DrawPlainText(font, level, digits, m_nAbsoluteLeft + m_nLevelLeft + (29 - digits * font) / 4,
                         m_nAbsoluteTop + m_nLevelTop, m_Style.color, 0, REPRESENT_SCREEN_Z, m_Style.borderColor);
}

// ---------------------------------------------------------------------- page

void KUiFightSkillsSubPage::LoadScheme(IIniFile& ini, int page, const KUiSkillTextStyle& style) {
    // This buffer holds the page's section first and each cell's section later, so Init and the
    // SkillCount read must come before the loop. Page 0 with a SkillCount of 3 reads SkillPage_0,
    // then Page_0_Skill_0 to Page_0_Skill_2.
    char section[48];
    std::snprintf(section, sizeof(section), "SkillPage_%d", page);
    Init(&ini, section);
    m_Cells.clear();
    const int count = std::clamp(ReadInt(ini, section, "SkillCount"), 0, kMaxCells);
    for (int j = 0; j < count; ++j) {
        auto cell = std::make_unique<KUiSkillItemBox>();
        AppendChild(cell.get());
        std::snprintf(section, sizeof(section), "Page_%d_Skill_%d", page, j);
        cell->LoadScheme(ini, section, style);
        m_Cells.push_back(std::move(cell));
    }
}

// ------------------------------------------------------------------ page set

void KUiFightSkillsSub::LoadScheme(const char* folder) {
    // Without a class word or a scheme file the page set stays empty and the Show at the end isn't
    // reached.
    const char* faction = FactionWord();
    if (!faction) return;
    char file[48];
    std::snprintf(file, sizeof(file), "FightSkill_%s.ini", faction);
    IIniFile* ini = UiOpenSchemeFile(folder, file);
    if (!ini) return;
    Init(ini, "Main");
    const int pages = std::clamp(ReadInt(*ini, "Main", "PageCount"), 0, kMaxPages);
    // Each cell keeps its own copy of the style, so this local may end with the method.
    KUiSkillTextStyle style;
    style.font = WndClampFont(ReadInt(*ini, "SkillText", "Font"), 0);
    style.color = ReadColor(*ini, "Color");
    style.disabledColor = ReadColor(*ini, "DisabledColor");
    style.borderColor = ReadColor(*ini, "BorderColor");
    for (int i = 0; i < pages; ++i) {
        auto page = std::make_unique<KUiFightSkillsSubPage>();
        auto button = std::make_unique<KWndButton>();
        page->LoadScheme(*ini, i, style);
        char section[32];
        std::snprintf(section, sizeof(section), "PageBtn_%d", i);
        AppendChild(button.get());
        button->Init(ini, section);
        AddPage(page.get(), button.get());
        // Moving the unique_ptr leaves the page where it is, so the pointer given to AddPage stays
        // valid for as long as m_Pages holds it.
        m_Pages.push_back(std::move(page));
        m_Buttons.push_back(std::move(button));
    }
    // The file is released only after the last page has read its sections from it.
    ini->Release();
    Show();
}

void KUiFightSkillsSub::UpdateData() {
    if (!App().HasCore()) return;
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        // Zeroed anew for each page, so rows the library leaves unfilled have id 0 and SetSkill
        // empties their cells.
        int32_t entries[kRouteEntries][4] = {};
        // Routes are counted from 1 and pages from 0: page 0 shows route 1.
        CoreQuery::RouteSkills(App().Core(), entries, i + 1);
        KUiFightSkillsSubPage& page = *m_Pages[i];
        // A page may have up to 64 cells but a route gives only 50 entries; the smaller number
        // keeps the loop inside the array.
        const int cells = std::min(page.GetCellCount(), kRouteEntries);
        for (int j = 0; j < cells; ++j) page.GetCell(j)->SetSkill(entries[j][0], entries[j][1], entries[j][2]);
    }
}

// -------------------------------------------------------------------- window

const KUiControlTable<KUiFightSkills> KUiFightSkills::kControls = {
    {"CloseBtn", UI_MEMBER(KUiFightSkills, m_Close), "KWndButton"},
};

// m_Sub isn't in kControls, so it is attached by hand.
KUiFightSkills::KUiFightSkills() { AppendChild(&m_Sub); }

KUiFightSkills* KUiFightSkills::OpenWindow() {
    KUiFightSkills* window = Create();
    if (!window) return nullptr;
    // LoadScheme appends to its vectors without clearing them, so a second run on the same window
    // would add a second set of pages. Later openings only refresh the cells.
    if (!window->m_bPagesBuilt) {
        window->m_bPagesBuilt = true;
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof(folder));
        window->m_Sub.LoadScheme(folder);
    }
    PlayUiSound(0);
    window->m_Sub.UpdateData();
    window->BringToTop();
    window->Show();
    return window;
}

const KUiHandlerTable<KUiFightSkills> KUiFightSkills::kHandlers = {
    {UI_MEMBER(KUiFightSkills, m_Close), WND_NOTIFY_CLICK, &KUiFightSkills::OnClose},
};

// The close button merely hides the window, so the built pages remain for the next OpenWindow.
int KUiFightSkills::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndPageSet::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiFightSkills)

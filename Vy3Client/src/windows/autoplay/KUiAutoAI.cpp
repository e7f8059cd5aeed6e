// The auto-play window (its pages are in KUiAutoAIPages.cpp and
// KUiAutoAISupport.cpp) and the skill chooser of its skill boxes.
#include "windows/autoplay/KUiAutoAI.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "represent/iRepresentShell.h"
#include "ui/KMouseOver.h"
#include "ui/KPopupMenu.h"
#include "ui/UiServices.h"
#include "windows/KUiTipWindows.h"

using autoai::Set;

namespace {

// "Cần  <c=red>linh thú xuất chiến<c> và <c=red>kích hoạt Linh Long<c> để sử
// dụng tính năng này!", "Đã hiểu".
constexpr const char* kNeedsPet =
    "C\xC7n  <c=red>linh th\xF3 xu\xCAt chi\xD5n<c> v\xB5 <c=red>k\xDD" "ch ho\xB9t Linh Long<c> \xAE\xD3 s\xF6 d\xF4ng "
    "t\xDDnh n\xA8ng n\xB5y!";
constexpr const char* kUnderstood = "\xA7\xB7 hi\xD3u";
constexpr int kSkillPlace = 23;
// A cell larger than this could not be laid out on the screen.
constexpr int kMaxCellSide = WND_MAX_SIDE / KUiHelper_SkillTree::kMaxEntries;

}  // namespace

// ------------------------------------------------------------------ window

using A = KUiAutoAI;

const KUiControlTable<KUiAutoAI> KUiAutoAI::kControls = {
    {"BtnRestoreTab", UI_MEMBER(A, m_RestoreTab), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"BtnFightTab", UI_MEMBER(A, m_FightTab), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"BtnSupportTab", UI_MEMBER(A, m_SupportTab), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"BtnOtherTab", UI_MEMBER(A, m_OtherTab), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"BtnSave", UI_MEMBER(A, m_Save), "KWndButton"},
    {"BtnActive", UI_MEMBER(A, m_Active), "KWndButton"},
    {"BtnClose", UI_MEMBER(A, m_Close), "KWndButton"},
};

// Save and Close share OnHide, which hides the window without destroying it. Neither writes the
// settings file; that is done through SaveSettings.
const KUiHandlerTable<KUiAutoAI> KUiAutoAI::kHandlers = {
    {UI_MEMBER(A, m_Active), WND_NOTIFY_CLICK, &A::ToggleRunning},
    {UI_MEMBER(A, m_Save), WND_NOTIFY_CLICK, &A::OnHide},
    {UI_MEMBER(A, m_Close), WND_NOTIFY_CLICK, &A::OnHide},
};

KUiAutoAI::KUiAutoAI() {
    AppendControls(m_Restore, KUiAutoAI_Restore::kControls);
    AppendControls(m_Fight, KUiAutoAI_Fight::kControls);
    AppendControls(m_Support, KUiAutoAI_Support::kControls);
    AppendControls(m_Other, KUiAutoAI_Other::kControls);
    // The order of these calls sets each page's index. It must match the Page enum and the pages
    // array in OnSchemeLoaded, which compares its loop index with GetActiveIndex.
    AddPage(&m_Restore, &m_RestoreTab);
    AddPage(&m_Fight, &m_FightTab);
    AddPage(&m_Support, &m_SupportTab);
    AddPage(&m_Other, &m_OtherTab);
    m_Support.Prepare();
    m_Other.Prepare();
}

// LoadSettings and SaveSettings work only on an existing window, so a call with show false must
// come first when the player has not opened it yet. Answers 0 when the window cannot be created.
int KUiAutoAI::OpenWith(bool show) {
    if (show) return OpenWindow() ? 1 : 0;
    KUiAutoAI* window = Create();
    if (!window) return 0;
    window->UpdateData();
    return 1;
}

void KUiAutoAI::OnSchemeLoaded(IIniFile& ini) {
    // Both picture names are kept because ShowRunning switches between them later. A missing key
    // leaves an empty name, which ShowRunning takes as "keep the present picture".
    ini.GetString("BtnActive", "Image", "", m_szImageOff, sizeof(m_szImageOff));
    m_szImageOff[sizeof(m_szImageOff) - 1] = '\0';
    ini.GetString("BtnActive", "Image2", "", m_szImageOn, sizeof(m_szImageOn));
    m_szImageOn[sizeof(m_szImageOn) - 1] = '\0';
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    LoadWindowScheme(m_Restore, KUiAutoAI_Restore::kControls, folder, KUiAutoAI_Restore::kSchemeFile);
    LoadWindowScheme(m_Fight, KUiAutoAI_Fight::kControls, folder, KUiAutoAI_Fight::kSchemeFile);
    LoadWindowScheme(m_Support, KUiAutoAI_Support::kControls, folder, KUiAutoAI_Support::kSchemeFile);
    LoadWindowScheme(m_Other, KUiAutoAI_Other::kControls, folder, KUiAutoAI_Other::kSchemeFile);
    // The bars run from 0 to 100 whatever the player's maxima are; those arrive separately through
    // SetVitals.
    m_Restore.m_HPScroll.SetValueRange(0, 100);
    m_Restore.m_MPScroll.SetValueRange(0, 100);
    m_Fight.m_PlayerKiller.Enable(false);
    m_Support.Prepare();
    m_Other.Prepare();
    // Laying a page out hides it; the page shown stays shown.
    KWndPage* pages[] = {&m_Restore, &m_Fight, &m_Support, &m_Other};
    for (int i = 0; i < 4; ++i) {
        const bool shown = i == GetActiveIndex();
        pages[i]->SetActive(shown);
        if (shown) pages[i]->Show();
        else pages[i]->Hide();
    }
}

// The popup menu is cancelled only when the fight or support page owns it, so a menu opened by
// another window survives. The skill chooser goes with this window, hidden or destroyed alike.
void KUiAutoAI::OnClosing(bool destroy) {
    KWndWindow* owner = PopupMenu_Owner();
    if (owner == &m_Fight || owner == &m_Support) PopupMenu_Cancel();
    KUiHelper_SkillTree::CloseWindow(destroy);
}

void KUiAutoAI::UpdateData() {
    KUiRoleBasics basics{};
    if (!App().HasCore() || !CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0))
        return;
    const int cls = basics.byClass;
    // The pages are enabled anew only when the class differs from the one last applied, so
    // repeated refreshes cost one query and leave the controls alone.
    if (cls == m_nClassShown) return;
    m_nClassShown = cls;
    m_Fight.EnableForClass(cls);
    m_Support.EnableForClass(cls);
    m_Other.EnableForClass(cls);
}

int KUiAutoAI::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndPageSet::WndProc(uMsg, uParam, nParam);
}

void KUiAutoAI::ShowRunning(bool on) {
    const char* image = on ? m_szImageOn : m_szImageOff;
    if (image[0]) m_Active.SetImage(IMAGE_TYPE_SPRITE, image, false);
}

// The running state is asked of the world each time instead of being kept here, so the switch also
// works after auto-play was started or stopped by other means. The picture then follows the state
// requested.
void KUiAutoAI::ToggleRunning() {
    const bool running = autoai::Running();
    Set(autoai::SET_RUN, 0, running ? 0 : 1);
    ShowRunning(!running);
}

void KUiAutoAI::SyncState() {
    KUiAutoAI* window = Existing();
    if (!window || !window->m_bWasOn) return;
    // The mark is used up before anything is started, so a second call cannot restart auto-play
    // after the player has stopped it.
    window->m_bWasOn = 0;
    if (!autoai::Running()) Set(autoai::SET_RUN, 0, 1);
}

// Maps the refusal code to one check box and the option behind it, then clears both so that the
// window and the world agree. Code 9, for example, unchecks m_MovePos and calls Set(38, 0, 2): the
// number 0 goes first and 2 names the switch. A code not in the table changes nothing and shows no
// message.
void KUiAutoAI::OnSettingRefused(int code) {
    struct Undo {
        int code;
        KWndButton* button;
        int option;
        int first, value;
    };
    const Undo undo[] = {
        {1, &m_Restore.m_TownPortal, 23, 0, 0},   {2, &m_Restore.m_AutoRevival, 30, 0, 0},
        {3, &m_Fight.m_AtkPlayer, 14, 0, 0},      {4, &m_Fight.m_AtkNpc, 13, 0, 0},
        {5, &m_Fight.m_AtkSeries, 15, 0, 0},      {6, &m_Fight.m_KeepRange, 17, 0, 1},
        {7, &m_Fight.m_UseHeal4Team, 47, 0, 0},   {8, &m_Support.m_Follow, 35, 0, 0},
        {9, &m_Support.m_MovePos, autoai::SET_MOVE_TARGET, 0, autoai::MOVE_SWITCH},
        {10, &m_Support.m_CreateTeam, 31, 0, 0},  {11, &m_Support.m_RefuseTeam, 34, 0, 0},
        {12, &m_Other.m_DoComboSkill, 50, 0, 0},
    };
    for (const Undo& u : undo) {
        if (u.code != code) continue;
        u.button->CheckButton(false);
        Set(u.option, u.first, u.value);
        char text[256];
        // The text is copied because TEncodeText works on the buffer it is given and kNeedsPet is
        // constant. The length it returns, not the original one, goes to the message box.
        std::snprintf(text, sizeof(text), "%s", kNeedsPet);
        const int length = TEncodeText(text, static_cast<int>(std::strlen(text)));
        const char* labels[3] = {kUnderstood, nullptr, nullptr};
        if (KUiInformation* box = KUiInformation::Create()) box->ShowMessage(text, nullptr, labels, 0, length);
        return;
    }
}

void KUiAutoAI::Load(IIniFile& ini) {
    m_Restore.Load(ini);
    m_Fight.Load(ini);
    m_Support.Load(ini);
    m_Other.Load(ini);
    // The saved state is only remembered here. Auto-play starts in SyncState, by which time all
    // four pages have loaded their settings.
    int wasOn = 0;
    ini.GetInteger("Main", "AIState", 0, &wasOn);
    m_bWasOn = wasOn != 0 ? 1 : 0;
}

void KUiAutoAI::Save(IIniFile& ini) const {
    m_Restore.Save(ini);
    m_Fight.Save(ini);
    m_Support.Save(ini);
    m_Other.Save(ini);
    ini.WriteInteger("Main", "AIState", autoai::Running() ? 1 : 0);
}

int KUiAutoAI::LoadSettings(IIniFile* ini) {
    KUiAutoAI* window = Existing();
    if (!window || !ini) return 0;
    window->Load(*ini);
    return 1;
}

int KUiAutoAI::SaveSettings(IIniFile* ini) {
    KUiAutoAI* window = Existing();
    if (!window || !ini) return 0;
    window->Save(*ini);
    return 1;
}

// Loading, saving and UpdateVitals answer 0 when the window does not exist. The other operations
// answer 1 even then, so their result does not tell whether anything was done.
const KUiOperationTable KUiAutoAI::kOperations = {
    UiOpEntry<UIOP(KUiAutoAI, LoadSettings)>( [](IIniFile* ini) { return LoadSettings(ini); }),
    UiOpEntry<UIOP(KUiAutoAI, SaveSettings)>( [](IIniFile* ini) { return SaveSettings(ini); }),
    UiOpEntry<UIOP(KUiAutoAI, OnSettingRefused)>(
     [](int, int code) {
         if (KUiAutoAI* w = Existing()) w->OnSettingRefused(code);
         return 1;
     }),
    UiOpEntry<UIOP(KUiAutoAI, ShowChoiceImage)>(
     [](int on) {
         if (KUiAutoAI* w = Existing()) w->ShowRunning(on != 0);
         return 1;
     }),
    UiOpEntry<UIOP(KUiAutoAI, SyncState)>(
     []() {
         SyncState();
         return 1;
     }),
    UiOpEntry<UIOP(KUiAutoAI, ToggleAutoPlay)>(
     []() {
         if (KUiAutoAI* w = Existing()) w->ToggleRunning();
         return 1;
     }),
    UiOpEntry<UIOP(KUiAutoAI, UpdateVitals)>(
     [](const KUiRoleVitals* record) {
         KUiAutoAI* w = Existing();
         if (!w || !record) return 0;
         w->m_Restore.SetVitals(record->nMaxLife, record->nMaxMana);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiAutoAI)

// ------------------------------------------------------------ skill chooser

const KUiControlTable<KUiHelper_SkillTree> KUiHelper_SkillTree::kControls = {};
// Empty because the chooser handles its messages in its own WndProc.
const KUiHandlerTable<KUiHelper_SkillTree> KUiHelper_SkillTree::kHandlers = {};

// The page is held as a KWndRef and looked up again at the click, so a page that has gone by then
// simply gets no answer. The box number is handed back to the page with the chosen skill.
KUiHelper_SkillTree* KUiHelper_SkillTree::OpenWindow(int mode, KWndWindow* page, int box) {
    KUiHelper_SkillTree* tree = Create();
    if (!tree) return nullptr;
    if (page) {
        tree->m_Page = KWndRef(page);
        tree->m_nBox = box;
    }
    // With the capture, clicks beside the cells also arrive here, and WndProc closes the chooser
    // on them. Hide gives the capture back.
    WndRoot_SetCapture(tree, 1);
    tree->Fill(mode);
    tree->Show();
    tree->BringToTop();
    return tree;
}

// Releasing the capture belongs here so that each way of hiding the chooser does it; otherwise a
// hidden window would go on holding the mouse.
void KUiHelper_SkillTree::Hide() {
    WndRoot_ReleaseCapture(this);
    KWndWindow::Hide();
}

void KUiHelper_SkillTree::OnSchemeLoaded(IIniFile& ini) {
    int w = m_nCellWidth, h = m_nCellHeight;
    ini.GetInteger2("Main", "BtnSize", &w, &h);
    // The lower limit of 1 matters because HitTest divides by both sides. The upper one keeps even
    // kMaxEntries cells in a line within WND_MAX_SIDE.
    m_nCellWidth = std::clamp(w, 1, kMaxCellSide);
    m_nCellHeight = std::clamp(h, 1, kMaxCellSide);
}

void KUiHelper_SkillTree::Fill(int mode) {
    std::memset(m_Entries, 0, sizeof(m_Entries));
    m_nCount = 0;
    KUiHandSkill answer[kMaxEntries] = {};
    const int asked =
        CoreQuery::SkillList(App().Core(), answer, mode ? 1 : 0);
    // Only skills with an id; columns renumbered as runs, at most 8 long,
    // so that what is drawn is what is hit.
    int column = -1, run = 0;
    int32_t previous = 0;
    // The count is clamped to the answer array, so a negative or too large one cannot lead the
    // loop outside it.
    for (int i = 0; i < std::clamp(asked, 0, kMaxEntries); ++i) {
        const KUiHandSkill& e = answer[i];
        if (e.kind == 0 || e.skillId <= 0) continue;
        // The test for column < 0 opens column 0 for the first skill even when its row is 0, the
        // starting value of previous. Rows 5, 5, 7 give columns 0, 0, 1; ten skills of one row
        // give eight in column 0 and two in column 1.
        if (column < 0 || e.row != previous || run == 8) {
            ++column;
            run = 0;
        }
        previous = e.row;
        ++run;
        // From here on the row member holds the column number, not the row the core answered with.
        // Column numbers never decrease along m_Entries, and CellOf and HitTest rely on that.
        m_Entries[m_nCount++] = KUiHandSkill{e.kind, e.skillId, column, 0};
    }
    int longest = 0;
    run = 0;
    for (int i = 0; i < m_nCount; ++i) {
        run = (i > 0 && m_Entries[i].row == m_Entries[i - 1].row) ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    // The last entry has the highest column number, so adding one gives the count. Without skills
    // the window becomes 0 by 0.
    const int columns = m_nCount ? m_Entries[m_nCount - 1].row + 1 : 0;
    SetSize(columns * m_nCellWidth, longest * m_nCellHeight);
}

// The place within the column is found by counting back over entries with the same column number.
// With left 300 and cells 32 by 32, the third entry of column 2 lies at x = 300 - 64 = 236 and 64
// below the top.
void KUiHelper_SkillTree::CellOf(int i, int* x, int* y) const {
    int row = 0;
    for (int j = i; j > 0 && m_Entries[j - 1].row == m_Entries[i].row; --j) ++row;
    *x = m_nAbsoluteLeft - m_Entries[i].row * m_nCellWidth;
    *y = m_nAbsoluteTop + row * m_nCellHeight;
}

int KUiHelper_SkillTree::HitTest(int x, int y) const {
    // Column c covers left - c * width up to (not including) the next one.
    if (m_nCount <= 0 || x >= m_nAbsoluteLeft + m_nCellWidth || y < m_nAbsoluteTop) return -1;
    // With left 300 and width 32, x from 300 to 331 gives column 0, and 299 gives (331 - 299) / 32
    // = 1. The check above keeps the dividend from going negative; likewise a y just above the top
    // would otherwise be rounded into row 0.
    const int column = (m_nAbsoluteLeft + m_nCellWidth - 1 - x) / m_nCellWidth;
    const int row = (y - m_nAbsoluteTop) / m_nCellHeight;
    // The first loop stops at the column's first entry and the second counts down to the wanted
    // row. A point below a short column runs out of entries and gives -1.
    int i = 0;
    while (i < m_nCount && m_Entries[i].row < column) ++i;
    for (int n = 0; i < m_nCount && m_Entries[i].row == column; ++i, ++n)
        if (n == row) return i;
    return -1;
}

// Narrows the window to its filled cells, so the empty space under a shorter column does not count
// as part of it.
int KUiHelper_SkillTree::PtInWindow(int x, int y, int includePenetrating) {
    return KWndWindow::PtInWindow(x, y, includePenetrating) && HitTest(x, y) >= 0 ? 1 : 0;
}

// Places the cells with CellOf, whose geometry must stay the exact counterpart of HitTest, or
// clicks would choose a different skill from the one drawn.
void KUiHelper_SkillTree::PaintWindow() {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    KWndWindow::PaintWindow();
    for (int i = 0; i < m_nCount; ++i) {
        int x = 0, y = 0;
        CellOf(i, &x, &y);
        DrawSkillCell(*shell, m_Entries[i], x, y, m_nCellWidth, m_nCellHeight);
    }
}

int KUiHelper_SkillTree::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WM_KEYDOWN:
            if (uParam != VK_ESCAPE) break;
            Hide();
            return 1;
        case WM_LBUTTONDOWN: {
            const int hit = HitTest(GET_X_LPARAM(nParam), GET_Y_LPARAM(nParam));
            if (hit >= 0) {
                const KWndObjectCell chosen{m_Entries[hit].kind, m_Entries[hit].skillId, 0, 0, 1, 1, 0};
                // The page is called directly because chosen is a local of this block; the page
                // has to take what it needs before returning. The call also comes before Hide,
                // while the chooser is still open.
                if (KWndWindow* page = m_Page.Get()) page->WndProc(WND_NOTIFY_RESULT, WndObjCellToParam(&chosen), m_nBox);
            }
            Hide();
            return 0;
        }
        case WM_RBUTTONDOWN: Hide(); return 0;
        case WM_MOUSEHOVER: {
            const int x = GET_X_LPARAM(nParam), y = GET_Y_LPARAM(nParam);
            const int hit = HitTest(x, y);
            // Off the cells the tip is cancelled. Over a cell it is set up only when it is not
            // already showing for that entry, so moving within one cell does not start it again.
            if (hit < 0) MouseOver().Cancel();
            else if (!MouseOver().IsShowingFor(this, hit))
                ShowGameObjectTip(this, hit, m_Entries[hit].kind, m_Entries[hit].skillId, kSkillPlace, x, y, 0);
            return 0;
        }
        default: break;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiHelper_SkillTree)

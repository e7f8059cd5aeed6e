// The auto-play window: a page set of four pages (restore, fight, support,
// other) whose every change goes to the world library at once as an
// auto-play option, and a switch that starts and stops auto-play.  The
// choices are kept per player in the player's auto-play settings file,
// which the UI context reads into the window after the world was entered
// and writes back with the other interface settings.  KUiHelper_SkillTree
// is the small chooser that fills the skill boxes of the support and other
// pages.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CoreAutoPlay.h"
#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndList.h"
#include "ui/widgets/KWndObjectBox.h"
#include "ui/widgets/KWndPageSet.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"
#include "windows/skills/KUiSkillTree.h"

class IIniFile;

// Talking to the world library's auto-play and the shared edit handling.
namespace autoai {

// Auto-play option ids of the windows (set and get ids differ).  The
// running state is read through the set call: SET_ASK_RUNNING stores
// nothing and answers whether auto-play runs.
enum : int {
    SET_RUN = 0, SET_HP_VALUE = 4, SET_MP_VALUE = 6, SET_PRIORITY_SERIES = 16, SET_KEEP_RANGE = 17,
    SET_FOLLOW_NAME = 36, SET_MOVE_TARGET = 38, SET_PICK_FLAG = 39, SET_KEEP_FILTER = 40, SET_REQ_LEVEL = 41,
    SET_OPTION_COUNT = 42, SET_ASSIST_SKILL = 45, SET_COMBO_SKILL = 51, SET_ASK_RUNNING = 59,
    GET_KEEP_RANGE = 0, GET_PRIORITY_SERIES = 1, GET_PICK_FLAG = 2, GET_KEEP_FILTER = 3, GET_REQ_LEVEL = 4,
    GET_OPTION_COUNT = 5, GET_MOVE_TARGET_SET = 9, GET_CREATE_TEAM = 10, GET_REFUSE_TEAM = 11,
};
// The numbers SET_MOVE_TARGET sets (its value; the number goes first): the
// switch and the range.  The record and its points have their own calls.
enum : int { MOVE_SWITCH = 2, MOVE_RANGE = 3 };
// The multi-point training settings as they travel to and from the world.
using MoveTarget = KAutoMoveTarget;
constexpr int kMovePoints = KAutoMoveTarget::MAX_POINTS;

// An option of number values (`first`: the second number of the options
// that take two) and one read back.
int Set(int option, int first, int value);
int Get(int option);
// Whether auto-play runs, as the world library says.
bool Running();
// The number an edit shows (no text: 0), clamped to lo..hi; the text is
// rewritten when the clamped number differs from it (blanks at the end
// ignored), and *rewritten tells whether it was.
int ClampEdit(KWndEdit& edit, int lo, int hi, bool* rewritten = nullptr);
// A popup menu of the non-empty names at the cursor, 76 pixels left and 21
// down; an entry's id is its index in names.
void PopupNames(KWndWindow* owner, int menuId, const char (*names)[32], int count);
// The chosen entry of a menu's answer, or -1 (another menu, nothing chosen).
int MenuChoice(LPARAM answer, int menuId);
// A message with the single button "Đóng" (text of our own).
void Tell(const char* text);
// The warning that multi-point training and keeping to the range exclude
// each other.
extern const char* const kMultiPointWarning;

}  // namespace autoai

// A page of the auto-play window: its plain settings (check boxes and
// numbers) are one table each, which drives loading, saving and the
// handling of clicks and edits; the page adds what is its own.
class KUiAutoAIPage : public KWndPage {
public:
    enum class Kind : uint8_t { Check, Edit };
    // An upper bound standing for the player's maximum life or mana.
    static constexpr int kMaxLife = -1, kMaxMana = -2;
    struct Field {
        const char* key;       // ini key of the page's section
        KWndWindow* control;
        Kind kind;
        int option;            // plain option (value in the third argument)
        int fallback;          // value of a missing key
        int high;              // edits: 0..high (or kMaxLife / kMaxMana)
    };

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    const char* Section() const { return m_Section; }

protected:
    explicit KUiAutoAIPage(const char* section) : m_Section(section) {}
    // The page's own handling, before the table's (true: handled).
    virtual bool OwnMessage(uint32_t, WPARAM, LPARAM) { return false; }
    virtual int Bound(int high) const { return high; }
    // Loads, and pushes, the table's fields; saves them.
    void LoadFields(IIniFile& ini);
    void SaveFields(IIniFile& ini) const;

    std::vector<Field> m_Fields;

private:
    const Field* FieldOf(WPARAM sender) const;
    const char* m_Section;
};

class KUiAutoAI_Restore : public KUiAutoAIPage {
public:
    static constexpr const char* kSchemeFile = "autoai\\autoai_restore.ini";
    static const KUiControlTable<KUiAutoAI_Restore> kControls;
    KUiAutoAI_Restore();

    void Load(IIniFile& ini);
    void Save(IIniFile& ini) const;
    // New maxima of the player's life and mana; a change moves the
    // thresholds with their bars.
    void SetVitals(int maxLife, int maxMana);
    int LifeThreshold() const { return m_Bars[0].threshold; }
    int ManaThreshold() const { return m_Bars[1].threshold; }

    KWndButton m_UseMed, m_HPBtn, m_MPBtn;
    KWndScrollBar m_HPScroll, m_MPScroll;
    KWndEdit32 m_HPEdit, m_MPEdit;
    KWndButton m_TownPortal, m_HPTownPortal, m_MPTownPortal;
    KWndEdit32 m_EdtHPTownPortal, m_EdtMPTownPortal, m_EdtCellTownPortal, m_EdtDurTownPortal;
    KWndButton m_AutoRevival;

protected:
    bool OwnMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int Bound(int high) const override;

private:
    struct Bar {
        KWndScrollBar* bar;
        KWndEdit32* edit;
        int option;
        int threshold;
    };
    // The threshold of a bar's position, shown and pushed (force: also
    // when it did not change).
    void FollowBar(Bar& b, bool force);
    void OnThresholdEdit(Bar& b);
    int MaxOf(const Bar& b) const { return &b == &m_Bars[0] ? m_nMaxLife : m_nMaxMana; }

    Bar m_Bars[2];
    int m_nMaxLife = 0, m_nMaxMana = 0;
    bool m_bFromBar = false;
};

class KUiAutoAI_Fight : public KUiAutoAIPage {
public:
    static constexpr const char* kSchemeFile = "autoai\\autoai_fight.ini";
    static const KUiControlTable<KUiAutoAI_Fight> kControls;
    static constexpr int kSeriesCount = 3;
    static constexpr int kSeriesMenu = 1;
    KUiAutoAI_Fight();

    void Load(IIniFile& ini);
    void Save(IIniFile& ini) const;
    void EnableForClass(int cls);
    const char* SeriesName(int i) const { return m_SeriesNames[i]; }

    KWndButton m_AutoFight, m_AtkRadius, m_RightHand, m_IgnoreBoss;
    KWndEdit32 m_KeepRangeEdit, m_AtkRadiusEdit, m_UseHealEdit;
    KWndButton m_PlayerKiller, m_AtkPlayer, m_AtkNpc, m_AtkSeries;
    KWndText32 m_SeriesName;
    KWndButton m_ShowSeriesList, m_KeepRange;
    KWndButton m_UseHeal, m_UseHeal4Team, m_UseHeal4Pet;

protected:
    bool OwnMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

private:
    void ChooseSeries(int number);
    void ShowSeriesMenu();

    char m_SeriesNames[kSeriesCount][32] = {};
};

// The skill boxes of the support and other pages: filled from the chooser
// (or the settings file), one skill id at most once per page.
class KUiAutoAISkillBoxes {
public:
    KUiAutoAISkillBoxes(KWndObjectBox* boxes, int count, int option, int chooserMode)
        : m_Boxes(boxes), m_nCount(count), m_nOption(option), m_nMode(chooserMode) {}
    // Handles the boxes' clicks and the chooser's answer for the page.
    bool Message(KWndWindow* page, uint32_t uMsg, WPARAM uParam, LPARAM nParam);
    // Puts a skill into box i and pushes it; refused (with the message)
    // when another box holds it.
    bool Choose(int i, int kind, int skillId);
    void Load(IIniFile& ini, const char* section, const char* keyFormat);
    void Save(IIniFile& ini, const char* section, const char* keyFormat) const;
    void Prepare();
    void EmptyAll();
    int SkillOf(int i) const;

private:
    int IndexOf(const KWndWindow* box) const;
    KWndObjectBox* m_Boxes;
    int m_nCount, m_nOption, m_nMode;
};

class KUiAutoAI_Support : public KUiAutoAIPage {
public:
    static constexpr const char* kSchemeFile = "autoai\\autoai_support.ini";
    static const KUiControlTable<KUiAutoAI_Support> kControls;
    static constexpr int kAssistBoxes = 3;
    static constexpr int kMaxNames = 50;
    static constexpr int kNameMenu = 2;
    KUiAutoAI_Support();

    void Load(IIniFile& ini);
    void Save(IIniFile& ini) const;
    void EnableForClass(int cls);
    void Prepare() { m_Skills.Prepare(); }
    KUiAutoAISkillBoxes& Skills() { return m_Skills; }

    KWndButton m_Follow;
    KWndText32 m_FollowName;
    KWndButton m_ShowNameList;
    KWndEdit32 m_FollowRange, m_MovePosRange;
    KWndButton m_MovePos;
    KWndList m_MovePosList;
    KWndButton m_AddMovePos, m_DelMovePos, m_ClearMovePos;
    KWndButton m_DoAssistSkill;
    KWndObjectBox m_AssistBoxes[kAssistBoxes];
    KWndButton m_CreateTeam, m_RefuseTeam;

protected:
    bool OwnMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

private:
    void ShowNameMenu();
    void ChooseName(int index);
    void AddPoint();
    void DeletePoint();
    void ClearPoints();
    // Lists the points with both coordinates set, keys 1.. in order.
    void ListPoints(const int32_t (&points)[autoai::kMovePoints][2]);
    void OnMovePosRange();

    KUiAutoAISkillBoxes m_Skills{m_AssistBoxes, kAssistBoxes, autoai::SET_ASSIST_SKILL, 0};
    char m_Names[kMaxNames][32] = {};
};

class KUiAutoAI_Other : public KUiAutoAIPage {
public:
    static constexpr const char* kSchemeFile = "autoai\\autoai_other.ini";
    static const KUiControlTable<KUiAutoAI_Other> kControls;
    static constexpr int kComboBoxes = 4;
    KUiAutoAI_Other();

    void Load(IIniFile& ini);
    void Save(IIniFile& ini) const;
    void EnableForClass(int cls);
    void Prepare() { m_Skills.Prepare(); }
    KUiAutoAISkillBoxes& Skills() { return m_Skills; }

    KWndButton m_DoComboSkill;
    KWndObjectBox m_ComboBoxes[kComboBoxes];

protected:
    bool OwnMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

private:
    KUiAutoAISkillBoxes m_Skills{m_ComboBoxes, kComboBoxes, autoai::SET_COMBO_SKILL, 1};
};

class KUiAutoAI : public KWndPageSet, public KUiSingleton<KUiAutoAI> {
public:
    UI_WINDOW_MEMBERS(KUiAutoAI, "autoai\\autoai_main.ini", 1);
    static const KUiOperationTable kOperations;
    enum Page { PageRestore, PageFight, PageSupport, PageOther };

    KUiAutoAI();
    // show 0: created (and refreshed) hidden, for loading the settings.
    static int OpenWith(bool show);
    void OnSchemeLoaded(IIniFile& ini);
    void OnClosing(bool destroy);
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    // The settings file's auto-play sections; nothing without the window.
    static int LoadSettings(IIniFile* ini);
    static int SaveSettings(IIniFile* ini);
    // After a load: starts auto-play when it ran at the last save.
    static void SyncState();
    // The world refused a setting that needs the pet: undoes it and tells.
    void OnSettingRefused(int code);
    // Shows auto-play running (on) or stopped on the switch.
    void ShowRunning(bool on);
    // The switch: stops auto-play when it runs, else starts it.
    void ToggleRunning();

    KUiAutoAI_Restore m_Restore;
    KUiAutoAI_Fight m_Fight;
    KUiAutoAI_Support m_Support;
    KUiAutoAI_Other m_Other;
    KWndButton m_RestoreTab, m_FightTab, m_SupportTab, m_OtherTab;
    KWndButton m_Save, m_Active, m_Close;

private:
    void OnHide() { CloseWindow(false); }
    void Load(IIniFile& ini);
    void Save(IIniFile& ini) const;

    int m_bWasOn = 0;
    int m_nClassShown = 0;
    char m_szImageOff[80] = {};
    char m_szImageOn[80] = {};
};

// The chooser of a skill for a box of the support (mode 0: right-hand
// skills) or other page (mode 1: fight skills).  Columns of at most eight
// run leftwards from its left edge; it holds the mouse capture while shown.
class KUiHelper_SkillTree : public KWndWindow, public KUiSingleton<KUiHelper_SkillTree> {
public:
    UI_WINDOW_MEMBERS(KUiHelper_SkillTree, "autoai\\autoai_skilltree.ini", 2);
    static constexpr int kMaxEntries = 65;

    static KUiHelper_SkillTree* OpenWindow(int mode, KWndWindow* page, int box);
    static int OpenWith(int mode) { return OpenWindow(mode, nullptr, 0) ? 1 : 0; }
    void OnSchemeLoaded(IIniFile& ini);
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int PtInWindow(int x, int y, int includePenetrating) override;
    void PaintWindow() override;
    void Hide() override;

    // The entry under a screen point, or -1.
    int HitTest(int x, int y) const;
    int GetEntryCount() const { return m_nCount; }
    const KUiHandSkill& GetEntry(int i) const { return m_Entries[i]; }
    // Where entry i is drawn (its cell's corner).
    void CellOf(int i, int* x, int* y) const;

private:
    void Fill(int mode);

    int m_nCount = 0;
    KUiHandSkill m_Entries[kMaxEntries] = {};
    int m_nCellWidth = 32, m_nCellHeight = 32;
    KWndRef m_Page;
    int m_nBox = 0;
};

// The task notebook: the character's tasks as a list and, for the task
// selected, its introduction and progress.  The task panel script of the
// world library sends everything one record at a time; the window keeps
// only what it was sent since it last asked for the list.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/KWndButton.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "ui/widgets/KWndPageSet.h"
#include "windows/KUiWindowPattern.h"

// A task record as the world library hands it over: int32 task id, int32
// count (of the list, on list entries), title char[32], text char[256].
constexpr int kTaskNoteRecordSize = 4 + 4 + 32 + 256;

enum KTaskNoteKind { TASKNOTE_LIST_ENTRY = 0, TASKNOTE_INTRO = 1, TASKNOTE_PROGRESS = 2 };

struct KTaskNoteEntry {
    int id = 0;
    int count = 0;
    char title[32] = {};
    char text[256] = {};
};
// Reads a record field by field; the texts always end inside their fields.
KTaskNoteEntry ReadTaskNoteRecord(const void* record);

class KUiTaskNote : public KWndPageSet, public KUiSingleton<KUiTaskNote> {
public:
    UI_WINDOW_MEMBERS(KUiTaskNote, "tasknote.ini", 1);
    static const KUiOperationTable kOperations;

    static KUiTaskNote* OpenWindow();
    // A record of the task panel script (kind: KTaskNoteKind).
    static void ShowTaskText(int kind, const void* record);

    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnClosing(bool destroy);

    int GetSelectedTask() const { return m_nSelectedTask; }
    int GetTaskCount() const { return static_cast<int>(m_Entries.size()); }

    KScrollMessageListBox m_Task;
    KWndText256 m_TaskIntro;
    KWndText256 m_TaskProgress;
    KWndButton m_Close;

private:
    void LoadList();
    void EmptyList();
    void AddEntry(const KTaskNoteEntry& entry);
    void ForgetMissingTask();
    void OnSelect(WPARAM, LPARAM line);
    void OnClose() { CloseWindow(true); }

    int m_nSelectedTask = 0;
    // The task selected before this list load, until its entry arrives.
    int m_nRemembered = 0;
    // The count the first entry of the current list announced (0: none yet);
    // entries past it are dropped.
    int m_nAnnounced = 0;
    std::vector<KTaskNoteEntry> m_Entries;
};

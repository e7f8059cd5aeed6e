/*
 * Fills the task notebook from records that the task panel script pushes in while it is being
 * called. LoadList empties the window and calls TaskPanel with action 0; ShowTaskText takes each
 * record that comes back, sending list entries to AddEntry and texts to the two text controls.
 * Choosing a line calls TaskPanel with action 1 and the task's id. A line of the list box and an
 * index of m_Entries must stay the same number, because OnSelect turns one into the other.
 */
#include "windows/info/KUiTaskNote.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "platform/ByteReader.h"
#include "services/UiLifeCycle.h"
#include "ui/WndMessage.h"

namespace {

// At most N - 1 bytes are copied, so the terminator always fits: a title filling all 32 bytes
// keeps 31.
template <size_t N>
void CopyField(plat::ByteReader& r, char (&out)[N]) {
    const std::string s = r.fixedString(N);
    const size_t n = s.size() < N - 1 ? s.size() : N - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

// Shows the text with its markup encoded.
void ShowEncoded(KWndText& window, const char* text) {
    // TEncodeText rewrites the buffer in place, so it works on a copy; the length it returns tells
    // SetText where the encoded text ends.
    char buffer[sizeof(KTaskNoteEntry::text)];
    std::snprintf(buffer, sizeof(buffer), "%s", text);
    const int length = TEncodeText(buffer, static_cast<int>(std::strlen(buffer)));
    window.SetText("");
    window.SetText(buffer, length);
}

}  // namespace

// The order of the reads is the record's layout: id at byte 0, count at 4, title at 8, text at 40,
// 296 bytes in all.
KTaskNoteEntry ReadTaskNoteRecord(const void* record) {
    KTaskNoteEntry entry;
    plat::ByteReader r(record, kTaskNoteRecordSize);
    entry.id = r.i32();
    entry.count = r.i32();
    CopyField(r, entry.title);
    CopyField(r, entry.text);
    return entry;
}

const KUiControlTable<KUiTaskNote> KUiTaskNote::kControls = {
    {"Task", UI_MEMBER(KUiTaskNote, m_Task), "KScrollMessageListBox"},
    {"TaskIntro", UI_MEMBER(KUiTaskNote, m_TaskIntro), "KWndText256"},
    {"TaskProgress", UI_MEMBER(KUiTaskNote, m_TaskProgress), "KWndText256"},
    {"BtnClose", UI_MEMBER(KUiTaskNote, m_Close), "KWndButton"},
};
const KUiHandlerTable<KUiTaskNote> KUiTaskNote::kHandlers = {
    {UI_MEMBER(KUiTaskNote, m_Task), WND_NOTIFY_LIST_SELECT, &KUiTaskNote::OnSelect},
    {UI_MEMBER(KUiTaskNote, m_Close), WND_NOTIFY_CLICK, &KUiTaskNote::OnClose},
};

KUiTaskNote* KUiTaskNote::OpenWindow() {
    const bool created = Existing() == nullptr;
    KUiTaskNote* window = Create();
    if (!window) return nullptr;
    if (created) window->EmptyList();
    PlayUiSound(0);
    window->BringToTop();
    window->LoadList();
    window->Show();
    return window;
}

void KUiTaskNote::OnClosing(bool destroy) {
    if (destroy) EmptyList();
}

void KUiTaskNote::EmptyList() {
    m_Entries.clear();
    m_Entries.shrink_to_fit();
    m_nAnnounced = 0;
    m_Task.List().Clear();
}

void KUiTaskNote::LoadList() {
    EmptyList();
    // The texts shown belong to the last list; the selected task's come
    // again once it is selected in the new one.
    m_TaskIntro.SetText("");
    m_TaskProgress.SetText("");
    // Set before the call because AddEntry runs inside it and clears this once the task turns up;
    // a value left afterwards means the task is gone.
    m_nRemembered = m_nSelectedTask;
    CoreAction::TaskPanel(App().Core(), 0, m_nSelectedTask);
    // The script answers inside the call: the list is whole now.
    if (!m_Entries.empty()) ForgetMissingTask();
}

// The task selected before is not in the list (taken over by another, done,
// or given up): the list opens on its first line, as the first time.
void KUiTaskNote::ForgetMissingTask() {
    if (m_nRemembered == 0) return;
    m_nRemembered = 0;
    // OnSelect ignores the id already selected, so this must be 0 before SetCurSel for the first
    // line's task to be asked for.
    m_nSelectedTask = 0;
    if (!m_Entries.empty()) m_Task.List().SetCurSel(0);
}

void KUiTaskNote::AddEntry(const KTaskNoteEntry& entry) {
    if (entry.count < 1) return;
    // The first entry fixes the length of the list: if it says 3, a fourth entry is dropped,
    // whatever count that one carries.
    if (m_nAnnounced == 0) m_nAnnounced = entry.count;
    if (static_cast<int>(m_Entries.size()) >= m_nAnnounced) return;
    // Stored before any SetCurSel below, since OnSelect looks the line up in m_Entries.
    m_Entries.push_back(entry);
    const int line = static_cast<int>(m_Entries.size()) - 1;
    char text[80];
    std::snprintf(text, sizeof(text), "%s", entry.title);
    const int length = TEncodeText(text, static_cast<int>(std::strlen(text)));
    m_Task.List().AddOneMessage(text, length);
    if (m_nSelectedTask == 0) {
        m_Task.List().SetCurSel(0);
    } else if (entry.id == m_nSelectedTask) {
        // Cleared so that OnSelect does not take the task for the one already shown; LoadList
        // emptied its texts and they must be fetched again.
        m_nSelectedTask = 0;
        m_nRemembered = 0;
        m_Task.List().SetCurSel(line);
    }
    if (static_cast<int>(m_Entries.size()) == m_nAnnounced) ForgetMissingTask();
}

void KUiTaskNote::OnSelect(WPARAM, LPARAM line) {
    if (line < 0 || line >= static_cast<LPARAM>(m_Entries.size())) return;
    const int id = m_Entries[static_cast<size_t>(line)].id;
    if (id == m_nSelectedTask) return;
    m_nSelectedTask = id;
    CoreAction::TaskPanel(App().Core(), 1, id);
}

void KUiTaskNote::ShowTaskText(int kind, const void* record) {
    KUiTaskNote* window = Existing();
    // Records that arrive while the window does not exist are dropped.
    if (!window || !record) return;
    const KTaskNoteEntry entry = ReadTaskNoteRecord(record);
    switch (kind) {
        case TASKNOTE_LIST_ENTRY: window->AddEntry(entry); break;
        case TASKNOTE_INTRO: ShowEncoded(window->m_TaskIntro, entry.text); break;
        case TASKNOTE_PROGRESS: ShowEncoded(window->m_TaskProgress, entry.text); break;
        default: break;
    }
}

int KUiTaskNote::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : KWndPageSet::WndProc(uMsg, uParam, nParam);
}

const KUiOperationTable KUiTaskNote::kOperations = {
    UiOpEntry<UIOP(KUiTaskNote, ShowTaskText)>(
     [](int kind, const void* record) {
         KUiTaskNote::ShowTaskText(kind, record);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiTaskNote)

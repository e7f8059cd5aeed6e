/*
 * Lets the player browse folders and pick a file name inside the game's own window, and keeps the
 * answer where it outlives that window. OpenWindow stores the request, sets the state to waiting
 * and lets Enter fill both lists; the handlers then move between folders or end in Answer.
 * UiShowFileDialog runs its own message loop until the state is no longer waiting. Each way of
 * closing must therefore leave the waiting state, which Hide and the destructor see to.
 */
#include "windows/dialogs/KUiFileDialog.h"

#include <algorithm>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/TextEncoding.h"
#include "platform/Window.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"

namespace {

// Kept outside the class because Answer closes the box with destroy set, and the result is read
// after that.
KUiFileDialog::State g_state = KUiFileDialog::State::Cancelled;
std::string g_path;

// Folds only A to Z; other bytes, such as those of accented letters in UTF-8, must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A file pattern of the filter ('*' any run, '?' one byte), without regard
// to case.  Backtracks to the last star only, so it is linear in practice.
bool Matches(const char* pattern, const char* name) {
    // star is the last '*' met and resume the place in the name where its run ends for now. With
    // "*.txt" and "a.b.txt" the run starts empty, grows to "a", fails at 'b' after the first dot,
    // then grows to "a.b", and the rest matches.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        // The '*' test keeps a literal '*' in the name from using up the pattern's star as an
        // ordinary letter.
        if (*pattern == '?' || (*pattern != '*' && Lower(*pattern) == Lower(*name))) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// The first filter's patterns ("*.*" and "*" take every file).
bool PassesFilter(const plat::FileDialogRequest& request, const std::string& name) {
    if (request.filters.empty()) return true;
    const std::string& list = request.filters[0].patterns;
    size_t start = 0;
    // After the last pattern, end is the list's size and start goes one past it, which ends the
    // loop. In "*.jpg; *.png" (12 bytes) start takes the values 0, 6 and 13.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string pattern = list.substr(start, end - start);
        // An item of spaces only finds npos, is erased whole and then skipped as empty.
        pattern.erase(0, pattern.find_first_not_of(' '));
        // "*.*" is taken as every file; given to Matches, it would leave out names without a dot,
        // such as "README".
        if (pattern == "*.*" || pattern == "*" || (!pattern.empty() && Matches(pattern.c_str(), name.c_str())))
            return true;
        start = end + 1;
    }
    return false;
}

std::string Join(const std::string& folder, const std::string& name) {
    // The slash test keeps the root from giving "//name".
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string Parent(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    // A first-level folder such as "/home" has its only slash at 0, so its parent is the root and
    // not an empty string.
    if (slash == std::string::npos || slash == 0) return "/";
    return folder.substr(0, slash);
}

// Cuts the converted name to 255 bytes, so the shown form can differ from the name on disk and
// must not be used as a path.
void Shown(const std::string& disk, char (&out)[256]) {
    const std::string text = plat::Utf8ToGame(disk, plat::CodePage::Tcvn3);
    const size_t n = std::min(text.size(), sizeof(out) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void ShowLines(KWndList3& list, const std::vector<KUiFileDialog::Line>& lines) {
    list.SetContent(lines.empty() ? nullptr : lines.data(), static_cast<int>(lines.size()),
                    sizeof(KUiFileDialog::Line), 0);
    // The old scroll place and selection belonged to the lines of the former folder.
    list.SetTopItem(0);
    list.ClearSelection();
}

}  // namespace

const KUiControlTable<KUiFileDialog> KUiFileDialog::kControls = {
    {"TxtTitle", UI_MEMBER(KUiFileDialog, m_Title), "KWndText256"},
    {"TxtFolder", UI_MEMBER(KUiFileDialog, m_Path), "KWndText256"},
    {"FolderList", UI_MEMBER(KUiFileDialog, m_FolderList), "KWndList3"},
    {"FolderScroll", UI_MEMBER(KUiFileDialog, m_FolderScroll), "KWndScrollBar"},
    {"FileList", UI_MEMBER(KUiFileDialog, m_FileList), "KWndList3"},
    {"FileScroll", UI_MEMBER(KUiFileDialog, m_FileScroll), "KWndScrollBar"},
    {"EdtName", UI_MEMBER(KUiFileDialog, m_Name), "KWndEdit256"},
    {"BtnOk", UI_MEMBER(KUiFileDialog, m_Ok), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiFileDialog, m_Cancel), "KWndButton"},
};
// Enter and Escape arrive in two ways: as window messages, in the entries without a control, and
// as keys handed up by the name field. Both ways lead to OnOk and OnCancel.
const KUiHandlerTable<KUiFileDialog> KUiFileDialog::kHandlers = {
    {UI_MEMBER(KUiFileDialog, m_FolderList), WND_NOTIFY_LIST_SELECT, &KUiFileDialog::OnFolderSelect},
    {UI_MEMBER(KUiFileDialog, m_FileList), WND_NOTIFY_LIST_SELECT, &KUiFileDialog::OnFileSelect},
    {UI_MEMBER(KUiFileDialog, m_FolderScroll), WND_NOTIFY_SCROLL, &KUiFileDialog::OnScroll},
    {UI_MEMBER(KUiFileDialog, m_FileScroll), WND_NOTIFY_SCROLL, &KUiFileDialog::OnScroll},
    {UI_MEMBER(KUiFileDialog, m_Ok), WND_NOTIFY_CLICK, &KUiFileDialog::OnOk},
    {UI_MEMBER(KUiFileDialog, m_Cancel), WND_NOTIFY_CLICK, &KUiFileDialog::OnCancel},
    {UI_MEMBER(KUiFileDialog, m_Name), WND_NOTIFY_EDIT_KEY, &KUiFileDialog::OnNameKey},
    {nullptr, WND_MSG_ENTER, &KUiFileDialog::OnOk},
    {nullptr, WND_MSG_ESCAPE, &KUiFileDialog::OnCancel},
};

int KUiFileDialog::OpenWith(const plat::FileDialogRequest* request) {
    return request && OpenWindow(*request) ? 1 : 0;
}

KUiFileDialog::State KUiFileDialog::LastState() { return g_state; }
const std::string& KUiFileDialog::LastPath() { return g_path; }

KUiFileDialog::~KUiFileDialog() {
    WndRoot_RemoveModal(this);
    // Without this, a box destroyed unanswered would keep the loop in UiShowFileDialog running.
    if (g_state == State::Waiting) g_state = State::Cancelled;
}

KUiFileDialog* KUiFileDialog::OpenWindow(const plat::FileDialogRequest& request) {
    // Must be asked before Create, after which the box exists either way; the scroll bars are tied
    // only to a newly made one.
    const bool made = Existing() == nullptr;
    KUiFileDialog* box = Create();
    if (!box) return nullptr;
    if (made) {
        box->m_FolderList.SetScrollBar(&box->m_FolderScroll);
        box->m_FileList.SetScrollBar(&box->m_FileScroll);
    }
    g_state = State::Waiting;
    g_path.clear();
    box->m_Request = request;
    box->m_Title.SetText(plat::Utf8ToGame(request.title, plat::CodePage::Tcvn3).c_str());
    char name[256];
    Shown(request.fileName, name);
    box->m_Name.SetText(name);
    std::string folder = request.folder;
    // Join and Parent work on the text of an absolute path, so a relative or missing folder is
    // replaced by the working folder.
    if (folder.empty() || folder[0] != '/' || !plat::IsFolder(folder)) folder = plat::WorkingFolder();
    box->Enter(folder.empty() ? "/" : folder);
    box->BringToTop();
    box->Show();
    WndRoot_SetFocus(&box->m_Name, 0);
    WndRoot_SetModal(box);
    return box;
}

void KUiFileDialog::Hide() {
    if (WndRoot_GetFocus() == &m_Name) WndRoot_SetFocus(nullptr, 0);
    WndRoot_RemoveModal(this);
    // Closed without an answer: cancelled.
    if (g_state == State::Waiting) g_state = State::Cancelled;
    KWndImage::Hide();
}

void KUiFileDialog::Enter(const std::string& folder) {
    // A trailing slash would make Parent("/home/a/") give "/home/a", the same folder again; only
    // the root keeps its slash.
    m_Folder = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    m_FolderNames.clear();
    m_FileNames.clear();
    for (const std::string& name : plat::ListFolder(m_Folder)) {
        // Hidden entries stay hidden, as in the desktop's dialogs.
        if (name.empty() || name[0] == '.') continue;
        const std::string full = Join(m_Folder, name);
        if (plat::IsFolder(full)) m_FolderNames.push_back(name);
        else if (plat::IsFileNotFolder(full) && PassesFilter(m_Request, name)) m_FileNames.push_back(name);
    }
    std::sort(m_FolderNames.begin(), m_FolderNames.end());
    std::sort(m_FileNames.begin(), m_FileNames.end());
    // Put in after sorting so that it stays the first line; the root has no parent and gets none.
    if (m_Folder != "/") m_FolderNames.insert(m_FolderNames.begin(), "..");
    // Lines and names run in parallel: index i in one is index i in the other. The select handlers
    // and NameOnDisk rely on this, so both must be rebuilt together.
    m_FolderLines.assign(m_FolderNames.size(), Line{});
    for (size_t i = 0; i < m_FolderNames.size(); ++i) Shown(m_FolderNames[i], m_FolderLines[i].shown);
    m_FileLines.assign(m_FileNames.size(), Line{});
    for (size_t i = 0; i < m_FileNames.size(); ++i) Shown(m_FileNames[i], m_FileLines[i].shown);
    ShowLines(m_FolderList, m_FolderLines);
    ShowLines(m_FileList, m_FileLines);
    char shown[256];
    Shown(m_Folder, shown);
    m_Path.SetText(shown);
}

void KUiFileDialog::OnFolderSelect(WPARAM, LPARAM index) {
    if (index < 0 || static_cast<size_t>(index) >= m_FolderNames.size()) return;
    const std::string& name = m_FolderNames[static_cast<size_t>(index)];
    // Parent and Join return new strings, so Enter may clear m_FolderNames although name refers
    // into it.
    Enter(name == ".." ? Parent(m_Folder) : Join(m_Folder, name));
}

void KUiFileDialog::OnFileSelect(WPARAM, LPARAM index) {
    if (index < 0 || static_cast<size_t>(index) >= m_FileLines.size()) return;
    m_Name.SetText(m_FileLines[static_cast<size_t>(index)].shown);
}

void KUiFileDialog::OnScroll(WPARAM sender, LPARAM top) {
    KWndList3& list = sender == WndToParam(&m_FolderScroll) ? m_FolderList : m_FileList;
    list.SetTopItem(static_cast<int>(top));
}

std::string KUiFileDialog::NameOnDisk() const {
    char text[256] = {};
    // A negative result counts as an empty field, and the length is held to 255 to stay inside the
    // buffer.
    const int length = std::max(m_Name.GetText(text, sizeof text, true), 0);
    const std::string typed(text, static_cast<size_t>(std::min(length, static_cast<int>(sizeof text) - 1)));
    // Shown names are compared first because converting back may not restore the disk name, for
    // instance when it was cut. Files go before folders, and the first equal line wins.
    for (size_t i = 0; i < m_FileLines.size(); ++i)
        if (typed == m_FileLines[i].shown) return m_FileNames[i];
    for (size_t i = 0; i < m_FolderLines.size(); ++i)
        if (typed == m_FolderLines[i].shown) return m_FolderNames[i];
    return plat::GameToUtf8(typed, plat::CodePage::Tcvn3);
}

void KUiFileDialog::OnOk() {
    const std::string name = NameOnDisk();
    // Refusing '/' keeps the answer inside the folder on view; the dialog just stays open.
    if (name.empty() || name == "." || name.find('/') != std::string::npos) return;
    if (name == "..") {
        Enter(Parent(m_Folder));
        m_Name.SetText("");
        return;
    }
    const std::string full = Join(m_Folder, name);
    if (plat::IsFolder(full)) {
        Enter(full);
        // An emptied field makes another OK do nothing, instead of looking for the old name in the
        // new folder.
        m_Name.SetText("");
        return;
    }
    // An open dialog answers only with a file that is there.
    if (!m_Request.save && !plat::IsFileNotFolder(full)) return;
    // A path that is too long gives no answer, and the player can choose again.
    if (full.size() > plat::kFileDialogPathMax) return;
    Answer(State::Chosen, full);
}

void KUiFileDialog::OnCancel() { Answer(State::Cancelled, ""); }

// The name field holds the keyboard and hands up the keys it does not use.
void KUiFileDialog::OnNameKey(WPARAM, LPARAM key) {
    if (key == VK_RETURN) OnOk();
    else if (key == VK_ESCAPE) OnCancel();
}

void KUiFileDialog::Answer(State state, const std::string& path) {
    // Set before closing, since Hide and the destructor turn a state still waiting into cancelled.
    // The box may be gone after CloseWindow, so callers make Answer their last step.
    g_state = state;
    g_path = path;
    CloseWindow(true);
}

UI_DEFINE_WINDOW(KUiFileDialog)

plat::FileDialogAnswer UiShowFileDialog(const plat::FileDialogRequest& request, std::string* path) {
    // Cleared first, so path is empty unless the result is Chosen.
    if (path) path->clear();
    if (!KUiFileDialog::OpenWindow(request)) return plat::FileDialogAnswer::NoDialog;
    plat::Window* window = plat::MainWindow();
    while (KUiFileDialog::LastState() == KUiFileDialog::State::Waiting) {
        plat::WindowMessage message;
        // With no main window no input could ever answer the box, so it is closed, which ends the
        // loop as cancelled.
        if (!window) {
            KUiFileDialog::CloseWindow(true);
        } else if (window->PeekMessage(message)) {
            if (message.message == WM_QUIT) {
                // The quit message goes back into the queue, so the box must close now; otherwise
                // this loop would fetch the same message again.
                window->PostMessage(WM_QUIT);  // for the game's own loop
                KUiFileDialog::CloseWindow(true);
            } else if (message.message == WM_CLOSE) {
                KUiFileDialog::CloseWindow(true);  // closing answers the dialog first
            } else {
                UiProcessInput(message.message, message.wParam, message.lParam);
            }
        } else {
            // A frame runs only once the queue is empty, so waiting input is handled before
            // painting.
            UiUpdateCurrentTime();
            WndRoot_FrameWalk();
            UiPaint(0);
            window->WaitMessage(15);
        }
    }
    WndRoot_FrameWalk();
    if (KUiFileDialog::LastState() != KUiFileDialog::State::Chosen) return plat::FileDialogAnswer::Cancelled;
    if (path) *path = KUiFileDialog::LastPath();
    return plat::FileDialogAnswer::Chosen;
}

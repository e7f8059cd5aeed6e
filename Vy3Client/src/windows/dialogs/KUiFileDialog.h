// The game's own open and save file dialog, shown when the desktop offers
// none: the folder it looks at, its sub-folders (with ".." to go up), the
// files that match the first filter, and a name field.  A click on a folder
// enters it, a click on a file takes its name; OK answers with the folder and
// the name (an open dialog only with a file that exists; a name of a folder
// enters it), Cancel, Escape or closing answers "cancelled".  Names on disk
// are shown in the game's letters; the name chosen is the one on disk.
#pragma once

#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndList3.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"

class KUiFileDialog : public KWndImage, public KUiSingleton<KUiFileDialog> {
public:
    UI_WINDOW_MEMBERS(KUiFileDialog, "FileDialog.ini", 2);

    enum class State { Waiting, Chosen, Cancelled };

    // Opens the dialog for a request (the box is modal until answered).
    static KUiFileDialog* OpenWindow(const plat::FileDialogRequest& request);
    // The registry's open: (request record, unused); nothing without one.
    static int OpenWith(const plat::FileDialogRequest* request);
    // The answer of the dialog opened last: waiting while it shows, then
    // chosen (with the path) or cancelled.
    static State LastState();
    static const std::string& LastPath();

    ~KUiFileDialog() override;
    void UpdateData() override {}
    void Hide() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override {
        return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : KWndImage::WndProc(uMsg, uParam, nParam);
    }

    const std::string& Folder() const { return m_Folder; }
    // The folders and files listed, as on disk.
    const std::vector<std::string>& FolderNames() const { return m_FolderNames; }
    const std::vector<std::string>& FileNames() const { return m_FileNames; }

    // One list line: the name in the game's letters.
    struct Line {
        char shown[256];
    };

    KWndText256 m_Title;
    KWndText256 m_Path;
    KWndList3 m_FolderList;
    KWndScrollBar m_FolderScroll;
    KWndList3 m_FileList;
    KWndScrollBar m_FileScroll;
    KWndEdit256 m_Name;
    KWndButton m_Ok;
    KWndButton m_Cancel;

private:
    void Enter(const std::string& folder);
    void OnFolderSelect(WPARAM, LPARAM index);
    void OnFileSelect(WPARAM, LPARAM index);
    void OnScroll(WPARAM sender, LPARAM top);
    void OnOk();
    void OnCancel();
    void OnNameKey(WPARAM, LPARAM key);
    void Answer(State state, const std::string& path);
    // The name in the field as on disk: a listed name as it is, else the
    // field's letters in UTF-8.
    std::string NameOnDisk() const;

    plat::FileDialogRequest m_Request;
    std::string m_Folder;
    std::vector<std::string> m_FolderNames, m_FileNames;
    std::vector<Line> m_FolderLines, m_FileLines;
};

// Shows the game's dialog for a request and runs the window's messages and
// paint until it is answered (the game waits meanwhile, as for the desktop's
// dialog).  The fallback of KFileDialog.
plat::FileDialogAnswer UiShowFileDialog(const plat::FileDialogRequest& request, std::string* path);

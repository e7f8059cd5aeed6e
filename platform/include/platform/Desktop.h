// Small desktop services: keeping one folder's files in step with another,
// opening a web page in the desktop's browser and finding the user's desktop
// folder.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Copies every regular file of the folder `from` into the folder `to` when
// `to` has no file of that name (names compared without regard to case) or
// one whose modification time differs; the copy takes the source's time and
// is writable.  Only the two folders themselves are touched: sub-folders are
// not entered and symbolic links are neither read nor written through (a link
// in `to` is replaced by the file).  Failures are skipped.  Returns the number
// of files copied.
int UpdateFolderFiles(const std::string& from, const std::string& to);

// Deletes every entry of `folder` that is not a folder and has no namesake in
// `reference` (names compared without regard to case).  A symbolic link is
// removed itself, never what it points to.  Returns the number deleted.
int DeleteFilesMissingFrom(const std::string& folder, const std::string& reference);

enum class OpenUrlResult {
    Started,   // the desktop's URL opener was started
    Refused,   // not an http or https address, or holds control characters
    NoOpener,  // no URL opener found
};

// Opens an http or https address with the desktop's URL opener (xdg-open
// found on PATH), started directly with the address as its one argument and
// never through a shell.  The null backend records the address instead.
OpenUrlResult OpenUrl(const std::string& url);

// The desktop's open and save file dialogs.
struct FileDialogFilter {
    std::string name;      // shown to the user
    std::string patterns;  // "*.txt;*.log"
};
struct FileDialogRequest {
    bool save = false;
    std::string title;     // UTF-8
    std::string folder;    // where the dialog opens (empty: the working folder)
    std::string fileName;  // the name it suggests
    std::vector<FileDialogFilter> filters;
};
enum class FileDialogAnswer {
    Chosen,     // *path holds the absolute path chosen
    Cancelled,  // cancelled, or the dialog's answer was not a usable path
    NoDialog,   // the desktop offers no dialog (or it could not run)
};
// Shows the desktop's own dialog (zenity or kdialog found on PATH, started
// directly with its arguments, never through a shell) and waits for the
// user's answer.  The answer read back is one absolute path without control
// characters, of at most kFileDialogPathMax bytes.  The null backend answers
// Cancelled and records the request.
constexpr size_t kFileDialogPathMax = 4095;
FileDialogAnswer ShowDesktopFileDialog(const FileDialogRequest& request, std::string* path);

// The user's desktop folder: XDG_DESKTOP_DIR when set, else Desktop in the
// home folder (HOME); empty when neither is known.  No trailing separator is
// added.
std::string UserDesktopFolder();

namespace null {
// Addresses the null backend was asked to open since the last call.
std::vector<std::string> TakeOpenedUrls();
// File dialogs the null backend was asked to show since the last call.
std::vector<FileDialogRequest> TakeFileDialogs();
}  // namespace null

}  // namespace plat

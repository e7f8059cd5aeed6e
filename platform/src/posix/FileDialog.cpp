// The desktop's open and save file dialogs: a dialog program found on PATH,
// started with its argument vector, its answer read back from its output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/Backend.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "posix/ProgramPath.h"
#include "posix/SessionBus.h"


namespace plat {

namespace {
std::mutex g_dialogLock;
std::vector<FileDialogRequest> g_dialogs;  // under g_dialogLock

// What one run of a dialog program wrote to its standard output, kept up to
// this size (a longer answer is no path).
constexpr size_t kDialogOutputMax = 64 * 1024;

// Starts a program with its argument vector (standard input and error on
// /dev/null) and reads its standard output until it ends.  False when it
// could not start; *exitCode is -1 when it did not exit normally.
bool RunForOutput(const std::string& program, const std::vector<std::string>& args, std::string* out,
                  bool* overflow, int* exitCode) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    detail::ChildEnvironment env;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.Get());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Read to the end so the program never blocks on a full pipe.
        if (out->size() + static_cast<size_t>(n) > kDialogOutputMax) *overflow = true;
        else out->append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

std::string WithoutBars(std::string text) {
    for (char& c : text)
        if (c == '|' || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string SpacedPatterns(std::string patterns) {
    for (char& c : patterns)
        if (c == ';') c = ' ';
    return WithoutBars(patterns);
}

// Where the dialog opens: the folder and the suggested name, as one path
// that cannot be taken for an option.
std::string StartPath(const FileDialogRequest& r) {
    std::string folder = r.folder.empty() ? WorkingFolder() : r.folder;
    if (folder.empty()) folder = ".";
    if (folder[0] != '/') folder = "./" + folder;
    if (folder.back() != '/') folder += '/';
    return folder + r.fileName;
}

std::vector<std::string> ZenityArgs(const FileDialogRequest& r) {
    std::vector<std::string> a = {"zenity", "--file-selection", "--title=" + r.title};
    if (r.save) a.push_back("--save");
    a.push_back("--filename=" + StartPath(r));
    for (const FileDialogFilter& f : r.filters) a.push_back("--file-filter=" + WithoutBars(f.name) + " | " + SpacedPatterns(f.patterns));
    return a;
}

std::vector<std::string> KdialogArgs(const FileDialogRequest& r) {
    std::string filter;
    for (const FileDialogFilter& f : r.filters) {
        if (!filter.empty()) filter += '\n';
        filter += SpacedPatterns(f.patterns) + "|" + WithoutBars(f.name);
    }
    std::vector<std::string> a = {"kdialog", "--title", r.title, r.save ? "--getsavefilename" : "--getopenfilename",
                                  StartPath(r)};
    if (!filter.empty()) a.push_back(filter);
    return a;
}
}  // namespace

FileDialogAnswer ShowDesktopFileDialog(const FileDialogRequest& request, std::string* path) {
    if (path) path->clear();
    if (CurrentBackend() == Backend::Null) {
        std::lock_guard<std::mutex> g(g_dialogLock);
        g_dialogs.push_back(request);
        return FileDialogAnswer::Cancelled;
    }
    std::string program = detail::FindOnPath("zenity");
    std::vector<std::string> args;
    if (!program.empty()) {
        args = ZenityArgs(request);
    } else if (!(program = detail::FindOnPath("kdialog")).empty()) {
        args = KdialogArgs(request);
    } else {
        return FileDialogAnswer::NoDialog;
    }
    std::string out;
    bool overflow = false;
    int exitCode = -1;
    if (!RunForOutput(program, args, &out, &overflow, &exitCode)) return FileDialogAnswer::NoDialog;
    // Both programs end with 1 when the user cancels; anything else but 0
    // means the dialog could not be shown.
    if (exitCode == 1) return FileDialogAnswer::Cancelled;
    if (exitCode != 0) return FileDialogAnswer::NoDialog;
    if (overflow) return FileDialogAnswer::Cancelled;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    if (out.empty() || out[0] != '/' || out.size() > kFileDialogPathMax) return FileDialogAnswer::Cancelled;
    for (unsigned char c : out)
        if (c < 0x20 || c == 0x7F) return FileDialogAnswer::Cancelled;
    if (path) *path = out;
    return FileDialogAnswer::Chosen;
}

namespace null {
std::vector<FileDialogRequest> TakeFileDialogs() {
    std::lock_guard<std::mutex> g(g_dialogLock);
    std::vector<FileDialogRequest> out;
    out.swap(g_dialogs);
    return out;
}
}  // namespace null

}  // namespace plat

/*
 * Runs an open or save dialog and keeps its texts in fixed buffers inside the object. The setters
 * fill the buffers, Run turns them into a request for the desktop's dialog, and a chosen path is
 * split back into them. A record of pointers refers to those same buffers, so it has to be aimed
 * anew whenever an object is built or copied.
 */
#include "engine/KFileDialog.h"

#include <cstring>

#include "engine/KFilePath.h"
#include "platform/TextEncoding.h"

namespace {
template <size_t N>
void CopyText(char (&to)[N], const char* text) {
    if (!text) text = "";
    std::strncpy(to, text, N - 1);
    // strncpy adds no terminator when the text fills the room.
    to[N - 1] = 0;
}

KFileDialog::Fallback g_fallback = nullptr;

std::string Slashed(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}
}  // namespace

void KFileDialog::SetFallback(Fallback fallback) { g_fallback = fallback; }

KFileDialog::KFileDialog()
    : m_Record{}, m_szFileName{}, m_szPath{}, m_szFileTitle{}, m_szTitle{}, m_szFilter{}, m_szDefExt{} {
    PointRecord();
}

KFileDialog::KFileDialog(const KFileDialog& other) { *this = other; }

KFileDialog& KFileDialog::operator=(const KFileDialog& other) {
    if (this == &other) return *this;
    m_Record = other.m_Record;
    std::memcpy(m_szFileName, other.m_szFileName, sizeof(m_szFileName));
    std::memcpy(m_szPath, other.m_szPath, sizeof(m_szPath));
    std::memcpy(m_szFileTitle, other.m_szFileTitle, sizeof(m_szFileTitle));
    std::memcpy(m_szTitle, other.m_szTitle, sizeof(m_szTitle));
    std::memcpy(m_szFilter, other.m_szFilter, sizeof(m_szFilter));
    std::memcpy(m_szDefExt, other.m_szDefExt, sizeof(m_szDefExt));
    // The copied record still points into the other object's buffers.
    PointRecord();
    return *this;
}

void KFileDialog::PointRecord() {
    m_Record.file = m_szFileName;
    m_Record.fileRoom = sizeof(m_szFileName);
    m_Record.fileTitle = m_szFileTitle;
    m_Record.fileTitleRoom = sizeof(m_szFileTitle);
    m_Record.initialFolder = m_szPath;
    m_Record.title = m_szTitle;
    m_Record.filter = m_szFilter;
    m_Record.defExt = m_szDefExt;
}

int KFileDialog::Open() { return Run(false); }
int KFileDialog::Save() { return Run(true); }

int KFileDialog::Run(bool save) {
    plat::FileDialogRequest request;
    request.save = save;
    request.title = plat::GameToUtf8(m_szTitle, plat::CodePage::Tcvn3);
    request.folder = Slashed(m_szPath);
    const std::string name = Slashed(m_szFileName);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    request.fileName = name.substr(name.rfind('/') + 1);
    // The filter list: name and patterns, pair after pair, up to an empty text.
    const char* end = m_szFilter + sizeof(m_szFilter);
    for (const char* p = m_szFilter; p < end && *p;) {
        const char* patterns = p + strnlen(p, static_cast<size_t>(end - p)) + 1;
        // A name without patterns ends the list.
        if (patterns >= end || !*patterns) break;
        request.filters.push_back({plat::GameToUtf8(p, plat::CodePage::Tcvn3), patterns});
        p = patterns + strnlen(patterns, static_cast<size_t>(end - patterns)) + 1;
    }
    std::string path;
    plat::FileDialogAnswer answer = plat::ShowDesktopFileDialog(request, &path);
    // The fallback is asked only if no dialog could be shown, not after the user cancelled.
    if (answer == plat::FileDialogAnswer::NoDialog && g_fallback) answer = g_fallback(request, &path);
    if (answer != plat::FileDialogAnswer::Chosen || path.empty()) return 0;
    const size_t slash = path.rfind('/');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    if (title.empty()) return 0;
    // Only a saved name without a dot gets the default extension: "map" with "dat" becomes
    // "map.dat", "v1.2" stays. Appending at the end leaves the slash position valid.
    if (save && m_szDefExt[0] && title.find('.') == std::string::npos) {
        path += std::string(".") + m_szDefExt;
        title += std::string(".") + m_szDefExt;
    }
    // The folder: the path before the file's name, without the separator.
    std::string folder = slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
    // All three lengths are checked before the first copy, so a refused answer leaves the old
    // texts whole. Equality is refused too, as the terminator needs a byte.
    if (path.size() >= sizeof(m_szFileName) || folder.size() >= sizeof(m_szPath) || title.size() >= sizeof(m_szFileTitle))
        return 0;
    CopyText(m_szFileName, path.c_str());
    CopyText(m_szPath, folder.c_str());
    CopyText(m_szFileTitle, title.c_str());
    return 1;
}

void KFileDialog::SetFileName(const char* text) { CopyText(m_szFileName, text); }
void KFileDialog::SetFileTitle(const char* text) { CopyText(m_szFileTitle, text); }
void KFileDialog::SetTitle(const char* text) { CopyText(m_szTitle, text); }
void KFileDialog::SetDefExt(const char* text) { CopyText(m_szDefExt, text); }

void KFileDialog::SetFilePath(const char* text) {
    // A leading backslash sends the path through the engine's own path functions; if no full path
    // results, the folder is left empty.
    if (text && text[0] == '\\') {
        g_SetFilePath(text);
        if (!g_GetFullPath(m_szPath, sizeof(m_szPath), text)) m_szPath[0] = 0;
        return;
    }
    CopyText(m_szPath, text);
}

void KFileDialog::SetFilter(const char* text) {
    if (!text) text = "";
    // Room for the text, its terminator and the list's second zero byte.
    size_t n = std::strlen(text);
    if (n > sizeof(m_szFilter) - 2) n = sizeof(m_szFilter) - 2;
    // Bars become the zero bytes that Run splits at: "Text|*.txt" is stored as two texts followed
    // by an empty one.
    for (size_t i = 0; i < n; ++i) m_szFilter[i] = text[i] == '|' ? '\0' : text[i];
    m_szFilter[n] = 0;
    m_szFilter[n + 1] = 0;
}

// OFN_EXPLORER is set whatever the caller passes.
void KFileDialog::SetFlags(uint32_t flags) { m_Record.flags = flags | OFN_EXPLORER; }

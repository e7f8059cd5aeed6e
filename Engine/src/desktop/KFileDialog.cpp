#include "engine/KFileDialog.h"

#include <cstring>

#include "engine/KFilePath.h"

namespace {
template <size_t N>
void CopyText(char (&to)[N], const char* text) {
    if (!text) text = "";
    std::strncpy(to, text, N - 1);
    to[N - 1] = 0;
}
}  // namespace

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

int KFileDialog::Open() { return 0; }
int KFileDialog::Save() { return 0; }

void KFileDialog::SetFileName(const char* text) { CopyText(m_szFileName, text); }
void KFileDialog::SetFileTitle(const char* text) { CopyText(m_szFileTitle, text); }
void KFileDialog::SetTitle(const char* text) { CopyText(m_szTitle, text); }
void KFileDialog::SetDefExt(const char* text) { CopyText(m_szDefExt, text); }

void KFileDialog::SetFilePath(const char* text) {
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
    for (size_t i = 0; i < n; ++i) m_szFilter[i] = text[i] == '|' ? '\0' : text[i];
    m_szFilter[n] = 0;
    m_szFilter[n + 1] = 0;
}

void KFileDialog::SetFlags(uint32_t flags) { m_Record.flags = flags | OFN_EXPLORER; }

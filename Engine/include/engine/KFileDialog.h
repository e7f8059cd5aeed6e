// The open and save file dialogs: the desktop's own dialog where it offers
// one, else the game's own (the fallback the program sets).  On a choice the
// file name buffer holds the chosen path, the file title its last part and
// the folder buffer its folder; a save dialog adds the default extension to a
// name without one.  A path that does not fit the buffers is no choice.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Desktop.h"

class KFileDialog {
public:
    KFileDialog();
    // Copies keep their own buffers: the record points into the copy.
    KFileDialog(const KFileDialog& other);
    KFileDialog& operator=(const KFileDialog& other);

    // 1 when a file was chosen, 0 when cancelled or failed.
    int Open();
    int Save();

    // The dialog shown when the desktop has none (null: none, cancelled).
    using Fallback = plat::FileDialogAnswer (*)(const plat::FileDialogRequest& request, std::string* path);
    static void SetFallback(Fallback fallback);
    void SetFileName(const char* text);
    void SetFileTitle(const char* text);
    void SetTitle(const char* text);
    void SetDefExt(const char* text);
    // A path beginning with a backslash also becomes the engine's file path,
    // and its full path goes into the folder buffer.
    void SetFilePath(const char* text);
    // "|" separates the texts of the filter list, which ends with two zero
    // bytes.
    void SetFilter(const char* text);
    void SetFlags(uint32_t flags);
    const char* GetFileName() const { return m_szFileName; }
    const char* GetFilePath() const { return m_szPath; }
    const char* GetFileTitleA() const { return m_szFileTitle; }
    const char* GetFilter() const { return m_szFilter; }
    uint32_t GetFlags() const { return m_Record.flags; }

    static constexpr uint32_t OFN_EXPLORER = 0x80000;

private:
    // The dialog record: what the dialog would be shown with.
    struct Record {
        uint32_t flags;
        char* file;
        uint32_t fileRoom;
        char* fileTitle;
        uint32_t fileTitleRoom;
        const char* initialFolder;
        const char* title;
        const char* filter;
        const char* defExt;
    };
    void PointRecord();
    int Run(bool save);

    Record m_Record;
    char m_szFileName[4096];
    char m_szPath[260];
    char m_szFileTitle[256];
    char m_szTitle[80];
    char m_szFilter[80];
    char m_szDefExt[80];
};

/*
 * Opens, creates, tests and saves files by engine name, over both the disk and the packages.
 * Opening tries the disk first and turns to a package only for reading, so a loose file overrides
 * a packed one. Saving makes the folders, replaces the file whole, then reports to the log and to
 * the one registered observer.
 */
#include <atomic>
#include <string>

#include "../pak/KPakBridge.h"
#include "KFilePathInternal.h"
#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "engine/KObjectPool.h"
#include "platform/FileSystem.h"

IFile* g_OpenFile(const char* name, int diskOnly, int forWriting) {
    if (!name || !name[0]) return nullptr;
    KAloneFile* f = kfile::g_aloneFilePool.Take();
    if (f->Open(name, forWriting)) return f;
    // Each object taken from the pool must go back when the open fails, or it is lost to later
    // calls.
    f->Release();
    if (diskOnly || forWriting) return nullptr;
    return kpak::OpenElement(name);
}

IFile* g_CreateFile(const char* name) {
    KAloneFile* f = kfile::g_aloneFilePool.Take();
    if (f->Create(name)) return f;
    f->Release();
    if (name) g_DebugLog("ERROR: failed to create file[%s]!", name);
    return nullptr;
}

static int DiskFileExists(const char* name) {
    return kfile::NativeFileExists(kfile::NativePath(kfile::FullPath(name))) ? 1 : 0;
}

int g_IsFileExist(const char* name) {
    if (!name || !name[0]) return 0;
    if (DiskFileExists(name)) return 1;
    return kpak::ElementExists(name) ? 1 : 0;
}

// Gives the same answer as g_IsFileExist but asks the packages first, which spares the disk
// look-up for packed names.
int g_FileExists(const char* name) {
    if (!name || !name[0]) return 0;
    if (kpak::HasPackages() && kpak::ElementExists(name)) return 1;
    return DiskFileExists(name);
}

namespace {
std::atomic<KFileSaveObserver> g_saveObserver{nullptr};

const char* StepWord(plat::WriteStep step) {
    switch (step) {
        case plat::WriteStep::Create: return "create";
        case plat::WriteStep::Write: return "write";
        case plat::WriteStep::Sync: return "sync";
        case plat::WriteStep::Close: return "close";
        case plat::WriteStep::Rename: return "rename";
        case plat::WriteStep::None: break;
    }
    return "save";
}
}  // namespace

void g_SetFileSaveObserver(KFileSaveObserver observer) { g_saveObserver.store(observer); }

// An empty reason is the mark of success: the log, the observer's flag and the return value all
// follow from it, so every failing branch must fill it. A failed step gives its word and the
// system's text, as in "rename: " plus the error.
int g_SaveWholeFile(const char* name, const void* data, size_t size, int privateFile) {
    std::string reason;
    int cause = SAVE_CAUSE_NONE;
    if (!kfile::MakeFoldersFor(name)) {
        reason = "the name is empty or leaves the game folder";
        cause = SAVE_CAUSE_OTHER;
    } else {
        const plat::WriteResult r =
            plat::ReplaceFileWhole(kfile::NativePath(kfile::FullPath(name)), data, size, privateFile != 0);
        if (!r) {
            reason = std::string(StepWord(r.failed)) + ": " + plat::SystemErrorText(r.error);
            switch (plat::TroubleOfWriteError(r.error)) {
                case plat::WriteTrouble::NoRoom: cause = SAVE_CAUSE_NO_ROOM; break;
                case plat::WriteTrouble::NoRight: cause = SAVE_CAUSE_NO_RIGHT; break;
                case plat::WriteTrouble::Other: cause = SAVE_CAUSE_OTHER; break;
            }
        }
    }
    if (!reason.empty()) g_DebugLog("ERROR: could not save %s (%s)", name ? name : "", reason.c_str());
    // The pointer is read once, so clearing the observer on another thread cannot fall between the
    // test and the call. The texts passed last only for the call.
    if (KFileSaveObserver observer = g_saveObserver.load())
        observer(name ? name : "", reason.empty() ? 1 : 0, reason.c_str(), cause);
    return reason.empty() ? 1 : 0;
}

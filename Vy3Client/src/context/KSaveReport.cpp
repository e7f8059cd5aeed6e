#include "context/KSaveReport.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "context/KScreenShot.h"
#include "context/KUiHooks.h"
#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "engine/KIniFile.h"
#include "platform/CRuntime.h"
#include "platform/TextEncoding.h"

namespace {

// The kinds of files the player keeps, by their file name; the text's key in
// [InfoString] and the words used when the folder has none.  "%s" in a text
// stands for the file's name.
struct SaveKind {
    const char* file;  // null: matched otherwise (captures, any other file)
    const char* key;
    const char* builtIn;  // UTF-8
};
constexpr SaveKind kKinds[] = {
    {"uiconfig.ini", "SaveFailUi", "Kh\u00f4ng l\u01b0u \u0111\u01b0\u1ee3c thi\u1ebft l\u1eadp giao di\u1ec7n"},
    {"uicommon.ini", "SaveFailUi", "Kh\u00f4ng l\u01b0u \u0111\u01b0\u1ee3c thi\u1ebft l\u1eadp giao di\u1ec7n"},
    {"autoaicfg.ini", "SaveFailAutoPlay",
     "Kh\u00f4ng l\u01b0u \u0111\u01b0\u1ee3c thi\u1ebft l\u1eadp t\u1ef1 \u0111\u1ed9ng"},
    {"guildtemp.dat", "SaveFailGuild",
     "Kh\u00f4ng l\u01b0u \u0111\u01b0\u1ee3c danh s\u00e1ch th\u00e0nh vi\u00ean bang h\u1ed9i"},
    {"config.ini", "SaveFailConfig", "Kh\u00f4ng l\u01b0u \u0111\u01b0\u1ee3c thi\u1ebft l\u1eadp tr\u00f2 ch\u01a1i"},
};
constexpr SaveKind kCapture = {nullptr, "SaveFailCapture",
                               "Kh\u00f4ng l\u01b0u \u0111\u01b0\u1ee3c \u1ea3nh ch\u1ee5p m\u00e0n h\u00ecnh"};
constexpr SaveKind kOther = {nullptr, "SaveFailFile", "Kh\u00f4ng l\u01b0u \u0111\u01b0\u1ee3c t\u1ec7p %s"};

// What follows the kind's text: why, by the save's cause (KSaveCause).
struct SaveCause {
    const char* key;
    const char* builtIn;  // UTF-8
};
constexpr SaveCause kCauses[] = {
    {"SaveFailNoRoom", "(\u0111\u0129a \u0111\u1ea7y)"},
    {"SaveFailNoRight", "(kh\u00f4ng c\u00f3 quy\u1ec1n ghi)"},
    {"SaveFailOther", "(l\u1ed7i khi ghi t\u1ec7p)"},
};

const SaveCause& CauseOf(int cause) {
    switch (cause) {
        case SAVE_CAUSE_NO_ROOM: return kCauses[0];
        case SAVE_CAUSE_NO_RIGHT: return kCauses[1];
        default: return kCauses[2];
    }
}

// A text of the folder's [InfoString], or the built-in words in TCVN3.
std::string InfoText(const char* key, const char* builtIn) {
    char text[128] = {};
    if (IIniFile* ini = UiHooks().GetSettingIni()) ini->GetString("InfoString", key, "", text, sizeof(text));
    return text[0] ? std::string(text) : plat::Utf8ToGame(builtIn, plat::CodePage::Tcvn3);
}

// The kinds told and not saved since.
std::set<std::string> g_told;
int g_batchDepth = 0;
std::vector<std::string> g_batched;

const char* BaseName(const char* name) {
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

const SaveKind& KindOf(const char* name) {
    const char* base = BaseName(name);
    for (const SaveKind& kind : kKinds)
        if (plat::CompareNoCase(base, kind.file) == 0) return kind;
    const char* captures = GetScreenShotPath();
    if (captures[0] && std::strncmp(name, captures, std::strlen(captures)) == 0) return kCapture;
    return kOther;
}

// The engine's box: the game's own while the interface runs (the loop goes
// on behind it), the system's once the windows are gone.  None when the
// program ends on a termination request: nobody may be there to answer, and
// the error stream has the lines.
bool g_endingUnasked = false;
void ShowBox(const std::string& text) {
    if (g_endingUnasked) return;
    g_ShowMessageBox("Info", text.c_str());
}

void OnEngineSave(const char* name, int saved, const char* reason, int cause) {
    SaveReport_FileSaved(name, saved, reason, cause);
}

}  // namespace

void SaveReport_EndingUnasked() { g_endingUnasked = true; }

void SaveReport_Install(bool on) { g_SetFileSaveObserver(on ? &OnEngineSave : nullptr); }

std::string SaveReport_TextFor(const char* name, int cause) {
    const SaveKind& kind = KindOf(name ? name : "");
    std::string text = InfoText(kind.key, kind.builtIn);
    // The name goes in as it stands: the text is never a format.
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, BaseName(name ? name : ""));
    const SaveCause& why = CauseOf(cause);
    if (const std::string said = InfoText(why.key, why.builtIn); !said.empty()) text += " " + said;
    return text;
}

void SaveReport_FileSaved(const char* name, int saved, const char* reason, int cause) {
    if (!name) return;
    const std::string key = KindOf(name).key;
    if (saved) {
        g_told.erase(key);
        return;
    }
    if (!g_told.insert(key).second) return;
    std::fprintf(stderr, "Could not save %s: %s\n", name, reason && reason[0] ? reason : "failed");
    const std::string text = SaveReport_TextFor(name, cause);
    if (g_batchDepth > 0) {
        g_batched.push_back(text);
        return;
    }
    if (!UiHooks().AddSystemMessage(text.c_str())) ShowBox(text);
}

KSaveReportBatch::KSaveReportBatch() { ++g_batchDepth; }

KSaveReportBatch::~KSaveReportBatch() {
    if (--g_batchDepth > 0 || g_batched.empty()) return;
    std::string text;
    for (const std::string& line : g_batched) text += (text.empty() ? "" : "\n") + line;
    g_batched.clear();
    ShowBox(text);
}

void SaveReport_ResetForTests() {
    g_told.clear();
    g_batched.clear();
    g_batchDepth = 0;
    g_endingUnasked = false;
}

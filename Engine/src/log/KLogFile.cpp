/*
 * Writes time-stamped log lines to files in one folder per day. InitialLogFile only stores the
 * settings; the first LogRecord opens a file, and later ones switch to a new file once the size
 * limit is passed. Closing renames the file by the errors and warnings it holds, or removes it if
 * empty. The level bits in m_nState add up over all files since InitialLogFile and feed the result
 * of FinishLogFile and the notice to the user.
 */
#include "engine/KLogFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "../file/KFilePathInternal.h"
#include "KLogClock.h"
#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KObjectPool.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"

namespace klog {
std::tm SystemLocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    plat::LocalTime(t, &tm);
    return tm;
}
std::tm (*g_localNow)() = SystemLocalNow;
}  // namespace klog

namespace {

const char* LevelWord(int level) {
    switch (level) {
        case LOG_ATTENTION: return "ATTEN";
        case LOG_WARNING: return "WARN";
        case LOG_ERROR: return "ERR!";
        default: return "INFO";
    }
}

// A null clock pointer falls back to the system time.
std::tm LocalNow() { return klog::g_localNow ? klog::g_localNow() : klog::SystemLocalNow(); }

std::string NativeOf(const std::string& enginePath) {
    return kfile::NativePath(kfile::FullPath(enginePath.c_str()));
}

// A closed log may have been renamed with a suffix, so a name is free only if none of its four
// forms exists.
bool AnyExists(const std::string& base) {
    for (const char* suffix : {".log", "=E.log", "=W.log", "=EW.log"})
        if (kfile::NativeFileExists(NativeOf(base + suffix))) return true;
    return false;
}

}  // namespace

KLogFile::KLogFile() {
    m_szPath[0] = m_szFolder[0] = m_szName[0] = '\0';
}

KLogFile::~KLogFile() { FinishLogFile(); }

int KLogFile::InitialLogFile(const char* folder, const char* name, uint32_t limit) {
    if (!folder || !name || limit == 0) return 0;
    const size_t folderLen = std::strlen(folder);
    const size_t nameLen = std::strlen(name);
    if (folderLen > 60 || nameLen >= sizeof(m_szName) || std::strchr(name, '%')) return 0;
    // The running log must be closed while the old settings still stand. The arguments are checked
    // before this, so a refused call leaves that log going.
    FinishLogFile();
    std::memcpy(m_szFolder, folder, folderLen + 1);
    // An empty folder stays empty; adding a backslash to it would turn it into a root path.
    if (folderLen > 0 && m_szFolder[folderLen - 1] != '\\' && m_szFolder[folderLen - 1] != '/') {
        m_szFolder[folderLen] = '\\';
        m_szFolder[folderLen + 1] = '\0';
    }
    if (m_szFolder[0]) g_CreatePath(m_szFolder);
    std::memcpy(m_szName, name, nameLen + 1);
    m_uLimit = limit;
    m_nState = 0;
    return 1;
}

int KLogFile::PrepareLogFile() {
    // These two describe a single file and choose its suffix on closing, so they restart here,
    // while m_nState carries on.
    m_bHasError = m_bHasWarning = 0;
    if (!m_szName[0]) return 0;
    const std::tm tm = LocalNow();
    char day[128];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(day, sizeof(day), "%s%04d_%02d_%02d", m_szFolder, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    g_CreatePath(day);
    // A file opened in the same second as the last one takes the next sequence number; a new
    // second starts at 0, which adds no number to the name.
    if (tm.tm_hour == m_nHour && tm.tm_min == m_nMinute && tm.tm_sec == m_nSecond) {
        ++m_nSequence;
    } else {
        m_nSequence = 0;
        m_nHour = tm.tm_hour;
        m_nMinute = tm.tm_min;
        m_nSecond = tm.tm_sec;
    }
    // A name already taken (another run in the same second) moves on to the
    // next sequence number rather than writing over that log.
    std::string base;
    for (int tries = 0; tries < 100; ++tries, ++m_nSequence) {
        char stem[256];
        if (m_nSequence == 0)
            std::snprintf(stem, sizeof(stem), "%s\\%s_%02d_%02d_%02d", day, m_szName, m_nHour, m_nMinute, m_nSecond);
        else
            std::snprintf(stem, sizeof(stem), "%s\\%s_%02d_%02d_%02d-%02d", day, m_szName, m_nHour, m_nMinute,
                          m_nSecond, m_nSequence);
        if (!AnyExists(stem)) {
            base = stem;
            break;
        }
    }
    // No free name after 100 tries, or one too long for m_szPath with ".log" and its terminator,
    // gives up without a file.
    if (base.empty() || base.size() + 4 >= sizeof(m_szPath)) return 0;
    std::memcpy(m_szPath, base.c_str(), base.size() + 1);
    m_pFile = kfile::g_aloneFilePool.Take();
    if (!m_pFile->Open((base + ".log").c_str(), 1)) {
        m_pFile->Release();
        m_pFile = nullptr;
        m_szPath[0] = '\0';
    }
    return m_pFile ? 1 : 0;
}

void KLogFile::LogRecord(int level, const char* text, int length) {
    if (!text || !text[0]) return;
    // The size is checked before writing, so a file can pass the limit by its last line.
    if (m_pFile && m_pFile->Size() > m_uLimit) {
        CloseLogFile();
        PrepareLogFile();
    } else if (!m_pFile) {
        PrepareLogFile();
    }
    // The record is lost if no file could be opened, but the next call tries again.
    if (!m_pFile) return;
    const char* word = LevelWord(level);
    switch (level) {
        // An attention is noted only in m_nState; unlike warnings and errors it doesn't affect the
        // file name.
        case LOG_ATTENTION: m_nState |= LOG_ATTENTION; break;
        case LOG_WARNING: m_nState |= LOG_WARNING; m_bHasWarning = 1; break;
        case LOG_ERROR: m_nState |= LOG_ERROR; m_bHasError = 1; break;
        default: break;
    }
    // A negative length means the whole text; otherwise copying still stops at a zero byte before
    // length.
    size_t len = length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length));
    char line[2048];
    const std::tm tm = LocalNow();
    int head = std::snprintf(line, sizeof(line), "[%04d-%02d-%02d %02d:%02d:%02d]\t%s\t", tm.tm_year + 1900,
                             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, word);
    if (head < 0) return;
    // Head and text fill at most 2044 bytes, which leaves room in line for CR and LF.
    const size_t room = 2044 - static_cast<size_t>(head);
    if (len > room) len = room;
    std::memcpy(line + head, text, len);
    size_t n = static_cast<size_t>(head) + len;
    line[n++] = '\r';
    line[n++] = '\n';
    m_pFile->Seek(0, 2);
    // Flushed after each line, so lines already logged don't wait in a buffer if the program stops
    // suddenly.
    const bool written = m_pFile->Write(line, static_cast<unsigned int>(n)) == n && m_pFile->Flush();
    if (written) {
        m_bWriteFailed = false;
    } else if (!m_bWriteFailed) {
        m_bWriteFailed = true;
        // Saved at once, since the calls below could change errno.
        const int error = errno;
        std::fprintf(stderr, "Log %s.log: a line could not be written (%s); lines may be missing from it\n",
                     NativeOf(m_szPath).c_str(), plat::SystemErrorText(error).c_str());
    }
}

void KLogFile::LogRecordVar(int level, const char* format, ...) {
    if (!format) return;
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    // Longer text is cut to 2047 bytes and a terminator.
    std::vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    LogRecord(level, buf, -1);
}

void KLogFile::DebugLogRecordVar(int level, const char* format, ...) {
    if (!format) return;
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    LogRecord(level, buf, -1);
}

int KLogFile::CloseLogFile() {
    if (!m_pFile) return 0;
    // Size and path are both taken before they go: the release ends access to the file and the
    // path is blanked below.
    const unsigned int size = m_pFile->Size();
    m_pFile->Release();
    m_pFile = nullptr;
    const std::string base = m_szPath;
    m_szPath[0] = '\0';
    const std::string from = NativeOf(base + ".log");
    if (size == 0) return kfile::NativeRemove(from) ? 1 : 0;
    // A file with both an error and a warning ends in "=EW.log"; one with neither keeps its plain
    // name.
    const char* suffix = m_bHasError && m_bHasWarning ? "=EW" : m_bHasError ? "=E" : m_bHasWarning ? "=W" : "";
    if (!suffix[0]) return 1;
    // An existing file of that name is not replaced; the log then keeps its plain name and the
    // result is 0.
    return kfile::NativeRenameNoReplace(from, NativeOf(base + suffix + ".log")) ? 1 : 0;
}

int KLogFile::FinishLogFile() {
    CloseLogFile();
    // The bits are not cleared here, so StateNotifyUi can still report them after the log is
    // finished.
    return m_nState;
}

void KLogFile::StateNotifyUi() {
    if (!m_nState) return;
    std::string text = "------------! ATTENTION !-------------\n\n";
    char line[160];
    if (m_nState & LOG_ERROR) {
        std::snprintf(line, sizeof(line), "There's ERROR in <%s> LOG!\n", m_szName);
        text += line;
    }
    if (m_nState & LOG_WARNING) {
        std::snprintf(line, sizeof(line), "There's WARNING in <%s> LOG!\n", m_szName);
        text += line;
    }
    if (m_nState & LOG_ATTENTION) {
        std::snprintf(line, sizeof(line), "There's ATTENTION in <%s> LOG!\n", m_szName);
        text += line;
    }
    text += std::string(38, '-');
    // Passed as an argument and not as the format, so nothing in the text is taken for a
    // conversion.
    g_MessageBox("%s", text.c_str());
}

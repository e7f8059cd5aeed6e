// Dated log files: a folder a day, a file a start or size roll-over, each
// line "[yyyy-mm-dd hh:mm:ss]\tLEVEL\ttext" ended by CR LF.  On closing a
// file that saw errors or warnings gets "=EW", "=E" or "=W" before ".log";
// an empty file is deleted.  An existing log is never overwritten: a free
// name is chosen instead.  Each line reaches the system as it is logged; a
// line that cannot be written is reported once on standard error, and again
// only after a line was written since.
#pragma once

#include <cstdint>

#include "engine/KDebug.h"

class KAloneFile;

enum LOG_RECORD_REMIND_LEVEL {
    LOG_INFO = 0,
    LOG_ATTENTION = 2,
    LOG_WARNING = 4,
    LOG_ERROR = 8,
};

class KLogFile {
public:
    KLogFile();
    virtual ~KLogFile();
    KLogFile(const KLogFile&) = delete;
    KLogFile& operator=(const KLogFile&) = delete;

    // folder (at most 60 bytes; "" for the root) and name (below 64 bytes,
    // without '%'); limit: the size in bytes after which a new file starts.
    int InitialLogFile(const char* folder, const char* name, uint32_t limit);
    // length < 0: the text's own length.
    void LogRecord(int level, const char* text, int length = -1);
    void LogRecordVar(int level, const char* format, ...) VY_PRINTF(3, 4);
    void DebugLogRecord(int level, const char* text, int length = -1) { LogRecord(level, text, length); }
    void DebugLogRecordVar(int level, const char* format, ...) VY_PRINTF(3, 4);
    // Closes the current file; gives the state (levels logged, OR-ed).
    int FinishLogFile();
    int QueryState() const { return m_nState; }
    // One message box naming the kinds of trouble logged, when there were any.
    void StateNotifyUi();

    // The path of the current file without ".log" (engine form), "" when none.
    const char* CurrentPath() const { return m_szPath; }

private:
    int PrepareLogFile();
    int CloseLogFile();

    KAloneFile* m_pFile = nullptr;
    bool m_bWriteFailed = false;  // reported; quiet until a line is written
    char m_szPath[260];
    char m_szFolder[64];
    char m_szName[64];
    uint32_t m_uLimit = 0;
    int m_bHasError = 0;
    int m_bHasWarning = 0;
    int m_nSequence = 0;
    int m_nHour = -1;
    int m_nMinute = 0;
    int m_nSecond = 0;
    int m_nState = 0;
};

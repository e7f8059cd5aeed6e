// Debug output and fatal-condition reporting of the engine.
#pragma once

#include <cstdarg>

#if defined(__GNUC__)
#define VY_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define VY_PRINTF(a, b)
#endif

// Formats a debug line (printf-style, at most 255 bytes after formatting) and
// sends it to the debug output.  The debug output is the standard error stream
// when the environment variable VY_DEBUG_LOG is "stderr", a file when it names
// one, and nothing otherwise (see g_SetDebugLogTarget).
void g_DebugLog(const char* format, ...) VY_PRINTF(1, 2);

// Sends one already formatted text to the debug output as it stands.
void g_DebugLogText(const char* text);

// Chooses the debug output: null or "" drops lines, "stderr" writes to the
// standard error stream, anything else names a file that lines are appended to.
void g_SetDebugLogTarget(const char* target);

// Formats a text (at most 255 bytes), passes it to g_DebugLog and shows it in a
// message box without caption.
void g_MessageBox(const char* format, ...) VY_PRINTF(1, 2);

// Where the message boxes of g_MessageBox and g_OpenUrl go: by default the
// system's box, which holds the calling thread until it is dismissed.  A
// program whose main loop must go on installs a sink that shows the text in
// a box of its own (it may be called from any thread; the text is game text,
// at most 255 bytes, and lives only for the call); null puts back the
// system's box.  An assertion's box before the process ends is always the
// system's.
using KMessageBoxSink = void (*)(const char* text);
void g_SetMessageBoxSink(KMessageBoxSink sink);
// A message box with a caption (the system's), or the text to the sink.
void g_ShowMessageBox(const char* caption, const char* text);

// The debug viewer window: there is no viewer on this platform, so the
// search finds nothing and debug lines go where g_SetDebugLogTarget says.
void* g_FindDebugWindow(const char* className, const char* title);

// "Assert failed in %s, line = %i" to the debug output and a message box,
// then ends the process with exit code 1.
[[noreturn]] void g_AssertFailed(const char* file, int line);

// Shows the name of a DirectDraw, DirectInput or DirectSound error code in a
// message box ("Unknown DirectDraw Errors !" and so on for other codes).
// These give back the text shown, for callers that log it too.
const char* g_DDError(int code);
const char* g_DIError(int code);
const char* g_DSError(int code);
// The names alone, without a message box (null for an unknown code).
const char* g_DDErrorName(int code);
const char* g_DIErrorName(int code);
const char* g_DSErrorName(int code);

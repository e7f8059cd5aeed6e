// Telling the player that a file the game keeps could not be saved.  Every
// whole-file save of the engine (settings, caches, screen captures) passes
// through SaveReport_FileSaved.  A failure is told once, in the game
// folder's own words (\settings\misc\ui.ini [InfoString]: one text for each
// kind of file, followed by one for the cause: no room, no right to write,
// anything else), on standard error with the system's reason, and to the
// player: as a line in the system channel while the game shows one, else in
// a message box.  The same kind is told again only after one of its files
// was saved since.
#pragma once

#include <string>

#include "engine/KFile.h"  // KSaveCause

// Installs (or, with false, removes) the engine's save observer.
void SaveReport_Install(bool on);
// The program ends on a termination request (a signal, a lost display): no
// box from now on, the error stream alone tells of failed saves.
void SaveReport_EndingUnasked();
// The observer: a save of name ended (saved 1) or failed for reason, whose
// cause (KSaveCause) the player is told.
void SaveReport_FileSaved(const char* name, int saved, const char* reason, int cause);

// While one lives, the texts of failed saves are gathered and shown together
// in one message box when the last one ends: for the saves made just before
// the windows go (leaving the world, quitting), when a line in the game
// would not be seen any more.
class KSaveReportBatch {
public:
    KSaveReportBatch();
    ~KSaveReportBatch();
    KSaveReportBatch(const KSaveReportBatch&) = delete;
    KSaveReportBatch& operator=(const KSaveReportBatch&) = delete;
};

// The text told for a failed save of name (8-bit game text): what could not
// be saved, then why.
std::string SaveReport_TextFor(const char* name, int cause);
// Tests: every kind may be told again.
void SaveReport_ResetForTests();

// The program's notices (the engine's message boxes: a music file it cannot
// decode, a package member it cannot read) shown in the game's own box while
// the interface runs, so that none holds the main loop as the system's box
// would.  The engine may report from any thread: the texts wait in a short
// queue and the main thread shows them, one at a time, as the box is free.
#pragma once

// From now on (take) the engine's boxes come here; otherwise they go to the
// system's box again, and the notices still waiting are shown there.
void UiTakeNotices(bool take);
// Queues a notice (game text); any thread.  Past a few waiting ones, more
// are dropped (the engine has logged each).
void UiQueueNotice(const char* text);
// Main thread: shows the next waiting notice when the game's box is free.
void UiShowNotices();

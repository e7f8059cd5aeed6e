// The program's notices (the engine's message boxes: a music file it cannot
// decode, a package member it cannot read) shown in the game's own box while
// the interface runs, so that none holds the main loop as the system's box
// would.  The engine may report from any thread: the texts wait in a short
// queue and the main thread shows them, one at a time, as the box is free.
// A text is told once in a run of the interface (an engine that fails at
// the same thing every frame does not keep the box up for good).
#pragma once

// From now on (take) the engine's boxes come here; otherwise they go to the
// system's box again, and the notices still waiting to the error stream.
void UiTakeNotices(bool take);
// Queues a notice (game text); any thread.  One told before, and any past
// a few dozen, is dropped (the engine has logged each).
void UiQueueNotice(const char* text);
// Main thread: shows the next waiting notice when the game's box is free.
void UiShowNotices();

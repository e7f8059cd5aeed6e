// The login-stage windows as the client states and the login reach them:
// fills the table of window openers (App().WindowOpeners()).
#pragma once

// Puts the login-stage windows into the table of window openers.
void RegisterLoginWindows();

// Closes and deletes every login-stage window (the life cycle's bulk close).
void CloseLoginStageWindows();

// Deletes every login-stage window at once, the background, the reconnection
// window and the message boxes included (the UI end).
void DestroyLoginWindows();

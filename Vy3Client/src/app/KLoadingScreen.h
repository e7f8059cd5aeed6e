// The loading screen drawn during start-up: a background, the progress bar's
// frame and the bar, filled to the progress of the phase.
#pragma once

// Draws one frame; 1 when a frame was presented.  Phase 0 maps value 0..100
// to 0..30 %, phase 1 to 30..100 %, phase 2 is 100 %.
int DrawLoadingProgress(int phase, int value, int ignored);
// The bar's share out of 100 for a phase and value.
int LoadingProgressPercent(int phase, int value);
// Forgets the records (the next call sets them up again).
void ResetLoadingScreen();

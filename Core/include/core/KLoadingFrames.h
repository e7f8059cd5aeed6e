// The frames of a loading screen: its background, the bar's frame and the bar
// cut to the progress.  A frame whose bar only grew since the screen's
// previous frame, with nothing drawn or shown in between, draws only the
// bar's new columns on the canvas, which still holds the rest; the display
// then updates only what changed.  Either way the screen shows the pixels of
// a whole frame.
#pragma once

#include <cstdint>

#include "represent/iRepresentShell.h"

class KLoadingFrames {
public:
    // Draws and shows one frame of the three records (no bar: null); false
    // when the shell could not begin a frame.  The records' cached store
    // positions are written back as by DrawBatch.
    bool Draw(iRepresentShell& shell, KDrawImage& background, KDrawImage& frame, KDrawImagePart* bar);
    // The next frame is drawn whole.
    void Forget() { m_bShown = false; }

private:
    // Whether the last frame was drawn and shown on the display this process
    // draws on, the display's change count right after it, and the records
    // as they were drawn then.
    bool m_bShown = false;
    uint64_t m_uStamp = 0;
    KDrawImage m_Background{};
    KDrawImage m_Frame{};
    KDrawImagePart m_Bar{};
    bool m_bHadBar = false;
};

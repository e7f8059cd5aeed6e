/*
 * Turns elapsed ticks into a frame number inside the block of the selected direction. Setting a
 * file starts the clock, choosing a direction moves to its block, and one of the advancing methods
 * is then called repeatedly. Update and UpdateTimed compute the frame from m_uStart, with m_nCycle
 * as the length of a whole pass. StepForward and Step move one frame at a time and use m_uStart as
 * the time of the last step; for Step, m_nCycle is the wait between two frames.
 */
#include "npc/KFrameAnim.h"

#include <cstring>

#include "engine/KFilePath.h"
#include "npc/KNpcLink.h"

namespace {
uint32_t Now() { return g_NpcLink().GetFrame(); }
}  // namespace

void KFrameAnim::Clear() {
    m_nEnabled = 1;
    m_nFrames = 1;
    m_nFrame = 0;
    m_nDirs = 1;
    m_nDir = 0;
    m_uStart = 0;
    m_nCycle = 1;
    m_nPosX = m_nPosY = 0;
    m_nOffX = m_nOffY = 0;
    std::memset(m_szFile, 0, sizeof(m_szFile));
    m_uFileId = 0;
    m_nValue = 0;
    m_nHue = 0;
    m_nExtraX = m_nExtraY = 0;
    m_Image = KImageHandle{};
}

void KFrameAnim::Set(const char* file, int frames, int directions, int time, int value) {
    if (!file) return;
    if (!file[0]) {
        Clear();
        return;
    }
    m_nEnabled = 1;
    m_uStart = Now();
    // With the same name the method ends here, so different counts, cycle time or value passed
    // along with it are ignored.
    if (std::strncmp(file, m_szFile, FILE_SIZE) == 0) return;
    std::strncpy(m_szFile, file, FILE_SIZE - 1);
    m_szFile[FILE_SIZE - 1] = 0;
    m_uFileId = g_FileName2Id(m_szFile);
    m_Image = KImageHandle{};
    m_nDirs = directions <= 0 ? 1 : (directions > 64 ? 64 : directions);
    m_nFrames = frames <= 0 ? 1 : frames;
    // Each direction needs at least one frame: 3 frames with 8 directions become 8.
    if (m_nFrames < m_nDirs) m_nFrames = m_nDirs;
    m_nCycle = time;
    m_nValue = value;
    // The direction and frame shown survive a change of file when they still fit the new counts.
    if (m_nDir >= m_nDirs) m_nDir = 0;
    if (m_nFrame >= m_nFrames) m_nFrame = 0;
}

void KFrameAnim::SetFile(const char* file) {
    if (!file) return;
    if (!file[0]) {
        Clear();
        return;
    }
    m_nEnabled = 1;
    std::strncpy(m_szFile, file, FILE_SIZE - 1);
    m_szFile[FILE_SIZE - 1] = 0;
    m_uFileId = g_FileName2Id(m_szFile);
    m_Image = KImageHandle{};
}

// Does no range check; SetDirection and SetDirIndex pass an index they have already limited.
void KFrameAnim::SelectDir(int index) {
    m_nDir = index;
    m_nFrame = index * FramesPerDir();
    m_uStart = Now();
}

int KFrameAnim::SetDirection(int dir64) {
    if (dir64 < 0 || dir64 > 63) return 0;
    const int d = m_nDirs < 1 ? 1 : (m_nDirs > 64 ? 64 : m_nDirs);
    // Rounds to the nearest direction: with 8 directions, 5 gives (5 + 4) / 8 = 1, while 62 gives
    // 8 and wraps to 0.
    int index = (dir64 + 32 / d) / (64 / d);
    if (index >= d) index -= d;
    if (index == m_nDir) return 1;
    SelectDir(index);
    return 0;
}

// Returns 0 both after a change and for an index out of range, so 0 does not prove that the
// direction was selected.
int KFrameAnim::SetDirIndex(int index) {
    if (index == m_nDir) return 1;
    if (index < 0) return 0;
    if (index < m_nDirs) SelectDir(index);
    return 0;
}

void KFrameAnim::SetFrame(int frame) {
    if (frame < 0 || frame >= m_nFrames) return;
    m_nFrame = frame;
    const int per = FramesPerDir();
    // The direction follows the frame: with 4 frames per direction, frame 13 belongs to direction
    // 3.
    m_nDir = (m_nFrames == 0 || m_nDirs == 0 || per == 0) ? 0 : frame / per;
    m_uStart = Now();
}

void KFrameAnim::Restart() {
    m_nFrame = m_nDir * FramesPerDir();
    m_uStart = Now();
}

int KFrameAnim::Update(int loop) {
    if (!m_szFile[0]) return 0;
    if (m_nCycle == 0) m_nCycle = 1;
    const uint32_t now = Now();
    const int e = int(now - m_uStart);
    const int per = FramesPerDir();
    const int first = m_nDir * per;
    if (e >= 0 && e < m_nCycle) {
        // With 4 frames per direction, cycle 8 and direction 2, 5 elapsed ticks give 8 + 5 * 4 / 8
        // = frame 10. The product is taken in 64 bits to avoid overflow.
        m_nFrame = first + int(int64_t(e) * per / m_nCycle);
    } else if (loop) {
        m_uStart = now;
        m_nFrame = first;
    } else {
        m_nFrame = per > 0 ? first + per - 1 : first;
    }
    return 1;
}

// Works as Update does, but returns 0 once a pass without looping has ended, so a caller can tell
// when it is over. A clock that has gone back restarts the timing and leaves the frame alone.
int KFrameAnim::UpdateTimed(int loop) {
    if (!m_szFile[0] || m_nDirs == 0) return 0;
    if (m_nCycle == 0) m_nCycle = 1;
    const uint32_t now = Now();
    const int e = int(now - m_uStart);
    const int per = FramesPerDir();
    const int first = m_nDir * per;
    if (e < 0) {
        m_uStart = now;
        return 1;
    }
    if (e < m_nCycle) {
        m_nFrame = first + int(int64_t(e) * per / m_nCycle);
        return 1;
    }
    if (loop) {
        m_uStart = now;
        m_nFrame = first;
        return 1;
    }
    m_nFrame = per > 0 ? first + per - 1 : first;
    return 0;
}

int KFrameAnim::StepForward(int loop) {
    const uint32_t now = Now();
    // Several calls within one tick advance the animation just once.
    if (now == m_uStart) return 1;
    m_uStart = now;
    ++m_nFrame;
    const int per = FramesPerDir();
    const int first = m_nDir * per;
    const int last = per > 0 ? first + per - 1 : first;
    if (m_nFrame > last) {
        if (loop) {
            m_nFrame = first;
            return 1;
        }
        m_nFrame = last;
        return 0;
    }
    return 1;
}

// Plays backwards, one frame after at least m_nCycle ticks. Without looping it stays on the
// direction's first frame and still returns 1.
int KFrameAnim::Step(int loop) {
    if (!m_szFile[0]) return 0;
    const uint32_t now = Now();
    if (now - m_uStart < uint32_t(m_nCycle)) return 0;
    m_uStart = now;
    --m_nFrame;
    const int per = FramesPerDir();
    const int first = m_nDir * per;
    if (m_nFrame < first) m_nFrame = loop && per > 0 ? first + per - 1 : first;
    return 1;
}

int KFrameAnim::IsLastFrame() const { return m_nFrame + 1 == (m_nDir + 1) * FramesPerDir(); }

// The playing state of one sprite animation: file, frame and direction
// counts, the direction and frame shown and since when.  Time is the
// sub-world frame counter (18 a second).  A sprite's frames lie direction by
// direction: with F frames and D directions a direction holds F / D frames.
#pragma once

#include <cstdint>

// Where the presentation shell's image store keeps an image: the id of its
// name and a position hint, as a draw record hands them back after a draw.
// The id belongs to one name, so a handle is cleared whenever the name
// changes; the position is only a hint that the store checks.
struct KImageHandle {
    uint32_t id = 0;
    int16_t pos = -1;
};

class KFrameAnim {
public:
    static constexpr int FILE_SIZE = 80;

    KFrameAnim() { Clear(); }

    void Clear();
    // A null file does nothing, an empty one clears.  The same file only
    // restarts the clock.
    void Set(const char* file, int frames, int directions, int time, int value);
    void SetFile(const char* file);
    void SetFrameCount(int n) {
        if (n > 0) m_nFrames = n;
    }
    void SetDirCount(int n) {
        if (n > 0) m_nDirs = n;
    }
    // From a 64-step direction; 1 when it was already selected.
    int SetDirection(int dir64);
    int SetDirIndex(int index);
    void SetFrame(int frame);
    void Restart();
    int Update(int loop);
    int UpdateTimed(int loop);
    int StepForward(int loop);
    int Step(int loop);
    int IsLastFrame() const;
    int IsValid() const { return m_nFrames > 0 && m_szFile[0] != 0; }
    void SetPos(int x, int y) {
        m_nPosX = x;
        m_nPosY = y;
    }
    void SetOffset(int x, int y) {
        m_nOffX = x;
        m_nOffY = y;
    }
    void SetExtra(int x, int y) {
        m_nExtraX = x;
        m_nExtraY = y;
    }
    void SetHue(int hue) { m_nHue = hue; }

    // Frames of one direction (F / D, at least 0).
    int FramesPerDir() const { return m_nDirs > 0 ? m_nFrames / m_nDirs : 0; }

    // What a draw reads comes first, the file's name last of it: a draw
    // reads the fields up to the name's end, most often two cache lines.
    int m_nEnabled;
    int m_nFrames;
    int m_nFrame;
    int m_nDirs;
    int m_nDir;
    uint32_t m_uStart;
    int m_nCycle;
    int m_nValue;
    int m_nHue;
    KImageHandle m_Image;  // of m_szFile
    char m_szFile[FILE_SIZE];
    uint32_t m_uFileId;
    int m_nPosX, m_nPosY;
    int m_nOffX, m_nOffY;
    int m_nExtraX, m_nExtraY;

private:
    void SelectDir(int index);
};

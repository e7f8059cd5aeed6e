// One sound effect: its samples in a sound buffer and two duplicates sharing
// them, so that the effect can sound up to three times at once.
#pragma once

#include <memory>

#include "platform/Audio.h"

class KWavSound {
public:
    static constexpr int kSlots = 3;

    KWavSound() = default;
    ~KWavSound();
    KWavSound(const KWavSound&) = delete;
    KWavSound& operator=(const KWavSound&) = delete;

    // Loads a WAVE file; 1 or 0 (also 0 without a sound device).
    int Load(const char* fileName);
    // Plays from the start on a free buffer; dropped when all are busy.
    // pan -10000 (left) .. 10000 (right), volume -10000 (silent) .. 0.
    void Play(int pan, int volume, int loop);
    // These act on the first buffer that is playing.
    void SetPan(int pan);
    void SetVolume(int volume);
    void Stop();
    int IsPlaying();
    void Free();

    // The buffer of a slot (null when empty), for inspection.
    plat::SoundBuffer* GetBuffer(int slot) const {
        return slot >= 0 && slot < kSlots ? m_Buffer[slot].get() : nullptr;
    }

private:
    int GetFreeBuffer();
    int GetPlayBuffer();

    std::unique_ptr<plat::SoundBuffer> m_Buffer[kSlots];
};

// Streamed music: one looping sound buffer of two equal halves.  A refill
// thread, woken as the play cursor enters a half, writes fresh PCM into the
// other half.  Subclasses supply the samples (ReadWaveData).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/KThread.h"
#include "engine/KWavFile.h"
#include "platform/Audio.h"

class KMusic {
public:
    KMusic() = default;
    virtual ~KMusic();
    KMusic(const KMusic&) = delete;
    KMusic& operator=(const KMusic&) = delete;

    virtual int Open(const char* fileName);
    // Stops, ends the refill thread and frees the buffer.
    virtual void Close();
    // Starts (or resumes) the ring; a stream that does not loop stops once
    // the last sample of its data has played (it is then rewound: the next
    // refill reads from the beginning), a looping one starts again from the
    // beginning after silence to the end of that half.  A Play that loops
    // made after the end was written, and any Stop, drop the stop at the
    // end: the ring plays on past it when it is started again.
    virtual void Play(int loop);
    virtual void Stop();
    virtual void Rewind() {}
    // Hundredths of a decibel, -10000 (silent) .. 0 (full).
    virtual void SetVolume(long volume);
    // One wait and refill; 0 when the stop event ended the wait.
    virtual int HandleNotify();
    virtual int IsPlaying();

    // Refills made since Open; WaitRefills blocks until at least n were made
    // or the time-out passed, and tells whether they were (for callers that
    // drive the sound clock themselves, such as tests).
    uint32_t RefillCount();
    bool WaitRefills(uint32_t n, std::chrono::milliseconds timeout);
    uint32_t GetBufferSize() const { return m_dwBufferSize; }
    const KWaveFormat& GetWaveFormat() const { return m_WaveFormat; }
    bool RefillThreadRunning() const { return m_Thread.IsRunning() != 0; }

protected:
    enum { kHalfA = 0, kHalfB = 1, kStopEvent = 2 };

    virtual int Init();
    virtual void InitSoundFormat() {}
    virtual int InitSoundBuffer();
    virtual void FreeSoundBuffer();
    virtual int InitSoundNotify();
    virtual void FreeSoundNotify();
    virtual int InitEventHandle();
    virtual void FreeEventHandle();
    virtual int FillBufferWithSound(uint32_t eventIndex);
    virtual int FillBufferWithSilence();
    virtual uint32_t ReadWaveData(uint8_t* buffer, uint32_t length);
    static void ThreadFunction(void* music);

    void SignalEvent(int index);
    int WaitAnyEvent();

    KWaveFormat m_WaveFormat;
    std::unique_ptr<plat::SoundBuffer> m_pSoundBuffer;
    bool m_bNotify = false;
    uint32_t m_NotifyPos[2] = {0, 0};
    uint32_t m_dwBufferSize = 0;
    std::atomic<int> m_bLoop{0};  // set by Play, read by the refill thread
    KThread m_Thread;

private:
    std::mutex m_EventLock;
    std::condition_variable m_EventCond;
    bool m_bEventsMade = false;
    bool m_bEvent[3] = {false, false, false};
    uint32_t m_nRefills = 0;
    void DropEndStop();

    // Between the refill thread and Play and Stop, with the loop flag's
    // change: the last refill wrote the end of a track that does not loop,
    // and the ring's stop at that end is set.
    std::mutex m_EndLock;
    bool m_bEndWritten = false;
    bool m_bEndStop = false;
};

// Music from a WAVE file (PCM or stereo IMA-ADPCM).
class KWavMusic : public KMusic {
public:
    ~KWavMusic() override;
    int Open(const char* fileName) override;
    void Rewind() override;

protected:
    void InitSoundFormat() override;
    uint32_t ReadWaveData(uint8_t* buffer, uint32_t length) override;

    KWavFile m_WavFile;
};

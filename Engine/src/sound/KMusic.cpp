#include "engine/KMusic.h"

#include <cstring>

#include "engine/KDebug.h"
#include "engine/KDirectSound.h"

KMusic::~KMusic() { Close(); }

int KMusic::Open(const char*) { return 0; }

void KMusic::SignalEvent(int index) {
    {
        std::lock_guard<std::mutex> g(m_EventLock);
        if (!m_bEventsMade) return;
        m_bEvent[index] = true;
    }
    m_EventCond.notify_all();
}

// Waits for any of the three events; the lowest signalled one wins and is
// reset.
int KMusic::WaitAnyEvent() {
    std::unique_lock<std::mutex> g(m_EventLock);
    m_EventCond.wait(g, [this] { return m_bEvent[0] || m_bEvent[1] || m_bEvent[2]; });
    for (int i = 0; i < 3; ++i)
        if (m_bEvent[i]) {
            m_bEvent[i] = false;
            return i;
        }
    return kStopEvent;
}

int KMusic::Init() {
    InitSoundFormat();
    if (!InitSoundBuffer()) return 0;
    if (!InitEventHandle()) return 0;
    if (!InitSoundNotify()) return 0;
    FillBufferWithSilence();
    m_pSoundBuffer->SetPosition(0);
    {
        std::lock_guard<std::mutex> g(m_EventLock);
        m_nRefills = 0;
    }
    {
        std::lock_guard<std::mutex> g(m_EndLock);
        m_bEndWritten = false;
        m_bEndStop = false;
    }
    m_Thread.Create(&KMusic::ThreadFunction, this);
    return 1;
}

int KMusic::InitSoundBuffer() {
    plat::AudioDevice* device = g_GetSoundDevice();
    if (!device) return 0;
    FreeSoundBuffer();
    m_pSoundBuffer = device->CreateBuffer(
        {m_WaveFormat.nChannels, m_WaveFormat.nSamplesPerSec, m_WaveFormat.wBitsPerSample}, m_dwBufferSize);
    // The two halves must each hold whole sample frames.
    if (!m_pSoundBuffer || m_WaveFormat.nBlockAlign == 0 || (m_dwBufferSize / 2) % m_WaveFormat.nBlockAlign) {
        m_pSoundBuffer.reset();
        g_MessageBox("KWavMusic : Create sound buffer failed");
        return 0;
    }
    return 1;
}

void KMusic::FreeSoundBuffer() { m_pSoundBuffer.reset(); }

int KMusic::InitEventHandle() {
    std::lock_guard<std::mutex> g(m_EventLock);
    if (!m_bEventsMade) {
        m_bEventsMade = true;
        m_bEvent[0] = m_bEvent[1] = m_bEvent[2] = false;
    }
    return 1;
}

void KMusic::FreeEventHandle() {
    std::lock_guard<std::mutex> g(m_EventLock);
    m_bEventsMade = false;
    m_bEvent[0] = m_bEvent[1] = m_bEvent[2] = false;
}

int KMusic::InitSoundNotify() {
    if (!m_pSoundBuffer) return 0;
    m_NotifyPos[0] = 0;
    m_NotifyPos[1] = m_dwBufferSize / 2;
    if (!m_pSoundBuffer->SetNotifications({m_NotifyPos[0], m_NotifyPos[1]},
                                          [this](int i) { SignalEvent(i == 0 ? kHalfA : kHalfB); })) {
        g_MessageBox("KMusic : Set notification positions failed");
        return 0;
    }
    m_bNotify = true;
    return 1;
}

void KMusic::FreeSoundNotify() {
    if (m_pSoundBuffer && m_bNotify) m_pSoundBuffer->SetNotifications({}, nullptr);
    m_bNotify = false;
}

int KMusic::FillBufferWithSilence() {
    if (!m_pSoundBuffer) return 0;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    if (!m_pSoundBuffer->Lock(0, m_dwBufferSize, &p1, &n1, nullptr, nullptr)) return 0;
    std::memset(p1, 0, n1);
    m_pSoundBuffer->Unlock();
    return 1;
}

int KMusic::FillBufferWithSound(uint32_t eventIndex) {
    if (!m_pSoundBuffer) return 0;
    const uint32_t half = m_dwBufferSize / 2;
    const uint32_t offset = eventIndex == 0 ? half : 0;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    if (!m_pSoundBuffer->Lock(offset, half, &p1, &n1, nullptr, nullptr)) return 0;
    auto* region = static_cast<uint8_t*>(p1);
    // The play cursor has entered the half that holds the end of a track
    // that does not loop: the half it left gets silence, not the file's
    // beginning, so that nothing follows the end when the track is resumed.
    bool afterEnd = false;
    {
        std::lock_guard<std::mutex> g(m_EndLock);
        afterEnd = m_bEndWritten;
        m_bEndWritten = false;
    }
    uint32_t n = afterEnd ? 0 : ReadWaveData(region, n1);
    if (n > n1) n = n1;
    if (n < n1) std::memset(region + n, 0, n1 - n);
    m_pSoundBuffer->Unlock();
    if (!afterEnd && n < n1) {
        Rewind();
        // A track that does not loop is heard to its last sample: the half
        // playing now, then this one up to the end of the data, where the
        // ring stops.  A Play that loops, made meanwhile, is heard on.
        std::lock_guard<std::mutex> g(m_EndLock);
        if (!m_bLoop) {
            m_bEndWritten = true;
            m_bEndStop = true;
            if (!m_pSoundBuffer->StopAt(offset + n)) m_pSoundBuffer->Stop();
        }
    }
    return 1;
}

uint32_t KMusic::ReadWaveData(uint8_t*, uint32_t) { return 0; }

int KMusic::HandleNotify() {
    const int index = WaitAnyEvent();
    if (index == kHalfA || index == kHalfB) FillBufferWithSound(static_cast<uint32_t>(index));
    {
        std::lock_guard<std::mutex> g(m_EventLock);
        if (index != kStopEvent) ++m_nRefills;
    }
    m_EventCond.notify_all();
    return index == kStopEvent ? 0 : 1;
}

void KMusic::ThreadFunction(void* music) {
    auto* m = static_cast<KMusic*>(music);
    while (m->HandleNotify()) {
    }
}

uint32_t KMusic::RefillCount() {
    std::lock_guard<std::mutex> g(m_EventLock);
    return m_nRefills;
}

bool KMusic::WaitRefills(uint32_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(m_EventLock);
    return m_EventCond.wait_for(g, timeout, [&] { return m_nRefills >= n || !m_Thread.IsRunning(); }) &&
           m_nRefills >= n;
}

// The ring's stop at the end of the track, while one is set (m_EndLock
// held), is forgotten: the ring plays on from where it is.
void KMusic::DropEndStop() {
    if (!m_bEndStop || !m_pSoundBuffer) return;
    m_bEndStop = false;
    const bool playing = (m_pSoundBuffer->Status() & plat::kBufferPlaying) != 0;
    // Moved to where it is, stopped, so that it loses no time.
    m_pSoundBuffer->Stop();
    m_pSoundBuffer->SetPosition(m_pSoundBuffer->Position());
    if (playing) m_pSoundBuffer->Play(true);
}

void KMusic::Play(int loop) {
    std::lock_guard<std::mutex> g(m_EndLock);
    m_bLoop = loop;
    if (loop) {
        // A looping track goes on after its end: what follows the end of
        // that half is the track from its beginning.
        m_bEndWritten = false;
        DropEndStop();
    }
    if (m_pSoundBuffer) m_pSoundBuffer->Play(true);
}

void KMusic::Stop() {
    std::lock_guard<std::mutex> g(m_EndLock);
    if (!m_pSoundBuffer) return;
    m_pSoundBuffer->Stop();
    DropEndStop();
}

void KMusic::SetVolume(long volume) {
    if (m_pSoundBuffer) m_pSoundBuffer->SetVolume(volume);
}

int KMusic::IsPlaying() {
    if (!m_pSoundBuffer) return 0;
    const uint32_t s = m_pSoundBuffer->Status();
    if (s & plat::kBufferLost) return 0;
    return (s & plat::kBufferPlaying) ? 1 : 0;
}

void KMusic::Close() {
    Stop();
    if (m_Thread.IsRunning()) {
        // The events must exist for the thread to hear the stop.
        {
            std::lock_guard<std::mutex> g(m_EventLock);
            m_bEvent[kStopEvent] = true;
        }
        m_EventCond.notify_all();
    }
    m_Thread.WaitForExit();
    // Buffers are mixer objects that stay valid after the device closed, so
    // they are released in every case.
    FreeSoundNotify();
    FreeSoundBuffer();
    FreeEventHandle();
}

/*
 * Loads a whole WAV file into one sound buffer and makes two duplicates of it, so that one effect
 * can overlap itself. Play takes the first slot that is not playing, while the pan, volume and
 * stop calls act on the first slot that is. Both searches report "no slot" as kSlots, which
 * callers must test before they index m_Buffer.
 */
#include "engine/KWavSound.h"

#include "engine/KDirectSound.h"
#include "engine/KWavFile.h"

KWavSound::~KWavSound() { Free(); }

int KWavSound::Load(const char* fileName) {
    plat::AudioDevice* device = g_GetSoundDevice();
    if (!device) return 0;
    KWavFile file;
    if (!file.Open(fileName)) return 0;
    KWaveFormat f;
    file.GetPcmWavFormat(&f);
    // ADPCM effects take their decoded size, so the whole sound is loaded.
    const uint32_t bytes = file.GetPcmSize();
    auto buffer = device->CreateBuffer({f.nChannels, f.nSamplesPerSec, f.wBitsPerSample}, bytes);
    if (!buffer) return 0;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    if (!buffer->Lock(0, bytes, &p1, &n1, nullptr, nullptr)) return 0;
    file.Read(p1, n1);
    if (!buffer->Unlock()) return 0;
    // The slots change only here, after a successful unlock, so a load that fails earlier keeps
    // the previous sound.
    m_Buffer[0] = std::move(buffer);
    m_Buffer[1] = device->Duplicate(*m_Buffer[0]);
    m_Buffer[2] = device->Duplicate(*m_Buffer[0]);
    return 1;
}

int KWavSound::GetFreeBuffer() {
    for (int i = 0; i < kSlots; ++i) {
        if (!m_Buffer[i]) continue;
        const uint32_t s = m_Buffer[i]->Status();
        // One lost buffer ends the search, even if a later slot is free.
        if (s & plat::kBufferLost) return kSlots;
        if (!(s & plat::kBufferPlaying)) return i;
    }
    return kSlots;
}

int KWavSound::GetPlayBuffer() {
    for (int i = 0; i < kSlots; ++i) {
        if (!m_Buffer[i]) continue;
        const uint32_t s = m_Buffer[i]->Status();
        if (s & plat::kBufferLost) return kSlots;
        if (s & plat::kBufferPlaying) return i;
    }
    return kSlots;
}

void KWavSound::Play(int pan, int volume, int loop) {
    const int slot = GetFreeBuffer();
    // With every slot busy the request is dropped; no running sound is cut off.
    if (slot == kSlots) return;
    plat::SoundBuffer* b = m_Buffer[slot].get();
    // A reused slot may have stopped anywhere, so it is rewound first.
    b->SetPosition(0);
    b->SetPan(pan);
    b->SetVolume(volume);
    b->Play(loop != 0);
}

void KWavSound::SetPan(int pan) {
    const int slot = GetPlayBuffer();
    if (slot != kSlots) m_Buffer[slot]->SetPan(pan);
}

void KWavSound::SetVolume(int volume) {
    const int slot = GetPlayBuffer();
    if (slot != kSlots) m_Buffer[slot]->SetVolume(volume);
}

void KWavSound::Stop() {
    const int slot = GetPlayBuffer();
    if (slot != kSlots) m_Buffer[slot]->Stop();
}

int KWavSound::IsPlaying() { return GetPlayBuffer() != kSlots ? 1 : 0; }

void KWavSound::Free() {
    // The buffers are released even after the device has closed: they are
    // plain objects of the mixer and must not leak.
    for (int i = kSlots - 1; i >= 0; --i) m_Buffer[i].reset();
}

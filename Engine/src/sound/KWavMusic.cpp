/*
 * Supplies PCM from a WAV file and sizes the playback buffer as two equal halves, about one second
 * each.
 */
#include "engine/KMusic.h"

KWavMusic::~KWavMusic() { Close(); }

int KWavMusic::Open(const char* fileName) {
    if (m_pSoundBuffer) Close();
    if (!m_WavFile.Open(fileName)) return 0;
    return Init();
}

void KWavMusic::Rewind() { m_WavFile.Rewind(); }

void KWavMusic::InitSoundFormat() {
    m_WavFile.GetPcmWavFormat(&m_WaveFormat);
    uint64_t half = m_WaveFormat.nAvgBytesPerSec;
    if (m_WavFile.GetFormatTag() == WAVE_FORMAT_IMA_ADPCM) {
        const uint64_t p = 4ull * m_WavFile.GetBlockAlign() - 28;
        // Rounds up to whole multiples of p: block align 512 gives p = 2020, so 176400 becomes 88
        // * 2020 = 177760.
        half = (half + p - 1) / p * p;
    }
    // A half holds whole sample frames (the buffer refuses anything else).
    m_dwBufferSize = half > 0x7FFFFFFF ? 0 : static_cast<uint32_t>(half * 2);
}

uint32_t KWavMusic::ReadWaveData(uint8_t* buffer, uint32_t length) { return m_WavFile.Read(buffer, length); }

/*
 * Plays an mp3 file through the sound ring of KMusic. Open reads the first frame header, sets up
 * the decoder and derives the wave format, and only then calls Init, which sizes the ring from
 * that format and starts the refill thread. That thread pulls PCM through ReadWaveData and calls
 * Rewind at the end of the data, so the file, the input buffer and its read position are in its
 * use until Close.
 */
#include "engine/KMp3Music.h"

#include <cstring>

#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "engine/KMp3Decoder.h"

namespace {
constexpr uint32_t kFramePcm = 4608;  // 1152 samples x 2 channels x 2 bytes
}

KMp3Music::~KMp3Music() {
    // KMusic::Close waits for the refill thread to exit; the file that thread reads from may be
    // released only after that.
    Close();
    if (m_pMusicFile) m_pMusicFile->Release();
    m_pMusicFile = nullptr;
}

int KMp3Music::Open(const char* fileName) {
    if (m_pSoundBuffer) Close();
    if (!Mp3FileOpen(fileName)) return 0;
    if (!Mp3Init()) return 0;
    return Init();
}

int KMp3Music::Mp3FileOpen(const char* fileName) {
    if (m_pMusicFile) m_pMusicFile->Release();
    m_pMusicFile = g_OpenFile(fileName, 0, 0);
    return m_pMusicFile ? 1 : 0;
}

uint32_t KMp3Music::Mp3FileRead(uint8_t* buffer, uint32_t length) {
    return m_pMusicFile ? m_pMusicFile->Read(buffer, length) : 0;
}

uint32_t KMp3Music::Mp3FileSeek(long offset) {
    return m_pMusicFile ? static_cast<uint32_t>(m_pMusicFile->Seek(static_cast<int>(offset), 0)) : 0;
}

int KMp3Music::Mp3Init() {
    m_pMp3Buffer = static_cast<uint8_t*>(m_Input.Alloc(kInputSize));
    if (!m_pMp3Buffer) return 0;
    m_pMp3Read = m_pMp3Buffer;
    m_nMp3Avail = 0;
    Mp3FileSeek(0);
    Mp3FillBuffer();
    MPEG_AUDIO_HEADER h;
    m_nFrameSize = m_nMp3Avail >= 4 ? mpeg_audio_parse_header(m_pMp3Buffer, &h) : 0;
    if (m_nFrameSize == 0) {
        g_MessageBox("KMp3Music: mp3 decode head fail");
        return 0;
    }
    if (!m_Decoder.Init(&h, m_nFrameSize, 0, 0, 0, 24000)) {
        g_MessageBox("KMp3Music: mp3 decode init fail");
        return 0;
    }
    MPEG_AUDIO_INFO info;
    m_Decoder.GetInfo(&info);
    m_nOutBytes = static_cast<uint32_t>(info.outvalues * (info.bits / 8));
    m_WaveFormat.wFormatTag = WAVE_FORMAT_PCM;
    m_WaveFormat.nChannels = static_cast<uint16_t>(info.channels);
    m_WaveFormat.nSamplesPerSec = static_cast<uint32_t>(info.samprate);
    m_WaveFormat.wBitsPerSample = static_cast<uint16_t>(info.bits);
    m_WaveFormat.cbSize = 0;
    m_WaveFormat.nBlockAlign = static_cast<uint16_t>((info.bits * info.channels + 7) / 8);
    m_WaveFormat.nAvgBytesPerSec = static_cast<uint32_t>((info.bits * info.samprate * info.channels + 7) / 8);
    return 1;
}

void KMp3Music::InitSoundFormat() {
    // Rounded up, so that each half holds at least one second and whole units of kFramePcm: 176400
    // bytes a second give 39 units, a half of 179712 bytes and a buffer of 359424.
    const uint32_t halves = (m_WaveFormat.nAvgBytesPerSec + kFramePcm - 1) / kFramePcm;
    m_dwBufferSize = halves * kFramePcm * 2;
}

int KMp3Music::Mp3FillBuffer() {
    if (!m_pMp3Buffer) return 1;
    if (m_nMp3Avail < 0) m_nMp3Avail = 0;
    if (m_nMp3Avail < static_cast<int32_t>(kRefillBelow)) {
        // The unread tail moves to the front, so that a frame spanning two reads lies in one
        // piece; the ranges can overlap, hence memmove.
        if (m_nMp3Avail > 0) std::memmove(m_pMp3Buffer, m_pMp3Read, static_cast<size_t>(m_nMp3Avail));
        m_nMp3Avail += static_cast<int32_t>(
            Mp3FileRead(m_pMp3Buffer + m_nMp3Avail, kInputSize - static_cast<uint32_t>(m_nMp3Avail)));
        m_pMp3Read = m_pMp3Buffer;
    }
    return 1;
}

uint32_t KMp3Music::Mp3Decode(uint8_t* buffer, uint32_t length) {
    Mp3FillBuffer();
    uint32_t total = 0;
    while (m_nMp3Avail >= m_nFrameSize && m_nMp3Avail >= 4) {
        // Each frame is checked against its own size and against the room
        // left in the half before it is decoded.
        MPEG_AUDIO_HEADER h;
        const int size = mpeg_audio_parse_header(m_pMp3Read, &h);
        if (size > 0 && size + h.padding > m_nMp3Avail) break;  // a cut-off last frame
        // FillBufferWithSound takes a short count for the end of the track, so the half must be a
        // multiple of the frame's output, or this break would end the track early.
        if (length - total < m_nOutBytes) break;
        const MPEG_AUDIO_IN_OUT r =
            size > 0 ? m_Decoder.DecodeFrame(m_pMp3Read, static_cast<size_t>(m_nMp3Avail), buffer)
                     : MPEG_AUDIO_IN_OUT{0, 0};
        if (r.in_bytes <= 0) {
            g_DebugLog("KMp3Music: bad sync in mp3 file");
            break;
        }
        m_pMp3Read += r.in_bytes;
        m_nMp3Avail -= r.in_bytes;
        total += static_cast<uint32_t>(r.out_bytes);
        buffer += r.out_bytes;
        if (total >= length) break;
        Mp3FillBuffer();
    }
    return total;
}

uint32_t KMp3Music::ReadWaveData(uint8_t* buffer, uint32_t length) { return Mp3Decode(buffer, length); }

void KMp3Music::Rewind() {
    Mp3FileSeek(0);
    // With nothing left in the buffer, the next Mp3FillBuffer reads from the new file position and
    // resets m_pMp3Read.
    m_nMp3Avail = 0;
}

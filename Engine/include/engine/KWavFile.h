// Reader of RIFF WAVE files with PCM samples or stereo IMA-ADPCM blocks,
// opened by name from a loose file or a package element.  It hands out PCM:
// ADPCM is decoded to interleaved 16-bit stereo.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/KMemClass.h"

class IFile;

// The format record of a WAVE file.
struct KWaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IMA_ADPCM = 17;

// What the header of a WAVE file says.
struct KWaveHeader {
    KWaveFormat format;
    uint32_t dataSize = 0;
    uint32_t dataOffset = 0;
};

enum class KWaveHeaderResult { Ok, Refused, MonoAdpcm };

// Parses the header in the first bytes of a file (58 bytes are enough).
KWaveHeaderResult g_ParseWaveHeader(const uint8_t* data, size_t size, KWaveHeader& out);

// Decodes one stereo IMA-ADPCM block of blockAlign bytes into
// (blockAlign - 7) x 2 interleaved samples.  blockAlign is at least 8.
void g_DecodeImaAdpcmStereoBlock(const uint8_t* block, uint32_t blockAlign, int16_t* out);

class KWavFile {
public:
    KWavFile() = default;
    ~KWavFile();
    KWavFile(const KWavFile&) = delete;
    KWavFile& operator=(const KWavFile&) = delete;

    // Opens and checks a WAVE file and stands at its first sample; 1 or 0.
    int Open(const char* fileName);
    // Fills buffer with up to n bytes of PCM and answers the count.  Reads
    // stop at the end of the data chunk; ADPCM reads give whole blocks only.
    uint32_t Read(void* buffer, uint32_t n);
    // Back to the first sample.
    void Rewind();
    void Close();

    uint16_t GetFormatTag() const { return m_Format.wFormatTag; }
    uint16_t GetBlockAlign() const { return m_Format.nBlockAlign; }
    uint32_t GetWaveSize() const { return m_nDataSize; }
    // Bytes of PCM the whole data chunk gives (the decoded size for ADPCM).
    uint32_t GetPcmSize() const;
    uint8_t GetSilenceByte() const { return m_Format.wBitsPerSample == 8 ? 128 : 0; }
    // The format of the PCM that Read hands out.
    void GetPcmWavFormat(KWaveFormat* out) const;

private:
    IFile* m_pFile = nullptr;
    KWaveFormat m_Format;
    uint32_t m_nDataSize = 0;
    uint32_t m_nDataOffset = 0;
    uint32_t m_nDataRead = 0;  // bytes of the data chunk consumed
    KMemClass m_Staging;       // ADPCM blocks read from the file
};

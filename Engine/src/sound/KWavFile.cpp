/*
 * Reads wave files as PCM, decoding stereo IMA ADPCM on the way. Open parses the header and
 * records where the data chunk lies; Read then hands out PCM bytes directly, or reads whole
 * compressed blocks into a staging buffer and expands them into the caller's. m_nDataRead counts
 * bytes as stored in the file, not decoded ones, and a data offset of 0 means that no file is
 * ready, which turns Read and Rewind into no-ops.
 */
#include "engine/KWavFile.h"

#include <algorithm>
#include <cstring>

#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "platform/ByteReader.h"

namespace {

// The longest header the parser accepts: 12 bytes of RIFF and WAVE, 8 + 18 of the format chunk, 12
// of one extra chunk and 8 in front of the data.
constexpr size_t kHeaderMax = 58;

const int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a code: small differences shrink the step slowly, large ones
// widen it fast. The sign bit plays no part.
const int kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Next step index for every index and code.
struct NextIndexTable {
    uint8_t next[89][8];
    NextIndexTable() {
        // The clamp is built into the table, so the decoder's index stays within kStepTable
        // without a test per sample: index 87 with code 7 would be 95 and becomes 88.
        for (int i = 0; i < 89; ++i)
            for (int c = 0; c < 8; ++c) next[i][c] = static_cast<uint8_t>(std::clamp(i + kIndexAdjust[c], 0, 88));
    }
};
const NextIndexTable& NextIndex() {
    static const NextIndexTable t;
    return t;
}

// A block is a 4-byte header for each of the two channels, then groups of 8 bytes, 4 for each
// channel.
bool ValidAdpcmBlock(uint32_t blockAlign) { return blockAlign >= 8 && (blockAlign - 8) % 8 == 0; }

// Each channel gets one sample from its header and one from each of its blockAlign - 8 codes, at 4
// bytes per stereo pair: a block of 2048 gives 2041 pairs, 8164 bytes.
uint32_t AdpcmPcmPerBlock(uint32_t blockAlign) { return 4 * blockAlign - 28; }

}  // namespace

KWaveHeaderResult g_ParseWaveHeader(const uint8_t* data, size_t size, KWaveHeader& out) {
    plat::ByteReader r(data, size);
    out = KWaveHeader{};
    const uint8_t* riff = r.view(4);
    r.skip(4);
    const uint8_t* wave = r.view(4);
    const uint8_t* fmt = r.view(4);
    const uint32_t fmtSize = r.u32();
    if (!r.ok() || std::memcmp(riff, "RIFF", 4) || std::memcmp(wave, "WAVE", 4) || std::memcmp(fmt, "fmt ", 4) ||
        fmtSize > 18)
        return KWaveHeaderResult::Refused;
    // A format chunk shorter than 18 bytes leaves the remaining fields 0; a 16-byte one has no
    // cbSize, for example.
    uint8_t fields[18] = {};
    if (!r.bytes(fields, fmtSize)) return KWaveHeaderResult::Refused;
    plat::ByteReader f(fields, sizeof fields);
    KWaveFormat& w = out.format;
    w.wFormatTag = f.u16();
    w.nChannels = f.u16();
    w.nSamplesPerSec = f.u32();
    w.nAvgBytesPerSec = f.u32();
    w.nBlockAlign = f.u16();
    w.wBitsPerSample = f.u16();
    w.cbSize = f.u16();
    const uint8_t* id = r.view(4);
    if (!r.ok()) return KWaveHeaderResult::Refused;
    if (std::memcmp(id, "data", 4) != 0) {
        // One chunk with a 4-byte body (such as "fact") may stand before the data.
        r.skip(8);
        id = r.view(4);
        if (!r.ok() || std::memcmp(id, "data", 4) != 0) return KWaveHeaderResult::Refused;
    }
    out.dataSize = r.u32();
    if (!r.ok()) return KWaveHeaderResult::Refused;
    out.dataOffset = static_cast<uint32_t>(r.pos());
    if (w.wFormatTag == WAVE_FORMAT_PCM) {
        // Every PCM consumer divides by the block align.
        if (w.nBlockAlign == 0) return KWaveHeaderResult::Refused;
        return KWaveHeaderResult::Ok;
    }
    if (w.wFormatTag == WAVE_FORMAT_IMA_ADPCM) {
        if (w.nChannels == 1) return KWaveHeaderResult::MonoAdpcm;
        if (w.nChannels != 2 || !ValidAdpcmBlock(w.nBlockAlign)) return KWaveHeaderResult::Refused;
        return KWaveHeaderResult::Ok;
    }
    return KWaveHeaderResult::Refused;
}

// Decodes one channel after the other, each writing every second value of out, which must have
// room for AdpcmPcmPerBlock(blockAlign) bytes.
void g_DecodeImaAdpcmStereoBlock(const uint8_t* block, uint32_t blockAlign, int16_t* out) {
    const NextIndexTable& next = NextIndex();
    for (int ch = 0; ch < 2; ++ch) {
        const uint8_t* h = block + 4 * ch;
        int predictor = static_cast<int16_t>(h[0] | (h[1] << 8));
        int index = h[2] > 88 ? 0 : h[2];
        int16_t* o = out + ch;
        *o = static_cast<int16_t>(predictor);
        o += 2;
        for (uint32_t g = 8; g + 8 <= blockAlign; g += 8) {
            const uint8_t* codes = block + g + 4 * ch;
            for (int b = 0; b < 8; ++b) {
                // Two codes to a byte, the low half first.
                const int c = (codes[b >> 1] >> ((b & 1) * 4)) & 15;
                const int step = kStepTable[index];
                // The sum approximates step * (magnitude + 0.5) / 4 with shifts: at step 7, code 7
                // gives 0 + 7 + 3 + 1 = 11, and code 15 the same downwards.
                int diff = step >> 3;
                if (c & 4) diff += step;
                if (c & 2) diff += step >> 1;
                if (c & 1) diff += step >> 2;
                predictor = (c & 8) ? std::max(predictor - diff, -32768) : std::min(predictor + diff, 32767);
                *o = static_cast<int16_t>(predictor);
                o += 2;
                index = next.next[index][c & 7];
            }
        }
    }
}

KWavFile::~KWavFile() {
    Close();
    if (m_pFile) m_pFile->Release();
    m_pFile = nullptr;
}

int KWavFile::Open(const char* fileName) {
    // Clears the data offset, so that after a failed open Read and Rewind do nothing.
    Close();
    if (m_pFile) m_pFile->Release();
    m_pFile = g_OpenFile(fileName, 0, 0);
    if (!m_pFile) return 0;
    uint8_t head[kHeaderMax];
    const uint32_t got = m_pFile->Read(head, sizeof head);
    KWaveHeader h;
    const KWaveHeaderResult res = g_ParseWaveHeader(head, std::min<size_t>(got, sizeof head), h);
    if (res == KWaveHeaderResult::MonoAdpcm) g_MessageBox("KWavFile: Unsuport one channel IMA-ADPCM file");
    if (res != KWaveHeaderResult::Ok) {
        m_pFile->Close();
        return 0;
    }
    // The data chunk ends at the end of the file at the latest.
    const uint32_t fileSize = m_pFile->Size();
    const uint32_t avail = fileSize > h.dataOffset ? fileSize - h.dataOffset : 0;
    m_Format = h.format;
    m_nDataSize = std::min(h.dataSize, avail);
    m_nDataOffset = h.dataOffset;
    m_nDataRead = 0;
    m_pFile->Seek(static_cast<int>(m_nDataOffset), 0);
    return 1;
}

uint32_t KWavFile::GetPcmSize() const {
    if (m_Format.wFormatTag != WAVE_FORMAT_IMA_ADPCM) return m_nDataSize;
    // Only whole blocks count: 5000 bytes in blocks of 2048 are 2 blocks, 16328 bytes of PCM. The
    // product is 64-bit because the decoded size can exceed 32 bits; it is then capped.
    const uint64_t bytes = static_cast<uint64_t>(m_nDataSize / m_Format.nBlockAlign) *
                           AdpcmPcmPerBlock(m_Format.nBlockAlign);
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint32_t KWavFile::Read(void* buffer, uint32_t n) {
    if (!m_pFile || !m_nDataOffset || !buffer) return 0;
    const uint32_t left = m_nDataSize - m_nDataRead;
    if (m_Format.wFormatTag != WAVE_FORMAT_IMA_ADPCM) {
        const uint32_t got = m_pFile->Read(buffer, std::min(n, left));
        m_nDataRead += got;
        return got;
    }
    const uint32_t b = m_Format.nBlockAlign;
    const uint32_t p = AdpcmPcmPerBlock(b);
    // Bounded by the room in the buffer and by the data left. A buffer smaller than one decoded
    // block gets 0 bytes, just as at the end of the data, so callers need room for at least one
    // block.
    const uint32_t blocks = std::min(n / p, left / b);
    if (blocks == 0) return 0;
    if (!m_Staging.GetMemPtr() || m_Staging.GetMemLen() < blocks * b) {
        m_Staging.Free();
        if (!m_Staging.Alloc(blocks * b)) return 0;
    }
    auto* staging = static_cast<uint8_t*>(m_Staging.GetMemPtr());
    const uint32_t got = m_pFile->Read(staging, blocks * b);
    m_nDataRead += got;
    // A block cut short by the read is not decoded. Each whole one fills (b - 7) * 2 values, which
    // is p bytes.
    const uint32_t whole = got / b;
    auto* out = static_cast<int16_t*>(buffer);
    for (uint32_t i = 0; i < whole; ++i) g_DecodeImaAdpcmStereoBlock(staging + i * b, b, out + i * (b - 7) * 2);
    return whole * p;
}

void KWavFile::Rewind() {
    if (!m_pFile || !m_nDataOffset) return;
    m_pFile->Seek(static_cast<int>(m_nDataOffset), 0);
    m_nDataRead = 0;
}

void KWavFile::Close() {
    // The file object itself is kept; the next Open or the destructor releases it.
    if (m_pFile) m_pFile->Close();
    m_nDataSize = 0;
    m_nDataOffset = 0;
    m_nDataRead = 0;
    m_Staging.Free();
}

void KWavFile::GetPcmWavFormat(KWaveFormat* out) const {
    if (!out) return;
    if (m_Format.wFormatTag != WAVE_FORMAT_IMA_ADPCM) {
        *out = m_Format;
        return;
    }
    out->wFormatTag = WAVE_FORMAT_PCM;
    out->nChannels = 2;
    out->nSamplesPerSec = m_Format.nSamplesPerSec;
    out->nBlockAlign = 4;
    out->wBitsPerSample = 16;
    out->cbSize = 0;
    // The listed rates give 4 bytes per stereo pair at 8000, 11025, 22050 and 44100 pairs a
    // second; the default works out the same product from the sample rate.
    switch (m_Format.nAvgBytesPerSec) {
        case 8110: out->nAvgBytesPerSec = 32000; break;
        case 11177: out->nAvgBytesPerSec = 44100; break;
        case 22201: out->nAvgBytesPerSec = 88200; break;
        case 44251: out->nAvgBytesPerSec = 176400; break;
        default: out->nAvgBytesPerSec = m_Format.nSamplesPerSec * 4; break;
    }
}

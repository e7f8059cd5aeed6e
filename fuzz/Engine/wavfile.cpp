// Hostile WAVE headers and ADPCM blocks: the header parser must refuse or
// accept without reading outside the data, and accepted ADPCM data must
// decode block by block inside its buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/KWavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KWaveHeader h;
    if (g_ParseWaveHeader(data, size, h) != KWaveHeaderResult::Ok) return 0;
    if (h.format.wFormatTag != WAVE_FORMAT_IMA_ADPCM || h.dataOffset > size) return 0;
    const uint32_t b = h.format.nBlockAlign;
    std::vector<int16_t> out((b - 7) * 2);
    for (size_t off = h.dataOffset; off + b <= size; off += b) g_DecodeImaAdpcmStereoBlock(data + off, b, out.data());
    return 0;
}

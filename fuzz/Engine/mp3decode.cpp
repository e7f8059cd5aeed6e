// Hostile MPEG audio streams: the header parser and the frame decoder must
// refuse or decode every frame without reading outside the data or writing
// outside one frame's output.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/KMp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // The first byte picks the options; the rest is the stream.
    const int reduction = data[0] & 3;
    const int convert = (data[0] >> 2) & 11;
    data += 1;
    size -= 1;
    MPEG_AUDIO_HEADER h;
    const int frameSize = mpeg_audio_parse_header(data, &h);
    if (frameSize <= 0 || !mpeg_audio_decode_init(&h, frameSize, reduction, 0, convert, 24000)) return 0;
    MPEG_AUDIO_INFO info;
    mpeg_audio_decode_info(&info);
    std::vector<uint8_t> out(static_cast<size_t>(info.outvalues) * (info.bits / 8));
    size_t pos = 0;
    for (int frames = 0; pos + 4 <= size && frames < 64; ++frames) {
        const MPEG_AUDIO_IN_OUT r = mpeg_audio_decode_frame(data + pos, size - pos, out.data());
        if (r.in_bytes <= 0 || r.out_bytes > static_cast<int32_t>(out.size())) break;
        pos += static_cast<size_t>(r.in_bytes);
    }
    return 0;
}

// Hostile MPEG audio streams: the header parser and the frame decoder must
// refuse or decode every frame without reading outside the data or writing
// outside one frame's output; and the plain transforms must give what the
// widest the processor has give.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../Engine/src/sound/KMp3Transforms.h"
#include "engine/KMp3Decoder.h"

namespace {

// Every frame's output, one after the other.
std::vector<uint8_t> DecodeAll(const uint8_t* data, size_t size, const MPEG_AUDIO_HEADER& h, int frameSize,
                               int reduction, int convert) {
    std::vector<uint8_t> all;
    if (!mpeg_audio_decode_init(&h, frameSize, reduction, 0, convert, 24000)) return all;
    MPEG_AUDIO_INFO info;
    mpeg_audio_decode_info(&info);
    std::vector<uint8_t> out(static_cast<size_t>(info.outvalues) * (info.bits / 8));
    size_t pos = 0;
    for (int frames = 0; pos + 4 <= size && frames < 64; ++frames) {
        const MPEG_AUDIO_IN_OUT r = mpeg_audio_decode_frame(data + pos, size - pos, out.data());
        if (r.in_bytes <= 0 || r.out_bytes > static_cast<int32_t>(out.size())) break;
        all.insert(all.end(), out.begin(), out.begin() + r.out_bytes);
        pos += static_cast<size_t>(r.in_bytes);
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // The first byte picks the options; the rest is the stream.
    const int reduction = data[0] & 3;
    const int convert = (data[0] >> 2) & 11;
    data += 1;
    size -= 1;
    MPEG_AUDIO_HEADER h;
    const int frameSize = mpeg_audio_parse_header(data, &h);
    if (frameSize <= 0) return 0;
    const bool hasWide = mp3::UsePlainPath(false);
    const auto wide = DecodeAll(data, size, h, frameSize, reduction, convert);
    if (hasWide) {
        mp3::UsePlainPath(true);
        const auto plain = DecodeAll(data, size, h, frameSize, reduction, convert);
        mp3::UsePlainPath(false);
        if (plain != wide) __builtin_trap();
    }
    return 0;
}

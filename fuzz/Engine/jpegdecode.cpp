// Parses and decodes arbitrary bytes as a JPEG picture in both layouts, on
// the widest path the processor has and on the plain one: both must give the
// same answer and the same pixels.
#include <cstdint>
#include <vector>

#include "engine/KJpgDecoder.h"

namespace {

// 0 when the bytes are not a picture this decoder takes (or one too big to
// decode here), else 1 plus the decode's answer.
int DecodeWith(int is555, int vectorised, const uint8_t* data, size_t size, std::vector<uint16_t>& pixels) {
    KJpgDecoder d;
    d.Init(is555, vectorised);
    JPG_IMAGE_DESC desc{};
    if (!d.ParseHeader(data, size, &desc)) return 0;
    // Keep the fuzzer's memory small: big pictures are parsed but not decoded.
    if (static_cast<int64_t>(desc.width) * desc.height > 1024 * 1024) return 0;
    pixels.assign(static_cast<size_t>(desc.width) * desc.height, 0x5A5A);
    return 1 + d.Decode(pixels.data(), pixels.size(), 0, &desc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int is555 = static_cast<int>(size & 1);
    std::vector<uint16_t> wide, plain;
    const int a = DecodeWith(is555, 1, data, size, wide);
    if (a == 0) return 0;
    const int b = DecodeWith(is555, 0, data, size, plain);
    if (a != b || wide != plain) __builtin_trap();
    return 0;
}

// Parses and decodes arbitrary bytes as a JPEG picture in both layouts.
#include <cstdint>
#include <vector>

#include "engine/KJpgDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KJpgDecoder d;
    d.Init(static_cast<int>(size & 1), 1);
    JPG_IMAGE_DESC desc{};
    if (!d.ParseHeader(data, size, &desc)) return 0;
    // Keep the fuzzer's memory small: big pictures are parsed but not decoded.
    if (static_cast<int64_t>(desc.width) * desc.height > 1024 * 1024) return 0;
    std::vector<uint16_t> pixels(static_cast<size_t>(desc.width) * desc.height);
    d.Decode(pixels.data(), pixels.size(), 0, &desc);
    return 0;
}

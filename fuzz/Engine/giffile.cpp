// Opens arbitrary bytes as a GIF picture and decodes every image in it.
#include <cstdint>

#include "engine/KBitmap.h"
#include "engine/KGifFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    // Keep the fuzzer's memory small: refuse huge logical screens up front.
    int w = data[6] | (data[7] << 8), h = data[8] | (data[9] << 8);
    if (static_cast<int64_t>(w) * h > 1024 * 1024) return 0;
    KBitmap bmp;
    KGifFile gif;
    if (!gif.OpenFromMemory(data, size, &bmp)) return 0;
    for (int i = 0; i < 16 && gif.NextImage(); ++i) {
    }
    return 0;
}

// Hostile BMP, BM08 and BM16 files: every loader must refuse or load them
// without reading outside the data, and a loaded picture must save again.
#include <cstddef>
#include <cstdint>

#include "engine/KBitmap.h"
#include "engine/KBitmap16.h"
#include "engine/KBmpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KBitmap bm;
    if (KBmpFile().LoadFromMemory(data, size, &bm)) {
        KBmpFile::SaveToMemory(&bm);
        KBmp2Spr().Convert(&bm, 1);
    }
    KBitmap16 b16;
    if (KBmpFile24().LoadFromMemory(data, size, &b16)) KBmpFile24::SaveToMemory(&b16);
    KBitmap b8;
    if (b8.LoadFromMemory(data, size)) b8.SaveToMemory();
    KBitmap16 c16;
    if (c16.LoadFromMemory(data, size)) c16.SaveToMemory();
    return 0;
}

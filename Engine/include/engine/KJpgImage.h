// JPEG pictures by name (a loose file first, then the packages), decoded
// into 16-bit pixels.
#pragma once

#include <cstdint>

struct KVDImageContent {
    int32_t nWidth;   // output width (whole decoder blocks)
    int32_t nHeight;  // output height
    uint16_t Data[1]; // nWidth x nHeight pixels, row after row
};

// mask 0x7FFF: 555 pixels; -1 (all bits): the display's layout; otherwise
// 565.  Null when the file is missing or not a picture the decoder reads.
KVDImageContent* get_jpg_image(const char* name, unsigned int mask = 0xFFFFFFFFu);
void release_image(KVDImageContent* image);

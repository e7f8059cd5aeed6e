// Loads a JPEG picture by name into a 16-bit bitmap.
#pragma once

#include <cstdint>
#include <vector>

class KBitmap16;

class KJpgFile {
public:
    // mask 0x7FFF: 555 pixels; 0xFFFFFFFF: the display's layout; otherwise
    // 565.  The bitmap gets the decoder's whole-block size.  1 or 0.
    int Load(const char* name, KBitmap16* bitmap, uint32_t mask);

private:
    std::vector<uint8_t> m_File;  // the bytes of the last file loaded
};

/*
 * Loads a JPEG file into a 16-bit bitmap: it reads the file, parses the header, sizes the bitmap
 * to the padded dimensions and decodes straight into it.
 */
#include "engine/KJpgFile.h"

#include "../media/MediaFile.h"
#include "engine/KBitmap16.h"
#include "engine/KDirectDraw.h"
#include "engine/KJpgDecoder.h"

int KJpgFile::Load(const char* name, KBitmap16* bitmap, uint32_t mask) {
    if (!name || !bitmap) return 0;
    if (!media::ReadWholeFile(name, m_File)) return 0;
    bool is555 = mask == 0x7FFFu;
    // This mask asks for the display's own format; without a display, 5-6-5 is used.
    if (mask == 0xFFFFFFFFu) is555 = g_pDirectDraw && g_pDirectDraw->GetRGBBitMask16() == 0x7FFFu;
    KJpgDecoder decoder;
    decoder.Init(is555 ? 1 : 0, 1);
    JPG_IMAGE_DESC desc{};
    if (!decoder.ParseHeader(m_File.data(), m_File.size(), &desc)) return 0;
    if (!bitmap->Init(desc.width, desc.height)) return 0;
    size_t count = static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height);
    return decoder.Decode(bitmap->GetBitmap(), count, 0, &desc);
}

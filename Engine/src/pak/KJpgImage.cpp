/*
 * Reads a whole JPEG file into memory and decodes it to 16-bit pixels in one malloc block, which
 * the caller gives back through release_image.
 */
#include "engine/KJpgImage.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/KEngine.h"
#include "engine/KFile.h"
#include "engine/KJpgDecoder.h"

KVDImageContent* get_jpg_image(const char* name, unsigned int mask) {
    IFile* f = g_OpenFile(name, 0, 0);
    if (!f) return nullptr;
    std::vector<uint8_t> bytes(f->Size());
    // An empty file or a short read counts as failure; the file is released before either outcome
    // returns.
    const bool whole = !bytes.empty() && f->Read(bytes.data(), static_cast<unsigned int>(bytes.size())) == bytes.size();
    f->Release();
    if (!whole) return nullptr;

    // Mask 0x7FFF selects the 555 form; 0xFFFFFFFF takes the display's mask instead, and without
    // that hook the result is not 555.
    bool is555 = mask == 0x7FFFu;
    if (mask == 0xFFFFFFFFu)
        is555 = g_EngineMediaHooks.displayMask16 && g_EngineMediaHooks.displayMask16() == 0x7FFFu;

    // A decoder of its own, so that pictures may be read on any thread.
    auto decoder = std::make_unique<KJpgDecoder>();
    decoder->Init(is555 ? 1 : 0, 1);
    JPG_IMAGE_DESC desc{};
    if (!decoder->ParseHeader(bytes.data(), bytes.size(), &desc) || desc.width <= 0 || desc.height <= 0)
        return nullptr;
    const size_t pixels = static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height);
    // Header and pixels share one block: a 10 by 4 picture needs 80 bytes of pixels plus 2 behind
    // the header.
    auto* image = static_cast<KVDImageContent*>(std::malloc(offsetof(KVDImageContent, Data) + pixels * 2 + 2));
    if (!image) return nullptr;
    image->nWidth = desc.width;
    image->nHeight = desc.height;
    if (!decoder->Decode(image->Data, pixels, desc.width * 2, &desc)) {
        std::free(image);
        return nullptr;
    }
    return image;
}

void release_image(KVDImageContent* image) { std::free(image); }

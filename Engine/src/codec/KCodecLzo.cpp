/*
 * Packs and unpacks buffers with LZO1X, preparing the library once and keeping the compressor's
 * work memory between calls.
 */
#include "engine/KCodecLzo.h"

#include <lzo/lzo1x.h>

#include <mutex>

namespace {

// The first result is kept, so a failed lzo_init is not tried again and later Encode and Decode
// calls return 0.
bool LzoReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = lzo_init() == LZO_E_OK; });
    return ready;
}

}  // namespace

uint32_t KCodecLzo::WorkMemorySize() { return LZO1X_1_MEM_COMPRESS; }

int KCodecLzo::Encode(TCodeInfo* codeInfo) {
    if (!codeInfo || !LzoReady()) return 0;
    if (!m_WorkMem.GetMemPtr() && !m_WorkMem.Alloc(WorkMemorySize())) return 0;
    if (!codeInfo->lpPack) return 0;
    static const uint8_t kNothing = 0;
    const uint8_t* src = codeInfo->lpData ? codeInfo->lpData : &kNothing;
    if (!codeInfo->lpData && codeInfo->dwDataLen) return 0;
    lzo_uint packed = 0;
    // The compressor is given no output limit, so lpPack must already have room for data that
    // grows, as GetPackLen allows for.
    int r = lzo1x_1_compress(src, codeInfo->dwDataLen, codeInfo->lpPack, &packed,
                             m_WorkMem.GetMemPtr());
    if (r != LZO_E_OK) return 0;
    codeInfo->dwPackLen = static_cast<uint32_t>(packed);
    return 1;
}

int KCodecLzo::Decode(TCodeInfo* codeInfo) {
    if (!codeInfo) return 0;
    uint32_t capacity = codeInfo->dwDataLen;
    // Cleared before the checks, so that a failure reports no data; capacity keeps the room the
    // caller gave.
    codeInfo->dwDataLen = 0;
    if (!LzoReady() || !codeInfo->lpPack || (capacity && !codeInfo->lpData)) return 0;
    uint8_t nothing = 0;
    uint8_t* dst = codeInfo->lpData ? codeInfo->lpData : &nothing;
    lzo_uint produced = capacity;
    // The safe decompressor stops at either buffer's end; a stream must end
    // exactly at its end marker (no bytes after it).
    int r = lzo1x_decompress_safe(codeInfo->lpPack, codeInfo->dwPackLen, dst, &produced, nullptr);
    if (r != LZO_E_OK || produced > capacity) return 0;
    codeInfo->dwDataLen = static_cast<uint32_t>(produced);
    return 1;
}

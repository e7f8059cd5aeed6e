/*
 * Stores data uncompressed, as the base behaviour of the codecs, and creates or frees the codec
 * that a method number selects.
 */
#include "engine/KCodec.h"

#include <cstring>
#include <new>

#include "engine/KCodecLzo.h"

// Leaves room for data that grows when packed: 1000 bytes give 1000 + 100 + 1024 = 2124. The sum
// wraps near 4 GB.
uint32_t KCodec::GetPackLen(uint32_t dataLen) { return dataLen + dataLen / 10 + 1024; }

int KCodec::Encode(TCodeInfo* codeInfo) {
    if (!codeInfo) return 0;
    if (codeInfo->dwDataLen) std::memcpy(codeInfo->lpPack, codeInfo->lpData, codeInfo->dwDataLen);
    codeInfo->dwPackLen = codeInfo->dwDataLen;
    return 1;
}

int KCodec::Decode(TCodeInfo* codeInfo) {
    if (!codeInfo) return 0;
    // On entry dwDataLen is the room in lpData; on return it is the length written.
    if (codeInfo->dwPackLen > codeInfo->dwDataLen) {
        codeInfo->dwDataLen = 0;
        return 0;
    }
    if (codeInfo->dwPackLen) std::memcpy(codeInfo->lpData, codeInfo->lpPack, codeInfo->dwPackLen);
    codeInfo->dwDataLen = codeInfo->dwPackLen;
    return 1;
}

void g_InitCodec(KCodec** codec, int method) {
    if (!codec) return;
    switch (method) {
    case CODEC_NONE: *codec = new (std::nothrow) KCodec; break;
    case CODEC_LZO: *codec = new (std::nothrow) KCodecLzo; break;
    // An unknown method yields null, so callers must test the pointer.
    default: *codec = nullptr; break;
    }
}

void g_FreeCodec(KCodec** codec, int method) {
    if (!codec || !*codec) return;
    if (method == CODEC_LZO) {
        if (auto* lzo = dynamic_cast<KCodecLzo*>(*codec)) lzo->FreeWorkMemory();
    }
    delete *codec;
    *codec = nullptr;
}

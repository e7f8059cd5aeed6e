// The LZO codec: LZO1X-1 compression, and decompression of LZO1X streams by
// the library's safe decompressor, bounded by both buffers.
#pragma once

#include "engine/KCodec.h"
#include "engine/KMemClass.h"

class KCodecLzo : public KCodec {
public:
    // 1, with the packed length set; 0 when the work memory cannot be had.
    int Encode(TCodeInfo* codeInfo) override;
    // 1 when the stream decodes into the unpacked buffer and ends exactly at
    // its end marker; otherwise 0 with the unpacked length 0.
    int Decode(TCodeInfo* codeInfo) override;
    // Frees the compressor's work memory (kept from the first encoding on).
    void FreeWorkMemory() { m_WorkMem.Free(); }
    // The compressor's work memory size (the library's constant for this
    // machine's pointer size).
    static uint32_t WorkMemorySize();

private:
    KMemClass m_WorkMem;
};

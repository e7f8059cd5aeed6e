// Packs one whole file into a single packed file behind a "PACK" header, or
// unpacks it again.  Packed file (little-endian): "PACK", the unpacked size,
// the packed size and the codec method (unsigned 32-bit each), then the
// packed bytes.
#pragma once

#include <cstdint>

#include "engine/KCodec.h"

class KPakTool {
public:
    static constexpr uint32_t kHeaderSize = 16;

    KPakTool() = default;
    ~KPakTool();
    KPakTool(const KPakTool&) = delete;
    KPakTool& operator=(const KPakTool&) = delete;

    // 1 when the source (more than 16 bytes, not packed already) was packed
    // into the target with the codec method; otherwise 0.
    int Pack(const char* source, const char* target, int method);
    // 1 when the source was unpacked whole into the target; 0 (and no
    // target written) when it is no packed file, is cut short or does not
    // decode to the size its header names.
    int UnPack(const char* source, const char* target);

private:
    KCodec* m_pCodec = nullptr;
    int m_nCompressMethod = 0;
};

// Block codecs selected by a method number: method 0 copies, method 2 is LZO
// (KCodecLzo.h).  The codec-packed files (KPakData, KPakTool) keep the method
// in their headers and code their data through these objects.
#pragma once

#include <cstdint>

// The block handed to a codec.  Encoding reads the unpacked pair and fills
// the packed buffer and length; decoding reads the packed pair and fills the
// unpacked buffer and length.  The caller owns both buffers: for encoding the
// packed buffer holds KCodec::GetPackLen(unpacked length) bytes, for decoding
// the unpacked length says on entry how many bytes the unpacked buffer holds.
struct TCodeInfo {
    uint8_t* lpData;     // unpacked data
    uint32_t dwDataLen;  // unpacked length
    uint8_t* lpPack;     // packed data
    uint32_t dwPackLen;  // packed length
};

enum : int {
    CODEC_NONE = 0,  // copy
    CODEC_LZO = 2,
};

class KCodec {
public:
    KCodec() = default;
    KCodec(const KCodec&) = delete;
    KCodec& operator=(const KCodec&) = delete;
    virtual ~KCodec() = default;

    // The size the packed buffer must have: n + n / 10 + 1024.
    virtual uint32_t GetPackLen(uint32_t dataLen);
    // Copies the unpacked bytes; the packed length becomes the unpacked one.
    virtual int Encode(TCodeInfo* codeInfo);
    // Copies the packed bytes; 0 (unpacked length 0) when they do not fit the
    // unpacked buffer.
    virtual int Decode(TCodeInfo* codeInfo);
};

// Creates the codec of a method (null for an unknown method).
void g_InitCodec(KCodec** codec, int method);
// Destroys a codec and sets the pointer to null; nothing for a null codec.
void g_FreeCodec(KCodec** codec, int method);

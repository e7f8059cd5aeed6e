/*
 * Packs one file into, or unpacks it from, a container made of a short header and a single packed
 * block. Both directions read the source into memory, run the codec there and write the target,
 * returning 1 on success and 0 on failure. The header holds the mark, the unpacked size, the
 * packed size and the method, in that order, so Pack and UnPack must change together. The codec
 * member is created for one call and freed with the method number it was made with.
 */
#include "engine/KPakTool.h"

#include <cstring>

#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "engine/KMemClass.h"
#include "engine/KTimer.h"
#include "platform/ByteReader.h"

namespace {

// Releases a file on every path.
struct FileHolder {
    IFile* f = nullptr;
    ~FileHolder() { reset(); }
    void reset() {
        if (f) {
            f->Close();
            f->Release();
            // Cleared so that the destructor does nothing after an early reset.
            f = nullptr;
        }
    }
};

// An LZO stream unpacks to at most 255 bytes per packed byte (plus a little);
// a header naming more is not believed.
bool PlausibleSizes(uint32_t unpacked, uint32_t packed) {
    // Computed in 64 bits so that large sizes cannot wrap. For 10 packed bytes the limit is 10 *
    // 256 + 1024 = 3584.
    return static_cast<uint64_t>(unpacked) <= static_cast<uint64_t>(packed) * 256 + 1024;
}

}  // namespace

KPakTool::~KPakTool() { g_FreeCodec(&m_pCodec, m_nCompressMethod); }

int KPakTool::Pack(const char* source, const char* target, int method) {
    g_FreeCodec(&m_pCodec, m_nCompressMethod);
    FileHolder src;
    src.f = g_OpenFile(source, 0, 0);
    if (!src.f) return 0;
    uint32_t size = src.f->Size();
    if (size <= kHeaderSize) return 0;

    m_nCompressMethod = method;
    g_InitCodec(&m_pCodec, method);
    if (!m_pCodec) return 0;

    KMemClass data, packed;
    uint32_t packLen = m_pCodec->GetPackLen(size);
    // A wrapped sum shows as a smaller one: by KCodec's formula, 4000000000 gives 105033728.
    if (packLen < size) return 0;  // 4 GB sources do not fit the header's sizes
    auto* dataBytes = static_cast<uint8_t*>(data.Alloc(size));
    auto* packBytes = static_cast<uint8_t*>(packed.Alloc(packLen));
    if (!dataBytes || !packBytes) {
        g_FreeCodec(&m_pCodec, m_nCompressMethod);
        return 0;
    }
    // Data that already starts with the mark is refused, so a packed file is not packed twice; an
    // archive starting with PACKAGE is refused too.
    if (src.f->Read(dataBytes, size) != size || std::memcmp(dataBytes, "PACK", 4) == 0) {
        g_FreeCodec(&m_pCodec, m_nCompressMethod);
        return 0;
    }
    // Closed before the target is created, so the source is no longer open if both names are the
    // same file.
    src.reset();

    FileHolder dst;
    dst.f = g_CreateFile(target);
    if (!dst.f) {
        g_FreeCodec(&m_pCodec, m_nCompressMethod);
        return 0;
    }

    TCodeInfo ci{dataBytes, size, packBytes, 0};
    KTimer timer;
    timer.Start();
    int encoded = m_pCodec->Encode(&ci);
    g_DebugLog("Encode time = %d ms", static_cast<int>(timer.GetElapse()));
    g_FreeCodec(&m_pCodec, m_nCompressMethod);
    if (!encoded || ci.dwPackLen > packLen) return 0;

    plat::ByteWriter w;
    w.str("PACK").u32(size).u32(ci.dwPackLen).u32(static_cast<uint32_t>(method));
    if (dst.f->Write(w.buffer().data(), kHeaderSize) != kHeaderSize ||
        dst.f->Write(packBytes, ci.dwPackLen) != ci.dwPackLen)
        return 0;
    return 1;
}

int KPakTool::UnPack(const char* source, const char* target) {
    g_FreeCodec(&m_pCodec, m_nCompressMethod);
    FileHolder src;
    src.f = g_OpenFile(source, 0, 0);
    if (!src.f) return 0;
    uint32_t fileSize = src.f->Size();
    if (fileSize <= kHeaderSize) return 0;

    uint8_t header[kHeaderSize];
    if (src.f->Read(header, kHeaderSize) != kHeaderSize || std::memcmp(header, "PACK", 4) != 0) return 0;
    plat::ByteReader hr(header, sizeof(header));
    hr.skip(4);
    uint32_t unpackedSize = hr.u32();
    uint32_t packedSize = hr.u32();
    int method = hr.i32();
    // The packed bytes must be in the file, and the unpacked size believable.
    if (packedSize > fileSize - kHeaderSize || !PlausibleSizes(unpackedSize, packedSize)) return 0;

    m_nCompressMethod = method;
    g_InitCodec(&m_pCodec, method);
    if (!m_pCodec) return 0;

    KMemClass packed, data;
    auto* packBytes = static_cast<uint8_t*>(packed.Alloc(packedSize));
    auto* dataBytes = static_cast<uint8_t*>(data.Alloc(unpackedSize));
    // A null buffer counts as a failure only when its size is not 0.
    bool ok = (packBytes || packedSize == 0) && (dataBytes || unpackedSize == 0) &&
              src.f->Read(packBytes, packedSize) == packedSize;
    src.reset();

    // Decoded before the target is made, so that a failed unpack leaves no
    // half-written file behind.
    if (ok) {
        uint8_t none = 0;
        TCodeInfo ci{dataBytes ? dataBytes : &none, unpackedSize, packBytes ? packBytes : &none, packedSize};
        KTimer timer;
        timer.Start();
        int decoded = m_pCodec->Decode(&ci);
        g_DebugLog("Decode time = %d ms", static_cast<int>(timer.GetElapse()));
        // Decode takes unpackedSize as the room and reports the true length, so output shorter
        // than the header names is refused.
        ok = decoded && ci.dwDataLen == unpackedSize;
    }
    g_FreeCodec(&m_pCodec, m_nCompressMethod);
    if (!ok) return 0;

    FileHolder dst;
    dst.f = g_CreateFile(target);
    if (!dst.f) return 0;
    return dst.f->Write(dataBytes, unpackedSize) == unpackedSize ? 1 : 0;
}

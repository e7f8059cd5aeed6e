/*
 * Parses a zip member's local header and unpacks the member's bytes into a buffer of known size.
 * Decode refuses what it cannot handle by the header's flags, then copies or inflates by its
 * method, and finally compares the output's checksum with the header's. A failure is logged and
 * returns 0, and the output buffer may already have been written by then.
 */
#include <zlib.h>

#include <cstring>

#include "engine/KDebug.h"
#include "engine/KZipFile.h"
#include "platform/ByteReader.h"

bool KZipLocalHeader::Parse(const uint8_t* bytes, uint32_t size) {
    plat::ByteReader r(bytes, size);
    signature = r.u32();
    version = r.u16();
    flags = r.u16();
    method = r.u16();
    time = r.u16();
    date = r.u16();
    crc = r.u32();
    compressedSize = r.u32();
    uncompressedSize = r.u32();
    nameLength = r.u16();
    extraLength = r.u16();
    // The fields are assigned before this test, so they mean something only when it returns true.
    return r.ok() && signature == kSignature;
}

namespace {

// Raw DEFLATE (no zlib or gzip wrapper) into exactly outSize bytes.
bool Inflate(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize) {
    z_stream zs{};
    // Negative window bits tell zlib to expect raw DEFLATE data without a header or trailer.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    // Stands in for a null buffer, with a count of 0, so that zlib gets a valid pointer for an
    // empty member.
    uint8_t none = 0;
    zs.next_in = const_cast<Bytef*>(in ? in : &none);
    zs.avail_in = in ? inSize : 0;
    zs.next_out = out ? out : &none;
    zs.avail_out = out ? outSize : 0;
    int r = inflate(&zs, Z_FINISH);
    // Both tests are needed: a stream longer than outSize never reaches its end, and a shorter one
    // ends with total_out too small.
    bool ok = r == Z_STREAM_END && zs.total_out == outSize;
    inflateEnd(&zs);
    return ok;
}

// CRC-32 of a buffer, fed to zlib in pieces its uInt counts can hold.
uint32_t Crc32(const uint8_t* data, uint32_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0 && data) {
        // A size of 0xC0000000 goes through in three pieces of 0x40000000.
        const uInt n = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, data, n);
        data += n;
        size -= n;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace

int KZipCodec::Decode(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                      const KZipLocalHeader& header) {
    m_Header = header;
    if (m_Header.flags & FLAG_ENCRYPTED) {
        g_DebugLog("KZipCodec: The Zip File is Encrypt!");
        return 0;
    }
    // With this flag the zip format puts the CRC and sizes after the data, so the header's CRC
    // could not be used for the check below.
    if (m_Header.flags & FLAG_DATA_DESCRIPTOR) {
        g_DebugLog("KZipCodec::extract_inflate() error");
        return 0;
    }
    switch (m_Header.method) {
    case METHOD_STORED:
        if (inSize != outSize) {
            g_DebugLog("KZipCodec: stored member of %u bytes where %u were expected", inSize, outSize);
            return 0;
        }
        // An empty member may come with null pointers, which memcpy must not be given.
        if (outSize) std::memcpy(out, in, outSize);
        break;
    case METHOD_DEFLATED:
        if (!Inflate(in, inSize, out, outSize)) {
            g_DebugLog("KZipCodec::extract_inflate() error");
            return 0;
        }
        break;
    default:
        g_DebugLog("KZipCodec: Unsuport compress method");
        return 0;
    }
    // Damaged bytes can still decode to the right size: only the checksum
    // tells.
    const uint32_t crc = Crc32(out, outSize);
    if (crc != m_Header.crc) {
        g_DebugLog("KZipCodec: member fails its CRC check (%08X where %08X was expected)", crc, m_Header.crc);
        return 0;
    }
    return 1;
}

// Builds zip archives in memory for tests: stored members and members
// deflated by zlib (raw DEFLATE), with the local headers, the central
// directory and the end record.  Header-only.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteReader.h"

namespace ziptest {

// Raw DEFLATE of the data; strategy Z_FIXED gives fixed-Huffman blocks,
// level 0 stored blocks.
inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in, int level = 6, int strategy = Z_DEFAULT_STRATEGY) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, strategy);
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(in.size())) + 16);
    uint8_t none = 0;
    zs.next_in = const_cast<Bytef*>(in.empty() ? &none : in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct Member {
    std::string name;
    std::vector<uint8_t> data;
    uint16_t method = 8;
    int level = 6;
    int strategy = Z_DEFAULT_STRATEGY;
    uint16_t flags = 0;
    // When set, these bytes are stored as the member's compressed data.
    std::vector<uint8_t> raw;
    bool useRaw = false;
    // Central directory's uncompressed size, when it should lie.
    int64_t claimedSize = -1;
    // Central directory's CRC-32, when it should lie.
    int64_t claimedCrc = -1;
};

struct Built {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> localOffsets;
    uint32_t dirOffset = 0;
};

inline Built Build(const std::vector<Member>& members) {
    plat::ByteWriter w;
    Built b;
    struct Central {
        uint32_t crc, csize, usize, offset;
    };
    std::vector<Central> central;
    for (const Member& m : members) {
        std::vector<uint8_t> packed = m.useRaw ? m.raw : (m.method == 8 ? Deflate(m.data, m.level, m.strategy) : m.data);
        uint32_t crc = static_cast<uint32_t>(crc32(0, m.data.data(), static_cast<uInt>(m.data.size())));
        uint32_t usize = m.claimedSize >= 0 ? static_cast<uint32_t>(m.claimedSize) : static_cast<uint32_t>(m.data.size());
        uint32_t offset = static_cast<uint32_t>(w.size());
        b.localOffsets.push_back(offset);
        w.u32(0x04034b50).u16(20).u16(m.flags).u16(m.method).u16(0).u16(0);
        w.u32(crc).u32(static_cast<uint32_t>(packed.size())).u32(usize);
        w.u16(static_cast<uint16_t>(m.name.size())).u16(0).str(m.name);
        w.bytes(packed.data(), packed.size());
        uint32_t dirCrc = m.claimedCrc >= 0 ? static_cast<uint32_t>(m.claimedCrc) : crc;
        central.push_back({dirCrc, static_cast<uint32_t>(packed.size()), usize, offset});
    }
    b.dirOffset = static_cast<uint32_t>(w.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        const Central& c = central[i];
        w.u32(0x02014b50).u16(20).u16(20).u16(m.flags).u16(m.method).u16(0).u16(0);
        w.u32(c.crc).u32(c.csize).u32(c.usize);
        w.u16(static_cast<uint16_t>(m.name.size())).u16(0).u16(0).u16(0).u16(0).u32(0).u32(c.offset);
        w.str(m.name);
    }
    uint32_t dirSize = static_cast<uint32_t>(w.size()) - b.dirOffset;
    w.u32(0x06054b50).u16(0).u16(0).u16(static_cast<uint16_t>(members.size()));
    w.u16(static_cast<uint16_t>(members.size())).u32(dirSize).u32(b.dirOffset).u16(0);
    b.bytes = w.buffer();
    return b;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace ziptest

// Builds package files in memory for tests, benchmarks and fuzz seeds:
// plain, NRV2B-compressed and frame-by-frame sprite elements, indexed by the
// element id of their package path.  Header-only.
#pragma once

#include <ucl/ucl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/KPakList.h"
#include "platform/ByteReader.h"

namespace paktest {

inline std::vector<uint8_t> Nrv2b(const std::vector<uint8_t>& in) {
    static const bool ready = ucl_init() == UCL_E_OK;
    (void)ready;
    std::vector<uint8_t> out(in.size() + in.size() / 8 + 256);
    ucl_uint outLen = static_cast<ucl_uint>(out.size());
    ucl_nrv2b_99_compress(in.data(), static_cast<ucl_uint>(in.size()), out.data(), &outLen, nullptr, 10, nullptr,
                          nullptr);
    out.resize(outLen);
    return out;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A sprite frame: the 8-byte frame header and some run bytes.
inline std::vector<uint8_t> Frame(uint16_t w, uint16_t h, uint8_t fill) {
    plat::ByteWriter fw;
    fw.u16(w).u16(h).u16(1).u16(2);
    for (int row = 0; row < h; ++row) fw.u8(static_cast<uint8_t>(w)).u8(255).bytes(std::string(w, char(fill)).data(), w);
    return fw.buffer();
}

// A sprite file read whole: header, palette, SPROFFS table, frames.
inline std::vector<uint8_t> SpriteFile(const std::vector<std::vector<uint8_t>>& frames, uint16_t colours = 4) {
    plat::ByteWriter w;
    w.str(std::string("SPR\0", 4)).u16(64).u16(48).u16(32).u16(40).u16(static_cast<uint16_t>(frames.size()));
    w.u16(colours).u16(1).u16(3).zeros(12);
    for (int i = 0; i < colours * 3; ++i) w.u8(static_cast<uint8_t>(i));
    uint32_t off = 0;
    for (auto& f : frames) {
        w.u32(off).u32(static_cast<uint32_t>(f.size()));
        off += static_cast<uint32_t>(f.size());
    }
    for (auto& f : frames) w.bytes(f.data(), f.size());
    return w.buffer();
}

class PakWriter {
public:
    struct Elem {
        uint32_t id;
        std::vector<uint8_t> stored;
        uint32_t decodedSize;
        uint8_t flags;
    };

    static uint32_t IdOf(const std::string& packName) { return KPakList::FileNameToId(packName.c_str()); }

    // name: the package path with its leading backslash ("\settings\a.txt").
    PakWriter& Plain(const std::string& name, const std::vector<uint8_t>& data) {
        elems_.push_back({IdOf(name), data, static_cast<uint32_t>(data.size()), 0x00});
        return *this;
    }
    PakWriter& Compressed(const std::string& name, const std::vector<uint8_t>& data, uint8_t flags = 0x01) {
        elems_.push_back({IdOf(name), Nrv2b(data), static_cast<uint32_t>(data.size()), flags});
        return *this;
    }
    PakWriter& Raw(uint32_t id, const std::vector<uint8_t>& stored, uint32_t decodedSize, uint8_t flags) {
        elems_.push_back({id, stored, decodedSize, flags});
        return *this;
    }
    // A sprite stored frame by frame; each frame NRV2B-compressed when
    // compress, else stored plainly (negative decoded length).
    PakWriter& SpriteByFrame(const std::string& name, const std::vector<std::vector<uint8_t>>& frames,
                             bool compress, uint16_t colours = 4) {
        plat::ByteWriter w;
        w.str(std::string("SPR\0", 4)).u16(64).u16(48).u16(32).u16(40).u16(static_cast<uint16_t>(frames.size()));
        w.u16(colours).u16(1).u16(3).zeros(12);
        for (int i = 0; i < colours * 3; ++i) w.u8(static_cast<uint8_t>(i));
        std::vector<std::vector<uint8_t>> stored;
        for (auto& f : frames) stored.push_back(compress ? Nrv2b(f) : f);
        for (size_t i = 0; i < frames.size(); ++i) {
            w.u32(static_cast<uint32_t>(stored[i].size()));
            w.i32(compress ? static_cast<int32_t>(frames[i].size()) : -static_cast<int32_t>(frames[i].size()));
        }
        for (auto& s : stored) w.bytes(s.data(), s.size());
        elems_.push_back({IdOf(name), w.buffer(), 0, static_cast<uint8_t>(compress ? 0x11 : 0x10)});
        return *this;
    }

    // The package image.  Element data follows the header in the order
    // added; the index comes last, sorted by id.
    std::vector<uint8_t> Build() const {
        plat::ByteWriter w;
        w.str("PACK").u32(static_cast<uint32_t>(elems_.size())).u32(0).u32(32).zeros(16);
        std::vector<uint32_t> offsets;
        for (auto& e : elems_) {
            offsets.push_back(static_cast<uint32_t>(w.size()));
            w.bytes(e.stored.data(), e.stored.size());
        }
        std::vector<size_t> order(elems_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return elems_[a].id < elems_[b].id; });
        const uint32_t indexOffset = static_cast<uint32_t>(w.size());
        w.patchU32(8, indexOffset);
        for (size_t i : order) {
            const Elem& e = elems_[i];
            w.u32(e.id).u32(offsets[i]).u32(e.decodedSize);
            w.u32((static_cast<uint32_t>(e.flags) << 24) | static_cast<uint32_t>(e.stored.size() & 0xFFFFFF));
        }
        return w.buffer();
    }

private:
    std::vector<Elem> elems_;
};

}  // namespace paktest

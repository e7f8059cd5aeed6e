/*
 * Builds cursor files byte by byte in memory. One bitmap builder supplies the header, palette and
 * two pixel planes; the static file puts a directory in front of them and the bare resource only a
 * hot spot. The animated file nests whole static files as chunks inside a RIFF container, each
 * chunk's contents being finished first because its size is written ahead of them.
 */
#include "support/ui_cursor_files.h"

#include "platform/ByteReader.h"

std::vector<uint8_t> UiMakeCursorDib(const UiCursorSpec& s) {
    plat::ByteWriter w;
    // The header gives twice the height because the colour and mask planes are stacked: a 4 by 4
    // cursor says 8.
    w.u32(40).i32(s.width).i32(s.height * 2).u16(1).u16(static_cast<uint16_t>(s.bits)).u32(0).u32(0);
    w.u32(0).u32(0).u32(static_cast<uint32_t>(s.colorsUsed)).u32(0);
    if (s.bits <= 8) {
        // Zero colours used means the full palette, 2 entries at 1 bit or 256 at 8. Entries are
        // stored blue, green, red, so entry 1 is 16, 0x20, 254.
        int n = s.colorsUsed ? s.colorsUsed : (1 << s.bits);
        for (int i = 0; i < n; ++i) w.u8(static_cast<uint8_t>(i * 16)).u8(0x20).u8(static_cast<uint8_t>(255 - i)).u8(0);
    }
    // Rows are padded to 4 bytes: a width of 4 takes 4 bytes at 1 bit and 12 at 24 bits.
    size_t xorStride = ((static_cast<size_t>(s.width) * s.bits + 31) / 32) * 4;
    size_t andStride = ((static_cast<size_t>(s.width) + 31) / 32) * 4;
    for (size_t i = 0; i < xorStride * s.height; ++i) w.u8(s.fill);
    for (size_t i = 0; i < andStride * s.height; ++i) w.u8(s.mask);
    return w.buffer();
}

std::vector<uint8_t> UiMakeCurFile(const UiCursorSpec& s) {
    std::vector<uint8_t> dib = UiMakeCursorDib(s);
    plat::ByteWriter w;
    w.u16(0).u16(2).u16(1);
    w.u8(static_cast<uint8_t>(s.width)).u8(static_cast<uint8_t>(s.height)).u8(0).u8(0);
    w.u16(static_cast<uint16_t>(s.hotX)).u16(static_cast<uint16_t>(s.hotY));
    // The bitmap begins at offset 22, after the 6-byte directory header and its one 16-byte entry.
    w.u32(static_cast<uint32_t>(dib.size())).u32(6 + 16);
    w.bytes(dib.data(), dib.size());
    return w.buffer();
}

std::vector<uint8_t> UiMakeCursorResource(const UiCursorSpec& s) {
    std::vector<uint8_t> dib = UiMakeCursorDib(s);
    plat::ByteWriter w;
    w.u16(static_cast<uint16_t>(s.hotX)).u16(static_cast<uint16_t>(s.hotY));
    w.bytes(dib.data(), dib.size());
    return w.buffer();
}

namespace {
void Chunk(plat::ByteWriter& w, const char* id, const std::vector<uint8_t>& data) {
    w.bytes(id, 4).u32(static_cast<uint32_t>(data.size()));
    w.bytes(data.data(), data.size());
    // RIFF chunks start on even offsets. The pad byte is not counted in the chunk's size field.
    if (data.size() & 1) w.u8(0);
}
}  // namespace

std::vector<uint8_t> UiMakeAniFile(int frames, int steps, const std::vector<uint32_t>& rates,
                                   const std::vector<uint32_t>& sequence, uint32_t defaultRate) {
    plat::ByteWriter body;
    body.str("ACON");
    plat::ByteWriter head;
    // Nine 32-bit fields make up the 36 bytes declared first; the closing flag of 1 marks the
    // frames as icon or cursor data.
    head.u32(36).u32(static_cast<uint32_t>(frames)).u32(static_cast<uint32_t>(steps)).u32(0).u32(0).u32(0).u32(1);
    head.u32(defaultRate).u32(1);
    Chunk(body, "anih", head.buffer());
    if (!rates.empty()) {
        plat::ByteWriter r;
        for (uint32_t v : rates) r.u32(v);
        Chunk(body, "rate", r.buffer());
    }
    if (!sequence.empty()) {
        plat::ByteWriter q;
        for (uint32_t v : sequence) q.u32(v);
        Chunk(body, "seq ", q.buffer());
    }
    plat::ByteWriter list;
    list.str("fram");
    for (int i = 0; i < frames; ++i) {
        UiCursorSpec spec;
        // Gives each frame its own pattern, such as 0x33 for frame 3, so a test can see which one
        // is shown.
        spec.fill = static_cast<uint8_t>(i * 0x11);
        Chunk(list, "icon", UiMakeCurFile(spec));
    }
    Chunk(body, "LIST", list.buffer());
    plat::ByteWriter w;
    w.str("RIFF").u32(static_cast<uint32_t>(body.size()));
    w.bytes(body.buffer().data(), body.size());
    return w.buffer();
}

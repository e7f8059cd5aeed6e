// One frame of 1,000 sprite records and 200 lines of encoded text on an
// 800 x 600 canvas (null display).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KRepresentShell2.h"
#include "engine/KFilePath.h"
#include "platform/Backend.h"
#include "platform/ByteReader.h"
#include "platform/ScratchFolder.h"

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight after. Binary mode keeps bytes of value 10 unchanged on Windows.
void Write(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A 48 x 64 sprite of 8 frames: a transparent border, a half-transparent
// band and an opaque body on every row.
std::vector<uint8_t> Sprite() {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 8; ++f) {
        plat::ByteWriter w;
        w.u16(48).u16(64).u16(0).u16(0);
        // A row is a series of runs, a count and an alpha each, with palette indices following
        // where the alpha is not 0. The counts must add up to the width: 8 + 8 + 24 + 8 = 48. That
        // takes 40 bytes, so a frame is 8 + 64 * 40 = 2568 bytes.
        for (int r = 0; r < 64; ++r) {
            w.u8(8).u8(0);
            w.u8(8).u8(128);
            for (int i = 0; i < 8; ++i) w.u8(uint8_t(i + f));
            w.u8(24).u8(255);
            for (int i = 0; i < 24; ++i) w.u8(uint8_t(i * 7 + r));
            w.u8(8).u8(0);
        }
        frames.push_back(w.buffer());
    }
    plat::ByteWriter s;
    s.str(std::string("SPR\0", 4)).u16(48).u16(64).u16(24).u16(60).u16(8).u16(256).u16(1).u16(5).zeros(12);
    for (int i = 0; i < 256; ++i) s.u8(uint8_t(i)).u8(uint8_t(255 - i)).u8(uint8_t(i * 3));
    // Offsets count from the end of this table, not from the start of the file: frame 0 is at 0,
    // frame 1 at 2568.
    uint32_t off = 0;
    for (auto& f : frames) {
        s.u32(off).u32(uint32_t(f.size()));
        off += uint32_t(f.size());
    }
    for (auto& f : frames) s.bytes(f.data(), f.size());
    return s.buffer();
}

// A 12 x 12 font with a glyph for every printable byte.
std::vector<uint8_t> Font() {
    // The spare first byte keeps glyph offsets above 0, the value left for codes 0 to 32: code 33
    // starts at 1, code 34 at 37.
    std::vector<uint8_t> data(1, 0);
    std::vector<uint32_t> offsets(256, 0);
    for (int c = 33; c < 256; ++c) {
        offsets[size_t(c)] = uint32_t(data.size());
        for (int r = 0; r < 12; ++r) {
            // A run byte holds the level in its top three bits and the length in the low five; 2
            // clear, 8 at level 7 and 2 at level 3 fill the 12 pixels.
            data.push_back(uint8_t(2));
            data.push_back(uint8_t((7 << 5) | 8));
            data.push_back(uint8_t((3 << 5) | 2));
        }
    }
    plat::ByteWriter f;
    f.str(std::string("ASF\0", 4)).u32(uint32_t(data.size())).u32(256).u16(12).u16(12);
    for (uint32_t o : offsets) f.u32(o);
    f.bytes(data.data(), data.size());
    return f.buffer();
}

void BM_Frame(benchmark::State& state) {
    plat::SetBackend(plat::Backend::Null);
    plat::ScratchFolder scratch("vy-pictura2-bench");  // removed when the benchmark ends
    const std::filesystem::path root = scratch.Path();
    Write(root / "spr" / "hero.spr", Sprite());
    Write(root / "font" / "f12.asf", Font());
    g_SetRootPath(root.string().c_str());
    g_SetFilePath("\\");
    auto* shell = new KRepresentShell2();
    if (!shell->Initialize(800, 600, 0, REPRESENT_INTERFACE_VERSION) || !shell->LoadFont("\\font\\f12.asf", 0, 12)) {
        state.SkipWithError("set-up failed");
        shell->Release();
        return;
    }
    // The records are built once and not reset between frames, so the id and position written back
    // by the first lookup by name serve the later frames.
    std::vector<KDrawImage> recs(1000);
    for (int i = 0; i < 1000; ++i) {
        KDrawImage& r = recs[size_t(i)];
        std::memset(&r, 0, sizeof r);
        r.x = (i * 37) % 800;
        r.y = (i * 53) % 1200;
        r.type = IMAGE_TYPE_SPRITE;
        r.mode = uint8_t(i % 3 == 0 ? DRAW_MODE_COPY : DRAW_MODE_ALPHA);
        r.alpha = 255;
        r.flags = DRAW_FLAG_CENTRED;
        std::strcpy(r.name, "\\spr\\hero.spr");
        r.pos = -1;
        r.frame = int16_t(i % 8);
    }
    // The length is given because the text holds a zero byte at index 9, where a plain literal
    // would end.
    const std::string line = std::string("Hello \x02\xFF\x80\x00world\x03 and some more text to lay out", 46);
    shell->SetCamera(400, 600, 0);
    for (auto _ : state) {
        shell->BeginFrame(1, 0x203040);
        shell->DrawBatch(int(recs.size()), recs.data(), DRAW_KIND_IMAGES, 0);
        for (int i = 0; i < 200; ++i) {
            KRichTextParam p{};
            p.x = (i % 2) * 400;
            p.y = (i / 2) * 6;
            p.z = REPRESENT_SCREEN_Z;
            p.maxLines = 2;
            p.color = 0xFFFFFF;
            shell->DrawRichText(12, &p, line.data(), int(line.size()), 380);
        }
        shell->EndFrame();
    }
    shell->Release();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

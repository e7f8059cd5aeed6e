// A shell on the null display in a scratch game folder, with builders for
// sprite, font and package files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/PakWriter.h"
#include "KRepresentShell2.h"
#include "engine/KColors.h"
#include "engine/KFilePath.h"
#include "engine/KPakList.h"
#include "platform/Backend.h"
#include "platform/ByteReader.h"
#include "platform/Display.h"
#include "platform/ScratchFolder.h"
#include "represent/iRepresentShell.h"

namespace pictest {

// One run of a sprite frame row: length, alpha and (alpha > 0) one index for
// every pixel.
struct RunSpec {
    // Stored in one byte, so at most 255; the lengths of a row should add up to the frame width,
    // which FrameOf does not check.
    int length;
    int alpha;
    // Palette entry; not written when alpha is 0.
    int index;
};

// A frame whose every row is the given runs.
inline std::vector<uint8_t> FrameOf(int w, int h, int ox, int oy, const std::vector<RunSpec>& row) {
    plat::ByteWriter f;
    // An 8-byte header, then the same runs for each row. For a width of 6 and runs of 1 clear, 4
    // opaque and 1 half-clear pixel, a row takes 2 + 6 + 3 = 11 bytes, and 5 rows make a frame of
    // 63 bytes.
    f.u16(uint16_t(w)).u16(uint16_t(h)).u16(uint16_t(ox)).u16(uint16_t(oy));
    for (int r = 0; r < h; ++r)
        for (const RunSpec& s : row) {
            f.u8(uint8_t(s.length)).u8(uint8_t(s.alpha));
            if (s.alpha)
                for (int i = 0; i < s.length; ++i) f.u8(uint8_t(s.index));
        }
    return f.buffer();
}

// A sprite file read whole; palette entries given as 0xRRGGBB.
inline std::vector<uint8_t> SpriteOf(int w, int h, int cx, int cy, const std::vector<uint32_t>& palette,
                                     const std::vector<std::vector<uint8_t>>& frames) {
    plat::ByteWriter s;
    // The explicit length 4 keeps the zero byte that a plain C string would lose. The header comes
    // to 32 bytes, with the palette right behind it.
    s.str(std::string("SPR\0", 4)).u16(uint16_t(w)).u16(uint16_t(h)).u16(uint16_t(cx)).u16(uint16_t(cy));
    s.u16(uint16_t(frames.size())).u16(uint16_t(palette.size())).u16(1).u16(5).zeros(12);
    for (uint32_t c : palette) s.u8(uint8_t(c >> 16)).u8(uint8_t(c >> 8)).u8(uint8_t(c));
    // Offsets count from the first frame's data, not from the start of the file: after a first
    // frame of 63 bytes the second entry says 63. The frames must therefore follow in table order
    // with no gaps.
    uint32_t off = 0;
    for (auto& f : frames) {
        s.u32(off).u32(uint32_t(f.size()));
        off += uint32_t(f.size());
    }
    for (auto& f : frames) s.bytes(f.data(), f.size());
    return s.buffer();
}

// An ASF font whose glyphs for the given bytes are solid w x h blocks.
inline std::vector<uint8_t> FontOf(int w, int h, const std::string& glyphs) {
    // One filler byte puts the first glyph at offset 1, so offset 0 is left for bytes that have no
    // glyph.
    std::vector<uint8_t> data(1, 0);
    std::vector<uint32_t> offsets(256, 0);
    // Unsigned, because bytes such as 0xB0 would otherwise give a negative index.
    for (unsigned char c : glyphs) {
        offsets[c] = uint32_t(data.size());
        for (int r = 0; r < h; ++r) {
            int left = w;
            while (left > 0) {
                // The length has only the low five bits of the byte, so a row 40 wide is split
                // into runs of 31 and 9. The top three bits are all set for solid pixels: a run of
                // 2 is 0xE2.
                const int n = left > 31 ? 31 : left;
                data.push_back(uint8_t((7 << 5) | n));
                left -= n;
            }
        }
    }
    plat::ByteWriter f;
    // Glyph offsets count from the start of data, which follows 16 bytes of header and 1024 bytes
    // of offsets.
    f.str(std::string("ASF\0", 4)).u32(uint32_t(data.size())).u32(256).u16(uint16_t(w)).u16(uint16_t(h));
    for (uint32_t o : offsets) f.u32(o);
    f.bytes(data.data(), data.size());
    return f.buffer();
}

// Gives each test a fresh shell with a frame already begun, and a game folder of its own. A
// derived SetUp calls this one first, since WriteFile needs root and loading needs the shell; a
// derived TearDown calls this one last.
class ShellTest : public ::testing::Test {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 48;

    void SetUp() override {
        plat::SetBackend(plat::Backend::Null);
        // The root and current paths are global to the process, so they are saved here and put
        // back in TearDown.
        g_GetRootPath(savedRoot_);
        g_GetFilePath(savedFile_);
        // A folder of its own with a unique name (under VY_TEST_WORK or
        // TMPDIR), removed after the test.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string prefix = std::string(info->test_suite_name()) + "." + info->name();
        // The test name becomes part of a folder name, so other characters turn into underscores.
        for (char& c : prefix)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
        scratch_ = std::make_unique<plat::ScratchFolder>(prefix.c_str());
        ASSERT_TRUE(scratch_->IsValid()) << "no scratch folder";
        root = scratch_->Path();
        // Set before the shell exists, so that whatever it opens is looked up in the scratch
        // folder.
        g_SetRootPath(root.string().c_str());
        g_SetFilePath("\\");
        shell = new KRepresentShell2();
        ASSERT_TRUE(shell->Initialize(kW, kH, 0, REPRESENT_INTERFACE_VERSION));
        // These tests look at the canvas right after each call: every call
        // draws at once (the frames test covers the kept frames).
        shell->SetChangeTracking(false);
        shell->BeginFrame(1, 0);
    }
    void TearDown() override {
        // Null when SetUp stopped at the scratch folder check; TearDown runs even then.
        if (shell) shell->Release();
        shell = nullptr;
        g_ClearPackageFiles();
        g_SetRootPath(savedRoot_);
        g_SetFilePath(savedFile_);
        // Last, after the shell and the packages have let go of the files in the folder.
        scratch_.reset();
    }

    void WriteFile(const std::string& rel, const std::vector<uint8_t>& bytes) {
        auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> ReadFile(const std::string& rel) {
        // A missing file reads as an empty vector, so callers check the size or content.
        std::ifstream in(root / rel, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Writes the packages as pak/<name> and a package.ini naming them.
    int LoadPaks(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& paks) {
        std::string ini = "[Package]\r\nPath=\\pak\r\n";
        for (size_t i = 0; i < paks.size(); ++i) {
            WriteFile("pak/" + paks[i].first, paks[i].second);
            // Entries are numbered from 0 in the order given: "0=first.pak", "1=second.pak".
            ini += std::to_string(i) + "=" + paks[i].first + "\r\n";
        }
        WriteFile("package.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
        return g_LoadPackageFiles("\\package.ini", "Package");
    }

    uint16_t Px(int x, int y) {
        int pitch = 0;
        auto* p = static_cast<uint8_t*>(shell->Canvas().LockCanvas(pitch));
        // Pitch is in bytes, so the row is found on the byte pointer before the cast to pixels.
        // Nothing checks x and y; they must lie on the canvas.
        const uint16_t v = reinterpret_cast<uint16_t*>(p + size_t(y) * pitch)[x];
        shell->Canvas().UnlockCanvas();
        return v;
    }
    // Turns 0xRRGGBB into the canvas's 16-bit form, for comparing with Px.
    static uint16_t Rgb(uint32_t c) { return g_RGB(int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF); }
    int CountPixels(uint16_t colour) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += Px(x, y) == colour;
        return n;
    }

    static KDrawImage ImageRecord(const char* name, int type, int x, int y, int frame = 0, int mode = 1,
                                  int flags = 0) {
        KDrawImage r;
        // Also ends the name with a zero when it is shorter than its field, as the copy below
        // brings none.
        std::memset(&r, 0, sizeof r);
        r.x = x, r.y = y;
        r.type = int16_t(type);
        std::memcpy(r.name, name, strnlen(name, sizeof r.name));
        r.pos = -1;
        r.frame = int16_t(frame);
        r.mode = uint8_t(mode);
        r.flags = uint8_t(flags);
        r.alpha = 255;
        return r;
    }

    // A test may release this shell and put another here; TearDown releases the one it finds.
    KRepresentShell2* shell = nullptr;
    std::filesystem::path root;

private:
    std::unique_ptr<plat::ScratchFolder> scratch_;
    char savedRoot_[KFILE_PATH_MAX];
    char savedFile_[KFILE_PATH_MAX];
};

}  // namespace pictest

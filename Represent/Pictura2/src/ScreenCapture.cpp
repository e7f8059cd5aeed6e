// Screen captures: the last presented frame as a 24-bit BMP or a JPEG.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "KRepresentShell2.h"
#include "engine/KBmpFile.h"
#include "engine/KFile.h"

namespace pictura {
namespace {

struct JpegError {
    jpeg_error_mgr mgr;
};

// libjpeg's stock error_exit ends the process, and the library expects the handler not to return.
// This one throws, which takes control to the catch in EncodeJpeg.
[[noreturn]] void OnJpegError(j_common_ptr) { throw 1; }

// Encodes blue-green-red rows (top row first) into JPEG bytes.
bool EncodeJpeg(const std::vector<uint8_t>& bgr, int width, int height, int quality, std::vector<uint8_t>* out) {
    jpeg_compress_struct c{};
    JpegError err{};
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    bool ok = false;
    try {
        jpeg_create_compress(&c);
        jpeg_mem_dest(&c, &mem, &memSize);
        c.image_width = static_cast<JDIMENSION>(width);
        c.image_height = static_cast<JDIMENSION>(height);
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // Chooses its settings from in_color_space, so the colour space and component count must
        // be set before it, and the quality, which replaces the default tables, after it.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, quality, TRUE);
        jpeg_start_compress(&c, TRUE);
        std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
        // jpeg_write_scanlines advances next_scanline, which serves as both loop counter and
        // source row.
        while (c.next_scanline < c.image_height) {
            const uint8_t* src = bgr.data() + size_t(c.next_scanline) * width * 3;
            for (int x = 0; x < width; ++x) {
                row[x * 3] = src[x * 3 + 2];
                row[x * 3 + 1] = src[x * 3 + 1];
                row[x * 3 + 2] = src[x * 3];
            }
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        // mem and memSize describe the finished stream only after jpeg_finish_compress has flushed
        // it.
        out->assign(mem, mem + memSize);
        ok = true;
    } catch (...) {
        ok = false;
    }
    jpeg_destroy_compress(&c);
    std::free(mem);
    return ok;
}

}  // namespace

bool SaveScreen(KDirectDraw& dd, int width, int height, const char* path, int asJpeg, uint32_t quality) {
    if (!path || !*path) return false;
    KDDSurface* primary = dd.GetPrimarySurface();
    if (!primary) return false;
    // The window shows the canvas from its top-left corner: the capture is the
    // part of the primary buffer the last frame was presented from.
    if (width > primary->GetWidth()) width = primary->GetWidth();
    if (height > primary->GetHeight()) height = primary->GetHeight();
    // Checked before the casts to size_t, which would turn a negative size into a huge one.
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> bgr;
    try {
        // Allocated before the lock, so running out of memory returns with the primary buffer not
        // locked.
        bgr.resize(size_t(width) * size_t(height) * 3);
    } catch (...) {
        return false;
    }
    int pitch = 0;
    const auto* base = static_cast<const uint8_t*>(dd.LockPrimaryBuffer(&pitch));
    if (!base) return false;
    // A full mask means 5-6-5 pixels; any other mask is read as 5-5-5.
    const bool is565 = dd.GetRGBBitMask16() == 0xFFFF;
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uint16_t*>(base + size_t(y) * size_t(pitch));
        uint8_t* dst = bgr.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            uint8_t r, g, b;
            if (is565) {
                // Each channel moves to the top of its byte and the low bits stay 0: 0xFFFF gives
                // 0xF8, 0xFC, 0xF8, and 0xF81F gives 0xF8, 0, 0xF8.
                r = (p >> 8) & 0xF8, g = (p >> 3) & 0xFC, b = (p << 3) & 0xFF;
            } else {
                r = (p >> 7) & 0xF8, g = (p >> 2) & 0xF8, b = (p << 3) & 0xFF;
            }
            dst[x * 3] = b, dst[x * 3 + 1] = g, dst[x * 3 + 2] = r;
        }
    }
    // The pixels are copied by now, so encoding and file writing run without the lock.
    dd.UnLockPrimaryBuffer();
    if (!asJpeg) return KBmpFile24::SaveBuffer24(path, bgr.data(), width * 3, width, height) != 0;
    // Compared while still unsigned: 0 becomes 1, and 0xFFFFFFFF becomes 100 instead of turning
    // negative.
    const int q = quality < 1 ? 1 : quality > 100 ? 100 : static_cast<int>(quality);
    std::vector<uint8_t> jpeg;
    if (!EncodeJpeg(bgr, width, height, q, &jpeg)) return false;
    return g_SaveWholeFile(path, jpeg.data(), jpeg.size()) != 0;
}

}  // namespace pictura

// Screen captures of the last presented frame, as BMP and as JPEG.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "support/ShellFixture.h"

namespace {

// Draws a frame with a known pattern, has the shell save it, and checks the file byte by byte,
// through libjpeg, or by loading it back as an image. DrawFrame has to end its frame first,
// because a capture shows what was last presented and not what the canvas holds now. The last test
// resets the device instead, and checks what survives.
class CaptureTest : public pictest::ShellTest {
protected:
    void DrawFrame() {
        shell->BeginFrame(1, 0x000000);
        KDrawAlphaRect white{};
        white.x1 = 0, white.y1 = 0, white.x2 = kW, white.y2 = kH / 2;
        white.color = {0xFF, 0xFF, 0xFF, 0};
        shell->DrawBatch(1, &white, DRAW_KIND_ALPHA_RECTS, 1);
        // Colour bytes run blue, green, red, so this point is red; the BMP test reads it back as
        // (248, 0, 0).
        KDrawPoint red{3, 30, 0, {0, 0, 0xFF, 0}};
        shell->DrawBatch(1, &red, DRAW_KIND_POINTS, 1);
        shell->EndFrame();
    }
};

// Joins four bytes, lowest first: 40 00 00 00 in hex gives 64. The caller makes sure that at + 3
// is inside the buffer.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST_F(CaptureTest, BmpHoldsTheLastPresentedFrame) {
    DrawFrame();
    // Drawn after presenting: not in the capture.
    KDrawPoint blue{5, 40, 0, {0xFF, 0, 0, 0}};
    shell->DrawBatch(1, &blue, DRAW_KIND_POINTS, 1);
    ASSERT_TRUE(shell->SaveScreenshot("\\shots\\a.bmp", 0, 0));
    const auto b = ReadFile("shots/a.bmp");
    // A 14-byte file header and a 40-byte info header come before the pixels; stopping here keeps
    // the fixed offsets below inside the buffer.
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 18), uint32_t(kW));
    // A positive height in a BMP means that the bottom row comes first, which px() relies on.
    EXPECT_EQ(Le32(b, 22), uint32_t(kH));
    EXPECT_EQ(b[28], 24);
    const size_t stride = kW * 3;  // already a multiple of 4
    ASSERT_EQ(b.size(), 54 + stride * kH);
    auto px = [&](int x, int y) {  // rows stored bottom-up, blue green red
        // With 64 x 48 pixels and a stride of 192, (3, 30) is in stored row 17: 54 + 17 * 192 + 9
        // = 3327.
        const size_t at = 54 + (kH - 1 - y) * stride + x * 3;
        return std::tuple<int, int, int>(b[at + 2], b[at + 1], b[at]);
    };
    EXPECT_EQ(px(0, 0), std::make_tuple(248, 252, 248));  // 5-6-5 white keeps its low bits 0
    EXPECT_EQ(px(3, 30), std::make_tuple(248, 0, 0));
    EXPECT_EQ(px(5, 40), std::make_tuple(0, 0, 0));
}

struct JpegErr {
    // Must stay the first member: the error handler gets a pointer to mgr and casts it to the
    // whole JpegErr.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Decodes a JPEG file into RGB rows; empty on failure.
std::vector<uint8_t> DecodeJpeg(const std::vector<uint8_t>& data, int* w, int* h) {
    jpeg_decompress_struct d{};
    JpegErr err{};
    d.err = jpeg_std_error(&err.mgr);
    // libjpeg's own error_exit ends the process. The replacement must not return either, so it
    // jumps back to the setjmp below.
    err.mgr.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1); };
    std::vector<uint8_t> out;
    // Zero on the first pass; a decoding error comes back here with 1. It has to be set before the
    // first libjpeg call that can fail.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return {};
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d, TRUE);
    // Reading the header picks a default output format, so the choice of RGB goes after it and
    // before the start of decompression, which also settles the output size.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    *w = int(d.output_width);
    *h = int(d.output_height);
    out.resize(size_t(*w) * *h * 3);
    // jpeg_read_scanlines advances output_scanline itself, which both picks the next row and ends
    // the loop.
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = out.data() + size_t(d.output_scanline) * *w * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

TEST_F(CaptureTest, JpegReadsBackWithQualityClamped) {
    DrawFrame();
    size_t lastSize = 0;
    // The order matters: 5000 comes right after 100, so lastSize then holds the size of the
    // quality 100 file.
    for (uint32_t q : {0u, 50u, 100u, 5000u}) {
        const std::string name = "shots/q" + std::to_string(q) + ".jpg";
        ASSERT_TRUE(shell->SaveScreenshot(("\\" + name).c_str(), 1, q)) << q;
        const auto data = ReadFile(name);
        int w = 0, h = 0;
        const auto rgb = DecodeJpeg(data, &w, &h);
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        ASSERT_FALSE(rgb.empty());
        if (q >= 50) {
            // Top half white, bottom half black, within the codec's error.
            EXPECT_GT(rgb[(5 * kW + 30) * 3], 230);
            // Green of pixel (30, 40): (40 * 64 + 30) * 3 + 1.
            EXPECT_LT(rgb[(40 * kW + 30) * 3 + 1], 25);
        }
        if (q == 5000) {
            EXPECT_EQ(data.size(), lastSize);  // the same as 100
        }
        lastSize = data.size();
    }
}

TEST_F(CaptureTest, FailuresWriteNothing) {
    // With a frame presented, the refusals below come from the file names and not from a lack of
    // anything to save.
    DrawFrame();
    EXPECT_FALSE(shell->SaveScreenshot(nullptr, 0, 0));
    EXPECT_FALSE(shell->SaveScreenshot("", 1, 80));
    EXPECT_FALSE(shell->SaveScreenshot("\\no\\such\\folder\\x.bmp\\", 0, 0));
}

TEST_F(CaptureTest, JpegCaptureLoadsBackAsAnImage) {
    DrawFrame();
    ASSERT_TRUE(shell->SaveScreenshot("\\shots\\frame.jpg", 1, 95));
    KImageInfo info{};
    ASSERT_TRUE(shell->GetImageInfo("\\shots\\frame.jpg", &info, IMAGE_TYPE_BITMAP16));
    EXPECT_EQ(info.width, kW);
    EXPECT_EQ(info.height, kH);
    EXPECT_EQ(info.frames, 1);
    EXPECT_FALSE(shell->GetImageInfo("\\shots\\frame.jpg", &info, IMAGE_TYPE_SPRITE));
    // The clear colour is neither black nor white, so a picture that was not drawn fails the pixel
    // checks.
    shell->BeginFrame(1, 0x0000FF);
    KDrawImage r = ImageRecord("\\shots\\frame.jpg", IMAGE_TYPE_BITMAP16, 0, 0);
    shell->DrawBatch(1, &r, DRAW_KIND_IMAGES, 1);
    // Can be read before EndFrame because the fixture turns change tracking off, and each call
    // draws at once.
    EXPECT_GT(g_Red(Px(30, 5)), 28);   // white half (5-bit channels)
    EXPECT_LT(g_Green(Px(30, 40)), 4);  // black half
    EXPECT_LT(g_Blue(Px(30, 40)), 4);
}

TEST_F(CaptureTest, ResetDeviceEmptiesTheStoreButKeepsCameraAndFonts) {
    WriteFile("font/f.asf", pictest::FontOf(2, 2, "a"));
    ASSERT_TRUE(shell->LoadFont("\\font\\f.asf", 0, 12));
    ASSERT_NE(shell->CreateImage("img", 2, 2, 0), 0u);
    shell->SetCamera(100, 100, 0);
    const int ox = shell->OriginX(), oy = shell->OriginY();
    // The refused version comes first, and the valid reset must still work after it.
    EXPECT_FALSE(shell->ResetDevice(kW, kH, 0, 18));
    ASSERT_TRUE(shell->ResetDevice(kW, kH, 0, REPRESENT_INTERFACE_VERSION));
    EXPECT_EQ(shell->Store().Count(), 0);
    EXPECT_EQ(shell->OriginX(), ox);
    EXPECT_EQ(shell->OriginY(), oy);
    shell->BeginFrame(1, 0);
    // The font is not loaded again: a white pixel shows that slot 12 still has its solid glyph.
    shell->DrawPlainText(12, "a", 1, 4, 4, 0xFFFFFF, 0, REPRESENT_SCREEN_Z, 0);
    EXPECT_EQ(Px(4, 4), Rgb(0xFFFFFF));
}

}  // namespace

/*
 * Produces JPEG files from a computed picture and decodes files back to RGB with libjpeg, which
 * gives tests a result to compare another decoder against. Pattern supplies the pixels, Make hands
 * them to MakeFrom for compression, and Reference goes the other way. Each compression or decoding
 * sets up and destroys its own libjpeg object, so calls share no state.
 */
#include "JpegFixtures.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace testjpeg {

std::vector<uint8_t> Pattern(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Red runs from 0 to 255 across the width: at width 16, x = 5 gives 5 * 255 / 15 = 85.
            // A width of 1 divides by 1 instead of zero.
            p[0] = static_cast<uint8_t>((x * 255) / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<uint8_t>((y * 255) / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<uint8_t>(((x + y) * 4) & 0xFF);
        }
    return rgb;
}

// pixels must hold three bytes per pixel for every Sampling; Grey keeps just the first byte of
// each triple.
std::vector<uint8_t> MakeFrom(const std::vector<uint8_t>& pixels, int width, int height, Sampling s, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // With out null the library allocates the buffer itself. out and outSize are final only after
    // jpeg_finish_compress, and the caller must free the buffer.
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    bool grey = s == Sampling::Grey;
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (!grey) {
        // 2x2 luma against 1x1 chroma halves the colour resolution both ways, for S420,
        // Progressive and Restart alike. S422 halves it across the width only.
        int h = 2, v = 2;
        if (s == Sampling::S444) h = v = 1;
        if (s == Sampling::S422) v = 1;
        c.comp_info[0].h_samp_factor = h;
        c.comp_info[0].v_samp_factor = v;
        for (int i = 1; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    }
    if (s == Sampling::Progressive) jpeg_simple_progression(&c);
    if (s == Sampling::Restart) c.restart_interval = 2;
    jpeg_start_compress(&c, TRUE);
    const size_t stride = static_cast<size_t>(width) * c.input_components;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = &pixels[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            if (grey) row[x] = src[x * 3];
            else
                for (int k = 0; k < 3; ++k) row[x * 3 + k] = src[x * 3 + k];
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> file(out, out + outSize);
    jpeg_destroy_compress(&c);
    std::free(out);
    return file;
}

std::vector<uint8_t> Make(int width, int height, Sampling s, int quality) {
    return MakeFrom(Pattern(width, height), width, height, s, quality);
}

bool Reference(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint8_t>& rgb) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    // These settings must follow jpeg_read_header, which fills in the defaults, and precede
    // jpeg_start_decompress, which acts on them and fixes the output size.
    d.out_color_space = JCS_RGB;
    d.dct_method = JDCT_ISLOW;
    d.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d);
    width = static_cast<int>(d.output_width);
    height = static_cast<int>(d.output_height);
    rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    while (d.output_scanline < d.output_height) {
        JSAMPROW rp = &rgb[static_cast<size_t>(d.output_scanline) * width * 3];
        jpeg_read_scanlines(&d, &rp, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

}  // namespace testjpeg

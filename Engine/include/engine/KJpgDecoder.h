// The engine's own decoder of baseline JPEG pictures (Huffman coded, JFIF
// YCbCr; grey, 4:2:0 and 4:4:4) straight into 16-bit pixels of the display's
// 555 or 565 layout.  Everything else a JPEG file may hold is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct JPG_IMAGE_DESC {
    int32_t layout;  // 0 grey, 1 colour 4:2:0, 2 colour 4:4:4
    int32_t width;   // output width: picture width rounded up to whole MCUs
    int32_t height;  // output height, likewise
};
static_assert(sizeof(JPG_IMAGE_DESC) == 12);

// One decoder state: the output format, the colour tables and, between a
// successful parse and the decode that uses it up, the tables and data of one
// picture.  Used from one thread at a time.
class KJpgDecoder {
public:
    KJpgDecoder();

    // Chooses the output format (555 or 565) and builds the colour tables.
    // vectorised: the scan is decoded with the widest vectors and bit
    // operations the processor has; 0 keeps it to the plain ones (the pixels
    // are the same).  Always 1.
    int Init(int is555, int vectorised);
    // Reads the markers up to the scan.  1 and the description, or 0.  The
    // bytes are copied; the caller's buffer is never changed.
    int ParseHeader(const uint8_t* data, size_t size, JPG_IMAGE_DESC* desc);
    // Decodes the parsed picture into width x height pixels (rows pitch bytes
    // apart).  0 when no parsed picture waits, when the buffer is too small,
    // or when the coded data is broken or ends early.  Uses up the parse.
    int Decode(uint16_t* pixels, size_t pixelCount, int pitchBytes, const JPG_IMAGE_DESC* desc);

    bool Is555() const { return is555_; }

    // Largest output this decoder accepts (pixels); larger pictures are refused.
    static constexpr int64_t kMaxPixels = 8192 * 8192;

private:
    // Codes of up to kLookupBits bits are found with one look-up in `fast`,
    // by the next kLookupBits bits.  For a code whose magnitude bits fit as
    // well, the whole result: value << 16 | symbol << 8 | bits taken, where
    // an AC symbol is its run of zeros, and kEndOfBlockRun for the end of the
    // block.  For any other code that fits, symbol << 16 | length << 8 (no
    // bits taken).  0 for a longer code.
    struct Huffman {
        bool defined = false;
        uint8_t symbols[256] = {};
        int32_t mincode[17] = {};
        int32_t maxcode[18] = {};
        int32_t valptr[17] = {};
        static constexpr int kLookupBits = 12;
        static constexpr int kEndOfBlockRun = 64;
        // Written whole by each table's definition before any use.
        int32_t fast[1 << kLookupBits];
    };
    struct Component {
        int h = 0, v = 0, tq = 0, td = 0, ta = 0;
        bool present = false;
    };
    class BitReader;

    void ResetTables();
    bool ReadSOF0(const uint8_t* seg, size_t len);
    bool ReadDHT(const uint8_t* seg, size_t len);
    bool ReadDQT(const uint8_t* seg, size_t len);
    bool ReadSOS(const uint8_t* seg, size_t len);
    // Decodes one block's coefficients (natural order, scaled for the
    // transform) into out, which must be all zero.  The highest zig-zag
    // position written, or -1 when the data is broken.
    int DecodeBlock(BitReader& br, int comp, int32_t out[64]);
    // Decodes every MCU of the parsed scan into the pixels.  false when the
    // data is broken.  kWide: compiled for processors with AVX2 and BMI2.
    template <bool k555, bool kWide>
    bool DecodeScan(BitReader& br, uint16_t* pixels, size_t pitch, int width, int height);
    // The scan's entry points for every processor and for the wide ones.
    struct Scan;

    bool is555_ = false;
    uint16_t greyRamp_[64];
    // Colour: the 7-bit luma plus these offsets (by chroma sample), clamped.
    int16_t redFromCr_[256], greenFromCb_[256], greenFromCr_[256], blueFromCb_[256];

    // Frame of the last SOF0.
    bool haveFrame_ = false;
    int width_ = 0, height_ = 0, compCount_ = 0;
    Component comp_[4];  // by id 1..3
    int32_t quant_[4][64];  // by zig-zag position, scaled for the transform
    bool quantDefined_[4];
    Huffman dc_[4], ac_[4];
    int predictor_[4];
    int layout_ = 0;
    bool parsed_ = false;
    bool wide_ = true;
    // The entropy-coded data with the stuffing removed, followed by
    // kScanPad zero bytes, so the bit reader may load whole words without
    // checking where it is: it stops within one block of the end (a block
    // takes at most 64 codes of at most 16 + 11 bits: 216 bytes).
    static constexpr size_t kScanPad = 512;
    // The buffer outlives a decode while it is at most kKeptScanBytes.
    static constexpr size_t kKeptScanBytes = 1 << 20;
    std::unique_ptr<uint8_t[]> scan_;
    size_t scanCapacity_ = 0;
    size_t scanBytes_ = 0;
};

// The process-wide decoder and its three calls, in the order every picture
// takes: init, parse, decode.
int jpg_decoder_init(int is555, int vectorised);
int jpg_parse_header(const uint8_t* data, size_t size, JPG_IMAGE_DESC* desc);
int jpg_decode_image(uint16_t* pixels, size_t pixelCount, JPG_IMAGE_DESC* desc);
int jpg_decode_image_pitch(uint16_t* pixels, size_t pixelCount, int pitchBytes, JPG_IMAGE_DESC* desc);

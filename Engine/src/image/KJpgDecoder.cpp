/*
 * Turns a JPEG in memory into 16-bit pixels in two steps. ParseHeader walks the marker segments,
 * fills the component, quantisation and Huffman tables, checks them against the supported layouts
 * and copies the entropy-coded data into scan_. Decode runs the plain or wide scan over that copy
 * and then resets the tables, so each parse serves one decode. The pixel format and colour tables
 * come from Init and outlast both. The free functions at the end share one decoder, so one
 * picture's parse and decode must not be interleaved with another's.
 */
#include "engine/KJpgDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "KJpgScan.h"
#include "platform/ByteReader.h"

using namespace jpgscan;

// The wide scan: AVX2 for the transform, BMI2's shifts for the bit reader.
bool jpgscan::HasWideScan() {
#if defined(JPG_AVX2_PATH)
    // Needed when the query can run before static constructors have set up the processor data.
    __builtin_cpu_init();
    // These are the features JPG_WIDE_TARGET compiles for; a processor lacking one could meet an
    // instruction it does not have.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

KJpgDecoder::KJpgDecoder() {
    Init(0, 1);
    ResetTables();
}

int KJpgDecoder::Init(int is555, int vectorised) {
    is555_ = is555 != 0;
    // Only a permission: Decode also asks whether the processor has the instructions.
    wide_ = vectorised != 0;
    // Indexed by the top six bits of luma. Index 63 gives 0xFFFF in 5-6-5 and 0x7FFF in 5-5-5.
    for (int i = 0; i < 64; ++i) {
        if (is555_) {
            uint16_t l = static_cast<uint16_t>(i >> 1);
            greyRamp_[i] = static_cast<uint16_t>((l << 10) | (l << 5) | l);
        } else {
            greyRamp_[i] = static_cast<uint16_t>(((i >> 1) << 11) | (i << 5) | (i >> 1));
        }
    }
    // Colour works on 7-bit channels: luma / 2 plus a chroma offset, clamped.
    for (int s = 0; s < 256; ++s) {
        // DecodeScan reads these four tables where SSE2 is absent and otherwise computes the same
        // offsets in registers. For example, a Cr of 255 gives (int)(127 * 1.402 + 1) >> 1 = 179
        // >> 1 = 89 for red.
        redFromCr_[s] = jpgcolour::Offset(s, jpgcolour::kRedFromCr);
        greenFromCb_[s] = jpgcolour::Offset(s, jpgcolour::kGreenFromCb);
        greenFromCr_[s] = jpgcolour::Offset(s, jpgcolour::kGreenFromCr);
        blueFromCb_[s] = jpgcolour::Offset(s, jpgcolour::kBlueFromCb);
    }
    return 1;
}

void KJpgDecoder::ResetTables() {
    for (int i = 0; i < 4; ++i) {
        // Clearing the flags is enough: ReadDHT refuses a table already flagged, and ParseHeader
        // refuses a scan that names an unflagged one, so old contents are not used.
        quantDefined_[i] = false;
        dc_[i].defined = false;
        ac_[i].defined = false;
    }
    parsed_ = false;
    // A small buffer is kept for the next picture; a big one goes.
    if (scanCapacity_ > kKeptScanBytes) {
        scan_.reset();
        scanCapacity_ = 0;
    }
    scanBytes_ = 0;
}

bool KJpgDecoder::ReadSOF0(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    r.u8();  // precision: 8 bits assumed
    int height = r.u16be();
    int width = r.u16be();
    int count = r.u8();
    if (!r.ok() || count < 1 || count > 3 || width == 0 || height == 0) return false;
    for (auto& c : comp_) c = Component{};
    for (int i = 0; i < count; ++i) {
        int id = r.u8();
        int samp = r.u8();
        int tq = r.u8();
        // The id is the index into comp_, so slot 0 stays empty and a file that numbers its
        // components otherwise is refused.
        if (!r.ok() || id < 1 || id > 3) return false;
        int h = samp >> 4, v = samp & 15;
        if (h < 1 || h > 2 || v < 1 || v > 2) return false;
        comp_[id].h = h;
        comp_[id].v = v;
        comp_[id].tq = tq & 3;
        comp_[id].present = true;
    }
    width_ = width;
    height_ = height;
    compCount_ = count;
    haveFrame_ = true;
    return true;
}

bool KJpgDecoder::ReadDHT(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    // One segment may carry several tables back to back.
    while (r.ok() && !r.atEnd()) {
        int tc = r.u8();
        uint8_t counts[16];
        if (!r.bytes(counts, 16)) return false;
        int total = 0;
        for (int i = 0; i < 16; ++i) total += counts[i];
        if (total > 256) return false;
        Huffman& h = (tc & 0x10) ? ac_[tc & 3] : dc_[tc & 3];
        if (h.defined) return false;  // each table once per file
        if (!r.bytes(h.symbols, static_cast<size_t>(total))) return false;
        // Canonical codes, shortest first.
        int code = 0, k = 0;
        // With no codes of length 1, two of length 2 and one of length 3, the first two are 00 and
        // 01; code then goes from 2 to 4, so the last is 100.
        for (int l = 1; l <= 16; ++l) {
            if (counts[l - 1]) {
                h.valptr[l] = k;
                h.mincode[l] = code;
                code += counts[l - 1];
                k += counts[l - 1];
                if (code > (1 << l)) return false;  // more codes than the length holds
                h.maxcode[l] = code - 1;
            } else {
                h.maxcode[l] = -1;
            }
            code <<= 1;
        }
        h.maxcode[17] = 0x7FFFFFFF;
        // The look-up.  A DC symbol is a magnitude size of at most 11, an AC
        // symbol is run << 4 | size.  An AC whole result holds the run rather
        // than the symbol, for a coefficient (size 1..10) and for the end of
        // block (as a run of kEndOfBlockRun, past any block's end); the run
        // of sixteen zeros, and the sizes the decoder refuses, take the slow
        // path.  Canonical codes, in order, fill a prefix of the table.
        constexpr int kBits = Huffman::kLookupBits;
        const bool dcTable = (tc & 0x10) == 0;
        int filled = 0;
        for (int l = 1; l <= kBits; ++l) {
            if (h.maxcode[l] < 0) continue;
            const int shift = kBits - l;
            for (int c = h.mincode[l]; c <= h.maxcode[l]; ++c) {
                const int symbol = h.symbols[(h.valptr[l] + c - h.mincode[l]) & 0xFF];
                // A code of length l owns every index that begins with its bits, which is 1 <<
                // shift entries in a row.
                int32_t* span = h.fast + (c << shift);
                filled = (c + 1) << shift;
                const int size = dcTable ? symbol : (symbol & 15);
                if (!dcTable && symbol == 0) {
                    std::fill(span, span + (1 << shift), (Huffman::kEndOfBlockRun << 8) | l);
                    continue;
                }
                const bool whole = dcTable ? symbol <= 11 && l + size <= kBits
                                           : size != 0 && size <= 10 && l + size <= kBits;
                if (!whole) {
                    // The low byte stays zero, which sends DecodeBlock to SlowSymbol; that takes
                    // the length from the second byte and the symbol from above it.
                    std::fill(span, span + (1 << shift), (symbol << 16) | (l << 8));
                    continue;
                }
                // Each value of the magnitude bits, then whatever follows.
                const int middle = dcTable ? symbol : symbol >> 4;
                const int rest = shift - size;
                for (int m = 0; m < (1 << size); ++m) {
                    const int value = size ? Extend(m, size) : 0;
                    // The low byte is the number of bits to take, the second the run (unused for
                    // DC), and the upper half the signed value. For AC symbol 0x12 with a 4-bit
                    // code and magnitude bits 01, that is 6 bits, run 1, value -2.
                    const int32_t entry =
                        static_cast<int32_t>(static_cast<uint32_t>(value) << 16) | (middle << 8) | (l + size);
                    std::fill(span + (m << rest), span + ((m + 1) << rest), entry);
                }
            }
        }
        // Zero tells SlowSymbol that no short code matches and longer ones must be tried. It also
        // wipes entries left from an earlier picture.
        std::fill(h.fast + filled, h.fast + (1 << kBits), 0);
        h.defined = true;
    }
    return r.ok();
}

bool KJpgDecoder::ReadDQT(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    while (r.ok() && !r.atEnd()) {
        int pq = r.u8();
        int n = pq & 3;
        // Stored in zig-zag order; each entry takes the transform's scale
        // factors of its position.
        static const auto scale = [] {
            std::array<double, 64> t{};
            const double pi = 3.14159265358979323846;
            for (int k = 0; k < 64; ++k) {
                int u = kZigZag[k] & 7, v = kZigZag[k] >> 3;
                double su = u ? std::sqrt(2.0) * std::cos(u * pi / 16) : 1.0;
                double sv = v ? std::sqrt(2.0) * std::cos(v * pi / 16) : 1.0;
                // For the DC term the factor is 2^11, so an entry of 16 is stored as 32768.
                // Dequantise later removes kQuantFracBits and leaves kScaleBits for the transform.
                t[k] = su * sv * (1 << (kScaleBits + kQuantFracBits));
            }
            return t;
        }();
        for (int k = 0; k < 64; ++k) {
            // Bit 4 of the table byte selects 16-bit entries.
            int v = (pq & 0x10) ? r.u16be() : r.u8();
            // At most 65535 * 1.93 * 2^11 < 2^28.
            quant_[n][k] = static_cast<int32_t>(std::lround(v * scale[k]));
        }
        if (!r.ok()) return false;
        quantDefined_[n] = true;
    }
    return r.ok();
}

bool KJpgDecoder::ReadSOS(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    int count = r.u8();
    // The scan must hold all the frame's components. haveFrame_ is still false when the frame
    // header was of a skipped kind, so progressive files are refused here.
    if (!r.ok() || !haveFrame_ || count != compCount_) return false;
    for (int i = 0; i < count; ++i) {
        int id = r.u8();
        int tables = r.u8();
        if (!r.ok() || id < 1 || id > 3 || !comp_[id].present) return false;
        comp_[id].td = (tables >> 4) & 3;
        comp_[id].ta = tables & 3;
    }
    return true;
}

int KJpgDecoder::ParseHeader(const uint8_t* data, size_t size, JPG_IMAGE_DESC* desc) {
    ResetTables();
    haveFrame_ = false;
    if (!data || !desc || size < 2 || data[0] != 0xFF || data[1] != 0xD8) return 0;
    size_t pos = 2;
    for (;;) {
        while (pos < size && data[pos] != 0xFF) ++pos;
        while (pos < size && data[pos] == 0xFF) ++pos;
        if (pos >= size) return 0;
        uint8_t marker = data[pos++];
        // These markers stand alone, with no length field to read.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8) continue;
        // A restart interval is refused because the scan loop has no handling for restart markers.
        if (marker == 0xD9 || marker == 0xDD) return 0;
        if (size - pos < 2) return 0;
        // The length counts its own two bytes, hence the minimum of 2.
        size_t segLen = (static_cast<size_t>(data[pos]) << 8) | data[pos + 1];
        if (segLen < 2 || segLen > size - pos) return 0;
        const uint8_t* seg = data + pos + 2;
        size_t body = segLen - 2;
        pos += segLen;
        bool ok = true;
        switch (marker) {
            case 0xC0: ok = ReadSOF0(seg, body); break;
            case 0xC4: ok = ReadDHT(seg, body); break;
            case 0xDB: ok = ReadDQT(seg, body); break;
            case 0xDA: ok = ReadSOS(seg, body); break;
            default: break;  // APPn, COM and every other frame kind are skipped
        }
        if (!ok) return 0;
        // Leaves the loop with pos at the first entropy-coded byte.
        if (marker == 0xDA) break;
    }

    const Component& y = comp_[1];
    if (!y.present) return 0;
    if (compCount_ == 1) {
        // One component: the scan holds one block per 8x8 pixels whatever the
        // sampling factors say.
        layout_ = 0;
    } else if (compCount_ == 3) {
        // Only 2x2 luma (layout 1, six blocks an MCU) and 1x1 luma (layout 2, three blocks) are
        // supported, both with unsampled chroma factors of 1.
        if (y.h != y.v) return 0;
        if (comp_[2].h != 1 || comp_[2].v != 1 || comp_[3].h != 1 || comp_[3].v != 1) return 0;
        layout_ = (y.h == 2) ? 1 : 2;
    } else {
        return 0;
    }
    // Every table the scan refers to must exist.
    for (int id = 1; id <= compCount_; ++id) {
        const Component& c = comp_[id];
        if (!quantDefined_[c.tq] || !dc_[c.td].defined || !ac_[c.ta].defined) return 0;
    }
    int mcu = (layout_ == 1) ? 16 : 8;
    // The scan writes whole MCUs, so the size reported to the caller is rounded up: width 100
    // becomes 112 with 16-pixel MCUs. The product of two such sizes can exceed 32 bits.
    int64_t w = (static_cast<int64_t>(width_) + mcu - 1) / mcu * mcu;
    int64_t h = (static_cast<int64_t>(height_) + mcu - 1) / mcu * mcu;
    if (w * h > kMaxPixels) return 0;

    // The entropy-coded data with the byte stuffing removed, up to the
    // first marker, then the zero padding the bit reader relies on.
    const size_t need = size - pos + kScanPad;
    // Removing stuffing never lengthens the data, so the rest of the file plus the padding is
    // always enough room.
    if (scanCapacity_ < need) {
        // Released first so that two big buffers are not held at once, and so that a failed
        // allocation leaves pointer and capacity in agreement.
        scan_.reset();
        scanCapacity_ = 0;
        scan_.reset(new (std::nothrow) uint8_t[need]);
        if (!scan_) return 0;
        scanCapacity_ = need;
    }
    uint8_t* out = scan_.get();
    size_t n = 0;
    // Copies the runs between 0xFF bytes whole. For example, 12 FF 00 34 FF D9 becomes 12 FF 34,
    // the marker ending the copy.
    while (pos < size) {
        const void* ff = std::memchr(data + pos, 0xFF, size - pos);
        size_t run = ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - (data + pos)) : size - pos;
        std::memcpy(out + n, data + pos, run);
        n += run;
        pos += run;
        if (pos >= size || pos + 1 >= size) break;
        uint8_t next = data[pos + 1];
        if (next == 0x00) {
            out[n++] = 0xFF;
            pos += 2;
        } else if (next == 0xFF) {
            pos += 2;
        } else {
            break;
        }
    }
    std::memset(out + n, 0, kScanPad);
    scanBytes_ = n;
    desc->layout = layout_;
    desc->width = static_cast<int32_t>(w);
    desc->height = static_cast<int32_t>(h);
    parsed_ = true;
    return 1;
}

int KJpgDecoder::Decode(uint16_t* pixels, size_t pixelCount, int pitchBytes, const JPG_IMAGE_DESC* desc) {
    if (!parsed_) return 0;
    parsed_ = false;  // the decode uses up the parse, whatever happens
    // Its destructor resets the tables on every return below, failures included.
    struct Release {
        KJpgDecoder* d;
        ~Release() { d->ResetTables(); }
    } release{this};
    if (!pixels || !desc || desc->width <= 0 || desc->height <= 0) return 0;
    const int W = desc->width, H = desc->height;
    // Counted in pixels from here on; a pitch of zero or less means rows without gaps.
    const size_t pitch = pitchBytes > 0 ? static_cast<size_t>(pitchBytes) / 2 : static_cast<size_t>(W);
    // The last row needs only its W pixels: 16 by 8 at a pitch of 20 needs 20 * 7 + 16 = 156.
    if (pitch < static_cast<size_t>(W) || pitch * (H - 1) + W > pixelCount) return 0;
    if (desc->layout != layout_) return 0;

    // DC terms are coded as differences, so each component starts its scan from zero.
    predictor_[1] = predictor_[2] = predictor_[3] = 0;
    BitReader br(scan_.get(), scanBytes_);
    // The processor is asked once, at the first decode to reach this line.
    static const bool wideScan = jpgscan::HasWideScan();
    const bool ok = wide_ && wideScan ? Scan::Wide(*this, br, pixels, pitch, W, H)
                                      : Scan::Plain(*this, br, pixels, pitch, W, H);
    return ok ? 1 : 0;
}

namespace {
// Built at first use. It carries state from a parse to its decode and nothing here locks it, so
// threads must take turns over the whole pair.
KJpgDecoder& ProcessDecoder() {
    static KJpgDecoder decoder;
    return decoder;
}
}  // namespace

int jpg_decoder_init(int is555, int vectorised) { return ProcessDecoder().Init(is555, vectorised); }

int jpg_parse_header(const uint8_t* data, size_t size, JPG_IMAGE_DESC* desc) {
    return ProcessDecoder().ParseHeader(data, size, desc);
}

int jpg_decode_image(uint16_t* pixels, size_t pixelCount, JPG_IMAGE_DESC* desc) {
    return ProcessDecoder().Decode(pixels, pixelCount, 0, desc);
}

int jpg_decode_image_pitch(uint16_t* pixels, size_t pixelCount, int pitchBytes, JPG_IMAGE_DESC* desc) {
    return ProcessDecoder().Decode(pixels, pixelCount, pitchBytes, desc);
}

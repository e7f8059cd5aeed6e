#include "engine/KJpgDecoder.h"

#include <cmath>
#include <cstring>

#include "platform/ByteReader.h"

namespace {

// Zig-zag index -> natural (row-major) position in the 8x8 block.
constexpr uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Inverse-DCT basis: kIdct[x][u] = round(4096 * C(u)/2 * cos((2x+1)u*pi/16)).
struct IdctTable {
    int32_t t[8][8];
    IdctTable() {
        const double pi = 3.14159265358979323846;
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u) {
                double c = (u == 0) ? std::sqrt(0.5) : 1.0;
                t[x][u] = static_cast<int32_t>(std::lround(4096.0 * c / 2.0 * std::cos((2 * x + 1) * u * pi / 16.0)));
            }
    }
};
const IdctTable& Idct() {
    static const IdctTable table;
    return table;
}

// Coefficients carry the factor 16 of the stored quantisation entries.  The
// output is the level-shifted sample, clamped to -128..127.
void InverseDct(const int16_t in[64], int out[64]) {
    const auto& T = Idct().t;
    int32_t rows[64];
    for (int y = 0; y < 8; ++y) {
        const int16_t* c = in + y * 8;
        bool acZero = true;
        for (int u = 1; u < 8; ++u)
            if (c[u]) {
                acZero = false;
                break;
            }
        for (int x = 0; x < 8; ++x) {
            int64_t acc = 0;
            if (acZero) acc = static_cast<int64_t>(c[0]) * T[x][0];
            else
                for (int u = 0; u < 8; ++u) acc += static_cast<int64_t>(c[u]) * T[x][u];
            rows[y * 8 + x] = static_cast<int32_t>((acc + 128) >> 8);
        }
    }
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            int64_t acc = 0;
            for (int v = 0; v < 8; ++v) acc += static_cast<int64_t>(rows[v * 8 + x]) * T[y][v];
            int s = static_cast<int>((acc + (1 << 19)) >> 20);
            out[y * 8 + x] = s < -128 ? -128 : (s > 127 ? 127 : s);
        }
}

int16_t Saturate16(int64_t v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

int Clamp127(int v) { return v < 0 ? 0 : (v > 127 ? 127 : v); }

}  // namespace

// Reads the entropy-coded bits most significant first.  Past the end it
// yields zero bits; bits taken past the end are counted, so a truncated scan
// is noticed.
class KJpgDecoder::BitReader {
public:
    explicit BitReader(const std::vector<uint8_t>& d) : data_(d), limitBits_(static_cast<uint64_t>(d.size()) * 8 + 32) {}
    // The next n (1..16) bits without taking them.
    int Peek(int n) {
        if (nbits_ < n) Fill();
        return static_cast<int>(acc_ >> (64 - n));
    }
    void Skip(int n) {
        acc_ <<= n;
        nbits_ -= n;
        consumed_ += static_cast<uint64_t>(n);
    }
    int Bits(int n) {
        if (n == 0) return 0;
        int v = Peek(n);
        Skip(n);
        return v;
    }
    bool Exhausted() const { return consumed_ > limitBits_; }

private:
    void Fill() {
        while (nbits_ <= 56) {
            uint8_t b = pos_ < data_.size() ? data_[pos_++] : 0;
            acc_ |= static_cast<uint64_t>(b) << (56 - nbits_);
            nbits_ += 8;
        }
    }
    const std::vector<uint8_t>& data_;
    size_t pos_ = 0;
    uint64_t acc_ = 0;
    int nbits_ = 0;
    uint64_t consumed_ = 0;
    uint64_t limitBits_;
};

KJpgDecoder::KJpgDecoder() {
    Init(0, 1);
    ResetTables();
}

int KJpgDecoder::Init(int is555, int /*vectorised*/) {
    is555_ = is555 != 0;
    for (int i = 0; i < 64; ++i) {
        if (is555_) {
            uint16_t l = static_cast<uint16_t>(i >> 1);
            greyRamp_[i] = static_cast<uint16_t>((l << 10) | (l << 5) | l);
        } else {
            greyRamp_[i] = static_cast<uint16_t>(((i >> 1) << 11) | (i << 5) | (i >> 1));
        }
    }
    for (int i = 0; i < 256; ++i) {
        double x = static_cast<int8_t>(static_cast<uint8_t>(i));
        redFromCr_[i] = static_cast<int16_t>(static_cast<int>(x * 1.402 + 1) >> 1);
        greenFromCb_[i] = static_cast<int16_t>(static_cast<int>(x * -0.34414 + 1) >> 1);
        greenFromCr_[i] = static_cast<int16_t>(static_cast<int>(x * -0.71414 + 1) >> 1);
        blueFromCb_[i] = static_cast<int16_t>(static_cast<int>(x * 1.772 + 1) >> 1);
    }
    return 1;
}

void KJpgDecoder::ResetTables() {
    for (int i = 0; i < 4; ++i) {
        quantDefined_[i] = false;
        dc_[i].defined = false;
        ac_[i].defined = false;
    }
    parsed_ = false;
    scan_.clear();
    scan_.shrink_to_fit();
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
        // Codes of up to kLookupBits bits are found with one table look-up:
        // entry = length << 8 | symbol, 0 for a longer code.
        std::memset(h.lookup, 0, sizeof(h.lookup));
        for (int l = 1; l <= Huffman::kLookupBits; ++l) {
            if (h.maxcode[l] < 0) continue;
            for (int code = h.mincode[l]; code <= h.maxcode[l]; ++code) {
                uint16_t entry = static_cast<uint16_t>((l << 8) | h.symbols[(h.valptr[l] + code - h.mincode[l]) & 0xFF]);
                int shift = Huffman::kLookupBits - l;
                for (int fill = 0; fill < (1 << shift); ++fill) h.lookup[(code << shift) | fill] = entry;
            }
        }
        h.defined = true;
    }
    return r.ok();
}

bool KJpgDecoder::ReadDQT(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    while (r.ok() && !r.atEnd()) {
        int pq = r.u8();
        int n = pq & 3;
        for (int k = 0; k < 64; ++k) {
            int v = (pq & 0x10) ? r.u16be() : r.u8();
            quant_[n][k] = v * 16;
        }
        if (!r.ok()) return false;
        quantDefined_[n] = true;
    }
    return r.ok();
}

bool KJpgDecoder::ReadSOS(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    int count = r.u8();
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
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8) continue;
        if (marker == 0xD9 || marker == 0xDD) return 0;
        if (size - pos < 2) return 0;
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
        if (marker == 0xDA) break;
    }

    const Component& y = comp_[1];
    if (!y.present) return 0;
    if (compCount_ == 1) {
        // One component: the scan holds one block per 8x8 pixels whatever the
        // sampling factors say.
        layout_ = 0;
    } else if (compCount_ == 3) {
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
    int64_t w = (static_cast<int64_t>(width_) + mcu - 1) / mcu * mcu;
    int64_t h = (static_cast<int64_t>(height_) + mcu - 1) / mcu * mcu;
    if (w * h > kMaxPixels) return 0;

    // The entropy-coded data with the byte stuffing removed.
    scan_.clear();
    scan_.reserve(size - pos);
    while (pos < size) {
        uint8_t b = data[pos];
        if (b != 0xFF) {
            scan_.push_back(b);
            ++pos;
            continue;
        }
        if (pos + 1 >= size) break;
        uint8_t next = data[pos + 1];
        if (next == 0x00) {
            scan_.push_back(0xFF);
            pos += 2;
        } else if (next == 0xFF) {
            pos += 2;
        } else {
            break;
        }
    }
    desc->layout = layout_;
    desc->width = static_cast<int32_t>(w);
    desc->height = static_cast<int32_t>(h);
    parsed_ = true;
    return 1;
}

bool KJpgDecoder::DecodeBlock(BitReader& br, int id, int16_t out[64]) {
    const Component& c = comp_[id];
    const int32_t* q = quant_[c.tq];
    auto decode = [&](const Huffman& h) -> int {
        int bits = br.Peek(16);
        uint16_t fast = h.lookup[bits >> (16 - Huffman::kLookupBits)];
        if (fast) {
            br.Skip(fast >> 8);
            return fast & 0xFF;
        }
        for (int l = Huffman::kLookupBits + 1; l <= 16; ++l) {
            int code = bits >> (16 - l);
            if (h.maxcode[l] >= 0 && code <= h.maxcode[l] && code >= h.mincode[l]) {
                br.Skip(l);
                return h.symbols[(h.valptr[l] + code - h.mincode[l]) & 0xFF];
            }
        }
        return -1;  // no code of any length matches
    };
    auto extend = [](int v, int t) { return v < (1 << (t - 1)) ? v - (1 << t) + 1 : v; };

    std::memset(out, 0, 64 * sizeof(int16_t));
    int t = decode(dc_[c.td]);
    if (t < 0 || t > 11) return false;
    int diff = t ? extend(br.Bits(t), t) : 0;
    // Real predictors stay small; a hostile stream cannot push them far.
    int p = predictor_[id] + diff;
    predictor_[id] = p < -65536 ? -65536 : (p > 65536 ? 65536 : p);
    out[0] = Saturate16(static_cast<int64_t>(predictor_[id]) * q[0]);
    for (int k = 1; k < 64;) {
        int rs = decode(ac_[c.ta]);
        if (rs < 0) return false;
        int r = rs >> 4, s = rs & 15;
        if (s == 0) {
            if (r != 15) break;  // end of block
            k += 16;
            if (k > 64) return false;
            continue;
        }
        k += r;
        if (k > 63 || s > 10) return false;
        out[kZigZag[k]] = Saturate16(static_cast<int64_t>(extend(br.Bits(s), s)) * q[k]);
        ++k;
    }
    return !br.Exhausted();
}

uint16_t KJpgDecoder::PackColour(int Y, int cb, int cr) const {
    int y = (Y + 128) >> 1;
    int r = Clamp127(y + redFromCr_[cr & 0xFF]);
    int g = Clamp127(y + greenFromCb_[cb & 0xFF] + greenFromCr_[cr & 0xFF]);
    int b = Clamp127(y + blueFromCb_[cb & 0xFF]);
    if (is555_) return static_cast<uint16_t>(((r >> 2) << 10) | ((g >> 2) << 5) | (b >> 2));
    return static_cast<uint16_t>(((r >> 2) << 11) | ((g >> 1) << 5) | (b >> 2));
}

int KJpgDecoder::Decode(uint16_t* pixels, size_t pixelCount, int pitchBytes, const JPG_IMAGE_DESC* desc) {
    if (!parsed_) return 0;
    parsed_ = false;  // the decode uses up the parse, whatever happens
    struct Release {
        KJpgDecoder* d;
        ~Release() { d->ResetTables(); }
    } release{this};
    if (!pixels || !desc || desc->width <= 0 || desc->height <= 0) return 0;
    const int W = desc->width, H = desc->height;
    const size_t pitch = pitchBytes > 0 ? static_cast<size_t>(pitchBytes) / 2 : static_cast<size_t>(W);
    if (pitch < static_cast<size_t>(W) || pitch * (H - 1) + W > pixelCount) return 0;
    if (desc->layout != layout_) return 0;

    predictor_[1] = predictor_[2] = predictor_[3] = 0;
    BitReader br(scan_);
    int16_t coef[64];
    int ys[4][64], cbs[64], crs[64];

    const int mcu = (layout_ == 1) ? 16 : 8;
    for (int my = 0; my < H; my += mcu) {
        for (int mx = 0; mx < W; mx += mcu) {
            if (layout_ == 0) {
                if (!DecodeBlock(br, 1, coef)) return 0;
                InverseDct(coef, ys[0]);
                for (int y = 0; y < 8; ++y) {
                    uint16_t* row = pixels + (my + y) * pitch + mx;
                    for (int x = 0; x < 8; ++x) row[x] = greyRamp_[(ys[0][y * 8 + x] + 128) >> 2];
                }
                continue;
            }
            int yBlocks = (layout_ == 1) ? 4 : 1;
            for (int b = 0; b < yBlocks; ++b) {
                if (!DecodeBlock(br, 1, coef)) return 0;
                InverseDct(coef, ys[b]);
            }
            if (!DecodeBlock(br, 2, coef)) return 0;
            InverseDct(coef, cbs);
            if (!DecodeBlock(br, 3, coef)) return 0;
            InverseDct(coef, crs);
            if (layout_ == 2) {
                for (int y = 0; y < 8; ++y) {
                    uint16_t* row = pixels + (my + y) * pitch + mx;
                    for (int x = 0; x < 8; ++x) row[x] = PackColour(ys[0][y * 8 + x], cbs[y * 8 + x], crs[y * 8 + x]);
                }
            } else {
                for (int y = 0; y < 16; ++y) {
                    uint16_t* row = pixels + (my + y) * pitch + mx;
                    for (int x = 0; x < 16; ++x) {
                        int b = (y >> 3) * 2 + (x >> 3);
                        int c = (y >> 1) * 8 + (x >> 1);
                        row[x] = PackColour(ys[b][(y & 7) * 8 + (x & 7)], cbs[c], crs[c]);
                    }
                }
            }
        }
    }
    return 1;
}

namespace {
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

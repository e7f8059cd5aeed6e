/*
 * Decodes the bytes of a cursor file into top-down 32-bit frames plus a list of steps, and refuses
 * the file at the first rule it breaks. ParseCursorFile picks one of three paths by the leading
 * bytes: RIFF goes to DecodeAnimated, an icon directory to DecodeIconDirectory, anything else is
 * read as a hot spot and a bitmap. The paths nest, since each animated frame is itself a directory
 * and each directory entry ends in DecodeDib. Readers are passed by value, so a callee never moves
 * its caller's position. Decoders may leave partial output when they fail; ParseCursorFile clears
 * it.
 */
#include "ui/CursorFile.h"

#include <cstring>

#include "platform/ByteReader.h"

namespace {

// Stores the reason for a failure, if the caller wants one, and always returns false, so a check
// can refuse and explain in one return statement.
struct Fail {
    std::string* error;
    bool operator()(const char* why) const {
        if (error) *error = why;
        return false;
    }
};

// A device-independent bitmap with its colour (XOR) and mask (AND) planes,
// the height counting both.
bool DecodeDib(plat::ByteReader r, int hotX, int hotY, KUiCursorFrame& out, const Fail& fail) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (r.has(8) && std::memcmp(r.data() + r.pos(), kPng, 8) == 0) return fail("compressed (PNG) frames are not supported");
    uint32_t headerSize = r.u32();
    int32_t width = r.i32();
    int32_t height = r.i32();
    uint16_t planes = r.u16();
    uint16_t bits = r.u16();
    uint32_t compression = r.u32();
    r.skip(12);
    uint32_t colorsUsed = r.u32();
    r.skip(4);
    if (!r.ok()) return fail("bitmap header is cut short");
    // Seeking to the declared size rather than to byte 40 steps over the extra fields of longer
    // headers, so the palette or pixels come next.
    if (headerSize < 40 || !r.seek(headerSize)) return fail("bad bitmap header size");
    if (planes != 1 && planes != 0) return fail("bad plane count");
    if (compression != 0) return fail("compressed bitmaps are not supported");
    if (width < 1 || width > CURSOR_MAX_SIDE) return fail("bad width");
    // The stored height covers both planes: 64 means a picture of 32 rows. A negative height,
    // which marks a top-down bitmap, is refused here, so the row flip below holds for every
    // accepted file.
    if (height < 2 || height / 2 > CURSOR_MAX_SIDE) return fail("bad height");
    int32_t h = height / 2;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return fail("bad bit count");

    uint32_t palette[256] = {};
    uint32_t paletteSize = 0;
    if (bits <= 8) {
        uint32_t full = 1u << bits;
        // Zero colours used means a full palette, 16 entries at 4 bits. A shorter palette is
        // accepted, and each pixel's index is then checked against it.
        paletteSize = colorsUsed ? colorsUsed : full;
        if (paletteSize > full) return fail("palette too large");
        for (uint32_t i = 0; i < paletteSize; ++i) {
            // Palette entries are stored blue, green, red and one unused byte.
            uint8_t b = r.u8(), g = r.u8(), rr = r.u8();
            r.u8();
            palette[i] = (uint32_t{rr} << 16) | (uint32_t{g} << 8) | b;
        }
        if (!r.ok()) return fail("palette is cut short");
    }
    // Rows are padded to a multiple of 4 bytes. A 24-bit row 5 pixels wide has 120 bits, so (120 +
    // 31) / 32 = 4 words, or 16 bytes.
    size_t xorStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const uint8_t* xorPlane = r.view(xorStride * h);
    if (!xorPlane) return fail("colour plane is cut short");
    const uint8_t* andPlane = r.view(andStride * h);
    // Only a 32-bit bitmap may lack its mask, since its colours can carry alpha.
    if (!andPlane && bits != 32) return fail("mask plane is cut short");

    out.width = width;
    out.height = h;
    // Keeps the hot spot inside the picture: 40 in a frame 32 wide becomes 31. Only the upper side
    // is clamped, so callers must pass values of 0 or more.
    out.hotX = hotX < width ? hotX : width - 1;
    out.hotY = hotY < h ? hotY : h - 1;
    out.pixels.assign(static_cast<size_t>(width) * h, 0);
    // Many 32-bit bitmaps leave the fourth byte zero throughout. Taking that as alpha would make
    // the whole cursor invisible, so one non-zero byte is needed before alpha is believed.
    bool anyAlpha = false;
    for (int32_t y = 0; y < h; ++y) {
        // Bitmap rows are stored bottom-up, so output row 0 comes from stored row h - 1.
        const uint8_t* row = xorPlane + xorStride * (h - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t px = 0;
            if (bits == 32) {
                const uint8_t* p = row + x * 4;
                px = (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
                if (p[3]) anyAlpha = true;
            } else if (bits == 24) {
                const uint8_t* p = row + x * 3;
                px = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            } else {
                size_t bit = static_cast<size_t>(x) * bits;
                uint8_t byte = row[bit / 8];
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and
                // takes the high half of the byte; x = 1 shifts by 8 - 4 - 4 = 0 and takes the low
                // half.
                uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= paletteSize) return fail("palette index out of range");
                px = palette[index];
            }
            out.pixels[static_cast<size_t>(y) * width + x] = px;
        }
    }
    // The mask decides transparency unless the colours carry their own alpha.
    if (!(bits == 32 && anyAlpha)) {
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = andPlane ? andPlane + andStride * (h - 1 - y) : nullptr;
            for (int32_t x = 0; x < width; ++x) {
                bool transparent = row && ((row[x / 8] >> (7 - x % 8)) & 1);
                uint32_t& px = out.pixels[static_cast<size_t>(y) * width + x];
                // A set mask bit clears the whole pixel, colour included, so screen-inverting
                // pixels are not kept. The top byte is still zero for each pixel that gets here,
                // and without a mask all become opaque.
                px = transparent ? 0 : (px | 0xFF000000u);
            }
        }
    }
    return true;
}

// Type 1 is an icon and type 2 a cursor. The reader is a copy, so the caller can still decode from
// the same position.
bool IsIconDirectory(plat::ByteReader r) {
    uint16_t reserved = r.u16(), type = r.u16();
    return r.ok() && reserved == 0 && (type == 1 || type == 2);
}

// An icon directory: the first entry that decodes is the cursor.
bool DecodeIconDirectory(plat::ByteReader r, KUiCursorFrame& out, const Fail& fail) {
    r.u16();
    uint16_t type = r.u16();
    uint16_t count = r.u16();
    if (!r.ok()) return fail("directory is cut short");
    if (count == 0 || count > CURSOR_MAX_ENTRIES) return fail("bad entry count");
    std::string lastError = "no usable entry";
    // Entry failures go to a local string, so a bad entry does not touch the caller's error when a
    // later one decodes. If none does, the last reason is reported.
    Fail inner{&lastError};
    for (uint16_t i = 0; i < count; ++i) {
        // The size and colour bytes of the entry are skipped; the bitmap's own header decides the
        // dimensions.
        r.skip(4);
        uint16_t a = r.u16(), b = r.u16();
        uint32_t bytes = r.u32(), offset = r.u32();
        if (!r.ok()) return fail("directory entries are cut short");
        plat::ByteReader image = r.sub(offset, bytes);
        if (!image.ok()) {
            lastError = "entry lies outside the file";
            continue;
        }
        KUiCursorFrame frame;
        // A cursor's entry holds its hot spot; an icon's hot spot is its centre.
        int hx = type == 2 ? a : -1, hy = type == 2 ? b : -1;
        if (!DecodeDib(image, hx < 0 ? 0 : hx, hy < 0 ? 0 : hy, frame, inner)) continue;
        if (type != 2) {
            frame.hotX = frame.width / 2;
            frame.hotY = frame.height / 2;
        }
        out = std::move(frame);
        return true;
    }
    return fail(lastError.c_str());
}

// Packs the first character into the lowest byte, to match a tag read from the file as a
// little-endian number.
uint32_t FourCC(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

bool DecodeAnimated(plat::ByteReader r, KUiCursorImage& out, const Fail& fail) {
    r.skip(4);
    uint32_t riffSize = r.u32();
    if (r.u32() != FourCC("ACON") || !r.ok()) return fail("not an animated cursor");
    if (riffSize < 4) return fail("bad RIFF size");
    // Chunks that the declared size claims beyond the data are not read.
    size_t end = riffSize - 4 > r.remaining() ? r.size() : r.pos() + (riffSize - 4);
    plat::ByteReader body = r.sub(r.pos(), end - r.pos());

    bool haveHeader = false;
    uint32_t frames = 0, steps = 0, defaultRate = 0, flags = 0;
    std::vector<plat::ByteReader> icons;
    std::vector<uint32_t> rates, sequence;
    bool haveRates = false, haveSequence = false;
    while (body.remaining() >= 8) {
        uint32_t id = body.u32();
        uint32_t size = body.u32();
        plat::ByteReader chunk = body.take(size);
        if (!chunk.ok()) return fail("chunk runs past the end");
        // Chunks are padded to an even length that their size leaves out: a 5-byte chunk takes 6
        // bytes.
        if (size & 1) body.skip(1);
        if (id == FourCC("anih")) {
            if (size < 36) return fail("animation header too short");
            chunk.u32();
            frames = chunk.u32();
            steps = chunk.u32();
            chunk.skip(16);
            defaultRate = chunk.u32();
            flags = chunk.u32();
            haveHeader = true;
        } else if (id == FourCC("LIST")) {
            if (chunk.u32() != FourCC("fram")) continue;
            while (chunk.remaining() >= 8) {
                uint32_t sid = chunk.u32();
                uint32_t ssize = chunk.u32();
                plat::ByteReader sub = chunk.take(ssize);
                if (!sub.ok()) return fail("frame runs past the end");
                if (ssize & 1) chunk.skip(1);
                if (sid != FourCC("icon")) continue;
                if (icons.size() >= CURSOR_MAX_FRAMES) return fail("too many frames");
                icons.push_back(sub);
            }
        } else if (id == FourCC("rate") || id == FourCC("seq ")) {
            std::vector<uint32_t>& v = id == FourCC("rate") ? rates : sequence;
            (id == FourCC("rate") ? haveRates : haveSequence) = true;
            // A repeated chunk replaces the earlier one instead of adding to it.
            v.clear();
            if (size / 4 > CURSOR_MAX_STEPS) return fail("too many steps");
            while (chunk.remaining() >= 4) v.push_back(chunk.u32());
        }
    }
    if (!haveHeader) return fail("animation header missing");
    // Bit 0 says that the frames are icon or cursor files, the only kind DecodeIconDirectory can
    // read.
    if (!(flags & 1)) return fail("raw animation frames are not supported");
    if (frames == 0 || frames > CURSOR_MAX_FRAMES) return fail("bad frame count");
    if (steps == 0) steps = frames;
    if (steps > CURSOR_MAX_STEPS) return fail("bad step count");
    // Surplus icons are tolerated and ignored; only the first frames named by the header are
    // decoded.
    if (icons.size() < frames) return fail("fewer frames than the header names");
    if (haveSequence && sequence.size() < steps) return fail("sequence shorter than the step count");
    if (haveRates && rates.size() < steps) return fail("rates shorter than the step count");
    // Without a sequence, step s shows frame s, so there cannot be more steps than frames.
    if (!haveSequence && steps > frames) return fail("more steps than frames without a sequence");

    for (uint32_t i = 0; i < frames; ++i) {
        KUiCursorFrame frame;
        if (!IsIconDirectory(icons[i])) return fail("a frame is not a cursor");
        // One bad frame refuses the whole animation, whereas a directory moves on to its next
        // entry.
        if (!DecodeIconDirectory(icons[i], frame, fail)) return false;
        out.frames.push_back(std::move(frame));
    }
    // Adds one sequence value and one rate per step, so both lists end with the same length.
    for (uint32_t s = 0; s < steps; ++s) {
        uint32_t f = haveSequence ? sequence[s] : s;
        if (f >= frames) return fail("sequence names a missing frame");
        out.sequence.push_back(f);
        out.rates.push_back(haveRates ? rates[s] : defaultRate);
    }
    return true;
}

}  // namespace

bool ParseCursorFile(const void* data, size_t size, KUiCursorImage& out, std::string* error) {
    out = KUiCursorImage();
    Fail fail{error};
    if (!data || size == 0) return fail("empty file");
    if (size > CURSOR_MAX_FILE) return fail("file too large");
    plat::ByteReader r(data, size);
    bool ok = false;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) {
        ok = DecodeAnimated(r, out, fail);
    } else if (IsIconDirectory(r)) {
        KUiCursorFrame frame;
        ok = DecodeIconDirectory(r, frame, fail);
        if (ok) out.frames.push_back(std::move(frame));
    } else {
        // A bare cursor resource: the hot spot, then the bitmap.
        uint16_t hx = r.u16(), hy = r.u16();
        KUiCursorFrame frame;
        // A successful read of the hot spot proves at least 4 bytes, so size - 4 cannot wrap; the
        // test of r.ok() must stay first.
        ok = r.ok() && DecodeDib(r.sub(4, size - 4), hx, hy, frame, fail);
        if (!r.ok()) fail("file is cut short");
        if (ok) out.frames.push_back(std::move(frame));
    }
    if (!ok) {
        out = KUiCursorImage();
        return false;
    }
    // Static cursors arrive here without steps and get a single step of frame 0 with rate 0, so
    // callers can treat both kinds alike.
    if (out.sequence.empty()) {
        out.sequence.push_back(0);
        out.rates.push_back(0);
    }
    if (error) error->clear();
    return true;
}

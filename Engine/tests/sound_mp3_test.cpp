/*
 * Checks the MP3 decoder against mpg123 on fixture files, by signal-to-noise ratio, and against
 * header bytes with known answers. The order of calls is to parse a header, pass it with its size
 * to init, then decode one frame at a time, moving on by the in_bytes each call returns. The free
 * functions share one decoder state, so DecodeAll calls init for every file, while a KMp3Decoder
 * object carries its own. The damage tests look at lengths, refusals and untouched output instead
 * of sound.
 */
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../src/sound/KMp3Transforms.h"
#include "engine/KMp3Decoder.h"

namespace {

std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(std::string(VY_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Decodes a whole file frame by frame the way the music does.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& file, MPEG_AUDIO_INFO* infoOut = nullptr) {
    MPEG_AUDIO_HEADER h;
    const int size = mpeg_audio_parse_header(file.data(), &h);
    EXPECT_GT(size, 0);
    EXPECT_EQ(mpeg_audio_decode_init(&h, size, 0, 0, 0, 24000), 1);
    MPEG_AUDIO_INFO info;
    mpeg_audio_decode_info(&info);
    if (infoOut) *infoOut = info;
    std::vector<int16_t> out;
    std::vector<uint8_t> frame(static_cast<size_t>(info.outvalues) * 2);
    size_t pos = 0;
    while (pos + 4 <= file.size()) {
        const MPEG_AUDIO_IN_OUT r = mpeg_audio_decode_frame(file.data() + pos, file.size() - pos, frame.data());
        // Stops on a refused frame; going on with in_bytes 0 would try the same position for ever.
        if (r.in_bytes <= 0) break;
        EXPECT_EQ(r.out_bytes, info.outvalues * 2);
        const auto* s = reinterpret_cast<const int16_t*>(frame.data());
        out.insert(out.end(), s, s + r.out_bytes / 2);
        pos += static_cast<size_t>(r.in_bytes);
    }
    return out;
}

std::vector<int16_t> ReferenceDecode(const std::vector<uint8_t>& file) {
    mpg123_init();
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    EXPECT_NE(mh, nullptr);
    // Gapless mode would trim the encoder's delay and padding, and the result would then differ in
    // length and position from a decoder that outputs each frame in full.
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_open_feed(mh);
    std::vector<int16_t> out;
    std::vector<unsigned char> buf(65536);
    size_t done = 0;
    int rc = mpg123_decode(mh, file.data(), file.size(), buf.data(), buf.size(), &done);
    while (true) {
        const auto* s = reinterpret_cast<const int16_t*>(buf.data());
        out.insert(out.end(), s, s + done / 2);
        // The first call takes the whole file; the later ones pass no input and drain what is
        // buffered until more is wanted. A new-format result is not an end, as it comes before the
        // first samples.
        if (rc == MPG123_NEED_MORE || rc == MPG123_ERR || rc == MPG123_DONE) break;
        rc = mpg123_decode(mh, nullptr, 0, buf.data(), buf.size(), &done);
    }
    mpg123_delete(mh);
    return out;
}

// Compares sample by sample over the shorter length with no alignment, so a shift of one sample
// counts as noise. A steady 1000 decoded as 990 gives 10 * log10(1000000 / 100) = 40 dB. Identical
// samples give 200, which avoids dividing by zero.
double SnrDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& got) {
    const size_t n = std::min(ref.size(), got.size());
    double sig = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
        sig += double(ref[i]) * ref[i];
        const double d = double(ref[i]) - got[i];
        noise += d * d;
    }
    return noise == 0 ? 200.0 : 10 * std::log10(sig / noise);
}

TEST(Mp3Header, FrameSizes) {
    struct Case {
        uint8_t b[4];
        int size;
        int padding;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, 417, 0},  // MPEG-1 Layer III 128 kbit/s 44100 Hz
        {{0xFF, 0xFB, 0x92, 0x44}, 417, 1},  // the same with padding
        {{0xFF, 0xFB, 0x94, 0x44}, 384, 0},  // 48000 Hz
        {{0xFF, 0xFB, 0x98, 0x44}, 576, 0},  // 32000 Hz
        {{0xFF, 0xF3, 0x80, 0x44}, 208, 0},  // MPEG-2 64 kbit/s 22050 Hz
        {{0xFF, 0xE3, 0x80, 0x44}, 417, 0},  // 64 kbit/s 11025 Hz (0xFFE sync)
        {{0xFF, 0xFD, 0x80, 0x44}, 417, 0},  // Layer II 128 kbit/s 44100 Hz
        {{0xFF, 0xFD, 0x90, 0x44}, 522, 0},  // Layer II 160 kbit/s
        {{0xFF, 0xFF, 0x40, 0x44}, 136, 0},  // Layer I 128 kbit/s 44100 Hz
        {{0xFF, 0xFB, 0x00, 0x44}, 0, 0},    // free format
        {{0xFF, 0xFB, 0xF0, 0x44}, 0, 0},    // bit-rate index 15
        {{0xFF, 0xFB, 0x9C, 0x44}, 0, 0},    // reserved sampling frequency
        {{0xFF, 0xF9, 0x90, 0x44}, 0, 0},    // reserved layer
        {{0xFF, 0x7B, 0x90, 0x44}, 0, 0},    // no sync
        {{'I', 'D', '3', 0x03}, 0, 0},
    };
    for (const Case& c : cases) {
        MPEG_AUDIO_HEADER h;
        EXPECT_EQ(mpeg_audio_parse_header(c.b, &h), c.size) << std::hex << int(c.b[1]) << " " << int(c.b[2]);
        if (c.size) {
            EXPECT_EQ(h.padding, c.padding);
        }
    }
}

// The info fields are channels, outvalues, samprate, bits and framebytes. 1152 samples on 2
// channels make 2304 values; each reduction step halves values and rate, so 5, taken as 2, gives
// 576 at 11025. Convert 1 gives one channel and 8 gives 8-bit samples. framebytes describes the
// input and stays at 417 throughout.
TEST(Mp3Header, DescriptionFollowsOptions) {
    struct Case {
        uint8_t b[4];
        int reduction, convert;
        MPEG_AUDIO_INFO info;
        int init;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, 0, 0, {2, 2304, 44100, 16, 417}, 1},
        {{0xFF, 0xFB, 0x90, 0x44}, 1, 0, {2, 1152, 22050, 16, 417}, 1},
        {{0xFF, 0xFB, 0x90, 0x44}, 5, 0, {2, 576, 11025, 16, 417}, 1},  // reduction clamped to 2
        {{0xFF, 0xFB, 0x90, 0x44}, 0, 1, {1, 1152, 44100, 16, 417}, 1},
        {{0xFF, 0xFB, 0x90, 0x44}, 0, 8, {2, 2304, 44100, 8, 417}, 1},
        {{0xFF, 0xFB, 0x90, 0xC4}, 0, 0, {1, 1152, 44100, 16, 417}, 1},  // single channel
        {{0xFF, 0xF3, 0x80, 0x44}, 0, 0, {2, 1152, 22050, 16, 208}, 1},
        {{0xFF, 0xF3, 0x80, 0xC4}, 0, 0, {1, 576, 22050, 16, 208}, 1},
        {{0xFF, 0xE3, 0x80, 0x44}, 0, 0, {2, 1152, 11025, 16, 417}, 1},
        {{0xFF, 0xFD, 0x90, 0x44}, 0, 0, {}, 0},  // Layer II parses but is not decoded
    };
    for (const Case& c : cases) {
        MPEG_AUDIO_HEADER h;
        const int size = mpeg_audio_parse_header(c.b, &h);
        ASSERT_GT(size, 0);
        ASSERT_EQ(mpeg_audio_decode_init(&h, size, c.reduction, 0, c.convert, 24000), c.init);
        if (!c.init) continue;
        MPEG_AUDIO_INFO info;
        mpeg_audio_decode_info(&info);
        EXPECT_EQ(info.channels, c.info.channels);
        EXPECT_EQ(info.outvalues, c.info.outvalues);
        EXPECT_EQ(info.samprate, c.info.samprate);
        EXPECT_EQ(info.bits, c.info.bits);
        EXPECT_EQ(info.framebytes, c.info.framebytes);
    }
}

TEST(Mp3Decode, StereoSineMatchesTheReferenceDecoder) {
    const auto file = ReadFixture("sine44.mp3");
    ASSERT_FALSE(file.empty());
    MPEG_AUDIO_INFO info;
    const auto ours = DecodeAll(file, &info);
    const auto ref = ReferenceDecode(file);
    EXPECT_EQ(info.channels, 2);
    ASSERT_GT(ref.size(), 20000u);
    // SnrDb looks at the shorter length alone and would not notice lost frames, so the lengths are
    // compared as well.
    EXPECT_EQ(ours.size(), ref.size());
    const double snr = SnrDb(ref, ours);
    RecordProperty("snr_db", std::to_string(snr));
    EXPECT_GE(snr, 40.0);
}

TEST(Mp3Decode, ThePlainAndTheWidePathDecodeTheSameSamples) {
    // UsePlainPath switches a setting shared by the whole process, and false from this call means
    // the wide path cannot be had. Each round below ends on the wide path, so that is what stays
    // set.
    if (!mp3::UsePlainPath(false)) GTEST_SKIP() << "the processor has only the plain path";
    for (const char* name : {"sine44.mp3", "sine22m.mp3", "preemph44.mp3"}) {
        const auto file = ReadFixture(name);
        ASSERT_FALSE(file.empty()) << name;
        ASSERT_TRUE(mp3::UsePlainPath(true));
        const auto plain = DecodeAll(file);
        mp3::UsePlainPath(false);
        const auto wide = DecodeAll(file);
        ASSERT_GT(plain.size(), 1000u) << name;
        // Exact equality, not a ratio: both paths must round each sample alike.
        EXPECT_TRUE(plain == wide) << name;
    }
}

TEST(Mp3Decode, LowRateMonoSineMatchesTheReferenceDecoder) {
    const auto file = ReadFixture("sine22m.mp3");
    ASSERT_FALSE(file.empty());
    MPEG_AUDIO_INFO info;
    const auto ours = DecodeAll(file, &info);
    const auto ref = ReferenceDecode(file);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samprate, 22050);
    ASSERT_GT(ref.size(), 5000u);
    const double snr = SnrDb(ref, ours);
    RecordProperty("snr_db", std::to_string(snr));
    EXPECT_GE(snr, 40.0);
}

// One second of lame output (-t -b 128 -m j) from a 220 Hz tone and a sweep
// on the left and 330 Hz, 4400 Hz and noise on the right: many granules use
// pre-emphasis, which a wrong emphasis table puts far off the reference.
TEST(Mp3Decode, PreEmphasisedGranulesMatchTheReferenceDecoder) {
    const auto file = ReadFixture("preemph44.mp3");
    ASSERT_FALSE(file.empty());
    const auto ours = DecodeAll(file);
    const auto ref = ReferenceDecode(file);
    ASSERT_GT(ref.size(), 80000u);
    EXPECT_EQ(ours.size(), ref.size());
    const double snr = SnrDb(ref, ours);
    RecordProperty("snr_db", std::to_string(snr));
    EXPECT_GE(snr, 60.0);
}

TEST(Mp3Decode, AFirstFrameReferringToMissingDataIsSilent) {
    auto file = ReadFixture("sine44.mp3");
    // Start in the middle of the stream: find a frame whose main data begins
    // in an earlier frame.
    MPEG_AUDIO_HEADER h;
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        const int size = mpeg_audio_parse_header(file.data() + pos, &h);
        ASSERT_GT(size, 0);
        pos += static_cast<size_t>(size + h.padding);
    }
    // The first 9 bits after the 4 header bytes, for a frame without a CRC: 8 from one byte and
    // the top bit of the next. Bytes 0x12 0x80 would give 36 + 1 = 37. A value above 0 points back
    // that many bytes into earlier frames' data.
    const int mainDataBegin = (file[pos + 4] << 1) | (file[pos + 5] >> 7);
    ASSERT_GT(mainDataBegin, 0);
    const int size = mpeg_audio_parse_header(file.data() + pos, &h);
    // A fresh init drops the stored data of earlier frames, so the bytes this frame points back to
    // are absent.
    ASSERT_EQ(mpeg_audio_decode_init(&h, size, 0, 0, 0, 24000), 1);
    // Filled with 0x55 so that silence has to be written, not just left over. The frame still
    // reports its full length, so a player can move on to the next one.
    std::vector<uint8_t> out(4608, 0x55);
    const MPEG_AUDIO_IN_OUT r = mpeg_audio_decode_frame(file.data() + pos, file.size() - pos, out.data());
    EXPECT_EQ(r.in_bytes, size + h.padding);
    EXPECT_EQ(r.out_bytes, 4608);
    EXPECT_EQ(out, std::vector<uint8_t>(4608, 0));
}

TEST(Mp3Decode, BadFramesAreRefusedWithoutWriting) {
    const auto file = ReadFixture("sine44.mp3");
    MPEG_AUDIO_HEADER h;
    const int size = mpeg_audio_parse_header(file.data(), &h);
    ASSERT_EQ(mpeg_audio_decode_init(&h, size, 0, 0, 0, 24000), 1);
    // One buffer serves all three refusals and is compared once at the end; a write by any of them
    // would break the 0x55 pattern.
    std::vector<uint8_t> out(4608, 0x55);
    const uint8_t noSync[8] = {0x12, 0x34, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(mpeg_audio_decode_frame(noSync, sizeof noSync, out.data()).in_bytes, 0);
    // A frame cut short of its own size.
    EXPECT_EQ(mpeg_audio_decode_frame(file.data(), 100, out.data()).in_bytes, 0);
    // An MPEG-2 frame in an MPEG-1 stream.
    std::vector<uint8_t> other(file.begin(), file.begin() + 600);
    other[1] = 0xF3;
    EXPECT_EQ(mpeg_audio_decode_frame(other.data(), other.size(), out.data()).in_bytes, 0);
    EXPECT_EQ(out, std::vector<uint8_t>(4608, 0x55));
}

TEST(Mp3Decode, CorruptFramesStayInsideTheirBuffers) {
    const auto clean = ReadFixture("sine44.mp3");
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        auto file = clean;
        // Flip bytes after the headers so that side information, scale
        // factors and Huffman codes go wrong.
        for (int k = 0; k < 30; ++k) {
            // Starts at 4 to leave the first header whole, which init needs to succeed. Later
            // headers can be hit, and a frame refused for that ends the loop below early.
            const size_t at = 4 + rng() % (file.size() - 4);
            file[at] = static_cast<uint8_t>(rng());
        }
        MPEG_AUDIO_HEADER h;
        const int size = mpeg_audio_parse_header(file.data(), &h);
        ASSERT_EQ(mpeg_audio_decode_init(&h, size, 0, 0, 0, 24000), 1);
        // Exactly one full stereo frame, 1152 * 2 samples of 2 bytes, so a write past it falls
        // outside the allocation. The samples themselves are not judged.
        std::vector<uint8_t> out(4608);
        size_t pos = 0;
        while (pos + 4 <= file.size()) {
            const auto r = mpeg_audio_decode_frame(file.data() + pos, file.size() - pos, out.data());
            if (r.in_bytes <= 0) break;
            ASSERT_LE(r.out_bytes, 4608);
            pos += static_cast<size_t>(r.in_bytes);
        }
    }
}

}  // namespace

// Decoder objects keep their states apart: two streams decoded frame by frame
// in turn come out as each does alone through the shared state.
TEST(Mp3Decoder, ObjectsDecodeStreamsSideBySide) {
    const std::vector<uint8_t> files[2] = {ReadFixture("sine44.mp3"), ReadFixture("sine22m.mp3")};
    std::vector<int16_t> alone[2];
    KMp3Decoder decoders[2];
    size_t pos[2] = {0, 0};
    std::vector<int16_t> together[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(files[i].empty());
        // For the second file this runs after the first object's Init, so decoding through the
        // shared state must not disturb a waiting object either.
        alone[i] = DecodeAll(files[i]);
        MPEG_AUDIO_HEADER h;
        const int size = mpeg_audio_parse_header(files[i].data(), &h);
        ASSERT_EQ(decoders[i].Init(&h, size, 0, 0, 0, 24000), 1);
    }
    std::vector<uint8_t> frame(4608);
    // more stays false when neither stream gave a frame in a round, which ends the loop. The
    // shorter stream drops out while the other goes on.
    for (bool more = true; more;) {
        more = false;
        for (int i = 0; i < 2; ++i) {
            if (pos[i] + 4 > files[i].size()) continue;
            const MPEG_AUDIO_IN_OUT r =
                decoders[i].DecodeFrame(files[i].data() + pos[i], files[i].size() - pos[i], frame.data());
            if (r.in_bytes <= 0) {
                // Marks the stream as finished, so that a refused frame is not tried again while
                // the other stream still runs.
                pos[i] = files[i].size();
                continue;
            }
            const auto* s = reinterpret_cast<const int16_t*>(frame.data());
            together[i].insert(together[i].end(), s, s + r.out_bytes / 2);
            pos[i] += static_cast<size_t>(r.in_bytes);
            more = true;
        }
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(alone[i].size(), 1000u) << i;
        EXPECT_EQ(together[i], alone[i]) << i;
    }
}

// MPEG audio Layer III frame decoder (MPEG-1, MPEG-2 and the 8/11.025/12 kHz
// rates marked by the 0xFFE sync word).  A KMp3Decoder object is one decoding
// state: parse the first header, initialise, read the description, then
// decode frame after frame.  Every stream (every music object) has its own;
// the mpeg_audio_ functions work on one state shared by the process.  Corrupt
// frames decode to silence or are refused; the decoder never reads or writes
// outside the frame and its output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct MPEG_AUDIO_HEADER {
    int32_t sync;
    int32_t id;
    int32_t layer;  // 3 = Layer I, 2 = Layer II, 1 = Layer III
    int32_t protection;
    int32_t bitrate_index;
    int32_t sampling_frequency;
    int32_t padding;
    int32_t private_bit;
    int32_t mode;
    int32_t mode_extension;
    int32_t rights;
    int32_t original;
    int32_t emphasis;
};
static_assert(sizeof(MPEG_AUDIO_HEADER) == 52);

struct MPEG_AUDIO_INFO {
    int32_t channels;
    int32_t outvalues;  // output values per frame (samples per channel x channels)
    int32_t samprate;
    int32_t bits;
    int32_t framebytes;
};
static_assert(sizeof(MPEG_AUDIO_INFO) == 20);

struct MPEG_AUDIO_IN_OUT {
    int32_t in_bytes;
    int32_t out_bytes;
};

// Frame size in bytes without the padding byte; 0 when the 4 bytes at frame
// are no usable header.
int mpeg_audio_parse_header(const uint8_t* frame, MPEG_AUDIO_HEADER* h);
// 1 when ready to decode, 0 when the stream is not Layer III.
int mpeg_audio_decode_init(const MPEG_AUDIO_HEADER* h, int framebytes, int reduction, int transform,
                           int convert, int freq_limit);
void mpeg_audio_decode_info(MPEG_AUDIO_INFO* info);
// Decodes the frame at frame (of which at least `available` bytes may be
// read) into pcm, which must hold one frame of output.  {0, 0} when the
// bytes are not a frame that can be decoded.
MPEG_AUDIO_IN_OUT mpeg_audio_decode_frame(const uint8_t* frame, size_t available, uint8_t* pcm);

// One decoding state.  One thread at a time uses an object; separate
// objects decode separate streams side by side.
class KMp3Decoder {
public:
    KMp3Decoder();
    ~KMp3Decoder();
    KMp3Decoder(const KMp3Decoder&) = delete;
    KMp3Decoder& operator=(const KMp3Decoder&) = delete;

    // As mpeg_audio_decode_init, mpeg_audio_decode_info and
    // mpeg_audio_decode_frame, on this object's state.
    int Init(const MPEG_AUDIO_HEADER* h, int framebytes, int reduction, int transform, int convert, int freq_limit);
    void GetInfo(MPEG_AUDIO_INFO* info) const;
    MPEG_AUDIO_IN_OUT DecodeFrame(const uint8_t* frame, size_t available, uint8_t* pcm);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

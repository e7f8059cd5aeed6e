// The mixer shared by the audio backends: the list of sound buffers of one
// device and the routine that mixes them into the device's output.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Audio.h"

namespace plat {
namespace audio {

class MixBuffer;

struct MixerCore {
    std::mutex mutex;
    std::vector<MixBuffer*> buffers;
    AudioFormat output;
    // Mixes frames of output (interleaved 16-bit, output.channels per frame)
    // and calls the notifications that the play cursors passed.
    void Mix(int16_t* out, uint32_t frames);
    // As Mix, on `bytes` of output (whole frames; a partial last frame is
    // silence), the channels read under the same lock.
    void MixBytes(void* out, uint32_t bytes);

private:
    void MixLocked(int16_t* out, uint32_t frames);
    // Mix's room, kept from call to call (the device's thread calls it a
    // few dozen times a second).
    std::vector<int32_t> mixSums_;
    std::vector<MixBuffer*> mixList_;
};

std::unique_ptr<SoundBuffer> CreateMixBuffer(const std::shared_ptr<MixerCore>& core, const AudioFormat& format,
                                             uint32_t bytes);
std::unique_ptr<SoundBuffer> DuplicateMixBuffer(const std::shared_ptr<MixerCore>& core, const SoundBuffer& source);

// Linear gain of a volume and the two channel gains of a pan.
float VolumeGain(long volume);
void PanGains(long pan, float& left, float& right);

}  // namespace audio
}  // namespace plat

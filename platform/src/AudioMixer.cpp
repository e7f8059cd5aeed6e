/*
 * Mixes any number of 8- or 16-bit sound buffers into one stream of 16-bit samples at the output's
 * rate and channel count. Buffers register themselves with a shared core; a mixing call picks
 * those that would be heard, lets each add its scaled frames to 32-bit stereo sums, then clamps
 * the sums into the output. The core's one mutex guards the buffer list and the playing state of
 * the buffers, so control calls and mixing take turns. Notifications are called from inside the
 * mixing, with that mutex held.
 */
#include "AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {
namespace audio {

// The volume is in hundredths of a decibel, so the gain is 10^(volume/2000): -2000 gives 0.1 and
// -600 about 0.5. At or below the minimum the result is exact silence, not a tiny gain.
float VolumeGain(long volume) {
    if (volume <= kVolumeMin) return 0.0f;
    if (volume >= kVolumeMax) return 1.0f;
    return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

// Panning only lowers the far side and leaves the near side at full gain: a pan of 600 gives left
// about 0.5 and right 1.
void PanGains(long pan, float& left, float& right) {
    pan = std::clamp(pan, kPanLeft, kPanRight);
    left = pan > 0 ? VolumeGain(-pan) : 1.0f;
    right = pan < 0 ? VolumeGain(pan) : 1.0f;
}

namespace {
// v rounded to the nearest integer, halves away from zero (as lround), for
// |v| < 2^31: the fraction v - trunc(v) of a float is exact.
inline int32_t Round(float v) {
    const int32_t t = static_cast<int32_t>(v);
    const float frac = v - static_cast<float>(t);
    // Each comparison counts as 0 or 1: 2.5 gives 2 + 1 = 3, and -2.5 gives -2 - 1 = -3.
    return t + (frac >= 0.5f) - (frac <= -0.5f);
}
}  // namespace

// Playing positions are kept in frames with 16 fraction bits.
class MixBuffer final : public SoundBuffer {
public:
    MixBuffer(std::shared_ptr<MixerCore> core, std::shared_ptr<std::vector<uint8_t>> data, AudioFormat format)
        : core_(std::move(core)), data_(std::move(data)), format_(format) {
        frameBytes_ = static_cast<uint32_t>(format_.channels) * (format_.bits / 8);
        // An incomplete frame at the end of the data is not counted, so it is not played.
        frames_ = static_cast<uint32_t>(data_->size() / frameBytes_);
        std::lock_guard<std::mutex> g(core_->mutex);
        // The core keeps a plain pointer, which the destructor must take out again.
        core_->buffers.push_back(this);
    }
    ~MixBuffer() override {
        // Mixing holds the same mutex, so this waits for a mix in progress before the buffer's
        // members go away.
        std::lock_guard<std::mutex> g(core_->mutex);
        auto& v = core_->buffers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }

    uint32_t Size() const override { return static_cast<uint32_t>(data_->size()); }
    AudioFormat Format() const override { return format_; }
    // Gives direct access to a region that may wrap past the end. With 1000 bytes, offset 900 and
    // 300 wanted, the first part is 100 bytes at 900 and the second 200 bytes from the start. A
    // wrapping request without p2 fails, though *p1 and *n1 are already set by then.
    bool Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2) override {
        const uint32_t size = Size();
        if (!p1 || !n1 || offset >= size || bytes > size || bytes == 0) return false;
        const uint32_t first = std::min(bytes, size - offset);
        *p1 = data_->data() + offset;
        *n1 = first;
        if (p2) *p2 = bytes > first ? data_->data() : nullptr;
        if (n2) *n2 = bytes - first;
        if (!p2 && bytes > first) return false;
        return true;
    }
    bool Unlock() override { return true; }
    // Goes on from the current cursor; it does not rewind. Calling it while playing just changes
    // the looping.
    bool Play(bool looping) override {
        std::lock_guard<std::mutex> g(core_->mutex);
        if (lost_) return false;
        playing_ = true;
        looping_ = looping;
        return true;
    }
    bool Stop() override {
        std::lock_guard<std::mutex> g(core_->mutex);
        playing_ = false;
        return true;
    }
    uint32_t Status() const override {
        std::lock_guard<std::mutex> g(core_->mutex);
        uint32_t s = 0;
        if (playing_) s |= kBufferPlaying | (looping_ ? kBufferLooping : 0);
        if (lost_) s |= kBufferLost;
        return s;
    }
    uint32_t Position() const override {
        std::lock_guard<std::mutex> g(core_->mutex);
        // The fraction is dropped, so the result is the byte offset of a frame's start.
        return static_cast<uint32_t>(pos_ >> 16) * frameBytes_;
    }
    // Rounds down to a whole frame and cancels a pending stop, so StopAt has to come after this
    // call.
    bool SetPosition(uint32_t offset) override {
        std::lock_guard<std::mutex> g(core_->mutex);
        if (offset >= Size()) return false;
        pos_ = static_cast<uint64_t>(offset / frameBytes_) << 16;
        stopFrame_ = kNoStop;
        return true;
    }
    // The stop takes effect when the cursor moves onto that frame; a cursor already standing on it
    // plays on.
    bool StopAt(uint32_t offset) override {
        std::lock_guard<std::mutex> g(core_->mutex);
        if (offset >= Size()) return false;
        stopFrame_ = offset / frameBytes_;
        return true;
    }
    bool SetVolume(long volume) override {
        if (volume < kVolumeMin || volume > kVolumeMax) return false;
        std::lock_guard<std::mutex> g(core_->mutex);
        volume_ = volume;
        return true;
    }
    bool SetPan(long pan) override {
        if (pan < kPanLeft || pan > kPanRight) return false;
        std::lock_guard<std::mutex> g(core_->mutex);
        pan_ = pan;
        return true;
    }
    long Volume() const override {
        std::lock_guard<std::mutex> g(core_->mutex);
        return volume_;
    }
    long Pan() const override {
        std::lock_guard<std::mutex> g(core_->mutex);
        return pan_;
    }
    bool SetNotifications(const std::vector<uint32_t>& positions, std::function<void(int)> notify) override {
        std::lock_guard<std::mutex> g(core_->mutex);
        if (playing_) return false;
        // All positions are checked before anything changes, so a refused call leaves the old
        // notifications in place.
        for (uint32_t p : positions)
            if (p >= Size()) return false;
        notifyFrames_.clear();
        for (uint32_t p : positions) notifyFrames_.push_back(p / frameBytes_);
        notify_ = std::move(notify);
        return true;
    }
    // No method of this class clears the mark: Play refuses from here on.
    void MarkLost() override {
        std::lock_guard<std::mutex> g(core_->mutex);
        lost_ = true;
        playing_ = false;
    }

    const std::shared_ptr<std::vector<uint8_t>>& Data() const { return data_; }
    // Whether MixInto would add anything; called with the core's lock held.
    bool Audible() const { return playing_ && !lost_ && frames_ != 0; }

    // Adds frames of this buffer into acc (stereo pairs); called with the
    // core's lock held.
    void MixInto(int32_t* acc, uint32_t frames, uint32_t outRate) {
        if (!playing_ || lost_ || frames_ == 0) return;
        float l = 1, r = 1;
        PanGains(pan_, l, r);
        const float g = VolumeGain(volume_);
        l *= g;
        r *= g;
        // Source frames per output frame with 16 fraction bits: 22050 Hz into 44100 Hz gives
        // 0x8000, so each source frame is used twice. Nothing is interpolated.
        const uint64_t step = (static_cast<uint64_t>(format_.rate) << 16) / std::max<uint32_t>(outRate, 1);
        // Only a buffer with notifications looks for the frames passed.
        const bool watched = notify_ && !notifyFrames_.empty();
        for (uint32_t i = 0; i < frames && playing_;) {
            // A run of frames whose cursor steps pass no watched frame (nor
            // the stop frame) and stay short of the buffer's end goes in one
            // tight loop; the step that reaches one goes alone.
            const uint32_t idx = static_cast<uint32_t>(pos_ >> 16);
            uint64_t bound = frames_;
            if (watched)
                for (uint32_t f : notifyFrames_)
                    if (f > idx && f < bound) bound = f;
            if (stopFrame_ > idx && stopFrame_ < bound) bound = stopFrame_;
            // The largest count that keeps the cursor below the bound. From position 0 with a step
            // of one frame and a bound of 10 it is 9; the step onto frame 10 then goes through
            // MixStep. A zero step cannot be divided by and moves nothing, so the rest goes in one
            // run.
            const uint64_t run = step ? std::min<uint64_t>(((bound << 16) - pos_ - 1) / step, frames - i) : frames - i;
            if (run > 0) {
                MixRun(acc + 2 * size_t{i}, static_cast<uint32_t>(run), step, l, r);
                i += static_cast<uint32_t>(run);
                continue;
            }
            MixStep(acc + 2 * size_t{i}, step, l, r, watched);
            ++i;
        }
    }

private:
    // One frame whose cursor step may pass watched frames or the end.
    void MixStep(int32_t* acc, uint64_t step, float l, float r, bool watched) {
        const uint32_t idx = static_cast<uint32_t>(pos_ >> 16);
        int32_t sl, sr;
        ReadFrame(data_->data() + static_cast<size_t>(idx) * frameBytes_, sl, sr);
        acc[0] += Round(static_cast<float>(sl) * l);
        acc[1] += Round(static_cast<float>(sr) * r);
        const uint64_t next = pos_ + step;
        const uint32_t nextIdx = static_cast<uint32_t>(next >> 16);
        bool stop = false;
        // At a source rate above the output's, one step can pass several frames, and each is
        // looked at in order. Numbers past the end wrap: with 100 frames, going from 98 to 101
        // checks 99, 0 and 1.
        for (uint32_t k = idx + 1; k <= nextIdx && (watched || stopFrame_ != kNoStop); ++k) {
            const uint32_t m = k < frames_ ? k : k % frames_;
            // The argument is the position's index in the list given to SetNotifications. The
            // core's mutex is held here and is not recursive, so the callback must not call buffer
            // methods that lock it.
            for (size_t n = 0; watched && n < notifyFrames_.size(); ++n)
                if (notifyFrames_[n] == m) notify_(static_cast<int>(n));
            if (m == stopFrame_) {
                stop = true;
                break;
            }
        }
        if (stop) {
            // The cursor rests exactly on the stop frame, and the stop is used up, so a later Play
            // continues from there.
            pos_ = static_cast<uint64_t>(stopFrame_) << 16;
            playing_ = false;
            stopFrame_ = kNoStop;
            return;
        }
        pos_ = next;
        if (nextIdx >= frames_) {
            if (looping_) {
                // Keeping the fraction across the wrap keeps the loop's pitch even: 100.5 in a
                // buffer of 100 frames becomes 0.5.
                pos_ = (static_cast<uint64_t>(nextIdx % frames_) << 16) | (pos_ & 0xFFFF);
            } else {
                playing_ = false;
                // Rewound, so that the next Play starts from the beginning.
                pos_ = 0;
            }
        }
    }
    // `count` frames whose cursor steps stay inside the buffer and pass no
    // watched frame.
    void MixRun(int32_t* acc, uint32_t count, uint64_t step, float l, float r) {
        const uint8_t* d = data_->data();
        uint64_t pos = pos_;
        if (format_.bits == 16 && format_.channels == 2) {
            for (uint32_t i = 0; i < count; ++i, pos += step) {
                const uint8_t* p = d + static_cast<size_t>(pos >> 16) * 4;
                const auto sl = static_cast<int16_t>(p[0] | (p[1] << 8));
                const auto sr = static_cast<int16_t>(p[2] | (p[3] << 8));
                acc[2 * i] += Round(static_cast<float>(sl) * l);
                acc[2 * i + 1] += Round(static_cast<float>(sr) * r);
            }
        } else {
            for (uint32_t i = 0; i < count; ++i, pos += step) {
                int32_t sl, sr;
                ReadFrame(d + static_cast<size_t>(pos >> 16) * frameBytes_, sl, sr);
                acc[2 * i] += Round(static_cast<float>(sl) * l);
                acc[2 * i + 1] += Round(static_cast<float>(sr) * r);
            }
        }
        pos_ = pos;
    }

    // Brings a frame to 16-bit range. 8-bit samples are unsigned around 128, so 0 becomes -32768
    // and 255 becomes 32512. Mono goes to both sides; channels after the second are ignored.
    void ReadFrame(const uint8_t* p, int32_t& l, int32_t& r) const {
        if (format_.bits == 8) {
            l = (static_cast<int32_t>(p[0]) - 128) << 8;
            r = format_.channels > 1 ? (static_cast<int32_t>(p[1]) - 128) << 8 : l;
        } else {
            l = static_cast<int16_t>(p[0] | (p[1] << 8));
            r = format_.channels > 1 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : l;
        }
    }

    std::shared_ptr<MixerCore> core_;
    // Shared with duplicates, so bytes written through one buffer are heard in the others.
    std::shared_ptr<std::vector<uint8_t>> data_;
    AudioFormat format_;
    uint32_t frameBytes_ = 1;
    uint32_t frames_ = 0;
    uint64_t pos_ = 0;
    static constexpr uint32_t kNoStop = UINT32_MAX;
    uint32_t stopFrame_ = kNoStop;  // where the cursor stops, or kNoStop
    bool playing_ = false;
    bool looping_ = false;
    bool lost_ = false;
    long volume_ = 0;
    long pan_ = 0;
    std::vector<uint32_t> notifyFrames_;
    std::function<void(int)> notify_;
};

void MixerCore::Mix(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> g(mutex);
    MixLocked(out, frames);
}

void MixerCore::MixBytes(void* out, uint32_t bytes) {
    std::lock_guard<std::mutex> g(mutex);
    const uint32_t frameBytes = 2u * std::max<uint16_t>(output.channels, 1);
    // Bytes that do not fill a frame are silenced: for stereo, 4098 bytes are 1024 frames and 2
    // zeroed bytes.
    std::memset(static_cast<uint8_t*>(out) + bytes / frameBytes * frameBytes, 0, bytes % frameBytes);
    MixLocked(static_cast<int16_t*>(out), bytes / frameBytes);
}

// The caller holds the mutex, which also guards the reused list and sums.
void MixerCore::MixLocked(int16_t* out, uint32_t frames) {
    const uint32_t ch = std::max<uint16_t>(output.channels, 1);
    // Only the buffers playing now are walked (a notification may not add
    // or remove buffers, but the walk of a copy stays safe anyway); with
    // none the output is silence.
    std::vector<MixBuffer*>& list = mixList_;
    list.clear();
    for (MixBuffer* b : buffers)
        if (b->Audible()) list.push_back(b);
    if (list.empty()) {
        std::memset(out, 0, static_cast<size_t>(frames) * ch * 2);
        return;
    }
    // The sums reuse the last call's room.
    std::vector<int32_t>& acc = mixSums_;
    acc.assign(static_cast<size_t>(frames) * 2, 0);
    for (MixBuffer* b : list) b->MixInto(acc.data(), frames, output.rate);
    for (uint32_t i = 0; i < frames; ++i) {
        // Clamped only after all buffers are added, so opposite peaks can cancel first; 30000 +
        // 10000 comes out as 32767.
        const int32_t l = std::clamp(acc[2 * i], -32768, 32767);
        const int32_t r = std::clamp(acc[2 * i + 1], -32768, 32767);
        if (ch == 1) {
            out[i] = static_cast<int16_t>((l + r) / 2);
        } else {
            out[ch * i] = static_cast<int16_t>(l);
            out[ch * i + 1] = static_cast<int16_t>(r);
            for (uint32_t c = 2; c < ch; ++c) out[ch * i + c] = 0;
        }
    }
}

namespace {
// The buffer code relies on these limits: the frame size cannot be zero, and ReadFrame knows only
// 8 and 16 bits.
bool ValidFormat(const AudioFormat& f) {
    return f.channels >= 1 && f.channels <= 8 && (f.bits == 8 || f.bits == 16) && f.rate >= 1000 &&
           f.rate <= 192000;
}
}  // namespace

std::unique_ptr<SoundBuffer> CreateMixBuffer(const std::shared_ptr<MixerCore>& core, const AudioFormat& format,
                                             uint32_t bytes) {
    if (!ValidFormat(format)) return nullptr;
    const uint32_t frameBytes = static_cast<uint32_t>(format.channels) * (format.bits / 8);
    if (bytes < frameBytes || bytes > (256u << 20)) return nullptr;
    // The new buffer is silent, which for unsigned 8-bit samples means 0x80.
    auto data = std::make_shared<std::vector<uint8_t>>(bytes, format.bits == 8 ? 0x80 : 0);
    return std::make_unique<MixBuffer>(core, std::move(data), format);
}

// The copy shares the samples and takes over volume and pan, but starts stopped at frame 0 without
// notifications. Null when the source is another kind of SoundBuffer.
std::unique_ptr<SoundBuffer> DuplicateMixBuffer(const std::shared_ptr<MixerCore>& core, const SoundBuffer& source) {
    const auto* src = dynamic_cast<const MixBuffer*>(&source);
    if (!src) return nullptr;
    auto copy = std::make_unique<MixBuffer>(core, src->Data(), src->Format());
    copy->SetVolume(source.Volume());
    copy->SetPan(source.Pan());
    return copy;
}

}  // namespace audio
}  // namespace plat

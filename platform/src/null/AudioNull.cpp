// The null audio device: the mixer runs only when a test advances the clock.
#include <algorithm>
#include <mutex>

#include "../AudioMixer.h"

namespace plat {
namespace null {
namespace {
std::mutex g_lock;  // guards the options, the open list and the output
AudioOptions g_options;
// Shared ownership: an entry here keeps its core alive by itself, so a device has to take its core
// out again when it closes or is destroyed.
std::vector<std::shared_ptr<audio::MixerCore>> g_open;
std::vector<int16_t> g_output;

class NullAudioDevice final : public AudioDevice {
public:
    NullAudioDevice() : core_(std::make_shared<audio::MixerCore>()) {}
    ~NullAudioDevice() override { Close(); }
    // The option is looked at first: with failOpen set, even a device already open gets false, and
    // it stays open. A repeated Open does not list the core again, as it would then be mixed twice
    // per advance.
    bool Open() override {
        std::lock_guard<std::mutex> g(g_lock);
        if (g_options.failOpen) return false;
        if (!open_) g_open.push_back(core_);
        open_ = true;
        return true;
    }
    void Close() override {
        std::lock_guard<std::mutex> g(g_lock);
        if (!open_) return;
        g_open.erase(std::remove(g_open.begin(), g_open.end(), core_), g_open.end());
        open_ = false;
    }
    bool IsOpen() const override { return open_; }
    bool Heard() const override { return open_; }
    bool SetOutputFormat(const AudioFormat& format) override {
        // The output is gathered as int16_t samples, hence 16 bits alone. A refused format leaves
        // the earlier one in place.
        if (format.channels < 1 || format.channels > 2 || format.bits != 16 || format.rate < 1000) return false;
        std::lock_guard<std::mutex> g(core_->mutex);
        core_->output = format;
        return true;
    }
    AudioFormat OutputFormat() const override {
        std::lock_guard<std::mutex> g(core_->mutex);
        return core_->output;
    }
    std::unique_ptr<SoundBuffer> CreateBuffer(const AudioFormat& format, uint32_t bytes) override {
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (g_options.failCreateBuffer) return nullptr;
        }
        return audio::CreateMixBuffer(core_, format, bytes);
    }
    std::unique_ptr<SoundBuffer> Duplicate(const SoundBuffer& source) override {
        return audio::DuplicateMixBuffer(core_, source);
    }

private:
    std::shared_ptr<audio::MixerCore> core_;
    bool open_ = false;
};
}  // namespace

void SetAudioOptions(const AudioOptions& options) {
    std::lock_guard<std::mutex> g(g_lock);
    // Looked up at each Open and CreateBuffer, so a change also reaches devices made before it.
    g_options = options;
}

void AdvanceAudio(uint32_t frames) {
    std::vector<std::shared_ptr<audio::MixerCore>> open;
    {
        std::lock_guard<std::mutex> g(g_lock);
        // The mixing below works on this copy without g_lock; a core whose device is closed
        // meanwhile stays alive through it.
        open = g_open;
    }
    std::vector<int16_t> out;
    for (auto& core : open) {
        uint16_t channels;
        {
            std::lock_guard<std::mutex> g(core->mutex);
            channels = core->output.channels;
        }
        // One zeroed sample per frame and channel: 100 frames at 2 channels make 200. The buffer
        // starts afresh for each core, so what is appended below comes from the last core in the
        // list.
        out.assign(static_cast<size_t>(frames) * channels, 0);
        core->Mix(out.data(), frames);
    }
    std::lock_guard<std::mutex> g(g_lock);
    if (!open.empty()) g_output.insert(g_output.end(), out.begin(), out.end());
}

std::vector<int16_t> AudioOutput() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_output;
}

void ClearAudioOutput() {
    std::lock_guard<std::mutex> g(g_lock);
    g_output.clear();
}

std::unique_ptr<AudioDevice> CreateAudioDevice() { return std::make_unique<NullAudioDevice>(); }
}  // namespace null
}  // namespace plat

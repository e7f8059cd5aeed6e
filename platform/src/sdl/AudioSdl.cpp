// The real audio device: an SDL audio device whose callback runs the mixer.
#include <SDL.h>

#include "../AudioMixer.h"
#include "platform/Backend.h"

namespace plat {
namespace null {
std::unique_ptr<AudioDevice> CreateAudioDevice();
}

namespace {
class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice() : core_(std::make_shared<audio::MixerCore>()) {}
    ~SdlAudioDevice() override { Close(); }
    bool Open() override {
        if (device_) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        {
            std::lock_guard<std::mutex> g(core_->mutex);
            want.freq = static_cast<int>(core_->output.rate);
            want.channels = static_cast<Uint8>(core_->output.channels);
        }
        want.format = AUDIO_S16SYS;
        // 512 frames (23 ms at 22050 Hz): closing the device waits for its
        // thread to finish a period or two, so the period bounds how long
        // the game's exit waits on sound.
        want.samples = 512;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = core_.get();
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void Close() override {
        if (!device_) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool IsOpen() const override { return device_ != 0; }
    bool SetOutputFormat(const AudioFormat& format) override {
        if (format.channels < 1 || format.channels > 2 || format.bits != 16 || format.rate < 1000) return false;
        {
            std::lock_guard<std::mutex> g(core_->mutex);
            const AudioFormat& was = core_->output;
            // Re-opening costs a whole device start and stop: only for a change.
            if (was.channels == format.channels && was.rate == format.rate && was.bits == format.bits) return true;
            core_->output = format;
        }
        // The open device takes the new format when it is opened again.
        if (device_) {
            Close();
            return Open();
        }
        return true;
    }
    AudioFormat OutputFormat() const override {
        std::lock_guard<std::mutex> g(core_->mutex);
        return core_->output;
    }
    std::unique_ptr<SoundBuffer> CreateBuffer(const AudioFormat& format, uint32_t bytes) override {
        return audio::CreateMixBuffer(core_, format, bytes);
    }
    std::unique_ptr<SoundBuffer> Duplicate(const SoundBuffer& source) override {
        return audio::DuplicateMixBuffer(core_, source);
    }

private:
    static void Callback(void* user, Uint8* stream, int len) {
        auto* core = static_cast<audio::MixerCore*>(user);
        uint16_t channels;
        {
            std::lock_guard<std::mutex> g(core->mutex);
            channels = core->output.channels;
        }
        const uint32_t frames = static_cast<uint32_t>(len) / (2u * channels);
        core->Mix(reinterpret_cast<int16_t*>(stream), frames);
    }

    std::shared_ptr<audio::MixerCore> core_;
    SDL_AudioDeviceID device_ = 0;
};
}  // namespace

std::unique_ptr<AudioDevice> CreateAudioDevice() {
    if (CurrentBackend() == Backend::Null) return null::CreateAudioDevice();
    return std::make_unique<SdlAudioDevice>();
}

}  // namespace plat

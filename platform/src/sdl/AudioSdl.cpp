// The real audio device: an SDL audio device whose callback runs the mixer.
//
// Closing an SDL audio device waits for its thread to play out two more
// periods after the current one (100 to 140 ms at 1024 frames), and opening one
// costs as much again.  A closed device is therefore paused (SDL then calls
// no callback, and plays silence) and parked: the next Open of the same
// format takes it over at once, and the end of the process releases it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "../AudioMixer.h"
#include "platform/Backend.h"

namespace plat {
namespace null {
std::unique_ptr<AudioDevice> CreateAudioDevice();
}

namespace {

// What an SDL device's callback mixes: the mixer of the device object that
// uses it now, null while it is parked.  Made with the SDL device and freed
// only after the SDL device is closed.
struct Route {
    std::mutex mutex;
    audio::MixerCore* core = nullptr;
};

// The one parked device (id 0: none).
struct Parked {
    std::mutex mutex;
    SDL_AudioDeviceID id = 0;
    AudioFormat format;
    Route* route = nullptr;
};
// Never destroyed: the parked device's thread may still run while the
// program's objects are destroyed at its end.
Parked& ParkedDevice() {
    static Parked* parked = new Parked;
    return *parked;
}

// Whether the machine has anything to play sound on: a sound server's
// socket, or a sound card's playback device.  An audio driver chosen in
// SDL_AUDIODRIVER is taken as it is.
bool SoundOutputPresent() {
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path dir(run);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
}

// A machine without sound says so once, in one plain line, instead of the
// errors of every sound library tried.
void TellNoSound(const char* why) {
    static std::once_flag told;
    std::call_once(told, [why] { std::fprintf(stderr, "No sound: %s; the game plays silently.\n", why); });
}

// Closes an SDL device for good (waits for its thread) and frees its route.
void CloseForGood(SDL_AudioDeviceID id, Route* route) {
    SDL_CloseAudioDevice(id);
    delete route;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice() : core_(std::make_shared<audio::MixerCore>()) {}
    ~SdlAudioDevice() override { Close(); }
    bool Open() override {
        if (device_) return true;
        AudioFormat format;
        {
            std::lock_guard<std::mutex> g(core_->mutex);
            format = core_->output;
        }
        if (TakeParked(format)) return true;
        if (!SoundOutputPresent()) {
            TellNoSound("this machine has no sound card or sound server");
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            TellNoSound(SDL_GetError());
            return false;
        }
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = static_cast<int>(format.rate);
        want.channels = static_cast<Uint8>(format.channels);
        want.format = AUDIO_S16SYS;
        // 1024 frames (46 ms at 22050 Hz): the device's thread wakes about
        // 21 times a second, each wake a task switch, and a sound starts at
        // most a period late; a device closed for good waits for its thread
        // to finish a period or two.
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        auto* route = new Route;
        route->core = core_.get();
        want.userdata = route;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            TellNoSound(SDL_GetError());
            delete route;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        route_ = route;
        format_ = format;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void Close() override {
        if (!device_) return;
        const SDL_AudioDeviceID id = device_;
        Route* route = route_;
        device_ = 0;
        route_ = nullptr;
        // Paused, the device calls the mixer no more; from here on it only
        // plays silence.
        SDL_PauseAudioDevice(id, 1);
        {
            std::lock_guard<std::mutex> g(route->mutex);
            route->core = nullptr;
        }
        Parked& parked = ParkedDevice();
        {
            std::lock_guard<std::mutex> g(parked.mutex);
            if (!parked.id) {
                parked.id = id;
                parked.format = format_;
                parked.route = route;
                return;
            }
        }
        CloseForGood(id, route);  // one is parked already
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
    // Takes over the parked device when it plays this format; a parked device
    // of another format is closed for good.
    bool TakeParked(const AudioFormat& format) {
        Parked& parked = ParkedDevice();
        SDL_AudioDeviceID id;
        Route* route;
        AudioFormat was;
        {
            std::lock_guard<std::mutex> g(parked.mutex);
            id = parked.id;
            route = parked.route;
            was = parked.format;
            parked.id = 0;
            parked.route = nullptr;
        }
        if (!id) return false;
        if (was.channels != format.channels || was.rate != format.rate || was.bits != format.bits) {
            CloseForGood(id, route);
            return false;
        }
        {
            std::lock_guard<std::mutex> g(route->mutex);
            route->core = core_.get();
        }
        device_ = id;
        route_ = route;
        format_ = format;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    static void Callback(void* user, Uint8* stream, int len) {
        auto* route = static_cast<Route*>(user);
        std::lock_guard<std::mutex> r(route->mutex);
        audio::MixerCore* core = route->core;
        if (!core) {
            SDL_memset(stream, 0, static_cast<size_t>(len));  // 16-bit signed: silence is 0
            return;
        }
        // The channels are read under the mixer's own lock: one lock a period.
        core->MixBytes(stream, static_cast<uint32_t>(len));
    }

    std::shared_ptr<audio::MixerCore> core_;
    SDL_AudioDeviceID device_ = 0;
    Route* route_ = nullptr;
    AudioFormat format_;  // the format the SDL device was opened with
};
}  // namespace

std::unique_ptr<AudioDevice> CreateAudioDevice() {
    if (CurrentBackend() == Backend::Null) return null::CreateAudioDevice();
    return std::make_unique<SdlAudioDevice>();
}

}  // namespace plat

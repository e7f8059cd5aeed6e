// The real audio device: our mixer, played through an SDL audio device.
//
// The main thread never waits on the sound system.  A sound server that
// takes a connection and never answers holds SDL's driver start for a
// minute and more, and closing the device of a hung driver can hang as
// well; so every SDL audio call is made by the sound device's keeper, a
// thread of its own, and a device object's Open only says which mixer is to
// be heard, and returns.  While no SDL device plays that mixer (before the
// first one is open, after one is lost, while a hung driver holds the
// keeper), the silent clock, another thread, mixes it at a device's pace
// into nothing: effects end, loops go round and the music refills as if
// heard, so that once a device is there again everything is heard where it
// is, at the volume it has.
//
// A device that SDL reports stopped (its sound server ended, its card went)
// is told in one line on standard error, once until sound is heard again:
// a device that opens and stops at its first period, again and again (a
// card whose output went, a server that takes the stream and drops it),
// says nothing more.  The keeper closes it, starts SDL's audio anew (a
// driver keeps its connection to the server it started with) and opens
// another a few seconds later, and tries again every few seconds while
// none can be had.
//
// The keeper starts and ends SDL's audio with SDL_AudioInit and
// SDL_AudioQuit rather than through SDL_InitSubSystem: the subsystems'
// counts are plain numbers that the main thread's video start and end
// change too.  Only the keeper makes SDL audio calls, one at a time; a
// device's callback only asks its own device's state.
//
// The SDL device stays open when a device object closes (it plays silence):
// the next device object of the same format is heard at once.
#include <SDL_audio.h>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../AudioMixer.h"
#include "platform/Backend.h"
#include "sdl/AudioSdl.h"

namespace plat {
namespace null {
std::unique_ptr<AudioDevice> CreateAudioDevice();
}

namespace {

using Clock = std::chrono::steady_clock;

// How long a try waits before the next one, when no device could be had
// or the one open was lost.
constexpr auto kRetryAfter = std::chrono::seconds(3);
// A first try that takes longer than this is told as a sound server that
// does not answer (the game goes on silently; the try goes on).
constexpr auto kAnswerWithin = std::chrono::seconds(2);
// How often the keeper looks at a playing device's state.
constexpr auto kStatePoll = std::chrono::milliseconds(250);
// Frames of one period of the SDL device, and of the silent clock.
constexpr uint32_t kPeriodFrames = 1024;

bool SameFormat(const AudioFormat& a, const AudioFormat& b) {
    return a.channels == b.channels && a.rate == b.rate && a.bits == b.bits;
}

// What the callback of one SDL device reads, under the link's lock.
struct Tap {
    SDL_AudioDeviceID id = 0;
    bool live = false;  // its callback mixes the wanted mixer
    bool called = false;  // its callback ran once: a later run finds a period played
};

// What the device objects, the keeper, the silent clock and the SDL
// devices' callbacks share, under its lock.  Never destroyed: the threads
// may still run while the program's objects are destroyed at its end.
struct Link {
    std::mutex lock;
    std::condition_variable changed;
    // Asked by the device object open now (the last one opened).
    std::shared_ptr<audio::MixerCore> core;  // null: none wants to be heard
    AudioFormat format;                      // the output it mixes
    // The keeper's.
    bool keeping = false;  // the keeper runs
    bool ticking = false;  // the clock runs
    Tap* tap = nullptr;    // the SDL device open now
    AudioFormat tapFormat;
    bool lost = false;          // SDL reported the open device stopped
    bool trying = false;        // the keeper is in a start or an open
    Clock::time_point tryStart;
    // A line about the sound was printed since sound was last heard.
    bool told = false;

    // Whether the SDL device plays the wanted mixer.
    bool Heard() const { return core && tap && tap->live && SameFormat(format, tapFormat); }
};

Link& TheLink() {
    static Link* link = new Link;
    return *link;
}

// Whether the machine has anything to play sound on: a sound server's
// socket, or a sound card's playback device.  An audio driver chosen in
// SDL_AUDIODRIVER is taken as it is.
bool SoundOutputPresent() {
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    struct stat st {};
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        const std::string dir(run);
        if (stat((dir + "/pulse/native").c_str(), &st) == 0 || stat((dir + "/pipewire-0").c_str(), &st) == 0)
            return true;
    }
    bool card = false;
    if (DIR* d = opendir("/dev/snd")) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') card = true;
        }
        closedir(d);
    }
    return card;
}

// ALSA's library prints its errors itself (a sound server's plug-in that
// timed out, say), and SDL tries it after a failed sound server: the game
// says what matters in its own line instead.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    // Kept loaded: the handler stays in place while SDL uses the library.
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&QuietAlsaError);
}

// Prints a line about the sound (the link's lock held).
void Tell(Link& k, const std::string& line) {
    k.told = true;
    std::fprintf(stderr, "%s\n", line.c_str());
}

void Callback(void* user, Uint8* stream, int len) {
    auto* tap = static_cast<Tap*>(user);
    Link& k = TheLink();
    std::lock_guard<std::mutex> g(k.lock);
    // A device whose server or card went plays on into nothing: SDL says
    // so only in its state.
    if (tap->live && SDL_GetAudioDeviceStatus(tap->id) == SDL_AUDIO_STOPPED) {
        tap->live = false;
        k.lost = true;
        k.changed.notify_all();
    }
    // The device took the period mixed last time: sound is heard, and a
    // later loss is told again.
    if (tap->live && tap->called) k.told = false;
    tap->called = true;
    if (!tap->live || !k.Heard()) {
        SDL_memset(stream, 0, static_cast<size_t>(len));  // 16-bit signed: silence is 0
        return;
    }
    // The channels are read under the mixer's own lock: one lock a period.
    k.core->MixBytes(stream, static_cast<uint32_t>(len));
}

// The keeper: opens a device for the wanted mixer, closes a lost one or one
// of another format, and tries again while none can be had.  The link's
// lock is let go around every SDL call.
void Keep() {
    Link& k = TheLink();
    QuietAlsa();
    bool driver = false;  // SDL's audio is started
    Clock::time_point nextTry = Clock::now();
    std::unique_lock<std::mutex> g(k.lock);
    for (;;) {
        if (k.tap && (k.lost || !SameFormat(k.tapFormat, k.format))) {
            Tap* tap = k.tap;
            const bool lost = k.lost;
            if (lost && !k.told)
                Tell(k, "Sound lost: the sound device went away; the game plays on silently and opens it again "
                        "when it can.");
            tap->live = false;
            k.tap = nullptr;
            k.lost = false;
            k.trying = true;
            k.tryStart = Clock::now();
            g.unlock();
            SDL_CloseAudioDevice(tap->id);
            delete tap;  // its thread has ended
            if (lost && driver) {
                SDL_AudioQuit();
                driver = false;
            }
            g.lock();
            k.trying = false;
            // A device that stops as soon as it opens would otherwise be
            // opened and closed again without a pause.
            nextTry = lost ? Clock::now() + kRetryAfter : Clock::now();
            continue;
        }
        if (k.tap) {
            // A device that stops between two periods may be given no
            // further one (SDL calls no callback once a device is gone):
            // its state is looked at a few times a second as well.
            k.changed.wait_for(g, kStatePoll);
            if (!k.tap || !k.tap->live) continue;
            const SDL_AudioDeviceID id = k.tap->id;
            g.unlock();
            const bool stopped = SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED;
            g.lock();
            if (stopped && k.tap && k.tap->id == id && k.tap->live) {
                k.tap->live = false;
                k.lost = true;
                k.changed.notify_all();
            }
            continue;
        }
        if (!k.core) {
            k.changed.wait(g);
            continue;
        }
        if (Clock::now() < nextTry) {
            k.changed.wait_until(g, nextTry);
            continue;
        }
        const AudioFormat format = k.format;
        k.trying = true;
        k.tryStart = Clock::now();
        g.unlock();
        std::string why;
        auto* tap = new Tap;
        SDL_AudioDeviceID id = 0;
        if (!SoundOutputPresent()) {
            why = "this machine has no sound card or sound server";
        } else {
            if (!driver) {
                driver = SDL_AudioInit(nullptr) == 0;
                if (!driver) why = SDL_GetError();
            }
            if (driver) {
                SDL_AudioSpec want{};
                SDL_AudioSpec have{};
                want.freq = static_cast<int>(format.rate);
                want.channels = static_cast<Uint8>(format.channels);
                want.format = AUDIO_S16SYS;
                // 1024 frames (46 ms at 22050 Hz): the device's thread wakes
                // about 21 times a second, each wake a task switch, and a
                // sound starts at most a period late.
                want.samples = kPeriodFrames;
                want.callback = &Callback;
                want.userdata = tap;
                id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
                if (!id) {
                    why = SDL_GetError();
                    // The next try starts the driver anew.
                    SDL_AudioQuit();
                    driver = false;
                }
            }
        }
        g.lock();
        k.trying = false;
        if (!id) {
            delete tap;
            if (!k.told) Tell(k, "No sound: " + why + "; the game plays silently.");
            nextTry = Clock::now() + kRetryAfter;
            continue;
        }
        tap->id = id;
        tap->live = true;
        k.tap = tap;
        k.tapFormat = format;
        k.lost = false;
        k.changed.notify_all();  // the clock stops
        g.unlock();
        SDL_PauseAudioDevice(id, 0);
        g.lock();
    }
}

// The silent clock: mixes the wanted mixer into nothing, a period at a
// time, while no SDL device plays it.  It also tells a first try that
// waits too long.
void Tick() {
    Link& k = TheLink();
    std::vector<uint8_t> scratch;
    std::unique_lock<std::mutex> g(k.lock);
    Clock::time_point next = Clock::now();
    for (;;) {
        if (!k.core || k.Heard()) {
            k.changed.wait(g);
            next = Clock::now();
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (k.trying && !k.told && now - k.tryStart >= kAnswerWithin)
            Tell(k, "No sound: the sound server does not answer; the game plays silently.");
        if (now >= next) {
            const uint32_t rate = std::max<uint32_t>(k.format.rate, 1000);
            scratch.resize(size_t{kPeriodFrames} * 2u * std::max<uint16_t>(k.format.channels, 1));
            k.core->MixBytes(scratch.data(), static_cast<uint32_t>(scratch.size()));
            next += std::chrono::microseconds(uint64_t{kPeriodFrames} * 1000000u / rate);
            // A clock held up (a slow machine) does not make up for it at once.
            if (next < now - std::chrono::milliseconds(500)) next = now;
        }
        Clock::time_point wake = next;
        if (k.trying && !k.told) wake = std::min(wake, k.tryStart + kAnswerWithin);
        k.changed.wait_until(g, wake);
    }
}

std::atomic<bool> g_failThreadStarts{false};

void StartThread(void (*run)()) {
    if (g_failThreadStarts) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    std::thread(run).detach();
}

// Starts the keeper and the clock, each once (the link's lock held); false
// while either could not be started.  Without them the mixer is never heard
// and never moves.
bool StartThreads(Link& k) {
    try {
        if (!k.keeping) {
            StartThread(&Keep);
            k.keeping = true;
        }
        if (!k.ticking) {
            StartThread(&Tick);
            k.ticking = true;
        }
        return true;
    } catch (const std::system_error&) {
        if (!k.told) Tell(k, "No sound: no thread could be started for it; the game plays silently.");
        return false;
    }
}

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice() : core_(std::make_shared<audio::MixerCore>()) {}
    ~SdlAudioDevice() override { Close(); }
    bool Open() override {
        if (open_) return true;
        const AudioFormat format = OutputFormat();
        Link& k = TheLink();
        std::lock_guard<std::mutex> g(k.lock);
        if (!StartThreads(k)) return false;
        k.core = core_;
        k.format = format;
        open_ = true;
        k.changed.notify_all();
        return true;
    }
    void Close() override {
        if (!open_) return;
        open_ = false;
        Link& k = TheLink();
        std::lock_guard<std::mutex> g(k.lock);
        // From here on no thread mixes this mixer.
        if (k.core == core_) k.core.reset();
        k.changed.notify_all();
    }
    bool IsOpen() const override { return open_; }
    bool Heard() const override {
        if (!open_) return false;
        Link& k = TheLink();
        std::lock_guard<std::mutex> g(k.lock);
        return k.core == core_ && k.Heard();
    }
    bool SetOutputFormat(const AudioFormat& format) override {
        if (format.channels < 1 || format.channels > 2 || format.bits != 16 || format.rate < 1000) return false;
        {
            std::lock_guard<std::mutex> g(core_->mutex);
            const AudioFormat& was = core_->output;
            // Re-opening costs a whole device start and stop: only for a change.
            if (SameFormat(was, format)) return true;
            core_->output = format;
        }
        if (!open_) return true;
        // The keeper opens a device of the new format.
        Link& k = TheLink();
        std::lock_guard<std::mutex> g(k.lock);
        if (k.core == core_) k.format = format;
        k.changed.notify_all();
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
    std::shared_ptr<audio::MixerCore> core_;
    bool open_ = false;
};
}  // namespace

namespace detail {
void FailAudioThreadStartsForTests(bool fail) { g_failThreadStarts = fail; }
}  // namespace detail

std::unique_ptr<AudioDevice> CreateAudioDevice() {
    if (CurrentBackend() == Backend::Null) return null::CreateAudioDevice();
    return std::make_unique<SdlAudioDevice>();
}

}  // namespace plat

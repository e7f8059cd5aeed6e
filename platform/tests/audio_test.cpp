#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "AudioMixer.h"
#include "support/SoundServerTesting.h"

namespace {

class NullAudio : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetBackend(plat::Backend::Null);
        plat::null::SetAudioOptions({});
        device = plat::CreateAudioDevice();
        ASSERT_TRUE(device->Open());
        plat::null::ClearAudioOutput();
    }
    void TearDown() override {
        device.reset();
        plat::null::ClearAudioOutput();
    }
    // A 16-bit buffer whose frame i holds the samples fill(i) gives (left,
    // right; the right one dropped for one channel).
    template <class Fill>
    std::unique_ptr<plat::SoundBuffer> Filled(uint32_t frames, Fill fill, uint16_t channels = 2,
                                              uint32_t rate = 22050) {
        auto b = device->CreateBuffer({channels, rate, 16}, frames * channels * 2);
        EXPECT_TRUE(b);
        if (!b) return b;
        void* p1;
        uint32_t n1;
        EXPECT_TRUE(b->Lock(0, b->Size(), &p1, &n1, nullptr, nullptr));
        auto* s = static_cast<int16_t*>(p1);
        for (uint32_t i = 0; i < frames; ++i) {
            const std::pair<int16_t, int16_t> v = fill(i);
            s[i * channels] = v.first;
            if (channels == 2) s[i * channels + 1] = v.second;
        }
        b->Unlock();
        return b;
    }
    // A 16-bit buffer of constant samples (left, right).
    std::unique_ptr<plat::SoundBuffer> Constant(int16_t left, int16_t right, uint32_t frames,
                                                uint16_t channels = 2, uint32_t rate = 22050) {
        return Filled(frames, [&](uint32_t) { return std::pair<int16_t, int16_t>{left, right}; }, channels, rate);
    }
    std::unique_ptr<plat::AudioDevice> device;
};

TEST_F(NullAudio, VolumeAndPanAttenuateInHundredthsOfADecibel) {
    struct Case {
        long volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 10000, 10000},
        {-600, 0, 10000 * std::pow(10.0, -0.3), 10000 * std::pow(10.0, -0.3)},
        {-2000, 0, 1000, 1000},
        {-10000, 0, 0, 0},
        {0, 2000, 1000, 10000},   // right: the left channel is attenuated
        {0, -2000, 10000, 1000},  // left: the right channel is attenuated
        {0, 10000, 0, 10000},
        {-2000, -2000, 1000, 100},
    };
    for (const Case& c : cases) {
        auto b = Constant(10000, 10000, 1000);
        ASSERT_TRUE(b->SetVolume(c.volume));
        ASSERT_TRUE(b->SetPan(c.pan));
        ASSERT_TRUE(b->Play(true));
        plat::null::ClearAudioOutput();
        plat::null::AdvanceAudio(10);
        auto out = plat::null::AudioOutput();
        ASSERT_EQ(out.size(), 20u);
        EXPECT_NEAR(out[0], c.left, 1.5) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 1.5) << c.volume << " " << c.pan;
    }
}

TEST_F(NullAudio, OutOfRangeVolumeAndPanAreRefused) {
    auto b = Constant(1, 1, 10);
    EXPECT_FALSE(b->SetVolume(1));
    EXPECT_FALSE(b->SetVolume(-10001));
    EXPECT_FALSE(b->SetPan(10001));
    EXPECT_EQ(b->Volume(), 0);
}

TEST_F(NullAudio, BuffersMixAndClip) {
    auto a = Constant(20000, -20000, 100);
    auto b = Constant(20000, 5000, 100);
    a->Play(true);
    b->Play(true);
    plat::null::AdvanceAudio(4);
    auto out = plat::null::AudioOutput();
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -15000);
}

// Every 16-bit sample through a table of volumes and pans, over a second
// sound that drives the sum past both limits: each output sample is the sum
// of the two sounds' samples scaled by their channel gains, each rounded to
// the nearest integer (halves away from zero), clipped to 16 bits.
TEST_F(NullAudio, EverySampleIsScaledRoundedAndClipped) {
    constexpr uint32_t kFrames = 65536;
    const auto sample = [](uint32_t i) {
        return std::pair<int16_t, int16_t>{static_cast<int16_t>(i - 32768), static_cast<int16_t>(32767 - i)};
    };
    auto sweep = Filled(kFrames, sample);
    ASSERT_TRUE(sweep);
    struct Case {
        long volume, pan;
        int16_t under;  // the second sound's constant sample (left; the right one is its negation)
        long underVolume;
    };
    const Case cases[] = {
        {0, 0, 0, 0},           // gain 1: the samples as they are
        {-600, 0, 0, 0},        // about half
        {-137, 0, 0, 0},        // fractions of every kind
        {-1, 2500, 0, 0},       // the left channel attenuated further
        {-2999, -777, 0, 0},    // the right one
        {-300, 0, 20000, 0},    // clipped at both ends
        {0, 0, -32768, -5},     // the second sound scaled too
        {-10000, 0, 12345, -1}, // silent over a sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " under " << c.under);
        auto under = Constant(c.under, static_cast<int16_t>(-std::max<int>(c.under, -32767)), 64);
        ASSERT_TRUE(sweep->SetVolume(c.volume));
        ASSERT_TRUE(sweep->SetPan(c.pan));
        ASSERT_TRUE(under->SetVolume(c.underVolume));
        ASSERT_TRUE(sweep->SetPosition(0));
        ASSERT_TRUE(sweep->Play(false));
        ASSERT_TRUE(under->Play(true));
        plat::null::ClearAudioOutput();
        plat::null::AdvanceAudio(kFrames);
        const std::vector<int16_t> out = plat::null::AudioOutput();
        ASSERT_EQ(out.size(), size_t{kFrames} * 2);
        float l, r;
        plat::audio::PanGains(c.pan, l, r);
        const float g = plat::audio::VolumeGain(c.volume), ug = plat::audio::VolumeGain(c.underVolume);
        const int16_t ul = c.under, ur = static_cast<int16_t>(-std::max<int>(c.under, -32767));
        for (uint32_t i = 0; i < kFrames; ++i) {
            const auto [sl, sr] = sample(i);
            const long left = std::lround(sl * (l * g)) + std::lround(ul * ug);
            const long right = std::lround(sr * (r * g)) + std::lround(ur * ug);
            ASSERT_EQ(out[2 * i], std::clamp(left, -32768L, 32767L)) << "frame " << i;
            ASSERT_EQ(out[2 * i + 1], std::clamp(right, -32768L, 32767L)) << "frame " << i;
        }
        under->Stop();
    }
}

TEST_F(NullAudio, OneShotStopsAtItsEndAndLoopingWraps) {
    auto once = Constant(1000, 1000, 8);
    once->Play(false);
    plat::null::AdvanceAudio(12);
    auto out = plat::null::AudioOutput();
    EXPECT_EQ(out[2 * 7], 1000);
    EXPECT_EQ(out[2 * 8], 0);
    EXPECT_EQ(once->Status() & plat::kBufferPlaying, 0u);

    auto loop = Constant(1000, 1000, 8);
    loop->Play(true);
    plat::null::AdvanceAudio(20);
    EXPECT_NE(loop->Status() & plat::kBufferPlaying, 0u);
    EXPECT_EQ(loop->Position(), 4u * 4);
    loop->Stop();
    plat::null::AdvanceAudio(5);
    EXPECT_EQ(loop->Position(), 4u * 4);  // a stopped buffer keeps its place
}

TEST_F(NullAudio, NotificationsFireWhenTheCursorReachesThem) {
    auto b = Constant(0, 0, 100);
    std::vector<int> fired;
    ASSERT_TRUE(b->SetNotifications({0, 200}, [&](int i) { fired.push_back(i); }));
    b->Play(true);
    plat::null::AdvanceAudio(49);
    EXPECT_TRUE(fired.empty());
    plat::null::AdvanceAudio(1);  // frame 50 = byte 200
    EXPECT_EQ(fired, std::vector<int>{1});
    plat::null::AdvanceAudio(50);  // wraps to 0
    EXPECT_EQ(fired, (std::vector<int>{1, 0}));
    EXPECT_FALSE(b->SetNotifications({0}, nullptr)) << "refused while playing";
    b->Stop();
    EXPECT_FALSE(b->SetNotifications({400}, nullptr)) << "outside the buffer";
}

// Buffers of every rate against the output's, looping or not, with
// notifications at their start, inside and at their last frame, mixed in
// calls of many lengths: each output frame is the sample under the cursor
// (which moves by the rate ratio, kept to 16 fraction bits), and each
// notification fires once every time the cursor passes its frame, in
// order, the end wrapping to the start.  A stop frame stops the cursor on
// it when a step reaches or passes it, after that frame's notifications.
TEST_F(NullAudio, TheCursorPlaysEverySampleAndPassesEveryNotificationInOrder) {
    constexpr uint32_t kOutRate = 22050;
    struct Case {
        uint32_t rate, frames;
        bool loop;
        std::vector<uint32_t> notify;  // frames
        uint32_t stop = UINT32_MAX;     // the stop frame, if any
    };
    const Case cases[] = {
        {22050, 300, true, {0, 150}},         // a stream's two halves, at the output's rate
        {44100, 300, true, {0, 150}},         // twice as fast: every other frame
        {11025, 97, true, {0, 1, 50, 96}},    // half as fast: each frame twice
        {30001, 211, true, {7, 7, 210}},      // an odd ratio; one frame watched twice
        {192000, 1001, true, {3, 500}},       // steps longer than a notification's distance
        {22050, 120, false, {0, 60, 119}},    // a one-shot: it stops at its end
        {8000, 40, false, {}},                // no notifications
        {22050, 300, true, {0, 150}, 201},    // stopped inside the second half
        {44100, 300, true, {0, 150}, 201},    // a stop frame that the steps pass over
        {22050, 300, true, {0, 150}, 150},    // stopped at a notification, which fires
        {22050, 120, true, {0, 60}, 0},       // stopped at the start, once round
        {192000, 1001, true, {3, 500}, 2},    // passed by the first step
    };
    const uint32_t calls[] = {1, 7, 64, 3, 300, 2, 511, 9, 1000};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " frames " << c.frames << " loop " << c.loop);
        plat::null::ClearAudioOutput();
        const auto sample = [](uint32_t i) {
            return std::pair<int16_t, int16_t>{static_cast<int16_t>(i * 37), static_cast<int16_t>(-static_cast<int>(i))};
        };
        auto b = Filled(c.frames, sample, 2, c.rate);
        ASSERT_TRUE(b);
        std::vector<int> fired;
        std::vector<uint32_t> bytes;
        for (uint32_t f : c.notify) bytes.push_back(f * 4);
        if (!bytes.empty()) ASSERT_TRUE(b->SetNotifications(bytes, [&](int i) { fired.push_back(i); }));
        ASSERT_TRUE(b->Play(c.loop));
        if (c.stop != UINT32_MAX) ASSERT_TRUE(b->StopAt(c.stop * 4));
        uint32_t total = 0;
        for (uint32_t n : calls) {
            plat::null::AdvanceAudio(n);
            total += n;
        }
        // The cursor, frame by frame.
        const uint64_t step = (uint64_t{c.rate} << 16) / kOutRate;
        std::vector<int16_t> want;
        std::vector<int> wantFired;
        uint64_t pos = 0;
        bool playing = true;
        for (uint32_t i = 0; i < total; ++i) {
            if (!playing) {
                want.insert(want.end(), {0, 0});
                continue;
            }
            const uint32_t idx = static_cast<uint32_t>(pos >> 16);
            want.push_back(sample(idx).first);
            want.push_back(sample(idx).second);
            const uint64_t next = pos + step;
            bool stopped = false;
            for (uint64_t k = idx + 1; k <= next >> 16 && !stopped; ++k) {
                for (size_t n = 0; n < c.notify.size(); ++n)
                    if (c.notify[n] == k % c.frames) wantFired.push_back(static_cast<int>(n));
                stopped = k % c.frames == c.stop;
            }
            if (stopped) {
                pos = uint64_t{c.stop} << 16;
                playing = false;
                continue;
            }
            pos = next;
            if ((pos >> 16) >= c.frames) {
                if (c.loop) pos = (((pos >> 16) % c.frames) << 16) | (pos & 0xFFFF);
                else playing = false;
            }
        }
        EXPECT_EQ(plat::null::AudioOutput(), want);
        EXPECT_EQ(fired, wantFired);
        EXPECT_EQ((b->Status() & plat::kBufferPlaying) != 0, playing);
        if (playing || c.stop != UINT32_MAX) EXPECT_EQ(b->Position(), static_cast<uint32_t>(pos >> 16) * 4);
        b->Stop();
    }
}

// A stop frame is met once: the frame before it is the last one heard, the
// cursor stays on it, and playing again goes past it; SetPosition forgets it.
TEST_F(NullAudio, AStopFrameStopsTheCursorOnceAndIsForgotten) {
    auto b = Constant(1000, 1000, 100);
    ASSERT_TRUE(b->Play(true));
    ASSERT_TRUE(b->StopAt(40 * 4 + 3));  // taken down to frame 40
    EXPECT_FALSE(b->StopAt(400)) << "outside the buffer";
    plat::null::AdvanceAudio(39);
    EXPECT_NE(b->Status() & plat::kBufferPlaying, 0u);
    plat::null::AdvanceAudio(11);
    const auto out = plat::null::AudioOutput();
    EXPECT_EQ(out[2 * 39], 1000);
    EXPECT_EQ(out[2 * 40], 0);
    EXPECT_EQ(b->Status() & plat::kBufferPlaying, 0u);
    EXPECT_EQ(b->Position(), 40u * 4);
    ASSERT_TRUE(b->Play(true));
    plat::null::AdvanceAudio(150);
    EXPECT_NE(b->Status() & plat::kBufferPlaying, 0u) << "past the stop frame, round the ring";
    ASSERT_TRUE(b->StopAt(90 * 4));
    ASSERT_TRUE(b->SetPosition(0));
    plat::null::AdvanceAudio(99);
    EXPECT_NE(b->Status() & plat::kBufferPlaying, 0u) << "forgotten by SetPosition";
}

TEST_F(NullAudio, DuplicatesShareSamplesButPlayAlone) {
    auto a = Constant(100, 100, 10);
    auto d = device->Duplicate(*a);
    ASSERT_TRUE(d);
    void* p1;
    uint32_t n1;
    ASSERT_TRUE(a->Lock(0, 4, &p1, &n1, nullptr, nullptr));
    static_cast<int16_t*>(p1)[0] = 7;
    static_cast<int16_t*>(p1)[1] = 7;
    d->Play(false);
    plat::null::AdvanceAudio(1);
    EXPECT_EQ(plat::null::AudioOutput()[0], 7);
    EXPECT_EQ(a->Status(), 0u);
}

TEST_F(NullAudio, MonoAndEightBitAndOtherRatesAreConverted) {
    auto m = Constant(3000, 0, 50, 1);
    m->Play(true);
    plat::null::AdvanceAudio(1);
    auto out = plat::null::AudioOutput();
    EXPECT_EQ(out[0], 3000);
    EXPECT_EQ(out[1], 3000);
    m->Stop();

    auto fast = Constant(5, 5, 100, 2, 44100);  // twice the output rate
    fast->Play(false);
    plat::null::AdvanceAudio(10);
    EXPECT_EQ(fast->Position(), 20u * 4);
    fast->Stop();

    auto e = device->CreateBuffer({1, 22050, 8}, 10);
    void* p1;
    uint32_t n1;
    ASSERT_TRUE(e->Lock(0, 10, &p1, &n1, nullptr, nullptr));
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 0x80) << "8-bit buffers start silent";
    static_cast<uint8_t*>(p1)[0] = 0x90;
    e->Play(false);
    plat::null::ClearAudioOutput();
    plat::null::AdvanceAudio(1);
    EXPECT_EQ(plat::null::AudioOutput()[0], 0x10 << 8);
}

TEST_F(NullAudio, LocksWrapAndBadRangesAreRefused) {
    auto b = device->CreateBuffer({2, 22050, 16}, 64);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_TRUE(b->Lock(48, 32, &p1, &n1, &p2, &n2));
    EXPECT_EQ(n1, 16u);
    EXPECT_EQ(n2, 16u);
    EXPECT_FALSE(b->Lock(64, 4, &p1, &n1, &p2, &n2));
    EXPECT_FALSE(b->Lock(0, 65, &p1, &n1, &p2, &n2));
    EXPECT_FALSE(device->CreateBuffer({2, 22050, 12}, 64));
    EXPECT_FALSE(device->CreateBuffer({2, 22050, 16}, 0));
}

TEST_F(NullAudio, LostBuffersStopAndRefuseToPlay) {
    auto b = Constant(1, 1, 10);
    b->Play(true);
    b->MarkLost();
    EXPECT_EQ(b->Status(), plat::kBufferLost);
    EXPECT_FALSE(b->Play(false));
}

// The device thread's fill of a period of output bytes: every byte is
// written, silence (0) where no buffer is audible (none, stopped, lost,
// empty of frames played out) and in a last partial frame, the playing
// buffer's samples otherwise, for mono and stereo output.
TEST(MixerCore, APeriodOfBytesIsWrittenWholeWithOrWithoutSound) {
    enum class State { None, Playing, Stopped, Lost, PlayedOut };
    struct Case {
        State state;
        uint16_t channels;
        uint32_t bytes;
        int16_t expect;  // every whole frame's samples
    } cases[] = {
        {State::None, 2, 64, 0},     {State::Stopped, 2, 64, 0},  {State::Lost, 2, 64, 0},
        {State::PlayedOut, 2, 64, 0}, {State::Playing, 2, 64, 700}, {State::Playing, 2, 66, 700},
        {State::Playing, 1, 35, 700}, {State::None, 1, 35, 0},     {State::Stopped, 2, 67, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " channels " << c.channels << " bytes "
                                        << c.bytes);
        auto core = std::make_shared<plat::audio::MixerCore>();
        core->output = {c.channels, 22050, 16};
        std::unique_ptr<plat::SoundBuffer> b;
        if (c.state != State::None) {
            b = plat::audio::CreateMixBuffer(core, {2, 22050, 16}, 4 * 1000);
            ASSERT_TRUE(b);
            void* p = nullptr;
            uint32_t n = 0;
            ASSERT_TRUE(b->Lock(0, b->Size(), &p, &n, nullptr, nullptr));
            for (uint32_t i = 0; i < n / 2; ++i) static_cast<int16_t*>(p)[i] = 700;
            ASSERT_TRUE(b->Play(c.state == State::PlayedOut ? false : true));
            if (c.state == State::Stopped) b->Stop();
            if (c.state == State::Lost) b->MarkLost();
            if (c.state == State::PlayedOut) {
                std::vector<int16_t> room(2 * 1000);
                core->Mix(room.data(), 1000);
                ASSERT_EQ(b->Status() & plat::kBufferPlaying, 0u);
            }
        }
        std::vector<uint8_t> out(c.bytes + 8, 0xA5);
        core->MixBytes(out.data(), c.bytes);
        const uint32_t whole = c.bytes / (2u * c.channels) * (2u * c.channels);
        for (uint32_t i = 0; i < whole; i += 2) {
            int16_t v;
            std::memcpy(&v, out.data() + i, 2);
            ASSERT_EQ(v, c.expect) << "byte " << i;
        }
        for (uint32_t i = whole; i < c.bytes; ++i) ASSERT_EQ(out[i], 0) << "byte " << i;
        for (uint32_t i = c.bytes; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "byte " << i << " past the end";
    }
}

// Whether the system's output plays the device within five seconds (it is
// opened on a thread of its own).
bool HeardSoon(const plat::AudioDevice& dev) {
    return vytest::WaitUntil([&] { return dev.Heard(); }, std::chrono::seconds(5));
}

// The device's own thread mixes a playing sound while this one changes it
// (run under the thread checker by scripts/test-tsan).
TEST(RealAudio, TheDevicesThreadMixesASoundWhileItIsChanged) {
    plat::SetBackend(plat::Backend::Real);
    auto dev = plat::CreateAudioDevice();
    if (!dev->Open() || !HeardSoon(*dev)) {
        plat::SetBackend(plat::Backend::Null);
        GTEST_SKIP() << "no audio device";
    }
    EXPECT_TRUE(dev->SetOutputFormat({2, 22050, 16}));
    // 1000 frames: no whole number of the device's periods brings a looping
    // cursor back to where it was.
    auto b = dev->CreateBuffer({2, 22050, 16}, 4000);
    ASSERT_TRUE(b);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_TRUE(b->Lock(0, 4000, &p1, &n1, &p2, &n2));
    for (uint32_t i = 0; i < n1 / 2; ++i) static_cast<int16_t*>(p1)[i] = static_cast<int16_t>((i % 64) * 256);
    ASSERT_TRUE(b->Unlock());
    EXPECT_TRUE(b->Play(true));
    // The play cursor moves only when the device's thread mixes.
    const uint32_t start = b->Position();
    bool moved = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (long v = 0; !moved && std::chrono::steady_clock::now() < end; v = (v - 100) % 2000) {
        b->SetVolume(v);
        b->SetPan(-v);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        moved = b->Position() != start;
    }
    EXPECT_TRUE(moved);
    auto twin = dev->Duplicate(*b);
    ASSERT_TRUE(twin);
    EXPECT_TRUE(twin->Play(false));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    b->Stop();
    twin.reset();
    b.reset();
    dev->Close();
    plat::SetBackend(plat::Backend::Null);
}

// True when the device's thread moves the play cursor of a looping sound
// within three seconds (the sound's length no whole number of periods).
bool DeviceThreadPlays(plat::AudioDevice& dev, const plat::AudioFormat& format) {
    auto b = dev.CreateBuffer(format, 4000);
    if (!b || !b->Play(true)) return false;
    const uint32_t start = b->Position();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        if (b->Position() != start) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A closed device is kept (silent) for the next one: the next device, of the
// same format, of another format, and one after a device destroyed while
// open, each gets its own sounds mixed.
TEST(RealAudio, ADeviceOpenedAfterAnotherClosedPlaysItsOwnSounds) {
    plat::SetBackend(plat::Backend::Real);
    const plat::AudioFormat stereo{2, 22050, 16}, mono{1, 44100, 16};
    auto first = plat::CreateAudioDevice();
    first->SetOutputFormat(stereo);
    if (!first->Open() || !HeardSoon(*first)) {
        plat::SetBackend(plat::Backend::Null);
        GTEST_SKIP() << "no audio device";
    }
    EXPECT_TRUE(DeviceThreadPlays(*first, stereo));
    first->Close();
    EXPECT_FALSE(first->IsOpen());
    struct Case {
        const char* what;
        plat::AudioFormat format;
    } cases[] = {{"same format", stereo}, {"another format", mono}, {"after a destroyed one", mono}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto next = plat::CreateAudioDevice();
        ASSERT_TRUE(next->SetOutputFormat(c.format));
        ASSERT_TRUE(next->Open());
        EXPECT_TRUE(HeardSoon(*next));
        EXPECT_FALSE(first->Heard());
        EXPECT_EQ(next->OutputFormat().channels, c.format.channels);
        EXPECT_TRUE(DeviceThreadPlays(*next, c.format));
        if (std::string(c.what) != "another format") next->Close();  // else destroyed while open
    }
    // The first device's sounds play again when it opens again.
    ASSERT_TRUE(first->Open());
    EXPECT_TRUE(HeardSoon(*first));
    EXPECT_TRUE(DeviceThreadPlays(*first, stereo));
    first.reset();
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace

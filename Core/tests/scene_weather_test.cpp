// Weather: a rain read by its id, kept until the server or the options end
// it, never replaced while it runs, back when the options switch it on on a
// rainy map, falling as streaks over the view, its sound at the effects
// slider's level as the slider moves; the options' volume curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CoreCalls.h"
#include "core/KWorldStartup.h"
#include "core/iCoreShell.h"
#include "engine/KDirectSound.h"
#include "engine/KSoundCache.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "protocol/S2CDispatch.h"
#include "scene/KScenePlaceC.h"
#include "scene/KWeather.h"
#include "support/WorldFixture.h"

namespace {

struct WeatherTest : WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        Folder().Write("\\settings\\Weather\\Weather.ini",
                       "[Weather007]\nLifeTimeMin=10\nLifeTimeMax=10\nParticleNum=50\nLenRate=500\n"
                       "FlareTime=2\nRainSound=\\sound\\none.wav\n"
                       "[Weather003]\nLenRate=-4\nParticleNum=-1\n");
    }
    KSceneWeather weather;
};

TEST_F(WeatherTest, ARainReadsItsSectionWithDefaultsAndLimits) {
    KWeatherRain rain;
    ASSERT_TRUE(rain.Load(7));
    EXPECT_EQ(rain.m_nLifeTime, 200) << "frames: the life time times 20";
    EXPECT_EQ(rain.m_nParticles, 50);
    EXPECT_EQ(rain.m_nLengthRate, 400) << "500 is kept as 400";
    EXPECT_EQ(rain.m_nFlarePeriod, 80);
    EXPECT_LT(rain.m_nFlareCountdown, 80);
    EXPECT_STREQ(rain.m_szRainSound, "\\sound\\none.wav");
    EXPECT_EQ(rain.m_pRainSound, nullptr) << "a sound that is not there leaves the rain silent";

    KWeatherRain low;
    ASSERT_TRUE(low.Load(3));
    EXPECT_EQ(low.m_nLengthRate, 0);
    EXPECT_EQ(low.m_nParticles, 0) << "a negative count is not kept";
    KWeatherRain unknown;
    ASSERT_TRUE(unknown.Load(9));
    EXPECT_EQ(unknown.m_nFallSpeed, 500);
    EXPECT_EQ(unknown.m_nWindSpeed, 60);
    EXPECT_EQ(unknown.m_nLengthRate, 100);
    EXPECT_GE(unknown.m_nLifeTime, 200 * 20);
    EXPECT_LT(unknown.m_nLifeTime, 600 * 20);

    KWeatherRain bad;
    EXPECT_FALSE(bad.Load(255));
    EXPECT_FALSE(bad.Load(-1));
    Folder().Remove("\\settings\\Weather\\Weather.ini");
    EXPECT_FALSE(bad.Load(7));
    weather.SetWeather(7);
    EXPECT_EQ(weather.Current(), nullptr) << "no settings file, no weather";
}

TEST_F(WeatherTest, ARunningRainIsNeverReplacedAndEndsAtTheNextPulse) {
    weather.SetWeather(255);
    EXPECT_EQ(weather.Current(), nullptr) << "255 without a weather does nothing";
    weather.SetWeather(7);
    KWeather* rain = weather.Current();
    ASSERT_NE(rain, nullptr);
    weather.SetWeather(3);
    EXPECT_EQ(weather.Current(), rain);
    EXPECT_FALSE(rain->IsEnded());
    weather.Pulse();
    EXPECT_EQ(weather.Current(), rain);

    weather.SetWeather(255);
    EXPECT_EQ(weather.Current(), rain) << "it ends at the next pulse";
    weather.Pulse();
    EXPECT_EQ(weather.Current(), nullptr);
}

// The map's weather is kept while the option is off: switching it on brings
// the rain back, whether the server's id came before or while it was off;
// the server's end or a map change leaves nothing to bring back.
TEST_F(WeatherTest, SwitchingWeatherOnBringsTheMapsRain) {
    weather.SetWeather(7);
    weather.Enable(false);
    weather.Pulse();
    EXPECT_EQ(weather.Current(), nullptr) << "switched off, the rain ends at the next pulse";
    weather.Enable(true);
    ASSERT_NE(weather.Current(), nullptr) << "switched on again on the rainy map";
    EXPECT_FALSE(weather.Current()->IsEnded());

    weather.Enable(false);
    weather.Enable(true);
    ASSERT_NE(weather.Current(), nullptr) << "off and on within one tick";
    EXPECT_FALSE(weather.Current()->IsEnded());

    weather.Clear();
    weather.Enable(false);
    weather.SetWeather(7);
    EXPECT_EQ(weather.Current(), nullptr) << "the server's id while off starts nothing";
    EXPECT_EQ(weather.MapWeather(), 7);
    weather.Enable(true);
    EXPECT_NE(weather.Current(), nullptr) << "but it is what switching on brings";

    weather.Enable(false);
    weather.SetWeather(255);
    weather.Enable(true);
    weather.Pulse();
    EXPECT_EQ(weather.Current(), nullptr) << "the server ended it meanwhile";
    weather.SetWeather(7);
    weather.Clear();
    weather.Enable(false);
    weather.Enable(true);
    EXPECT_EQ(weather.Current(), nullptr) << "a map change forgets the old map's weather";
}

// The player's saved tick reaches the scene through the options action,
// before or after the server's weather message.
TEST_F(WeatherTest, TheOptionsSwitchReachesTheScenesWeather) {
    const uint8_t rain[] = {0x8D, 7};
    for (bool optionFirst : {true, false}) {
        g_ScenePlace.Weather().Reset();
        CoreAction::Option(*Shell(), 5, 0);
        if (optionFirst) DispatchServerMessage(rain, sizeof rain);
        EXPECT_EQ(g_ScenePlace.Weather().Current(), nullptr);
        CoreAction::Option(*Shell(), 5, 1);
        if (!optionFirst) DispatchServerMessage(rain, sizeof rain);
        EXPECT_NE(g_ScenePlace.Weather().Current(), nullptr) << (optionFirst ? "ticked after the message" : "before");
    }
    g_ScenePlace.Weather().Reset();
}

// Each tick every drop falls by the fall speed and drifts with the wind (in
// pixels a second, 18 ticks a second), wrapping into the view; each is drawn
// as one streak in screen pixels, leaning back along its way.
TEST_F(WeatherTest, TheRainFallsOverTheViewAsStreaks) {
    Folder().Write("\\settings\\Weather\\Weather.ini",
                   "[Weather002]\nParticleNum=40\nDownSpeed=360\nWindSpeed=36\nLenRate=50\n"
                   "[Weather004]\nParticleNum=900000\nDownSpeed=2000000000\nWindSpeed=-2000000000\n");
    KWeatherRain rain;
    ASSERT_TRUE(rain.Load(2));
    rain.SetView(320, 200);
    rain.Pulse();
    ASSERT_EQ(rain.Drops().size(), 40u);
    EXPECT_EQ(rain.StreakLength(), 10) << "half of a tick's 20 pixels";
    const std::vector<KWeatherRain::Drop> before = rain.Drops();
    rain.Pulse();
    const int64_t width = 320 * 18, span = (200 + 10) * 18;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(rain.Drops()[i].y, (before[i].y + 360) % span);
        EXPECT_EQ(rain.Drops()[i].x, (before[i].x + 36) % width);
    }

    RecordingRepresentShell shell;
    rain.Paint(&shell);
    ASSERT_EQ(shell.batches.size(), 1u);
    const auto& batch = shell.batches[0];
    EXPECT_EQ(batch.kind, DRAW_KIND_LINES);
    EXPECT_EQ(batch.singlePlane, 1) << "screen pixels";
    ASSERT_EQ(batch.count, 40);
    for (int i = 0; i < batch.count; ++i) {
        const KDrawLine l = batch.Record<KDrawLine>(i);
        EXPECT_EQ(l.x1, rain.Drops()[size_t(i)].x / 18);
        EXPECT_EQ(l.y1, rain.Drops()[size_t(i)].y / 18);
        EXPECT_EQ(l.y1 - l.y2, 10);
        EXPECT_EQ(l.x1 - l.x2, 1) << "the wind's tenth of the fall, over the streak";
        EXPECT_GE(l.x1, 0);
        EXPECT_LT(l.x1, 320);
        EXPECT_LT(l.y2, 200) << "every streak shows in the view";
    }

    // A new view size scatters the drops over it; hostile settings stay
    // within their limits.
    rain.SetView(100, 50);
    rain.Pulse();
    for (const auto& d : rain.Drops()) EXPECT_LT(d.x, 100 * 18);
    KWeatherRain storm;
    ASSERT_TRUE(storm.Load(4));
    storm.SetView(64, 64);
    storm.Pulse();
    storm.Pulse();
    EXPECT_EQ(storm.Drops().size(), size_t(KWeatherRain::kMaxDrops));
    for (const auto& d : storm.Drops()) {
        EXPECT_GE(d.x, 0);
        EXPECT_LT(d.x, 64 * 18);
        EXPECT_GE(d.y, 0);
    }
    KWeatherRain blind;
    ASSERT_TRUE(blind.Load(2));
    blind.Pulse();
    shell.Clear();
    blind.Paint(&shell);
    EXPECT_TRUE(shell.batches.empty()) << "no view, nothing to fall over";
}

// The scene's rain falls over the scene's view.
TEST_F(WeatherTest, TheScenesRainTakesTheViewSize) {
    weather.SetView(320, 200);
    weather.SetWeather(7);
    ASSERT_NE(weather.Current(), nullptr);
    weather.Pulse();
    auto* rain = static_cast<KWeatherRain*>(weather.Current());
    EXPECT_EQ(rain->Drops().size(), 50u);
    for (const auto& d : rain->Drops()) EXPECT_LT(d.x, 320 * 18);
}

TEST_F(WeatherTest, TheServersMessageStartsTheScenesRain) {
    const uint8_t msg[] = {0x8D, 7};
    DispatchServerMessage(msg, sizeof msg);
    EXPECT_NE(g_ScenePlace.Weather().Current(), nullptr);
    const uint8_t end[] = {0x8D, 255};
    DispatchServerMessage(end, sizeof end);
    g_ScenePlace.Weather().Pulse();
    EXPECT_EQ(g_ScenePlace.Weather().Current(), nullptr);
}

// A WAVE file of mono 16-bit samples at 22050 Hz, all of one value.
std::string ConstantWave(int16_t value, uint32_t frames) {
    std::string w;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        w.push_back(static_cast<char>(v));
        w.push_back(static_cast<char>(v >> 8));
    };
    w += "RIFF";
    u32(36 + frames * 2);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    w += "data";
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>(value));
    return w;
}

// The loudest left sample of the next frames the sound device plays.
int Loudest(uint32_t frames) {
    plat::null::ClearAudioOutput();
    plat::null::AdvanceAudio(frames);
    const auto out = plat::null::AudioOutput();
    int loudest = 0;
    for (size_t i = 0; i < out.size(); i += 2) loudest = std::max(loudest, std::abs(int{out[i]}));
    return loudest;
}

// The sound-effect slider reaches the rain that is falling: the level the
// sound device plays follows it whatever the level the rain started at, the
// left end silencing it and a move back bringing it again.
TEST_F(WeatherTest, TheEffectsSliderReachesTheRainThatIsFalling) {
    plat::SetBackend(plat::Backend::Null);
    KDirectSound device;
    ASSERT_EQ(device.Init(), 1);
    Folder().Write("\\sound\\rain.wav", ConstantWave(10000, 500));
    Folder().Write("\\settings\\Weather\\Weather.ini", "[Weather001]\nRainSound=\\sound\\rain.wav\n");
    // Slider 50 is 80 on the volume curve: -20 dB, a tenth of the samples.
    const struct {
        int from, to;
        int before, after;  // levels heard
    } cases[] = {{100, 0, 10000, 0}, {0, 100, 0, 10000}, {100, 50, 10000, 1000}, {3, 50, 0, 1000}};
    const uint8_t rain[] = {0x8D, 1};
    const uint8_t end[] = {0x8D, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        CoreAction::Option(*Shell(), 3, c.from);
        DispatchServerMessage(rain, sizeof rain);
        ASSERT_NE(g_ScenePlace.Weather().Current(), nullptr);
        EXPECT_NEAR(Loudest(1200), c.before, 1) << "a loop longer than its sound";
        CoreAction::Option(*Shell(), 3, c.to);
        EXPECT_NEAR(Loudest(1200), c.after, 1);
        DispatchServerMessage(end, sizeof end);
        g_ScenePlace.Weather().Pulse();
        EXPECT_EQ(Loudest(100), 0) << "the rain ended, its sound stopped";
    }
    CoreAction::Option(*Shell(), 3, 100);
    g_GetSoundCache().Release();
    device.Exit();
}

TEST(VolumeCurve, OptionValuesPassThroughOneCurve) {
    const struct {
        int option, volume;
    } cases[] = {{-5, 0}, {3, 0}, {4, 44}, {39, 79}, {40, 76}, {99, 99}, {100, 100}, {250, 100}};
    for (const auto& c : cases) EXPECT_EQ(g_VolumeCurve(c.option), c.volume) << c.option;
    g_SetSoundVolume(40);
    EXPECT_EQ(g_GetSoundVolume(), 76);
    g_SetSoundVolume(100);
}

}  // namespace

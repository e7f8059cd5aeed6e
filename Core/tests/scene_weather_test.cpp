// Weather: a rain read by its id, kept until the server or the options end
// it, never replaced while it runs; the options' volume curve.
#include <gtest/gtest.h>

#include <cstdint>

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

TEST_F(WeatherTest, SwitchingWeatherOffEndsTheRainAndIgnoresTheServerUntilOnAgain) {
    weather.SetWeather(7);
    weather.Enable(false);
    weather.Pulse();
    EXPECT_EQ(weather.Current(), nullptr);
    weather.SetWeather(7);
    EXPECT_EQ(weather.Current(), nullptr);
    weather.Enable(true);
    EXPECT_EQ(weather.Current(), nullptr) << "no rain comes back by itself";
    weather.SetWeather(7);
    EXPECT_NE(weather.Current(), nullptr);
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

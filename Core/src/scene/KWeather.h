// The weather of the current map, which the game server switches on and off:
// the only kind is rain, read by its id from "\settings\Weather\Weather.ini";
// a rain plays its looping rain sound for as long as it lasts and falls as
// streaks over the view.  Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "represent/iRepresentShell.h"  // KDrawLine

class KWavSound;

class KWeather {
public:
    virtual ~KWeather() = default;
    virtual bool IsEnded() { return m_bEnded; }
    virtual bool Load(int id) = 0;
    virtual void FilterColor(uint32_t* /*colour*/) {}
    virtual void Pulse() {}
    virtual void Paint(iRepresentShell* /*shell*/) {}
    // The sound-effect volume (0..100) changed: a sound playing takes it.
    virtual void SetSoundVolume(int /*volume*/) {}
    // Asks the weather to end at the next pulse.
    void RequestEnd() { m_bEnded = true; }
    // The view it falls over, in screen pixels.
    void SetView(int width, int height) {
        m_nViewWidth = width;
        m_nViewHeight = height;
    }

    bool m_bEnded = false;
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    uint32_t m_nCreationFrame = 0;
    int m_nLifeTime = 0;
    int m_nParticles = 0;
    int m_nFallSpeed = 0;
    int m_nWindSpeed = 0;
};

class KWeatherRain final : public KWeather {
public:
    ~KWeatherRain() override;
    // False for an id above 254 or without the settings file.
    bool Load(int id) override;
    // Each game tick the drops fall by the fall speed and drift with the
    // wind (both in pixels a second); a drop that leaves the view comes
    // back at its top.  Paint draws each as a streak whose length is the
    // fall of one tick times the length rate (percent).
    void Pulse() override;
    void Paint(iRepresentShell* shell) override;
    void SetSoundVolume(int volume) override;

    // A drop, in 1/18 pixel (a tick's fall is the speed in these units).
    struct Drop {
        int64_t x = 0, y = 0;
    };
    // At most this many drops, whatever the settings ask.
    static constexpr int kMaxDrops = 2000;
    const std::vector<Drop>& Drops() const { return m_Drops; }
    // The streak of a drop: its length in pixels along the fall.
    int StreakLength() const;

    int m_nLengthRate = 100;
    int m_nFlarePeriod = 200;
    int m_nFlareCountdown = 0;
    char m_szRainSound[80] = {};
    char m_szFlareSound[3][80] = {};
    KWavSound* m_pRainSound = nullptr;

private:
    // Scatters the drops over the view (again when the view changed size).
    void Scatter();
    std::vector<Drop> m_Drops;
    std::vector<KDrawLine> m_Lines;  // the streaks of the last paint
    int m_nDropsWidth = 0, m_nDropsHeight = 0;
};

// What the scene keeps: the switch, the weather the server set for the map
// and at most one running weather.
class KSceneWeather {
public:
    // The server's weather id (255 ends the running weather).  The id is
    // kept while weather is switched off, so that switching it on brings
    // the map's weather.
    void SetWeather(int id);
    void Enable(bool on);
    bool Enabled() const { return m_bEnabled; }
    // The map's weather id as the server set it, 255 for none.
    int MapWeather() const { return m_nMapWeather; }
    // Ends a finished weather (its sound stops) or steps it.
    void Pulse();
    void Paint(iRepresentShell* shell);
    void SetView(int width, int height);
    // The sound-effect volume setting changed: the running weather's sound
    // takes it at once.
    void ApplySoundVolume();
    // Map change, leaving the world: the weather and the map's id go.
    void Clear() {
        m_pWeather.reset();
        m_nMapWeather = 255;
    }
    void Reset() {
        Clear();
        m_bEnabled = true;
    }
    KWeather* Current() const { return m_pWeather.get(); }

private:
    void Start(int id);
    bool m_bEnabled = true;
    int m_nMapWeather = 255;
    int m_nViewWidth = 0, m_nViewHeight = 0;
    std::unique_ptr<KWeather> m_pWeather;
};

// The sound-effect volume setting 0..100 (after the options' curve).
int g_GetSoundVolume();
void g_SetSoundVolume(int option);
// The options' volume curve: 0..3 silent, 4..39 v + 40, 40..99
// (2v - 100) / 5 + 80, 100 and above full.
int g_VolumeCurve(int option);

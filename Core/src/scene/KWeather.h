// The weather of the current map, which the game server switches on and off:
// the only kind is rain, read by its id from "\settings\Weather\Weather.ini";
// a rain plays its looping rain sound for as long as it lasts.  Main thread.
#pragma once

#include <cstdint>
#include <memory>

class iRepresentShell;
class KWavSound;

class KWeather {
public:
    virtual ~KWeather() = default;
    virtual bool IsEnded() { return m_bEnded; }
    virtual bool Load(int id) = 0;
    virtual void FilterColor(uint32_t* /*colour*/) {}
    virtual void Pulse() {}
    virtual void Paint(iRepresentShell* /*shell*/) {}
    // Asks the weather to end at the next pulse.
    void RequestEnd() { m_bEnded = true; }

    bool m_bEnded = false;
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

    int m_nLengthRate = 100;
    int m_nFlarePeriod = 200;
    int m_nFlareCountdown = 0;
    char m_szRainSound[80] = {};
    char m_szFlareSound[3][80] = {};
    KWavSound* m_pRainSound = nullptr;
};

// What the scene keeps: the switch and at most one weather.
class KSceneWeather {
public:
    // The server's weather id (255 ends the running weather).
    void SetWeather(int id);
    void Enable(bool on);
    bool Enabled() const { return m_bEnabled; }
    // Ends a finished weather (its sound stops) or steps it.
    void Pulse();
    void Paint(iRepresentShell* shell);
    // Map change, leaving the world.
    void Clear() { m_pWeather.reset(); }
    void Reset() {
        Clear();
        m_bEnabled = true;
    }
    KWeather* Current() const { return m_pWeather.get(); }

private:
    bool m_bEnabled = true;
    std::unique_ptr<KWeather> m_pWeather;
};

// The sound-effect volume setting 0..100 (after the options' curve).
int g_GetSoundVolume();
void g_SetSoundVolume(int option);
// The options' volume curve: 0..3 silent, 4..39 v + 40, 40..99
// (2v - 100) / 5 + 80, 100 and above full.
int g_VolumeCurve(int option);

#include "scene/KWeather.h"

#include <algorithm>
#include <cstdio>

#include "core/KWorldStartup.h"
#include "engine/KCache.h"
#include "engine/KFilePath.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "engine/KRandom.h"
#include "engine/KSoundCache.h"
#include "engine/KWavSound.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "map/KSubWorldSet.h"

namespace {

int g_nSoundVolume = 100;

int Key(IIniFile* ini, const char* section, const char* key, int def) {
    int v = def;
    ini->GetInteger(section, key, def, &v);
    return v;
}

}  // namespace

int g_VolumeCurve(int v) {
    if (v <= 3) return 0;
    if (v < 40) return v + 40;
    if (v < 100) return (2 * v - 100) / 5 + 80;
    return 100;
}

int g_GetSoundVolume() { return g_nSoundVolume; }
void g_SetSoundVolume(int option) { g_nSoundVolume = std::clamp(g_VolumeCurve(option), 0, 100); }

KWeatherRain::~KWeatherRain() {
    if (m_pRainSound) m_pRainSound->Stop();
}

bool KWeatherRain::Load(int id) {
    if (id < 0 || id > 254) return false;
    KHeldIni held(g_OpenIniFile("\\settings\\Weather\\Weather.ini"));
    IIniFile* ini = held.Get();
    if (!ini) return false;
    char section[16];
    std::snprintf(section, sizeof section, "Weather%.3d", id);
    const int lifeMin = Key(ini, section, "LifeTimeMin", 200);
    const int lifeMax = Key(ini, section, "LifeTimeMax", 600);
    const int64_t span = int64_t{lifeMax} - lifeMin;
    const int64_t life = lifeMin + (span > 0 ? int64_t{g_Random(static_cast<uint32_t>(std::min<int64_t>(span, UINT32_MAX)))} : 0);
    if (life >= 0) m_nLifeTime = static_cast<int>(std::min<int64_t>(life * 20, INT32_MAX));
    const int particles = Key(ini, section, "ParticleNum", 1000);
    if (particles >= 0) m_nParticles = particles;
    m_nFallSpeed = Key(ini, section, "DownSpeed", 500);
    m_nWindSpeed = Key(ini, section, "WindSpeed", 60);
    m_nFlarePeriod = static_cast<int>(std::clamp<int64_t>(int64_t{Key(ini, section, "FlareTime", 30)} * 40, 0, INT32_MAX));
    m_nLengthRate = std::clamp(Key(ini, section, "LenRate", 100), 0, 400);
    ini->GetString(section, "RainSound", "", m_szRainSound, sizeof m_szRainSound);
    ini->GetString(section, "FlareSound1", "", m_szFlareSound[0], sizeof m_szFlareSound[0]);
    ini->GetString(section, "FlareSound2", "", m_szFlareSound[1], sizeof m_szFlareSound[1]);
    ini->GetString(section, "FlareSound3", "", m_szFlareSound[2], sizeof m_szFlareSound[2]);
    m_nFlareCountdown = m_nFlarePeriod > 0 ? static_cast<int>(g_Random(static_cast<uint32_t>(m_nFlarePeriod))) : 0;
    g_SetFilePath("\\");
    if (m_szRainSound[0]) {
        if (KCacheNode* node = g_GetSoundCache().GetNode(m_szRainSound, nullptr)) {
            m_pRainSound = KSoundCache::GetSound(node);
            if (m_pRainSound) m_pRainSound->Play(0, g_GetSoundVolume() * 100 - 10000, 1);
        }
    }
    return true;
}

void KSceneWeather::SetWeather(int id) {
    if (!m_bEnabled) return;
    if (m_pWeather) {
        if (id == 255) m_pWeather->RequestEnd();
        return;  // a running weather is not replaced
    }
    if (id == 255) return;
    auto rain = std::make_unique<KWeatherRain>();
    rain->m_nCreationFrame = g_SubWorldSet.m_nLoopRate;
    if (rain->Load(id)) m_pWeather = std::move(rain);
}

void KSceneWeather::Enable(bool on) {
    if (on == m_bEnabled) return;
    if (!on) SetWeather(255);
    m_bEnabled = on;
}

void KSceneWeather::Pulse() {
    if (!m_pWeather) return;
    if (m_pWeather->IsEnded()) {
        m_pWeather.reset();
        return;
    }
    m_pWeather->Pulse();
}

void KSceneWeather::Paint(iRepresentShell* shell) {
    if (m_pWeather) m_pWeather->Paint(shell);
}

void RegisterWeather() {
    RegisterWorldReset("sound volume", [] { g_nSoundVolume = 100; });
}

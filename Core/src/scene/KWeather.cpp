/*
 * Runs the rain of the current map, from its settings section to the streaks drawn, together with
 * the sound-effect volume it plays at. KSceneWeather owns at most one weather: Start builds and
 * loads it, Pulse steps it or destroys it once an end was asked for, and Paint draws it. Inside
 * the rain, Pulse scatters the drops whenever the view size differs from the one they were made
 * for, so a new rain shows nothing until its first pulse. Settings are read once in Load; speeds
 * are limited where they are used.
 */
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
#include "represent/iRepresentShell.h"

namespace {

int g_nSoundVolume = 100;
// Drop positions are kept in 1/18 pixel: one game tick of a fall speed in
// pixels a second is that speed in these units.
constexpr int64_t kUnits = 18;
// StreakLength, Pulse and Paint all apply this same speed limit, so the length and slant of a
// streak agree with the way its drop moves.
constexpr int kMaxSpeed = 20000;
constexpr int kMaxStreak = 400;
// A light blue-grey, seen through.
constexpr KDrawColor kRainColour = {215, 200, 190, 176};

int Key(IIniFile* ini, const char* section, const char* key, int def) {
    int v = def;
    ini->GetInteger(section, key, def, &v);
    return v;
}

}  // namespace

// A setting of 70 gives (140 - 100) / 5 + 80 = 88. Negative input is silent like 0..3.
int g_VolumeCurve(int v) {
    if (v <= 3) return 0;
    if (v < 40) return v + 40;
    if (v < 100) return (2 * v - 100) / 5 + 80;
    return 100;
}

int g_GetSoundVolume() { return g_nSoundVolume; }
// Stores the level for sounds started later; one already playing changes only through
// KSceneWeather::ApplySoundVolume.
void g_SetSoundVolume(int option) { g_nSoundVolume = std::clamp(g_VolumeCurve(option), 0, 100); }

// Destroying the rain is what ends its looping sound; the sound object comes from the sound cache
// and is not deleted here.
KWeatherRain::~KWeatherRain() {
    if (m_pRainSound) m_pRainSound->Stop();
}

bool KWeatherRain::Load(int id) {
    // 255 is excluded because KSceneWeather uses it for no weather.
    if (id < 0 || id > 254) return false;
    KHeldIni held(g_OpenIniFile("\\settings\\Weather\\Weather.ini"));
    IIniFile* ini = held.Get();
    if (!ini) return false;
    char section[16];
    // The id is padded to three digits: 7 reads the section "Weather007".
    std::snprintf(section, sizeof section, "Weather%.3d", id);
    const int lifeMin = Key(ini, section, "LifeTimeMin", 200);
    const int lifeMax = Key(ini, section, "LifeTimeMax", 600);
    // Worked out in 64 bits so that extreme settings cannot overflow. A maximum at or below the
    // minimum gives the minimum, with no random part.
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
        // A sound that cannot be had does not fail the load: the rain then falls silently.
        if (KCacheNode* node = g_GetSoundCache().GetNode(m_szRainSound, nullptr)) {
            m_pRainSound = KSoundCache::GetSound(node);
            // The 0..100 level becomes -10000..0, as in SetSoundVolume: 88 gives -1200.
            if (m_pRainSound) m_pRainSound->Play(0, g_GetSoundVolume() * 100 - 10000, 1);
        }
    }
    return true;
}

void KWeatherRain::SetSoundVolume(int volume) {
    if (m_pRainSound) m_pRainSound->SetVolume(std::clamp(volume, 0, 100) * 100 - 10000);
}

int KWeatherRain::StreakLength() const {
    // The division drops the fraction before the rate is applied: speed 500 gives 27 pixels, and a
    // rate of 200 makes that 54. The result is at least 1, even for rain that does not fall.
    const int64_t fall = std::clamp(m_nFallSpeed, 0, kMaxSpeed) / kUnits;
    return static_cast<int>(std::clamp<int64_t>(fall * m_nLengthRate / 100, 1, kMaxStreak));
}

void KWeatherRain::Scatter() {
    // The size is noted before the empty-view return, so Pulse does not scatter again each tick
    // for a view without area.
    m_nDropsWidth = m_nViewWidth;
    m_nDropsHeight = m_nViewHeight;
    m_Drops.clear();
    if (m_nViewWidth <= 0 || m_nViewHeight <= 0) return;
    const uint32_t width = static_cast<uint32_t>(m_nViewWidth * kUnits);
    const uint32_t height = static_cast<uint32_t>((int64_t{m_nViewHeight} + StreakLength()) * kUnits);
    m_Drops.resize(static_cast<size_t>(std::clamp(m_nParticles, 0, kMaxDrops)));
    for (Drop& d : m_Drops) {
        d.x = g_Random(width);
        d.y = g_Random(height);
    }
}

void KWeatherRain::Pulse() {
    if (m_nDropsWidth != m_nViewWidth || m_nDropsHeight != m_nViewHeight) Scatter();
    // Also guards the remainders below: drops exist only for a view with positive width and
    // height, so neither divisor is zero.
    if (m_Drops.empty()) return;
    const int64_t width = int64_t{m_nViewWidth} * kUnits;
    // A drop is seen while its streak, which trails above it, is in the view.
    const int64_t span = (int64_t{m_nViewHeight} + StreakLength()) * kUnits;
    const int64_t fall = std::clamp(m_nFallSpeed, 0, kMaxSpeed);
    const int64_t wind = std::clamp(m_nWindSpeed, -kMaxSpeed, kMaxSpeed);
    for (Drop& d : m_Drops) {
        // The fall is never negative, so one remainder is enough. With a view 600 high and a
        // streak of 27, the drop wraps at 627 * 18 = 11286.
        d.y = (d.y + fall) % span;
        // Wind may blow to the left and a C++ remainder keeps the sign, hence the second step: in
        // a view 800 wide (14400 units), x 20 with wind -60 gives -40, then 14360.
        d.x = ((d.x + wind) % width + width) % width;
    }
}

void KWeatherRain::Paint(iRepresentShell* shell) {
    // After a change of view size nothing is drawn until Pulse has scattered the drops anew.
    if (!shell || m_Drops.empty() || m_nDropsWidth != m_nViewWidth || m_nDropsHeight != m_nViewHeight) return;
    const int length = StreakLength();
    const int64_t fall = std::clamp(m_nFallSpeed, 0, kMaxSpeed);
    const int64_t wind = std::clamp(m_nWindSpeed, -kMaxSpeed, kMaxSpeed);
    // The streak points back along the drop's way.
    const int lean = fall > 0 ? static_cast<int>(std::clamp<int64_t>(wind * length / fall, -kMaxStreak, kMaxStreak)) : 0;
    // For example, wind 60, fall 500 and length 27 lean 3 pixels, so a drop drifting right has its
    // tail 3 pixels to the left.
    std::vector<KDrawLine>& lines = m_Lines;  // kept: no allocation a frame
    lines.resize(m_Drops.size());
    for (size_t i = 0; i < m_Drops.size(); ++i) {
        KDrawLine& l = lines[i];
        l.x1 = static_cast<int32_t>(m_Drops[i].x / kUnits);
        l.y1 = static_cast<int32_t>(m_Drops[i].y / kUnits);
        l.x2 = l.x1 - lean;
        l.y2 = l.y1 - length;
        l.z1 = l.z2 = REPRESENT_SCREEN_Z;
        l.color = kRainColour;
    }
    shell->DrawBatch(static_cast<int>(lines.size()), lines.data(), DRAW_KIND_LINES, 1);
}

void KSceneWeather::Start(int id) {
    // The old weather goes first, so its sound is stopped before the new one starts. If Load
    // fails, the scene is left with no weather.
    m_pWeather.reset();
    auto rain = std::make_unique<KWeatherRain>();
    rain->m_nCreationFrame = g_SubWorldSet.m_nLoopRate;
    rain->SetView(m_nViewWidth, m_nViewHeight);
    if (rain->Load(id)) m_pWeather = std::move(rain);
}

void KSceneWeather::SetWeather(int id) {
    if (id < 0 || id > 255) return;
    if (id == 255) {
        m_nMapWeather = 255;
        if (m_pWeather) m_pWeather->RequestEnd();
        return;
    }
    // A running weather is not replaced; one that was asked to end is gone.
    if (m_pWeather && !m_pWeather->IsEnded()) return;
    m_nMapWeather = id;
    if (m_bEnabled) Start(id);
}

void KSceneWeather::Enable(bool on) {
    if (on == m_bEnabled) return;
    m_bEnabled = on;
    if (!on) {
        // The map's id stays, so switching on again can start the weather anew, even before a
        // pulse has removed the ended one.
        if (m_pWeather) m_pWeather->RequestEnd();
        return;
    }
    if (m_nMapWeather != 255 && (!m_pWeather || m_pWeather->IsEnded())) Start(m_nMapWeather);
}

void KSceneWeather::SetView(int width, int height) {
    m_nViewWidth = width;
    m_nViewHeight = height;
    if (m_pWeather) m_pWeather->SetView(width, height);
}

void KSceneWeather::ApplySoundVolume() {
    if (m_pWeather) m_pWeather->SetSoundVolume(g_GetSoundVolume());
}

void KSceneWeather::Pulse() {
    if (!m_pWeather) return;
    // An ended weather is destroyed instead of stepped; until this pulse it can still be painted
    // and heard.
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
    // Sets the level directly, without the curve, which would also give 100 for 100.
    RegisterWorldReset("sound volume", [] { g_nSoundVolume = 100; });
}

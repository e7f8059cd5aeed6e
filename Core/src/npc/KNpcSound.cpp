/*
 * Plays and stops character sounds by path, taking each from the shared sound cache; an empty path
 * or a sound that cannot be had is quietly ignored.
 */
#include "npc/KNpcSound.h"

#include "core/KWorldStartup.h"
#include "engine/KSoundCache.h"
#include "engine/KWavSound.h"

namespace {
KSoundCache& Cache() { return g_GetSoundCache(); }
}  // namespace

int g_NpcPlaySound(const char* path, int pan, int volume) {
    if (!path || !path[0]) return 0;
    KCacheNode* node = Cache().GetNode(path, nullptr);
    KWavSound* sound = node ? KSoundCache::GetSound(node) : nullptr;
    if (!sound) return 0;
    if (pan < -10000) pan = -10000;
    if (pan > 10000) pan = 10000;
    if (volume < -10000) volume = -10000;
    if (volume > 0) volume = 0;
    // A sound still playing keeps its old pan and volume, and the call gives 1.
    if (!sound->IsPlaying()) sound->Play(pan, volume, 0);
    return 1;
}

void g_NpcStopSound(const char* path) {
    if (!path || !path[0]) return;
    KCacheNode* node = Cache().GetNode(path, nullptr);
    if (KWavSound* sound = node ? KSoundCache::GetSound(node) : nullptr) sound->Stop();
}


// Sound effects by file name: each cache node owns one KWavSound.
#pragma once

#include "engine/KCache.h"

class KWavSound;

class KSoundCache : public KCache {
public:
    KSoundCache() = default;
    ~KSoundCache() override;
    int LoadNode(KCacheNode* node) override;
    void FreeNode(KCacheNode* node) override;
    // The node's sound, or null.
    static KWavSound* GetSound(KCacheNode* node);
};

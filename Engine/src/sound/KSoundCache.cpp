/*
 * Loads wave sounds into cache nodes and deletes them again; a node's m_lpData owns its KWavSound,
 * or is null when none is loaded.
 */
#include "engine/KSoundCache.h"

#include "engine/KWavSound.h"

KSoundCache::~KSoundCache() { Release(); }

int KSoundCache::LoadNode(KCacheNode* node) {
    if (!node) return 0;
    // The sound already held goes first, so loading a node again leaks nothing.
    FreeNode(node);
    const char* name = node->GetName();
    if (name && name[0]) {
        auto* sound = new KWavSound;
        if (sound->Load(name))
            node->m_lpData = sound;
        else
            delete sound;
    }
    return node->m_lpData ? 1 : 0;
}

void KSoundCache::FreeNode(KCacheNode* node) {
    if (!node) return;
    delete static_cast<KWavSound*>(node->m_lpData);
    node->m_lpData = nullptr;
}

KWavSound* KSoundCache::GetSound(KCacheNode* node) { return node ? static_cast<KWavSound*>(node->m_lpData) : nullptr; }

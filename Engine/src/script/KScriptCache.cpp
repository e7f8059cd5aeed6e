/*
 * Creates and destroys the Lua scripts that cache nodes hold. LoadNode stores a script in m_lpData
 * only if it loaded, and the node then owns it until FreeNode deletes it and clears the pointer,
 * which makes a repeated FreeNode harmless.
 */
#include "engine/KScriptCache.h"

#include "engine/KLuaScript.h"
#include "engine/KScriptGroup.h"
#include "engine/KStrBase.h"

int KScriptCache::LoadNode(KCacheNode* node) {
    if (!node) return 0;
    KLuaScript* script = new KLuaScript;
    script->Init();
    if (script->Load(node->GetName())) {
        node->m_lpData = script;
    } else {
        delete script;
        node->m_lpData = nullptr;
    }
    return node->m_lpData ? 1 : 0;
}

void KScriptCache::FreeNode(KCacheNode* node) {
    if (!node || !node->m_lpData) return;
    KLuaScript* script = static_cast<KLuaScript*>(node->m_lpData);
    script->Exit();
    delete script;
    node->m_lpData = nullptr;
}

KScriptGroup::KScriptGroup(const char* folder) {
    g_StrCpyLen(m_szFolder, folder, sizeof m_szFolder);
    Clear();
}

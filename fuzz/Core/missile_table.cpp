// The missile template reader on arbitrary table text: the input is
// missile.txt; every template it defines starts a missile entry, and each
// of its animations is turned into sprite directions, flying frames and
// effects as drawing would.
#include <cstddef>
#include <cstdint>

#include "core/WorldReset.h"
#include "engine/KTabFile.h"
#include "missile/KMissile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        ResetWorldState();
        return true;
    }();
    (void)once;
    auto* table = static_cast<KTabFileImpl*>(g_CreateTabFile());
    if (!table) return 0;
    if (!table->LoadBuffer(data, size)) {
        table->Release();
        return 0;
    }
    g_MissileManager.LoadTemplates(table);  // held from here
    KMissile& m = g_Missile[1];
    for (int id = 1; id < MAX_MISSILE_TEMPLATE; ++id) {
        const KMissileTemplate* t = g_MissileManager.Template(id);
        if (!t || !t->bLoaded) continue;
        m.Reset();
        m.m_nIndex = 1;
        if (!m.InitFromTemplate(id)) continue;
        for (KMissileAnim& a : m.m_Res.m_Anim) a.szSound[0] = 0;  // no sound files
        const KMissileAnim& fly = m.m_Res.m_Anim[MANIM_FLY];
        const int n = fly.nDirs > 0 && fly.nDirs <= 64 ? fly.nFrames / fly.nDirs : 0;
        for (int d : {0, 31, 63}) g_MissileSpriteDir(d, fly.nDirs);
        for (int f : {0, 1, 17, 1000}) g_MissileFlyFrame(m.m_Res, n, f, t->nLifeTime);
        for (int a = 0; a < MISSILE_ANIMS; ++a) m.PlayEffect(a, 100, 100, 0, 0);
        m.m_Res.Draw(MSTATE_FLYING, 0, 0, 0, 40, t->nLifeTime, 3, 1);
    }
    m.Reset();
    return 0;
}

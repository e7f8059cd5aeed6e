// Missile drawing: the flying sprite, the running effects, the sounds
// placed around the scene focus and the light a missile casts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/KWorldStartup.h"
#include "engine/KSoundCache.h"
#include "engine/KWavSound.h"
#include "missile/KMissile.h"
#include "npc/Npc.h"
#include "scene/KScenePlaceC.h"
#include "scene/KWeather.h"

// Maps a 64-step direction to one of g sprite directions, rounding to the nearer. With g = 16 a
// sprite direction covers 4 steps, so d = 6 gives 1 with a rest of 2, which reaches 32 / 16 and
// rounds up to 2. A g outside 1..64 yields 0, which also keeps the division below from dividing by
// zero.
int g_MissileSpriteDir(int d, int g) {
    if (g < 1 || g > 64) return 0;
    const int per = 64 / g;
    int h = d / per;
    // Rounds to the nearer sprite direction; with one direction value per
    // sprite direction there is nothing to round.
    const int rest = d % per;
    if (rest != 0 && rest >= 32 / g) ++h;
    // Rounding up past the last sprite direction wraps to the first: with g = 16, d = 63 rounds
    // from 15 to 16 and becomes 0.
    return h >= g ? 0 : h;
}

// Gives the frame offset inside one direction's block of n frames for a missile of age f and
// lifetime e, or -1 when nothing is to be drawn. The caller adds the start of the direction's
// block.
int g_MissileFlyFrame(const KMissileRes& res, int n, int f, int e) {
    if (n <= 0) return -1;
    const KMissileAnim& a = res.m_Anim[MANIM_FLY];
    const int interval = std::max(a.nInterval, 1);
    int64_t o;
    if (res.m_nLoopPlay) {
        o = f / interval;
        if (res.m_nSubLoop) {
            const int64_t start = res.m_nSubStart;
            if (o >= start) {
                const int64_t span = int64_t{res.m_nSubStop} - start;
                // A zero span would make the modulus divide by zero, so the sub-loop then holds
                // its start frame.
                o = span == 0 ? start : start + ((int64_t{f} - start) / interval) % span;
            }
        } else {
            o %= n;
        }
    } else {
        // Without looping the n frames are stretched over the lifetime: n = 8, e = 40 and f = 10
        // show frame 2. A lifetime of 0 is replaced by n, which gives one frame per tick.
        if (e == 0) e = n;
        o = int64_t{f} * n / e;
    }
    // At f == e the stretched form gives exactly n, one past the block, so the sprite disappears
    // on that tick.
    return o > n - 1 || o < 0 ? -1 : static_cast<int>(o);
}

void g_MissileSoundPlace(int64_t dx, int64_t dy, int setting, int* pan, int* volume) {
    *pan = static_cast<int>(std::clamp<int64_t>(dx * 5, -10000, 10000));
    // Distance lowers the volume and the setting scales what remains above -10000. For dx = 300,
    // dy = 100 and setting 50, v is -400 and the result is 9600 * 50 / 100 - 10000 = -5200.
    const int64_t v = -(std::llabs(dy) + std::llabs(dx));
    *volume = static_cast<int>(std::clamp<int64_t>((v + 10000) * setting / 100 - 10000, -10000, 0));
}

namespace {

void NameRecord(KDrawImage& d, const char* file) {
    std::snprintf(d.name, sizeof d.name, "%s", file);
    d.nameId = 0;
    d.pos = -1;
    d.type = IMAGE_TYPE_SPRITE;
    d.alpha = 255;
    d.flags = DRAW_FLAG_CENTRED;
}

}  // namespace

void KMissileRes::Clear() { m_Effects.clear(); }

// The sprite needs the flying state and an age within 0..e, where e = 0 means no upper limit. The
// effects are drawn in any state, so they can outlast the flight.
void KMissileRes::Draw(int state, int x, int y, int height, int d, int e, int f, uint32_t now) {
    const KMissileAnim& a = m_Anim[MANIM_FLY];
    if (state == MSTATE_FLYING && f >= 0 && !(e != 0 && f > e) && a.nDirs > 0 && a.nDirs <= 64 && a.nFrames > 0 &&
        a.szFile[0] && g_pRepresentShell) {
        // The name goes into the record once; while the flag is set the record keeps that file,
        // and just frame, place and mode change per draw.
        if (!m_bDrawNamed) {
            NameRecord(m_Draw, a.szFile);
            m_bDrawNamed = true;
        }
        const int g = a.nDirs;
        const int n = a.nFrames / g;
        const int h = g_MissileSpriteDir(d, g);
        const int o = g_MissileFlyFrame(*this, n, f, e);
        if (o >= 0) {
            // Frames lie direction by direction: with 4 frames each, direction 2 and offset 3 give
            // frame 11. The sum is cut to fit the 16-bit field.
            m_Draw.frame = static_cast<int16_t>(std::min<int64_t>(o + int64_t{h} * n, INT16_MAX));
            m_Draw.x = x + a.nOffX;
            m_Draw.y = y + a.nOffY;
            m_Draw.z = height;
            m_Draw.mode = a.nDrawStyle == 1 ? 6 : 0;
            g_pRepresentShell->DrawBatch(1, &m_Draw, DRAW_KIND_IMAGES, 0);
        }
    }
    // An effect past its end is skipped here but stays in the list.
    for (KSkillSpecialNode& node : m_Effects)
        if (node.uStart <= now && now < node.uEnd) DrawEffect(node, now);
}

void KMissileRes::DrawEffect(KSkillSpecialNode& node, uint32_t now) {
    if (!g_pRepresentShell) return;
    const KMissileAnim& a = m_Anim[node.nAnim];
    if (!node.draw.name[0]) NameRecord(node.draw, a.szFile);
    // The effect follows its character while the slot still holds the same id. Once the slot is
    // reused or emptied, the effect stays at the last position stored in the node.
    if (node.nNpc >= 1 && node.nNpc < MAX_NPC && g_Npc[node.nNpc].m_dwID == node.dwNpcId &&
        g_Npc[node.nNpc].m_nIndex == node.nNpc) {
        g_Npc[node.nNpc].GetMapPos(&node.nX, &node.nY);
        node.nHeight = g_Npc[node.nNpc].m_nHeight;
    }
    const int i = a.nInterval, c = a.nDirs, m = a.nFrames;
    if (i <= 0 || c <= 0 || c > 64) return;
    const int k = g_MissileSpriteDir(node.nDirValue, c);
    // Elapsed intervals are added to the start of the direction's block. With 32 frames in 8
    // directions, k = 3 starts at 12, and 6 ticks at interval 2 add 3, giving frame 15. The
    // unsigned difference cannot wrap because Draw has checked uStart <= now.
    const int64_t frame = int64_t{(now - node.uStart) / static_cast<uint32_t>(i)} + (k < c ? int64_t{k} * m : 0) / c;
    node.draw.frame = static_cast<int16_t>(std::clamp<int64_t>(frame, INT16_MIN, INT16_MAX));
    node.draw.x = node.nX + node.nOffX;
    node.draw.y = node.nY + node.nOffY;
    node.draw.z = node.nHeight;
    node.draw.mode = 0;
    g_pRepresentShell->DrawBatch(1, &node.draw, DRAW_KIND_IMAGES, 0);
}

int KMissileRes::PlaySound(int anim, int x, int y) {
    if (anim < 0 || anim >= MISSILE_ANIMS || !m_Anim[anim].szSound[0]) return 0;
    int fx = 0, fy = 0, fh = 0;
    g_ScenePlace.GetFocusPosition(&fx, &fy, &fh);
    int pan = 0, volume = 0;
    g_MissileSoundPlace(int64_t{x} - fx, int64_t{y} - fy, g_GetSoundVolume(), &pan, &volume);
    std::snprintf(m_szLastSound, sizeof m_szLastSound, "%s", m_Anim[anim].szSound);
    KCacheNode* node = g_GetSoundCache().GetNode(m_szLastSound, nullptr);
    KWavSound* sound = node ? KSoundCache::GetSound(node) : nullptr;
    if (!sound) return 0;
    sound->Play(pan, volume, 0);
    return 1;
}

// ---- the missile's side

int KMissile::PlayEffect(int anim, int x, int y, int height, int npc) {
    // Returns 1 only when an effect node was added; a sound may have been started even when the
    // result is 0.
    if (anim < 0 || anim >= MISSILE_ANIMS) return 0;
    const bool onNpc = npc >= 1 && npc < MAX_NPC;
    const uint32_t id = onNpc ? g_Npc[npc].m_dwID : 0;
    // A character carries at most one effect of this missile in the list, whichever animation it
    // came from. This test precedes the sound, so a repeated hit is silent too.
    if (onNpc)
        for (const KSkillSpecialNode& n : m_Res.m_Effects)
            if (n.nNpc == npc && n.dwNpcId == id) return 0;
    // The sound comes before the file test so that an animation with a sound but no sprite is
    // still heard.
    m_Res.PlaySound(anim, x, y);
    const KMissileAnim& a = m_Res.m_Anim[anim];
    if (!a.szFile[0]) return 0;
    // Direction counts come from data: only 1..64 make an effect.
    if (a.nDirs <= 0 || a.nDirs > 64) return 0;
    KSkillSpecialNode node;
    if (a.nSpecialOff) {
        node.nOffX = a.nOffX;
        node.nOffY = a.nOffY;
    }
    node.nX = x;
    node.nY = y;
    node.nHeight = height;
    node.nNpc = onNpc ? npc : 0;
    node.dwNpcId = id;
    node.nAnim = anim;
    node.uStart = Now();
    // The effect lasts for one direction's frames: interval 2 with 32 frames in 8 directions gives
    // 8 ticks. A zero or negative interval gives a life of 0, and Draw's half-open time window
    // then never shows the node.
    const int64_t life = int64_t{std::max(a.nInterval, 0)} * std::max(a.nFrames, 0) / a.nDirs;
    node.uEnd = node.uStart + static_cast<uint32_t>(std::min<int64_t>(life, INT32_MAX));
    node.nDirValue = a.nDirs * m_nHomingDir >> 6;
    m_Res.m_Effects.push_back(node);
    return 1;
}

void KMissile::Draw(int screenX, int screenY) {
    if (m_nIndex <= 0) return;
    int dir = m_nDir;
    // With vertical acceleration the sprite is turned along its present horizontal velocity; a
    // negative index leaves the stored direction in use.
    if (m_nZAcc != 0) {
        const int d = g_GetDirIndex(0, 0, m_nVx, m_nVy);
        if (d >= 0) dir = d;
    }
    // Lifetime and age are both counted from the start frame, so the age is negative before it and
    // the flying sprite is not drawn yet.
    m_Res.Draw(m_nState, screenX, screenY, m_nHeightUnits, dir, m_nLifeTime - m_nStartFrame, m_nAge - m_nStartFrame,
               Now());
    // Removal waits until the effect list is empty, so a vanishing missile is not taken away from
    // under effects it still owns.
    if (m_Res.m_bVanishing && m_Res.m_Effects.empty()) PostRemove();
}

// The colour is packed as 0xAARRGGBB with full alpha, using the low 8 bits of each channel: red
// 255, green 128 and blue 0 give 0xFFFF8000.
void KMissile::GetDrawInfo(int* x, int* y, int* height, uint32_t* colour, int* radius) const {
    GetMapPos(x, y);
    *height = m_nHeightUnits;
    *colour = 0xFF000000u | (uint32_t(m_nRed & 0xFF) << 16) | (uint32_t(m_nGreen & 0xFF) << 8) |
              uint32_t(m_nBlue & 0xFF);
    *radius = m_nLightRadius;
}

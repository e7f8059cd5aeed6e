/*
 * Runs the ground objects: ages and animates them, plays their sounds, applies state changes, and
 * draws and hit-tests their pictures. Activate is the per-frame entry: the kind does its work
 * first, then the object is placed in the scene under the pass mask of its kind and state. Removal
 * takes two steps: Remove takes the object off the scene and marks it, and a posted message asks
 * the sub-world to free the record. Draw fills m_Draw, which DrawHighlight sends again, so Draw
 * has to come first.
 */
#include "object/KObj.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/KWorldStartup.h"
#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ISceneModule.h"
#include "engine/KCache.h"
#include "engine/KRandom.h"
#include "engine/KSoundCache.h"
#include "engine/KWavSound.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"

KLazyTable<KObj, MAX_OBJECT> Object;

namespace {

// Twelve four-byte names; "Box" carries its terminating zero.
constexpr char kKindNames[49] = "MapOBodyBox\0ItemMoneLoopRandLighDoorTrapPropObst";

// Items and money are counted down past zero to this value: one with a life of 200 goes on its
// 300th step, unless the server owns it.
constexpr int kItemLifeEnd = -100;
// Ids the server gives its objects are above this.
constexpr int kLastClientId = 999;

}  // namespace

// Short texts are padded with zeros, so "Box" matches but "Boxes" (cut to "Boxe") does not. The
// position in the name table is the kind, so the table must keep the order of OBJ_KIND. No match
// and null both give 0, which is also the map object kind.
int g_ObjKindOfText(const char* text) {
    char head[4] = {};
    if (text)
        for (int i = 0; i < 4 && text[i]; ++i) head[i] = text[i];
    for (int k = 0; k < Obj_Kind_Num; ++k)
        if (std::memcmp(head, kKindNames + 4 * k, 4) == 0) return k;
    return 0;
}

int g_ObjIsClientKind(int kind) {
    switch (kind) {
        case Obj_Kind_MapObj:
        case Obj_Kind_Body:
        case Obj_Kind_LoopSound:
        case Obj_Kind_RandSound:
        case Obj_Kind_Light: return 1;
        case Obj_Kind_Box:
        case Obj_Kind_Item:
        case Obj_Kind_Money:
        case Obj_Kind_Door:
        case Obj_Kind_Trap:
        case Obj_Kind_Prop:
        case Obj_Kind_Obstacle: return 0;
        default: return -1;
    }
}

// An obstacle in state 0 gets mask 0, which makes Activate take it out of the scene. An item
// changes from 6 to 5 once its drop animation is over.
uint32_t g_ObjPassMask(int kind, int state, int dropState) {
    switch (kind) {
        case Obj_Kind_Body:
        case Obj_Kind_Money: return 5;
        case Obj_Kind_Item: return dropState == 1 ? 6 : 5;
        case Obj_Kind_Obstacle: return state == 0 ? 0 : 6;
        default: return 6;
    }
}

// The generation is the one value carried over the wipe.
void KObj::Reset() {
    const uint32_t generation = m_uGeneration;
    *this = KObj{};
    m_uGeneration = generation;
    m_cImage.Clear();
    m_cImageDrop.Clear();
    m_Draw = KDrawImage{};
    m_Draw.pos = -1;
}

void KObj::GetMapPos(int* x, int* y) const { SubWorld[0].RegionToMap(m_nRegionIdx, m_nMapX, m_nMapY, m_nOffX, m_nOffY, x, y); }

void KObj::SetDir(int dir) {
    // A direction out of range becomes 0; it is neither wrapped nor clamped.
    if (dir < 0 || dir > 63) dir = 0;
    m_nDir = dir;
    m_cImage.SetDirection(dir);
    m_cImageDrop.SetDirection(dir);
}

void KObj::SetDirByIndex(int index) {
    m_cImage.SetDirIndex(index);
    // Spreads the picture's own directions over the 64 used here: index 3 of 8 gives 24. The lower
    // limit of 1 keeps the division valid for an animation without directions.
    const int count = std::max(1, m_cImage.m_nDirs);
    SetDir(index * 64 / count);
}

// ---- the per-frame step

void KObj::Activate() {
    if (m_nIndex <= 0 || m_bRemoving) return;
    ActivateKind();
    // The kind's step may have called Remove; going on would put the object back into the scene it
    // has just left.
    if (m_bRemoving) return;
    int x, y;
    GetMapPos(&x, &y);
    const uint32_t mask = g_ObjPassMask(m_nKind, m_nState, m_nDropState);
    if (mask == 0) {
        g_Modules.scene->RemoveObject(3, m_nIndex, &m_pSceneNode);
        return;
    }
    g_Modules.scene->PlaceObject(3, m_nIndex, x, y, &m_pSceneNode, mask);
}

void KObj::ActivateKind() {
    switch (m_nKind) {
        case Obj_Kind_MapObj:
        case Obj_Kind_Light:
        case Obj_Kind_Prop:
            if (m_nState == 0) m_cImage.Update(1);
            break;
        case Obj_Kind_Body:
            m_cImage.Update(0);
            // A body's life ends at zero, without the extra steps that items and money get.
            if (--m_nLifeTime <= 0) Remove(0);
            break;
        case Obj_Kind_Box:
        case Obj_Kind_Door:
            if (m_nState == 0) m_cImage.Step(0);
            else m_cImage.Update(0);
            break;
        case Obj_Kind_Item:
            // Drop state 1 is the fall, 2 one run of the resting animation, 0 lying still. From 0
            // a random draw now and then starts a run; otherwise Restart holds the animation at
            // its start.
            if (m_nDropState == 1) {
                m_cImageDrop.Update(0);
                if (m_cImageDrop.IsLastFrame()) {
                    m_nDropState = 0;
                    // The picture changes from the drop file to the resting file here, so the id
                    // held for the old name is cleared.
                    m_Draw.nameId = 0;
                }
            } else if (m_nDropState == 2) {
                m_cImage.Update(0);
                if (m_cImage.IsLastFrame()) m_nDropState = 0;
            } else if (g_Random(40) == 0) {
                m_nDropState = 2;
            } else {
                m_cImage.Restart();
            }
            if (--m_nLifeTime <= kItemLifeEnd && !ServerOwned()) Remove(0);
            break;
        case Obj_Kind_Money:
            m_cImage.Update(1);
            if (--m_nLifeTime <= kItemLifeEnd && !ServerOwned()) Remove(0);
            break;
        case Obj_Kind_LoopSound:
            // A sound that has ended is started again, which makes the loop; one still playing
            // only gets its pan and volume adjusted to the player's present place.
            if (KWavSound* s = Sound()) {
                int pan, volume;
                SoundPlace(&pan, &volume);
                if (!s->IsPlaying()) s->Play(pan, volume, 0);
                else {
                    s->SetPan(pan);
                    s->SetVolume(volume);
                }
            }
            break;
        case Obj_Kind_RandSound:
            if (g_Random(500) == 0) PlaySoundOnce();
            break;
        default: break;
    }
}

// Items and money the server put down stay until it takes them away (its
// removal message): run out on the client's own count, they would vanish
// from view while still lying there, and could no longer be picked up.
bool KObj::ServerOwned() const { return m_nID > kLastClientId; }

void KObj::Remove(int withSound) {
    // The mark makes a second Remove harmless, so only one message is posted for a record.
    if (m_nIndex <= 0 || m_bRemoving) return;
    if (withSound && m_nKind == Obj_Kind_Money) PlaySoundOnce();
    m_Draw.nameId = 0;
    g_Modules.scene->RemoveObject(3, m_nIndex, &m_pSceneNode);
    m_bRemoving = true;
    // The record stays valid after this call, which matters because Remove also runs from inside
    // Activate. A sub-world index out of range falls back to the first one.
    SubWorld[m_nSubWorldID >= 0 && m_nSubWorldID < MaxSubWorldCount ? m_nSubWorldID : 0].PostMessage(
        WM_OBJ_REMOVE, m_nIndex, 0, 0);
}

// ---- state

void KObj::SetState(int state, int playSound) {
    if (state < 0) return;
    // For chests and doors a real change between states 0 and 1 turns the sound on even when the
    // caller passed 0.
    bool sound = playSound != 0;
    switch (m_nKind) {
        case Obj_Kind_Box:
            if (state == 0) {
                sound = sound || m_nState != 0;
                m_nBornTime = 0;
            } else if (state == 1) {
                sound = sound || m_nState != 1;
                m_nBornTime = m_nLifeTime;
            }
            break;
        case Obj_Kind_Door:
            if ((state == 0 || state == 1) && state != m_nState) sound = true;
            break;
        case Obj_Kind_Prop:
            if (state == 1) m_nBornTime = m_nLifeTime;
            break;
        case Obj_Kind_Obstacle:
            if (state == 1) {
                // Closing a closed obstacle again leaves its barrier alone, while any state other
                // than 1 clears it each time.
                if (m_nState != 1) SetBarrier(true);
            } else {
                SetBarrier(false);
            }
            break;
        default: break;
    }
    // Stored only after the switch, whose cases compare the new state with the old one.
    m_nState = state;
    if (sound) PlaySoundOnce();
}

void KObj::SetBarrier(bool on) {
    // Without a region the cell offsets cannot be turned into map points.
    if (m_nRegionIdx < 0) return;
    int i0, i1, j0, j1;
    // A width of 4 and a height of 2 give offsets -2 to 1 and -1 to 0, eight cells in all.
    g_ObjBarrierSpan(m_nWidth, &i0, &i1);
    g_ObjBarrierSpan(m_nHeight, &j0, &j1);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            int x, y;
            SubWorld[0].RegionToMap(m_nRegionIdx, m_nMapX + i, m_nMapY + j, m_nOffX, m_nOffY, &x, &y);
            if (on) g_Modules.scene->SetObjectBarrier(x, y, m_nBarrierKind);
            else g_Modules.scene->ClearObjectBarrier(x, y);
        }
}

// ---- sound

KWavSound* KObj::Sound() {
    if (!m_szSoundName[0]) return nullptr;
    // The node is asked for again at each use, with the previous one handed in, so callers should
    // go through here and not read m_pWave directly.
    m_pSoundNode = g_GetSoundCache().GetNode(m_szSoundName, m_pSoundNode);
    m_pWave = m_pSoundNode ? KSoundCache::GetSound(m_pSoundNode) : nullptr;
    return m_pWave;
}

bool KObj::SoundPlace(int* pan, int* volume) const {
    int ox, oy;
    GetMapPos(&ox, &oy);
    // With no valid player character the listener is put at the object itself, which gives a
    // centred sound at the full set volume.
    int px = ox, py = oy;
    const int me = g_Modules.player->ClientNpc();
    if (me > 0 && me < MAX_NPC) g_Npc[me].GetMapPos(&px, &py);
    const int64_t dx = int64_t{ox} - px, dy = int64_t{oy} - py;
    *pan = static_cast<int>(std::clamp<int64_t>(dx * 5, -10000, 10000));
    // Height difference costs twice as much as sideways distance. With volume 100, dx 1000 and dy
    // 500 this is (4500 * 2 - 1000) - 10000 = -2000, and the pan is 5000.
    const int64_t v = ((5000 - std::llabs(dy)) * 2 - std::llabs(dx)) * g_Modules.scene->SoundVolume() / 100 - 10000;
    *volume = static_cast<int>(std::clamp<int64_t>(v, -10000, 0));
    return true;
}

void KObj::PlaySoundOnce() {
    KWavSound* s = Sound();
    // A sound still playing is left to finish and is not started over.
    if (!s || s->IsPlaying()) return;
    int pan, volume;
    SoundPlace(&pan, &volume);
    s->Play(pan, volume, 0);
}

// ---- drawing

const KFrameAnim& KObj::DrawnAnim(int* x, int* y) const {
    // An item falling shows its drop animation at the point itself.
    if (m_nKind == Obj_Kind_Item && m_nDropState == 1) return m_cImageDrop;
    *x += m_cImage.m_nOffX;
    *y += m_cImage.m_nOffY;
    return m_cImage;
}

void KObj::DrawRecord(int x, int y) {
    if (!g_pRepresentShell) return;
    if (m_nKind == Obj_Kind_Prop && m_nState != 0) return;
    const KFrameAnim& anim = DrawnAnim(&x, &y);
    m_Draw.x = x;
    m_Draw.y = y;
    m_Draw.z = 0;
    // Copied at each draw because an item switches between two picture files.
    std::snprintf(m_Draw.name, sizeof m_Draw.name, "%s", anim.m_szFile);
    m_Draw.frame = static_cast<int16_t>(anim.m_nFrame);
    g_pRepresentShell->DrawBatch(1, &m_Draw, DRAW_KIND_IMAGES, 0);
}

void KObj::Draw(int x, int y) {
    // Region slots run from 0 to 8; an object outside them is not drawn. PictureAround repeats
    // these tests, so change both together or the hit test will stop matching the picture.
    if (m_nIndex <= 0 || !m_cImage.IsValid() || m_nHide || m_nRegionIdx < 0 || m_nRegionIdx > 8) return;
    m_Draw.alpha = 255;
    m_Draw.mode = DRAW_MODE_ALPHA;
    m_Draw.flags = DRAW_FLAG_CENTRED;
    m_Draw.type = IMAGE_TYPE_SPRITE;
    m_Draw.pos = -1;
    DrawRecord(x, y);
}

void KObj::DrawHighlight() {
    if (m_nHide || !g_pRepresentShell) return;
    if (m_nKind == Obj_Kind_Prop && m_nState != 0) return;
    // Sends the record as the last Draw left it, with only the mode changed, and then puts the
    // mode back.
    m_Draw.mode = 3;
    g_pRepresentShell->DrawBatch(1, &m_Draw, DRAW_KIND_IMAGES, 0);
    m_Draw.mode = DRAW_MODE_ALPHA;
}

namespace {
// Rounds down where plain division rounds towards zero: -3 by 2 gives -2, not -1. Points above the
// anchor have negative offsets and would otherwise land one row too low.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
}  // namespace

bool KObj::PictureAround(int* x, int* y, int64_t* rect) const {
    iRepresentShell* shell = g_pRepresentShell;
    if (!shell || m_nIndex <= 0 || m_nHide || !m_cImage.IsValid() || m_nRegionIdx < 0 || m_nRegionIdx > 8) return false;
    if (m_nKind == Obj_Kind_Prop && m_nState != 0) return false;
    const KFrameAnim& anim = DrawnAnim(x, y);
    if (!anim.m_szFile[0]) return false;
    KImageInfo info{};
    int offset[2] = {0, 0}, size[2] = {0, 0};
    if (!shell->GetImageInfo(anim.m_szFile, &info, IMAGE_TYPE_SPRITE) ||
        !shell->GetImageFrameInfo(anim.m_szFile, anim.m_nFrame, offset, size, IMAGE_TYPE_SPRITE))
        return false;
    // Drawn with the point as the sprite's centre: the header's centre, or
    // for a wide sprite without one the fixed place the presentation uses.
    int64_t left = offset[0], top = offset[1];
    // With offset 10, centre 40 and a frame 60 wide, the picture spans -30 to 30 around the
    // drawing point.
    if (info.centreX || info.centreY) {
        left -= info.centreX;
        top -= info.centreY;
    } else if (info.width > 160) {
        left -= 160;
        top -= 192;
    }
    rect[0] = left;
    rect[1] = top;
    rect[2] = left + size[0];
    rect[3] = top + size[1];
    return true;
}

bool KObj::PictureContains(int x, int y, int unitsPerRow) const {
    int ax, ay;
    GetMapPos(&ax, &ay);
    int64_t rect[4];
    // This call also moves ax and ay to the drawing point, so it must come before the subtractions
    // below.
    if (!PictureAround(&ax, &ay, rect)) return false;
    const int64_t px = int64_t{x} - ax;
    const int64_t py = FloorDiv(int64_t{y} - ay, unitsPerRow > 0 ? unitsPerRow : 2);
    // Right and bottom edges are exclusive, and px is in pixels while py is in screen rows.
    return px >= rect[0] && px < rect[2] && py >= rect[1] && py < rect[3];
}

void KObj::NameText(char* out, int size) const {
    if (size <= 0) return;
    out[0] = '\0';
    if (m_nKind == Obj_Kind_Money) {
        // Amounts are split at 10000: 25000 shows 2 and 5000, and 20000 shows the 2 alone. A hex
        // escape takes in every hex digit after it, so take care when changing the letter that
        // follows one.
        if (m_nAmount < 10000) std::snprintf(out, size, "%d l\xAD\xEEng", m_nAmount);
        else if (m_nAmount % 10000 == 0) std::snprintf(out, size, "%d v\xB9n l\xAD\xEEng", m_nAmount / 10000);
        else std::snprintf(out, size, "%d v\xB9n %d l\xAD\xEEng", m_nAmount / 10000, m_nAmount % 10000);
    } else if (m_nKind == Obj_Kind_Item) {
        if (m_nAmount > 1) std::snprintf(out, size, "%s x%d", m_szName, m_nAmount);
        else std::snprintf(out, size, "%s", m_szName);
    }
}

void KObj::DrawName(int x, int y) {
    if (!g_pRepresentShell || (m_nKind != Obj_Kind_Money && m_nKind != Obj_Kind_Item)) return;
    char text[96];
    NameText(text, sizeof text);
    const uint32_t colour = m_nKind == Obj_Kind_Money ? 0xFFD94Eu : m_dwNameColor;
    // Placed with the characters' names at the end of the names pass, over
    // its picture (a window hiding that hides the label too).
    int64_t rect[4];
    overhead::Box picture;
    // Copies, because PictureAround moves them to the drawing point while the label keeps the
    // object's own x and y.
    int px = x, py = y;
    const bool drawn = PictureAround(&px, &py, rect);
    if (drawn) {
        // A screen row is 2 of the map's y.
        static constexpr int64_t kFar = 1 << 24;
        // Limits the 64-bit sums to 2^24 either way so that they fit an int.
        auto at = [](int64_t v, int64_t from) { return int(std::clamp(v + from, -kFar, kFar)); };
        const int64_t row = FloorDiv(py, 2);
        picture = {at(rect[0], px), at(rect[1], row), at(rect[2], px), at(rect[3], row)};
    }
    // The name height is at least 48, and a null picture tells the label code that nothing was
    // drawn.
    overhead::NoteGroundLabel(m_nIndex, text, colour, x, y, std::max(48, m_nNameHeight), drawn ? &picture : nullptr);
}

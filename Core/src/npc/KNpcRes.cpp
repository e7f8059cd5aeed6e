// Character drawing resources: part animations per action and direction,
// the shadow, state effects, afterimages, signs, bubbles and sounds.
#include "npc/KNpcRes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcResList.h"
#include "npc/KNpcSound.h"

namespace {

// Turns a character's action, parts and states into drawing records. A resource node found by name
// supplies cells; the action, the riding flag and the layer-0 part 2 value resolve to an action
// index, and each change of that index refills the part and shadow animations. Draw then steps
// those animations, asks the node for the slot order, gathers one batch in that order and hands it
// to the represent shell. Two bit words, m_uValidAnims and m_uExtras, tell Draw what exists, so
// they must be renewed after the members they describe change. Afterimages are copied records in a
// ring of slots that fade with Draw.
constexpr int BATCH_SIZE = 50;
constexpr int BODY_EFFECTS = 6;

// Keeps a direction count usable as a divisor: 0 becomes 1, and the limit of 64 keeps 64 / n at 1
// or more where Draw maps a direction to an index.
int ClampDirs(int n) { return n < 1 ? 1 : (n > 64 ? 64 : n); }

// A sprite record of the image; the handle gives the store's id and position
// of the name when an earlier draw has brought them back.
void FillImage(KDrawImage& r, const char* name, int frame, int x, int y, int z, int alpha, int hue,
               const KImageHandle& image) {
    // The whole record is zeroed first, so the name stays terminated after the bounded copy and
    // fields not set here hold 0.
    std::memset(&r, 0, sizeof(r));
    r.x = x;
    r.y = y;
    r.z = z;
    r.alpha = uint8_t(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    r.mode = DRAW_MODE_ALPHA;
    r.type = IMAGE_TYPE_SPRITE;
    std::memcpy(r.name, name, strnlen(name, sizeof(r.name) - 1));  // the rest stays zero
    r.nameId = image.id;
    r.pos = image.pos;
    // The record's frame is 16 bits wide: negative frames become -1 and large ones stop at 32767
    // instead of wrapping.
    r.frame = int16_t(frame < 0 ? -1 : (frame > 32767 ? 32767 : frame));
    r.hueShift = uint32_t(hue);
}

void FillFromAnim(KDrawImage& r, const KFrameAnim& a, int x, int y, int z, int alpha) {
    FillImage(r, a.m_szFile, a.m_nFrame, x, y, z, alpha, a.m_nHue, a.m_Image);
}

// Draws the records in one batch, then keeps in each record's handle (when
// it has one) the image id and position that the store wrote back into it.
void DrawKeeping(iRepresentShell* shell, KDrawImage* records, KImageHandle* const* handles, int n) {
    // records[i] and handles[i] must describe the same image, because the write-back below pairs
    // them by index. The handles must still point at live objects after the batch.
    shell->DrawBatch(n, records, DRAW_KIND_IMAGES, 0);
    for (int i = 0; i < n; ++i) {
        if (!handles[i]) continue;
        handles[i]->id = records[i].nameId;
        handles[i]->pos = records[i].pos;
    }
}

// Cycle time of an image: interval * (frames / directions) * 18 / 1000.
int ImageCycle(const KImageInfo& info) {
    const int dirs = ClampDirs(info.directions);
    // Interval is in milliseconds, so the result counts eighteenths of a second. With interval 50,
    // 64 frames and 8 directions it is 50 * 8 * 18 / 1000 = 7; the fraction is dropped. The
    // product is 64-bit so that it cannot overflow before the division.
    return int(int64_t(info.interval) * (info.frames / dirs) * 18 / 1000);
}

void SetImageAnim(KFrameAnim& a, const KMenuStateImage& img) {
    if (!img.image[0]) {
        a.Clear();
        return;
    }
    a.Set(img.image, img.info.frames, img.info.directions, ImageCycle(img.info), 0);
}

}  // namespace

// The owner is set before Reset runs, because RemoveFromScene reads it.
KNpcRes::KNpcRes(KNpc* owner) : m_pOwner(owner) { Reset(); }

void KNpcRes::Reset() {
    // Must come before the handles below are cleared, since the link is given their addresses to
    // take the objects out of the scene. The owner itself is kept through a reset.
    RemoveFromScene(1);
    m_pNode = nullptr;
    m_nStature = 0;
    m_nAction = m_nActionIndex = 0;
    m_nKind = 1;
    m_hScene = nullptr;
    std::memset(m_Parts, 0, sizeof(m_Parts));
    m_nRiding = 0;
    m_nActionFlag = 0;
    m_nJitter = 0;
    m_szSound[0] = 0;
    std::memset(m_SignWidth, 0, sizeof(m_SignWidth));
    std::memset(m_DrawOrder, 0, sizeof(m_DrawOrder));
    for (auto& a : m_Anims) a.Clear();
    m_Effects.clear();
    for (auto& a : m_Sign) a.Clear();
    m_Bubble.Clear();
    m_Special.Clear();
    m_MenuSprite.Clear();
    m_bMenuHeightKnown = false;
    m_nMenuState = 0;
    m_szSignText[0] = 0;
    m_szHeadText[0] = 0;
    m_nMenuOverride = 0;
    m_Selection.Clear();
    m_nAfterActive = 0;
    m_nAfterSlot = 0;
    m_nAfterTick = 0;
    m_nFadePeriod = 3;
    std::fill(std::begin(m_AfterHandle), std::end(m_AfterHandle), nullptr);
    // The counts go to zero together with the records: elsewhere a count above 0 is taken as proof
    // that m_pAfter exists.
    std::memset(m_AfterCount, 0, sizeof(m_AfterCount));
    m_pAfter.reset();
    m_nAlpha = 255;
    m_nAdjustColor = -1;
    NoteValidAnims();
    NoteExtras();
}

void KNpcRes::NoteValidAnims() {
    // Rebuilds the word from nothing: bit i stands for m_Anims[i]. Call it after any Set or Clear
    // on m_Anims, or Draw will skip a new animation or use a cleared one.
    m_uValidAnims = 0;
    for (int i = 0; i < NPC_RES_ANIMS; ++i)
        if (m_Anims[i].IsValid()) m_uValidAnims |= 1u << i;
}

void KNpcRes::NoteExtras() {
    // Draw tests these bits instead of the members, so a change to the special animation, the menu
    // sprite or the head text has no effect on the picture until this runs.
    m_uExtras = (m_Special.IsValid() ? EXTRA_SPECIAL : 0u) | (m_MenuSprite.IsValid() ? EXTRA_MENU_SPRITE : 0u) |
                (m_szHeadText[0] ? EXTRA_HEAD_TEXT : 0u);
}

int KNpcRes::Init(const char* resType, KNpcResList& list) {
    // An empty type or an unknown one returns 0 before anything is touched, so the former
    // appearance stays.
    if (!resType || !resType[0]) return 0;
    KNpcResNode* node = list.GetNode(resType);
    if (!node) return 0;
    m_pNode = node;
    m_nStature = node->m_nStature;
    m_nKind = node->m_nKind;
    m_nAlpha = 255;
    m_nAction = m_nActionIndex = 0;
    m_nRiding = 0;
    m_hScene = nullptr;
    std::memset(m_Parts, 0, sizeof(m_Parts));
    std::memset(m_DrawOrder, 0, sizeof(m_DrawOrder));
    m_szSound[0] = 0;
    m_nMenuState = m_nMenuOverride = 0;
    for (auto& a : m_Anims) a.Clear();
    NoteValidAnims();
    m_Effects.clear();
    m_Special.Clear();
    m_MenuSprite.Clear();
    m_bMenuHeightKnown = false;
    NoteExtras();
    SetSignStyle(0, 0);
    const bool enemy = m_pOwner && m_pOwner->m_nKind == kind_normal;
    const char* sel = enemy ? list.m_szSelectEnemy : list.m_szSelectNormal;
    m_Selection.Clear();
    if (sel[0]) {
        KImageInfo info{};
        iRepresentShell* shell = g_NpcLink().GetRepresent();
        // Without a shell info stays zeroed, and the selection is set with 0 frames and a cycle of
        // 0.
        if (shell) shell->GetImageInfo(sel, &info, IMAGE_TYPE_SPRITE);
        m_Selection.Set(sel, info.frames, info.directions, ImageCycle(info), 0);
    }
    SetImageAnim(m_Bubble, list.m_MenuState.bubble);
    // Forced, because the index was just set to 0: an action that also resolves to 0 would count
    // as unchanged and leave the cleared animations empty.
    ResolveAction(1);
    return 1;
}

void KNpcRes::SetSignStyle(int style, int hue) {
    const auto& styles = g_NpcResList.m_MenuState.styles;
    // A style or hue out of range (hues are 0..4) changes nothing; the earlier sign pieces stay.
    if (style < 0 || style >= int(styles.size()) || hue < 0 || hue >= 5) return;
    for (int k = 0; k < 3; ++k) {
        SetImageAnim(m_Sign[k], styles[size_t(style)].pieces[k]);
        m_Sign[k].SetHue(styles[size_t(style)].hues[hue]);
        // The widths are kept beside the pieces because DrawSign lays the pieces end to end by
        // them.
        m_SignWidth[k] = styles[size_t(style)].pieces[k].info.width;
    }
}

int KNpcRes::ChangeType(const char* resType, int a, int b, int c, int d, int e) {
    KNpcResNode* node = g_NpcResList.GetNode(resType);
    if (!node) return 0;
    const bool changed = node != m_pNode;
    m_pNode = node;
    m_nStature = node->m_nStature;
    m_nKind = node->m_nKind;
    const int values[5] = {a, b, c, e, d};  // part 3 takes e, part 4 takes d
    // The parts are set alike on both layers, with colour 0. A new node forces the refill, since
    // the same part value then names a cell of another node.
    for (int l = 0; l < NPC_RES_LAYERS; ++l)
        for (int p = 0; p < NPC_RES_PARTS; ++p) SetPart(l, p, values[p], 0, changed ? 1 : 0);
    // The loop above may have filled slots with the action index of the former node. This resolves
    // the action again in the new one and also refills the shadow, which SetPart alone does not
    // do.
    if (changed) ResolveAction(1);
    return 1;
}

void KNpcRes::SetPartSlots(int layer, int part) {
    // Each part owns three neighbouring slots: part 2 has 6, 7 and 8, and on layer 1 these are
    // offset by NPC_RES_SLOTS in m_Anims. m_pNode must be set; the callers check it.
    for (int s = 3 * part; s < 3 * part + 3; ++s) {
        KFrameAnim& anim = m_Anims[NPC_RES_SLOTS * layer + s];
        const int value = m_Parts[layer][part][0];
        const KNpcResCell* cell = m_pNode->GetPartCell(layer, s, m_nActionIndex, value);
        if (cell && cell->path[0]) {
            anim.Set(cell->path, cell->frames, ClampDirs(cell->dirs), cell->time, 0);
            anim.SetHue(m_pNode->GetHue(layer, part, value, m_Parts[layer][part][1]));
        } else {
            // A slot with no cell for this action and value is emptied, so the picture of the
            // former action cannot linger.
            anim.Clear();
        }
    }
    NoteValidAnims();
}

int KNpcRes::SetPart(int layer, int part, int value, int colour, int force) {
    // -1 is the lowest value accepted and is passed on to the node's lookup like any other. A
    // refused call leaves the part as it was.
    if (layer < 0 || layer > 1 || part < 0 || part > 4 || value < -1 || colour < 0 || !m_pNode) return 0;
    if (value >= NPC_RES_MAX_ID) return 0;
    if (!force && m_Parts[layer][part][0] == value && m_Parts[layer][part][1] == colour) return 1;
    m_Parts[layer][part][0] = value;
    m_Parts[layer][part][1] = colour;
    // The layer-0 value of part 2 is an input of the action lookup. When it leads to another
    // index, ResolveAction has already refilled all parts, this one included; otherwise the three
    // slots of this part are refilled below.
    if (layer == 0 && part == 2 && ResolveAction(0)) return 1;
    SetPartSlots(layer, part);
    return 1;
}

int KNpcRes::SetAction(int action) {
    if (!m_pNode) return 0;
    if (action != m_nAction) {
        // The action is stored even when the node has no index for it; the animations then stay
        // those of the last index that resolved.
        m_nAction = action;
        ResolveAction(0);
    }
    return 1;
}

int KNpcRes::SetRide(int flag) {
    if (!m_pNode) return 0;
    flag = flag ? 1 : 0;
    if (flag != m_nRiding) {
        m_nRiding = flag;
        ResolveAction(0);
    }
    return 1;
}

int KNpcRes::ResolveAction(int force) {
    if (!m_pNode) return 0;
    const int i = m_pNode->ResolveAction(m_nAction, m_Parts[0][2][0], m_nRiding);
    // Returns 0 when nothing was rebuilt: either the node gave a negative index, and the old one
    // is kept, or the index is the same and force is off. SetPart relies on this to know whether
    // its slots still need filling.
    if (i < 0 || (i == m_nActionIndex && !force)) return 0;
    m_nActionIndex = i;
    RebuildAnims();
    return 1;
}

void KNpcRes::RebuildAnims() {
    // Needs m_pNode and the new m_nActionIndex in place, since SetPartSlots and the shadow lookup
    // both read them.
    for (int p = 0; p < NPC_RES_PARTS; ++p)
        for (int l = 0; l < NPC_RES_LAYERS; ++l) SetPartSlots(l, p);
    KFrameAnim& shadow = m_Anims[NPC_RES_SHADOW];
    const KNpcResCell* s = m_pNode->GetShadow(m_nActionIndex);
    if (s && s->path[0]) {
        shadow.Set(s->path, s->frames, ClampDirs(s->dirs), s->time, 0);
        shadow.SetOffset(160, 190);
    } else {
        shadow.Clear();
    }
    NoteValidAnims();
}

void KNpcRes::SetActionFlag(int flag) {
    // Turning the flag on restores the fade period of 3, which MakeAfterimages may have left at 5.
    // Turning it off removes no afterimages; those already made go on fading in Draw.
    if (flag == m_nActionFlag) return;
    m_nActionFlag = flag;
    if (flag)
        m_nFadePeriod = 3;
    else
        m_nJitter = 0;
}

// ---------------------------------------------------------------- scene

void KNpcRes::UpdatePosition(int x, int y, int height, int isClient, int hidden) {
    KNpcLink& link = g_NpcLink();
    // The focus is moved before the hidden test, so it follows the client's character even while
    // that one is hidden. PlaySound measures pan and distance from this focus.
    if (isClient) link.SetFocus(x, y);
    if (hidden || !m_pOwner) return;
    const bool counted = m_pOwner->m_nKind == kind_player || m_pOwner->m_nKind == kind_partner;
    // The handle goes by address so that the link can update it, and RemoveFromScene passes the
    // same one back. Kind and owner index together name the object.
    link.MoveSceneObject(NPC_SCENE_KIND, uint32_t(m_pOwner->m_nIndex), x, y, height, &m_hScene,
                         NPC_SCENE_FLAGS | (counted ? NPC_SCENE_COUNTED : 0));
}

void KNpcRes::RemoveFromScene(int withAfterimages) {
    KNpcLink& link = g_NpcLink();
    if (m_pOwner) link.RemoveSceneObject(NPC_SCENE_KIND, uint32_t(m_pOwner->m_nIndex), &m_hScene);
    m_hScene = nullptr;
    if (!withAfterimages || !m_pOwner) return;
    for (int s = 0; s < NPC_AFTERIMAGE_SLOTS; ++s) {
        // The slot number sits in the upper 16 bits of the kind, so the slots of one owner differ:
        // slot 2 gives 0x20000 + NPC_AFTERIMAGE_KIND. RegisterAfterimageSlot and FadeStep must
        // build the same value.
        link.RemoveSceneObject((s << 16) + NPC_AFTERIMAGE_KIND, uint32_t(m_pOwner->m_nIndex), &m_AfterHandle[s]);
        m_AfterHandle[s] = nullptr;
    }
}

// ---------------------------------------------------------------- effects

void KNpcRes::SyncEffects(const std::map<int, int>& effects) {
    m_nAdjustColor = -1;
    // Drops entries whose id has left the map. Entries with source 0 are exempt; those added below
    // carry source 1 and so end with their state.
    m_Effects.erase(std::remove_if(m_Effects.begin(), m_Effects.end(),
                                   [&](const EffectEntry& e) { return e.source != 0 && !effects.count(e.id); }),
                    m_Effects.end());
    // One clock reading for the whole call, so effects that begin together run in step.
    const uint32_t now = g_NpcLink().GetMilliseconds();
    int bestPriority = INT32_MIN;
    for (const auto& entry : effects) {
        const int id = entry.first, priority = entry.second;
        if (id <= 0) continue;
        const bool listed =
            std::any_of(m_Effects.begin(), m_Effects.end(), [&](const EffectEntry& e) { return e.id == id; });
        // An effect already running keeps its entry and its start time, so a repeated sync does
        // not restart its animation.
        if (listed) continue;
        const KStateEffect* eff = g_NpcResList.m_StateEffects.GetEffect(id);
        if (!eff) continue;
        if (eff->adjustColor != -1 && priority > bestPriority) {
            bestPriority = priority;
            m_nAdjustColor = eff->adjustColor;
        }
        // Effects without a picture or a position of 1..5 get no entry. The entry keeps a pointer
        // to the effect in g_NpcResList, which must stay valid as long as the entry does.
        if (eff->posType >= 1 && eff->posType <= 5 && eff->imageFile[0])
            m_Effects.push_back(EffectEntry{id, 1, now, eff, KImageHandle{}});
    }
}

int KNpcRes::EffectFrame(const EffectEntry& e, uint32_t now) const {
    const int interval = e.effect->info.interval;
    const int frames = e.effect->info.frames;
    if (interval <= 0 || frames <= 0) return -1;
    // The unsigned difference stays right when the millisecond clock wraps. With interval 100 and
    // 8 frames, 950 ms gives f = 9: a looping effect shows frame 1, any other returns -1 and is no
    // longer drawn, though its entry remains.
    const int64_t f = int64_t(uint32_t(now - e.start)) / interval;
    if (f < frames) return int(f);
    return e.effect->loop ? int(f % frames) : -1;
}

int KNpcRes::CollectEffects(int posType, int layer, int x, int y, int z, KDrawImage* out, KImageHandle** handles,
                            int room, int* backs) {
    if (m_Effects.empty()) return 0;  // most characters: no clock read
    int n = 0;
    const uint32_t now = g_NpcLink().GetMilliseconds();
    // By reference, because the handles given out point into the entries. They hold until
    // m_Effects next changes, so the caller must draw before that.
    for (EffectEntry& e : m_Effects) {
        if (n >= room) break;
        // A negative layer takes effects of either layer.
        if (e.effect->posType != posType || (layer >= 0 && e.effect->layer != layer)) continue;
        const int frame = EffectFrame(e, now);
        if (frame < 0) continue;
        FillImage(out[n], e.effect->imageFile, frame, x + e.effect->offsetX, y + e.effect->offsetY, z, 255, 0, e.image);
        handles[n] = &e.image;
        if (e.effect->info.reserved == 1) out[n].mode = DRAW_MODE_MIX;
        // backs needs two places per record; the pair at 2n and 2n + 1 belongs to out[n].
        if (backs) {
            backs[2 * n] = e.effect->backStart;
            backs[2 * n + 1] = e.effect->backEnd;
        }
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------- menu state, texts

int KNpcRes::SetMenuStateAndText(int state, const char* text, int length) {
    if (state < 0 || state > 7) return 0;
    if (state != m_nMenuState) {
        m_nMenuState = state;
        // States 1, 2, 6 and 7 go back to the default sign style; 0 and 3 to 5 keep the present
        // one. This happens on a change of state, so a style chosen afterwards survives a mere
        // change of text.
        if (state >= 1 && (state < 3 || state > 5)) SetSignStyle(0, 0);
    }
    if (!text || length <= 0) {
        m_szSignText[0] = 0;
    } else {
        // The text is taken by length and need not be terminated; what does not fit is cut.
        const int n = std::min<int>(length, int(sizeof(m_szSignText)) - 1);
        std::memcpy(m_szSignText, text, size_t(n));
        m_szSignText[n] = 0;
    }
    // While the override is on, the new state is just remembered; SetMenuStateFlag(0) shows it
    // later.
    if (!m_nMenuOverride) SetMenuState(state);
    return 1;
}

void KNpcRes::SetMenuState(int state) {
    // The height belongs to the former image, so FillMenuStateSprite must ask for it again.
    m_bMenuHeightKnown = false;
    const KMenuStateImage* img = state >= 0 && state <= 7 ? &g_NpcResList.m_MenuState.states[state] : nullptr;
    if (!img || !img->image[0]) {
        m_MenuSprite.Clear();
    } else {
        const int interval = std::clamp<int>(img->info.interval, 1, 1000);
        const int dirs = ClampDirs(img->info.directions);
        // At least one frame per direction, so frames / dirs is never 0. With 16 frames, 4
        // directions and interval 100 the cycle is 4 * 100 / 50 = 8.
        const int frames = std::max<int>(img->info.frames, dirs);
        m_MenuSprite.Set(img->image, frames, dirs, (frames / dirs) * interval / 50, 0);
    }
    NoteExtras();
}

void KNpcRes::SetMenuStateFlag(int flag) {
    if (flag) {
        // m_nMenuState is left alone here, so that switching the flag off can bring the earlier
        // state back.
        m_nMenuOverride = 5;
        SetMenuState(5);
    } else {
        m_nMenuOverride = 0;
        SetMenuState(m_nMenuState);
    }
}

void KNpcRes::SetHeadText(const char* text) {
    if (!text) {
        m_szHeadText[0] = 0;
    } else {
        std::strncpy(m_szHeadText, text, sizeof(m_szHeadText) - 1);
        m_szHeadText[sizeof(m_szHeadText) - 1] = 0;
    }
    NoteExtras();
}

void KNpcRes::PlaySpecial(const char* image, int a, int b, int x, int y) {
    if (!image || !image[0]) {
        m_Special.Clear();
        NoteExtras();
        return;
    }
    KImageInfo info{};
    if (iRepresentShell* shell = g_NpcLink().GetRepresent()) shell->GetImageInfo(image, &info, IMAGE_TYPE_SPRITE);
    int interval = info.interval;
    // Also covers an image whose data could not be had: info is then all zero, which gives 1
    // direction, 1 frame and a cycle of 54 / 50 = 1.
    if (interval <= 1) interval = 54;
    if (interval > 1000) interval = 1000;
    const int dirs = ClampDirs(info.directions);
    const int frames = std::max<int>(info.frames, dirs);
    m_Special.Set(image, frames, dirs, (frames / dirs) * interval / 50, 0);
    m_Special.SetHue(0);
    m_Special.SetExtra(a, b);
    m_Special.SetPos(x, y);
    NoteExtras();
}

int KNpcRes::GetDirection64(int index) const {
    if (!m_pNode) return 0;
    const KNpcResCell* cell = m_pNode->GetPartCell(0, 3, 0, 0);
    if (!cell) return 0;
    const int n = ClampDirs(cell->dirs);
    // Wraps the index into 0..n-1, negative ones too, then scales it to 64 directions. With n = 8,
    // index -1 becomes 7 and gives 56.
    return ((index % n + n) % n) * 64 / n;
}

// ---------------------------------------------------------------- afterimages

void KNpcRes::FadeStep(int forced) {
    if (!m_nAfterActive) return;
    ++m_nAfterTick;
    // Between fades just the tick moves on. It is 0 right after a fade, which is Draw's moment for
    // adding a new afterimage.
    if (m_nAfterTick < m_nFadePeriod && !forced) return;
    m_nAfterTick = 0;
    bool any = false;
    for (int s = 0; s < NPC_AFTERIMAGE_SLOTS; ++s)
        for (int i = 0; i < m_AfterCount[s]; ++i) {
            KDrawImage& r = m_pAfter->slot[s][i];  // a count above 0 means the records are made
            // Tested before lowering, so the objects go one step after the last record reaches 0.
            // From 255, ten steps leave 5, the eleventh gives 0 and the twelfth removes the slots.
            if (r.alpha > 0) any = true;
            r.alpha = r.alpha <= 25 ? 0 : uint8_t(r.alpha - 25);
        }
    if (!any) {
        KNpcLink& link = g_NpcLink();
        for (int s = 0; s < NPC_AFTERIMAGE_SLOTS; ++s) {
            if (m_pOwner)
                link.RemoveSceneObject((s << 16) + NPC_AFTERIMAGE_KIND, uint32_t(m_pOwner->m_nIndex),
                                       &m_AfterHandle[s]);
            m_AfterHandle[s] = nullptr;
            m_AfterCount[s] = 0;
        }
        m_nAfterActive = 0;
    }
}

void KNpcRes::FillAfterimageSlot(int x, int y, int z) {
    // Writes the current slot without moving on; RegisterAfterimageSlot moves on, so the two must
    // be called in this order with the same position. Once the ring is full the oldest slot is
    // overwritten.
    const int slot = m_nAfterSlot;
    if (!m_pAfter) m_pAfter = std::make_unique<AfterimageRecords>();
    int n = 0;
    const int room = NPC_RES_SLOTS * NPC_RES_LAYERS;
    for (int i = 0; i < NPC_RES_SLOTS && n < room; ++i) {
        // The order is the one left by the latest Draw, because Draw makes afterimages before it
        // asks for the new order.
        const int s = m_DrawOrder[i];
        if (s < 0 || s >= NPC_RES_SLOTS) continue;
        for (int l = 0; l < NPC_RES_LAYERS && n < room; ++l) {
            const int k = NPC_RES_SLOTS * l + s;
            if (!(m_uValidAnims & (1u << k))) continue;
            const KFrameAnim& a = m_Anims[k];
            KDrawImage& r = m_pAfter->slot[slot][n++];
            FillFromAnim(r, a, x, y, z, 255);
            if (a.m_nValue) r.mode = DRAW_MODE_MIX;
        }
    }
    m_AfterCount[slot] = n;
    m_nAfterActive = 1;
}

void KNpcRes::RegisterAfterimageSlot(int x, int y, int z) {
    if (!m_pOwner) return;
    const int slot = m_nAfterSlot;
    g_NpcLink().MoveSceneObject((slot << 16) + NPC_AFTERIMAGE_KIND, uint32_t(m_pOwner->m_nIndex), x, y, z,
                                &m_AfterHandle[slot], NPC_AFTERIMAGE_FLAGS);
    // With no owner the function returns earlier and the ring stays on the same slot.
    m_nAfterSlot = (m_nAfterSlot + 1) % NPC_AFTERIMAGE_SLOTS;
}

void KNpcRes::MakeAfterimages(int x1, int y1, int z1, int x2, int y2, int z2) {
    double vx = double(x2) - x1, vy = double(y2) - y1, vz = double(z2) - z1;
    const double dist = std::sqrt(vx * vx + vy * vy);
    // Only the last 400 units of a longer path are used, measured without height, and the height
    // difference shrinks in proportion. For (0,0) to (800,0) vx becomes 400, the trail starts at
    // 400 and the first image stands at about 457.
    if (dist > 400) {
        vx *= 400 / dist;
        vy *= 400 / dist;
        vz *= 400 / dist;
    }
    m_nFadePeriod = 5;
    double px = x2 - vx, py = y2 - vy, pz = z2 - vz;
    for (int i = 0; i < NPC_AFTERIMAGE_SLOTS; ++i) {
        // Forced before each new image, so those made earlier, farther from the end point, are
        // fainter and the newest starts at 255.
        FadeStep(1);
        px += vx / 7;
        py += vy / 7;
        pz += vz / 7;
        FillAfterimageSlot(int(px) - 96, int(py) - 240, int(pz));
        RegisterAfterimageSlot(int(px) - 96, int(py) - 240, int(pz));
    }
}

void KNpcRes::DrawAfterimageSlot(int slot) {
    // The count test also guards m_pAfter, which exists once a slot has been filled. No handles
    // are needed: the records themselves last between draws and keep what the store wrote back.
    if (!m_nAfterActive || slot < 0 || slot >= NPC_AFTERIMAGE_SLOTS || !m_AfterCount[slot]) return;
    if (iRepresentShell* shell = g_NpcLink().GetRepresent())
        shell->DrawBatch(m_AfterCount[slot], m_pAfter->slot[slot], DRAW_KIND_IMAGES, 0);
}

// ---------------------------------------------------------------- sound

void KNpcRes::PlaySound(int x, int y) {
    if (!m_szSound[0]) return;
    KNpcLink& link = g_NpcLink();
    int lx = 0, ly = 0;
    link.GetFocus(&lx, &ly);
    // Pan grows by 5 for each unit sideways from the focus and is full at 2000 units. 64-bit
    // arithmetic keeps far apart coordinates from overflowing.
    int64_t pan = 5 * (int64_t(x) - lx);
    pan = std::clamp<int64_t>(pan, -10000, 10000);
    const int64_t far = std::llabs(int64_t(y) - ly) + std::llabs(int64_t(x) - lx);
    const int v = std::clamp(link.GetSoundVolume(), 0, 100);
    // Loudness runs from -10000 (silent) to 0 and falls with the sum of both distances. At 1000
    // units and volume 50 it is 9000 * 50 / 100 - 10000 = -5500; beyond 10000 units the clamp
    // holds it at -10000.
    int64_t volume = (10000 - far) * v / 100 - 10000;
    volume = std::clamp<int64_t>(volume, -10000, 0);
    g_NpcPlaySound(m_szSound, int(pan), int(volume));
}

// Stops by name, so it reaches the sound that Draw last fetched into m_szSound.
void KNpcRes::StopSound() { g_NpcStopSound(m_szSound); }

// ---------------------------------------------------------------- drawing

void KNpcRes::DrawSelection(int x, int y, int z) {
    iRepresentShell* shell = g_NpcLink().GetRepresent();
    if (!shell || !m_Selection.IsValid()) return;
    m_Selection.StepForward(1);
    const int ox = m_pNode ? m_pNode->m_nOffsetX : 0, oy = m_pNode ? m_pNode->m_nOffsetY : 0;
    KDrawImage r;
    FillFromAnim(r, m_Selection, x - ox - 96, y - oy - 240, z, 255);
    KImageHandle* handle = &m_Selection.m_Image;
    DrawKeeping(shell, &r, &handle, 1);
}

bool KNpcRes::FillMenuStateSprite(iRepresentShell* shell, int x, int y, int z, KDrawImage& out) {
    if (!(m_uExtras & EXTRA_MENU_SPRITE) || !m_pNode) return false;
    if (!m_bMenuHeightKnown) {
        KImageInfo info{};
        // A failed lookup draws nothing and leaves the height unknown, so the next draw tries
        // again. Once it succeeds, later draws need no lookup for this image.
        if (!shell->GetImageInfo(m_MenuSprite.m_szFile, &info, IMAGE_TYPE_SPRITE)) return false;
        m_nMenuHeight = info.height;
        m_bMenuHeightKnown = true;
    }
    m_MenuSprite.Update(1);
    FillFromAnim(out, m_MenuSprite, x, y, z + m_nMenuHeight, m_nAlpha);
    return true;
}

void KNpcRes::DrawSign(int x, int y, int head) {
    // Used without a null test: Draw has already returned when there is no shell.
    iRepresentShell* shell = g_NpcLink().GetRepresent();
    const int state = GetMenuState();
    char text[64];
    if (state == 1 || state == 2) {
        char cut[21];
        // Cutting to 20 bytes keeps the framed text well inside text[64]. The buffer m_szSignText
        // must hold at least the 32 bytes copied in the other branch.
        std::memcpy(cut, m_szSignText, 20);
        cut[20] = 0;
        std::snprintf(text, sizeof(text), "[Chi\xAA" "u m\xE9" ": %s]", cut);  // "[Chiêu mộ: %s]"
    } else {
        std::memcpy(text, m_szSignText, 32);
        text[32] = 0;
    }
    const int len = int(std::strlen(text));
    const int w = 6 * len;
    // At least 1, or the loop that steps by mid would not advance.
    const int mid = m_SignWidth[1] > 0 ? m_SignWidth[1] : 1;
    KDrawImage pieces[BATCH_SIZE];
    KImageHandle* handles[BATCH_SIZE];
    int n = 0;
    const int z = head + 24;
    // The strip is the text's width, 6 per byte, plus five middle pieces, two of them left of the
    // text. For 10 bytes and mid 20 it runs from x - 70 to x + 90, which takes 8 pieces.
    int px = x - w / 2 - 2 * mid;
    const int end = px + w + 5 * mid;
    auto add = [&](KFrameAnim& a, int at) {
        handles[n] = &a.m_Image;
        FillFromAnim(pieces[n++], a, at, y, z, m_nAlpha);
    };
    if (state == 6 && m_Sign[0].IsValid() && n < BATCH_SIZE)
        add(m_Sign[0], px - (m_SignWidth[0] > 0 ? m_SignWidth[0] : 0));
    if (m_Sign[1].IsValid())
        for (; px < end && n < BATCH_SIZE - 1; px += mid) add(m_Sign[1], px);
    if (state == 6 && m_Sign[2].IsValid() && n < BATCH_SIZE) add(m_Sign[2], px);
    if (n) DrawKeeping(shell, pieces, handles, n);
    KRichTextParam p{};
    p.x = x - w / 2;
    p.y = y;
    p.z = head + 21;
    p.maxLines = 1;
    p.color = g_NpcResList.m_MenuState.signColor;
    p.borderColor = 0xFF000000;
    shell->DrawRichText(12, &p, text, len, 0);
}

void KNpcRes::PrefetchHead() const {
    // Depends on the order of the members in the class: the range runs from m_pOwner to the last
    // element of m_Parts, so moving either changes what is fetched.
    const char* from = reinterpret_cast<const char*>(&m_pOwner);
    const char* to = reinterpret_cast<const char*>(&m_Parts[NPC_RES_LAYERS - 1][NPC_RES_PARTS - 1][1]);
    for (const char* p = from; p <= to; p += 64) __builtin_prefetch(p, 0, 2);
    // The start need not lie on a 64-byte boundary, so the steps can miss the line that holds the
    // last bytes.
    __builtin_prefetch(to, 0, 2);
}

void KNpcRes::PrefetchAnims() const {
    // A draw reads an animation up to its file name's end, never the places
    // after it (those of the special animation only).
    constexpr size_t kRead = offsetof(KFrameAnim, m_szFile) + KFrameAnim::FILE_SIZE;
    // valid &= valid - 1 clears the lowest set bit, so the loop visits just the valid indexes:
    // bits 1010 give 1, then 3.
    for (uint32_t valid = m_uValidAnims; valid; valid &= valid - 1) {
        const char* a = reinterpret_cast<const char*>(&m_Anims[std::countr_zero(valid)]);
        for (size_t at = 0; at < kRead; at += 64) __builtin_prefetch(a + at, 0, 2);
        __builtin_prefetch(a + kRead - 1, 0, 2);
    }
}

void KNpcRes::Draw(const KNpcDrawArgs& args) {
    KNpcLink& link = g_NpcLink();
    iRepresentShell* shell = link.GetRepresent();
    const bool hide = link.HideShadows();
    const int x = args.x, y = args.y, height = args.height;

    // 1. Afterimages.
    if (!hide) {
        // Fading comes before adding, so an image made in this call is not dimmed by the same
        // step. Both stand before the argument test below, so old afterimages fade even when the
        // character itself is not drawn.
        if (m_nAfterActive) FadeStep(0);
        if (m_nActionFlag && m_nAfterTick == 0) {
            m_nJitter = -m_nJitter;
            FillAfterimageSlot(x + m_nJitter - 96, y + m_nJitter - 240, height);
            RegisterAfterimageSlot(x + m_nJitter - 96, y + m_nJitter - 240, height);
            m_nAfterActive = 1;
        }
    }
    // 2.
    if (args.dir64 < 0 || args.doingFrames < 0 || args.doingFrame < 0 || !m_pNode || !shell) return;
    const int dir64 = args.dir64 & 63;

    // 3. Animation.
    int orderDir = 0, orderFrame = 0;
    for (uint32_t valid = m_uValidAnims; valid; valid &= valid - 1) {  // each valid animation, in order
        const int i = std::countr_zero(valid);
        KFrameAnim& a = m_Anims[i];
        const bool isShadow = i == NPC_RES_SHADOW;
        if (isShadow && hide) continue;
        const int n = ClampDirs(a.m_nDirs);
        const int per = a.m_nFrames / n;
        // Without a frame count the animation runs on its own time; otherwise the frame is worked
        // out from the progress of the action, which keeps all parts in step.
        if (args.doingFrames < 1) {
            if (a.SetDirection(dir64)) a.UpdateTimed(1);
        } else {
            // Rounds to the nearest of n directions and wraps: with n = 8, direction 61 gives (61
            // + 4) / 8 = 8, so index 0.
            const int index = ((dir64 + 32 / n) / (64 / n)) % n;
            // Scales progress to this animation's own length: 10 frames per direction at step 3 of
            // 5 give offset 6. doingFrame must stay below doingFrames, or the sum runs into the
            // next direction's frames.
            const int frame = per * index + int(int64_t(per) * args.doingFrame / args.doingFrames);
            a.SetFrame(frame);
        }
        if (!isShadow) {
            // Overwritten on each pass, so the last valid animation other than the shadow decides
            // the order asked for in step 6.
            orderDir = a.m_nDir;
            orderFrame = per > 0 ? a.m_nFrame - a.m_nDir * per : 0;
        }
    }
    // 4. Special animation.
    if (m_uExtras & EXTRA_SPECIAL) {
        m_Special.Update(0);
        if (m_Special.IsLastFrame()) {
            m_Special.Clear();
            // Clears the bit at once, because the batch below tests it again in this same call.
            NoteExtras();
        }
    }
    // 5. Sound of the action.
    if (args.doingFrame == 1) {
        m_pNode->GetSound(m_nActionIndex, m_szSound, sizeof(m_szSound));
        PlaySound(x, y);
    }
    // 6. Drawing order.
    m_pNode->GetDrawOrder(m_nActionIndex, orderDir, orderFrame, m_DrawOrder, NPC_RES_SLOTS);

    const int bodyZ = height + (m_nRiding ? 38 : 0) - (m_nAction == act_sit ? 40 : 0);
    const int alpha = m_nAlpha;
    // 7-9. One batch: the layer-0 body effects shown in front of the
    // character, then the shadow, ground effects, body parts, effects and
    // special, then the remaining layer-0 body effects.  Records drawn in
    // one batch give the same picture as the same records in several
    // batches one after another; one batch takes the image store once.
    KDrawImage body[BODY_EFFECTS];
    KImageHandle* bodyHandles[BODY_EFFECTS];
    int backs[2 * BODY_EFFECTS];
    // Collected once and kept apart, since these records are split between the start and the end
    // of the batch.
    const int bodyCount = CollectEffects(STATE_POS_BODY, 0, x, y, bodyZ, body, bodyHandles, BODY_EFFECTS, backs);
    bool inFront[BODY_EFFECTS] = {};
    KDrawImage batch[BODY_EFFECTS + BATCH_SIZE];  // at most BODY_EFFECTS body effects in all
    KImageHandle* handles[BODY_EFFECTS + BATCH_SIZE];
    int n = 0;
    for (int i = 0; i < bodyCount; ++i) {
        const int bs = backs[2 * i], be = backs[2 * i + 1];
        // The range is half open: 4 and 8 put frames 4 to 7 at the start and the others at the
        // end. Two zeros mean the start for all frames.
        if ((bs == 0 && be == 0) || (body[i].frame >= bs && body[i].frame < be)) {
            inFront[i] = true;
            batch[n] = body[i];
            handles[n++] = bodyHandles[i];
        }
    }
    // Up to BODY_EFFECTS records lie outside this limit, some already placed and the rest added
    // last. The array has room for both groups, so the closing loop needs no bound test.
    const int end = n + BATCH_SIZE;  // the room of the character's own records
    KFrameAnim& shadow = m_Anims[NPC_RES_SHADOW];
    if (!hide && (m_uValidAnims & (1u << NPC_RES_SHADOW))) {  // shadow.IsValid(), unread
        const int sx = m_pNode->m_nOffsetX >= 1 ? x - m_pNode->m_nOffsetX : x - 96;
        const int sy = m_pNode->m_nOffsetX >= 1 ? y - m_pNode->m_nOffsetY : y - 240;
        handles[n] = &shadow.m_Image;
        FillFromAnim(batch[n++], shadow, sx, sy, 0, alpha);
    }
    // batch and handles move on by the same n, which keeps the pairs that DrawKeeping depends on.
    n += CollectEffects(STATE_POS_GROUND, 0, x, y, 0, batch + n, handles + n, end - n, nullptr);
    for (int i = 0; i < NPC_RES_SLOTS; ++i) {
        const int s = m_DrawOrder[i];
        if (s < 0 || s >= NPC_RES_SLOTS) continue;
        for (int l = 0; l < NPC_RES_LAYERS && n < end; ++l) {
            const int k = NPC_RES_SLOTS * l + s;
            if (!(m_uValidAnims & (1u << k))) continue;
            KFrameAnim& a = m_Anims[k];
            handles[n] = &a.m_Image;
            KDrawImage& r = batch[n++];
            FillFromAnim(r, a, x + m_pNode->m_nOffsetX - 96, y + m_pNode->m_nOffsetY - 240, height, alpha);
            // Tints the body parts but not the shadow or the effects; -1 means no tint. The colour
            // is split as 0xRRGGBB, so 0xFF8000 gives 255, 128, 0.
            if (m_nAdjustColor != -1) {
                r.mode = DRAW_MODE_TINT;
                r.r = uint8_t(m_nAdjustColor >> 16);
                r.g = uint8_t(m_nAdjustColor >> 8);
                r.b = uint8_t(m_nAdjustColor);
            }
        }
    }
    n += CollectEffects(STATE_POS_GROUND, 1, x, y, 0, batch + n, handles + n, end - n, nullptr);
    n += CollectEffects(STATE_POS_BODY, 1, x, y, bodyZ, batch + n, handles + n, end - n, nullptr);
    if ((m_uExtras & EXTRA_SPECIAL) && n < end) {
        // A fixed position counts when both coordinates are non-zero; otherwise the animation
        // follows the character with its own offset.
        const bool at = m_Special.m_nPosX != 0 && m_Special.m_nPosY != 0;
        handles[n] = &m_Special.m_Image;
        FillFromAnim(batch[n++], m_Special, at ? m_Special.m_nPosX : x + m_Special.m_nExtraX,
                     at ? m_Special.m_nPosY : y + m_Special.m_nExtraY, height + (m_nRiding ? 38 : 0), alpha);
    }
    for (int i = 0; i < bodyCount; ++i)
        if (!inFront[i]) {
            batch[n] = body[i];
            handles[n++] = bodyHandles[i];
        }
    if (n) DrawKeeping(shell, batch, handles, n);
    // 10. Sign.
    int head = args.headHeight;
    const int state = GetMenuState();
    if ((state == 1 || state == 2 || state == 6) && m_szSignText[0]) {
        DrawSign(x, y, head);
        head += 25;
    }
    // 11-13. One batch: head effects, the menu-state sprite, the speech
    // bubble's sprite.
    KDrawImage tops[BODY_EFFECTS + 2];
    KImageHandle* topHandles[BODY_EFFECTS + 2];
    int t = CollectEffects(STATE_POS_HEAD, -1, x, y, head, tops, topHandles, BODY_EFFECTS, nullptr);
    if (t) head += 20;
    // tops[t] counts as used only when the call returns true; otherwise the bubble may take the
    // same place.
    if (FillMenuStateSprite(shell, x, y, head, tops[t])) topHandles[t++] = &m_MenuSprite.m_Image;
    const bool headText = m_uExtras & EXTRA_HEAD_TEXT;
    if (headText && m_Bubble.IsValid()) {
        FillFromAnim(tops[t], m_Bubble, x + 126, y + 225, head, alpha);
        topHandles[t++] = &m_Bubble.m_Image;
    }
    if (t) DrawKeeping(shell, tops, topHandles, t);
    if (headText) {
        const int len = int(std::strlen(m_szHeadText));
        KRichTextParam p{};
        // Centres a text of less than one line, at 6 units per byte: 10 bytes move it right by 26
        // * 3 = 78. A full line is 36 bytes, the 216 units passed as width below.
        p.x = x - 27 + (len < 36 ? (36 - len) * 3 : 0);
        p.y = y - 145;
        p.z = head;
        // 80 bytes allow 3 lines; exactly 36 allow 2.
        p.maxLines = int16_t(len / 36 + 1);
        p.color = 0xFFFFFFFF;
        p.borderColor = 0xFF000000;
        shell->DrawRichText(12, &p, m_szHeadText, len, 216);
    }
}

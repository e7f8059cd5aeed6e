// Painting one game object by its kind and index at a point: the scene calls
// it for every moving object of its drawing tree, and the user interface
// through the shell's object-icon operation (item, skill and state icons
// among them).
#include <algorithm>
#include <cstdio>

#include "core/CoreGlobals.h"
#include "core/modules/IMissileModule.h"
#include "core/modules/IPartnerModule.h"
#include "item/KBuySell.h"
#include "item/KItem.h"
#include "item/KItemCD.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "object/KObj.h"
#include "player/Player.h"
#include "scene/KObjectPaint.h"
#include "scene/KSceneLight.h"
#include "scene/KScenePlaceC.h"
#include "skill/KFightSkillManager.h"
#include "skill/KNpcSkillList.h"
#include "skill/KSkillText.h"

namespace {

constexpr int kPaintBody = 2;          // pass of the bodies, in drawing-tree order
constexpr int kPaintNames = 4;         // pass of the names and overhead texts
constexpr int kKindGroundObject = 3;
constexpr int kKindCharacter = 6;
constexpr int kKindMissile = 9;
constexpr int kKindPartnerSlot = 13;
constexpr int kKindAfterimage = 8;     // (slot << 16) + 8
constexpr int kKindItem = 5;
constexpr int kKindGoods = 11;         // goods id of the open shop
constexpr int kKindItemOther = 12;
constexpr int kItemCellPixels = 26;
constexpr uint32_t kNewMarkTime = 91;
constexpr int kOverlayOffset = 16;
constexpr int kKindSkill = 4;          // also (1 << 16), (2 << 16) and (4 << 16) + 4
constexpr int kKindState = 0x30004;    // (skill id << 16) + state effect of the client player
constexpr uint32_t kSkillLessKey = 0xFFFF0000u;
constexpr int kStateIconPixels = 32;
constexpr uint32_t kPausedOverlay = 0x0F000000u;
constexpr const char* kPausedText = "D\xF5ng";
constexpr const char* kCoolDownSprite = "\\image\\icon\\other\\cd_36x36.spr";
constexpr const char* kCoolDownFlash = "\\image\\icon\\other\\cd_flash.spr";

void PaintCharacter(int index, int x, int y, int flags) {
    KNpc* npc = g_GetNpc(index);
    if (!npc || npc->m_nIndex != index) return;
    const int cls = npc->IsClientPlayer() ? npc_class_client
                    : npc->m_nKind == kind_player ? npc_class_player
                                                  : npc_class_other;
    if (cls == npc_class_client) {
        // The client's own character stands where the camera's focus is.
        int fx = 0, fy = 0, fh = 0;
        g_ScenePlace.GetFocusPosition(&fx, &fy, &fh);
        if (fx || fy) {
            x = fx;
            y = fy;
        }
    }
    if (flags & kPaintNames) {
        // Flying texts a quarter of the way up; what the character says, unless
        // its kind's display mode hides it; the life bar and the name only
        // when nothing said took the room over the head.
        const int mode = g_ScenePlace.m_DisplaySwitch[3 + cls];
        const bool pointed = g_Player[1].m_nPeapleIdx == index;
        const int head = npc->GetHeadHeight();
        npc->DrawFlyChars(x, y, head / 4);
        const int top = mode == 1 ? head : npc->DrawChatText(x, y, head);
        if (top == head) overhead::NoteLines(*npc, x, y, head, pointed);
    }
    if (flags & kPaintBody) {
        if (g_Player[1].m_nSelectedNpc == index) npc->m_Res.DrawSelection(x, y, npc->m_nHeight);
        npc->Draw(x, y, cls, 0);
    }
}

// Outside the names' pass the object and, under the cursor, its highlight;
// in that pass its name when all names are shown or it is under the cursor.
void PaintGroundObject(int index, int x, int y, int flags) {
    KObj* o = ObjSet.Get(index);
    if (!o) return;
    const bool pointed = g_Player[1].m_nObjUnderCursor == index;
    if (!(flags & kPaintNames)) {
        o->Draw(x, y);
        if (pointed) o->DrawHighlight();
    } else if (ObjSet.GetShowNames() || pointed) {
        o->DrawName(x, y);
    }
}

// The item's icon centred in the cell (or, for a size of 0, around (x, y)),
// its new-item box and its cool-down overlay.
void PaintItem(int index, int x, int y, int width, int height, const KItemPaintOptions* options) {
    if (index <= 0 || index >= MAX_ITEM_COUNT || !options) return;
    KItem& item = g_Item[index];
    if (width == 0 && height == 0) {
        width = -kItemCellPixels * item.m_Width;
        height = -kItemCellPixels * item.m_Height;
    }
    const int cx = x + width / 2, cy = y + height / 2;
    item.Paint(cx, cy, options);
    if (options->Centred && item.m_NewMark) {
        if (g_NpcLink().GetFrame() - item.m_NewMarkStamp < kNewMarkTime)
            g_PaintAnimatedSprite(cx - kOverlayOffset, cy - kOverlayOffset, "\\spr\\effect\\itembox_newitem.spr");
        else
            item.SetNewMark(0);
    }
    if (options->CoolDown) {
        const int elapsed = g_PlayerItems.CoolDowns().GetElapsed(item.m_CDType);
        if (elapsed >= 0) {
            const int total = g_ItemCDTypes.GetTime(item.m_CDType);
            g_PaintCoolDown(cx - kOverlayOffset, cy - kOverlayOffset, total - elapsed, total, kCoolDownSprite,
                            kCoolDownFlash);
        }
    }
}

void DrawSpriteFrame(int x, int y, const char* sprite, int frame) {
    KDrawImage d{};
    d.x = x;
    d.y = y;
    d.z = REPRESENT_SCREEN_Z;
    d.alpha = 255;
    d.type = IMAGE_TYPE_SPRITE;
    d.pos = -1;
    std::snprintf(d.name, sizeof d.name, "%s", sprite);
    d.frame = static_cast<int16_t>(frame);
    g_pRepresentShell->DrawBatch(1, &d, DRAW_KIND_IMAGES, 1);
}

bool IsSkillKind(int kind) {
    return kind == kKindSkill || kind == (1 << 16) + kKindSkill || kind == (2 << 16) + kKindSkill ||
           kind == (4 << 16) + kKindSkill;
}

// A skill of the client character: its icon (shaded while it cannot be used)
// and the frames left before it can be cast again.
void PaintSkill(int skillId, int x, int y, int flags) {
    const int me = g_Player[1].m_nIndex;
    const KNpc* npc = g_GetNpc(me);
    if (!npc || !g_GetFightSkill(skillId, 1)) return;
    const KNpcSkillList& list = g_NpcSkillList(me);
    const int level = list.GetCurrentLevel(skillId);
    g_DrawSkillIcon(skillId, x, y, level == 0 ? 1 : 0, flags);
    if (npc->m_nSubWorld < 0) return;
    const int64_t left = int64_t(list.GetNextCastTime(skillId)) - int64_t(g_NpcLink().GetFrame());
    g_PaintCoolDown(x, y, g_SaturateInt(left), list.GetCastWait(skillId), kCoolDownSprite, kCoolDownFlash);
}

// A state on the client character by its key: the icon of its state effect,
// shaded with the paused word over it while the state is paused.
void PaintState(uint32_t key, int x, int y) {
    const KNpc* npc = g_GetNpc(g_Player[1].m_nIndex);
    if (!npc) return;
    int effectId = 0, paused = 0;
    if ((key & kSkillLessKey) == kSkillLessKey) {
        const auto it = npc->m_StateEffects.find(static_cast<int>(key & 0xFFFF));
        if (it == npc->m_StateEffects.end()) return;
        effectId = it->second.effectId;
        paused = it->second.paused;
    } else {
        const KStateNode* state = g_Player[1].FindStateNode(key);
        if (!state) return;
        effectId = state->effectId & 0xFFFF;
        paused = state->paused;
    }
    const KStateEffect* effect = g_NpcResList.m_StateEffects.GetEffect(effectId);
    if (!effect || !effect->iconFile[0]) return;
    DrawSpriteFrame(x, y, effect->iconFile, 0);
    if (!paused) return;
    KDrawAlphaRect shade{};
    shade.x1 = x;
    shade.y1 = y;
    shade.z1 = shade.z2 = REPRESENT_SCREEN_Z;
    shade.x2 = x + kStateIconPixels;
    shade.y2 = y + kStateIconPixels;
    shade.color = {static_cast<uint8_t>(kPausedOverlay), static_cast<uint8_t>(kPausedOverlay >> 8),
                   static_cast<uint8_t>(kPausedOverlay >> 16), static_cast<uint8_t>(kPausedOverlay >> 24)};
    g_pRepresentShell->DrawBatch(1, &shade, DRAW_KIND_ALPHA_RECTS, 1);
    g_pRepresentShell->DrawPlainText(12, kPausedText, -1, x + 3, y + 8, 0xFFFFFFFFu, 0, REPRESENT_SCREEN_Z, 0);
}

bool IsItemKind(int kind) { return kind == kKindItem || kind == kKindItemOther || kind == kKindGoods; }

}  // namespace

void g_PaintObjectIcon(int kind, int index, int x, int y, int width, int height, const KObjectIconStyle& style) {
    if (!g_pRepresentShell) return;
    if (!IsItemKind(kind)) {
        g_PaintObject(kind, index, x, y, width, height, static_cast<int>(style.placement));
        return;
    }
    if (kind == kKindGoods) index = g_BuySell.GetGoodsItem(index);
    PaintItem(index, x, y, width, height, style.item);
}

void g_PrefetchCharacters(const int* indexes, size_t count) {
    // The records' starts first; their animations once those lines are on
    // their way (the second loop reads which animations are in use).
    for (size_t i = 0; i < count; ++i)
        if (const KNpc* npc = g_GetNpc(indexes[i])) npc->PrefetchDrawing(0);
    for (size_t i = 0; i < count; ++i)
        if (const KNpc* npc = g_GetNpc(indexes[i])) npc->PrefetchDrawing(1);
}

void g_EndNamesPass() { g_DrawOverheads(); }

void g_PaintObject(int kind, int index, int x, int y, int /*width*/, int /*height*/, int flags) {
    if (!g_pRepresentShell || IsItemKind(kind)) return;
    if (kind == kKindGroundObject) {
        if (index != 0) PaintGroundObject(index, x, y, flags);
        return;
    }
    if (kind == kKindCharacter) {
        if (index > 0) PaintCharacter(index, x, y, flags);
        return;
    }
    if (IsSkillKind(kind)) {
        PaintSkill(index, x, y, flags);
        return;
    }
    if (kind == kKindState) {
        PaintState(static_cast<uint32_t>(index), x, y);
        return;
    }
    if (kind == kKindMissile) {
        g_Modules.missiles->Draw(index, x, y);
        return;
    }
    if (kind == kKindPartnerSlot) {
        g_Modules.partners->DrawPartnerIcon(index, x, y);
        return;
    }
    if ((kind & 0xFFFF) == kKindAfterimage) {
        const int slot = kind >> 16;
        if (index > 0 && slot >= 0 && slot < 8) g_DrawNpcAfterimage(index, slot);
    }
}

bool g_GetLightInfo(int type, int index, KLightInfo* info) {
    if (info && type == kKindMissile)
        return g_Modules.missiles->GetDrawInfo(index, &info->x, &info->y, &info->height, &info->colour, &info->radius);
    if (!info || type != kKindCharacter || index < 1 || index > 255) return false;
    KNpc* npc = g_GetNpc(index);
    if (!npc || npc->m_nIndex != index) return false;
    npc->GetMapPos(&info->x, &info->y);
    info->height = npc->m_nHeight;
    return true;
}

void g_GetLightPlace(KLightCarrier* carriers, size_t count) {
    // The characters' records lie far apart and are seldom in the cache at
    // this point of a frame: their lines are asked for all at once first,
    // so that the loads below overlap instead of waiting one after another.
    for (size_t i = 0; i < count; ++i) {
        const KNpc* npc = carriers[i].type == kKindCharacter ? g_GetNpc(carriers[i].index) : nullptr;
        if (!npc) continue;
        __builtin_prefetch(&npc->m_nIndex);  // with the height
        __builtin_prefetch(&npc->m_nRegion);
        __builtin_prefetch(&npc->m_nFineY);
    }
    for (size_t i = 0; i < count; ++i) {
        KLightCarrier& c = carriers[i];
        KLightInfo info;
        c.lit = g_GetLightInfo(c.type, c.index, &info);
        if (!c.lit) continue;
        c.x = info.x;
        c.y = info.y;
        c.height = info.height;
    }
}


void g_PaintCoolDown(int x, int y, int value, int total, const char* sprite, const char* flashSprite) {
    if (!g_pRepresentShell || total <= 0 || value == total) return;
    if (value > total) {
        DrawSpriteFrame(x, y, sprite, 0);
        return;
    }
    if (value >= 0) {
        KImageInfo info{};
        if (!g_pRepresentShell->GetImageInfo(sprite, &info, IMAGE_TYPE_SPRITE) || info.frames <= 0) return;
        // The first moment of a cool-down would name the frame count itself:
        // the last frame is shown instead.
        const int64_t frame = int64_t{total - value} * info.frames / total;
        DrawSpriteFrame(x, y, sprite, static_cast<int>(std::min<int64_t>(frame, info.frames - 1)));
        return;
    }
    KImageInfo flash{};
    if (!g_pRepresentShell->GetImageInfo(flashSprite, &flash, IMAGE_TYPE_SPRITE)) return;
    if (-int64_t{value} < flash.frames) DrawSpriteFrame(x, y, flashSprite, -value);
}

void g_PaintAnimatedSprite(int x, int y, const char* sprite) {
    if (!g_pRepresentShell) return;
    KImageInfo info{};
    if (!g_pRepresentShell->GetImageInfo(sprite, &info, IMAGE_TYPE_SPRITE) || info.frames <= 0) return;
    const uint32_t interval = info.interval < 2 ? 45u : static_cast<uint32_t>(info.interval);
    DrawSpriteFrame(x, y, sprite, static_cast<int>(g_GetTickCount() / interval % static_cast<uint32_t>(info.frames)));
}

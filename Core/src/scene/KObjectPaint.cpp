// Painting one game object by its kind and index at a point: the scene calls
// it for every moving object of its drawing tree, and the user interface
// through the shell's object-icon operation.  Characters are drawn here; the
// other kinds draw once their owners exist.
#include "core/CoreGlobals.h"
#include "npc/KNpc.h"
#include "npc/KNpcDefs.h"
#include "object/KObj.h"
#include "player/KPlayer.h"
#include "scene/KObjectPaint.h"
#include "scene/KScenePlaceC.h"

namespace {

constexpr int kPaintBody = 2;          // pass of the bodies, in drawing-tree order
constexpr int kPaintNames = 4;         // pass of the names and overhead texts
constexpr int kKindGroundObject = 3;
constexpr int kKindCharacter = 6;
constexpr int kKindAfterimage = 8;     // (slot << 16) + 8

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
    if (flags & kPaintBody) npc->Draw(x, y, cls, 0);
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

}  // namespace

void g_PaintObject(int kind, int index, int x, int y, int width, int height, intptr_t flags) {
    (void)width;
    (void)height;
    if (!g_pRepresentShell) return;
    if (kind == kKindGroundObject) {
        if (index != 0) PaintGroundObject(index, x, y, static_cast<int>(flags));
        return;
    }
    if (kind == kKindCharacter) {
        if (index > 0) PaintCharacter(index, x, y, static_cast<int>(flags));
        return;
    }
    if ((kind & 0xFFFF) == kKindAfterimage) {
        const int slot = kind >> 16;
        if (index > 0 && slot >= 0 && slot < 8) g_DrawNpcAfterimage(index, slot);
    }
}

bool g_GetLightInfo(int type, int index, KLightInfo* info) {
    if (!info || type != kKindCharacter || index < 1 || index > 255) return false;
    KNpc* npc = g_GetNpc(index);
    if (!npc || npc->m_nIndex != index) return false;
    npc->GetMapPos(&info->x, &info->y);
    info->height = npc->m_nHeight;
    return true;
}

bool g_GetLightPlace(int type, int index, int* x, int* y, int* height) {
    KLightInfo info;
    if (!g_GetLightInfo(type, index, &info)) return false;
    *x = info.x;
    *y = info.y;
    *height = info.height;
    return true;
}


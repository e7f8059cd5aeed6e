/*
 * Keeps the ground objects in the fixed Object table, with m_FreeIdx tracking the slots in use; a
 * slot is live when its m_nIndex equals its own position, and 0 means no object. Init opens the
 * template tables, without which AddObject refuses. AddObject turns a map point into a region slot
 * and cell, fills a free slot from a template row, lets the caller's values override it and hands
 * the index to the region. The searches walk the used slots, and FreeObject undoes an addition on
 * the scene's and the table's side.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/WorldModules.h"
#include "core/modules/ISceneModule.h"
#include "engine/KFilePath.h"
#include "engine/KStrBase.h"
#include "engine/KTabFile.h"
#include "map/KRegionFile.h"
#include "map/KSubWorld.h"
#include "object/KObj.h"

KObjSet ObjSet;

namespace {

constexpr int kMaxBarrierSide = 255;  // cells; the template's barrier area

int Int(ITabFile* t, int row, int column, int def) {
    int v = def;
    // v starts as the default too, so the answer holds even if the read leaves it unwritten.
    t->GetInteger(row, column, def, &v);
    return v;
}

}  // namespace

int KObjSet::Init() {
    if (!m_FreeIdx.Init(MAX_OBJECT)) return 0;
    m_Template.Reset(g_OpenTabFile("\\settings\\obj\\ObjData.txt"));
    m_MoneyTemplate.Reset(g_OpenTabFile("\\settings\\obj\\MoneyObj.txt"));
    m_nShowNames = 1;
    return m_Template && m_MoneyTemplate ? 1 : 0;
}

int KObjSet::Release() {
    for (int i = m_FreeIdx.FindNext(0); i > 0;) {
        // The next index is taken before the free, because FreeObject takes i out of the list this
        // walk follows.
        const int next = m_FreeIdx.FindNext(i);
        FreeObject(i);
        i = next;
    }
    return 1;
}

void KObjSet::Reset() {
    // Has to come first: the walk in Release needs m_FreeIdx, which is let go below.
    Release();
    m_Template.Reset();
    m_MoneyTemplate.Reset();
    m_FreeIdx.Release();
    // A table not made yet is in its first state already.
    if (Object.IsMade())
        for (KObj& o : Object) o.Reset();
    m_nClientIdCounter = 1000;
    m_nShowNames = 0;
}

int KObjSet::TemplateCount() const { return m_Template ? m_Template->GetHeight() : 0; }

KObj* KObjSet::Get(int index) {
    if (index <= 0 || index >= MAX_OBJECT || Object[index].m_nIndex != index) return nullptr;
    return &Object[index];
}

void KObjSet::FreeObject(int index) {
    if (index <= 0 || index >= MAX_OBJECT) return;
    KObj& o = Object[index];
    // The picture goes while the slot still holds its index and scene node; after the Reset below
    // neither could be used.
    if (o.m_nIndex == index) g_Modules.scene->RemoveObject(3, index, &o.m_pSceneNode);
    o.Reset();
    ++o.m_uGeneration;
    m_FreeIdx.Free(index);
}

int KObjSet::FindById(int serverId) const {
    // Ids up to 999 match nothing, which also covers the 0 that AddFromRegion passes for objects
    // of the map files.
    if (serverId <= 999) return 0;
    for (int i = m_FreeIdx.FindNext(0); i > 0; i = m_FreeIdx.FindNext(i))
        if (Object[i].m_nID == serverId && Object[i].m_nIndex == i && !Object[i].Removing()) return i;
    return 0;
}

void KObjSet::ReadTemplate(KObj& o, int templateId) {
    ITabFile* t = m_Template.Get();
    // Row 1 is passed over: template 1 is row 2. The callers keep templateId below the height, so
    // with 50 rows the last template is 49, read from row 50.
    const int row = templateId + 1;
    t->GetString(row, 1, "", o.m_szName, sizeof o.m_szName);
    char text[128];
    t->GetString(row, 3, "MapObj", text, sizeof text);
    o.m_nKind = g_ObjKindOfText(text);
    t->GetString(row, 4, "", text, sizeof text);
    if (text[0]) {
        // A leading dot is dropped and the path lowered before the id is made, so ".\Script\A.lua"
        // and "\script\a.lua" give one id.
        char* script = text[0] == '.' ? text + 1 : text;
        g_StrLower(script);
        o.m_dwScriptID = g_FileName2Id(script);
    }
    t->GetString(row, 5, "", o.m_szImageName, sizeof o.m_szImageName);
    t->GetString(row, 6, "", o.m_szSoundName, sizeof o.m_szSoundName);
    o.m_nLifeTime = Int(t, row, 7, 0);
    o.m_nLayer = Int(t, row, 8, 1);
    o.m_nNameHeight = Int(t, row, 9, 0);

    const int frames = Int(t, row, 10, 1), start = Int(t, row, 11, 0), dirs = Int(t, row, 12, 1);
    const int dirIndex = Int(t, row, 13, 0), interval = Int(t, row, 14, 0);
    KFrameAnim& a = o.m_cImage;
    a.Set(o.m_szImageName, frames, dirs, interval, 0);
    a.SetFrame(start);
    a.SetExtra(Int(t, row, 15, 0), Int(t, row, 16, 0));
    a.SetOffset(Int(t, row, 17, 0), Int(t, row, 18, 0));

    char second[80];
    t->GetString(row, 19, o.m_szImageName, second, sizeof second);
    KFrameAnim& b = o.m_cImageDrop;
    // Each column left out takes the first picture's value: with 8 frames in column 10 and nothing
    // in 20, this one has 8 too.
    b.Set(second, Int(t, row, 20, frames), Int(t, row, 22, dirs), Int(t, row, 24, interval), 0);
    b.SetFrame(Int(t, row, 21, start));
    b.SetDirIndex(Int(t, row, 23, dirIndex));
    b.SetExtra(Int(t, row, 25, a.m_nExtraX), Int(t, row, 26, a.m_nExtraY));

    o.m_nHide = Int(t, row, 27, 0);
    o.m_nBarrierKind = Int(t, row, 28, 0);
    if (o.m_nBarrierKind > 0) {
        // The size is read for a positive barrier kind only, and held in range: 300 becomes 255,
        // -4 becomes 0.
        o.m_nWidth = std::clamp(Int(t, row, 29, 1), 0, kMaxBarrierSide);
        o.m_nHeight = std::clamp(Int(t, row, 30, 1), 0, kMaxBarrierSide);
    }
    o.SetDirByIndex(dirIndex);
}

int KObjSet::AddObject(int serverId, int templateId, int state, int dir, int x, int y, const KObjAddRecord& rec) {
    if (!m_Template || templateId <= 0 || templateId >= m_Template->GetHeight()) return -1;
    int slot, cx, cy, fx, fy;
    SubWorld[0].MapToRegion(x, y, &slot, &cx, &cy, &fx, &fy);
    KRegion* region = SubWorld[0].Region(slot);
    if (slot < 0 || !region) return -1;
    const int index = m_FreeIdx.FindFree();
    if (index <= 0) return -1;
    KObj& o = Object[index];
    // ReadTemplate leaves some fields alone, such as the script id when its column is empty, so
    // the last object's values must be gone first.
    o.Reset();
    o.m_nDataID = templateId;
    ReadTemplate(o, templateId);
    o.m_nSubWorldID = 0;
    o.m_nRegionIdx = slot;
    o.m_nMapX = cx;
    o.m_nMapY = cy;
    o.m_nOffX = fx;
    o.m_nOffY = fy;
    o.m_nIndex = index;
    o.m_dwRegionID = region->m_nRegionId;
    m_FreeIdx.Use(index);

    o.SetServerId(serverId);
    // These run after ReadTemplate so that they win over the template; a negative direction or
    // state keeps what it set.
    if (dir >= 0) o.SetDir(dir);
    if (state >= 0) o.SetState(state, rec.sound);
    o.m_nDropState = o.m_nKind == Obj_Kind_Item && rec.drop ? 1 : 0;
    o.m_dwNameColor = rec.nameColour;
    o.m_nValueA = rec.valueA;
    o.m_nValueB = rec.valueB;
    o.m_nValueC = rec.valueC;
    o.m_nAmount = rec.amount;
    if (rec.name[0]) std::snprintf(o.m_szName, sizeof o.m_szName, "%.*s", 31, rec.name);

    region->AddObject(index);
    if (o.m_nKind == Obj_Kind_Item || o.m_nKind == Obj_Kind_Money) {
        int point[2] = {x, y};
        SubWorld[0].Notify(kObjEventAdded, index, point);
    }
    return index;
}

void KObjSet::AddFromRegion(const map::KRegionObjRecord& rec) {
    // The id is compared unsigned before the cast to int, so a huge one cannot pass as a negative
    // number.
    if (!m_Template || rec.templateId == 0 || rec.templateId >= static_cast<uint32_t>(m_Template->GetHeight()))
        return;
    char text[128];
    m_Template->GetString(static_cast<int>(rec.templateId) + 1, 3, "MapObj", text, sizeof text);
    if (g_ObjIsClientKind(g_ObjKindOfText(text)) != 1) return;
    AddObject(0, static_cast<int>(rec.templateId), rec.state, rec.dir, rec.x, rec.y, KObjAddRecord{});
}

int KObjSet::SearchAtPoint(int screenX, int screenY, int limit) {
    int x0 = screenX, y0 = screenY, x1 = screenX, y1 = screenY;
    g_Modules.scene->ScreenToMap(&x0, &y0, 0);
    g_Modules.scene->ScreenToMap(&x1, &y1, 120);
    // The map y one screen row spans at height 0, to lay the pictures over
    // the map.
    int xr = screenX, yr = screenY + 1;
    g_Modules.scene->ScreenToMap(&xr, &yr, 0);
    const int unitsPerRow = yr > y0 ? yr - y0 : 2;
    // A point on an object's picture takes it before any other (of several
    // pictures the one whose ground point is nearest); else the nearest
    // object whose name band, from its ground point up, holds the point.
    int onPicture = 0, best = 0;
    // A hit on a picture has no limit of distance, while a hit on a name band must be closer than
    // the caller's limit.
    int64_t pictureDistance = INT64_MAX, bestDistance = limit;
    for (int i = m_FreeIdx.FindNext(0); i > 0; i = m_FreeIdx.FindNext(i)) {
        const KObj& o = Object[i];
        if (o.m_nIndex != i || o.m_nRegionIdx < 0 || o.Removing()) continue;
        switch (o.m_nKind) {
            case Obj_Kind_Box:
            case Obj_Kind_Item:
            case Obj_Kind_Money:
            case Obj_Kind_Door:
            case Obj_Kind_Prop: break;
            default: continue;
        }
        int ox, oy;
        o.GetMapPos(&ox, &oy);
        if (o.PictureContains(x0, y0, unitsPerRow)) {
            // The distance down the map is counted in screen rows: with 2 units a row, 10 across
            // and 30 down give 10 + 15 = 25.
            const int64_t distance = std::llabs(int64_t{x0} - ox) + std::llabs(int64_t{y0} - oy) / unitsPerRow;
            if (distance < pictureDistance) {
                pictureDistance = distance;
                onPicture = i;
            }
            continue;
        }
        // The band reaches 40 above the name height: an object at y 1000 with name height 60 takes
        // y0 from 900 to 1000.
        if (!(y0 <= oy && int64_t{oy} - o.m_nNameHeight - 40 <= y0)) continue;
        // Where the line between the two heights crosses the object's row;
        // both heights on one row leave the plain distance across.
        const int64_t across = y0 == y1 ? 0 : (int64_t{y0} - oy) * (int64_t{x0} - x1) / (int64_t{y0} - y1);
        const int64_t distance = std::llabs(across - ox + x0);
        // Strictly less, so with limit 40 a distance of 39 counts and 40 does not, and of equals
        // the first one met stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return onPicture ? onPicture : best;
}

int g_ObjFindAtPoint(int x, int y, int* index, int* kind) {
    const int found = ObjSet.SearchAtPoint(x, y, 40);
    // The index is written on a miss too, as 0, while the kind is left untouched.
    if (index) *index = found;
    if (found < 1) return 0;
    if (kind) *kind = Object[found].m_nKind;
    return 1;
}

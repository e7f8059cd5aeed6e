// Ground objects: things that lie or stand on the map without being
// characters (dropped items and money, corpses, chests, doors, traps,
// props, obstacles the server opens and closes, decorative and sound-making
// objects of the map files).  A fixed table of 256 records owned by the
// world manager KObjSet ("Obj"), index 0 never used.  Main thread.
#pragma once

#include <cstdint>

#include "core/IKManager.h"
#include "core/KLazyTable.h"
#include "engine/KHeld.h"
#include "engine/KIndexList.h"
#include "npc/Npc.h"
#include "represent/iRepresentShell.h"

class KCacheNode;
class KWavSound;
class KSceneNode;
namespace map {
struct KRegionObjRecord;
}

enum OBJ_KIND {
    Obj_Kind_MapObj = 0,
    Obj_Kind_Body,
    Obj_Kind_Box,
    Obj_Kind_Item,
    Obj_Kind_Money,
    Obj_Kind_LoopSound,
    Obj_Kind_RandSound,
    Obj_Kind_Light,
    Obj_Kind_Door,
    Obj_Kind_Trap,
    Obj_Kind_Prop,
    Obj_Kind_Obstacle,
    Obj_Kind_Num
};

constexpr int MAX_OBJECT = 256;
constexpr int kObjEventAdded = 24;  // sub-world event of a new item or money

// The kind of a template's kind text: its first four bytes against the
// table of four-byte names; 0 when none matches.
int g_ObjKindOfText(const char* text);
// 1 for the kinds the map files create, 0 for the server's, -1 otherwise.
int g_ObjIsClientKind(int kind);
// The cells an obstacle's barrier covers on one axis around its cell:
// offsets from -(side / 2) to side / 2 - 1 (side / 2 towards zero), so a
// side of 3 covers two cells and a side of 1 none.
inline void g_ObjBarrierSpan(int side, int* first, int* last) {
    *first = -(side / 2);
    *last = side / 2 - 1;
}
// The scene passes an object of a kind and state is drawn in.
uint32_t g_ObjPassMask(int kind, int state, int dropState);

// What the server's add message hands to KObjSet::AddObject.
struct KObjAddRecord {
    int32_t valueA = 0;
    int32_t amount = 0;
    int32_t valueB = 0, valueC = 0;
    uint32_t nameColour = 0;
    int drop = 0;
    int sound = 0;
    char name[32] = {};
};

class KObj {
public:
    void Reset();
    void Activate();
    // Leaves the scene and asks the sub-world to free the record; money
    // plays its sound when asked.
    void Remove(int withSound);
    void SetState(int state, int playSound);
    void SetDir(int dir);
    void SetDirByIndex(int index);
    void SetServerId(int id) { m_nID = id < 0 ? 0 : id; }
    void GetMapPos(int* x, int* y) const;
    void Draw(int x, int y);
    void DrawHighlight();
    // Its label (money and items), noted for the end of the names pass,
    // where it is placed with the characters' names (g_DrawOverheads).
    void DrawName(int x, int y);
    // The name text DrawName shows.
    void NameText(char* out, int size) const;
    // Whether a map point (at height 0) lies on the picture Draw shows: the
    // current frame's rectangle placed as the presentation places it.
    // `unitsPerRow` is the map y one screen row spans.  False without a
    // presentation shell or for an object that is not drawn.
    bool PictureContains(int x, int y, int unitsPerRow) const;
    void PlaySoundOnce();
    bool InUse() const { return m_nIndex > 0; }
    bool Removing() const { return m_bRemoving; }
    // An object of the server (its id above 999), which only the server's
    // removal takes away.
    bool ServerOwned() const;

    int m_nID = -1;
    int m_nDataID = 0;
    int m_nKind = 0;
    int m_nIndex = 0;
    uint32_t m_dwRegionID = 0xFFFFFFFFu;
    int m_nSubWorldID = 0;
    int m_nRegionIdx = -1;
    int m_nMapX = 0, m_nMapY = 0;      // cell in the region
    int m_nOffX = 0, m_nOffY = 0;      // fine offset in the cell
    int m_nDir = 0;
    int m_nWidth = 0, m_nHeight = 0;   // barrier area in cells
    int m_nState = 0;
    int m_nLifeTime = 0;
    int m_nBornTime = 0;               // saved life
    int m_nActionValues[8] = {};
    char m_szName[32] = {};
    uint32_t m_dwScriptID = 0;
    uint32_t m_dwNameColor = 0;
    int m_nValueA = 0, m_nValueB = 0, m_nValueC = 0;
    int m_nAmount = 0;
    char m_szImageName[80] = {};
    char m_szSoundName[80] = {};
    KFrameAnim m_cImage;
    KFrameAnim m_cImageDrop;
    int m_nDropState = 0;
    KDrawImage m_Draw{};
    KSceneNode* m_pSceneNode = nullptr;
    int m_nLayer = 1;
    int m_nNameHeight = 0;
    int m_nBarrierKind = 0;
    KCacheNode* m_pSoundNode = nullptr;
    KWavSound* m_pWave = nullptr;
    int m_nHide = 0;
    uint32_t m_uGeneration = 0;

private:
    friend class KObjSet;
    bool m_bRemoving = false;
    void ActivateKind();
    void SetBarrier(bool on);
    bool SoundPlace(int* pan, int* volume) const;
    KWavSound* Sound();
    void DrawRecord(int x, int y);
    // The animation Draw shows and its drawing point around (x, y).
    const KFrameAnim& DrawnAnim(int* x, int* y) const;
    // The rectangle of the picture drawn at map point (*x, *y), left, top,
    // right and bottom in pixels from where it is drawn (*x, *y moved
    // there); false as for PictureContains.
    bool PictureAround(int* x, int* y, int64_t* rect) const;
};

// The ground objects, made when first used: making 256 records with their
// animations before main would cost every start-up.
extern KLazyTable<KObj, MAX_OBJECT> Object;

class KObjSet final : public IKManager {
public:
    const char* GetName() override { return "Obj"; }
    int Init() override;
    int Release() override;

    int AddObject(int serverId, int templateId, int state, int dir, int x, int y, const KObjAddRecord& rec);
    // The object in use with a server id; 0 for ids of 999 or less or when
    // none.  One being removed is gone already: the server may give its id
    // to a new object before the removal is handled (the same batch), and
    // everything said of that id after is said of the new one.
    int FindById(int serverId) const;
    void FreeObject(int index);
    // The client-side objects of a region file's records.
    void AddFromRegion(const map::KRegionObjRecord& rec);
    int GetShowNames() const { return m_nShowNames; }
    void ToggleShowNames(int) { m_nShowNames = m_nShowNames ? 0 : 1; }
    // The object under a screen point: 0 when none is nearer than the limit.
    int SearchAtPoint(int screenX, int screenY, int limit);
    // The object in use at an index, or null.
    KObj* Get(int index);
    int TemplateCount() const;
    // Back to the state before Init (world reset).
    void Reset();
    // The used list, first index first (0 ends).
    int NextUsed(int index) const { return m_FreeIdx.FindNext(index); }

private:
    void ReadTemplate(KObj& obj, int templateId);

    KHeldTab m_Template;
    KHeldTab m_MoneyTemplate;
    int m_nClientIdCounter = 1000;
    int m_nShowNames = 0;
    KIndexList m_FreeIdx;
};

extern KObjSet ObjSet;

// The ground object under a screen point, 40 units around it.  Writes the
// index (0 none); 1 and the object's kind when one was found.
int g_ObjFindAtPoint(int x, int y, int* index, int* kind);

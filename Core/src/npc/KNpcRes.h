// The drawing part of one character: turns its resource type, body parts,
// action and direction into sprite animations and draws them (shadow, body
// parts, state effects, afterimages, special animation, sign, menu-state
// sprite and speech bubble) through the presentation shell; places the
// character in the scene and plays the sound of each action.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "npc/KFrameAnim.h"
#include "represent/iRepresentShell.h"

class KNpc;
class KSceneNode;
class KNpcResNode;
class KNpcResList;
struct KStateEffect;

constexpr int NPC_RES_LAYERS = 2;
constexpr int NPC_RES_PARTS = 5;
constexpr int NPC_RES_SLOTS = 15;
constexpr int NPC_RES_ANIMS = NPC_RES_LAYERS * NPC_RES_SLOTS + 1;  // + the shadow
constexpr int NPC_RES_SHADOW = NPC_RES_LAYERS * NPC_RES_SLOTS;
static_assert(NPC_RES_ANIMS <= 32, "one bit per animation in KNpcRes::m_uValidAnims");
constexpr int NPC_AFTERIMAGE_SLOTS = 7;

// Scene object kinds and flags of a character and its afterimage slots.
constexpr int NPC_SCENE_KIND = 6;
constexpr int NPC_SCENE_FLAGS = 14;
// Added for another player or a pet: counted against the limit of characters
// the scene shows (the scene's kSceneCountedCharacter).
constexpr int NPC_SCENE_COUNTED = 16;
constexpr int NPC_AFTERIMAGE_KIND = 8;
constexpr int NPC_AFTERIMAGE_FLAGS = 2;

// What KNpcRes::Draw is given.
struct KNpcDrawArgs {
    int index = 0;        // the owner's index
    int dir64 = 0;        // drawn direction 0..63
    int x = 0, y = 0;     // map position
    int height = 0;
    int doingFrames = 0;  // the doing's length and frame
    int doingFrame = 0;
    int displayClass = 2;
    int headHeight = 0;
};

class KNpcRes {
public:
    explicit KNpcRes(KNpc* owner);
    KNpcRes(const KNpcRes&) = delete;
    KNpcRes& operator=(const KNpcRes&) = delete;

    int Init(const char* resType, KNpcResList& list);
    // Back to the state after construction (owner kept).
    void Reset();
    int ChangeType(const char* resType, int a, int b, int c, int d, int e);
    int SetPart(int layer, int part, int value, int colour, int force);
    int SetAction(int action);
    int SetRide(int flag);
    int ResolveAction(int force);
    void SetActionFlag(int flag);
    void UpdatePosition(int x, int y, int height, int isClient, int hidden);
    void RemoveFromScene(int withAfterimages);
    // Shows the state effects of the owner's effect ids (id -> priority).
    void SyncEffects(const std::map<int, int>& effects);
    int SetMenuStateAndText(int state, const char* text, int length);
    void SetMenuState(int state);
    void SetMenuStateFlag(int flag);
    int GetMenuState() const { return m_nMenuOverride ? m_nMenuOverride : m_nMenuState; }
    void SetSignStyle(int style, int hueIndex);
    void SetHeadText(const char* text);
    void PlaySpecial(const char* image, int a, int b, int x, int y);
    void MakeAfterimages(int x1, int y1, int z1, int x2, int y2, int z2);
    int GetDirection64(int index) const;
    void Draw(const KNpcDrawArgs& args);
    // Cache hints for a draw: the head of the record (what every draw
    // reads first), then the animations in use (reads m_uValidAnims).
    void PrefetchHead() const;
    void PrefetchAnims() const;
    // ...and for a tick: the handle of the character's scene node.
    void PrefetchPlace() const { __builtin_prefetch(&m_hScene); }
    void DrawSelection(int x, int y, int z);
    void DrawAfterimageSlot(int slot);
    void PlaySound(int x, int y);
    void StopSound();

    int GetKind() const { return m_nKind; }
    int GetAction() const { return m_nAction; }
    int GetActionIndex() const { return m_nActionIndex; }
    // The node's stature (the drawn height of the character).
    int GetHeight() const { return m_nStature; }
    const KNpcResNode* GetNode() const { return m_pNode; }
    const KFrameAnim& GetAnim(int i) const { return m_Anims[i]; }
    const int* GetDrawOrder() const { return m_DrawOrder; }
    // The special animation playing once (an instant effect), if any.
    const KFrameAnim& GetSpecial() const { return m_Special; }

    int m_nAlpha = 255;
    int m_nAdjustColor = -1;

private:
    struct EffectEntry {
        int id;
        int source;
        uint32_t start;
        const KStateEffect* effect;
        KImageHandle image;  // of the effect's image
    };

    void RebuildAnims();
    void SetPartSlots(int layer, int part);
    int EffectFrame(const EffectEntry& e, uint32_t now) const;
    // Fills out (and handles with each record's image handle).
    int CollectEffects(int posType, int layer, int x, int y, int z, KDrawImage* out, KImageHandle** handles, int room,
                       int* backs);
    // Bit i of m_uValidAnims: m_Anims[i].IsValid(); kept after every change
    // of the animations' files so that drawing skips the empty ones unread.
    void NoteValidAnims();
    // m_uExtras: which of the special animation, the menu-state sprite and
    // the head text there are, kept after every change of them so that a
    // draw reads none of them when they are absent (most characters).
    enum : uint32_t { EXTRA_SPECIAL = 1, EXTRA_MENU_SPRITE = 2, EXTRA_HEAD_TEXT = 4 };
    void NoteExtras();
    void FadeStep(int forced);
    void FillAfterimageSlot(int x, int y, int z);
    void RegisterAfterimageSlot(int x, int y, int z);
    void DrawSign(int x, int y, int head);
    // The menu-state sprite's record over the head at z (its height above
    // it); false when there is none or the shell does not know its image.
    bool FillMenuStateSprite(iRepresentShell* shell, int x, int y, int z, KDrawImage& out);

    // What every draw reads lies together at the start (then the
    // animations); the rest is read when the look changes or when it is
    // there (m_uExtras).
    KNpc* m_pOwner;
    KNpcResNode* m_pNode = nullptr;
    int m_nStature = 0;  // the node's, kept with the node
    int m_nAction = 0;
    int m_nActionIndex = 0;
    int m_nKind = 1;
    int m_nRiding = 0;
    int m_nActionFlag = 0;
    int m_nJitter = 0;
    uint32_t m_uValidAnims = 0;
    uint32_t m_uExtras = 0;
    int m_nMenuState = 0;
    int m_nMenuOverride = 0;
    // Afterimages.
    int m_nAfterActive = 0;
    int m_nAfterSlot = 0;
    int m_nAfterTick = 0;
    int m_nFadePeriod = 3;
    int m_DrawOrder[NPC_RES_SLOTS] = {};
    std::vector<EffectEntry> m_Effects;
    // Compared with the character's look at every tick.
    int m_Parts[NPC_RES_LAYERS][NPC_RES_PARTS][2] = {};
    KFrameAnim m_Anims[NPC_RES_ANIMS];
    KFrameAnim m_Special;
    KFrameAnim m_MenuSprite;
    // The height of m_MenuSprite's image once the shell has told it; asked
    // again whenever the sprite changes.
    bool m_bMenuHeightKnown = false;
    int m_nMenuHeight = 0;
    char m_szHeadText[512] = {};
    KSceneNode* m_hScene = nullptr;
    char m_szSound[80] = {};
    int m_SignWidth[3] = {};
    KFrameAnim m_Sign[3];
    KFrameAnim m_Bubble;
    KFrameAnim m_Selection;
    char m_szSignText[512] = {};
    KSceneNode* m_AfterHandle[NPC_AFTERIMAGE_SLOTS] = {};
    int m_AfterCount[NPC_AFTERIMAGE_SLOTS] = {};
    // The afterimages' records (36 KB) are made at the first afterimage and
    // kept until Reset: most characters never show one, and keeping them out
    // of line keeps each character's record small enough that the per-frame
    // walks over the character table stay within a few pages a character.
    struct AfterimageRecords {
        KDrawImage slot[NPC_AFTERIMAGE_SLOTS][NPC_RES_SLOTS * NPC_RES_LAYERS];
    };
    std::unique_ptr<AfterimageRecords> m_pAfter;
};

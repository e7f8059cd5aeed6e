// The characters (index 1..255) as the map, the dispatch and the shell see
// them.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class KRegionNode;
namespace map {
struct KRegionNpcRecord;
}

class INpcModule {
public:
    // The region list node of a character (null: none).
    virtual KRegionNode* Node(int /*npc*/) { return nullptr; }
    virtual void Activate(int /*npc*/) {}
    // Asks the memory for what Activate will read of the character (a hint:
    // nothing changes), so that a region's characters load together.
    virtual void PrefetchActivation(int /*npc*/) {}
    virtual void SetResSpecial(int /*npc*/, int /*flag*/) {}
    // Stores the character's region slot (-1 none) and packed region id.
    virtual void SetPlace(int /*npc*/, int /*slot*/, uint32_t /*regionId*/) {}
    virtual int RegionSlot(int /*npc*/) { return -1; }
    virtual bool Cell(int /*npc*/, int* /*cx*/, int* /*cy*/) { return false; }
    virtual void Remove(int /*npc*/) {}  // frees the index
    // Changes whenever the index is freed or handed out.
    virtual uint32_t Generation(int /*npc*/) { return 0; }
    // 0 monster, 1 player, 2 partner, 3 dialogue; -1 none.
    virtual int Kind(int /*npc*/) { return -1; }
    virtual void ReattachScene(int /*slot*/, uint32_t /*regionId*/) {}
    // The character created from a region file record (0 none).
    virtual int FindScene(uint32_t /*regionId*/, int /*record*/) { return 0; }
    // Creates a client-side character from a region file record (kind, stand
    // command and facing set); its index, 0 or less on failure.
    virtual int AddScene(const map::KRegionNpcRecord& /*record*/, int /*rx*/, int /*ry*/) { return 0; }
    virtual void ClearFrameFlags() {}
    virtual void RemoveOutdated() {}
    virtual void RemoveAll() {}
    // Map change: shift the cast times, end the cast, stand.
    virtual void OnMapChange(int /*npc*/, int /*clockDelta*/) {}
    // Forgets a requested character id (the server cancelled the request).
    virtual void RequestCancel(uint32_t /*npcId*/) {}
    // Builds the relation service (start of the skills' fight settings).
    virtual void InitRelations() {}
    // Whether npc b passes a skill's relation words {all, any, none} seen
    // from npc a; without relations every target passes.
    virtual int RelationCheck(int /*a*/, int /*b*/, int32_t /*all*/, int32_t /*any*/, int32_t /*none*/) { return 1; }
    // Whether npc b passes the short relation flags seen from npc a (2 self,
    // 4 allies, 8 enemies, 16 objects too, 32 players only, 64 hidden too,
    // 31 anyone); without relations every target passes.
    virtual int NpcRelation(int /*a*/, int /*b*/, int /*flags*/) { return 1; }
    // The relation code of a towards b: 2 self, 16 object, 8 enemy, 4 team,
    // 1 none.
    virtual int RelationCode(int /*a*/, int /*b*/) { return 1; }

    // Shell operations (core/CoreShellList.inc).
    virtual int SetNpcChatText(const KUiPlayerRef* /*npc*/, const char* /*text*/, int /*length*/) { return 0; }
    virtual int GetNpcRelation(int /*npcIndex*/, int /*relationFlags*/) { return 0; }
    virtual int GetNpcFieldById(uint32_t /*npcId*/) { return 0; }

protected:
    ~INpcModule() = default;
};

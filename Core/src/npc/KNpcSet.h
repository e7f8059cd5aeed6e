// The world manager of the character table g_Npc: hands out and takes back
// the 255 usable indexes, maps the server's NPC ids and player ids to
// indexes, remembers which unknown ids were asked of the server, removes the
// characters the server stopped synchronising, finds characters by name and
// under the mouse, and caches the NPC templates of "\settings\npc\npcs.txt".
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "core/IKManager.h"
#include "engine/KHeld.h"
#include "engine/KLinkArray.h"
#include "npc/KNpc.h"
#include "npc/KNpcTemplate.h"


// Display flags.
enum {
    NPC_SHOW_1 = 1,
    NPC_SHOW_NAMES = 2,
    NPC_SHOW_LIFEBARS = 4,
    NPC_SHOW_8 = 8,
};

// Ages in sub-world frames.
constexpr uint32_t NPC_SYNC_TIMEOUT = 1000;      // removed when older
constexpr uint32_t NPC_REQUEST_TIMEOUT = 100;    // a requested id is forgotten
constexpr uint32_t NPC_CULL_SYNC_FRAMES = 120;   // taken off the map when older
constexpr int NPC_REQUEST_SLOTS = 20;            // 1..19 usable

// A player in view as the user interface receives it (64 bytes).
#pragma pack(push, 1)
struct KNpcViewEntry {
    char name[32];
    uint32_t id;
    uint32_t playerId;
    int32_t level;
    int32_t resKind;  // the menu state shown over the player
    int32_t reserved;
    int32_t index;
    int32_t unused[2];
};
#pragma pack(pop)
static_assert(sizeof(KNpcViewEntry) == 64 && offsetof(KNpcViewEntry, index) == 52);

// A region file's NPC record, as the map hands it over.
struct KRegionNpcRecord {
    int32_t templateId;
    int32_t level;
    int32_t series;
    int32_t kind;
    int32_t camp;
    int32_t x, y;
    char name[32];
};

class KNpcSet final : public IKManager {
public:
    KNpcSet();
    ~KNpcSet();

    // --- manager slots
    const char* GetName() override { return "Npc"; }
    int Init() override;
    int Release() override;

    // --- indexes
    // Template and level: template id in the high, level in the low 16 bits.
    int AddNpc(int series, uint32_t templateAndLevel, int subWorld, int region, int cellX, int cellY, int fineX,
               int fineY, int kind);
    int AddNpcAtMapPos(int series, uint32_t templateAndLevel, int subWorld, int x, int y, int kind);
    int AddRegionNpc(int subWorld, const KRegionNpcRecord& record);
    int AddSceneNpc(int templateId, int value1, int value2, int x, int y, int value3);
    void Remove(int index);
    void RemoveAll();
    void RemoveOutdatedNpcs();
    int GetNextNpcIndex(int index) const;
    KNpc* GetNpc(int index) const { return g_GetNpc(index); }
    int GetUsedCount() const { return m_Used.GetCount(); }
    bool IsUsed(int index) const { return g_IsNpcIndex(index) && m_Used.IsLinked(index); }

    // --- ids
    int SetNpcId(int index, uint32_t id);
    int SetPlayerId(int index, uint32_t playerId);
    int SearchID(uint32_t id) const;
    int SearchPlayerID(uint32_t playerId) const;
    void AddRequestedNpcId(uint32_t id);
    int IsNpcIdRequested(uint32_t id) const;
    void RemoveRequestedNpcId(uint32_t id);

    // --- searches
    int SearchName(const char* name) const;
    int SearchPlayerName(const char* name) const;
    int SearchPlayerByNameId(uint32_t nameId) const;
    int SearchLivingByKey(int key) const;
    int SearchSceneNpc(int key1, int key2) const;
    // The character under a screen point; relation tests are made by the
    // given test (null: every character passes, none is an enemy).
    using RelationTest = int (*)(int client, int other, int flags);
    int SearchNpcAtPoint(int x, int y, int relationFlags, int strict, int selfOnly,
                         RelationTest relation = nullptr) const;
    void MoveToRegion(int region);

    // --- players in view (kind 1, on the map, not the client character)
    // Those showing menu state 1 or 2 (with campOnly: of a camp other than
    // 0), sent as notification 10 with their count.
    void SendPlayerList(int campOnly);
    // Fill up to count entries; with count 0 (or no entries) give how many
    // there are.  The Ex form skips the client's team members.
    int GetPlayersInView(KNpcViewEntry* entries, int count) const;
    int GetPlayersInViewEx(KNpcViewEntry* entries, int count) const;

    // --- templates
    KNpcTemplate* GetTemplate(int id, int series, int level);
    int GetTemplateRecord(int id, void* buffer, int length);
    int GetTemplateIdByName(const char* name) const;
    const char* GetResName(int templateId, int series);
    int GetLookSetKey(int key) const;

    // --- display flags
    void SetShowFlag(int flag, int on) { m_nShowFlags = on ? (m_nShowFlags | flag) : (m_nShowFlags & ~flag); }
    bool IsShowNames() const { return (m_nShowFlags & NPC_SHOW_NAMES) != 0; }
    bool IsShowLifeBars() const { return (m_nShowFlags & NPC_SHOW_LIFEBARS) != 0; }
    bool IsShowFlag1() const { return (m_nShowFlags & NPC_SHOW_1) != 0; }
    bool IsShowFlag8() const { return (m_nShowFlags & NPC_SHOW_8) != 0; }

    // --- instant special effects and game sounds
    int GetInstantSpecial(int id, char* buffer, int length, int* value1, int* value2);
    int PlaySound(int id);

    int m_PartnerCounters[2] = {};

private:
    void LoadSpecialAndSounds();
    void TakeOffMap(int index);

    KLinkArray m_Free;
    KLinkArray m_Used;
    std::map<uint32_t, int> m_IdMap;
    std::map<uint32_t, int> m_PlayerIdMap;
    KLinkArray m_ReqFree;
    KLinkArray m_ReqUsed;
    struct Request {
        uint32_t id = 0;
        uint32_t frame = 0;
    } m_Requests[NPC_REQUEST_SLOTS];
    std::map<int, int> m_LookSet;
    int m_nShowFlags = 7;
    KHeldTab m_Table;  // the character template table, open from Init to Release
    std::unique_ptr<int32_t[]> m_RowOf;  // 65536 row numbers by template id
    std::map<uint32_t, std::unique_ptr<KNpcTemplate>> m_Templates;
    struct Special {
        char path[80] = {};
        int32_t v1 = 0, v2 = 0;
    } m_Specials[20];
    char m_Sounds[30][80] = {};
    bool m_bExtraLoaded = false;
    char m_szResName[80] = {};
};

extern KNpcSet NpcSet;

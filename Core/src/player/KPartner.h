// The player's partners: the static partner settings, the pool of partner
// records, and the partner control that keeps the client player's partners in
// three slots, sends the partner requests (client packet 0x88) and applies
// the server's partner messages (0xA6).  Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "skill/KMagicAttrib.h"
#include "world/KSubject.h"

class KNpc;
class KPlayer;
struct KUiObjectDesc;
namespace plat {
class ByteReader;
}

// One guard of a pet function (a section of pet.ini).
struct KPetFunctionLimit {
    int needHealth = 0;
    uint16_t needSpirit = 0;
    int healthSub = 0;
    int param = 0;
};

class KPartnerSetting {
public:
    struct KRow {
        int npcIndex = 0, sex = 0, baseSkill = 0, physicalDamage = 0, aiMode = 0;
        char name[32] = {};
        int centerX = 0, centerY = 0;
        char animateImage[80] = {};
        char headImage[80] = {};
        char iconImage[80] = {};
        char desc[256] = {};
    };
    static constexpr int LIMIT_COUNT = 8;  // limits 1..8

    // The partner table, pet.ini, the name types and the pet chat file; 1
    // only when all four load.
    int LoadAll();
    int LoadPartnerTable();
    int LoadPetIni();
    int LoadNameTypes();
    void Clear();

    const KRow* Find(int settingId) const;
    // -1 for an unknown id.
    int GetNpcIndex(int settingId) const;
    // Limit 1..8, null otherwise.
    const KPetFunctionLimit* Limit(int number) const;
    // The text of name type 1.., null when unknown.
    const char* NameType(int type) const;
    int HideUiNeedHealth() const { return m_nHideUiNeedHealth; }
    // A random chat line and the hungry line ("" when none).
    const std::string& HealthLessLine() const { return m_HealthLess; }
    const std::vector<std::string>& ChatLines() const { return m_ChatLines; }

private:
    std::map<int, KRow> m_Rows;
    KPetFunctionLimit m_Limits[LIMIT_COUNT];
    int m_nHideUiNeedHealth = 0;
    std::vector<std::string> m_NameTypes;  // name type 1 at index 0
    std::string m_HealthLess;
    std::vector<std::string> m_ChatLines;
};

KPartnerSetting& g_PartnerSetting();

enum KPartnerValue {
    pv_kind = 0,
    pv_setting = 1,
    pv_series = 3,
    pv_level = 4,
    pv_feature = 5,
    pv_health = 6,
    pv_spirit = 7,
    pv_protect_left = 11,
    pv_protect_total = 12,
    pv_value13 = 13,
    pv_slot = 10000,
};

enum KPartnerKind { partner_summon = 1, partner_pet = 2 };

class KPartner {
public:
    static constexpr int MAX_HEALTH = 360000, MAX_SPIRIT = 300;
    // A pet weaker than this can be neither called out nor fed.
    static constexpr int CALL_OUT_HEALTH = 3600;

    int GetValue(int type) const;
    // 0 for an unknown type; health and spirit are capped.
    int SetValue(int type, int value);
    void SetName(const char* name);
    // A skill summon is called by its setting's name; a pet without a name
    // of its own takes its owner's.
    void TakeDefaultName();
    const char* GetName() const { return m_szName; }
    // Calls the partner out (1) or withdraws it (0); 0 when refused.
    int SetOut(int out, int withEffect);
    // Stores the partner's values; 0 without an owner or a setting.
    int Update(int settingId, int series, int level, int feature, int kind, uint32_t npcId);
    int SetLevel(int level);
    void Clear();

    // --- the partner's character (KPartnerNpc.cpp)
    // Its character, or null.
    KNpc* Npc() const;
    // Makes the character beside the owner (given the server's id when it
    // is not 0); null when it cannot be made.
    KNpc* CreateNpc(uint32_t npcId);
    int SetupNpc();
    void ApplyOwnerCamp();
    // Shows the partner's appearance (the feature: the template whose look
    // the character takes) unless the character shows it already.
    void ApplyFeature();
    // The character again from its template, at the partner's level.
    void Reload();
    // After a withdrawal or a death: set up again, full life.
    void Refresh();
    // The partner's character died: it is withdrawn.
    void OnNpcDead();
    // Once in a while for an out pet: feeding and its chat lines.
    void AutoFeed();
    // Runs beside the owner when it stands elsewhere.
    void FollowOwner();
    // 1 when the character of `npc` is worth attacking.
    int CheckTarget(int npc);
    // The setting's icon at a screen point.
    void DrawIcon(int x, int y) const;
    // The character's title from the name type ("" for type 0).
    void ApplyNameType(int type, int value);
    // Takes the character off the world.
    void RemoveNpc();
    // A summon's share of its owner: halves of the owner's attributes
    // (setting 14 only), the owner's skill states, the damage bonuses.
    void ApplyOwnerAttributes();
    void CopyOwnerStates();
    void ApplyOwnerEquipment();
    // The character was loaded from its template: it holds no share.
    void ForgetOwnerShares();

    int m_nKind = 0;
    char m_szName[32] = {};
    int m_nSettingId = 0, m_nSeries = 0, m_nLevel = 0, m_nFeature = 0;
    int m_nNameType = 0, m_nNameTypeValue = 0;
    int m_nSlot = -1;
    KPlayer* m_pOwner = nullptr;
    int m_nHealth = 0, m_nSpirit = 0;
    int m_nProtectLeft = 0, m_nProtectTotal = 0, m_nValue13 = 0;
    int m_nNeedsRefresh = 1;
    uint32_t m_dwNpcId = 0;
    int m_nOut = 0;
    int m_nNpcIndex = 0;
    int m_nDamageBonusLow = 0, m_nDamageBonusHigh = 0;
    // The owner's shares the character holds since it was loaded: the
    // strength, dexterity and vitality halves and the two damage bonuses.
    int m_AppliedHalves[3] = {};
    int m_AppliedDamage[2] = {};
    // The owner's worn-item attributes the character holds (taken off
    // before the owner's equipment is applied again).
    std::vector<KMagicAttrib> m_EquipShare;
    int m_nFollowDistance = 600;
    int64_t m_nFollowDistance2 = 360000;
    uint32_t m_uLastTalkFrame = 0;
    int m_nTalkedOnce = 0;
    // Targets given up lately, and the one being watched.
    struct TargetMemory {
        struct Entry {
            int npc = 0;
            uint32_t frame = 0;
        } given[4];
        int next = 0;
        int current = 0;
        int life = 0;
        int counter = 0;
    } m_Targets;
};

class KPartnerPool {
public:
    static constexpr int SIZE = 6;  // index 0 is never handed out
    KPartnerPool() { Reset(); }
    // Null when no record is free.
    KPartner* Alloc(int settingId, int series, int level, int feature, int health, int spirit, int kind,
                    int nameType, int nameTypeValue);
    void Release(KPartner* partner);
    void Reset();
    int FreeCount() const { return static_cast<int>(m_Free.size()); }

private:
    KPartner m_Records[SIZE];
    std::vector<int> m_Free;  // in the order they are handed out
};

KPartnerPool& g_PartnerPool();

class KPlayerPartnerCtrl : public KObserver {
public:
    static constexpr int SLOT_COUNT = 3;  // 0: the skill summon; 1, 2: pets
    // The pet-function switches by their notification sub-code 7..15.
    enum KSwitch {
        sw_auto_feed = 0,
        sw_auto_skill,
        sw_chat,
        sw_pick_up,
        sw_clean_up,
        sw_repair,
        sw_training,
        sw_look_life,
        sw_protect,
        sw_count,
    };

    void SetOwner(KPlayer* owner) { m_pOwner = owner; }
    KPartner* GetPartner(int slot) const;
    KPartner* GetCurrentPartner() const;
    int CurrentSlot() const { return m_nCurrentSlot; }
    int CalledOut() const { return m_nCalledOut; }
    int SummonOut() const { return m_nSummonOut; }
    int Switch(int which) const { return which >= 0 && which < sw_count ? m_Switches[which] : 0; }
    int TargetLock() const { return m_nTargetLock; }
    // The summoning skill the player cast last (written by the casting code).
    int SummonSkill() const { return m_nSummonSkill; }
    void SetSummonSkill(int skillId) { m_nSummonSkill = skillId; }
    // The auto-play repair flag the repair switch is copied into.
    int RepairFlag() const { return m_nRepairFlag; }

    // Requests (client packet 0x88); none changes anything here.
    void RequestPartnerList();
    void RequestSummon(int value);
    void FeedItem(int item);
    // Sub-command 26..34 and 36.
    void RequestToggle(int subCommand, int value);
    void RequestPickUpTarget(uint32_t objectId);
    // The world core's partner operation by sub-id: 1 when it was one.
    int Operation(int subId, int value);
    int FeedObject(const KUiObjectDesc* object);

    // The server's partner message (0xA6), whole.
    void OnSyncPacket(plat::ByteReader& msg);

    int AddPartner(int slot, int settingId, int series, int level, int feature, int health, int spirit, int kind,
                   int nameType, int nameTypeValue, uint32_t npcId);
    int SelectSlot(int slot);
    int CallOutCurrent(int out, int withEffect);
    int CallOutSummon(int out, int withEffect);
    int RemovePartner(int slot);
    void RemoveAll();
    void Reset();
    void OnFeedResult(int result);
    // While the current partner is out: new items (event 13) are dropped
    // again when the bag is too heavy or sold when not wanted, ground items
    // (event 24) are queued for the pet.
    void Notify(KSubject* subject, int event, int value, void* data) override;
    // The partner of a slot draws its icon.
    void DrawPartnerIcon(int slot, int x, int y) const;
    // The owner's camp, fight mode and hiding go to the partners' characters.
    void SyncOwner();

private:
    // The observer registrations follow the called-out state.
    void Observe(int on);
    void RestoreAura() const;
    bool LimitPasses(int number) const;
    int ApplySwitch(int which, int value);
    void SendShort(int subCommand, int value) const;
    void SendLong(int subCommand, uint32_t value) const;
    void ShowProtectLine() const;

    std::map<int, KPartner*> m_Partners;
    KPlayer* m_pOwner = nullptr;
    int m_nCurrentSlot = -1;
    int m_nCalledOut = 0;
    int m_Switches[sw_count] = {};
    int m_nSummonOut = 0;
    int m_nTargetLock = 0;
    int m_nRepairFlag = 0;
    int m_nSummonSkill = 0;
};

KPlayerPartnerCtrl& g_PartnerCtrl();

// One item the client knows, in the fixed pool of 4000 records (index 0
// means none): built from a property row and the server's generation values
// (KItemGen.cpp), described in tooltips and chat links (KItemText.cpp).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/CoreRecords.h"
#include "core/KLazyTable.h"
#include "item/KItemRows.h"
#include "item/KMASocketSet.h"
#include "skill/KMagicAttrib.h"

constexpr int MAX_ITEM_COUNT = 4000;

struct KItemReq {
    int32_t Type = 0;
    int32_t Value = 0;
};

// The icon as a draw record: sprite name, frame, alpha, cached image.
struct KItemImage {
    char Name[80] = {};
    int32_t Frame = 0;
    int32_t Alpha = 0;
    int32_t ImageId = 0;
    int32_t X = 0, Y = 0;
};

class IInlineCtrlData;

class KItem {
public:
    KItem();
    ~KItem() = default;
    KItem(const KItem&) = delete;
    // Copies every field, the sockets of the three sets but not their owner.
    KItem& operator=(const KItem& other);

    void Clear();
    int Reset() {
        Clear();
        return 1;
    }
    // Assignment, then no owner player; 0 for a null source.
    int CopyFrom(const KItem* other);

    // --- queries
    const KMagicAttrib* GetBaseAttrib(int i) const { return i >= 0 && i < 10 ? &m_BaseAttrib[i] : nullptr; }
    const KItemReq* GetReqAttrib(int i) const { return i >= 0 && i < 6 ? &m_ReqAttrib[i] : nullptr; }
    const KMASocket& RandomSocket(int i) const { return m_RandomSet.Raw(i >= 0 && i < 6 ? i : 0); }
    int GetMagicAttribType(int i) const { return RandomSocket(i).Type; }
    int GetMagicAttribValue(int i) const { return RandomSocket(i).Value[0]; }
    int GetMagicAttribValue2(int i) const { return RandomSocket(i).Value[1]; }
    int GetMagicAttribValue3(int i) const { return RandomSocket(i).Value[2]; }
    int GetMagicRoll(int i) const { return i >= 0 && i < 6 ? m_MagicRoll[i] : 0; }
    int GetFixedRoll(int i) const { return i >= 0 && i < 5 ? m_FixedRoll[i] : 0; }
    int GetGenParam(int i) const { return i >= 0 && i < 12 ? m_GenParam[i] : 0; }
    int GetExtParam(int i) const { return i >= 0 && i < 6 ? m_ExtParam[i] : 0; }
    bool IsEquipment() const { return g_IsEquipGenre(m_Genre); }
    int GetWeaponKind() const { return IsEquipment() ? m_Category : 0; }
    int IsDisabled() const { return IsEquipment() ? m_Disabled : 0; }
    int GetPrice() const { return m_Price < 0 ? 0 : m_Price; }
    // Per-item figures times the stack, worked out wide and kept within int:
    // a large stack of a dear item is worth the most an int holds, never a
    // wrapped (negative or small) figure.
    int GetTotalValue() const { return m_Price <= 0 ? 0 : StackProduct(m_Price); }
    int GetServicePrice() const { return GetTotalValue() < 500 ? 500 : GetTotalValue(); }
    int GetTotalWeight() const { return StackProduct(m_ItemWeight); }
    int GetTotalEquipPower() const { return StackProduct(m_EquipPower); }
    int GetMaxDurability() const;
    int NeedsRepair() const;
    int GetRepairCost(int itemPriceScale, int magicPriceScale) const;
    int IsStackable() const { return m_MaxStack >= 2 && m_ExpiryValue == 0; }
    int CanStackWith(const KItem& other) const;
    int IsTradeBlocked() const { return m_Bound || m_Locked; }
    static int IsBindTypeBound(int type) { return type == 1 || type == 3; }
    int GetIndex() const;
    int GetEnhanceLevel() const { return m_EnhanceInfo & 0x3F; }
    int GetStrengthenLevel() const { return (m_EnhanceInfo >> 6) & 3; }
    bool HasRandomAttribs() const;
    const char* GetRowName() const;
    int StackProduct(int32_t each) const {
        const int64_t v = int64_t{each} * m_StackCount;
        return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v));
    }

    // --- changes
    void SetDurability(int d);
    int SetStackCount(int n);
    int AddStack(int n);
    int SubStack(int n);
    int SetBound(int flag);
    void SetLock(int locked, int unlockTime);
    void SetEnhanceLevel(int n);
    void AddStrengthenLevel(int n);
    int SetUpgradeKind(int kind, int force);
    void ApplyUpgradeBonuses();
    int SetLevel(int level);
    int SetSeries(int s);
    int SetGenParam(int i, int v);
    int SetGenParams(const int32_t* params);
    int SetRandomAttribs(const int32_t (*records)[4], int i);
    int SetEnhanceAttribs(const int32_t (*records)[4], int i);
    int SetStrengthenAttribs(const int32_t (*records)[4], int i);
    int SetOwnerName(uint32_t id, const char* text, int length);
    void SetExtTip(const char* text);
    int SetNewMark(int flag);

    // --- building (KItemGen.cpp)
    void SetCommonFromRow(const KBASICPROP_ITEM* row);
    void InitEquipment(const KBASICPROP_EQUIPMENT* row, class KItemPropertyBank& bank);
    void InitOther(const KBASICPROP_ITEM* row, int stack, int cdType, int shortcut);
    void RollBaseAttribs(const KBASICPROP_EQUIPMENT* row, KItemPropertyBank& bank);
    void PrepareSockets();
    void SetIconImage(const char* name);
    int Finish();
    int RunCalcValueInfo();
    void RunSetDurability();

    // --- texts (KItemText.cpp)
    // Appends the tooltip; every piece is bounded by the text's capacity.
    void BuildTooltip(std::string& text, int withHeader, const char* header, int suiteByWearer) const;
    void AppendColoredName(std::string& text) const;
    void AppendSellPrice(std::string& text) const;
    static void GetReqText(const KItemReq& req, std::string& text);
    static int FormatTime(int kind, uint32_t value, std::string& text);
    // "<itemex=0,<41 values>,0>".
    void ToLinkText(std::string& text) const;
    void WriteLinkValues(std::string& text) const;
    // The 41 link values of slots 1..41.
    void GetLinkValues(int32_t values[42]) const;
    void WriteFields(IInlineCtrlData& record) const;
    int GetSpriteName(std::string& name, int female, int big) const;
    int GetPictureKind() const;
    int SelectIconImage(int female, int big);
    // Draws the icon at (x, y) (screen pixels) with its enhance level or
    // count.
    void Paint(int x, int y, const KItemPaintOptions* options);

    // --- fields
    KMagicAttrib m_BaseAttrib[10];
    KItemReq m_ReqAttrib[6];
    const KBASICPROP_ITEM* m_PropertyRow = nullptr;
    int32_t m_Genre = 0, m_DetailType = 0, m_ParticularType = 0, m_Level = 0;
    int32_t m_Series = -1;
    int32_t m_ObjID = 0;
    int32_t m_Width = 0, m_Height = 0;
    int32_t m_Price = 0, m_ItemValue = 0, m_ItemWeight = 0;
    int32_t m_BindType = 0, m_Valuable = 0;
    uint32_t m_ClassScriptId = 0;
    int32_t m_ExtParam[6] = {};
    const char* m_IconName = "";
    const char* m_IntroText = "";
    int32_t m_GenParam[12] = {};
    uint32_t m_RandomSeed = 0;
    int32_t m_Version = 1;
    int32_t m_Lucky = 0;
    KMASS_Random m_RandomSet;
    KMASS_Enhance m_EnhanceSet;
    KMASS_Strengthen m_StrengthenSet;
    uint8_t m_MagicRoll[6] = {};
    uint8_t m_FixedRoll[5] = {};
    uint8_t m_MaxRolled[10] = {};
    uint32_t m_NewMarkStamp = 0;
    uint32_t m_ServerId = 0;
    int32_t m_SuiteId = 0;
    int32_t m_StackCount = 1, m_MaxStack = 1;
    int32_t m_Durability = -1;
    int32_t m_UnlockTime = 0;
    int32_t m_EnhanceInfo = 0;
    int32_t m_UpgradeKind = 0;
    int32_t m_ResID = 0, m_ChangeColorScheme = 0;
    int32_t m_CDType = 0, m_Shortcut = 0;
    int32_t m_Bound = 0, m_Locked = 0, m_Disabled = 0;
    char m_Name[256] = {};
    char m_OwnerName[33] = {};
    uint32_t m_OwnerId = 0;
    int32_t m_OwnerPlayer = 0;
    int32_t m_ExpiryKind = 0;
    uint32_t m_ExpiryValue = 0;
    int32_t m_EquipPower = 0;
    uint32_t m_Color = 0;
    int32_t m_Category = 0;
    int32_t m_Reserved = 0;
    uint8_t m_NewMark = 0;
    int32_t m_ValidDays = 0;
    int32_t m_StallPrice = 0;
    char m_ExtTip[64] = {};
    KItemImage m_Image;
};

// Made when first used (core/KLazyTable.h).
extern KLazyTable<KItem, MAX_ITEM_COUNT> g_Item;

// Called when an item held by a player passes between broken and usable
// (the worn equipment re-checks; null: nobody listens).
using KItemDurabilityListener = void (*)(int playerIndex);
void g_SetItemDurabilityListener(KItemDurabilityListener listener);

// The item property tables of one item version and the bank that holds
// them: 29 tab-separated tables under "\settings\item\NNN\", each read into
// one zeroed block of row records and an ordered map from the row's key to
// its record; the random-attribute candidates and the suite indexes derived
// from them; and the bank's generation random state (item building is in
// KItemGen.cpp).  Main thread only; read-only once loaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "item/KItemRows.h"

class ITabFile;
class KItem;

class KBasicPropertyTable {
public:
    KBasicPropertyTable(const char* subPath);
    virtual ~KBasicPropertyTable() = default;
    KBasicPropertyTable(const KBasicPropertyTable&) = delete;
    KBasicPropertyTable& operator=(const KBasicPropertyTable&) = delete;

    // Reads "\settings\item\<version as 3 digits>\<sub-path>.txt"; 1 when
    // the file opened (also without data rows), 0 otherwise.
    virtual int Load(int version);
    // Reads every data row of an open table (after emptying this one).
    void LoadFrom(ITabFile* table);
    int RowCount() const { return m_RowCount; }
    const char* SubPath() const { return m_SubPath; }

protected:
    virtual void Allocate(int count) = 0;
    virtual void Empty() = 0;
    // Reads data row i (line i + 2) into record i and enters it into the map.
    virtual void ReadRow(int i, ITabFile* table) = 0;

private:
    int m_RowCount = 0;
    char m_SubPath[260] = {};
};

template <class KEY, class ROW>
class KBPT_BaseT : public KBasicPropertyTable {
public:
    using Key = KEY;
    using Row = ROW;
    explicit KBPT_BaseT(const char* subPath) : KBasicPropertyTable(subPath) {}
    ~KBPT_BaseT() override { m_Map.clear(); }

    const ROW* Find(const KEY& key) const {
        auto it = m_Map.find(key);
        return it == m_Map.end() ? nullptr : it->second;
    }
    const std::map<KEY, ROW*>& Rows() const { return m_Map; }
    const ROW* RowAt(int i) const { return i >= 0 && i < RowCount() ? &m_Block[i] : nullptr; }

protected:
    void Allocate(int count) override { m_Block = std::make_unique<ROW[]>(static_cast<size_t>(count)); }
    void Empty() override {
        m_Map.clear();
        m_Block.reset();
    }
    ROW& Record(int i) { return m_Block[i]; }
    // A later row of a key replaces the earlier one unless keepFirst.
    void Enter(const KEY& key, int i, bool keepFirst = false) {
        if (keepFirst)
            m_Map.emplace(key, &m_Block[i]);
        else
            m_Map[key] = &m_Block[i];
    }

private:
    std::unique_ptr<ROW[]> m_Block;
    std::map<KEY, ROW*> m_Map;
};

// What the six ExtParam fields of an item table are read from.
enum KExtParamSource { EXT_NONE, EXT_SCRIPT_ITEM, EXT_SKILL_ITEM };

class KBPT_Equipment : public KBPT_BaseT<KITEM_INDEX, KBASICPROP_EQUIPMENT> {
public:
    using KBPT_BaseT::KBPT_BaseT;

protected:
    void ReadRow(int i, ITabFile* table) override;
};
class KBPT_GoldEquip : public KBPT_BaseT<KITEM_INDEX, KBASICPROP_EQUIP_SUITE> {
public:
    KBPT_GoldEquip() : KBPT_BaseT("equip\\goldequip") {}

protected:
    void ReadRow(int i, ITabFile* table) override;
};
class KBPT_GreenEquip : public KBPT_BaseT<KITEM_INDEX, KBASICPROP_GREENSUITE> {
public:
    KBPT_GreenEquip() : KBPT_BaseT("equip\\greenequip") {}

protected:
    void ReadRow(int i, ITabFile* table) override;
};
class KBPT_Medicine : public KBPT_BaseT<KITEM_INDEX, KBASICPROP_MEDICINE> {
public:
    KBPT_Medicine() : KBPT_BaseT("other\\medicine") {}

protected:
    void ReadRow(int i, ITabFile* table) override;
};
class KBPT_Other : public KBPT_BaseT<KITEM_INDEX, KBASICPROP_OTHER> {
public:
    KBPT_Other(const char* subPath, KExtParamSource ext) : KBPT_BaseT(subPath), m_Ext(ext) {}

protected:
    void ReadRow(int i, ITabFile* table) override;

private:
    KExtParamSource m_Ext;
};
class KBPT_MagicAttrib : public KBPT_BaseT<KMAGIC_INDEX, KBASICPROP_MAGICATTRIB> {
public:
    KBPT_MagicAttrib() : KBPT_BaseT("magic\\magicattrib") {}

protected:
    void ReadRow(int i, ITabFile* table) override;
};
class KBPT_EnhanceAttrib : public KBPT_BaseT<KMAGIC_INDEX, KBASICPROP_ENHANCEATTRIB> {
public:
    KBPT_EnhanceAttrib() : KBPT_BaseT("magic\\enhance_attrib") {}

protected:
    void ReadRow(int i, ITabFile* table) override;
};
class KBPT_SuiteInfo : public KBPT_BaseT<int, KBASICPROP_SUITEINFO> {
public:
    using KBPT_BaseT::KBPT_BaseT;

protected:
    void ReadRow(int i, ITabFile* table) override;
};
class KBPT_EquipEffect : public KBPT_BaseT<int, KBASICPROP_EQUIPEFFECT> {
public:
    KBPT_EquipEffect() : KBPT_BaseT("equip\\effect") {}

protected:
    void ReadRow(int i, ITabFile* table) override;
};

// One gold or green suite: its information row and, per equipment part, the
// kinds of its pieces worn there.
struct KSuiteEntry {
    const KBASICPROP_SUITEINFO* Info = nullptr;
    int AttribCount = 0;
    std::map<int, std::vector<KITEM_INDEX>> Parts;
};

// The answers the generator script and the items' class scripts give to
// generation.  The default instance calls the world's scripts; tests put
// their own in its place (g_SetItemScripts).
class IItemScripts {
public:
    virtual ~IItemScripts() = default;
    // GetLevelRANum(level, version) -> two numbers; false when the script
    // or the call is missing.
    virtual bool GetLevelRANum(int level, int version, int* x, int* y);
    virtual bool CalcLuckyDecide(int lucky, int version, int* threshold);
    virtual bool GetRandMATLevel(int magicLevel, int version, int* x, int* y);
    // A class script's InitGenInfo: the numbers of its result table, by
    // entry 1..12 (entries that are not numbers are left alone); false
    // when the script or the call is missing.
    virtual bool InitGenInfo(uint32_t classScriptId, int itemIndex, int32_t params[12]);
    // CalcValueInfo(itemIndex): equipment power and colour name.
    virtual bool CalcValueInfo(uint32_t classScriptId, int itemIndex, int* power, uint32_t* color);
    // SetDurability(durability, max): colour name.
    virtual bool SetDurability(uint32_t classScriptId, int itemIndex, int durability, int max, uint32_t* color);
    // Whether the class script is loaded.
    virtual bool HasClassScript(uint32_t classScriptId);
};
IItemScripts& g_ItemScripts();
// Null restores the default.
void g_SetItemScripts(IItemScripts* scripts);

class KItemPropertyBank {
public:
    KItemPropertyBank();
    ~KItemPropertyBank() = default;
    KItemPropertyBank(const KItemPropertyBank&) = delete;
    KItemPropertyBank& operator=(const KItemPropertyBank&) = delete;

    int Load(int version);
    int LoadTables(int version);
    int GetVersion() const { return m_Version; }
    void SetVersion(int version) { m_Version = version; }
    // The 29 tables in loading order.
    const std::vector<KBasicPropertyTable*>& Tables() { return m_Tables; }

    const KBASICPROP_ITEM* FindRowExact(const KITEM_INDEX& key) const;
    const KBASICPROP_EQUIPMENT* FindEquipRow(const KITEM_INDEX& key) const;
    const KBASICPROP_MAGICATTRIB* FindMagicAttrib(int id, int level) const { return m_MagicAttrib.Find({id, level}); }
    const KBASICPROP_ENHANCEATTRIB* FindEnhance(int kind, int level) const { return m_Enhance.Find({kind, level}); }

    // Derived indexes (rebuilt by LoadTables; tests call them after filling
    // tables themselves).
    void BuildRandomLevelIndex();
    void BuildSuiteIndexes();
    const std::vector<KMAGIC_INDEX>* GetCandidates(int detail, int group, int level) const;
    const KSuiteEntry* FindGoldSuite(int id) const;
    const KSuiteEntry* FindGreenSuite(int id) const;

    // The generation random generator.
    void SetRandomState(uint32_t state) { m_RandomState = state; }
    uint32_t GetRandomState() const { return m_RandomState; }
    uint32_t Step() { return m_RandomState = m_RandomState * 3877u + 29573u; }
    int32_t Roll(int32_t lo, int32_t hi);

    // Builds an item from its kind, seed and generation values; 1 when built.
    int BuildItem(KItem* item, int genre, int detail, int particular, int level, int series, int enhanceByte,
                  int lucky, const int32_t* givenParams, uint32_t seed, const uint8_t* magicRolls);
    // Writes the item's GenParam (and, for random-attribute equipment, six
    // attribute records {type, value, value2, value3}); 0 on failure.
    int BuildGenParams(KItem* item, int enhance, int group, const int32_t* givenParams, int32_t records[6][4]);
    int PickRandomKeys(KItem* item, int group);
    int RollRandomValues(KItem* item, int group, int32_t records[6][4]);

    KBPT_Equipment m_General[kEquipDetailCount];
    KBPT_GoldEquip m_GoldEquip;
    KBPT_GreenEquip m_GreenEquip;
    KBPT_Medicine m_Medicine;
    KBPT_Other m_ScriptItem;
    KBPT_Other m_SkillItem;
    KBPT_Other m_TaskQuest;
    KBPT_Other m_Material;
    KBPT_MagicAttrib m_MagicAttrib;
    KBPT_EnhanceAttrib m_Enhance;
    KBPT_SuiteInfo m_GoldInfo;
    KBPT_SuiteInfo m_GreenInfo;
    KBPT_EquipEffect m_EquipEffect;

private:
    int BuildEquip(KItem* item, const KBASICPROP_EQUIPMENT* row, int level, int series, int enhance,
                   const int32_t* givenParams);
    int BuildOther(KItem* item, const KBASICPROP_ITEM* row, int level, int series, const int32_t* givenParams);
    void RollTimed(const KPropTimed* entries, int count, int32_t records[][4]);

    int m_Version = 0;
    std::vector<KBasicPropertyTable*> m_Tables;
    std::map<int, KSuiteEntry> m_GoldSuites;
    std::map<int, KSuiteEntry> m_GreenSuites;
    std::vector<KMAGIC_INDEX> m_Candidates[18][4][10];
    uint32_t m_RandomState = 42;
};

// The row of an item kind in a bank's tables: the row of level 0 of the kind
// first, then the row of the exact level.
const KBASICPROP_ITEM* g_FindPropertyRow(const KItemPropertyBank& tables, const KITEM_INDEX& key);

// The multiplier of parameter p (1..3) of a magic attribute row in group g.
inline int32_t g_MagicMultiplier(const KBASICPROP_MAGICATTRIB& row, int group, int p) {
    return row.Group[group].Multiplier[p - 1];
}
// Random-attribute equipment: genre 1..4 and detail type 1, 3, 6, 7, 8, 11
// or 16.
bool g_HasRandomAttribs(int genre, int detail);

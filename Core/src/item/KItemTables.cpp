#include "item/KItemTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KFilePath.h"
#include "engine/KHeld.h"
#include "engine/KTabFile.h"
#include "skill/KMagicAttrib.h"

namespace {

// The cells of one data row, read by column name.
struct KRowCells {
    ITabFile* table;
    int row;

    int32_t Int(const char* column, int32_t fallback = 0) const {
        int value = fallback;
        if (!table->GetInteger(row, column, fallback, &value, 1)) value = fallback;
        return value;
    }
    void Text(const char* column, char* out, unsigned size) const {
        out[0] = 0;
        if (!table->GetString(row, column, "", out, size, 1)) out[0] = 0;
        out[size - 1] = 0;
    }
    int32_t Magic(const char* column) const {
        char name[64];
        Text(column, name, sizeof name);
        return name[0] ? KMagicAttribTable::GetId(name) : 0;
    }
    int32_t IntF(const char* format, int k, int32_t fallback = 0) const {
        char column[64];
        std::snprintf(column, sizeof column, format, k);
        return Int(column, fallback);
    }
    int32_t MagicF(const char* format, int k) const {
        char column[64];
        std::snprintf(column, sizeof column, format, k);
        return Magic(column);
    }
};

void ReadItemPart(const KRowCells& c, KBASICPROP_ITEM& r) {
    c.Text("Name", r.Name, sizeof r.Name);
    c.Text("ClassName", r.ClassName, sizeof r.ClassName);
    r.Genre = c.Int("Genre");
    r.DetailType = c.Int("DetailType");
    r.ParticularType = c.Int("ParticularType");
    r.Level = c.Int("Level");
    r.Series = c.Int("Series", -1);
    r.ObjID = c.Int("ObjID");
    r.Width = static_cast<uint8_t>(c.Int("Width", 1));
    r.Height = static_cast<uint8_t>(c.Int("Height", 1));
    r.Price = c.Int("Price");
    r.ItemValue = c.Int("ItemValue");
    r.ItemWeight = c.Int("ItemWeight");
    r.BindType = static_cast<uint8_t>(c.Int("BindType"));
    r.Valuable = static_cast<uint8_t>(c.Int("Valuable"));
    c.Text("Icon", r.Icon, sizeof r.Icon);
    c.Text("Intro", r.Intro, sizeof r.Intro);
}

void ReadRange(const KRowCells& c, const char* typeColumn, const char* prefix, int k, KPropRange& r) {
    static const char* const kParts[6] = {"PA1Min", "PA1Max", "PA2Min", "PA2Max", "PA3Min", "PA3Max"};
    char column[64];
    std::snprintf(column, sizeof column, typeColumn, k);
    r.Type = c.Magic(column);
    for (int p = 0; p < 6; ++p) {
        std::snprintf(column, sizeof column, "%s%d%s", prefix, k, kParts[p]);
        r.PA[p] = c.Int(column);
    }
}

void ReadTimed(const KRowCells& c, const char* kind, int k, KPropTimed& r) {
    char column[64], prefix[16];
    std::snprintf(column, sizeof column, "%s%dTimes", kind, k);
    r.Times = c.Int(column);
    std::snprintf(prefix, sizeof prefix, "%sMA", kind);
    KPropRange range{};
    std::snprintf(column, sizeof column, "%sMA%%dName", kind);
    ReadRange(c, column, prefix, k, range);
    r.Type = range.Type;
    std::memcpy(r.PA, range.PA, sizeof r.PA);
}

void ReadEquipment(const KRowCells& c, KBASICPROP_EQUIPMENT& r) {
    ReadItemPart(c, r);
    for (int k = 1; k <= 10; ++k) ReadRange(c, "BasicProp%dType", "BasicProp", k, r.BasicProp[k - 1]);
    for (int k = 1; k <= 6; ++k) {
        r.ReqProp[k - 1].Type = c.IntF("ReqProp%dType", k);
        r.ReqProp[k - 1].Value = c.IntF("ReqProp%dValue", k);
    }
    for (int k = 1; k <= 6; ++k) ReadTimed(c, "Enh", k, r.Enh[k - 1]);
    for (int k = 1; k <= 2; ++k) ReadTimed(c, "Str", k, r.Str[k - 1]);
    r.ResID = c.Int("ResID");
    r.ChangeColorScheme = c.Int("ChangeColorScheme");
    r.Category = c.Int("Category");
}

void ReadOther(const KRowCells& c, KBASICPROP_OTHER& r) {
    ReadItemPart(c, r);
    r.Stack = c.Int("Stack", 1);
    r.ReqLevel = c.Int("ReqLevel");
    r.CDType = c.Int("CDType");
    r.CanBeOffer = static_cast<uint8_t>(c.Int("CanBeOffer"));
    r.Shortcut = static_cast<uint8_t>(c.Int("Shortcut"));
    c.Text("ForbidType", r.ForbidType, sizeof r.ForbidType);
}

KITEM_INDEX KeyOf(const KBASICPROP_ITEM& r) { return {r.Genre, r.DetailType, r.ParticularType, r.Level}; }

}  // namespace

// --- tables -------------------------------------------------------------------

KBasicPropertyTable::KBasicPropertyTable(const char* subPath) {
    std::snprintf(m_SubPath, sizeof m_SubPath, "%s", subPath ? subPath : "");
}

int KBasicPropertyTable::Load(int version) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "%s\\%03d", "\\settings\\item", version);
    char path[KFILE_PATH_MAX];
    const int length = std::snprintf(path, sizeof path, "%s\\%s.txt", folder, m_SubPath);
    if (length < 0 || length >= static_cast<int>(sizeof path)) return 0;  // cut, it would name another file
    KHeldTab table(g_OpenTabFile(path));
    if (!table) return 0;
    LoadFrom(table.Get());
    return 1;
}

void KBasicPropertyTable::LoadFrom(ITabFile* table) {
    Empty();
    m_RowCount = 0;
    if (!table) return;
    const int n = table->GetHeight() - 1;
    if (n <= 0) return;
    Allocate(n);
    m_RowCount = n;
    for (int i = 0; i < n; ++i) ReadRow(i, table);
}

void KBPT_Equipment::ReadRow(int i, ITabFile* table) {
    KBASICPROP_EQUIPMENT& r = Record(i);
    ReadEquipment({table, i + 2}, r);
    Enter(KeyOf(r), i);
}

void KBPT_GoldEquip::ReadRow(int i, ITabFile* table) {
    const KRowCells c{table, i + 2};
    KBASICPROP_EQUIP_SUITE& r = Record(i);
    ReadEquipment(c, r);
    for (int k = 1; k <= 6; ++k) {
        KPropRange& m = r.MagicAttr[k - 1];
        m.Type = c.MagicF("MagicName%d", k);
        static const char* const kParts[6] = {"Prop1Min", "Prop1Max", "Prop2Min", "Prop2Max", "Prop3Min", "Prop3Max"};
        for (int p = 0; p < 6; ++p) {
            char column[64];
            std::snprintf(column, sizeof column, "MA%d%s", k, kParts[p]);
            m.PA[p] = c.Int(column);
        }
    }
    r.SuiteID = c.Int("SuiteID");
    Enter(KeyOf(r), i);
}

void KBPT_GreenEquip::ReadRow(int i, ITabFile* table) {
    const KRowCells c{table, i + 2};
    KBASICPROP_GREENSUITE& r = Record(i);
    ReadEquipment(c, r);
    for (int k = 1; k <= 6; ++k) {
        r.Magic[k - 1].Type = c.MagicF("MagicName%d", k);
        r.Magic[k - 1].Level = c.IntF("MagicLevel%d", k);
    }
    r.SuiteID = c.Int("SuiteID");
    Enter(KeyOf(r), i);
}

void KBPT_Medicine::ReadRow(int i, ITabFile* table) {
    const KRowCells c{table, i + 2};
    KBASICPROP_MEDICINE& r = Record(i);
    ReadOther(c, r);
    for (int k = 1; k <= 3; ++k) {
        r.Effect[k - 1].Type = c.MagicF("MagicName%d", k);
        r.Effect[k - 1].Value = c.IntF("Value%d", k, -1);
        r.Effect[k - 1].Time = c.IntF("Time%d", k, -1);
    }
    Enter(KeyOf(r), i);
}

void KBPT_Other::ReadRow(int i, ITabFile* table) {
    const KRowCells c{table, i + 2};
    KBASICPROP_OTHER& r = Record(i);
    ReadOther(c, r);
    if (m_Ext == EXT_SCRIPT_ITEM) {
        for (int k = 1; k <= 6; ++k) r.ExtParam[k - 1] = c.IntF("ExtParam%d", k);
    } else if (m_Ext == EXT_SKILL_ITEM) {
        r.ExtParam[0] = c.Int("SkillID");
        r.ExtParam[1] = c.Int("SkillLevel", 1);
        r.ExtParam[2] = c.Int("CastType");
        r.ExtParam[3] = c.Int("IsBroadcasting");
    }
    Enter(KeyOf(r), i);
}

void KBPT_MagicAttrib::ReadRow(int i, ITabFile* table) {
    static const char* const kWeights[12] = {"MeleeWeapon", "RangeWeapon", "Armor", "Ring",  "Amulet", "Boots",
                                             "Belt",        "Helm",        "Cuff",  "Pendant", "Horse", "Mantle"};
    static const int kDetails[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16};
    static const char* const kSuffix[4] = {"", "", "2", "3"};
    static const char* const kMult[4] = {"War", "War", "Wiz", "Sum"};
    const KRowCells c{table, i + 2};
    KBASICPROP_MAGICATTRIB& r = Record(i);
    c.Text("Suffix", r.Suffix, sizeof r.Suffix);
    r.Level = c.Int("Level");
    r.IsDarkness = c.Int("IsDarkness");
    r.Series = c.Int("Series", -1);
    char column[64];
    for (int g = 0; g < 4; ++g) {
        for (int w = 0; w < 12; ++w) {
            std::snprintf(column, sizeof column, "%s%s", kWeights[w], kSuffix[g]);
            r.Group[g].Weight[kDetails[w] - 1] = c.Int(column);
        }
        for (int p = 1; p <= 3; ++p) {
            std::snprintf(column, sizeof column, "MA%d%s", p, kMult[g]);
            r.Group[g].Multiplier[p - 1] = c.Int(column, -1);
        }
    }
    r.ItemValue = c.Int("ItemValue");
    r.MagicId = c.Magic("MagicName");
    static const char* const kRange[6] = {"MA1Min", "MA1Max", "MA2Min", "MA2Max", "MA3Min", "MA3Max"};
    for (int p = 0; p < 6; ++p) r.MA[p] = c.Int(kRange[p], -1);
    Enter({r.MagicId, r.Level}, i);
}

void KBPT_EnhanceAttrib::ReadRow(int i, ITabFile* table) {
    const KRowCells c{table, i + 2};
    KBASICPROP_ENHANCEATTRIB& r = Record(i);
    r.MagicId = c.Magic("MagicName");
    for (int k = 1; k <= 16; ++k) r.EnhTimes[k - 1] = c.IntF("EnhTimes%d", k);
    c.Text("Desc", r.Desc, sizeof r.Desc);
    Enter({c.Int("EnhId"), c.Int("MagicNo")}, i);
}

void KBPT_SuiteInfo::ReadRow(int i, ITabFile* table) {
    static const char* const kParts[13] = {"Head",   "Body", "Belt",     "Weapon",  "Foot",  "Cuff", "Amulet",
                                           "Ring",   "Necklace", "Pendant", "Horse", "Mask", "Book"};
    const KRowCells c{table, i + 2};
    KBASICPROP_SUITEINFO& r = Record(i);
    r.SuiteID = c.Int("SuiteID");
    for (int k = 1; k <= 6; ++k) {
        auto& s = r.Suite[k - 1];
        s.Need = c.IntF("SuiteNum%d", k);
        s.Type = c.MagicF("SuiteMA%dName", k);
        s.PA1 = c.IntF("SuiteMA%dPA1", k);
        s.PA2 = c.IntF("SuiteMA%dPA2", k);
        s.PA3 = c.IntF("SuiteMA%dPA3", k);
    }
    r.SuiteCount = static_cast<uint8_t>(c.Int("SuiteCount"));
    r.EffectOnly = static_cast<uint8_t>(c.Int("EffectOnly"));
    r.EffectMale = static_cast<uint16_t>(c.Int("EffectMale"));
    r.EffectFemale = static_cast<uint16_t>(c.Int("EffectFemale"));
    c.Text("Name", r.Name, sizeof r.Name);
    for (int k = 0; k < 13; ++k) c.Text(kParts[k], r.PartText[k], sizeof r.PartText[k]);
    Enter(r.SuiteID, i);
}

void KBPT_EquipEffect::ReadRow(int i, ITabFile* table) {
    const KRowCells c{table, i + 2};
    KBASICPROP_EQUIPEFFECT& r = Record(i);
    r.Genre = c.Int("Genre");
    r.EquipMale3 = c.Int("EquipMale3");
    r.EquipFemale3 = c.Int("EquipFemale3");
    r.EquipMale5 = c.Int("EquipMale5");
    r.EquipFemale5 = c.Int("EquipFemale5");
    r.Weapon = c.Int("Weapon");
    Enter(r.Genre, i, true);
}

// --- bank ---------------------------------------------------------------------

KItemPropertyBank::KItemPropertyBank()
    : m_General{KBPT_Equipment("equip\\general\\meleeweapon"), KBPT_Equipment("equip\\general\\rangeweapon"),
                KBPT_Equipment("equip\\general\\armor"),       KBPT_Equipment("equip\\general\\ring"),
                KBPT_Equipment("equip\\general\\amulet"),      KBPT_Equipment("equip\\general\\boots"),
                KBPT_Equipment("equip\\general\\belt"),        KBPT_Equipment("equip\\general\\helm"),
                KBPT_Equipment("equip\\general\\cuff"),        KBPT_Equipment("equip\\general\\pendant"),
                KBPT_Equipment("equip\\general\\horse"),       KBPT_Equipment("equip\\general\\mask"),
                KBPT_Equipment("equip\\general\\book"),        KBPT_Equipment("equip\\general\\zhen"),
                KBPT_Equipment("equip\\general\\signet"),      KBPT_Equipment("equip\\general\\mantle"),
                KBPT_Equipment("equip\\general\\chop")},
      m_ScriptItem("other\\scriptitem", EXT_SCRIPT_ITEM),
      m_SkillItem("other\\skillitem", EXT_SKILL_ITEM),
      m_TaskQuest("other\\taskquest", EXT_NONE),
      m_Material("other\\material", EXT_NONE),
      m_GoldInfo("equip\\goldinfo"),
      m_GreenInfo("equip\\greeninfo") {
    for (KBPT_Equipment& t : m_General) m_Tables.push_back(&t);
    for (KBasicPropertyTable* t : std::initializer_list<KBasicPropertyTable*>{
             &m_GoldEquip, &m_GreenEquip, &m_Medicine, &m_ScriptItem, &m_SkillItem, &m_TaskQuest, &m_Material,
             &m_MagicAttrib, &m_Enhance, &m_GoldInfo, &m_GreenInfo, &m_EquipEffect})
        m_Tables.push_back(t);
}

int KItemPropertyBank::Load(int version) {
    m_Version = version;
    return LoadTables(version);
}

int KItemPropertyBank::LoadTables(int version) {
    for (KBasicPropertyTable* table : m_Tables)
        if (!table->Load(version)) return 0;
    BuildRandomLevelIndex();
    BuildSuiteIndexes();
    return 1;
}

const KBASICPROP_ITEM* KItemPropertyBank::FindRowExact(const KITEM_INDEX& key) const {
    switch (key.Genre) {
        case item_equip:
            return key.DetailType >= 1 && key.DetailType <= kEquipDetailCount ? m_General[key.DetailType - 1].Find(key)
                                                                              : nullptr;
        case item_equip_gold: return m_GoldEquip.Find(key);
        case item_equip_green: return m_GreenEquip.Find(key);
        case item_medicine: return m_Medicine.Find(key);
        case item_script: return m_ScriptItem.Find(key);
        case item_skill: return m_SkillItem.Find(key);
        case item_task: return m_TaskQuest.Find(key);
        case item_material: return m_Material.Find(key);
        default: return nullptr;
    }
}

const KBASICPROP_ITEM* g_FindPropertyRow(const KItemPropertyBank& tables, const KITEM_INDEX& key) {
    KITEM_INDEX any = key;
    any.Level = 0;
    if (const KBASICPROP_ITEM* row = tables.FindRowExact(any)) return row;
    return tables.FindRowExact(key);
}

const KBASICPROP_EQUIPMENT* KItemPropertyBank::FindEquipRow(const KITEM_INDEX& key) const {
    if (key.Genre != item_equip && key.Genre != item_equip_gold && key.Genre != item_equip_green) return nullptr;
    return static_cast<const KBASICPROP_EQUIPMENT*>(g_FindPropertyRow(*this, key));
}

void KItemPropertyBank::BuildRandomLevelIndex() {
    for (auto& detail : m_Candidates)
        for (auto& group : detail)
            for (auto& list : group) list.clear();
    for (const auto& [key, row] : m_MagicAttrib.Rows()) {
        for (int d = 1; d <= 18; ++d)
            for (int g = 0; g <= 3; ++g) {
                if (row->Group[g].Weight[d - 1] <= 0) continue;
                int lo = 0, hi = 0;
                if (!g_ItemScripts().GetRandMATLevel(row->Level, m_Version, &lo, &hi)) return;
                if (lo > hi) std::swap(lo, hi);
                lo = std::max(lo, 1);
                hi = std::min(hi, 10);
                for (int L = lo; L <= hi; ++L) m_Candidates[d - 1][g][L - 1].push_back(key);
            }
    }
}

const std::vector<KMAGIC_INDEX>* KItemPropertyBank::GetCandidates(int detail, int group, int level) const {
    if (detail < 1 || detail > 18 || group < 0 || group > 3 || level < 1 || level > 10) return nullptr;
    return &m_Candidates[detail - 1][group][level - 1];
}

namespace {
template <class EQUIP>
void BuildSuiteIndex(std::map<int, KSuiteEntry>& index, const EQUIP& equip, const KBPT_SuiteInfo& info) {
    index.clear();
    for (const auto& [key, row] : equip.Rows()) {
        const int part = g_GetEquipPart(row->DetailType);
        if (row->SuiteID <= 0 || part < 0) continue;
        KSuiteEntry& entry = index[row->SuiteID];
        entry.Info = info.Find(row->SuiteID);
        entry.Parts[part].push_back(key);
        entry.AttribCount = 6;
    }
}
}  // namespace

void KItemPropertyBank::BuildSuiteIndexes() {
    BuildSuiteIndex(m_GoldSuites, m_GoldEquip, m_GoldInfo);
    BuildSuiteIndex(m_GreenSuites, m_GreenEquip, m_GreenInfo);
}

const KSuiteEntry* KItemPropertyBank::FindGoldSuite(int id) const {
    auto it = m_GoldSuites.find(id);
    return it == m_GoldSuites.end() ? nullptr : &it->second;
}

const KSuiteEntry* KItemPropertyBank::FindGreenSuite(int id) const {
    auto it = m_GreenSuites.find(id);
    return it == m_GreenSuites.end() ? nullptr : &it->second;
}

int32_t KItemPropertyBank::Roll(int32_t lo, int32_t hi) {
    const uint32_t state = Step();
    if (static_cast<int64_t>(hi) - lo < 0) return lo;
    const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    if (span == 0) return static_cast<int32_t>(static_cast<uint32_t>(lo) + state);
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + state % span);
}

bool g_HasRandomAttribs(int genre, int detail) {
    if (!g_IsEquipGenre(genre)) return false;
    return detail == 1 || detail == 3 || detail == 6 || detail == 7 || detail == 8 || detail == 11 || detail == 16;
}

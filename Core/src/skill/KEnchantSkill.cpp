/*
 * Works out a fight skill's attributes from its plain ones and an enchant's additions, percentages
 * and replacements. The enchant owns items, and each item owns properties by attribute.
 * InitEnchant gathers these into one map for each kind of change, merges them with the plain
 * attributes into m_Final and sorts the results into lists. The getters read m_Final and fall back
 * to the plain skill, so they show an enchant only after InitEnchant has run.
 */
#include "skill/KEnchantSkill.h"

#include <cstdint>

#include "core/KScriptMgr.h"
#include "engine/KLuaScript.h"
#include "skill/KSkillNeighbours.h"

namespace {

KLuaScript* EnchantScript() {
    return g_ScriptMgr.m_dwEnchantScriptId ? g_ScriptMgr.GetScript(g_ScriptMgr.m_dwEnchantScriptId) : nullptr;
}

}  // namespace

// The call's result is not read here. Without the script the item simply starts with no
// properties.
KEnchantSkillItem::KEnchantSkillItem(int itemId, const char* name, int value) : m_nItemId(itemId) {
    if (KLuaScript* script = EnchantScript()) {
        KScriptSafeCall guard(script);
        script->CallTableFunction("SkillEnchant", "GetMagicList", 1, "dsd", itemId, name ? name : "", value);
    }
}

// Keeps a copy of its own; a second call for the same attribute replaces the first.
void KEnchantSkillItem::SetProperty(int attribId, const KEnchantProperty& property) {
    m_Properties[attribId] = std::make_unique<KEnchantProperty>(property);
}

// Only the name and the second number go to the script; the first is just stored.
KFightSkillEnchant::KFightSkillEnchant(int first, int second, const char* name)
    : m_nFirst(first), m_nSecond(second), m_Name(name ? name : "") {
    if (KLuaScript* script = EnchantScript()) {
        KScriptSafeCall guard(script);
        script->CallTableFunction("SkillEnchant", "GetSkillList", 1, "sd", m_Name.c_str(), m_nSecond);
    }
}

void KFightSkillEnchant::AddItem(int key, std::unique_ptr<KEnchantSkillItem> item) {
    // Null is turned away because InitEnchant uses the stored items without checking them. A
    // repeated key destroys the earlier item.
    if (item) m_Items[key] = std::move(item);
}

int KEnchantSkill::InitEnchant(int skillId, int level, const KFightSkillEnchant* enchant) {
    // A failure returns before the clearing, so results of an earlier call stay in place.
    if (!KFightSkill::Init(skillId, level)) return 0;
    // Without this a second call would add the enchant on top of the first.
    m_Add.clear();
    m_Percent.clear();
    m_Replace.clear();
    m_Final.clear();
    m_StateAttackList.clear();
    m_OtherList.clear();
    m_MissileList.clear();

    if (enchant) {
        for (const auto& item : enchant->GetItems()) {
            for (const auto& [id, property] : item.second->GetProperties()) {
                // Pair k changes value k of the attribute, and each pair has its own kind, so one
                // property may add to one value and replace another.
                for (int k = 0; k < 3; ++k) {
                    const int kind = property->pair[k].nKind;
                    const int value = property->pair[k].nValue;
                    KMagicAttribMap* map = kind == 1 ? &m_Add : kind == 2 ? &m_Percent : kind == 3 ? &m_Replace : nullptr;
                    if (!map) continue;
                    KMagicAttrib& record = (*map)[id];
                    record.nAttribType = id;
                    // Replacements don't add up: the last item visited wins. Additions and
                    // percentages do, so 10 and 15 give 25, summed in 64 bits and held within the
                    // int range.
                    if (kind == 3)
                        record.nValue[k] = value;
                    else
                        record.nValue[k] = g_SaturateInt(static_cast<int64_t>(record.nValue[k]) + value);
                }
            }
        }
    }

    for (const auto& [id, plain] : KFightSkill::GetAllAttribs()) {
        const KMagicAttrib combined = Combine(id, plain);
        // Combine answers type 0 when the enchant neither adds nor scales, and the plain record is
        // then kept.
        m_Final[id] = combined.nAttribType ? combined : plain;
    }
    // An addition may bring in an attribute that the plain skill lacks; a percentage alone can't,
    // having nothing to scale.
    for (const auto& [id, add] : m_Add)
        if (!m_Final.count(id)) m_Final[id] = add;
    // Done last so that a replacement overrides the sums above. A 0 means no replacement, so this
    // step can't set a value to 0.
    for (const auto& [id, replace] : m_Replace) {
        KMagicAttrib& record = m_Final[id];
        record.nAttribType = id;
        for (int k = 0; k < 3; ++k)
            if (replace.nValue[k] != 0) record.nValue[k] = replace.nValue[k];
    }

    for (const auto& [id, attrib] : m_Final) {
        if (g_IsMissileAttribId(id)) {
            m_MissileList.push_back(attrib);
        } else if (g_IsSkillAttribId(id) || g_IsDamageAttribId(id) || g_IsSupportAttribId(id)) {
            continue;  // read through the getters
        } else if (const int filed = g_StateAttackFiledId(id)) {
            // A copy is changed, so m_Final keeps the record under its own id for the getters.
            KMagicAttrib moved = attrib;
            moved.nAttribType = filed;
            m_StateAttackList.push_back(moved);
        } else {
            m_OtherList.push_back(attrib);
        }
    }
    return 1;
}

KMagicAttrib KEnchantSkill::Combine(int id, const KMagicAttrib& base) const {
    auto add = m_Add.find(id);
    auto percent = m_Percent.find(id);
    if (add == m_Add.end() && percent == m_Percent.end()) return KMagicAttrib{};
    KMagicAttrib result;
    result.nAttribType = id;
    for (int k = 0; k < 3; ++k) {
        const int64_t b = base.nValue[k];
        const int64_t a = add == m_Add.end() ? 0 : add->second.nValue[k];
        const int64_t p = percent == m_Percent.end() ? 0 : percent->second.nValue[k];
        // The percentage applies to the plain value only: 200 with 15 percent and 10 added gives
        // 240. The division drops fractions, so 10 percent of 7 adds nothing.
        result.nValue[k] = g_SaturateInt(b + b * p / 100 + a);
    }
    return result;
}

// Value k of the merged attribute, or the fallback when there is none.
int KEnchantSkill::First(int id, int k, int fallback) const {
    auto it = m_Final.find(id);
    return it == m_Final.end() ? fallback : it->second.nValue[k];
}

// The whole merged record, or the plain skill's damage attribute.
KMagicAttrib KEnchantSkill::Record(int id) const {
    auto it = m_Final.find(id);
    return it == m_Final.end() ? KFightSkill::GetDamageAttrib(id) : it->second;
}

int KEnchantSkill::GetChildSkillNum(int npc) const {
    auto it = m_Final.find(MA_SKILL_MISSLENUM_V);
    if (it == m_Final.end()) return KFightSkill::GetChildSkillNum(npc);
    int count = it->second.nValue[0];
    // Only a missile skill gets the neighbours' extra missiles on top of the merged count.
    if (IsMissileSkill()) count += g_SkillNeighbours().GetExtraMissiles(npc, m_nSkillId);
    return count;
}

int KEnchantSkill::GetCastTime(int riding) const {
    return riding ? First(MA_SKILL_MINTIMEPERCASTONHORSE_V, 0, KFightSkill::GetCastTime(riding))
                  : First(MA_SKILL_MINTIMEPERCAST_V, 0, KFightSkill::GetCastTime(riding));
}

int KEnchantSkill::GetMissileDamageRange() const {
    // This attribute comes first and holds the range in its third value; the other one holds it in
    // its first.
    auto range = m_Final.find(MA_MISSILE_RANGE);
    if (range != m_Final.end()) return range->second.nValue[2];
    return First(MA_MISSLE_DAMAGERANGE_V, 0, KFightSkill::GetMissileDamageRange());
}

KMagicAttrib KEnchantSkill::GetPoisonDamage() const {
    auto it = m_Final.find(MA_POISONDAMAGE_V);
    if (it == m_Final.end()) return KFightSkill::GetPoisonDamage();
    KMagicAttrib record = it->second;
    // The third value is worked out again from the merged first two, 5 and 12 giving 60, because
    // merging treats each value separately.
    record.nValue[2] = g_SaturateInt(static_cast<int64_t>(record.nValue[0]) * record.nValue[1]);
    return record;
}

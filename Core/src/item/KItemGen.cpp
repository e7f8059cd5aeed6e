// Building items: the kind's property row, the bank's random generator seeded
// with the item's seed, and the server's generation values give the same
// rolls as on the server.  The order of the generator's steps is fixed:
// 30 for the base attributes, then the random attributes' roll fill and
// second and third values, then 18 for the enhance and 6 for the strengthen
// entries; items other than equipment make none.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/KColors.h"
#include "engine/KFilePath.h"
#include "engine/KRandom.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KItemTables.h"

// Copies the fields that all genres share. The item also keeps a pointer to the row, so the row
// must stay in place as long as the item uses it.
void KItem::SetCommonFromRow(const KBASICPROP_ITEM* row) {
    m_PropertyRow = row;
    m_Genre = row->Genre;
    m_DetailType = row->DetailType;
    m_ParticularType = row->ParticularType;
    m_Level = row->Level;
    m_Series = row->Series;
    m_ObjID = row->ObjID;
    m_Width = row->Width;
    m_Height = row->Height;
    m_Price = row->Price;
    m_ItemValue = row->ItemValue;
    m_ItemWeight = row->ItemWeight;
    m_BindType = row->BindType;
    m_Valuable = row->Valuable;
    m_ClassScriptId = 0;
    // The class script's id comes from its path in lower case, so a ClassName of "Horse" gives
    // "\script\item\class\horse.lua". Only A to Z are changed, other bytes stay as they are. An
    // empty name leaves the id 0, which the other methods read as "no script".
    if (row->ClassName[0]) {
        char path[KFILE_PATH_MAX];
        std::snprintf(path, sizeof path, "\\script\\item\\class\\%s.lua", row->ClassName);
        for (char* p = path; *p; ++p)
            if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
        m_ClassScriptId = g_FileName2Id(path);
    }
    m_IconName = row->Icon;
    m_IntroText = row->Intro;
    std::memcpy(m_ExtParam, row->ExtParam, sizeof m_ExtParam);
}

// Takes 30 generator steps whatever the row holds: entries without a type and values replaced
// below are rolled too, so the rolls that follow keep their place in the sequence.
void KItem::RollBaseAttribs(const KBASICPROP_EQUIPMENT* row, KItemPropertyBank& bank) {
    for (int i = 0; i < 10; ++i) {
        const KPropRange& p = row->BasicProp[i];
        KMagicAttrib& a = m_BaseAttrib[i];
        a.nAttribType = p.Type;
        a.nValue[0] = bank.Roll(p.PA[0], p.PA[1]);
        a.nValue[1] = bank.Roll(p.PA[2], p.PA[3]);
        a.nValue[2] = bank.Roll(p.PA[4], p.PA[5]);
        // The last five attributes can have their first value fixed as a percentage of the range:
        // 10 to 50 with a fixed roll of 25 gives 10 + 40 * 25 / 100 = 20. A fixed roll of 0 keeps
        // the generator's value. The product is taken in 64 bits so that a wide range does not
        // overflow.
        if (i >= 5 && m_FixedRoll[i - 5] != 0)
            a.nValue[0] = g_SaturateInt(p.PA[0] + (int64_t{p.PA[1]} - p.PA[0]) * m_FixedRoll[i - 5] / 100);
        if (a.nValue[0] == p.PA[1]) m_MaxRolled[i] = 1;
        // The durability attribute's first value, after any fixed roll, becomes the item's
        // durability.
        if (p.Type == kDurabilityAttrib) SetDurability(a.nValue[0]);
    }
}

void KItem::PrepareSockets() {
    m_RandomSet.Prepare();
    m_EnhanceSet.Prepare();
    m_StrengthenSet.Prepare();
}

void KItem::SetIconImage(const char* name) {
    m_Image = KItemImage{};
    m_Image.Alpha = 255;
    m_Image.ImageId = -1;
    std::snprintf(m_Image.Name, sizeof m_Image.Name, "%s.spr", name ? name : "");
}

// Fills the item from an equipment row and uses the first 30 generator steps through
// RollBaseAttribs, so the seed must be set before and nothing may roll in between.
void KItem::InitEquipment(const KBASICPROP_EQUIPMENT* row, KItemPropertyBank& bank) {
    SetCommonFromRow(row);
    m_MaxStack = 1;
    m_StackCount = 1;
    m_Reserved = 0;
    m_Category = row->Category;
    RollBaseAttribs(row, bank);
    for (int i = 0; i < 6; ++i) m_ReqAttrib[i] = {row->ReqProp[i].Type, row->ReqProp[i].Value};
    PrepareSockets();
    m_ResID = row->ResID;
    m_ChangeColorScheme = row->ChangeColorScheme;
    // Set after the base attributes, because a durability attribute among them would overwrite it.
    // -1 marks an item that does not wear.
    if (g_IsNoWearDetail(m_DetailType)) SetDurability(-1);
    SetIconImage(m_IconName);
}

// For everything that is not equipment. It makes no rolls and clears the base attributes and
// requirements, so values such as a medicine's effects must be filled in after it.
void KItem::InitOther(const KBASICPROP_ITEM* row, int stack, int cdType, int shortcut) {
    SetCommonFromRow(row);
    m_CDType = cdType;
    m_Shortcut = shortcut;
    m_Reserved = 0;
    // A stack size of 0 or less in the row becomes 1. The item's present count is only cut down to
    // the limit, not filled up.
    m_MaxStack = std::max(stack, 1);
    if (m_StackCount > m_MaxStack) m_StackCount = m_MaxStack;
    for (KMagicAttrib& a : m_BaseAttrib) a = KMagicAttrib{};
    for (KItemReq& r : m_ReqAttrib) r = KItemReq{};
    PrepareSockets();
    SetIconImage(m_IconName);
}

// Copies the row's name, cut to fit m_Name with its closing zero, then runs the value script,
// whose result is returned.
int KItem::Finish() {
    const size_t n = strnlen(GetRowName(), sizeof m_Name - 1);
    std::memcpy(m_Name, GetRowName(), n);
    m_Name[n] = 0;
    return RunCalcValueInfo();
}

// The power starts as the plain item value and is replaced only when the class script answers. An
// item without a class script succeeds with that value; one whose script is absent or fails
// returns 0 and keeps it, with its colour unchanged.
int KItem::RunCalcValueInfo() {
    m_EquipPower = m_ItemValue;
    if (!m_ClassScriptId) return 1;
    IItemScripts& scripts = g_ItemScripts();
    if (!scripts.HasClassScript(m_ClassScriptId)) return 0;
    int power = 0;
    uint32_t color = 0;
    if (!scripts.CalcValueInfo(m_ClassScriptId, GetIndex(), &power, &color)) return 0;
    m_EquipPower = power;
    m_Color = color;
    return 1;
}

// The script may recolour the item for its present durability; the colour is stored only when the
// script reports success.
void KItem::RunSetDurability() {
    if (!m_ClassScriptId) return;
    uint32_t color = 0;
    if (g_ItemScripts().SetDurability(m_ClassScriptId, GetIndex(), m_Durability, GetMaxDurability(), &color))
        m_Color = color;
}

// --- the bank's builders ---------------------------------------------------------

void KItemPropertyBank::RollTimed(const KPropTimed* entries, int count, int32_t records[][4]) {
    // Three steps per entry, also for empty ones, so 6 entries use 18 and 2 entries use 6 whatever
    // the row contains.
    for (int i = 0; i < count; ++i) {
        const KPropTimed& e = entries[i];
        records[i][0] = e.Type;
        records[i][1] = Roll(e.PA[0], e.PA[1]);
        records[i][2] = Roll(e.PA[2], e.PA[3]);
        records[i][3] = Roll(e.PA[4], e.PA[5]);
    }
}

// Builds an item of any genre from its kind, seed and generation values. 0 means an argument out
// of range, no row for the kind, or a failed step. On a late failure the item has already been
// partly written, so it should not be used then.
int KItemPropertyBank::BuildItem(KItem* item, int genre, int detail, int particular, int level, int series,
                                 int enhanceByte, int lucky, const int32_t* givenParams, uint32_t seed,
                                 const uint8_t* magicRolls) {
    if (!item || genre <= 0 || detail <= 0 || particular <= 0 || level <= 0 || series < 0 || series > 5) return 0;
    // One byte carries both levels: the low six bits the enhance level, up to 16, the top two the
    // strengthen level. 0x8C gives enhance 12 and strengthen 2.
    const int enhance = enhanceByte & 0x3F;
    const int strengthen = (enhanceByte >> 6) & 3;
    if (enhance > 16) return 0;
    // Null keeps the rolls the item already has. The address check avoids copying the item's own
    // array onto itself.
    if (magicRolls && magicRolls != item->m_MagicRoll) std::memcpy(item->m_MagicRoll, magicRolls, 6);
    // Seeding comes before any builder runs, since all the rolls follow from this state in a fixed
    // order.
    m_RandomState = seed;
    item->m_Version = m_Version;
    item->m_RandomSeed = seed;
    item->m_Lucky = lucky;
    const KITEM_INDEX key{genre, detail, particular, level};
    int built = 0;
    switch (genre) {
        case item_equip:
        case item_equip_gold:
        case item_equip_green: {
            const KBASICPROP_EQUIPMENT* row = FindEquipRow(key);
            if (!row) return 0;
            built = BuildEquip(item, row, level, series, enhance, givenParams);
            break;
        }
        case item_medicine: {
            const auto* row = static_cast<const KBASICPROP_MEDICINE*>(g_FindPropertyRow(*this, key));
            if (!row) return 0;
            item->InitOther(row, row->Stack, row->CDType, row->Shortcut);
            // Placed after InitOther, which clears the base attributes.
            for (int i = 0; i < 3; ++i)
                item->m_BaseAttrib[i] = KMagicAttrib{row->Effect[i].Type, {row->Effect[i].Value, row->Effect[i].Time, 0}};
            built = BuildOther(item, row, level, series, nullptr);
            break;
        }
        case item_script:
        case item_skill:
        case item_task:
        case item_material: {
            const auto* row = static_cast<const KBASICPROP_OTHER*>(g_FindPropertyRow(*this, key));
            if (!row) return 0;
            item->InitOther(row, row->Stack, row->CDType, row->Shortcut);
            // Only script items take the caller's generation values; the other three genres are
            // built without them.
            built = BuildOther(item, row, level, series, genre == item_script ? givenParams : nullptr);
            break;
        }
        default:
            return 0;
    }
    // Strengthen levels are added last, when the builder has already set the strengthen entries
    // from the row.
    if (built && strengthen > 0) item->AddStrengthenLevel(strengthen);
    return built;
}

// Outside the script genre this only sets level and series. A script item also needs generation
// values, either given or made by its class script; with neither the build fails.
int KItemPropertyBank::BuildOther(KItem* item, const KBASICPROP_ITEM* row, int level, int series,
                                  const int32_t* givenParams) {
    item->SetLevel(level);
    item->SetSeries(series);
    if (row->Genre != item_script) return 1;
    return BuildGenParams(item, 0, 0, givenParams, nullptr);
}

// Runs the steps in the order the generator needs: base attributes, random attributes, enhance
// entries, strengthen entries. Moving one of them changes the values of all that roll after it.
int KItemPropertyBank::BuildEquip(KItem* item, const KBASICPROP_EQUIPMENT* row, int level, int series, int enhance,
                                  const int32_t* givenParams) {
    item->InitEquipment(row, *this);
    item->SetLevel(level);
    item->SetSeries(series);
    item->SetEnhanceLevel(enhance);
    int32_t green[12] = {};
    if (row->Genre == item_equip_gold) {
        // The genre tells which larger row type this is, so the cast holds only for rows whose
        // Genre matches the table they came from.
        item->m_SuiteId = static_cast<const KBASICPROP_EQUIP_SUITE*>(row)->SuiteID;
    } else if (row->Genre == item_equip_green) {
        const auto* g = static_cast<const KBASICPROP_GREENSUITE*>(row);
        item->m_SuiteId = g->SuiteID;
        // A green item without given values takes the row's own six type and level pairs, laid out
        // as the generation values are: type at 2 * i, level at 2 * i + 1. Its attributes are thus
        // fixed and only their values are rolled.
        if (!givenParams) {
            for (int i = 0; i < 6; ++i) {
                green[2 * i] = g->Magic[i].Type;
                green[2 * i + 1] = g->Magic[i].Level;
            }
            givenParams = green;
        }
    }
    // Random-attribute equipment whose attributes cannot be chosen (no
    // candidates for its level, no generator script) is not built.
    int32_t records[6][4] = {};
    // The value of the second requirement serves as the group for the random attributes. A failure
    // here matters only for items that have random attributes.
    if (BuildGenParams(item, enhance, item->m_ReqAttrib[1].Value, givenParams, records))
        item->SetRandomAttribs(records, -1);
    else if (item->HasRandomAttribs())
        return 0;
    int32_t timed[6][4] = {};
    RollTimed(row->Enh, 6, timed);
    item->SetEnhanceAttribs(timed, -1);
    // Strengthen fills only two of the six records, so the enhance values must be wiped or the
    // other four would carry over.
    std::memset(timed, 0, sizeof timed);
    RollTimed(row->Str, 2, timed);
    item->SetStrengthenAttribs(timed, -1);
    item->ApplyUpgradeBonuses();
    return 1;
}

// Has two uses. With random attributes and a records array it settles the type and level pairs,
// given or picked, and rolls their values. Otherwise it only stores the generation values, taken
// from the caller or from the class script, and fails when there is neither.
int KItemPropertyBank::BuildGenParams(KItem* item, int /*enhance*/, int group, const int32_t* givenParams,
                                      int32_t records[6][4]) {
    if (item->HasRandomAttribs() && records) {
        // A group outside 0 to 3 has no weights, so the item gets no random attributes. That
        // counts as success, with the records left as the caller passed them.
        if (group > 3 || group < 0) {
            std::memset(item->m_GenParam, 0, sizeof item->m_GenParam);
            return 1;
        }
        std::memset(records, 0, sizeof(int32_t) * 24);
        if (!givenParams) {
            std::memset(item->m_GenParam, 0, sizeof item->m_GenParam);
            if (!PickRandomKeys(item, group)) return 0;
            return RollRandomValues(item, group, records);
        }
        item->SetGenParams(givenParams);
        return RollRandomValues(item, group, records);
    }
    if (givenParams) return item->SetGenParams(givenParams);
    std::memset(item->m_GenParam, 0, sizeof item->m_GenParam);
    if (!item->m_ClassScriptId) return 0;
    return g_ItemScripts().InitGenInfo(item->m_ClassScriptId, item->GetIndex(), item->m_GenParam) ? 1 : 0;
}

// Chooses up to six type and level pairs into m_GenParam, which the caller has zeroed. Draws go
// through g_Random, not the bank's Step. 1 is also returned when fewer pairs, or none, were
// chosen; 0 means a script call or the candidate list failed.
int KItemPropertyBank::PickRandomKeys(KItem* item, int group) {
    if (item->m_Lucky < 1) return 1;
    IItemScripts& scripts = g_ItemScripts();
    int n = 0;
    // Non-zero rolls fix the number of attributes: 120, 0, 40, 0, 0, 0 asks for two. With all of
    // them 0 the number is drawn from the script's range instead.
    for (uint8_t roll : item->m_MagicRoll) n += roll != 0;
    if (n == 0) {
        int x = 0, y = 0;
        if (!scripts.GetLevelRANum(item->m_Level, m_Version, &x, &y)) return 0;
        // The two bounds may come in either order. 4 and 2 give a span of 3, so the draw adds 0 to
        // 2 to the smaller one and n is 2, 3 or 4.
        const int64_t span = std::llabs(int64_t{x} - y) + 1;
        n = std::min(x, y) + static_cast<int>(g_Random(static_cast<uint32_t>(std::min<int64_t>(span, INT32_MAX))));
    }
    // Six keys fit the item's generation values: never choose more.
    n = std::min(n, 6);
    if (n < 1) return 1;
    int chosen = 0;
    while (chosen < n) {
        const std::vector<KMAGIC_INDEX>* list = GetCandidates(item->m_DetailType, group, item->m_Level);
        if (!list) return 0;
        int threshold = 0;
        // The threshold is asked for again for each attribute, so the candidates that pass can
        // differ from one pick to the next.
        if (!scripts.CalcLuckyDecide(item->m_Lucky, m_Version, &threshold)) return 0;
        std::vector<KMAGIC_INDEX> filtered;
        for (const KMAGIC_INDEX& key : *list) {
            const KBASICPROP_MAGICATTRIB* row = FindMagicAttrib(key.First, key.Second);
            // A candidate needs a weight above the threshold for this group and detail type;
            // beyond that the weight does not matter, as the draw below is even. Detail types
            // start at 1, the weights at 0.
            if (row && row->Group[group].Weight[item->m_DetailType - 1] > threshold) filtered.push_back(key);
        }
        bool took = false;
        while (!filtered.empty()) {
            const size_t at = g_Random(static_cast<uint32_t>(filtered.size()));
            const KMAGIC_INDEX key = filtered[at];
            bool twice = false;
            // Only the first half of the key is compared, so the same attribute is refused at
            // another level too. The refused key leaves the list, which makes the loop end.
            for (int i = 0; i < chosen; ++i) twice |= item->m_GenParam[2 * i] == key.First;
            if (twice) {
                filtered.erase(filtered.begin() + static_cast<std::ptrdiff_t>(at));
                continue;
            }
            item->m_GenParam[2 * chosen] = key.First;
            item->m_GenParam[2 * chosen + 1] = key.Second;
            ++chosen;
            took = true;
            break;
        }
        // Every candidate was filtered out or already taken. The item keeps what it has.
        if (!took) return 1;
    }
    return 1;
}

// Turns the pairs in m_GenParam into records of type and three values. The first value comes from
// the attribute's roll byte, the second and third from the generator. Slots without a known
// attribute are skipped, take no steps and leave their record at zero.
int KItemPropertyBank::RollRandomValues(KItem* item, int group, int32_t records[6][4]) {
    auto rowOf = [&](int s) -> const KBASICPROP_MAGICATTRIB* {
        const int id = item->m_GenParam[2 * s];
        return id > 0 ? FindMagicAttrib(id, item->m_GenParam[2 * s + 1]) : nullptr;
    };
    // Bounds of value p (1 to 3) after the group's multiplier, in 64 bits because the product can
    // exceed an int.
    auto range = [&](const KBASICPROP_MAGICATTRIB& row, int p, int64_t* lo, int64_t* hi) {
        const int64_t m = g_MagicMultiplier(row, group, p);
        *lo = row.MA[2 * (p - 1)] * m;
        *hi = row.MA[2 * (p - 1) + 1] * m;
    };
    bool allZero = true;
    for (uint8_t roll : item->m_MagicRoll) allZero &= roll == 0;
    // Rolls are made only when none is present. This pass takes three steps for each attribute and
    // uses just the first; the other two must still be drawn, as the values below depend on the
    // generator's position.
    if (allZero) {
        for (int s = 0; s < 6; ++s) {
            const KBASICPROP_MAGICATTRIB* row = rowOf(s);
            if (!row) continue;
            for (int p = 1; p <= 3; ++p) {
                int64_t lo, hi;
                range(*row, p, &lo, &hi);
                const uint32_t w = Step();
                if (p != 1) continue;
                if (hi <= lo) {
                    item->m_MagicRoll[s] = 0;
                } else {
                    const int64_t R = hi - lo;
                    // Scales the drawn offset to 0..255, rounding up. With R = 10 and an offset of
                    // 3 this is 765 / 10, rounded up to 77; the second pass turns 77 back into 3.
                    const int64_t q = static_cast<int64_t>(w % static_cast<uint64_t>(R + 1)) * 255;
                    item->m_MagicRoll[s] = static_cast<uint8_t>(std::clamp<int64_t>((q + R - 1) / R, 0, 255));
                }
            }
        }
    }
    for (int s = 0; s < 6; ++s) {
        const KBASICPROP_MAGICATTRIB* row = rowOf(s);
        if (!row) continue;
        records[s][0] = row->MagicId;
        for (int p = 1; p <= 3; ++p) {
            int64_t lo, hi;
            range(*row, p, &lo, &hi);
            const int64_t R = hi - lo;
            int64_t v;
            if (p == 1) {
                // Roll 0 gives the lower bound and 255 the upper, rounded to the nearest in
                // between. With R = 10, a roll of 140 gives 1400 / 255 = 5 remainder 125, so lo +
                // 5, while 141 leaves 135 and gives lo + 6.
                const int64_t scaled = item->m_MagicRoll[s] * R;
                v = lo + scaled / 255 + (scaled % 255 > 127 ? 1 : 0);
            } else {
                // Drawn before the range is checked, so a reversed range, which yields lo, still
                // uses its step and later values do not shift.
                const uint32_t w = Step();
                v = R < 0 ? lo : lo + static_cast<int64_t>(w % static_cast<uint64_t>(R + 1));
            }
            records[s][p] = g_SaturateInt(v);
        }
    }
    return 1;
}

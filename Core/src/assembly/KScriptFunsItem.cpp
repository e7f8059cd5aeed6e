// Client script functions that read (and two that change) an item of the
// item pool, and the magic-attribute lookups.
#include <cstring>
#include <string>

#include "core/KScriptFuns.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KItemTables.h"
#include "skill/KMagicAttrib.h"

namespace scriptfn {
namespace {

// The item of the call with `listed` arguments after the optional item;
// null when invalid.  `arg` receives the position of the first listed
// argument.
KItem* ItemOf(lua_State* L, int listed, int* arg = nullptr) {
    // With two listed arguments, a call with three gives shift 1 and arg 2, and a call with two
    // gives shift 0 and arg 1, the item then coming from the script's ItemIndex global.
    int shift = 0;
    const int index = Item(L, listed, &shift);
    // Set even when the item is invalid, so callers may read their listed arguments before they
    // test the item.
    if (arg) *arg = 1 + shift;
    return index > 0 ? &g_Item[index] : nullptr;
}

// Pushes a table of n integers (keys 1..n).
int PushTable(lua_State* L, const int32_t* values, int n) {
    lua_newtable(L);
    for (int i = 0; i < n; ++i) {
        lua_pushnumber(L, values[i]);
        // The value is on top and the table just below it, hence -2; lua_rawseti pops the value
        // and leaves the table on top for the next round.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// Leaves one new table with the fields Attrib and Level on top of the stack, ready to be returned
// or stored in an outer table.
int PushEntry(lua_State* L, int32_t attrib, int32_t level) {
    lua_newtable(L);
    lua_pushnumber(L, attrib);
    lua_setfield(L, -2, "Attrib");
    lua_pushnumber(L, level);
    lua_setfield(L, -2, "Level");
    return 1;
}

// Shared body of the getters with a single number. An invalid item answers 0, which a script
// cannot tell from a real value of 0. With no listed arguments, any argument at all makes argument
// 1 the item; an empty call uses ItemIndex.
template <typename Getter>
int PushItemValue(lua_State* L, Getter get) {
    const KItem* item = ItemOf(L, 0);
    return Push(L, item ? static_cast<double>(get(*item)) : 0);
}

}  // namespace

int SetItemBaseMaxValue(lua_State* L) {
    int arg = 1;
    KItem* item = ItemOf(L, 2, &arg);
    const int index = Int(L, arg);
    // The bound is the array's size in bytes, so it equals the entry count only while entries are
    // one byte wide. The value keeps its low 8 bits: 300 is stored as 44.
    if (item && index >= 0 && index < static_cast<int>(sizeof item->m_MaxRolled))
        item->m_MaxRolled[index] = static_cast<uint8_t>(Int(L, arg + 1));
    return 0;
}

int SetItemExtTip(lua_State* L) {
    int arg = 1;
    KItem* item = ItemOf(L, 1, &arg);
    // IsString turns away numbers, which Text alone would accept. The limit is one below the
    // field's size, leaving room for the terminating zero.
    if (item && IsString(L, arg)) item->SetExtTip(Text(L, arg, sizeof item->m_ExtTip - 1).c_str());
    return 0;
}

int GetItemID(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_ServerId; }); }

int GetItemName(lua_State* L) {
    const KItem* item = ItemOf(L, 0);
    if (!item) return Push(L, "");
    // The stored name may fill its field with no terminating zero, so strnlen bounds the read and
    // the temporary string supplies the zero that Push needs.
    return Push(L, std::string(item->m_Name, strnlen(item->m_Name, sizeof item->m_Name)).c_str());
}

int GetItemProp(lua_State* L) {
    const KItem* item = ItemOf(L, 0);
    // Six results are pushed in every case, each -1 for an invalid item, so a script can unpack
    // them without checking the count.
    const int32_t values[6] = {item ? item->m_Genre : -1,         item ? item->m_DetailType : -1,
                               item ? item->m_ParticularType : -1, item ? item->m_Level : -1,
                               item ? item->m_Series : -1,         item ? item->m_Valuable : -1};
    for (int32_t v : values) Push(L, v);
    return 6;
}

int GetItemOrgValue(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_Price; }); }
int GetItemValue(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_ItemValue; }); }
int GetItemStackCount(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_StackCount; }); }
int GetItemCurDur(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_Durability; }); }
int IsBindItem(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_Bound; }); }

int IsBindByBindType(lua_State* L) {
    const int index = Int(L, 1);
    // The argument is an index into the item pool, held to the same 1..3999 range as Item keeps.
    // There is no fallback to ItemIndex: a missing argument reads as 0 and answers 0.
    if (index < 1 || index > 3999) return Push(L, 0);
    return Push(L, KItem::IsBindTypeBound(g_Item[index].m_BindType));
}

int GetItemTimeOut(lua_State* L) {
    // Unlike the plain getters, this needs a valid current player too; without one both results
    // are 0.
    const KItem* item = Player(L) ? ItemOf(L, 0) : nullptr;
    Push(L, item ? item->m_ExpiryKind : 0);
    Push(L, item ? static_cast<double>(item->m_ExpiryValue) : 0);
    return 2;
}

int GetItemLockState(lua_State* L) {
    const KItem* item = Player(L) ? ItemOf(L, 0) : nullptr;
    Push(L, item ? item->m_Locked : 0);
    Push(L, item ? item->m_UnlockTime : 0);
    return 2;
}

int GetItemEnhParam(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_EnhanceInfo; }); }
int GetItemEnhTimes(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.GetEnhanceLevel(); }); }
int GetItemVersion(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_Version; }); }
int GetItemRandSeed(lua_State* L) { return PushItemValue(L, [](const KItem& i) { return i.m_RandomSeed; }); }

// Reads the twelve generation values in one of three views chosen by the last argument: 0 gives
// plain numbers, 1 gives them as six Attrib and Level pairs, 2 gives the name of a pair's
// attribute. Any other view, or an invalid item, answers nil.
int GetItemGenInfo(lua_State* L) {
    int arg = 1;
    const KItem* item = ItemOf(L, 2, &arg);
    if (!item) return PushNil(L);
    const int index = Int(L, arg);
    const int32_t* gen = item->m_GenParam;
    switch (Int(L, arg + 1)) {
    case 0:
        // Indexes count from 1 here; one outside 1..12, including a missing one read as 0, returns
        // the whole table.
        if (index >= 1 && index <= 12) return Push(L, gen[index - 1]);
        return PushTable(L, gen, 12);
    case 1:
        // Pair n occupies gen[2(n-1)] and the value after it: index 3 reads gen[4] as Attrib and
        // gen[5] as Level.
        if (index >= 1 && index <= 6) return PushEntry(L, gen[2 * (index - 1)], gen[2 * (index - 1) + 1]);
        lua_newtable(L);
        for (int i = 0; i < 6; ++i) {
            PushEntry(L, gen[2 * i], gen[2 * i + 1]);
            lua_rawseti(L, -2, i + 1);
        }
        return 1;
    case 2:
        // Only the six entries are read; another index names no attribute.
        return Push(L, index >= 1 && index <= 6 ? KMagicAttribTable::GetName(gen[2 * (index - 1)]) : "");
    default: return PushNil(L);
    }
}

int GetItemRandomMA(lua_State* L) {
    int arg = 1;
    const KItem* item = ItemOf(L, 1, &arg);
    if (!item) return PushNil(L);
    const int index = Int(L, arg);
    // Indexes count from 0 here, while the table returned for any other index has keys from 1, so
    // the roll at index 0 is found under key 1. A missing index reads as 0 and gives the first
    // roll, not the table.
    if (index >= 0 && index < 6) return Push(L, item->m_MagicRoll[index]);
    const int32_t all[6] = {item->m_MagicRoll[0], item->m_MagicRoll[1], item->m_MagicRoll[2],
                            item->m_MagicRoll[3], item->m_MagicRoll[4], item->m_MagicRoll[5]};
    return PushTable(L, all, 6);
}

int GetItemRandomBase(lua_State* L) {
    int arg = 1;
    const KItem* item = ItemOf(L, 1, &arg);
    if (!item) return PushNil(L);
    const int index = Int(L, arg);
    // The same convention as GetItemRandomMA with five rolls: 0..4 selects one, and -1, for
    // example, returns them all.
    if (index >= 0 && index < 5) return Push(L, item->m_FixedRoll[index]);
    const int32_t all[5] = {item->m_FixedRoll[0], item->m_FixedRoll[1], item->m_FixedRoll[2], item->m_FixedRoll[3],
                            item->m_FixedRoll[4]};
    return PushTable(L, all, 5);
}

int GetItemReqAttrib(lua_State* L) {
    int arg = 1;
    const KItem* item = ItemOf(L, 1, &arg);
    const KItemReq* req = item ? item->GetReqAttrib(Int(L, arg)) : nullptr;
    // A requirement of type 0 counts as absent, and both results are then -1.
    const bool has = req && req->Type != 0;
    Push(L, has ? req->Type : -1);
    Push(L, has ? req->Value : -1);
    return 2;
}

int GetItemBaseAttrib(lua_State* L) {
    int arg = 1;
    const KItem* item = ItemOf(L, 2, &arg);
    const KMagicAttrib* a = item ? item->GetBaseAttrib(Int(L, arg)) : nullptr;
    // The answer -1 covers an invalid item, an absent attribute and an unhandled kind alike.
    if (!a) return Push(L, -1);
    switch (Int(L, arg + 1)) {
    case 0: return Push(L, a->nValue[0]);
    case 1: return Push(L, a->nAttribType);
    case 2: return Push(L, KMagicAttribTable::GetName(a->nAttribType));
    default: return Push(L, -1);  // kind 3: no gold-equipment values are kept with the item
    }
}

int GetItemRandMASS(lua_State* L) {
    // The item is argument 1 only when three arguments are given.
    int arg = 1;
    const KItem* item = ItemOf(L, 2, &arg);
    const int index = Int(L, arg);
    // The range test stands before RandomSocket, so short-circuiting keeps an index outside 0..5
    // from reaching it. Failure still gives two results, nil and -1.
    if (!item || index < 0 || index >= 6 || item->RandomSocket(index).Type == 0) {
        PushNil(L);
        Push(L, -1);
        return 2;
    }
    const KMASocket& s = item->RandomSocket(index);
    Push(L, KMagicAttribTable::GetName(s.Type));
    Push(L, s.Value[0]);
    return 2;
}

int GetItemExtParam(lua_State* L) {
    int arg = 1;
    const KItem* item = ItemOf(L, 1, &arg);
    if (!item) return 0;
    const int index = Int(L, arg);
    // Three outcomes: 1..6 gives one value, 0 or a missing index gives the table of six, and
    // anything else gives no result at all.
    if (index >= 1 && index <= 6) return Push(L, item->m_ExtParam[index - 1]);
    if (index == 0) return PushTable(L, item->m_ExtParam, 6);
    return 0;
}

int GetMagicValue(lua_State* L) {
    // A number is not taken as an id: without a string the id stays 0, the search is skipped and
    // the answer is 0.
    const int id = IsString(L, 1) ? KMagicAttribTable::GetId(Str(L, 1)) : 0;
    // Only a third argument of exactly 1 selects bank 1; a missing or different one selects bank
    // 0.
    KItemPropertyBank* bank = g_ItemSet.GetPropertyBank(Int(L, 3) == 1 ? 1 : 0);
    const KBASICPROP_MAGICATTRIB* row = id && bank ? bank->FindMagicAttrib(id, Int(L, 2)) : nullptr;
    return Push(L, row ? row->MA[0] : 0);
}

int MagicName2Id(lua_State* L) { return Push(L, IsString(L, 1) ? KMagicAttribTable::GetId(Str(L, 1)) : 0); }

}  // namespace scriptfn

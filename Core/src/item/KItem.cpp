/*
 * Keeps one item's record consistent while the game copies, clears, wears, stacks, binds and
 * enhances it. A record starts from the defaults of Clear and is then filled through setters, many
 * of which return 1 when they accept a value and 0 when they refuse it. The enhance and strengthen
 * levels share m_EnhanceInfo, and a change to either refreshes socket sets for m_OwnerPlayer.
 * ApplyUpgradeBonuses reads the version, upgrade kind and enhance level, so those must be set
 * before it runs.
 */
#include "item/KItem.h"

#include <algorithm>
#include <cstring>

#include "core/WorldModules.h"
#include "item/KItemSet.h"
#include "npc/Npc.h"

KLazyTable<KItem, MAX_ITEM_COUNT> g_Item;

namespace {
// One slot only: registering another listener replaces the previous one, and null turns the notice
// off.
KItemDurabilityListener g_DurabilityListener = nullptr;
}

void g_SetItemDurabilityListener(KItemDurabilityListener listener) { g_DurabilityListener = listener; }

KItem::KItem() : m_RandomSet(this), m_EnhanceSet(this), m_StrengthenSet(this) { Clear(); }

// Written out by hand, so a field added to the class must be added here too or copies lose it. The
// row, icon name and intro text are copied as pointers and stay shared with the source.
KItem& KItem::operator=(const KItem& o) {
    if (this == &o) return *this;
    std::copy(std::begin(o.m_BaseAttrib), std::end(o.m_BaseAttrib), m_BaseAttrib);
    std::copy(std::begin(o.m_ReqAttrib), std::end(o.m_ReqAttrib), m_ReqAttrib);
    m_PropertyRow = o.m_PropertyRow;
    m_Genre = o.m_Genre, m_DetailType = o.m_DetailType, m_ParticularType = o.m_ParticularType, m_Level = o.m_Level;
    m_Series = o.m_Series, m_ObjID = o.m_ObjID, m_Width = o.m_Width, m_Height = o.m_Height;
    m_Price = o.m_Price, m_ItemValue = o.m_ItemValue, m_ItemWeight = o.m_ItemWeight;
    m_BindType = o.m_BindType, m_Valuable = o.m_Valuable, m_ClassScriptId = o.m_ClassScriptId;
    std::memcpy(m_ExtParam, o.m_ExtParam, sizeof m_ExtParam);
    m_IconName = o.m_IconName, m_IntroText = o.m_IntroText;
    std::memcpy(m_GenParam, o.m_GenParam, sizeof m_GenParam);
    m_RandomSeed = o.m_RandomSeed, m_Version = o.m_Version, m_Lucky = o.m_Lucky;
    // The sets go through Assign because each was built with its own item as owner, and that link
    // must survive the copy.
    m_RandomSet.Assign(o.m_RandomSet);
    m_EnhanceSet.Assign(o.m_EnhanceSet);
    m_StrengthenSet.Assign(o.m_StrengthenSet);
    std::memcpy(m_MagicRoll, o.m_MagicRoll, sizeof m_MagicRoll);
    std::memcpy(m_FixedRoll, o.m_FixedRoll, sizeof m_FixedRoll);
    std::memcpy(m_MaxRolled, o.m_MaxRolled, sizeof m_MaxRolled);
    m_NewMarkStamp = o.m_NewMarkStamp, m_ServerId = o.m_ServerId, m_SuiteId = o.m_SuiteId;
    m_StackCount = o.m_StackCount, m_MaxStack = o.m_MaxStack, m_Durability = o.m_Durability;
    m_UnlockTime = o.m_UnlockTime, m_EnhanceInfo = o.m_EnhanceInfo, m_UpgradeKind = o.m_UpgradeKind;
    m_ResID = o.m_ResID, m_ChangeColorScheme = o.m_ChangeColorScheme, m_CDType = o.m_CDType;
    m_Shortcut = o.m_Shortcut, m_Bound = o.m_Bound, m_Locked = o.m_Locked, m_Disabled = o.m_Disabled;
    std::memcpy(m_Name, o.m_Name, sizeof m_Name);
    std::memcpy(m_OwnerName, o.m_OwnerName, sizeof m_OwnerName);
    m_OwnerId = o.m_OwnerId, m_OwnerPlayer = o.m_OwnerPlayer, m_ExpiryKind = o.m_ExpiryKind;
    m_ExpiryValue = o.m_ExpiryValue, m_EquipPower = o.m_EquipPower, m_Color = o.m_Color;
    m_Category = o.m_Category, m_Reserved = o.m_Reserved, m_NewMark = o.m_NewMark;
    m_ValidDays = o.m_ValidDays, m_StallPrice = o.m_StallPrice;
    std::memcpy(m_ExtTip, o.m_ExtTip, sizeof m_ExtTip);
    m_Image = o.m_Image;
    return *this;
}

int KItem::CopyFrom(const KItem* other) {
    if (!other) return 0;
    *this = *other;
    // With no owner player, durability changes on the copy don't reach the listener.
    m_OwnerPlayer = 0;
    return 1;
}

void KItem::Clear() {
    for (KMagicAttrib& a : m_BaseAttrib) a = KMagicAttrib{};
    for (KItemReq& r : m_ReqAttrib) r = KItemReq{};
    std::memset(m_GenParam, 0, sizeof m_GenParam);
    m_RandomSeed = 0;
    m_Lucky = 0;
    std::memset(m_FixedRoll, 0, sizeof m_FixedRoll);
    m_RandomSet.Reset();
    m_EnhanceSet.Reset();
    m_StrengthenSet.Reset();
    m_Version = 1;
    m_ServerId = 0;
    m_SuiteId = 0;
    // One piece with a maximum of one makes the item unstackable, so AddStack and SubStack refuse
    // until a larger m_MaxStack is set.
    m_StackCount = 1;
    m_MaxStack = 1;
    m_Durability = -1;
    m_PropertyRow = nullptr;
    m_Genre = m_DetailType = m_ParticularType = m_Level = 0;
    // -1 means not yet chosen; SetSeries accepts a value only in this state.
    m_Series = -1;
    m_ObjID = m_Width = m_Height = m_Price = m_ItemValue = m_ItemWeight = m_BindType = m_Valuable = 0;
    m_ClassScriptId = 0;
    std::memset(m_ExtParam, 0, sizeof m_ExtParam);
    m_IconName = "";
    m_IntroText = "";
    m_UnlockTime = m_EnhanceInfo = m_UpgradeKind = m_ResID = m_ChangeColorScheme = m_CDType = m_Shortcut = 0;
    m_Bound = m_Locked = m_Disabled = 0;
    m_Name[0] = 0;
    m_OwnerName[0] = 0;
    m_OwnerId = 0;
    m_OwnerPlayer = 0;
    m_ExpiryKind = 0;
    m_ExpiryValue = 0;
    m_EquipPower = 0;
    m_Color = 0;
    m_NewMark = 0;
    m_NewMarkStamp = 0;
    m_ValidDays = 0;
    m_StallPrice = 0;
    std::memset(m_MaxRolled, 0, sizeof m_MaxRolled);
    m_ExtTip[0] = 0;
    m_Image = KItemImage{};
}

const char* KItem::GetRowName() const { return m_PropertyRow ? m_PropertyRow->Name : ""; }

// Takes the first durability entry among base attributes 0 to 6; -1 when there is none.
int KItem::GetMaxDurability() const {
    for (int i = 0; i <= 6; ++i)
        if (m_BaseAttrib[i].nAttribType == kDurabilityAttrib) return m_BaseAttrib[i].nValue[0];
    return -1;
}

// Durability -1 marks an item that doesn't wear, so it never asks for repair.
int KItem::NeedsRepair() const {
    return IsEquipment() && !g_IsNoWearDetail(m_DetailType) && m_Durability != -1 &&
           m_Durability != GetMaxDurability();
}

int KItem::GetRepairCost(int itemPriceScale, int magicPriceScale) const {
    const int max = GetMaxDurability();
    // Leaving here on a zero scale or maximum also protects the two divisions below.
    if (magicPriceScale == 0 || !NeedsRepair() || max <= 0) return 0;
    // Price share times the missing part of the durability, raised by equip power. Price 1000,
    // item scale 50, durability 40 of 100, magic scale 100 and power 1000 give 500 * 60 / 100 =
    // 300, then * 110 / 100 = 330. Power counts in whole hundreds, since its division is an
    // integer one.
    const double cost = GetPrice() * (itemPriceScale / 100.0) * (max - m_Durability) / max *
                        (magicPriceScale + m_EquipPower / 100) / magicPriceScale;
    return static_cast<int>(cost);
}

// Items with an expiry value are refused through IsStackable, and bound pieces don't mix with
// unbound ones. Room in the stack isn't checked here; AddStack does that.
int KItem::CanStackWith(const KItem& o) const {
    return IsStackable() && o.IsStackable() && m_Genre == o.m_Genre && m_DetailType == o.m_DetailType &&
           m_ParticularType == o.m_ParticularType && m_Level == o.m_Level && m_Series == o.m_Series &&
           m_Bound == o.m_Bound;
}

int KItem::GetIndex() const {
    const long index = g_Item.IndexOf(this);
    // An item outside the pool gets 0, the index that means none.
    return index >= 0 ? static_cast<int>(index) : 0;
}

bool KItem::HasRandomAttribs() const { return g_HasRandomAttribs(m_Genre, m_DetailType); }

void KItem::SetDurability(int d) {
    const int before = m_Durability;
    m_Durability = d < -1 ? -1 : d;
    // Reports only a crossing between positive and not positive: 1 to 0 calls the listener, 5 to 4
    // or 0 to -1 doesn't. The new value is already stored, so the listener can read it.
    if ((before > 0) != (m_Durability > 0) && m_OwnerPlayer > 0 && g_DurabilityListener)
        g_DurabilityListener(m_OwnerPlayer);
}

int KItem::SetStackCount(int n) {
    // The unsigned comparison turns a negative count into a huge one, so with a maximum of 20 both
    // 25 and -1 give 20.
    m_StackCount = static_cast<uint32_t>(n) < static_cast<uint32_t>(m_MaxStack) ? n : m_MaxStack;
    return 1;
}

int KItem::AddStack(int n) {
    if (m_MaxStack <= 1) return 0;
    // All or nothing: adding 6 to 15 with a maximum of 20 returns 0 and leaves 15.
    if (static_cast<uint32_t>(m_StackCount) + static_cast<uint32_t>(n) > static_cast<uint32_t>(m_MaxStack)) return 0;
    m_StackCount += n;
    return 1;
}

int KItem::SubStack(int n) {
    if (m_MaxStack < 2) return 0;
    m_StackCount -= n;
    return 1;
}

int KItem::SetBound(int flag) {
    // A non-zero bind type keeps the item bound even when the flag is 0.
    m_Bound = (flag || m_BindType != 0) ? 1 : 0;
    return m_Bound;
}

void KItem::SetLock(int locked, int unlockTime) {
    m_Locked = locked;
    m_UnlockTime = locked ? unlockTime : 0;
}

void KItem::SetEnhanceLevel(int n) {
    if (!IsEquipment()) return;
    // Overwrites the whole field, including the strengthen bits, so AddStrengthenLevel has to come
    // afterwards.
    m_EnhanceInfo = std::clamp(n, 0, 16);
    m_EnhanceSet.UpdateActiveFor(m_OwnerPlayer, 0);
    m_StrengthenSet.UpdateActiveFor(m_OwnerPlayer, 0);
}

void KItem::AddStrengthenLevel(int n) {
    if (!IsEquipment()) return;
    // Bits 6 and 7 hold the strengthen level, and bits already set stay set. Enhance level 12 with
    // n = 2 gives 12 + 128 = 140, read back as 12 and 2.
    m_EnhanceInfo |= (n & 3) << 6;
    m_StrengthenSet.UpdateActiveFor(m_OwnerPlayer, 0);
}

int KItem::SetUpgradeKind(int kind, int force) {
    if (!force && kind <= 0) return 0;
    m_UpgradeKind = kind;
    return 1;
}

// Adds onto the current values, so a second call on the same item would add the bonuses again.
void KItem::ApplyUpgradeBonuses() {
    if (m_UpgradeKind <= 0) return;
    const KItemPropertyBank* bank = g_ItemSet.GetPropertyBank(m_Version);
    if (!bank) return;
    const int level = GetEnhanceLevel();
    for (int k = 1; k <= 5; ++k) {
        const KBASICPROP_ENHANCEATTRIB* row = bank->FindEnhance(m_UpgradeKind, k);
        // Rows are numbered from 1 without gaps; the first missing one ends the list.
        if (!row) break;
        int64_t sum = 0;
        // Sums the steps up to the enhance level: level 3 with steps 2, 3 and 5 adds 10.
        for (int n = 0; n < level && n < 16; ++n) sum += row->EnhTimes[n];
        const int32_t add = g_SaturateInt(sum);
        const int t = row->MagicId;
        auto grow = [add](int32_t& v) { v = g_SaturateInt(int64_t{v} + add); };
        if (t == 52) {
            if (m_ReqAttrib[0].Type == 5) grow(m_ReqAttrib[0].Value);
        } else if (t == 61) {
            for (KMagicAttrib& a : m_BaseAttrib)
                if (a.nAttribType == 61) {
                    grow(a.nValue[0]);
                    break;
                }
        } else if (t == 100 || t == 101) {
            // Types 100 and 101 have fixed places, base attributes 0 and 1.
            KMagicAttrib& a = m_BaseAttrib[t - 100];
            if (a.nAttribType == t) grow(a.nValue[0]);
        } else {
            for (int i = 5; i <= 9; ++i)
                if (m_BaseAttrib[i].nAttribType == t) {
                    grow(m_BaseAttrib[i].nValue[0]);
                    break;
                }
            // Equipment whose base attribute 5 is empty takes the bonus in its first matching
            // random socket instead.
            if (m_Genre == item_equip && m_BaseAttrib[5].nAttribType <= 0)
                for (int i = 0; i < 6; ++i)
                    if (m_RandomSet.Raw(i).Type == t) {
                        grow(m_RandomSet.Raw(i).Value[0]);
                        break;
                    }
        }
    }
}

int KItem::SetLevel(int level) {
    // Level 0 changes nothing and only tells whether a level is set.
    if (level == 0) return m_Level != 0;
    m_Level = level;
    return 1;
}

// Can be set once. -1 only asks whether a series is set, and a value outside 0 to 5 becomes 0.
int KItem::SetSeries(int s) {
    if (s == -1) return m_Series != -1;
    if (s < 0 || s > 5) s = 0;
    if (m_Series != -1) return 0;
    m_Series = s;
    return 1;
}

int KItem::SetGenParam(int i, int v) {
    if (i < 0 || i >= 12) return 0;
    m_GenParam[i] = v;
    return 1;
}

int KItem::SetGenParams(const int32_t* params) {
    if (!params) return 0;
    std::memcpy(m_GenParam, params, sizeof m_GenParam);
    return 1;
}

namespace {
// A record is a type followed by three values. With i of 0 or more, the first record goes to
// socket i; a negative i fills the whole set, so the caller must supply Count() records.
int WriteSockets(KMASocketSet& set, const int32_t (*records)[4], int i) {
    if (!records) return 0;
    auto put = [&](int s, const int32_t* r) {
        KMASocket& socket = set.Raw(s);
        socket.Type = r[0];
        socket.Value[0] = r[1];
        socket.Value[1] = r[2];
        socket.Value[2] = r[3];
    };
    if (i >= 0) {
        if (i >= set.Count()) return 0;
        put(i, records[0]);
        return 1;
    }
    for (int s = 0; s < set.Count(); ++s) put(s, records[s]);
    return 1;
}
}  // namespace

int KItem::SetRandomAttribs(const int32_t (*records)[4], int i) {
    if (!WriteSockets(m_RandomSet, records, i)) return 0;
    // Only a full write looks for the no-wear attribute, and it reads six records.
    if (i < 0)
        for (int s = 0; s < 6; ++s)
            if (records[s][0] == kNoWearAttrib) SetDurability(-1);
    return 1;
}

int KItem::SetEnhanceAttribs(const int32_t (*records)[4], int i) { return WriteSockets(m_EnhanceSet, records, i); }

int KItem::SetStrengthenAttribs(const int32_t (*records)[4], int i) {
    return WriteSockets(m_StrengthenSet, records, i);
}

int KItem::SetOwnerName(uint32_t id, const char* text, int length) {
    // Id 0 empties the name but keeps m_OwnerId, so a different id is still refused afterwards.
    if (id == 0) {
        m_OwnerName[0] = 0;
        return 1;
    }
    if (m_OwnerId && m_OwnerId != id) return 0;
    m_OwnerId = id;
    const char* source = text ? text : "";
    size_t n = length <= 0 ? std::strlen(source) : static_cast<size_t>(length);
    n = std::min(n, sizeof m_OwnerName - 1);
    // Stops at the terminator when the given length is longer than the text, so the copy doesn't
    // read past it.
    n = strnlen(source, n);
    std::memcpy(m_OwnerName, source, n);
    m_OwnerName[n] = 0;
    return 1;
}

void KItem::SetExtTip(const char* text) {
    // Null or empty text keeps the present tip; Clear is what empties it.
    if (!text || !text[0]) return;
    const size_t n = strnlen(text, sizeof m_ExtTip - 1);
    std::memcpy(m_ExtTip, text, n);
    m_ExtTip[n] = 0;
}

int KItem::SetNewMark(int flag) {
    m_NewMark = flag != 0;
    m_NewMarkStamp = m_NewMark ? g_NpcLink().GetFrame() : 0;
    return m_NewMark;
}

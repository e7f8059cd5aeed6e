/*
 * Manages the fixed pool of items in g_Item by handing out indexes, having the property bank fill
 * the records and taking them back. Init or InitWith must run first, because Add needs both the
 * index list and a bank. CreateFromSync builds through Add and then lays the server's state over
 * the result. Records are addressed by pool index, with 0 as the answer for none. Reset drops
 * indexes and bank together, so another Init is needed after it.
 */
#include "item/KItemSet.h"

#include <cstring>

#include "core/CoreConsole.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "item/KItem.h"
#include "item/KItemCD.h"
#include "platform/ByteReader.h"

KItemSet g_ItemSet;

// For example 0x412322 gives series 2, durability 100, expiry kind 1, locked 1, bound 0 and
// upgrade kind 1. Bits 18 to 21 are not read.
KItemPackedWord KItemPackedWord::Unpack(uint32_t w) {
    return {static_cast<int>(w & 7),           static_cast<int>((w >> 3) & 0x3FF), static_cast<int>((w >> 13) & 7),
            static_cast<int>((w >> 16) & 1),   static_cast<int>((w >> 17) & 1),    static_cast<int>(w >> 22)};
}

// The order of the reads is the wire layout and their sizes add up to kSize, so a changed field
// needs both adjusted. Testing the length first keeps a short packet from half filling the record.
bool KItemSyncRecord::Read(plat::ByteReader& r) {
    if (!r.has(kSize)) {
        r.fail();
        return false;
    }
    ServerId = r.u32();
    Genre = r.u8();
    DetailType = r.u16();
    ParticularType = r.u16();
    Level = r.u8();
    Lucky = r.u8();
    for (int32_t& p : GenParams) p = r.i32();
    Version = r.u8();
    Seed = r.u32();
    StackCount = r.u16();
    for (uint8_t& b : MagicRolls) b = r.u8();
    Enhancement = r.u8();
    for (uint8_t& b : FixedRolls) b = r.u8();
    Packed = r.u32();
    ExpiryValue = r.u32();
    UnlockTime = r.u32();
    return r.ok();
}

// The pool records may be gone already when the library unloads (static
// objects of other files): only the bank and the index list are released.
KItemSet::~KItemSet() { m_Bank.reset(); }

// Only a failing index list makes this return 0. Without the ini file both scales stay 0; with the
// file but without the keys they become 100 and 10.
int KItemSet::Init() {
    if (!m_Index.Init(MAX_ITEM_COUNT)) return 0;
    m_ItemPriceScale = m_MagicPriceScale = 0;
    if (KHeldIni ini{g_OpenIniFile("\\settings\\item\\AbradeRate.ini")}) {
        ini->GetInteger("Repair", "ItemPriceScale", 100, &m_ItemPriceScale);
        ini->GetInteger("Repair", "MagicPriceScale", 10, &m_MagicPriceScale);
    }
    g_ItemCDTypes.Load();
    m_Bank = std::make_unique<KItemPropertyBank>();
    m_Bank->Load(1);  // a table that fails leaves the kinds of it and of the tables after it unbuildable
    return 1;
}

// Takes ownership of the bank. If the index list fails, the passed bank is destroyed and the old
// one stays.
int KItemSet::InitWith(std::unique_ptr<KItemPropertyBank> bank) {
    if (!m_Index.Init(MAX_ITEM_COUNT)) return 0;
    m_Bank = std::move(bank);
    return 1;
}

// Clears the whole table and not just used indexes, and reports no leaks, unlike RemoveAll.
void KItemSet::Reset() {
    // A table not made yet is clear already.
    if (g_Item.IsMade())
        for (KItem& item : g_Item) item.Clear();
    m_Index.Release();
    m_Bank.reset();
    m_ItemPriceScale = m_MagicPriceScale = 0;
}

// Unlike Reset, this keeps the index list and the price scales.
int KItemSet::Release() {
    RemoveAll();
    m_Bank.reset();
    return 1;
}

KItemPropertyBank* KItemSet::GetPropertyBank(int version) {
    // The cast makes negative versions huge, so one comparison refuses both -1 and 2.
    return static_cast<uint32_t>(version) <= 1u ? m_Bank.get() : nullptr;
}

int KItemSet::Add(int genre, int detail, int particular, int level, int series, int enhancement, int upgradeKind,
                  int lucky, const int32_t* genParams, const uint8_t* magicRolls, int version, uint32_t seed,
                  int durability, const uint8_t* fixedRolls) {
    // The index is only looked up here and claimed by Use at the end, so a failed build leaves it
    // free.
    const int index = m_Index.FindFree();
    if (index <= 0) return 0;
    // Versions other than 1 are treated as 0, so the lookup fails only when no bank is loaded.
    KItemPropertyBank* bank = GetPropertyBank(version == 1 ? 1 : 0);
    if (!bank) return 0;
    KItem& item = g_Item[index];
    // Null rolls become zeros. They are stored before the build because BuildItem is given the
    // item's own array.
    uint8_t rolls[6] = {};
    if (magicRolls) std::memcpy(rolls, magicRolls, sizeof rolls);
    std::memcpy(item.m_MagicRoll, rolls, sizeof rolls);
    item.SetUpgradeKind(upgradeKind, 0);
    if (fixedRolls)
        std::memcpy(item.m_FixedRoll, fixedRolls, sizeof item.m_FixedRoll);
    else
        std::memset(item.m_FixedRoll, 0, sizeof item.m_FixedRoll);
    if (!bank->BuildItem(&item, genre, detail, particular, level, series, enhancement, lucky, genParams, seed,
                         item.m_MagicRoll))
        return 0;
    if (durability >= -1) item.SetDurability(durability);
    item.Finish();
    m_Index.Use(index);
    return index;
}

int KItemSet::CreateFromSync(const KItemSyncRecord& record, KItem** out) {
    const KItemPackedWord packed = KItemPackedWord::Unpack(record.Packed);
    const int index = Add(record.Genre, record.DetailType, record.ParticularType, record.Level, packed.Series,
                          record.Enhancement, packed.UpgradeKind, record.Lucky, record.GenParams, record.MagicRolls,
                          record.Version, record.Seed, packed.Durability, record.FixedRolls);
    if (index <= 0) return 0;
    KItem& item = g_Item[index];
    if (record.ServerId) item.m_ServerId = record.ServerId;
    const uint32_t max = static_cast<uint32_t>(item.GetMaxDurability());
    // Limits the server's value to the built maximum: 100 with a maximum of 60 becomes 60. A
    // negative maximum turns huge as unsigned and sets no limit.
    item.SetDurability(static_cast<int>(std::min(static_cast<uint32_t>(packed.Durability), max)));
    item.SetStackCount(record.StackCount);
    if (packed.Locked)
        item.SetLock(1, static_cast<int>(record.UnlockTime));
    else
        item.SetLock(0, 0);
    // A clear bit does not unbind, so a binding given by the build remains.
    if (packed.Bound) item.SetBound(1);
    // Value 0 means no expiry, and only kinds 0 to 2 are accepted; otherwise the built fields
    // stay.
    if (record.ExpiryValue && packed.ExpiryKind < 3) {
        item.m_ExpiryKind = packed.ExpiryKind;
        item.m_ExpiryValue = record.ExpiryValue;
    }
    if (out) *out = &item;
    return index;
}

int KItemSet::Remove(int index) {
    if (index < 1 || index >= MAX_ITEM_COUNT) return 0;
    g_Item[index].Clear();
    // Without an index list the record is still cleared, but there is nothing to free.
    if (m_Index.GetMax() > 0) m_Index.Free(index);
    return 1;
}

void KItemSet::RemoveAll() {
    if (m_Index.GetMax() <= 0) return;
    if (const int used = m_Index.GetCount(); used > 0) g_CoreConsole("[ItemSet.RemoveAll] Item Leak! Total: %d\n", used);
    // Each round starts again from 0, because the entry just freed is no longer a valid place to
    // continue from.
    for (int i = m_Index.FindNext(0); i > 0; i = m_Index.FindNext(0)) {
        g_Item[i].Clear();
        m_Index.Free(i);
    }
}

int KItemSet::SearchId(uint32_t serverId) const {
    // Id 0 would match items that have no server id, so it finds nothing.
    if (!serverId || m_Index.GetMax() <= 0) return 0;
    for (int i = m_Index.FindNext(0); i > 0; i = m_Index.FindNext(i))
        if (g_Item[i].m_ServerId == serverId) return i;
    return 0;
}

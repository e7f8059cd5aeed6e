// The world manager "Item": the pool indexes in use, the property bank of
// item version 1 and the two repair price scales; every item is created
// through Add or CreateFromSync and goes back through Remove.  Also the
// server's 90-byte item sync record.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/IKManager.h"
#include "engine/KIndexList.h"
#include "item/KItemTables.h"

namespace plat {
class ByteReader;
}
class KItem;

// The packed word of a sync record.
struct KItemPackedWord {
    int Series;        // bits 0-2
    int Durability;    // bits 3-12
    int ExpiryKind;    // bits 13-15
    int Locked;        // bit 16
    int Bound;         // bit 17
    int UpgradeKind;   // bits 22-31
    static KItemPackedWord Unpack(uint32_t word);
};

// The server's description of one item (90 bytes on the wire).
struct KItemSyncRecord {
    static constexpr size_t kSize = 90;
    uint32_t ServerId = 0;
    uint8_t Genre = 0;
    uint16_t DetailType = 0;
    uint16_t ParticularType = 0;
    uint8_t Level = 0;
    uint8_t Lucky = 0;
    int32_t GenParams[12] = {};
    uint8_t Version = 0;
    uint32_t Seed = 0;
    uint16_t StackCount = 0;
    uint8_t MagicRolls[6] = {};
    uint8_t Enhancement = 0;
    uint8_t FixedRolls[5] = {};
    uint32_t Packed = 0;
    uint32_t ExpiryValue = 0;
    uint32_t UnlockTime = 0;

    // Reads the 90 bytes at the reader's position; false (and the reader
    // failed) when fewer remain.
    bool Read(plat::ByteReader& reader);
};

class KItemSet final : public IKManager {
public:
    KItemSet() = default;
    ~KItemSet();
    const char* GetName() override { return "Item"; }
    int Init() override;
    int Release() override;
    // Starts with a bank that is already loaded (the index list, scales 0).
    int InitWith(std::unique_ptr<KItemPropertyBank> bank);
    // Back to the state before Init: every record cleared, no bank, no
    // indexes, scales 0 (the world's reset).
    void Reset();

    // Creates an item; its pool index, or 0.  durability -1 or above is set
    // after the build; -2 or below keeps what the build gave.
    int Add(int genre, int detail, int particular, int level, int series, int enhancement, int upgradeKind,
            int lucky, const int32_t* genParams, const uint8_t* magicRolls, int version, uint32_t seed,
            int durability, const uint8_t* fixedRolls);
    int CreateFromSync(const KItemSyncRecord& record, KItem** out);
    // Frees index 1..3999 (clearing its record); 0 for other indexes.
    int Remove(int index);
    void RemoveAll();
    // The used item with this server id, most recently used first; 0 none.
    int SearchId(uint32_t serverId) const;
    // Versions 0 and 1 give the loaded bank; others null.
    KItemPropertyBank* GetPropertyBank(int version);
    int UsedCount() const { return m_Index.GetCount(); }

    int m_ItemPriceScale = 0;
    int m_MagicPriceScale = 0;

private:
    KIndexList m_Index;
    std::unique_ptr<KItemPropertyBank> m_Bank;
};

extern KItemSet g_ItemSet;

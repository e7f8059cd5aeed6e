// Magic-attribute socket sets: fixed arrays of attribute sockets that know
// which of them take effect for the player who holds their item.  Every
// item has a random, an enhance and a strengthen set; suites worn by the
// player have a suite set each.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "item/KItemRows.h"

class KItem;

struct KMASocket {
    int32_t Type = 0;
    int32_t Value[3] = {0, 0, 0};
    int32_t Active = 0;
    int32_t Level = 1;  // 1 after reset and prepare
    void Reset() { *this = KMASocket{}; }
};
static_assert(sizeof(KMASocket) == 24);

class KMASocketSet {
public:
    explicit KMASocketSet(int count);
    virtual ~KMASocketSet() = default;
    KMASocketSet(const KMASocketSet&) = delete;
    KMASocketSet& operator=(const KMASocketSet&) = delete;

    // Takes a prepared set's sockets (as many as both have); nothing when
    // the other set is not prepared.
    virtual void Assign(const KMASocketSet& other);
    virtual int Prepare();
    virtual void Reset();
    virtual void UpdateActive(int player, int flag) = 0;
    // Prepare, then UpdateActive, when the set is prepared.
    void UpdateActiveFor(int player, int flag);

    int Count() const { return m_Count; }
    int IsPrepared() const { return m_Prepared; }
    // Null when not prepared or out of range.
    KMASocket* GetSocket(int i);
    const KMASocket* GetSocket(int i) const { return const_cast<KMASocketSet*>(this)->GetSocket(i); }
    int IsActive(int i) const;
    int GetLevel(int i) const;
    // Writes a socket's magic id and values (active and level stay); raw
    // index access for the item's setters, prepared or not.
    KMASocket& Raw(int i) { return m_Sockets[i]; }
    const KMASocket& Raw(int i) const { return m_Sockets[i]; }

protected:
    std::unique_ptr<KMASocket[]> m_Sockets;
    int m_Count = 0;
    int m_Prepared = 0;
};

class KMASS_Item : public KMASocketSet {
public:
    KMASS_Item(int count, KItem* owner) : KMASocketSet(count), m_Owner(owner) {}
    int Prepare() override;
    void UpdateActive(int player, int flag) override;

protected:
    KItem* m_Owner;
};

class KMASS_Random final : public KMASS_Item {
public:
    explicit KMASS_Random(KItem* owner) : KMASS_Item(6, owner) {}
    int Prepare() override;
    void UpdateActive(int player, int flag) override;
};

// Enhance (six sockets, the row's Enh entries) and strengthen (two sockets,
// the row's Str entries) sets: a socket is active once the item's level
// reaches its Times.
class KMASS_Timed : public KMASS_Item {
public:
    KMASS_Timed(int count, KItem* owner, bool strengthen)
        : KMASS_Item(count, owner), m_Strengthen(strengthen) {}
    void Assign(const KMASocketSet& other) override;
    int Prepare() override;
    void Reset() override;
    void UpdateActive(int player, int flag) override;
    // Times of definition i; 0 without definitions or out of range.
    int GetNeed(int i) const;

private:
    bool m_Strengthen;
    bool m_HasDefs = false;
    int32_t m_Times[6] = {};
};

class KMASS_Enhance final : public KMASS_Timed {
public:
    explicit KMASS_Enhance(KItem* owner) : KMASS_Timed(6, owner, false) {}
};
class KMASS_Strengthen final : public KMASS_Timed {
public:
    explicit KMASS_Strengthen(KItem* owner) : KMASS_Timed(2, owner, true) {}
};

// A worn suite: six sockets from the suite's information row; socket i is
// active while the wearer has at least its pieces-needed count on.
class KMASS_Suite final : public KMASocketSet {
public:
    KMASS_Suite(const KBASICPROP_SUITEINFO* info, int kind);
    // The number of the suite's pieces the wearer has on (the worn
    // equipment keeps it).
    void SetWornCount(int count) { m_Worn = count; }
    void UpdateActive(int player, int flag) override;
    int Kind() const { return m_Kind; }
    const KBASICPROP_SUITEINFO* Info() const { return m_Info; }
    int InfoId() const { return m_Info ? m_Info->SuiteID : 0; }

private:
    const KBASICPROP_SUITEINFO* m_Info;
    int m_Kind;
    int m_Worn = 0;
};

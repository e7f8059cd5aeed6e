// The items of a player that expire, one ordered set per expiry kind (0
// seconds since 1970, 1 a kind only kept, 2 a packed local date), earliest
// first, ties by the smaller pool index.  Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

class KItem;

class KItemExpiryList {
public:
    // Puts the item under its expiry kind; 1 when newly added, 0 when it
    // was there already or its kind is outside 0..2.
    int Add(const KItem& item);
    void Remove(const KItem& item);
    // Re-files the item under a new kind and value (stored into the item).
    int Update(KItem& item, int kind, uint32_t value);
    void Clear() {
        Empty();
        m_Owner = nullptr;
    }
    void Reset(void* owner) {
        Empty();
        m_Owner = owner;
    }
    void Pulse(int, int, int) {}
    // The pool indexes of one kind in order (empty for other kinds).
    const std::set<std::pair<uint32_t, int>>& Items(int kind) const;

private:
    void Empty() {
        for (auto& set : m_Sets) set.clear();
    }
    std::set<std::pair<uint32_t, int>> m_Sets[3];
    void* m_Owner = nullptr;
};

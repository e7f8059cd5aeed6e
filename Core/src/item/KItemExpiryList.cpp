/*
 * Files expiring items in one ordered set per kind, keyed by expiry value and pool index. Remove
 * rebuilds that key from the item's own fields, so they must not change while it is filed; Update
 * takes the item out before writing new ones.
 */
#include "item/KItemExpiryList.h"

#include "item/KItem.h"

int KItemExpiryList::Add(const KItem& item) {
    if (item.m_ExpiryKind < 0 || item.m_ExpiryKind > 2) return 0;
    return m_Sets[item.m_ExpiryKind].emplace(item.m_ExpiryValue, item.GetIndex()).second ? 1 : 0;
}

void KItemExpiryList::Remove(const KItem& item) {
    if (item.m_ExpiryKind < 0 || item.m_ExpiryKind > 2) return;
    m_Sets[item.m_ExpiryKind].erase({item.m_ExpiryValue, item.GetIndex()});
}

int KItemExpiryList::Update(KItem& item, int kind, uint32_t value) {
    Remove(item);
    item.m_ExpiryKind = kind;
    item.m_ExpiryValue = value;
    return Add(item);
}

const std::set<std::pair<uint32_t, int>>& KItemExpiryList::Items(int kind) const {
    static const std::set<std::pair<uint32_t, int>> kNone;
    return kind >= 0 && kind <= 2 ? m_Sets[kind] : kNone;
}

/*
 * Attach and Detach write their flag through operator[], which creates missing entries, while
 * IsAttached and Notify look up with find and leave the maps unchanged.
 */
#include "world/KSubject.h"

void KSubject::Attach(KObserver* observer, int event) {
    if (!observer) return;
    m_Observers[event][observer] = 1;
}

void KSubject::Detach(KObserver* observer, int event) {
    if (!observer) return;
    // An observer that never attached gets an inactive entry here, which Notify skips.
    m_Observers[event][observer] = 0;
}

bool KSubject::IsAttached(const KObserver* observer, int event) const {
    auto e = m_Observers.find(event);
    if (e == m_Observers.end()) return false;
    auto o = e->second.find(const_cast<KObserver*>(observer));
    return o != e->second.end() && o->second != 0;
}

void KSubject::Notify(int event, int value, void* data) {
    if (m_nMuted) return;
    auto e = m_Observers.find(event);
    if (e == m_Observers.end()) return;
    for (auto& [observer, active] : e->second)
        if (active) observer->Notify(this, event, value, data);
}

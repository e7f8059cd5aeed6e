// Subjects announce events to the observers that registered for them,
// without knowing who they are.  The client's player and the current map are
// subjects (both carry KSubject as a virtual base).
//
// Registration keeps one entry per (event, observer) with an active flag;
// detaching only clears the flag.  Notify calls every active observer of the
// event once, in ascending order of the observer's address.  Observers are
// not owned: each must outlive its registrations (in the world every
// observer is a member of a static object).  An observer's Notify may not
// attach or detach observers of the same event while it runs.
#pragma once

#include <cstdint>
#include <map>

class KObserver;

// Events announced by the world's subjects.
enum KSubjectEvent {
    SE_ITEM_OBTAINED = 13,        // player; value: item list entry; data: null
    SE_GROUND_OBJECT_ADDED = 24,  // map; value: object index; data: int[2] map x, y
};

class KSubject {
public:
    KSubject() = default;
    virtual ~KSubject() = default;
    KSubject(const KSubject&) = delete;
    KSubject& operator=(const KSubject&) = delete;

    void Attach(KObserver* observer, int event);
    void Detach(KObserver* observer, int event);
    void Notify(int event, int value, void* data);

    // While muted nothing is delivered.
    void SetMuted(int muted) { m_nMuted = muted; }
    int IsMuted() const { return m_nMuted; }
    // Whether observer is registered and active for event (for tests).
    bool IsAttached(const KObserver* observer, int event) const;

private:
    struct ByAddress {
        bool operator()(const KObserver* a, const KObserver* b) const {
            return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
        }
    };
    std::map<int, std::map<KObserver*, int, ByAddress>> m_Observers;
    int m_nMuted = 0;
};

class KObserver {
public:
    virtual ~KObserver() = default;
    virtual void Notify(KSubject* subject, int event, int value, void* data) = 0;

    void AttachTo(KSubject* subject, int event) {
        if (subject) subject->Attach(this, event);
    }
    void DetachFrom(KSubject* subject, int event) {
        if (subject) subject->Detach(this, event);
    }
};

// Subjects and observers: registration, delivery order, inactive entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/KSubject.h"

namespace {

// Checks how a KSubject delivers events to its observers. Recorders append their name, the event
// and the value to this one shared log, so a test sees both who was called and in what order
// across observers. Each test clears the log first, since it outlives the test.
std::vector<std::string> g_Log;

class Recorder : public KObserver {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    void Notify(KSubject* subject, int event, int value, void* data) override {
        lastSubject = subject;
        lastData = data;
        g_Log.push_back(name_ + ":" + std::to_string(event) + ":" + std::to_string(value));
    }
    KSubject* lastSubject = nullptr;
    void* lastData = nullptr;

private:
    std::string name_;
};

class Subject : public virtual KSubject {};

TEST(WorldSubject, DeliversToActiveObserversInAddressOrder) {
    g_Log.clear();
    Recorder pool[3] = {Recorder("a"), Recorder("b"), Recorder("c")};  // ascending addresses
    Subject s;
    // Registered out of order: delivery still follows the addresses.
    pool[2].AttachTo(&s, SE_GROUND_OBJECT_ADDED);
    pool[0].AttachTo(&s, SE_GROUND_OBJECT_ADDED);
    pool[1].AttachTo(&s, SE_ITEM_OBTAINED);
    int pos[2] = {100, 200};
    s.Notify(SE_GROUND_OBJECT_ADDED, 7, pos);
    // The events appear in the log as numbers: SE_GROUND_OBJECT_ADDED is 24 and SE_ITEM_OBTAINED
    // is 13. Observer b is absent because it registered for the other event.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a:24:7", "c:24:7"}));
    EXPECT_EQ(pool[0].lastSubject, &s);
    EXPECT_EQ(pool[0].lastData, pos);

    g_Log.clear();
    s.Notify(SE_ITEM_OBTAINED, 3, nullptr);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"b:13:3"}));
}

TEST(WorldSubject, DetachKeepsTheEntryInactiveAndAttachIsIdempotent) {
    g_Log.clear();
    Recorder r("r");
    Subject s;
    r.AttachTo(&s, 24);
    r.AttachTo(&s, 24);
    s.Notify(24, 1, nullptr);
    EXPECT_EQ(g_Log.size(), 1u);  // one entry, one call
    r.DetachFrom(&s, 24);
    r.DetachFrom(&s, 24);
    EXPECT_FALSE(s.IsAttached(&r, 24));
    s.Notify(24, 2, nullptr);
    EXPECT_EQ(g_Log.size(), 1u);
    // Attaching again makes the inactive entry active, so delivery resumes.
    r.AttachTo(&s, 24);
    s.Notify(24, 3, nullptr);
    EXPECT_EQ(g_Log.back(), "r:24:3");
    // Detaching an observer never attached creates it inactive.
    Recorder never("n");
    s.Detach(&never, 24);
    s.Notify(24, 4, nullptr);
    EXPECT_EQ(g_Log.back(), "r:24:4");
}

TEST(WorldSubject, EventsWithoutObserversAndMutedSubjectsDeliverNothing) {
    g_Log.clear();
    Recorder r("r");
    Subject s;
    s.Notify(99, 1, nullptr);
    r.AttachTo(&s, 13);
    // Events sent while muted are dropped, not held back: after unmuting, one Notify leaves one
    // log line, where a queue would leave two.
    s.SetMuted(1);
    s.Notify(13, 1, nullptr);
    EXPECT_TRUE(g_Log.empty());
    s.SetMuted(0);
    s.Notify(13, 1, nullptr);
    EXPECT_EQ(g_Log.size(), 1u);
    // A null on either side is ignored, so the next event adds just one line, from r, and the log
    // grows from 1 to 2.
    r.AttachTo(nullptr, 13);  // nothing happens
    s.Attach(nullptr, 13);
    s.Notify(13, 2, nullptr);
    EXPECT_EQ(g_Log.size(), 2u);
}

}  // namespace

// Buffers, their allocator, and the thread and event wrappers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "Exceptions.h"
#include "IOBuffer.h"
#include "Threads.h"

using namespace RodovoDuzaZad;

namespace {

// Counts the allocator's three hooks, so a test can tell a newly made buffer from one that was
// reused.
class CountingAllocator : public CIOBuffer::Allocator {
public:
    using Allocator::Allocator;
    int created = 0, handed = 0, returned = 0;

protected:
    void OnBufferCreated() override { ++created; }
    void OnBufferAllocated() override { ++handed; }
    void OnBufferReleased() override { ++returned; }
};

}  // namespace

TEST(IOBuffer, AppendIsAllOrNothing) {
    CIOBuffer::Allocator alloc(4096, 2);
    CIOBufferHolder b(alloc.Allocate());
    // These 4090 bytes leave 6 free: ten more are refused as a whole, six land exactly on the
    // capacity, and then not even one byte fits.
    std::string fill(4090, 'f');
    ASSERT_TRUE(b->AppendBytes(fill.data(), fill.size()));
    EXPECT_FALSE(b->AppendBytes("0123456789", 10));
    EXPECT_EQ(b->GetUsed(), 4090u);
    EXPECT_TRUE(b->AppendBytes("012345", 6));
    EXPECT_EQ(b->GetUsed(), 4096u);
    EXPECT_FALSE(b->AppendByte('x'));
    CIOBuffer::Transfer t = b->PrepareSend();
    EXPECT_EQ(t.length, 4096u);
    // PrepareSend hands out the whole content and counts the buffer as empty straight away, so the
    // receive view that follows spans all 4096 bytes again.
    EXPECT_EQ(b->GetUsed(), 0u);
    EXPECT_EQ(b->PrepareReceive().length, 4096u);
}

TEST(IOBuffer, SplitAndDropTakeBytesOffTheFront) {
    CIOBuffer::Allocator alloc(16, 0);
    CIOBufferHolder b(alloc.Allocate());
    b->AppendBytes("abcde", 5);
    CIOBufferHolder front(b->SplitFront(3));
    ASSERT_NE(front.get(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(front->GetBuffer()), front->GetUsed()), "abc");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->GetBuffer()), b->GetUsed()), "de");
    // Only "de" is left, so a split of three returns null and takes nothing.
    EXPECT_EQ(b->SplitFront(3), nullptr);
    b->DropFront(3);  // more than held: nothing
    EXPECT_EQ(b->GetUsed(), 2u);
    b->DropFront(1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->GetBuffer()), b->GetUsed()), "e");
}

TEST(IOBuffer, AllocatorKeepsAtMostItsFreeLimitAndReusesBuffers) {
    CountingAllocator alloc(32, 2);
    CIOBuffer* a = alloc.Allocate();
    CIOBuffer* b = alloc.Allocate();
    CIOBuffer* c = alloc.Allocate();
    EXPECT_EQ(alloc.created, 3);
    a->AppendBytes("stale", 5);
    a->Release();
    b->Release();
    c->Release();  // a third free buffer is deleted
    EXPECT_EQ(alloc.GetFreeCount(), 2u);
    EXPECT_EQ(alloc.returned, 3);
    // The free limit kept two of the three released buffers. This fourth Allocate takes one of
    // them, which is why handed ends at 4 while created stays at 3.
    CIOBuffer* again = alloc.Allocate();
    EXPECT_EQ(alloc.created, 3);  // reused, not made
    EXPECT_EQ(again->GetUsed(), 0u);
    EXPECT_EQ(again->GetRefCount(), 1);
    // The count goes 1, 2, 1, so the first Release must leave the buffer with its holder; only the
    // one that reaches 0 returns it to the free list.
    again->AddRef();
    again->Release();
    EXPECT_EQ(alloc.GetFreeCount(), 1u);
    again->Release();
    EXPECT_EQ(alloc.GetFreeCount(), 2u);
    again->Release();  // count already 0: nothing
    EXPECT_EQ(alloc.GetFreeCount(), 2u);
    EXPECT_EQ(alloc.handed, 4);

    // A free limit of 0 means no limit, so all five buffers are kept.
    CountingAllocator unlimited(8, 0);
    CIOBuffer* list[5];
    for (auto& p : list) p = unlimited.Allocate();
    for (auto* p : list) p->Release();
    EXPECT_EQ(unlimited.GetFreeCount(), 5u);
}

TEST(IOBuffer, WhatABufferHeldIsWipedWhenItGoesBack) {
    CIOBuffer::Allocator alloc(64, 1);
    // The second and third ways leave bytes outside the used part, at offsets 40 to 45 and 60 to
    // 63. A wipe that covered only GetUsed() bytes would miss them.
    for (int way = 0; way < 3; ++way) {
        CIOBuffer* b = alloc.Allocate();
        switch (way) {
        case 0: b->AppendBytes("digest-digest", 13); break;
        case 1: std::memcpy(b->PrepareReceive().data + 40, "digest", 6); break;
        default:
            std::memcpy(b->GetWritable() + 60, "dige", 4);
            b->AppendBytes("x", 1);
            b->PrepareSend();  // sent: nothing used, the bytes still there
            break;
        }
        b->Release();
        CIOBufferHolder again(alloc.Allocate());
        ASSERT_EQ(again.get(), b);  // the same block, handed out again
        for (size_t i = 0; i < again->GetSize(); ++i) ASSERT_EQ(again->GetBuffer()[i], 0) << way << " at " << i;
    }
}

namespace {
// The body blocks on go, so the test decides how long the thread runs. It ends by throwing, which
// shows that waiters are released after an exception too.
class Body : public Win32::CThread {
public:
    std::atomic<int> runs{0};
    Win32::CManualResetEvent go;
    int ThreadMain() override {
        ++runs;
        go.Wait();
        throw 42;  // swallowed by the thread's entry
    }
};
}  // namespace

TEST(Threads, StartsOnceAndWaitsAreBounded) {
    Body t;
    EXPECT_TRUE(t.Wait(0));  // never started
    t.Start();
    // The body cannot pass go yet, so this has to run into its time limit.
    EXPECT_FALSE(t.Wait(10));
    t.go.Set();
    EXPECT_TRUE(t.Wait(10000));
    EXPECT_EQ(t.runs.load(), 1);
    try {
        // The body has ended by now, but started_ is never cleared, so a finished thread is
        // refused like a running one.
        t.Start();
        FAIL() << "a second start must raise";
    } catch (const CException& e) {
        EXPECT_EQ(e.GetWhere(), "CThread::Start()");
        EXPECT_EQ(e.GetMessageText(), "Thread already running - you can only call Start() once!");
    }
}

TEST(Threads, ManualResetEventStaysSetUntilReset) {
    Win32::CManualResetEvent e;
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    // The second look shows that a successful wait does not use up the event.
    EXPECT_TRUE(e.Wait(0));
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
}

TEST(Exceptions, SystemErrorsCarryTheirText) {
    CWin32Exception e("CSocket::Connect()", 111);
    EXPECT_EQ(e.GetError(), 111);
    // The wording depends on the system, so only its presence and its greatest length are checked.
    EXPECT_FALSE(e.GetMessageText().empty());
    EXPECT_LE(e.GetMessageText().size(), 511u);
}

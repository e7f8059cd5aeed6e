/*
 * Tests the engine's memory layers from the bottom up: the g_Mem functions, the owning holders
 * KMemClass and KMemClass1, the size-class allocator KMemManager and the chunked KMemStack. Errors
 * are seen in two places, as message boxes collected by the null backend and as text in the debug
 * log that DebugCapture sends to a file. Reading the boxes also empties their list, so some tests
 * drain it before they provoke an error. The count of live blocks is global, so it is compared
 * with a figure taken at the start and not with zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/KDebug.h"
#include "engine/KMemBase.h"
#include "engine/KMemClass.h"
#include "engine/KMemManager.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/ScratchFolder.h"

namespace {

// Sends the debug output to a file for the duration of a test and reads it back.
class DebugCapture {
public:
    // Drops boxes left from earlier, so the counts in the test cover only its own errors.
    DebugCapture() {
        path_ = scratch_.Path() + "/memory_debug.log";
        g_SetDebugLogTarget(path_.c_str());
        plat::null::TakeMessageBoxes();
    }
    // The destructor body runs before the members are destroyed, so the log is turned away from
    // the file before its folder is removed.
    ~DebugCapture() { g_SetDebugLogTarget(nullptr); }
    // Opens the file anew on each call, so a test may read it while logging still goes on.
    std::string Text() const {
        std::ifstream f(path_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

private:
    plat::ScratchFolder scratch_{"memory"};  // removed with the capture
    std::string path_;
};

// The low four bits must be zero: 0x1010 passes, 0x1018 leaves 8 and fails.
bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { plat::SetBackend(plat::Backend::Null); }
};

TEST_F(MemoryTest, MemAllocGivesAlignedBlocksAndTracksThem) {
    size_t before = g_MemLiveBlocks();
    std::vector<void*> blocks;
    // The sizes lie on both sides of the 16-byte step. Size 0 also gets a real block that is
    // counted and must be freed.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 1000u, 70000u}) {
        void* p = g_MemAlloc(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_TRUE(Aligned16(p)) << n;
        g_MemFill(p, n, uint8_t(0xAB));
        blocks.push_back(p);
    }
    EXPECT_EQ(g_MemLiveBlocks(), before + blocks.size());
    for (void* p : blocks) g_MemFree(p);
    EXPECT_EQ(g_MemLiveBlocks(), before);
    g_MemFree(nullptr);  // ignored
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
}

TEST_F(MemoryTest, MemFreeRefusesForeignAndDoubleFrees) {
    DebugCapture cap;
    // Aligned like a real block, so the refusal cannot come from the alignment of the pointer.
    alignas(16) unsigned char stackBytes[64] = {};
    size_t before = g_MemLiveBlocks();
    g_MemFree(stackBytes + 32);  // never handed out: nothing in front is read
    void* p = g_MemAlloc(8);
    g_MemFree(p);
    g_MemFree(p);  // already freed
    EXPECT_EQ(g_MemLiveBlocks(), before);
    auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The size is reported as 0 because neither pointer belongs to a live block, so no size is
    // known for it.
    EXPECT_EQ(boxes[0], "g_MemFree() Failed, Size = 0");
    EXPECT_EQ(boxes[1], "g_MemFree() Failed, Size = 0");
    EXPECT_NE(cap.Text().find("g_MemFree() Failed"), std::string::npos);
}

TEST_F(MemoryTest, MemFreeKeepsABlockWhoseMarkerWasOverwritten) {
    unsigned char* p = static_cast<unsigned char*>(g_MemAlloc(24));
    ASSERT_NE(p, nullptr);
    plat::null::TakeMessageBoxes();
    // Taken while p is live, so an unchanged count after the refused free means that the block was
    // kept.
    size_t before = g_MemLiveBlocks();
    unsigned char saved[4];
    std::memcpy(saved, p - 4, 4);
    // Flipping all bits changes the byte whatever it held. It is the last of the four bytes saved
    // above.
    p[-1] ^= 0xFF;  // an underrun into the marker
    g_MemFree(p);
    EXPECT_EQ(g_MemLiveBlocks(), before);  // not freed
    auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Unlike a foreign pointer, this block is still on record, so its real size of 24 is named.
    EXPECT_EQ(boxes[0], "g_MemFree() Failed, Size = 24");
    // Freeing works once the marker is back, which shows that the refusal left the block intact
    // and also avoids a leak.
    std::memcpy(p - 4, saved, 4);  // repaired: now it frees
    g_MemFree(p);
    EXPECT_EQ(g_MemLiveBlocks(), before - 1);
}

TEST_F(MemoryTest, MemHelpers) {
    unsigned char a[8];
    // Only the low byte of a wider value is used: 0x1234 fills with 0x34, and 0x12345678 with
    // 0x78.
    g_MemFill(a, sizeof a, uint16_t(0x1234));
    for (unsigned char c : a) EXPECT_EQ(c, 0x34);
    g_MemFill(a, sizeof a, uint32_t(0x12345678));
    for (unsigned char c : a) EXPECT_EQ(c, 0x78);
    unsigned char b[8] = {0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78};
    // Returns 1 for equal and 0 for different, the reverse of testing memcmp for zero. Two null
    // pointers of length 0 count as equal.
    EXPECT_EQ(g_MemComp(a, b, 8), 1);
    b[7] = 0;
    EXPECT_EQ(g_MemComp(a, b, 8), 0);
    EXPECT_EQ(g_MemComp(a, b, 7), 1);
    EXPECT_EQ(g_MemComp(nullptr, nullptr, 0), 1);

    uint32_t words[3] = {0, 0xFFFFFFFFu, 0x0F0F0F0Fu};
    // The length is in bytes, so 8 covers two 32-bit words. The third would turn into 0xFFFFFFFF
    // if it were touched.
    g_MemXore(words, 8, 0xF0F0F0F0u);  // two words only
    EXPECT_EQ(words[0], 0xF0F0F0F0u);
    EXPECT_EQ(words[1], 0x0F0F0F0Fu);
    EXPECT_EQ(words[2], 0x0F0F0F0Fu);
    // A zero length, a negative length and a null pointer each leave the data as it was.
    g_MemXore(words, 0, 1);
    g_MemXore(words, -4, 1);
    g_MemXore(nullptr, 8, 1);
    EXPECT_EQ(words[0], 0xF0F0F0F0u);

    g_MemZero(a, sizeof a);
    g_MemCopy(b, a, 8);
    EXPECT_EQ(g_MemComp(a, b, 8), 1);
    g_MemCopy(nullptr, a, 8);  // nothing happens
    g_MemZero(nullptr, 8);
}

TEST_F(MemoryTest, MemClassOwnsItsBlock) {
    size_t before = g_MemLiveBlocks();
    {
        KMemClass m;
        EXPECT_EQ(m.GetMemPtr(), nullptr);
        EXPECT_EQ(m.Alloc(0), nullptr);  // no block, same size: nothing
        m.Zero();                        // no block: nothing
        auto* p = static_cast<unsigned char*>(m.Alloc(32));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Aligned16(p));
        EXPECT_EQ(m.GetMemLen(), 32u);
        m.Fill(uint8_t(7));
        EXPECT_EQ(m.Alloc(32), p);  // same size keeps block and bytes
        EXPECT_EQ(p[31], 7);
        void* q = m.Alloc(64);  // other size: old block freed
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(m.GetMemLen(), 64u);
        // Still one block more than at the start, so the 32-byte block was given back when the
        // size changed.
        EXPECT_EQ(g_MemLiveBlocks(), before + 1);

        // The move hands over the block itself, so the address stays q. The source is read
        // afterwards on purpose: it must be empty, or two destructors would free the same block.
        KMemClass moved(std::move(m));
        EXPECT_EQ(moved.GetMemPtr(), q);
        EXPECT_EQ(m.GetMemPtr(), nullptr);
        EXPECT_EQ(m.GetMemLen(), 0u);
        KMemClass other;
        other.Alloc(16);
        other = std::move(moved);  // other's own block is freed, no leak
        EXPECT_EQ(other.GetMemPtr(), q);
        EXPECT_EQ(g_MemLiveBlocks(), before + 1);
        other.Free();
        EXPECT_EQ(other.GetMemLen(), 0u);
        EXPECT_EQ(g_MemLiveBlocks(), before);
        // Leaves a live block for the destructor. The two moved-from objects have nothing left to
        // free at the end of the scope.
        other.Alloc(8);
    }
    EXPECT_EQ(g_MemLiveBlocks(), before);  // destructor freed, once
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());

    KMemClass1 h;
    ASSERT_NE(h.Alloc(10), nullptr);
    ASSERT_NE(h.Alloc(20), nullptr);  // the first block is given back
    EXPECT_EQ(h.GetMemLen(), 20u);
    KMemClass1 h2(std::move(h));
    EXPECT_EQ(h.GetMemPtr(), nullptr);
    h2.Free();
    EXPECT_EQ(h2.GetMemPtr(), nullptr);
    // Free on this type drops the block but keeps the length, whereas KMemClass sets it to 0.
    EXPECT_EQ(h2.GetMemLen(), 20u);
}

TEST_F(MemoryTest, ManagerSizeClasses) {
    KMemManager mm;
    // Class 0 ends at 15 bytes, and a power of two opens the next class, as 16, 32, 256 and 512
    // show. 1024 is the exception and stays in class 6. Anything larger belongs to no class and
    // reports -1.
    struct Case {
        size_t size;
        int cls;
    } cases[] = {{0, 0},    {1, 0},    {15, 0},   {16, 1},   {31, 1},   {32, 2},  {100, 3},
                 {255, 4},  {256, 5},  {511, 5},  {512, 6},  {1023, 6}, {1024, 6}, {1025, -1},
                 {5000, -1}};
    std::vector<void*> blocks;
    for (const Case& c : cases) {
        void* p = mm.Malloc(c.size);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_TRUE(Aligned16(p)) << c.size;
        EXPECT_EQ(mm.ClassOf(p), c.cls) << c.size;
        // The later Free raises no box, so filling the full requested size does not reach the
        // guard behind it.
        std::memset(p, 0x5A, c.size);  // the whole requested size is usable
        blocks.push_back(p);
    }
    for (void* p : blocks) mm.Free(p);
    // -2 means that the pointer is not a live block, which differs from -1 for a live block
    // outside the classes.
    for (void* p : blocks) EXPECT_EQ(mm.ClassOf(p), -2);

    // A freed class element is reused first; Calloc zeroes.
    void* a = mm.Malloc(40);
    mm.Free(a);
    auto* b = static_cast<unsigned char*>(mm.Calloc(40));
    EXPECT_EQ(b, a);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(b[i], 0);
    mm.Free(b);

    // A whole chunk's worth of one class, and one more.
    std::vector<void*> many;
    // All of them stay allocated together, so freed elements cannot be handed round to meet the
    // demand.
    for (int i = 0; i < 1025; ++i) many.push_back(mm.Malloc(8));
    for (void* p : many) ASSERT_NE(p, nullptr);
    for (void* p : many) mm.Free(p);
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
}

TEST_F(MemoryTest, ManagerReportsOverrunAndQuarantinesTheBlock) {
    DebugCapture cap;
    KMemManager mm;
    // 10 bytes come from a size class and 2000 from a chunk of their own, so both ways of freeing
    // are checked.
    for (size_t size : {10u, 2000u}) {
        auto* p = static_cast<unsigned char*>(mm.Malloc(size));
        ASSERT_NE(p, nullptr);
        // The guard begins right at the requested size, not at the rounded class size: for 10
        // bytes p[10] is already part of it.
        p[size] = 0;  // one byte past the end
        mm.Free(p);
        auto boxes = plat::null::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << size;
        EXPECT_EQ(boxes[0], "Memory Corrupted : Size = " + std::to_string(size));
        EXPECT_EQ(mm.ClassOf(p), -2);  // no longer live
        // Never handed out again.
        void* q = mm.Malloc(size);
        // With the first block still held back, the same request must get another address,
        // although a freed element is normally reused first.
        EXPECT_NE(q, p);
        mm.Free(q);
        mm.Free(p);  // a second free of a quarantined block is refused quietly
        EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
    }
    EXPECT_NE(cap.Text().find("Memory Corrupted : Size = 10"), std::string::npos);
}

TEST_F(MemoryTest, ManagerRefusesNullForeignAndDoubleFree) {
    DebugCapture cap;
    KMemManager mm;
    alignas(16) unsigned char local[64] = {};
    void* p = mm.Malloc(24);
    mm.Free(nullptr);
    mm.Free(local + 16);
    // Aligned and within the 24 bytes, but only the address that Malloc returned is accepted.
    mm.Free(static_cast<unsigned char*>(p) + 16);  // inside a block, not its start
    mm.Free(p);
    mm.Free(p);
    // Above 1024 bytes, so the block has its own chunk, which goes back on the first Free. The
    // second Free must not read the old memory.
    void* own = mm.Malloc(4096);
    mm.Free(own);
    mm.Free(own);  // its chunk is gone: refused through the manager's records
    std::string log = cap.Text();
    EXPECT_NE(log.find("KMemManager::Free(p); p = NULL!"), std::string::npos);
    size_t refusals = 0;
    for (size_t at = 0; (at = log.find("is not a block of this manager", at)) != std::string::npos; ++at)
        ++refusals;
    // The four are the local array, the inner pointer and the two repeated frees. Null has its own
    // message, and none of them opens a box, unlike g_MemFree.
    EXPECT_EQ(refusals, 4u);
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
}

TEST_F(MemoryTest, ManagerReportsLeaksWhenDestroyed) {
    DebugCapture cap;
    {
        // The manager reports leaks from its destructor, so it lives in an inner scope while the
        // capture outlives it.
        KMemManager mm;
        mm.Malloc(33);
        mm.Malloc(3000);
        // This block is freed in time, so its size must not show up in the report.
        mm.Free(mm.Malloc(7));
    }
    std::string log = cap.Text();
    EXPECT_NE(log.find("KMemManager::Leak Detected, Size = 33"), std::string::npos);
    EXPECT_NE(log.find("KMemManager::Leak Detected, Size = 3000"), std::string::npos);
    EXPECT_EQ(log.find("Size = 7"), std::string::npos);
}

TEST_F(MemoryTest, MemStack) {
    KMemStack s;
    EXPECT_EQ(s.GetChunkSize(), 65536);
    EXPECT_EQ(s.GetStackSize(), 0);
    s.Init(1024);
    void* a = s.Push(100);
    void* b = s.Push(100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Aligned16(a));
    EXPECT_TRUE(Aligned16(b));
    // Both addresses are multiples of 16, so a distance of at least 100 is really 112 or more.
    EXPECT_GE(static_cast<char*>(b) - static_cast<char*>(a), 100);
    EXPECT_EQ(s.Push(-1), nullptr);
    // The two pushes above use at least 212 bytes, which leaves at most 812 of the 1024.
    void* c = s.Push(1000);  // does not fit: a second chunk
    ASSERT_NE(c, nullptr);
    // The first chunk counts with its full 1024 bytes, the current one only with the 1000 in use,
    // 2024 in all.
    EXPECT_EQ(s.GetStackSize(), 1024 + 1000);
    void* big = s.Push(4096);  // above the chunk size: the chunk size grows
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(s.GetChunkSize(), 4096);
    std::memset(big, 1, 4096);
    s.Free(big);  // does nothing

    plat::null::TakeMessageBoxes();
    // Init on a stack in use drops its old chunks: all MAX_CHUNK pushes below succeed, and the
    // size adds up to them alone.
    s.Init(64);
    // Each push fills a 64-byte chunk exactly, so each one needs a new chunk and the limit is
    // reached without waste.
    for (int i = 0; i < KMemStack::MAX_CHUNK; ++i) ASSERT_NE(s.Push(64), nullptr) << i;
    EXPECT_EQ(s.Push(64), nullptr);  // the eleventh chunk
    auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "KMemStack : Chunk over flow");
    // The refused push adds nothing, so the size stays at 640.
    EXPECT_EQ(s.GetStackSize(), 10 * 64);
    s.FreeAllChunks();
    EXPECT_EQ(s.GetStackSize(), 0);
    // The stack can be used again after all chunks are freed, and a push of 0 bytes still returns
    // a pointer.
    EXPECT_NE(s.Push(0), nullptr);
}

}  // namespace

// Physical memory figures: the real ones from the system, the null backend's
// from the test override; pages made ready for writing.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "platform/Backend.h"
#include "platform/Memory.h"

TEST(MemoryStatus, RealFiguresAreConsistent) {
    plat::SetBackend(plat::Backend::Real);
    plat::MemoryStatus m;
    ASSERT_TRUE(plat::GetMemoryStatus(&m));
    EXPECT_GT(m.totalPhysical, 0u);
    EXPECT_LE(m.availablePhysical, m.totalPhysical);
    EXPECT_FALSE(plat::GetMemoryStatus(nullptr));
    plat::SetBackend(plat::Backend::Null);
}

TEST(MemoryStatus, NullBackendAnswersTheOverride) {
    plat::SetBackend(plat::Backend::Null);
    plat::MemoryStatus m;
    ASSERT_TRUE(plat::GetMemoryStatus(&m));
    EXPECT_GT(m.availablePhysical, m.totalPhysical >> 5);  // ample by default
    plat::null::SetMemoryStatusForTests({1000, 10});
    ASSERT_TRUE(plat::GetMemoryStatus(&m));
    EXPECT_EQ(m.totalPhysical, 1000u);
    EXPECT_EQ(m.availablePhysical, 10u);
    plat::null::SetMemoryStatusForTests({uint64_t(8) << 30, uint64_t(4) << 30});
}

// Pages made ready for writing are present at once (no fault at their first
// write) and keep what they hold; the pages the block only partly covers
// are left alone.
TEST(PrepareForWriting, MakesTheWholePagesPresentAndKeepsTheirContents) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = 8;
    void* block = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(block);
    bytes[0] = 7;  // the first page present, with something in it
    auto present = [&] {
        std::vector<unsigned char> v(pages);
        EXPECT_EQ(mincore(block, pages * page, v.data()), 0);
        std::vector<bool> out;
        for (unsigned char c : v) out.push_back(c & 1);
        return out;
    };
    ASSERT_EQ(present(), (std::vector<bool>{true, false, false, false, false, false, false, false}));
    // The last page tells whether the kernel offers it at all.
    if (madvise(bytes + 7 * page, page, MADV_POPULATE_WRITE) != 0) {
        munmap(block, pages * page);
        GTEST_SKIP() << "the kernel does not prepare pages";
    }
    // From inside the first page to inside the seventh: pages 1 to 5 whole.
    plat::PrepareForWriting(bytes + 10, 6 * page);
    EXPECT_EQ(present(), (std::vector<bool>{true, true, true, true, true, true, false, true}));
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[page * 3 + 5], 0);
    plat::PrepareForWriting(nullptr, 0);
    plat::PrepareForWriting(bytes + 1, 10);  // no whole page: nothing
    munmap(block, pages * page);
}

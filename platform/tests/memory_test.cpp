// Physical memory figures: the real ones from the system, the null backend's
// from the test override; pages made ready for writing.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

namespace {
// The flags /proc/self/smaps gives the mapping that holds `at` ("" when
// none does).
std::string MappingFlags(const void* at) {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return "";
    const auto a = reinterpret_cast<uintptr_t>(at);
    char line[512];
    bool inside = false;
    std::string flags;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long lo = 0, hi = 0;
        if (std::sscanf(line, "%lx-%lx ", &lo, &hi) == 2 && std::strchr(line, '-') < std::strchr(line, ' ')) {
            inside = lo <= a && a < hi;
        } else if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
            flags = line + 8;
            break;
        }
    }
    std::fclose(f);
    return flags;
}
// Large pages on advice (or always) according to the system's setting.
bool LargePagesOffered() {
    FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f) return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && std::strstr(line, "[never]") == nullptr;
}
bool Advised(const void* at) { return MappingFlags(at).find(" hg") != std::string::npos; }
}  // namespace

// Only the whole 2 MB blocks inside the range are advised: the parts of a
// block the range only touches keep small pages.
TEST(AdviseLargePages, AdvisesTheWholeBlocksInsideTheRange) {
    constexpr size_t kBlock = size_t{2} << 20;
    const size_t size = 5 * kBlock;
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* bytes = static_cast<char*>(map);
    // The first whole block of the mapping, and the range from just inside
    // it to just inside the third block after it: two whole blocks.
    char* first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(bytes) + kBlock - 1) & ~(kBlock - 1));
    char* from = first + 4096;
    char* to = first + 3 * kBlock + 4096;
    ASSERT_LE(to, bytes + size);
    EXPECT_EQ(plat::AdviseLargePages(first + 10, kBlock), 0u);  // no whole block
    EXPECT_EQ(plat::AdviseLargePages(nullptr, size), 0u);
    EXPECT_FALSE(Advised(first));
    if (!LargePagesOffered()) {
        munmap(map, size);
        GTEST_SKIP() << "the system offers no large pages";
    }
    const size_t advised = plat::AdviseLargePages(from, static_cast<size_t>(to - from));
    EXPECT_EQ(advised, 2 * kBlock);
    EXPECT_FALSE(Advised(first)) << "the block the range starts inside";
    EXPECT_TRUE(Advised(first + kBlock));
    EXPECT_TRUE(Advised(first + 3 * kBlock - 1));
    EXPECT_FALSE(Advised(first + 3 * kBlock)) << "the block the range ends inside";
    munmap(map, size);
}

// Once taken from the heap, a block of a few megabytes lies below the break
// (where the heap's large pages are), not in a mapping of its own.
TEST(TakeLargeBlocksFromHeap, ABigBlockThenComesFromTheHeap) {
    constexpr size_t kBig = size_t{4} << 20;
    if (!plat::TakeLargeBlocksFromHeap(size_t{32} << 20))
        GTEST_SKIP() << "the allocator takes no such setting (the sanitizers' own)";
    EXPECT_FALSE(plat::TakeLargeBlocksFromHeap(0));
    EXPECT_FALSE(plat::TakeLargeBlocksFromHeap(size_t{1} << 40));
    void* block = std::malloc(kBig);
    ASSERT_NE(block, nullptr);
    const auto* at = static_cast<const char*>(block);
    // A mapping of its own would lie far above the break.
    EXPECT_LE(at + kBig, static_cast<const char*>(sbrk(0)));
    std::free(block);
}

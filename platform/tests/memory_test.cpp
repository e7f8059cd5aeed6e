// Physical memory figures: the real ones from the system, the null backend's
// from the test override.
#include <gtest/gtest.h>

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

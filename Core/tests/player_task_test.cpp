// Task variables and temporary values: the store's rules and the server's
// task messages.
#include <gtest/gtest.h>

#include <vector>

#include "core/CoreNotify.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"
#include "support/WorldFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The tests feed raw message bytes through Dispatch and read the result from player slot 1 with
// Task(). The callback is lent in SetUp so that each test can also check which notifications a
// message raised.
class PlayerTask : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendCallback();
    }
    KPlayerTask& Task() { return g_Player[1].m_cTask; }
    void Dispatch(const Bytes& m) { DispatchServerMessage(m.data(), static_cast<uint32_t>(m.size())); }
    // The message is 1 + 4 + 4 + 1 = 10 bytes; the last byte picks the table, 1 for the temporary
    // values and 0 for the task values.
    static Bytes TaskValue(uint32_t id, int32_t value, uint8_t temporary) {
        plat::ByteWriter w;
        w.u8(0x9B).u32(id).i32(value).u8(temporary);
        return w.buffer();
    }
};

TEST(PlayerTaskStore, ValuesAreAbsentAsZeroAndZeroErases) {
    KPlayerTask task(nullptr);
    EXPECT_EQ(task.GetValue(7), 0);
    task.SetValue(7, 5);
    task.SetValue(8, -3);
    EXPECT_EQ(task.GetValue(7), 5);
    EXPECT_EQ(task.GetValue(8), -3);
    EXPECT_EQ(task.Count(), 2u);
    // The count falls from 2 to 1, so writing zero removes the entry and does not keep a stored
    // zero.
    task.SetValue(7, 0);
    EXPECT_EQ(task.GetValue(7), 0);
    EXPECT_EQ(task.Count(), 1u);
    // Storing 0 for an absent id inserts nothing.
    task.SetValue(99, 0);
    EXPECT_EQ(task.Count(), 1u);

    task.SetValue(10, 1);
    task.SetValue(11, 1);
    task.SetValue(12, 1);
    // Both ends belong to the range: 10 and 11 go and 12 stays. That 9 was never set does no harm.
    task.EraseRange(9, 11);
    EXPECT_EQ(task.GetValue(10), 0);
    EXPECT_EQ(task.GetValue(11), 0);
    EXPECT_EQ(task.GetValue(12), 1);
    task.EraseRange(12, 11);  // an empty range erases nothing
    EXPECT_EQ(task.GetValue(12), 1);

    // The first number goes into the high 16 bits of the key and the second into the low 16, so
    // (2, 3) is 0x20003. The value lands there only with a last argument of 0; with 1 or -1 the
    // key reads 0.
    task.SetPairValue(2, 3, 9, 0);
    EXPECT_EQ(task.GetValue((2u << 16) | 3u), 9);
    task.SetPairValue(2, 4, 9, 1);
    EXPECT_EQ(task.GetValue((2u << 16) | 4u), 0);
    task.SetPairValue(0, 0, 9, -1);
    EXPECT_EQ(task.GetValue(0), 0);

    // Temporary values: 0..255 only.
    task.SetTempValue(255, 4);
    task.SetTempValue(256, 4);
    task.SetTempValue(-1, 4);
    EXPECT_EQ(task.GetTempValue(255), 4);
    EXPECT_EQ(task.GetTempValue(256), 0);
    EXPECT_EQ(task.GetTempValue(-1), 0);

    task.Reset();
    EXPECT_EQ(task.Count(), 0u);
    EXPECT_EQ(task.GetTempValue(255), 0);
}

TEST_F(PlayerTask, TaskValueMessagesSetValuesAndNotify) {
    Dispatch(TaskValue(4, 17, 1));
    EXPECT_EQ(Task().GetTempValue(4), 17);
    EXPECT_EQ(Task().GetValue(4), 0);
    ASSERT_EQ(callback.Notifications(NTF_SERIES_KILL).size(), 1u);
    EXPECT_EQ(callback.Notifications(NTF_SERIES_KILL)[0].param1, 17);

    // A task value with id 4 does not count as a series kill.
    Dispatch(TaskValue(4, 5, 0));
    EXPECT_EQ(Task().GetValue(4), 5);
    EXPECT_EQ(callback.Notifications(NTF_SERIES_KILL).size(), 1u);

    // Id 2043 is the one that tells the team bar, and it does so from the task values, where id 4
    // is silent.
    Dispatch(TaskValue(2043, 3, 0));
    ASSERT_EQ(callback.Notifications(NTF_TEAM_BAR).size(), 1u);
    EXPECT_EQ(callback.Notifications(NTF_TEAM_BAR)[0].param1, 3);

    // A temporary index beyond the table is ignored.
    Dispatch(TaskValue(300, 1, 1));
    // 300 & 0xFF is 44, the slot a wrapped index would have hit.
    EXPECT_EQ(Task().GetTempValue(300 & 0xFF), 0);
}

TEST_F(PlayerTask, TaskListStopsAtTheFirstZeroIdAndAfter79Pairs) {
    plat::ByteWriter w;
    w.u8(0x9C).u32(1).i32(10).u32(2).i32(20).u32(0).i32(30).u32(4).i32(40);
    Bytes m = w.buffer();
    // 1 + 80 x 8 = 641 bytes is the least the handler of this id accepts, so the short list is
    // padded with zeros.
    m.resize(641, 0);
    Dispatch(m);
    EXPECT_EQ(Task().GetValue(1), 10);
    EXPECT_EQ(Task().GetValue(2), 20);
    EXPECT_EQ(Task().GetValue(4), 0);
    EXPECT_EQ(Task().Count(), 2u);

    // 80 pairs written: only 79 fit and are read.
    Task().Reset();
    plat::ByteWriter full;
    full.u8(0x9C);
    for (uint32_t i = 1; i <= 80; ++i) full.u32(i).i32(static_cast<int32_t>(i));
    Bytes all = full.buffer();
    // The 80 pairs already take exactly 641 bytes, so this cuts nothing off; the last pair is in
    // the message and is still left unread.
    all.resize(641);
    Dispatch(all);
    EXPECT_EQ(Task().Count(), 80u - 1);
    EXPECT_EQ(Task().GetValue(79), 79);
    EXPECT_EQ(Task().GetValue(80), 0);
}

}  // namespace

/*
 * Builds a world on two tables that hold a header row and no entries, then adds characters and
 * feeds server messages through the real dispatcher.
 */
#include "support/PlayerWorld.h"

#include "npc/KNpcSet.h"
#include "protocol/S2CDispatch.h"

void PlayerWorldFixture::SetUp() {
    WorldFixture::SetUp();
    Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
    Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\n");
    // Init needs both tables in place; a failure leaves SetUp before anything is lent.
    ASSERT_EQ(NpcSet.Init(), 1);
    LendCallback();
    LendNetClient();
    FixedTicks::now = 0xA0B0C0D0u;
}

void PlayerWorldFixture::TearDown() {
    NpcSet.Release();
    WorldFixture::TearDown();
}

int PlayerWorldFixture::AddCharacter(uint32_t id, int level, uint32_t playerId) {
    // The high half 0xFFFF is template -1, the low half the level: 12 gives 0xFFFF000C.
    const int index = NpcSet.AddNpc(0, 0xFFFF0000u | static_cast<uint32_t>(level), 0, -1, 0, 0, 0, 0, 0);
    NpcSet.SetNpcId(index, id);
    if (playerId) NpcSet.SetPlayerId(index, playerId);
    return index;
}

void PlayerWorldFixture::Dispatch(const std::vector<uint8_t>& message) {
    DispatchServerMessage(message.data(), static_cast<uint32_t>(message.size()));
}

/*
 * Fills the sync with fixed values, each different, so swapped fields show up in a test.
 */
#include "support/WorldMessages.h"

testkit::Bytes TestCurrentPlayer(uint32_t npcId) {
    testkit::CurrentPlayerFields f;
    f.npcId = npcId;
    f.baseCapacity = 300;
    for (int i = 0; i < 4; ++i) f.attributes[i] = static_cast<uint16_t>(20 + i);
    f.luck = 7;
    // Needs more than 32 bits, so a truncated experience would be noticed.
    f.experience = 0x123456789ull;
    f.characterByte = 9;
    f.extBagRows = 2;
    f.extRepCount = 1;
    f.faction = 3;
    f.value29 = 29;
    f.value31 = 31;
    f.money = 5000;
    f.storedMoney = 6000;
    f.word41 = 41;
    f.word45 = 45;
    return testkit::CurrentPlayerSync(f);
}

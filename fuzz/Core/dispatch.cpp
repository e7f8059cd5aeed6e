// Feeds arbitrary game-server frames to the whole world: the whole input goes
// through the frame splitter, then the input's tail is handed as one message
// to every registered handler in turn (with the handler's id in byte 0), so
// each handler meets truncated, overlong and garbage messages.  The buffers
// are exactly as long as the data, so any read past a message is caught.
//
// The world is the sample game folder's (<build>/sample-game, beside the
// folder of this program), started once per process as the program starts
// it: every table loaded, the first map entered and the player bound, with
// a sword, a potion and skills of the sample's own, so that the item, skill,
// missile and character handlers run to their ends.  After each input the
// characters it brought, its items and its missiles go again, and the world
// is entered anew only when the input took the player or the map away.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ServerMessages.h"
#include "WorldMessages.h"
#include "core/WorldModules.h"
#include "core/WorldReset.h"
#include "core/iCoreShell.h"
#include "engine/KFilePath.h"
#include "item/KItemSet.h"
#include "item/KPlayerItems.h"
#include "map/KSubWorld.h"
#include "missile/KMissile.h"
#include "npc/KNpcSet.h"
#include "platform/Backend.h"
#include "player/KPlayer.h"
#include "protocol/Protocol.h"
#include "protocol/S2CDispatch.h"

namespace {

constexpr uint32_t kPlayerNpc = 1000;
constexpr uint32_t kPlayerId = 500;
constexpr int kX = 1600, kY = 3200;

iCoreShell* Shell() { return CoreGetShell(CORE_INTERFACE_VERSION); }

void Feed(const testkit::Bytes& message) {
    std::vector<uint8_t> copy(message);
    Shell()->HandlePacket(copy.data(), static_cast<uint32_t>(copy.size()));
}

// What the game server sends when the player enters the world.
void EnterWorld() {
    for (const testkit::Bytes& message : testkit::EnterMapOne(kPlayerNpc, kPlayerId, kX, kY, "Fuzz")) Feed(message);
    Feed(testkit::SyncEnd());
    Feed(testkit::WorldEntered());
}

// The player's things, which the handlers find by their server ids (1, 2
// and the skills 1 to 3 of the sample's tables).
void GiveThings() {
    testkit::ItemRecordFields sword;
    sword.serverId = 1;
    sword.genre = 1;
    sword.detail = 1;
    sword.particular = 1;
    sword.level = 1;
    sword.durability = 100;
    Feed(testkit::SyncItem(room_bag, 0, 0, sword));
    testkit::ItemRecordFields potion;
    potion.serverId = 2;
    potion.genre = 6;
    potion.detail = 1;
    potion.particular = 1;
    potion.level = 1;
    potion.stack = 5;
    Feed(testkit::SyncItem(room_bag, 2, 0, potion));
    for (int32_t skill = 1; skill <= 3; ++skill) Feed(testkit::SkillAdd(skill, 1, 0, skill));
}

bool PlayerBound() {
    const int npc = g_nClientPlayerNpc;
    return npc > 0 && NpcSet.IsUsed(npc) && NpcSet.SearchID(kPlayerNpc) == npc && SubWorld[0].m_nMapId == 1;
}

void StartWorld() {
    // <build>/fuzz/<this program> -> <build>/sample-game.
    const std::filesystem::path sample =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "sample-game";
    if (!std::filesystem::exists(sample / "config.ini")) {
        std::fprintf(stderr, "dispatch: needs the sample game folder at %s (build the target sample-game)\n",
                     sample.c_str());
        std::abort();
    }
    g_SetRootPath(sample.string().c_str());
    if (!Shell()->InitGlobalEnv() || !Shell()->StartWorld()) std::abort();
    EnterWorld();
    if (!PlayerBound()) {
        std::fprintf(stderr, "dispatch: the player did not enter the sample world\n");
        std::abort();
    }
    GiveThings();
}

// Back to the entered world: the characters but the player, every item and
// every missile go, the player's things come back.
void Tidy() {
    for (int npc = NpcSet.GetNextNpcIndex(0); npc > 0;) {
        const int next = NpcSet.GetNextNpcIndex(npc);
        if (npc != g_nClientPlayerNpc) NpcSet.Remove(npc);
        npc = next;
    }
    g_PlayerItems.RemoveAll();
    g_ItemSet.RemoveAll();
    g_MissileManager.RemoveAll();
    if (!PlayerBound()) {
        NpcSet.RemoveAll();
        EnterWorld();
    }
    GiveThings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        // Messages may ask for web pages: the null platform only records them.
        plat::SetBackend(plat::Backend::Null);
        ResetWorldState();
        StartWorld();
        return true;
    }();
    (void)once;
    // The first byte chooses whether the late ids are variable yet.
    if (size == 0) return 0;
    S2CSetLateIdsVariable((data[0] & 1) != 0);
    ++data;
    --size;

    std::vector<uint8_t> frame(data, data + size);
    CoreHandleServerFrame(frame.empty() ? nullptr : frame.data(), static_cast<uint32_t>(frame.size()));

    for (int id = S2C_PROTOCOL_FIRST; id <= S2C_PROTOCOL_LAST; ++id) {
        if (!GetS2CHandler(id)) continue;
        std::vector<uint8_t> message(size + 1);
        message[0] = static_cast<uint8_t>(id);
        if (size) std::memcpy(message.data() + 1, data, size);
        Shell()->HandlePacket(message.data(), static_cast<uint32_t>(message.size()));
    }
    Tidy();
    return 0;
}

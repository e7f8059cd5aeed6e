// Putting on and taking off a worn armour of six attributes on the client
// character, as the server's move results do it (bag -> body part -> bag).
// Reports the time of one put-on and take-off pair (goal: well under 50 µs).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "engine/KFilePath.h"
#include "engine/KTabFile.h"
#include "item/KItemSet.h"
#include "item/KPlayerItems.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "platform/ByteReader.h"
#include "platform/ScratchFolder.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"

namespace fs = std::filesystem;

namespace {

// Minimum and maximum are equal for each of the six attributes, so the table leaves no range for
// their values: 100, 50, 20, 5, 15 and 7.
constexpr const char* kArmour =
    "Name\tGenre\tDetailType\tParticularType\tLevel\t"
    "BasicProp1Type\tBasicProp1PA1Min\tBasicProp1PA1Max\tBasicProp2Type\tBasicProp2PA1Min\tBasicProp2PA1Max\t"
    "BasicProp3Type\tBasicProp3PA1Min\tBasicProp3PA1Max\tBasicProp4Type\tBasicProp4PA1Min\tBasicProp4PA1Max\t"
    "BasicProp5Type\tBasicProp5PA1Min\tBasicProp5PA1Max\tBasicProp6Type\tBasicProp6PA1Min\tBasicProp6PA1Max\n"
    "Armour\t1\t3\t1\t0\tlifemax_v\t100\t100\tmanamax_v\t50\t50\tarmordefense_v\t20\t20\t"
    "addexdefence_v\t5\t5\tlifemax_p\t15\t15\tmanamax_p\t7\t7\n";

// Hands the bytes straight to the dispatcher, so the timing covers message handling but no
// network.
void Send(const std::vector<uint8_t>& m) { DispatchServerMessage(m.data(), static_cast<uint32_t>(m.size())); }

struct BenchWorld {
    // Must stay declared before root, which is initialised from its path.
    plat::ScratchFolder scratch{"item-equip-bench"};
    fs::path root = scratch.Path();

    void Write(const std::string& rel, const std::string& text) {
        fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    BenchWorld() {
        // A failed setup step ends the program at once, since timings from a half-built world
        // would mean nothing.
        if (!scratch.IsValid()) std::abort();
        InstallWorld();
        g_SetRootPath(root.string().c_str());
        Write("settings/npc/NpcGoldTemplate.txt", "Id\tName\n");
        Write("settings/npc/npcs.txt", "Name\tId\tKind\tCamp\n");
        auto bank = std::make_unique<KItemPropertyBank>();
        bank->SetVersion(1);
        auto* tab = static_cast<KTabFileImpl*>(g_CreateTabFile());
        if (!tab->LoadBuffer(kArmour, std::char_traits<char>::length(kArmour))) std::abort();
        bank->m_General[2].LoadFrom(tab);
        tab->Release();
        if (!g_ItemSet.InitWith(std::move(bank)) || NpcSet.Init() != 1) std::abort();
        const int npc = NpcSet.AddNpc(0, 0xFFFF0000u | 50u, 0, -1, 0, 0, 0, 0, 0);
        NpcSet.SetNpcId(npc, 7);
        NpcSet.SetPlayerId(npc, 8);
        plat::ByteWriter sync;
        // The id 7 is the one just given to the character; handling this message must make that
        // character the client's own, which the check after Send confirms.
        sync.u8(0x44).u32(7);
        for (int i = 0; i < 44; ++i) sync.u8(0);
        Send(sync.buffer());
        if (g_nClientPlayerNpc != npc) std::abort();
        g_Npc[npc].AddMaxLife(1000, 0, 0);
        // The armour, synced into the bag: {u8 id, u16 length, room, y, x, 90-byte record}.
        plat::ByteWriter item;
        // The length 95 counts its own 2 bytes, the 3 of room, y and x, and the 90-byte record,
        // but not the leading id byte.
        item.u8(0x6C).u16(95).u8(room_bag).u8(0).u8(0);
        // The record adds up to 90: 11 bytes on this line, 48 for twelve 32-bit values, 7 and 12
        // for the next two groups, and 12 for the last three values. Changing a field means
        // changing the length as well.
        item.u32(500).u8(1).u16(3).u16(1).u8(1).u8(0);
        for (int i = 0; i < 12; ++i) item.i32(0);
        item.u8(1).u32(1).u16(1);
        for (int i = 0; i < 12; ++i) item.u8(0);
        item.u32(100u << 3).u32(0).u32(0);
        Send(item.buffer());
        if (!g_PlayerItems.GetItemAtXY(room_bag, 0, 0)) std::abort();
    }
    ~BenchWorld() {
        // Runs before the scratch member is destroyed, so the world is reset and the root path
        // cleared while the folder still exists.
        ResetWorldState();
        g_SetRootPath(nullptr);
    }
};

void BM_PutOnAndTakeOffSixAttributes(benchmark::State& state) {
    BenchWorld world;
    // After the first two bytes come the source room with its two coordinates, then the target in
    // the same form. The second message swaps the two places, so each iteration starts with the
    // armour back at 0, 0 in the bag.
    const std::vector<uint8_t> on{0x6B, 1, room_bag, 0, 0, room_equip, itempart_body, 0};
    const std::vector<uint8_t> off{0x6B, 1, room_equip, itempart_body, 0, room_bag, 0, 0};
    // Taken while the armour lies in the bag, so it is the value that every put-on and take-off
    // pair must return to.
    const int lifeBefore = g_Npc[g_nClientPlayerNpc].m_nLifeMax;
    for (auto _ : state) {
        Send(on);
        Send(off);
    }
    // One check after the loop is enough to notice life left behind by the pairs, and it adds
    // nothing to the measured time. It covers maximum life only, not the other attributes.
    if (g_Npc[g_nClientPlayerNpc].m_nLifeMax != lifeBefore) state.SkipWithError("the attributes did not come off");
}
BENCHMARK(BM_PutOnAndTakeOffSixAttributes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

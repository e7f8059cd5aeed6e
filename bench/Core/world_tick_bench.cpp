// One world tick of a busy screen on a loaded map: 255 characters standing
// around the client's, 255 ground objects and 499 missiles (a third flying
// straight and replaced when they leave or end, a third circling, a third
// homing on characters), each testing the cells it enters.  Reports the time
// per tick (goal: under 1 ms on one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/WorldInstall.h"
#include "engine/KFilePath.h"
#include "map/KMapCoords.h"
#include "map/KRegionFileWriter.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "missile/KMissile.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "object/KObj.h"
#include "platform/ScratchFolder.h"
#include "player/KPlayer.h"
#include "scene/KScenePlaceC.h"

namespace fs = std::filesystem;

namespace {

// Writes a small game folder to disk, loads it with the game's own loaders and times the
// sub-world's step over it. BenchWorld prepares everything once, in a fixed order: root path and
// data files, then the tables, the map, the missile manager and the characters. Missiles come
// last, since each one names a character as launcher and as target. They are topped up off the
// clock, so that each timed tick starts from the same number.
constexpr int kOx = 5 * 512, kOy = 5 * 1024;  // region (5, 5)

struct BenchWorld {
    plat::ScratchFolder scratch{"world-tick-bench"};
    fs::path root = scratch.Path();

    void Write(const std::string& name, const std::string& bytes) {
        fs::path p = root;
        std::string rel = name;
        for (char& c : rel)
            if (c == '\\') c = '/';
        // The leading slash has to go: appending a rooted path to an fs::path replaces what was
        // there, and the file would land outside the scratch folder.
        p /= rel.substr(rel.find_first_not_of('/'));
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    BenchWorld() {
        if (!scratch.IsValid()) std::abort();
        InstallWorld();
        g_SetRootPath(root.string().c_str());
        Write("\\settings\\maps\\maplist.txt",
              "TemplateId\tMapName\tResName\tMapType\tNormalDropFile\nskipped\t\t\t\t\n1\tTown\ttown\tnormal\td\n");
        Write("\\maps\\town.wor", "[Main]\nName=town\n");
        for (int ry = 4; ry <= 6; ++ry)
            for (int rx = 4; rx <= 6; ++rx) {
                map::KRegionFileWriter w;
                // 255 trees on the middle region, one every other cell.
                if (rx == 5 && ry == 5)
                    for (int i = 0; i < 255; ++i)
                        w.AddObject(1, 0, kOx + (i % 16) * 32 + 16, kOy + (i / 16) * 64 + 48, 0);
                char name[96];
                // The row goes into the folder name and the column into the file name: rx 5, ry 4
                // gives v_004\005_Region_C.dat.
                std::snprintf(name, sizeof name, "\\maps\\town\\v_%03d\\%03d_Region_C.dat", ry, rx);
                const std::vector<uint8_t> bytes = w.Build();
                Write(name, std::string(bytes.begin(), bytes.end()));
            }
        Write("\\settings\\obj\\ObjData.txt", "Name\tX\tKind\tScript\tImage\tSound\tLife" + std::string(23, '\t') +
                                                  "\nTree\t\tMapObj\t\t\\spr\\tree.spr\n");
        Write("\\settings\\obj\\MoneyObj.txt", "Id\n");
        Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\nWolf\t1\t0\t5\n");
        Write("\\settings\\fightskill\\missile.txt",
              "MissileId\tMoveKind\tSpeed\tLifeTime\tMissileHeight\tCollidRange\tDmgRange\tParam1\tParam2\t"
              "AnimFile1\tAnimFileInfo1\tAnimFile2\tAnimFileInfo2\tLoopPlay\n"
              "1\t1\t25\t60\t10\t1\t1\t0\t0\t\\spr\\s.spr\t4,1,1\t\\spr\\f.spr\t16,8,1\t1\n"
              "2\t3\t10\t100000\t10\t1\t1\t1\t1\t\t\t\\spr\\f.spr\t16,8,1\t1\n"
              "3\t5\t12\t100000\t10\t3\t1\t0\t0\t\t\t\\spr\\f.spr\t16,8,1\t1\n");
        if (g_SubWorldSet.Init() != 1 || NpcSet.Init() != 1 || ObjSet.Init() != 1 || !g_ScenePlace.StartLoader())
            std::abort();
        SubWorld[0].LoadMap(1, map::PackRegionId(5, 5), 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (g_MissileManager.Init() != 1) std::abort();
        for (int i = 0; i < 255; ++i) {
            // Sixteen to a row, 32 apart across and 64 down: i = 17 stands at column 1, row 1,
            // which is (2608, 5200). The last row is at y 6096, still inside the region, which
            // ends at 6144.
            const int n = NpcSet.AddNpcAtMapPos(1, (0xFFFFu << 16) | 1u, 0, kOx + (i % 16) * 32 + 16,
                                                kOy + (i / 16) * 64 + 16, 0);
            if (n <= 0) std::abort();
            if (i == 0) g_nClientPlayerNpc = n;
        }
    }

    // Tops the table up to 499 missiles of the three kinds.
    static void FillMissiles() {
        static int turn = 0;
        while (g_MissileManager.UsedCount() < MAX_MISSILE - 1) {
            // turn outlives the call, so a refill carries on the sequence of kinds and places. The
            // first missile is kind 1 at (2088, 4136); the remainders keep x below 3538 and y
            // below 7126, inside the window's ends at 3584 and 7168.
            const int kind = 1 + turn % 3;
            // Over the loaded window of 3 x 3 regions.
            const int x = kOx - 512 + 40 + (turn * 37) % 1450, y = kOy - 1024 + 40 + (turn * 53) % 2990;
            ++turn;
            const int i = g_MissileManager.Create(0, x, y);
            if (i <= 0) std::abort();
            KMissile& m = g_Missile[i];
            m.InitFromTemplate(kind);
            m.m_nLauncher = g_nClientPlayerNpc;
            m.m_dwLauncherId = g_Npc[m.m_nLauncher].m_dwID;
            m.m_nLauncherSubWorld = 0;
            m.m_nDir = turn % 64;
            // Odd directions fly straight along x, even ones diagonally; 724 on both axes makes a
            // length of about 1024, so the two speeds match.
            m.m_nVx = g_Missile[i].m_nDir % 2 ? 1024 : -724;
            m.m_nVy = g_Missile[i].m_nDir % 2 ? 0 : 724;
            m.m_nLaunchX = x;
            m.m_nLaunchY = y;
            // Targets run over indices 1 to 255 and wrap. As 255 divides by 3, missiles of kind 3
            // take every third index: 4, 7 and so on to 253, then 1.
            m.m_nFollowNpc = 1 + turn % 255;
            m.m_dwFollowId = g_Npc[m.m_nFollowNpc].m_dwID;
            m.Start();
        }
    }
};

void BM_WorldTick(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the world is built once and its state carries over.
    static BenchWorld world;
    int objects = 0;
    for (int i = 1; i < MAX_OBJECT; ++i) objects += Object[i].m_nIndex > 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Keeps every character's stamp one tick ahead of the clock, however many ticks have
        // passed.
        for (int i = 1; i < MAX_NPC; ++i) g_Npc[i].m_uLastSync = SubWorld[0].m_dwCurrentTime + 1;
        BenchWorld::FillMissiles();
        state.ResumeTiming();
        SubWorld[0].Activate();
        SubWorld[0].ProcessMessages();
    }
    int onMap = 0;
    for (int i = 1; i < MAX_NPC; ++i) onMap += g_Npc[i].m_nRegion >= 0;
    state.counters["npcs_on_map"] = onMap;
    state.counters["objects"] = objects;
    // Read after the last tick with no refill since, so it can be lower than the number that tick
    // began with.
    state.counters["missiles"] = g_MissileManager.UsedCount();
}
BENCHMARK(BM_WorldTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

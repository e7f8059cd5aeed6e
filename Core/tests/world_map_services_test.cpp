// The map's services as the shell and the server reach them: the options'
// operation, the object names' switch, the auto-path scene actions, the
// path map loaded on entering a map, and map music started by the end of
// the world's synchronisation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/iCoreShell.h"
#include "engine/KMusic.h"
#include "player/KAutoPath.h"
#include "map/KPathMap.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "npc/Npc.h"
#include "object/KObj.h"
#include "protocol/S2CDispatch.h"
#include "scene/KScenePlaceC.h"
#include "scene/KWeather.h"
#include "sound/KMapMusic.h"
#include "support/WorldFixture.h"

namespace {

// Drives the map services through the shell, SubWorld[0] and the server-message dispatcher, then
// checks the global objects they change. MapServicesTest writes a small map 1 into the fixture's
// folder before each test: the map list, regions, a path file, and weather and music tables.
// QuietMusic takes the place of a real player and records what it is told, so the music test can
// see which file was opened and at what volume.
class QuietMusic : public KMusic {
public:
    std::vector<std::string> opened;
    // Starts at 1 so that the 0 expected later can only come from a SetVolume call.
    long volume = 1;
    bool playing = false;
    int Open(const char* file) override {
        opened.emplace_back(file);
        return 1;
    }
    void Play(int) override { playing = true; }
    void Stop() override { playing = false; }
    void SetVolume(long v) override { volume = v; }
    int IsPlaying() override { return playing; }
    void Close() override {}
};

// Builds a path file for the regions min to max, both ends included: a 16-byte header of four
// int32 bounds, then 2 zero bytes per cell at 16 x 32 cells a region. Regions 4 to 6 on both axes
// give 48 x 96 cells, so 16 + 9216 = 9232 bytes.
std::vector<uint8_t> PathFile(int minX, int minY, int maxX, int maxY) {
    std::vector<uint8_t> b(16 + size_t((maxX - minX + 1) * 16) * ((maxY - minY + 1) * 32) * 2, 0);
    const int32_t head[4] = {minX, minY, maxX, maxY};
    std::memcpy(b.data(), head, 16);
    return b;
}

class MapServicesTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteMapList(Folder(), {{1, "Town", "town"}});
        WriteMapRegions(Folder(), "town", 4, 4, 6, 6, [](map::KRegionFileWriter&, int, int) {});
        Folder().Write("\\settings\\maps\\autopath\\1.map", PathFile(4, 4, 6, 6));
        Folder().Write("\\settings\\Weather\\Weather.ini", "[Weather001]\nLenRate=50\n");
        Folder().Write("\\settings\\music\\MusicSet.txt", "MapId\tFile\n1\ttown.mp3\n");
        // Runs once the files are in place; a failure here is fatal, so gtest skips the test body.
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
    }
};

TEST_F(MapServicesTest, OptionsReachTheirSettings) {
    iCoreShell* shell = Shell();
    EXPECT_EQ(shell->DoAction(ACT_OPTION, 3, 40), 1);
    EXPECT_EQ(g_GetSoundVolume(), 76);
    EXPECT_EQ(g_NpcLink().GetSoundVolume(), 76) << "the characters' and skills' sounds";
    EXPECT_EQ(shell->DoAction(ACT_OPTION, 2, 39), 1);
    EXPECT_EQ(g_MapMusic.VolumeFactor(), 79);
    EXPECT_EQ(shell->DoAction(ACT_OPTION, 5, 0), 1);
    // Weather 1 has its section in Weather.ini, so the null result comes from the option alone;
    // the same call after switching it on finds a weather.
    g_ScenePlace.SetWeather(1);
    EXPECT_EQ(g_ScenePlace.Weather().Current(), nullptr) << "weather switched off";
    EXPECT_EQ(shell->DoAction(ACT_OPTION, 5, 1), 1);
    g_ScenePlace.SetWeather(1);
    EXPECT_NE(g_ScenePlace.Weather().Current(), nullptr);
    EXPECT_EQ(shell->DoAction(ACT_OPTION, 99, 1), 1) << "other sub-ids do nothing";

    LendRepresentShell();
    shell->DoAction(ACT_OPTION, 1, 0);
    ASSERT_FALSE(represent.calls.empty());
    EXPECT_EQ(represent.calls.back().op, "ReservedHook27");

    // The names' switch flips whatever the value.
    ASSERT_EQ(ObjSet.Init(), 0) << "no object tables in this folder";
    // The starting state is read, not assumed, so two flips must lead back to it.
    const int before = shell->QueryData(QRY_SHOW_OBJ_NAMES, 0, 0);
    EXPECT_EQ(shell->DoAction(ACT_SHOW_OBJ_NAMES, 1, 0), 1);
    EXPECT_EQ(shell->QueryData(QRY_SHOW_OBJ_NAMES, 0, 0), before ? 0 : 1);
    shell->DoAction(ACT_SHOW_OBJ_NAMES, 1, 0);
    EXPECT_EQ(shell->QueryData(QRY_SHOW_OBJ_NAMES, 0, 0), before);
}

TEST_F(MapServicesTest, EnteringAMapLoadsItsPathMapAndStopsTheWalk) {
    LendCallback();
    EXPECT_FALSE(g_PathMap.IsLoaded());
    SubWorld[0].OnServerChangeMap(1, 1, map::PackRegionId(5, 5), 0);
    ASSERT_TRUE(g_PathMap.IsLoaded());
    EXPECT_EQ(g_PathMap.MapId(), 1);
    EXPECT_EQ(g_PathMap.Width(), 48);

    // Without a client character no walk starts; the scene action says so.
    callback.calls.clear();
    EXPECT_EQ(Shell()->SceneAction(SACT_AUTO_PATH, 5 * 16 * 2, 5 * 32 + 10), 0);
    EXPECT_FALSE(g_AutoPath.IsActive());
    EXPECT_EQ(Shell()->SceneAction(SACT_AUTO_PATH_FAIL, 0, 0), 0);

    ASSERT_EQ(g_AutoPath.Walk(1, 5 * 512 + 40, 5 * 1024 + 40, 5 * 512 + 400, 5 * 1024 + 40), 1);
    // Drops earlier notifications, so the one looked for below must come from the map change.
    callback.calls.clear();
    SubWorld[0].OnServerChangeMap(2, 1, map::PackRegionId(5, 5), 0);
    EXPECT_FALSE(g_AutoPath.IsActive()) << "a new map stops the walk";
    EXPECT_FALSE(g_PathMap.IsLoaded()) << "map 2 has no path map";
    bool told = false;
    for (const auto& n : callback.Notifications(NTF_AUTO_PATH)) told |= n.param1 == 1 && n.param2 == 0;
    EXPECT_TRUE(told);
}

TEST_F(MapServicesTest, TheEndOfTheWorldsSynchronisationStartsMapMusic) {
    QuietMusic music;
    Shell()->InitGlobalEnv();
    Shell()->SetMusicPlayer(&music);
    SubWorld[0].LoadMap(1, map::PackRegionId(5, 5), 1);
    const uint8_t end[] = {0x43};
    DispatchServerMessage(end, sizeof end);
    ASSERT_EQ(music.opened.size(), 1u);
    EXPECT_EQ(music.opened[0], "town.mp3");
    EXPECT_EQ(music.volume, 0);
    // The player is a local of this test, so the shell must let go of the pointer before it is
    // destroyed.
    Shell()->SetMusicPlayer(nullptr);
}

}  // namespace

// Map music: the tables with their counts held to the tables' sizes, music
// chosen by map and time window at peace and by stage in a fight, single
// files, and the volume.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/KMusic.h"
#include "scene/KWeather.h"
#include "sound/KMapMusic.h"
#include "support/WorldFixture.h"

namespace {

// Keeps what the map music asks of it; a track plays until the test ends it.
class FakeMusic : public KMusic {
public:
    std::vector<std::string> opened;
    int tries = 0;
    int stops = 0;
    long volume = 1;
    bool playing = false;
    int Open(const char* file) override {
        ++tries;
        if (std::string(file) == "bad.mp3") return 0;
        opened.emplace_back(file);
        return 1;
    }
    void Play(int) override { playing = true; }
    void Stop() override {
        ++stops;
        playing = false;
    }
    void SetVolume(long v) override { volume = v; }
    int IsPlaying() override { return playing ? 1 : 0; }
    void Close() override {}
};

struct MapMusicTest : WorldFixture {
    FakeMusic music;
    KMapMusic mm;
    void SetUp() override {
        WorldFixture::SetUp();
        // Map 11: day (0..1000) and evening (1001..2000) music, 50% level at
        // night (from 2001).  Map 12: one file all day.  Map 13 has a set
        // with no file.
        // Each entry takes five columns: file, level, start, end, one unused.
        Folder().Write("\\settings\\music\\MusicSet.txt",
                       "MapId\tF0\tL0\tS0\tE0\tX0\tF1\tL1\tS1\tE1\tX1\tF2\tL2\tS2\tE2\n"
                       "11\tday.mp3\t100\t0\t1000\t-\teve.mp3\t100\t1001\t2000\t-\tnight.mp3\t50\t2001\t172799\n"
                       "12\ttown.mp3\t100\t0\t172799\n"
                       "13\t\t100\t0\t172799\n");
        Folder().Write("\\settings\\music\\MusicFightSet.ini",
                       "[Stage]\nStageNum=2\n"
                       "[Stage0]\nMapNum=2\nMap000=11\nMap001=14\nMusicNum=3\n"
                       "Music000=f1.mp3\nMusic001=f2.mp3\nMusic002=f3.mp3\n"
                       "[Stage1]\nMapNum=1\nMap000=12\nMusicNum=1\nMusic000=town.mp3\n");
        mm.SetPlayer(&music);
        mm.Init();
    }
};

TEST_F(MapMusicTest, TablesAreReadWithTheirCountsHeldToTheTables) {
    EXPECT_EQ(mm.SetCount(), 3u);
    EXPECT_EQ(mm.StageCount(), 2);
    EXPECT_EQ(mm.StageAt(0).musicCount, 3);
    EXPECT_EQ(mm.StageAt(0).maps[2], -1) << "the map list ends after its count";

    Folder().Write("\\settings\\music\\MusicFightSet.ini",
                   "[Stage]\nStageNum=40\n[Stage0]\nMapNum=100\nMap063=7\nMap064=8\nMusicNum=20\n"
                   "Music000=a.mp3\nMusic001=b.mp3\nMusic003=d.mp3\n"
                   "[Stage1]\nMapNum=-3\nMusicNum=-1\n");
    mm.Init();
    EXPECT_EQ(mm.StageCount(), 32);
    EXPECT_EQ(mm.StageAt(0).maps[63], 7);
    EXPECT_EQ(mm.StageAt(0).musicCount, 2) << "the first empty name ends the list";
    EXPECT_EQ(mm.StageAt(1).musicCount, 0);
    EXPECT_EQ(mm.StageAt(1).maps[0], -1);

    Folder().Write("\\settings\\music\\MusicSet.txt", "MapId\tF0\n");
    mm.Init();
    EXPECT_EQ(mm.SetCount(), 0u) << "a header alone gives no sets";
    EXPECT_EQ(mm.StageCount(), 0) << "and the fight file is not read";
    mm.PlayStage(11, 0, 0);
    EXPECT_TRUE(music.opened.empty());
}

TEST_F(MapMusicTest, PeaceMusicFollowsTheMapAndTheTimeWindow) {
    struct Step {
        int map;
        uint32_t time;
        bool trackEnds;  // the playing track ended before this update
        const char* expectOpened;  // nullptr: nothing new opened
    } steps[] = {
        {11, 100, false, "day.mp3"},
        {11, 200, false, nullptr},
        {11, 1500, false, "eve.mp3"},
        {11, 1600, true, "eve.mp3"},           // a track plays once; it starts again
        {11, 172800 + 5, false, "day.mp3"},    // the day wraps to the window at 0
        {15, 10, false, nullptr},              // a map without a set: the music goes on
        {12, 10, false, "town.mp3"},
        {13, 10, false, nullptr},              // an empty file name does not stop it
    };
    mm.PlayStage(steps[0].map, steps[0].time, 0);
    ASSERT_EQ(music.opened.size(), 1u);
    EXPECT_EQ(music.opened.back(), "day.mp3");
    for (size_t i = 1; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        const size_t before = music.opened.size();
        if (s.trackEnds) music.playing = false;
        mm.Update(s.map, s.time, 0);
        if (s.expectOpened) {
            ASSERT_EQ(music.opened.size(), before + 1) << "step " << i;
            EXPECT_EQ(music.opened.back(), s.expectOpened) << "step " << i;
        } else {
            EXPECT_EQ(music.opened.size(), before) << "step " << i;
        }
        EXPECT_TRUE(music.playing) << "step " << i;
    }
}

TEST_F(MapMusicTest, FightMusicComesFromTheMapsStage) {
    mm.PlayStage(11, 100, 0);
    mm.Update(11, 100, 1);
    ASSERT_EQ(music.opened.size(), 2u);
    const std::string first = music.opened.back();
    EXPECT_TRUE(first == "f1.mp3" || first == "f2.mp3" || first == "f3.mp3") << first;
    EXPECT_EQ(mm.CurrentStage(), 0);
    std::set<std::string> heard;
    for (int i = 0; i < 60; ++i) {
        music.playing = false;
        mm.Update(11, 100, 1);
        heard.insert(music.opened.back());
    }
    EXPECT_EQ(heard, (std::set<std::string>{"f1.mp3", "f2.mp3", "f3.mp3"}));

    // Back to peace, then a fight on a map that no stage lists: peace goes on.
    mm.Update(15, 100, 0);
    mm.Update(12, 100, 0);
    EXPECT_EQ(music.opened.back(), "town.mp3");
    const size_t before = music.opened.size();
    mm.Update(16, 100, 1);
    EXPECT_EQ(music.opened.size(), before);
    // A stage whose music is the one playing keeps it.
    mm.Update(12, 100, 0);
    mm.Update(12, 100, 1);
    EXPECT_EQ(music.opened.size(), before);
    EXPECT_EQ(mm.CurrentStage(), 1);
    EXPECT_EQ(music.opened.back(), "town.mp3");
}

TEST_F(MapMusicTest, ASingleFilePlaysOnceAndMapMusicResumes) {
    mm.PlayStage(12, 100, 0);
    mm.PlayFile("");
    EXPECT_EQ(mm.Mode(), KMapMusic::MODE_MAP);
    mm.PlayFile("quest.mp3");
    EXPECT_EQ(mm.Mode(), KMapMusic::MODE_FILE);
    EXPECT_EQ(music.opened.back(), "quest.mp3");
    mm.Update(12, 100, 0);
    EXPECT_EQ(music.opened.back(), "quest.mp3");
    music.playing = false;
    mm.Update(12, 100, 0);
    EXPECT_EQ(mm.Mode(), KMapMusic::MODE_MAP);
    EXPECT_EQ(music.opened.back(), "town.mp3");
    mm.Stop();
    EXPECT_EQ(mm.Mode(), KMapMusic::MODE_OFF);
    EXPECT_FALSE(music.playing);
    const size_t before = music.opened.size();
    mm.Update(12, 100, 0);
    EXPECT_EQ(music.opened.size(), before) << "stopped: updates do nothing";
}

TEST_F(MapMusicTest, AFileThatWillNotOpenIsTriedOnceUntilAnotherOneOpens) {
    Folder().Write("\\settings\\music\\MusicSet.txt",
                   "MapId\tF0\tL0\tS0\tE0\n12\ttown.mp3\t100\t0\t172799\n15\tbad.mp3\t100\t0\t172799\n");
    mm.Init();
    mm.PlayStage(15, 100, 0);
    for (int frame = 0; frame < 50; ++frame) mm.Update(15, 100 + frame, 0);
    EXPECT_EQ(music.tries, 1) << "a silent map does not open its broken file every frame";
    EXPECT_FALSE(music.playing);

    mm.Update(12, 200, 0);
    EXPECT_EQ(music.opened.back(), "town.mp3");
    music.playing = false;
    mm.Update(15, 300, 0);
    for (int frame = 0; frame < 50; ++frame) mm.Update(15, 300 + frame, 0);
    EXPECT_EQ(music.tries, 3) << "back on the map after another file opened: one more try";
}

TEST_F(MapMusicTest, VolumeFollowsTheEntrysLevelAndTheOption) {
    mm.PlayStage(11, 5000, 0);  // night: level 50
    EXPECT_EQ(music.opened.back(), "night.mp3");
    EXPECT_EQ(music.volume, -5000);
    mm.SetVolumeFactor(0);
    EXPECT_EQ(music.volume, -10000);
    mm.SetVolumeFactor(g_VolumeCurve(39));
    const long at39 = music.volume;
    mm.SetVolumeFactor(g_VolumeCurve(40));
    EXPECT_LT(music.volume, at39) << "option 40 is quieter than 39";

    // The lent object is the world's: none lent, nothing is played.
    KMapMusic world;
    world.Init();
    world.PlayStage(11, 100, 0);
    EXPECT_EQ(world.CurrentFile()[0], '\0');
}

}  // namespace

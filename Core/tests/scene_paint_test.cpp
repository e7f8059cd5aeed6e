// Painting a frame of a small generated map through the recording
// presentation shell, moving objects and their interpolation, the limit of
// shown characters, and the camera operations.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "assembly/KCoreShell.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "npc/KNpcLink.h"
#include "scene/KScenePlaceC.h"
#include "support/WorldFixture.h"

namespace {

// What a frame drew, in order: batches by kind and name, and moving objects.
std::vector<std::string> g_Seq;
uint32_t g_Now = 0;

// Also keeps the camera, what each picture was last drawn from and the
// ground records of the frame.
class SequenceShell : public RecordingRepresentShell {
public:
    void DrawBatch(int count, void* records, int kind, int singlePlane) override {
        RecordingRepresentShell::DrawBatch(count, records, kind, singlePlane);
        const size_t size = RecordSize(kind);
        for (int i = 0; i < count && size; ++i) {
            KDrawImage d;
            std::memcpy(&d, static_cast<uint8_t*>(records) + size * i, sizeof d);
            g_Seq.push_back(std::to_string(kind) + ":" + std::string(d.name));
            if (kind == DRAW_KIND_IMAGES && std::strncmp(d.name, "_*PlaceGround*", 14) == 0) grounds.push_back(d);
        }
    }
    void SetCamera(int x, int y, int z) override {
        RecordingRepresentShell::SetCamera(x, y, z);
        cameraX = x;
        cameraY = y;
    }
    void ClearImage(const char* name, uint32_t id, int32_t pos) override {
        RecordingRepresentShell::ClearImage(name, id, pos);
        pictures[name].clear();
    }
    void DrawBatchOnImage(int count, KDrawImage* records, int kind, const char* target, uint32_t id,
                          int16_t* pos) override {
        RecordingRepresentShell::DrawBatchOnImage(count, records, kind, target, id, pos);
        for (int i = 0; i < count; ++i) pictures[target].push_back(records[i].name);
    }

    int cameraX = 0, cameraY = 0;
    std::map<std::string, std::vector<std::string>> pictures;  // names drawn on each since its clearing
    std::vector<KDrawImage> grounds;
};

map::KSceneryRecord Rec(const char* name, uint32_t flags, int x1, int y1, int x2, int y2) {
    map::KSceneryRecord r;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.flags = flags;
    r.draw = {x1, y1, 0};
    r.endX = x2;
    r.endY = y2;
    r.p[0] = {x1, y1 - 100, 0};
    r.p[1] = {x2, y2 - 100, 0};
    r.p[2] = {x2, y2, 0};
    r.p[3] = {x1, y1, 0};
    r.srcWidth = 64;
    r.srcHeight = 64;
    return r;
}

class ScenePaintTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_Seq.clear();
        g_Now = 1000;
        WriteMapList(Folder(), {{1, "Town", "town"}});
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_TRUE(g_ScenePlace.StartLoader());
        KSceneEnvironment& env = g_ScenePlace.Env();
        env.shell = &shell;
        env.timerElapsed = [] { return g_Now; };
        env.paintObject = [](int type, int index, int x, int y, int, int, int pass) {
            g_Seq.push_back("obj" + std::to_string(index) + "@" + std::to_string(pass) + ":" + std::to_string(x) + "," +
                            std::to_string(y));
            (void)type;
        };
    }
    void TearDown() override {
        g_ScenePlace.ClearAll();
        g_ScenePlace.Env() = KSceneEnvironment{};
        g_SetMaxShownCharacters(200);
        WorldFixture::TearDown();
    }
    // A 5 x 5 map around region (10, 10); the centre region has ground tiles,
    // a ground object reaching into its east neighbour and scenery.
    void LoadTown() {
        WriteMapRegions(Folder(), "town", 8, 8, 12, 12, [](map::KRegionFileWriter& w, int rx, int ry) {
            if (rx != 10 || ry != 10) return;
            const int ox = 5120, oy = 10240;
            w.AddTile(0, 0, 0, "tile.spr");
            w.AddTile(1, 0, 1, "tile.spr");
            w.AddGroundObject(ox + 480, oy + 100, "rock.spr", 64, 40);
            std::vector<map::KSceneryRecord> recs;
            recs.push_back(Rec("point", 0, ox + 100, oy + 300, ox + 100, oy + 300));
            recs.push_back(Rec("wall", 0x100, ox + 50, oy + 500, ox + 450, oy + 500));
            recs.push_back(Rec("high", 0, ox + 200, oy + 900, 0, 0));
            w.SetScenery(recs, 1, 0, 1, 1);
        });
        ASSERT_TRUE(g_ScenePlace.LoadScene(1));
        g_ScenePlace.SetFocusRegion(10, 10);
        g_ScenePlace.Pulse();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_ScenePlace.SetViewSize(800, 600);
        g_ScenePlace.SetFocus(5120 + 256, 10240 + 512, 0);
        g_ScenePlace.FollowFocus();
        g_ScenePlace.Pulse();  // the drawing lists are built
    }
    size_t Index(const std::string& what) const {
        for (size_t i = 0; i < g_Seq.size(); ++i)
            if (g_Seq[i] == what) return i;
        ADD_FAILURE() << what << " was not drawn";
        return 0;
    }

    SequenceShell shell;
};

TEST_F(ScenePaintTest, AFrameDrawsGroundThenTheTreeThenHighScenery) {
    LoadTown();
    // 25 ground images; the little map's 49 come beside them.
    size_t groundImages = 0;
    for (const auto& c : shell.CallsOf("CreateImage")) groundImages += c.text.rfind("_*PlaceGround*", 0) == 0;
    EXPECT_EQ(groundImages, 25u);
    const int ox = 5120, oy = 10240;
    KSceneNode* behind = nullptr;
    KSceneNode* front = nullptr;
    KSceneNode* light = nullptr;
    g_ScenePlace.UpdateObject(6, 2, ox + 250, oy + 450, nullptr, &behind, 2);  // above the wall
    g_ScenePlace.UpdateObject(6, 3, ox + 250, oy + 560, nullptr, &front, 2);   // below it
    g_ScenePlace.UpdateObject(3, 4, ox + 260, oy + 600, nullptr, &light, 1 | 4);
    ASSERT_NE(behind, nullptr);
    g_Seq.clear();
    g_ScenePlace.Paint();

    // Ground: the images of the 3 x 3 grid regions that the view reaches were
    // drawn once, then each is one record; the other 16 wait until shown.
    EXPECT_EQ(shell.CallsOf("ClearImage").size(), 9u);
    const auto onImage = shell.CallsOf("DrawBatchOnImage");
    ASSERT_FALSE(onImage.empty());
    int grounds = 0;
    for (const std::string& s : g_Seq) grounds += s.rfind("3:_*PlaceGround*_#~", 0) == 0;
    EXPECT_EQ(grounds, 9);
    // Passes in order: pass 1, the sorted scenery with characters, high scenery, pass 4.
    const size_t pass1 = Index("obj4@1:" + std::to_string(ox + 260) + "," + std::to_string(oy + 600));
    const size_t point = Index("3:point");
    const size_t npcBehind = Index("obj2@2:" + std::to_string(ox + 250) + "," + std::to_string(oy + 450));
    const size_t wall = Index("5:wall");
    const size_t npcFront = Index("obj3@2:" + std::to_string(ox + 250) + "," + std::to_string(oy + 560));
    const size_t high = Index("3:high");
    const size_t pass4 = Index("obj4@4:" + std::to_string(ox + 260) + "," + std::to_string(oy + 600));
    EXPECT_LT(grounds, static_cast<int>(pass1) + 1);
    EXPECT_LT(pass1, point);
    EXPECT_LT(point, npcBehind);
    EXPECT_LT(npcBehind, wall);
    EXPECT_LT(wall, npcFront);
    EXPECT_LT(npcFront, high);
    EXPECT_LT(high, pass4);

    // The next frame does not draw the ground images again.
    shell.Clear();
    g_ScenePlace.Paint();
    EXPECT_TRUE(shell.CallsOf("DrawBatchOnImage").empty());
    g_ScenePlace.InvalidateImages();
    g_ScenePlace.Paint();
    EXPECT_EQ(shell.CallsOf("ClearImage").size(), 9u);
}

TEST_F(ScenePaintTest, AGroundObjectReachingIntoANeighbourIsMergedThere) {
    LoadTown();
    KScenePlaceRegionC* east = g_ScenePlace.GridRegion(3, 2);
    ASSERT_NE(east, nullptr);
    ASSERT_EQ(east->m_GroundObjects.size(), 1u);
    EXPECT_STREQ(east->m_GroundObjects[0].name, "rock.spr");
    EXPECT_EQ(east->m_GroundObjects[0].kind, (-1) * 3 + 0 + 4);  // from the west neighbour
    KScenePlaceRegionC* centre = g_ScenePlace.GridRegion(2, 2);
    EXPECT_EQ(centre->m_GroundObjects.size(), 1u);
}

TEST_F(ScenePaintTest, MovingObjectsGlideOverOneTick) {
    LoadTown();
    const int x = 5120 + 300, y = 10240 + 700;
    KSceneNode* n = nullptr;
    g_ScenePlace.UpdateObject(9, 7, x, y, nullptr, &n, 4);
    g_ScenePlace.UpdateObject(9, 7, x + 36, y, nullptr, &n, 4);
    auto drawnX = [&] {
        g_Seq.clear();
        g_ScenePlace.Paint();
        for (const std::string& s : g_Seq)
            if (s.rfind("obj7@4:", 0) == 0) return std::stoi(s.substr(7));
        return -1;
    };
    EXPECT_EQ(drawnX(), x);
    g_Now += 28;
    EXPECT_EQ(drawnX(), x + 18);
    g_Now += 28;
    EXPECT_EQ(drawnX(), x + 36);
    g_Now += 1000;
    EXPECT_EQ(drawnX(), x + 36);
    // Three regions from the focus region: no node; an update there gives it back.
    KSceneNode* far = nullptr;
    EXPECT_EQ(g_ScenePlace.UpdateObject(9, 8, 13 * 512 + 5, y, nullptr, &far, 4), nullptr);
    g_ScenePlace.UpdateObject(9, 7, 13 * 512 + 5, y, nullptr, &n, 4);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(g_ScenePlace.AddObject(9, 9, x, y, nullptr, 0), nullptr);  // no pass
    KSceneNode* gone = g_ScenePlace.AddObject(9, 9, x, y, nullptr, 4);
    ASSERT_NE(gone, nullptr);
    g_ScenePlace.RemoveObject(9, 9, &gone);
    EXPECT_EQ(gone, nullptr);
}

// Every pass draws a moving object where it glides to at the frame's moment,
// also when drawing one object moves, changes, adds or takes out another
// earlier in the same frame: the later passes draw what the tree holds then.
TEST_F(ScenePaintTest, LaterPassesDrawTheTreeAsDrawingLeftIt) {
    LoadTown();
    const int x = 5120 + 300, y = 10240 + 700;
    // What the first pass's object does to object 7 (halfway on a glide of
    // 36 units) while it is drawn, and where 7 is drawn afterwards.
    static const struct Case {
        const char* what;
        int moveTo;        // 7's new place (x), 0: left as it is
        bool remove;       // 7 taken out (and 8 put in at its place)
        int expectedX;     // where the body and names passes draw 7 (-1: not at all)
    } kCases[] = {
        {"nothing changes", 0, false, x + 18},
        {"moved on", x + 72, false, x + 36},      // a new glide starts at its last target
        {"updated in place", x + 36, false, x + 36},
        {"taken out", 0, true, -1},
    };
    static const Case* now = nullptr;
    static KSceneNode* seven = nullptr;
    static KSceneNode* eight = nullptr;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        now = &c;
        seven = eight = nullptr;
        KSceneNode* first = nullptr;
        g_ScenePlace.UpdateObject(3, 5, x - 40, y - 40, nullptr, &first, 1);
        g_ScenePlace.UpdateObject(6, 7, x, y, nullptr, &seven, 2 | 4);
        g_ScenePlace.UpdateObject(6, 7, x + 36, y, nullptr, &seven, 2 | 4);
        g_Now += 28;  // half a tick: 7 is drawn at x + 18 unless the first pass changes it
        g_ScenePlace.Env().paintObject = [](int type, int index, int px, int py, int, int, int pass) {
            g_Seq.push_back("obj" + std::to_string(index) + "@" + std::to_string(pass) + ":" + std::to_string(px) +
                            "," + std::to_string(py));
            if (type != 3 || pass != 1) return;
            if (now->remove) {
                g_ScenePlace.RemoveObject(6, 7, &seven);
                g_ScenePlace.UpdateObject(6, 8, 5120 + 100, 10240 + 100, nullptr, &eight, 2 | 4);
            } else if (now->moveTo) {
                g_ScenePlace.UpdateObject(6, 7, now->moveTo, y, nullptr, &seven, 2 | 4);
            }
        };
        g_Seq.clear();
        g_ScenePlace.Paint();
        auto drawnAt = [](const std::string& prefix) {
            int found = -1, count = 0;
            for (const std::string& s : g_Seq)
                if (s.rfind(prefix, 0) == 0) found = std::stoi(s.substr(prefix.size())), ++count;
            EXPECT_LE(count, 1) << prefix;
            return found;
        };
        EXPECT_EQ(drawnAt("obj5@1:"), x - 40);
        EXPECT_EQ(drawnAt("obj7@2:"), c.expectedX);
        EXPECT_EQ(drawnAt("obj7@4:"), c.expectedX);
        EXPECT_EQ(drawnAt("obj8@2:"), c.remove ? 5120 + 100 : -1);
        EXPECT_EQ(drawnAt("obj8@4:"), c.remove ? 5120 + 100 : -1);
        // The next frame draws the same from the tree as it now is.
        const std::vector<std::string> drawn = g_Seq;
        g_ScenePlace.Env().paintObject = [](int, int index, int px, int py, int, int, int pass) {
            g_Seq.push_back("obj" + std::to_string(index) + "@" + std::to_string(pass) + ":" + std::to_string(px) +
                            "," + std::to_string(py));
        };
        g_Seq.clear();
        g_ScenePlace.Paint();
        EXPECT_EQ(g_Seq, drawn);
        g_ScenePlace.RemoveObject(3, 5, &first);
        g_ScenePlace.RemoveObject(6, 7, &seven);
        g_ScenePlace.RemoveObject(6, 8, &eight);
        g_Now += 1000;
    }
}

// A ground picture's record hands the image store's hints it came back with
// to the next frame's.
TEST_F(ScenePaintTest, GroundPicturesKeepTheStoresHintsFromFrameToFrame) {
    class HintingShell : public SequenceShell {
    public:
        void DrawBatch(int count, void* records, int kind, int singlePlane) override {
            const size_t size = RecordSize(kind);
            for (int i = 0; i < count && size && kind == DRAW_KIND_IMAGES; ++i) {
                auto* d = reinterpret_cast<KDrawImage*>(static_cast<uint8_t*>(records) + size * i);
                if (std::strncmp(d->name, "_*PlaceGround*", 14) != 0) continue;
                const std::string name = d->name;
                asked[name].push_back(d->pos);
                // The store found it at another place than the hint said.
                d->pos = static_cast<int16_t>(100 + hints.size());
                hints[name] = d->pos;
            }
            SequenceShell::DrawBatch(count, records, kind, singlePlane);
        }
        std::map<std::string, std::vector<int>> asked;  // the hints each picture came with
        std::map<std::string, int> hints;               // the last one given back
    };
    HintingShell hinting;
    g_ScenePlace.Env().shell = &hinting;
    LoadTown();
    g_ScenePlace.Paint();
    const std::map<std::string, int> given = hinting.hints;
    ASSERT_EQ(given.size(), 9u);
    g_ScenePlace.Paint();
    for (const auto& [name, pos] : given) {
        ASSERT_EQ(hinting.asked[name].size(), 2u) << name;
        EXPECT_EQ(hinting.asked[name][1], pos) << name;
    }
    g_ScenePlace.Env().shell = &shell;
}

// The characters' link to the map keeps each character's scene node in the
// character's own slot: placed once, moved in place, given back.
TEST_F(ScenePaintTest, TheCharactersLinkKeepsTheirSceneNodes) {
    LoadTown();
    const int x = 5120 + 300, y = 10240 + 700;
    auto drawn = [] {
        g_Seq.clear();
        g_ScenePlace.Paint();
        int count = 0;
        for (const std::string& s : g_Seq) count += s.rfind("obj7@4:", 0) == 0;
        return count;
    };
    KNpcLink& link = g_NpcLink();
    KSceneNode* node = nullptr;
    link.RemoveSceneObject(9, 7, &node);  // not placed: nothing
    EXPECT_EQ(node, nullptr);
    link.MoveSceneObject(9, 7, x, y, 0, &node, 4);
    ASSERT_NE(node, nullptr);
    KSceneNode* const placed = node;
    link.MoveSceneObject(9, 7, x + 36, y, 0, &node, 4);
    EXPECT_EQ(node, placed) << "a move keeps the node";
    EXPECT_EQ(drawn(), 1);
    link.RemoveSceneObject(9, 7, &node);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(drawn(), 0);
}

TEST_F(ScenePaintTest, OnlyTheNearestOtherCharactersAreShown) {
    LoadTown();
    g_SetMaxShownCharacters(3);
    const int fx = 5120 + 256, fy = 10240 + 512;
    // Ten counted characters (the mover's bit), and two that are not
    // counted (characters of the world's own), drawn whatever the limit.
    std::vector<KSceneNode*> nodes(12, nullptr);
    for (int i = 0; i < 10; ++i)
        g_ScenePlace.UpdateObject(6, 2 + i, fx + 10 * (i + 1), fy + 600, nullptr, &nodes[i], 2 | kSceneCountedCharacter);
    for (int i = 10; i < 12; ++i) g_ScenePlace.UpdateObject(6, 2 + i, fx + 10 * (i + 1), fy + 600, nullptr, &nodes[i], 2);
    auto drawn = [&] {
        g_Seq.clear();
        g_StepBlinkCounter();
        g_ScenePlace.Paint();
        int n = 0;
        for (const std::string& s : g_Seq) n += s.rfind("obj", 0) == 0;
        return n;
    };
    while (g_GetBlinkCounter() != 15) g_StepBlinkCounter();
    EXPECT_EQ(drawn(), 12);     // 16: nothing ranked yet
    EXPECT_EQ(drawn(), 12);     // 17: counted
    drawn();                    // 18: ranked
    EXPECT_EQ(drawn(), 3 + 2);  // 0: the three nearest, and the two not counted
    EXPECT_EQ(drawn(), 3 + 2);
    g_SetMaxShownCharacters(0);
    EXPECT_EQ(drawn(), 2);
    // The client's own character (index 1) is always drawn, its bit or not.
    KSceneNode* me = nullptr;
    g_ScenePlace.UpdateObject(6, 1, fx, fy + 600, nullptr, &me, 2 | kSceneCountedCharacter);
    EXPECT_EQ(drawn(), 2 + 1);
    // A character that stops being counted at its next update is drawn again.
    g_ScenePlace.UpdateObject(6, 2, fx + 10, fy + 600, nullptr, &nodes[0], 2);
    EXPECT_EQ(drawn(), 3 + 1);
}

TEST_F(ScenePaintTest, CameraFocusFreeViewAndScreenToMap) {
    // Before a map is loaded the focus does not move.
    g_ScenePlace.SetFocus(100, 100, 0);
    int x, y, h;
    g_ScenePlace.GetFocusPosition(&x, &y, &h);
    EXPECT_EQ(x, 0);
    LoadTown();
    g_ScenePlace.Env().autoCamera = 1;
    g_ScenePlace.SetFocus(5000, 10000, 0);
    g_ScenePlace.SetFocus(5031, 10000, 0);  // 31 units: glides over one tick
    shell.Clear();
    g_ScenePlace.FollowFocus();
    g_Now += 28;
    g_ScenePlace.FollowFocus();
    g_Now += 28;
    g_ScenePlace.FollowFocus();
    auto cams = shell.CallsOf("SetCamera");
    ASSERT_EQ(cams.size(), 3u);
    EXPECT_EQ(cams[0].args[0], 5000 + 130);
    EXPECT_EQ(cams[1].args[0], 5015 + 130);
    EXPECT_EQ(cams[2].args[0], 5031 + 130);
    g_ScenePlace.SetFocus(5063, 10000, 0);  // 32 units: a jump
    shell.Clear();
    g_ScenePlace.FollowFocus();
    EXPECT_EQ(shell.CallsOf("SetCamera")[0].args[0], 5063 + 130);

    // Free view: scrolling moves the view, turning it off brings it back.
    g_ScenePlace.SetFreeView(1);
    g_ScenePlace.ScrollView(300, 200);
    g_ScenePlace.GetFocusPosition(&x, &y, &h);
    EXPECT_EQ(x, 5363);
    EXPECT_EQ(y, 10200);
    g_ScenePlace.SetFocus(6000, 6000, 0);  // the player moves meanwhile: only remembered
    g_ScenePlace.GetFocusPosition(&x, &y, &h);
    EXPECT_EQ(x, 5363);
    g_ScenePlace.SetFreeView(0);
    g_ScenePlace.GetFocusPosition(&x, &y, &h);
    EXPECT_EQ(x, 6000);
    EXPECT_EQ(y, 6000);

    // Screen to map without a presentation shell.
    g_ScenePlace.Env().shell = nullptr;
    g_ScenePlace.Env().autoCamera = 0;
    g_ScenePlace.SetViewSize(0, 0);
    g_ScenePlace.SetFocus(1140, 2000, 0);
    g_ScenePlace.FollowFocus();
    EXPECT_EQ(g_ScenePlace.View().left, 1000);
    int sx = 10, sy = 5;
    g_ScenePlace.ScreenToMap(&sx, &sy, 0);
    EXPECT_EQ(sx, 1150);
    EXPECT_EQ(sy, g_ScenePlace.View().top + 5 * 2 + 400);
    sx = 0, sy = 0;
    g_ScenePlace.ScreenToMap(&sx, &sy, 1024);
    EXPECT_EQ(sy, g_ScenePlace.View().top + 887 * 2 + 400);

    // Map information: focus divided by 32 and 64, truncating towards zero.
    g_ScenePlace.SetFocus(-33, 100, 0);
    char name[64];
    int mapId = 0;
    g_ScenePlace.GetMapInfo(name, sizeof name, &mapId, &x, &y);
    EXPECT_STREQ(name, "Town");
    char cut[3];  // the name cut to the space given, always ended
    g_ScenePlace.GetMapInfo(cut, sizeof cut, nullptr, nullptr, nullptr);
    EXPECT_STREQ(cut, "To");
    EXPECT_EQ(mapId, 1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(Shell()->SceneAction(SACT_8, 0, 0), 1);
}

// The region files' lights and walls reach the light map: placed lights are
// made at the rebuild, and each painted frame hands the shell the map of
// the 3 x 3 regions around the focus region, lit where the lights stand.
TEST_F(ScenePaintTest, RegionLightsReachTheLightMapOfEachFrame) {
    WriteMapRegions(Folder(), "town", 8, 8, 12, 12, [](map::KRegionFileWriter& w, int rx, int ry) {
        if (rx != 10 || ry != 10) return;
        w.SetScenery({Rec("wall", 0x110, 5120 + 50, 10240 + 500, 5120 + 450, 10240 + 500)}, 1, 0, 0, 0, 2);
    });
    ASSERT_TRUE(g_ScenePlace.LoadScene(1));
    g_ScenePlace.SetFocusRegion(10, 10);
    g_ScenePlace.Pulse();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_ScenePlace.SetViewSize(800, 600);
    g_ScenePlace.SetFocus(5120 + 256, 10240 + 512, 0);
    g_ScenePlace.FollowFocus();
    g_ScenePlace.Pulse();
    EXPECT_EQ(g_ScenePlace.Lighting().PlacedCount(), 2u);
    EXPECT_NE(g_ScenePlace.Lighting().Map().OccluderAt(20, 47), 0u) << "the wall's cells";

    g_ScenePlace.Paint();
    const auto notes = shell.CallsOf("NotifyScenePosition");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].args[0], 9 * 512);
    EXPECT_EQ(notes[0].args[1], 9 * 1024);
    EXPECT_EQ(notes[0].args[2], reinterpret_cast<intptr_t>(g_ScenePlace.Lighting().Map().ColourMap()));

    g_ScenePlace.SetDrawFlag(0);
    g_ScenePlace.Paint();
    EXPECT_EQ(shell.CallsOf("NotifyScenePosition").size(), 1u) << "dynamic lights off: no light map";
}

// The ground pictures are made only for regions a frame shows, yet each
// frame shows the ground of every region the shell's canvas reaches, drawn
// from that region.  The canvas (800 x 600 around the camera the scene sets,
// 2 map units a pixel row) is checked against the frame's records after each
// move of the focus: small and large steps in each direction, across region
// borders, and with the canvas's edges on and beside the regions' edges.
TEST_F(ScenePaintTest, EveryRegionTheCanvasReachesShowsItsOwnGround) {
    auto tileOf = [](int rx, int ry) { return "t" + std::to_string(rx) + "_" + std::to_string(ry) + ".spr"; };
    WriteMapRegions(Folder(), "town", 7, 7, 13, 13,
                    [&](map::KRegionFileWriter& w, int rx, int ry) { w.AddTile(0, 0, 0, tileOf(rx, ry).c_str()); });
    ASSERT_TRUE(g_ScenePlace.LoadScene(1));
    auto settle = [] {
        g_ScenePlace.Pulse();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_ScenePlace.Pulse();
    };
    g_ScenePlace.SetFocusRegion(10, 10);
    settle();
    g_ScenePlace.SetViewSize(800, 600);
    int regionX = 10, regionY = 10;

    const int cx = 10 * 512 + 256, cy = 10 * 1024 + 512;  // the middle of region (10, 10)
    // The canvas's left edge is 270 units left of the focus, its right edge
    // 530 right, its top 600 above and its bottom 600 below (y even).
    const struct {
        int x, y;
    } walk[] = {
        {cx, cy},
        // Within one region from side to side first: regions come into view
        // without the grid moving.
        {5120, cy}, {5631, cy}, {cx, 10240}, {cx, 11263}, {5120, 10240}, {5631, 11263}, {cx, cy},
        // Small steps each way, then the canvas's edges on region edges and
        // one unit either side.
        {cx + 8, cy}, {cx, cy}, {cx - 8, cy}, {cx, cy + 8}, {cx, cy - 8},
        {5120 + 270, cy}, {5120 + 269, cy}, {5120 + 271, cy}, {5632 - 530, cy}, {5632 - 531, cy}, {5632 - 529, cy},
        {cx, 10240 + 600}, {cx, 10240 + 599}, {cx, 10240 + 601}, {cx, 11264 - 600}, {cx, 11264 - 602},
        {cx, 11264 - 598},
        // Large steps each way, into other regions.
        {cx + 600, cy}, {cx - 600, cy}, {cx, cy + 1100}, {cx, cy - 1100}, {cx + 700, cy + 1300},
        {cx - 700, cy - 1300}, {cx, cy},
    };
    for (const auto& at : walk) {
        SCOPED_TRACE("focus " + std::to_string(at.x) + "," + std::to_string(at.y));
        if (at.x / 512 != regionX || at.y / 1024 != regionY) {
            regionX = at.x / 512;
            regionY = at.y / 1024;
            g_ScenePlace.SetFocusRegion(regionX, regionY);
            settle();
        }
        g_ScenePlace.SetFocus(at.x, at.y, 0);
        g_ScenePlace.FollowFocus();
        shell.grounds.clear();
        g_ScenePlace.Paint();

        const int left = shell.cameraX - 400, top = 2 * (shell.cameraY / 2 - 300);
        int shown = 0;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col) {
                const KScenePlaceRegionC* r = g_ScenePlace.GridRegion(col, row);
                ASSERT_NE(r, nullptr);
                const int ox = r->m_nOriginX, oy = r->m_nOriginY;
                if (!(ox < left + 800 && ox + 512 > left && oy < top + 1200 && oy + 1024 > top)) continue;
                ++shown;
                const KDrawImage* rec = nullptr;
                for (const KDrawImage& d : shell.grounds)
                    if (d.x == ox && d.y == oy) rec = &d;
                ASSERT_NE(rec, nullptr) << "no ground for region " << r->m_nRegionX << "," << r->m_nRegionY;
                EXPECT_EQ(shell.pictures[rec->name], std::vector<std::string>{tileOf(r->m_nRegionX, r->m_nRegionY)})
                    << "picture of region " << r->m_nRegionX << "," << r->m_nRegionY;
            }
        EXPECT_GE(shown, 4);
    }
    EXPECT_LT(shell.pictures.size(), 25u) << "pictures of regions never shown are never made";
}

}  // namespace

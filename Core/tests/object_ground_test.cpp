// Ground objects: kinds from the template table, objects made by the map
// files and by the server's messages, their life, names, drawing and the
// object under a screen point.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "WorldMessages.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "core/CoreCalls.h"
#include "core/WorldModules.h"
#include "core/iCoreShell.h"
#include "core/modules/ISceneModule.h"
#include "object/KObj.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"
#include "scene/KObjectPaint.h"
#include "scene/KScenePlaceC.h"
#include "support/ScopedOverride.h"
#include "support/WorldFixture.h"

namespace {

uint32_t Id(int rx, int ry) { return map::PackRegionId(rx, ry); }

// Map units of a cell of region (5, 5).
int X(int cell) { return (5 * 16 + cell) * 32 + 16; }
int Y(int cell) { return (5 * 32 + cell) * 32 + 16; }

class ObjectTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Templates 1..8: a map object, a box, an item, money, a body, an
        // obstacle 4 x 3, a prop, a door (a gate).
        Folder().Write("\\settings\\obj\\ObjData.txt",
                       "Name\tX\tKind\tScript\tImage\tSound\tLife" + std::string(23, '\t') + "\n"
                       "Tree\t\tMapObj\t\t\\spr\\tree.spr\n"
                       "Chest\t\tBox\t.\\Script\\Chest.LUA\t\\spr\\box.spr\n"
                       "Sword\t\tItem\t\t\\spr\\item.spr\t\t0\n"
                       "Gold\t\tMoney\t\t\\spr\\gold.spr\n"
                       "Corpse\t\tBody\t\t\\spr\\body.spr\t\t0\n"
                       "Gate\t\tObstacle" + std::string(25, '\t') + "3\t4\t3\n"
                       "Stall\t\tProp\t\t\\spr\\prop.spr\t\t7\n"
                       "Portal\t\tDoor\t\t\\spr\\portal.spr\n");
        Folder().Write("\\settings\\obj\\MoneyObj.txt", "Id\n");
        WriteMapList(Folder(), {{1, "Town", "town"}});
        WriteMapRegions(Folder(), "town", 4, 4, 6, 6, [](map::KRegionFileWriter& w, int rx, int ry) {
            if (rx == 5 && ry == 5) {
                w.AddObject(1, 0, X(2), Y(3), 0);  // a map object: made
                w.AddObject(2, 0, X(4), Y(3), 0);  // a box: the server's, skipped
            }
        });
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(ObjSet.Init(), 1);
        SubWorld[0].LoadMap(1, Id(5, 5), 100);
    }
    int CountOfKind(int kind) const {
        int n = 0;
        for (int i = ObjSet.NextUsed(0); i > 0; i = ObjSet.NextUsed(i)) n += Object[i].m_nKind == kind;
        return n;
    }
    std::vector<uint8_t> AddMessage(int32_t serverId, int32_t templateId, int x, int y, int amount,
                                    const std::string& name, uint8_t flags = 0) {
        std::vector<uint8_t> m = {0x52, 0, 0, 1};
        auto put = [&](int32_t v) {
            for (int i = 0; i < 4; ++i) m.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put(serverId);
        put(templateId);
        put(x);
        put(y);
        put(amount);
        put(77);
        m.push_back(5);
        m.push_back(6);
        m.push_back(16);
        put(0x123456);
        m.push_back(flags);
        m.insert(m.end(), name.begin(), name.end());
        const uint16_t length = static_cast<uint16_t>(m.size() - 1);
        m[1] = static_cast<uint8_t>(length);
        m[2] = static_cast<uint8_t>(length >> 8);
        return m;
    }
    void Send(const std::vector<uint8_t>& m) { DispatchServerMessage(m.data(), static_cast<uint32_t>(m.size())); }
};

TEST(ObjectKinds, KindTextsMatchByTheirFirstFourBytes) {
    const struct {
        const char* text;
        int kind;
    } cases[] = {{"Box", Obj_Kind_Box},   {"Boxes", 0},          {"Item", Obj_Kind_Item},
                 {"Itemxyz", Obj_Kind_Item}, {"Obstacle", Obj_Kind_Obstacle}, {"Money", Obj_Kind_Money},
                 {"", 0},             {"Bo", 0},             {"Zzzz", 0}};
    for (const auto& c : cases) EXPECT_EQ(g_ObjKindOfText(c.text), c.kind) << c.text;
    const int client[] = {1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0};
    for (int k = 0; k < Obj_Kind_Num; ++k) EXPECT_EQ(g_ObjIsClientKind(k), client[k]) << k;
    EXPECT_EQ(g_ObjIsClientKind(-1), -1);
    EXPECT_EQ(g_ObjIsClientKind(12), -1);
}

TEST(ObjectKinds, ObstacleBarriersCoverHalfTheSideEachWay) {
    const struct {
        int side, first, last;
    } cases[] = {{4, -2, 1}, {3, -1, 0}, {2, -1, 0}, {1, 0, -1}, {0, 0, -1}};
    for (const auto& c : cases) {
        int first, last;
        g_ObjBarrierSpan(c.side, &first, &last);
        EXPECT_EQ(first, c.first) << c.side;
        EXPECT_EQ(last, c.last) << c.side;
    }
}

TEST_F(ObjectTest, TheMapFilesMakeOnlyClientSideObjects) {
    EXPECT_EQ(CountOfKind(Obj_Kind_MapObj), 1);
    EXPECT_EQ(CountOfKind(Obj_Kind_Box), 0);
    const int i = ObjSet.NextUsed(0);
    ASSERT_GT(i, 0);
    EXPECT_STREQ(Object[i].m_szName, "Tree");
    EXPECT_EQ(Object[i].m_nID, 0);
    EXPECT_EQ(Object[i].m_nMapX, 2);
    EXPECT_EQ(Object[i].m_nMapY, 3);
    EXPECT_EQ(SubWorld[0].Region(Object[i].m_nRegionIdx)->FindObjectAt(2, 3), i);
}

TEST_F(ObjectTest, AddingNeedsATemplateALoadedPointAndAFreeEntry) {
    KObjAddRecord rec;
    EXPECT_EQ(ObjSet.AddObject(2000, 0, 0, 0, X(1), Y(1), rec), -1);
    EXPECT_EQ(ObjSet.AddObject(2000, 99, 0, 0, X(1), Y(1), rec), -1);
    EXPECT_EQ(ObjSet.AddObject(2000, 2, 0, 0, 100, 100, rec), -1) << "outside the loaded regions";
    const int box = ObjSet.AddObject(2000, 2, 1, 8, X(1), Y(1), rec);
    ASSERT_GT(box, 0);
    EXPECT_EQ(ObjSet.FindById(2000), box);
    EXPECT_EQ(Object[box].m_nState, 1);
    EXPECT_NE(Object[box].m_dwScriptID, 0u) << "the script's name id, lower case without the dot";
    EXPECT_EQ(Object[box].m_dwScriptID, g_FileName2Id("\\script\\chest.lua"));
    const int low = ObjSet.AddObject(999, 2, 0, 0, X(1), Y(2), rec);
    ASSERT_GT(low, 0);
    EXPECT_EQ(ObjSet.FindById(999), 0) << "ids of 999 or less are never looked up";

    int made = 0;
    while (ObjSet.AddObject(3000 + made, 1, 0, 0, X(made % 16), Y(made / 16 % 32), rec) > 0) ++made;
    EXPECT_EQ(made + 3, MAX_OBJECT - 1) << "the table holds 255 objects";
}

TEST_F(ObjectTest, TheServersMessagesAddChangeAndRemoveObjects) {
    LendNetClient();
    Send(AddMessage(5001, 3, X(7), Y(8), 2, std::string(40, 'n'), 2));
    const int i = ObjSet.FindById(5001);
    ASSERT_GT(i, 0);
    EXPECT_EQ(std::string(Object[i].m_szName), std::string(31, 'n')) << "names hold 31 bytes";
    EXPECT_EQ(Object[i].m_nAmount, 2);
    EXPECT_EQ(Object[i].m_nValueA, 77);
    EXPECT_EQ(Object[i].m_nValueB, 5);
    EXPECT_EQ(Object[i].m_nDir, 16);
    EXPECT_EQ(Object[i].m_nDropState, 1);
    EXPECT_EQ(Object[i].m_dwNameColor, 0x123456u);

    Send(AddMessage(5002, 3, X(9), Y(8), 1, ""));
    const int plain = ObjSet.FindById(5002);
    ASSERT_GT(plain, 0);
    EXPECT_STREQ(Object[plain].m_szName, "Sword") << "an empty name keeps the template's";
    Send(AddMessage(5002, 4, X(9), Y(9), 1, "again"));
    EXPECT_STREQ(Object[plain].m_szName, "Sword") << "a known id changes nothing";

    const uint8_t dir[] = {0x54, 40, 0x89, 0x13, 0, 0};  // 5001
    Send({dir, dir + sizeof dir});
    EXPECT_EQ(Object[i].m_nDir, 40);
    const uint8_t anim[] = {0x56, 0x89, 0x13, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
    Send({anim, anim + sizeof anim});
    EXPECT_EQ(Object[i].m_nState, 2);
    EXPECT_EQ(Object[i].m_nActionValues[0], 7);
    EXPECT_EQ(Object[i].m_nActionValues[1], 9);

    // Unknown objects are asked for again, except by a removal.
    net.sent.clear();
    const uint8_t state[] = {0x53, 1, 0x40, 0x42, 0x0F, 0};  // 1000000
    Send({state, state + sizeof state});
    ASSERT_EQ(net.sent.size(), 1u);
    const auto& req = net.sent[0];
    ASSERT_EQ(req.size(), 13u);
    EXPECT_EQ(req[0], 0x4A);
    EXPECT_EQ(req[9] | req[10] << 8 | req[11] << 16 | req[12] << 24, 1000000);
    const uint8_t removeUnknown[] = {0x55, 0x40, 0x42, 0x0F, 0, 0};
    Send({removeUnknown, removeUnknown + sizeof removeUnknown});
    EXPECT_EQ(net.sent.size(), 1u);

    const uint8_t remove[] = {0x55, 0x89, 0x13, 0, 0, 0};
    Send({remove, remove + sizeof remove});
    EXPECT_EQ(ObjSet.Get(i), &Object[i]) << "freed when the world message is handled";
    EXPECT_EQ(ObjSet.FindById(5001), 0) << "but its id names no object any more";
    SubWorld[0].ProcessMessages();
    EXPECT_EQ(ObjSet.Get(i), nullptr);
    EXPECT_EQ(SubWorld[0].Region(SubWorld[0].FindRegion(Id(5, 5)))->FindObjectAt(7, 8), 0);
}

// The server takes an object away and gives its id to a new one in the same
// batch: the record being removed is gone for every message after its
// removal, so the new one is made where the server put it, what follows of
// that id is said of the new one, and the old one goes when the removal is
// handled.
TEST_F(ObjectTest, AnIdGivenAgainInTheSameBatchNamesTheNewObject) {
    LendNetClient();
    using testkit::Bytes;
    constexpr uint32_t kId = 60001;
    auto add = [](int cx, int cy) {
        testkit::ObjAddFields f;
        f.serverId = kId;
        f.templateId = 2;  // a box
        f.x = X(cx);
        f.y = Y(cy);
        f.dir = 8;
        return testkit::ObjAdd(f);
    };
    const Bytes remove = testkit::ObjRemove(kId, 0);
    const Bytes atOld = add(6, 20), atNew = add(12, 24);
    struct Case {
        const char* what;
        std::vector<Bytes> batch;
        bool there;      // an object of that id after the batch and its removals
        int state, dir;  // the one left
        bool asked;      // the server was asked for the object
    };
    const Case cases[] = {
        {"removed, then added elsewhere", {remove, atNew}, true, 0, 8, false},
        {"removed, added, its state set", {remove, atNew, testkit::ObjState(kId, 1)}, true, 1, 8, false},
        {"removed, added, turned", {remove, atNew, testkit::ObjDir(kId, 40)}, true, 0, 40, false},
        {"removed, added, its action played", {remove, atNew, testkit::ObjPlayAnim(kId, 7, 9)}, true, 2, 8, false},
        {"removed, added, removed again", {remove, atNew, remove}, false, 0, 0, false},
        {"removed twice, then added", {remove, remove, atNew}, true, 0, 8, false},
        {"added while still there, then removed", {atNew, remove}, false, 0, 0, false},
        {"removed, then its state set", {remove, testkit::ObjState(kId, 1)}, false, 0, 0, true},
    };
    // What the scene shows of the ground objects: index -> map point.
    struct Scene final : ISceneModule {
        std::map<int, std::pair<int, int>> shown;
        void PlaceObject(int kind, int index, int x, int y, KSceneNode**, uint32_t mask) override {
            if (kind == 3 && mask) shown[index] = {x, y};
        }
        void RemoveObject(int kind, int index, KSceneNode**) override {
            if (kind == 3) shown.erase(index);
        }
    } scene;
    ScopedOverride<ISceneModule*> useScene(g_Modules.scene, &scene);
    KRegion* region = SubWorld[0].Region(SubWorld[0].FindRegion(Id(5, 5)));
    ASSERT_NE(region, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DispatchServerMessage(atOld.data(), static_cast<uint32_t>(atOld.size()));
        const int old = ObjSet.FindById(kId);
        ASSERT_GT(old, 0);
        ASSERT_EQ(region->FindObjectAt(6, 20), old);
        SubWorld[0].Activate();
        ASSERT_EQ(scene.shown.count(old), 1u);
        net.sent.clear();
        Bytes frame;
        for (const Bytes& m : c.batch) frame.insert(frame.end(), m.begin(), m.end());
        ASSERT_EQ(SplitServerFrame(frame.data(), static_cast<uint32_t>(frame.size())), int(c.batch.size()));
        // The frame after: the world's messages, then each object's step.
        SubWorld[0].ProcessMessages();
        SubWorld[0].Activate();
        EXPECT_EQ(ObjSet.Get(old), nullptr) << "the old object stays";
        EXPECT_EQ(region->FindObjectAt(6, 20), 0);
        EXPECT_EQ(scene.shown.count(old), 0u);
        EXPECT_EQ(net.sent.size(), c.asked ? 1u : 0u);
        const int now = ObjSet.FindById(kId);
        if (!c.there) {
            EXPECT_EQ(now, 0);
            EXPECT_EQ(region->FindObjectAt(12, 24), 0);
            for (const auto& [index, point] : scene.shown) EXPECT_NE(point, std::make_pair(X(12), Y(24))) << index;
            continue;
        }
        if (now <= 0) {
            ADD_FAILURE() << "the new object was dropped";
            continue;
        }
        EXPECT_EQ(region->FindObjectAt(12, 24), now);
        const auto shown = std::make_pair(X(12), Y(24));
        EXPECT_EQ(scene.shown[now], shown) << "not shown at its new place";
        EXPECT_FALSE(Object[now].Removing());
        EXPECT_EQ(Object[now].m_nState, c.state);
        EXPECT_EQ(Object[now].m_nDir, c.dir);
        if (c.state == 2) EXPECT_EQ(Object[now].m_nActionValues[1], 9);
        // Taken away before the next case.
        Send(remove);
        SubWorld[0].ProcessMessages();
        ASSERT_EQ(ObjSet.FindById(kId), 0);
    }
}

TEST_F(ObjectTest, NamesOfMoneyAndItems) {
    KObjAddRecord rec;
    const struct {
        int templateId, amount;
        const char* text;
    } cases[] = {
        {4, 25000, "2 v\xB9n 5000 l\xAD\xEEng"},
        {4, 30000, "3 v\xB9n l\xAD\xEEng"},
        {4, 9999, "9999 l\xAD\xEEng"},
        {3, 1, "Sword"},
        {3, 2, "Sword x2"},
    };
    int cell = 0;
    for (const auto& c : cases) {
        rec.amount = c.amount;
        const int i = ObjSet.AddObject(0, c.templateId, 0, 0, X(cell++), Y(20), rec);
        ASSERT_GT(i, 0);
        char text[96];
        Object[i].NameText(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(ObjectTest, LivesEndAtTheirKindsLimit) {
    KObjAddRecord rec;
    const int body = ObjSet.AddObject(0, 5, 0, 0, X(1), Y(25), rec);
    const int item = ObjSet.AddObject(0, 3, 0, 0, X(2), Y(25), rec);
    ASSERT_GT(body, 0);
    ASSERT_GT(item, 0);
    Object[body].Activate();
    EXPECT_TRUE(Object[body].Removing()) << "a body with life 0 goes on its first frame";
    for (int f = 0; f < 99; ++f) Object[item].Activate();
    EXPECT_FALSE(Object[item].Removing());
    Object[item].Activate();
    EXPECT_TRUE(Object[item].Removing()) << "an item with life 0 lasts 100 frames";
    SubWorld[0].ProcessMessages();
    EXPECT_EQ(ObjSet.Get(body), nullptr);
    EXPECT_EQ(ObjSet.Get(item), nullptr);

    // Items and money the server put down outlast their count: they lie
    // there until its removal message takes them away.
    const int sword = ObjSet.AddObject(1001, 3, 0, 0, X(3), Y(25), rec);
    const int gold = ObjSet.AddObject(1002, 4, 0, 0, X(4), Y(25), rec);
    ASSERT_GT(sword, 0);
    ASSERT_GT(gold, 0);
    for (int f = 0; f < 2000; ++f) {
        Object[sword].Activate();
        Object[gold].Activate();
    }
    EXPECT_FALSE(Object[sword].Removing());
    EXPECT_FALSE(Object[gold].Removing());
    Send({0x55, 0xEA, 0x03, 0, 0, 0});  // S2C_OBJ_REMOVE of 1002, no sound
    EXPECT_TRUE(Object[gold].Removing());
}

TEST_F(ObjectTest, StatesKeepTheirKindsValues) {
    KObjAddRecord rec;
    const int prop = ObjSet.AddObject(0, 7, 0, 0, X(3), Y(26), rec);
    const int box = ObjSet.AddObject(0, 2, 0, 0, X(4), Y(26), rec);
    ASSERT_GT(prop, 0);
    Object[prop].SetState(1, 0);
    EXPECT_EQ(Object[prop].m_nBornTime, 7) << "a prop entering state 1 keeps its life";
    Object[box].m_nLifeTime = 12;
    Object[box].SetState(1, 0);
    EXPECT_EQ(Object[box].m_nBornTime, 12);
    Object[box].SetState(0, 0);
    EXPECT_EQ(Object[box].m_nBornTime, 0);
    Object[box].SetState(-3, 0);
    EXPECT_EQ(Object[box].m_nState, 0) << "negative states are ignored";
    EXPECT_EQ(Object[prop].m_nWidth, 0);
    const int gate = ObjSet.AddObject(0, 6, 1, 0, X(8), Y(8), rec);
    ASSERT_GT(gate, 0);
    EXPECT_EQ(Object[gate].m_nWidth, 4);
    EXPECT_EQ(Object[gate].m_nHeight, 3);
    EXPECT_EQ(g_ObjPassMask(Obj_Kind_Obstacle, 0, 0), 0u) << "an open obstacle is not drawn";
    EXPECT_EQ(g_ObjPassMask(Obj_Kind_Item, 0, 1), 6u);
    EXPECT_EQ(g_ObjPassMask(Obj_Kind_Item, 0, 0), 5u);
}

TEST_F(ObjectTest, ObjectsAreDrawnAndNamedByTheirPass) {
    LendRepresentShell();
    KObjAddRecord rec;
    rec.amount = 30000;
    const int gold = ObjSet.AddObject(0, 4, 0, 0, X(5), Y(27), rec);
    ASSERT_GT(gold, 0);
    represent.batches.clear();
    g_PaintObject(3, gold, 100, 200, 0, 0, 2);
    ASSERT_EQ(represent.batches.size(), 1u);
    const auto d = represent.batches[0].Record<KDrawImage>(0);
    EXPECT_STREQ(d.name, "\\spr\\gold.spr");
    EXPECT_EQ(d.x, 100);
    EXPECT_EQ(d.type, IMAGE_TYPE_SPRITE);

    represent.calls.clear();
    g_PaintObject(3, gold, 100, 200, 0, 0, 4);
    g_EndNamesPass();
    const auto texts = represent.CallsOf("DrawPlainText");
    ASSERT_EQ(texts.size(), 1u) << "names are shown after start-up";
    EXPECT_EQ(texts[0].text, "3 v\xB9n l\xAD\xEEng");
    ObjSet.ToggleShowNames(0);
    represent.calls.clear();
    g_PaintObject(3, gold, 100, 200, 0, 0, 4);
    g_EndNamesPass();
    EXPECT_TRUE(represent.calls.empty()) << "only the object under the cursor is named";

    const int prop = ObjSet.AddObject(0, 7, 1, 0, X(6), Y(27), rec);
    represent.batches.clear();
    g_PaintObject(3, prop, 100, 200, 0, 0, 2);
    EXPECT_TRUE(represent.batches.empty()) << "a prop out of state 0 is not drawn";
}

// A label belongs to the picture the player sees: a window over the
// object's ground point that leaves most of its picture in sight leaves its
// label too (moved clear of the window); one over all of it hides both.
TEST_F(ObjectTest, ALabelShowsWhileMostOfItsPictureIsSeen) {
    LendRepresentShell();
    KImageInfo plain{};
    plain.frames = 1;
    plain.width = 16;
    plain.height = 16;
    represent.images["\\spr\\gold.spr"] = plain;
    KObjAddRecord rec;
    rec.amount = 250;
    const int gold = ObjSet.AddObject(0, 4, 0, 0, X(5), Y(27), rec);
    ASSERT_GT(gold, 0);
    // Drawn at (100, 200): its point on row 100, its picture down and right
    // of it, rows 100 to 115.
    struct Case {
        const char* what;
        int32_t windowBottom;
        size_t labels;
    } cases[] = {
        {"a window over the point and the picture's top rows", 104, 1},
        {"a window over all but the picture's last two rows", 114, 0},
        {"no window there", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t screen[] = {0, 0, 800, 600, 0, 0, 800, c.windowBottom};
        CoreScene::ScreenCover(*Shell(), screen, c.windowBottom ? 1 : 0);
        represent.calls.clear();
        g_PaintObject(3, gold, 100, 200, 0, 0, 4);
        g_EndNamesPass();
        const auto texts = represent.CallsOf("DrawPlainText");
        ASSERT_EQ(texts.size(), c.labels);
        if (c.labels) {
            EXPECT_EQ(texts[0].text, "250 l\xAD\xEEng");
            // y as drawn, at the label's height: its row is y / 2 less 41.
            EXPECT_GE(int(texts[0].args[3]) / 2 - 41, c.windowBottom) << "clear of the window";
        }
    }
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

TEST_F(ObjectTest, TheObjectUnderAPointIsTheNearestWithinTheLimit) {
    KObjAddRecord rec;
    // Without a presentation shell a screen point (sx, sy) is the map point
    // (sx + 140, 2 sy + 400) at height 0.
    const int near = ObjSet.AddObject(0, 2, 0, 0, X(10), Y(10), rec);
    const int far = ObjSet.AddObject(0, 2, 0, 0, X(11), Y(10), rec);
    const int tree = ObjSet.AddObject(0, 1, 0, 0, X(10), Y(11), rec);
    ASSERT_GT(near, 0);
    ASSERT_GT(far, 0);
    ASSERT_GT(tree, 0);
    int ox, oy;
    Object[near].GetMapPos(&ox, &oy);
    const int sy = (oy - 10 - 400) / 2;
    EXPECT_EQ(ObjSet.SearchAtPoint(ox - 140 + 5, sy, 40), near);
    EXPECT_EQ(ObjSet.SearchAtPoint(ox - 140 + 30, sy, 40), far);
    EXPECT_EQ(ObjSet.SearchAtPoint(ox - 140 - 45, sy, 40), 0) << "beyond the limit";
    EXPECT_EQ(ObjSet.SearchAtPoint(ox - 140, (oy + 100 - 400) / 2, 40), 0) << "below the object";

    // The shell's search remembers the object under the cursor when asked.
    int index = -1, kind = -1;
    EXPECT_EQ(Shell()->FindObjectAtPoint(ox - 140 + 5, sy, 1, &index, &kind), 1);
    EXPECT_EQ(index, near);
    EXPECT_EQ(kind, Obj_Kind_Box);
    EXPECT_EQ(g_Player[1].m_nObjUnderCursor, near);
    EXPECT_EQ(Shell()->FindObjectAtPoint(ox - 140 - 45, sy, 0, &index, &kind), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(g_Player[1].m_nObjUnderCursor, near) << "a plain search remembers nothing";
}

// A click on the picture the player sees picks the object, also where the
// picture hangs below the object's ground point (a sprite without a centre
// is drawn down and right from it).  The recording shell keeps screen and
// map points equal, so one screen row is one map unit here.
TEST_F(ObjectTest, AClickOnTheDrawnPicturePicksTheObject) {
    LendRepresentShell();
    KImageInfo plain{};
    plain.frames = 1;
    plain.width = 16;
    plain.height = 16;
    represent.images["\\spr\\item.spr"] = plain;
    KImageInfo centred = plain;
    centred.width = 40;
    centred.height = 30;
    centred.centreX = 20;
    centred.centreY = 30;
    represent.images["\\spr\\gold.spr"] = centred;
    KObjAddRecord rec;
    const int sword = ObjSet.AddObject(1001, 3, 0, 0, X(10), Y(10), rec);
    const int gold = ObjSet.AddObject(1002, 4, 0, 0, X(3), Y(20), rec);
    ASSERT_GT(sword, 0);
    ASSERT_GT(gold, 0);
    Object[sword].m_nDropState = 0;
    int sx, sy, gx, gy;
    Object[sword].GetMapPos(&sx, &sy);
    Object[gold].GetMapPos(&gx, &gy);
    struct Case {
        const char* what;
        int x, y, found;
    };
    const Case cases[] = {
        {"the middle of the sword's picture", sx + 8, sy + 8, sword},
        {"its top left corner", sx, sy, sword},
        {"its bottom right corner", sx + 15, sy + 15, sword},
        {"just below its picture", sx + 8, sy + 16, 0},
        {"just right of its picture, below the point", sx + 16, sy + 4, 0},
        {"the money's picture, centred over its point", gx - 20, gy - 29, gold},
        {"below the money's point, off its picture", gx, gy + 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ObjSet.SearchAtPoint(c.x, c.y, 40), c.found) << c.what;

    // Of two pictures over one point, the object whose ground point is
    // nearer; a hidden object is never drawn, so never picked by its picture.
    const int second = ObjSet.AddObject(1003, 3, 0, 0, X(10), Y(10) + 8, rec);
    ASSERT_GT(second, 0);
    int tx, ty;
    Object[second].GetMapPos(&tx, &ty);
    ASSERT_EQ(ty, sy + 8);
    EXPECT_EQ(ObjSet.SearchAtPoint(sx + 4, sy + 12, 40), second);
    EXPECT_EQ(ObjSet.SearchAtPoint(sx + 4, sy + 2, 40), sword);
    Object[second].m_nHide = 1;
    EXPECT_EQ(ObjSet.SearchAtPoint(sx + 4, sy + 12, 40), sword);

    // The pointed-at object the cursor and a click use is the same search.
    int index = 0, kind = 0;
    EXPECT_EQ(Shell()->FindObjectAtPoint(gx, gy - 10, 1, &index, &kind), 1);
    EXPECT_EQ(index, gold);
    EXPECT_EQ(kind, Obj_Kind_Money);
}

// A gate stands on its foot with a tall picture over it: a click anywhere on
// the picture picks it, far above the band around its foot that a click
// without a picture must hit.  A map's decoration (a tree) is never picked,
// whatever its picture.
TEST_F(ObjectTest, AClickHighOnAGatesPicturePicksTheGate) {
    LendRepresentShell();
    KImageInfo tall{};
    tall.frames = 1;
    tall.width = 80;
    tall.height = 96;
    tall.centreX = 40;
    tall.centreY = 90;
    represent.images["\\spr\\portal.spr"] = tall;
    represent.images["\\spr\\tree.spr"] = tall;
    KObjAddRecord rec;
    const int gate = ObjSet.AddObject(1009, 8, 0, 0, X(10), Y(10), rec);
    ASSERT_GT(gate, 0);
    ASSERT_EQ(Object[gate].m_nKind, Obj_Kind_Door);
    int gx, gy;
    Object[gate].GetMapPos(&gx, &gy);
    struct Case {
        const char* what;
        int x, y, found;
    } const cases[] = {
        {"its foot", gx, gy, gate},
        {"the top of its picture", gx, gy - 89, gate},
        {"its upper left corner", gx - 40, gy - 90, gate},
        {"the middle of its right side", gx + 39, gy - 45, gate},
        {"above its picture", gx, gy - 91, 0},
        {"beside its picture, high up", gx + 41, gy - 60, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ObjSet.SearchAtPoint(c.x, c.y, 40), c.found) << c.what;

    int tx = 0, ty = 0;
    for (int i = ObjSet.NextUsed(0); i > 0; i = ObjSet.NextUsed(i))
        if (Object[i].m_nKind == Obj_Kind_MapObj) Object[i].GetMapPos(&tx, &ty);
    ASSERT_NE(tx, 0) << "the map file's tree";
    EXPECT_EQ(ObjSet.SearchAtPoint(tx, ty - 45, 40), 0);
}

}  // namespace

namespace {

class OverlayTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendRepresentShell();
        KImageInfo cd{}, flash{}, anim{};
        cd.frames = 8;
        flash.frames = 8;
        anim.frames = 8;
        anim.interval = 1;
        represent.images["cd.spr"] = cd;
        represent.images["flash.spr"] = flash;
        represent.images["anim.spr"] = anim;
    }
    // The sprite and frame drawn, or "" when nothing was.
    std::string Drawn() {
        if (represent.batches.empty()) return "";
        const auto d = represent.batches.back().Record<KDrawImage>(0);
        represent.batches.clear();
        return std::string(d.name) + ":" + std::to_string(d.frame);
    }
};

TEST_F(OverlayTest, CoolDownFramesFollowTheTimeLeft) {
    const struct {
        int value, total;
        const char* drawn;
    } cases[] = {
        {5, 0, ""},  {10, 10, ""}, {12, 10, "cd.spr:0"}, {5, 10, "cd.spr:4"}, {9, 10, "cd.spr:0"},
        {0, 10, "cd.spr:7"},  // the first moment shows the last frame, not one past it
        {-3, 10, "flash.spr:3"}, {-8, 10, ""},
    };
    for (const auto& c : cases) {
        g_PaintCoolDown(1, 2, c.value, c.total, "cd.spr", "flash.spr");
        EXPECT_EQ(Drawn(), c.drawn) << c.value << " of " << c.total;
    }
}

TEST_F(OverlayTest, AnimatedSpritesRunOnTheTickCountAndOtherTypesDrawNothing) {
    FixedTicks ticks;
    FixedTicks::now = 450;  // 45 ms a frame: frame 10 of 8 is 2
    g_PaintAnimatedSprite(0, 0, "anim.spr");
    EXPECT_EQ(Drawn(), "anim.spr:2");
    for (int type : {2, 15}) {
        g_PaintObject(type, 1, 0, 0, 0, 0, 2);
        EXPECT_EQ(Drawn(), "") << type;
    }
}

}  // namespace

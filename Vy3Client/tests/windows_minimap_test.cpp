// The mini-map: a left press sets the flag and walks the player there, the
// flag and guide line it paints over the little map, the right-button
// scroll with its delayed return, the display modes (small, big, closed,
// minimised, world map) and the flag-position panel beside it.
#include <gtest/gtest.h>

#include <string>

#include "services/UiWindowRegistry.h"
#include "support/map_world_shell.h"
#include "support/ui_harness.h"
#include "windows/map/KUiMapWindows.h"
#include "windows/map/KUiMiniMap.h"
#include "windows/map/KSelColorList.h"
#include "windows/map/KUiSetMapFlagPos.h"
#include "ui/KPopupMenu.h"

namespace {

// The map rectangle is at (10, 30) of the window at (500, 100), 160 x 120;
// the button panel covers it, as in the sample layout.
constexpr const char* kSmall =
    "[Main]\nLeft=500\nTop=100\nWidth=200\nHeight=220\n"
    "[MapRect]\nLeft=10\nTop=30\nWidth=160\nHeight=120\n"
    "[TitleImage]\nLeft=0\nTop=0\nWidth=200\nHeight=20\n"
    "[SceneName]\nLeft=4\nTop=2\nWidth=100\nHeight=16\n"
    "[ScenePos]\nLeft=110\nTop=2\nWidth=60\nHeight=16\n"
    "[MinSizeBtn]\nLeft=180\nTop=2\nWidth=16\nHeight=16\n"
    "[MiniMap]\nLeft=0\nTop=20\nWidth=200\nHeight=180\n"
    "[SwitchBtn]\nLeft=0\nTop=160\nWidth=20\nHeight=16\n"
    "[WorldMapBtn]\nLeft=22\nTop=160\nWidth=20\nHeight=16\n"
    "[BtnFlag]\nLeft=44\nTop=160\nWidth=20\nHeight=16\nFlagImage=\\spr\\ui\\map\\flag.spr\n"
    "[BtnQuery]\nLeft=66\nTop=160\nWidth=20\nHeight=16\n"
    "[HideSetting]\nLeft=88\nTop=160\nWidth=20\nHeight=16\nCheckBox=1\n"
    "[AddOns]\nLeft=0\nTop=200\nWidth=200\nHeight=20\n"
    "[HideBuff]\nLeft=0\nTop=2\nWidth=20\nHeight=16\nCheckBox=1\n"
    "[BtnUp]\nLeft=0\nTop=0\nWidth=10\nHeight=10\n";
constexpr const char* kBig =
    "[Main]\nLeft=300\nTop=100\nWidth=400\nHeight=420\n"
    "[MapRect]\nLeft=10\nTop=30\nWidth=380\nHeight=320\n"
    "[MiniMap]\nLeft=0\nTop=20\nWidth=400\nHeight=380\n"
    "[SwitchBtn]\nLeft=0\nTop=360\nWidth=20\nHeight=16\n"
    "[WorldMapBtn]\nLeft=22\nTop=360\nWidth=20\nHeight=16\n"
    "[MinSizeBtn]\nLeft=380\nTop=2\nWidth=16\nHeight=16\n";
constexpr const char* kFlagPanel =
    "[Main]\nLeft=600\nTop=330\nMaxLeft=200\nMaxTop=530\nWidth=200\nHeight=50\n"
    "[EditX]\nLeft=4\nTop=4\nWidth=50\nHeight=18\nFont=12\nMaxLen=31\nType=1\n"
    "[EditY]\nLeft=60\nTop=4\nWidth=50\nHeight=18\nFont=12\nMaxLen=31\nType=1\n"
    "[BtnConfirm]\nLeft=116\nTop=4\nWidth=36\nHeight=18\n"
    "[BtnMove]\nLeft=156\nTop=4\nWidth=36\nHeight=18\n"
    "[BtnLink]\nLeft=4\nTop=26\nWidth=60\nHeight=18\n"
    "[BtnCopy]\nLeft=70\nTop=26\nWidth=60\nHeight=18\n";
constexpr const char* kWorldMap = "[WorldMap]\nLeft=0\nTop=0\nWidth=800\nHeight=600\n[Sign]\nWidth=8\nHeight=8\n";

std::string Text(const KWndEdit& edit) {
    char text[32] = {};
    edit.GetText(text, sizeof(text));
    return text;
}

struct MiniMapTest : ::testing::Test {
    MiniMapTest() {
        UiRegisterListedWindows();
        KUiMiniMap::State() = {};
        ui.WriteScheme<KUiMiniMap>(kSmall);
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof(folder));
        ui.WriteFile(std::string(folder) + "\\" + KUiMiniMap::kBigSchemeFile, kBig);
        ui.WriteScheme<KUiSetMapFlagPos>(kFlagPanel);
        ui.WriteScheme<KUiWorldmap>(kWorldMap);
        // Little map centred on mini-map pixel (200, 150), corner (0, 0).
        world.rect[6] = 200;
        world.rect[7] = 150;
    }
    ~MiniMapTest() override {
        if (KUiWorldmap::Existing()) KUiWorldmap::CloseWindow(true);
        KUiMiniMap::DestroyWindow();
        KUiSetMapFlagPos::KUiSingleton::CloseWindow(true);
        KUiMiniMap::State() = {};
    }
    KUiMiniMap* OpenSmall() {
        KUiMiniMap::SetMode(KMiniMapState::kSmall);
        KUiMiniMap* map = KUiMiniMap::Existing();
        if (map) ui.NameControls(*map);
        if (KUiSetMapFlagPos* panel = KUiSetMapFlagPos::Existing()) {
            ui.Name(&panel->m_EditX, "EditX");
            ui.Name(&panel->m_EditY, "EditY");
            ui.Name(&panel->m_Confirm, "BtnConfirm");
            ui.Name(&panel->m_Move, "BtnMove");
        }
        return map;
    }
    std::pair<int, int> Flag() const { return {KUiMiniMap::State().flagX, KUiMiniMap::State().flagY}; }
    std::vector<KDrawLine> Lines(int kind) const {
        std::vector<KDrawLine> out;
        for (const auto& b : ui.shell.batches)
            if (b.kind == kind)
                for (int i = 0; i < b.count; ++i) out.push_back(b.Record<KDrawLine>(i));
        return out;
    }
    std::vector<KDrawImage> Sprites() const {
        std::vector<KDrawImage> out;
        for (const auto& b : ui.shell.batches)
            if (b.kind == DRAW_KIND_IMAGES)
                for (int i = 0; i < b.count; ++i) out.push_back(b.Record<KDrawImage>(i));
        return out;
    }

    UiHarness ui;
    MapWorldShell world;
};

TEST_F(MiniMapTest, ALeftPressOnTheMapSetsTheFlagThereAndWalksThePlayer) {
    KUiMiniMap* map = OpenSmall();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(KUiSetMapFlagPos::GetIfVisible(), nullptr) << "the flag panel accompanies the small map";
    // 85, 60 into the map rectangle: the little map's corner is at its
    // centre (200, 150) minus half the rectangle (80, 60).
    ui.Click(500 + 10 + 85, 100 + 30 + 60);
    EXPECT_EQ(Flag(), std::make_pair(205, 150));
    const auto walks = world.Scene(SACT_AUTO_PATH);
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0].a, 205);
    EXPECT_EQ(walks[0].b, 150);
    KUiSetMapFlagPos* panel = KUiSetMapFlagPos::Existing();
    EXPECT_EQ(Text(panel->m_EditX), "12");
    EXPECT_EQ(Text(panel->m_EditY), "9");

    // Without the map rectangle the press sets no flag; the walk goes to the
    // flag already set.
    world.hasRect = false;
    ui.Click(500 + 10 + 5, 100 + 30 + 5);
    EXPECT_EQ(Flag(), std::make_pair(205, 150));
}

TEST_F(MiniMapTest, FlagPositionsAndTheWalkToTheFlag) {
    // The flag starts at (-1, 0): no flag, no walk.
    EXPECT_EQ(Flag(), std::make_pair(-1, 0));
    KUiMiniMap::MoveToFlag();
    EXPECT_TRUE(world.Scene(SACT_AUTO_PATH).empty());

    struct Case {
        int x, y;
        bool fromWorld;
        std::pair<int, int> flag;
    };
    const Case cases[] = {
        {3, 4, false, {48, 64}},          {4000, 6400, true, {250, 200}},  {-1, 5, false, {-1, -1}},
        {7, -3, true, {-1, -1}},          {0, 0, false, {0, 0}},           {0x7FFFFFFF, 2, false, {1 << 22, 32}},
    };
    for (const Case& c : cases) {
        KUiMiniMap::SetFlagPos(c.x, c.y, c.fromWorld);
        EXPECT_EQ(Flag(), c.flag) << c.x << "," << c.y;
    }
    KUiMiniMap::SetFlagPos(3, 4, false);
    KUiMiniMap::MoveToFlag();
    ASSERT_EQ(world.Scene(SACT_AUTO_PATH).size(), 1u);
    EXPECT_EQ(world.Scene(SACT_AUTO_PATH)[0].a, 48);

    // The world library's flag message (map units) goes through the same.
    UiWindowCall(UIOP(KUiMiniMap, SetFlagPos), 4000, 6400);
    EXPECT_EQ(Flag(), std::make_pair(250, 200));
}

TEST_F(MiniMapTest, PaintsTheLittleMapFrameFlagAndGuideLine) {
    KUiMiniMap* map = OpenSmall();
    ASSERT_NE(map, nullptr);
    // Player at rectangle point (40, 60): map units (160 * 16, 150 * 32).
    world.playerX = 160 * 16;
    world.playerY = 150 * 32;

    // A flag inside: sprite 12 above it, its coordinates above the sprite,
    // the line from the player to the flag.
    KUiMiniMap::SetFlagPos(205 * 16, 150 * 32, true);  // rectangle point (85, 60)
    ui.shell.ClearDrawn();
    ui.Paint();
    const auto paint = world.Scene(SACT_PAINT_LITTLE_MAP);
    ASSERT_FALSE(paint.empty());
    EXPECT_EQ(paint.back().a, 510);
    EXPECT_EQ(paint.back().b, 130);
    const auto frames = Lines(DRAW_KIND_FRAME_RECTS);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().x1, 510);
    EXPECT_EQ(frames.back().y1, 130);
    EXPECT_EQ(frames.back().x2, 669);
    EXPECT_EQ(frames.back().y2, 249);
    EXPECT_EQ(frames.back().color.a, 0xFF);
    const auto sprites = Sprites();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_STREQ(sprites[0].name, "\\spr\\ui\\map\\flag.spr");
    EXPECT_EQ(sprites[0].x, 595);
    EXPECT_EQ(sprites[0].y, 178);
    bool coords = false;
    for (const auto& t : ui.shell.texts)
        if (t.text == "12,9") {
            coords = true;
            EXPECT_EQ(t.x, 595 - 12);
            EXPECT_EQ(t.y, 166);
        }
    EXPECT_TRUE(coords);
    auto lines = Lines(DRAW_KIND_LINES);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::make_pair(lines[0].x1, lines[0].y1), std::make_pair(550, 190));
    EXPECT_EQ(std::make_pair(lines[0].x2, lines[0].y2), std::make_pair(595, 190));
    EXPECT_EQ(lines[0].color.r, 0xFF);
    EXPECT_EQ(lines[0].color.g, 0);
    EXPECT_EQ(lines[0].color.a, 0xFF);

    // A flag right of the rectangle: no sprite, no text, the line ends at
    // the rectangle's right edge.
    KUiMiniMap::SetFlagPos(400 * 16, 150 * 32, true);  // rectangle point (280, 60)
    ui.shell.ClearDrawn();
    ui.Paint();
    EXPECT_TRUE(Sprites().empty());
    EXPECT_TRUE(ui.shell.texts.empty() || ui.shell.texts.back().text.find(',') == std::string::npos);
    lines = Lines(DRAW_KIND_LINES);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::make_pair(lines[0].x1, lines[0].y1), std::make_pair(550, 190));
    EXPECT_EQ(std::make_pair(lines[0].x2, lines[0].y2), std::make_pair(670, 190));

    // Exactly on the right edge counts as inside.
    KUiMiniMap::SetFlagPos(280 * 16, 150 * 32, true);  // rectangle point (160, 60)
    ui.shell.ClearDrawn();
    ui.Paint();
    EXPECT_EQ(Sprites().size(), 1u);

    // A player outside the rectangle: the line starts where it enters.
    world.playerX = 0;
    world.playerY = 0;  // rectangle point (-120, -90)
    KUiMiniMap::SetFlagPos(205 * 16, 150 * 32, true);
    ui.shell.ClearDrawn();
    ui.Paint();
    lines = Lines(DRAW_KIND_LINES);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::make_pair(lines[0].x1, lines[0].y1), std::make_pair(512, 129));
    EXPECT_EQ(std::make_pair(lines[0].x2, lines[0].y2), std::make_pair(595, 190));

    // No flag, or a world that answers no rectangle: nothing over the map.
    for (bool hasFlag : {false, true}) {
        KUiMiniMap::SetFlagPos(hasFlag ? 100 : -1, 100, false);
        world.hasRect = !hasFlag;
        ui.shell.ClearDrawn();
        ui.Paint();
        EXPECT_TRUE(Sprites().empty());
        EXPECT_TRUE(Lines(DRAW_KIND_LINES).empty());
    }
}

TEST(MiniMapEntryDistance, WhereALineEntersTheRectangle) {
    struct Case {
        int x, y, len, dx, dy, expected;
    };
    const Case cases[] = {
        {10, 10, 50, 30, 40, 0},       // inside
        {0, 100, 50, 30, 40, 0},       // on the edges
        {100, 100, 50, 30, 40, 0},
        {-30, 10, 100, 60, 0, 50},     // left of it, heading in
        {-30, 10, 100, -60, 0, -1},    // heading away
        {-30, 10, 100, 20, 0, -1},     // falls short
        {130, 10, 100, -60, 0, 50},    // right of it
        {-30, -60, 100, 60, 80, 75},   // both axes: the later entry
        {50, 130, 100, 0, -60, 50},    // below it
    };
    for (const Case& c : cases)
        EXPECT_EQ(MiniMapEntryDistance(c.x, c.y, c.len, c.dx, c.dy, 100, 100), c.expected)
            << c.x << "," << c.y << " d " << c.dx << "," << c.dy;
}

TEST_F(MiniMapTest, RightDragScrollsAndTheViewReturnsThreeSecondsAfter) {
    ASSERT_NE(OpenSmall(), nullptr);
    const int32_t view[10] = {16, 32, 0, 0, 1000, 2000, 500, 1000, 0, 0};
    std::memcpy(world.view, view, sizeof(view));
    const int x = 600, y = 190;
    ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(x, y));
    EXPECT_TRUE(ui.system.captured);
    ui.Send(WM_MOUSEMOVE, MK_RBUTTON, MAKE_POS_LPARAM(x - 10, y - 5));
    auto scrolls = world.Scene(SACT_SCROLL_VIEW);
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.back().a, 160);  // 10 pixels of 16 units
    EXPECT_EQ(scrolls.back().b, 160);  // 5 pixels of 32 units
    // Clamped to the view's bounds.
    ui.Send(WM_MOUSEMOVE, MK_RBUTTON, MAKE_POS_LPARAM(x - 400, y + 300));
    EXPECT_EQ(world.Scene(SACT_SCROLL_VIEW).back().a, 500);
    EXPECT_EQ(world.Scene(SACT_SCROLL_VIEW).back().b, -1000);
    // A move without the right button held scrolls nothing.
    const size_t before = world.Scene(SACT_SCROLL_VIEW).size();
    ui.Send(WM_MOUSEMOVE, 0, MAKE_POS_LPARAM(x, y));
    EXPECT_EQ(world.Scene(SACT_SCROLL_VIEW).size(), before);

    const size_t freeViews = world.Scene(SACT_SET_FREE_VIEW).size();
    ui.Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
    EXPECT_EQ(world.Scene(SACT_SET_FREE_VIEW).size(), freeViews + 1);
    EXPECT_FALSE(ui.system.captured);
    EXPECT_EQ(KUiMiniMap::State().bits, KMiniMapState::kReturnPending);
    ui.Advance(2999);
    ui.FrameWalk();
    EXPECT_EQ(KUiMiniMap::State().bits, KMiniMapState::kReturnPending);
    ui.Advance(1);
    ui.FrameWalk();
    EXPECT_EQ(KUiMiniMap::State().bits, 0);
    EXPECT_EQ(world.Scene(SACT_SCROLL_VIEW).back().a, 0);
    EXPECT_EQ(world.Scene(SACT_SCROLL_VIEW).back().b, 0);

    // Released with Ctrl held: the view is not re-attached at the release.
    ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(x, y));
    const size_t atPress = world.Scene(SACT_SET_FREE_VIEW).size();
    ui.Send(WM_RBUTTONUP, MK_CONTROL, MAKE_POS_LPARAM(x, y));
    EXPECT_EQ(world.Scene(SACT_SET_FREE_VIEW).size(), atPress);
    EXPECT_EQ(KUiMiniMap::State().bits, KMiniMapState::kReturnPending);

    // A world without the view answers nothing: no scroll.
    world.hasView = false;
    ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(x, y));
    const size_t noView = world.Scene(SACT_SCROLL_VIEW).size();
    ui.Send(WM_MOUSEMOVE, MK_RBUTTON, MAKE_POS_LPARAM(x - 10, y));
    EXPECT_EQ(world.Scene(SACT_SCROLL_VIEW).size(), noView);
}

TEST_F(MiniMapTest, DisplayModesSwitchLayoutsMinimiseAndClose) {
    KUiMiniMap* map = OpenSmall();
    ASSERT_NE(map, nullptr);
    int w = 0, h = 0;
    map->GetSize(&w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(200, 220));
    EXPECT_FALSE(map->m_BtnUp.IsVisible());
    // The little map is asked to show at the rectangle's size.
    const auto shows = world.Scene(SACT_SET_LITTLE_MAP_SHOW);
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(shows.back().a, 7);
    EXPECT_EQ(shows.back().b, 160 | (120 << 16));

    // Small -> big -> closed (not a strip: the mode before was big) -> small.
    KUiMiniMap::SwitchMode();
    ASSERT_EQ(KUiMiniMap::Existing(), map);
    map->GetSize(&w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(400, 420));
    int px = 0, py = 0;
    KUiSetMapFlagPos::Existing()->GetPosition(&px, &py);
    EXPECT_EQ(std::make_pair(px, py), std::make_pair(200, 530)) << "beside the big map";
    KUiMiniMap::SwitchMode();
    EXPECT_EQ(KUiMiniMap::Existing(), nullptr);
    EXPECT_EQ(KUiSetMapFlagPos::Existing(), nullptr);
    EXPECT_EQ(world.Scene(SACT_SET_LITTLE_MAP_SHOW).back().a, 0);
    KUiMiniMap::SwitchMode();
    map = KUiMiniMap::Existing();
    ASSERT_NE(map, nullptr);
    ui.NameControls(*map);
    EXPECT_EQ(KUiMiniMap::State().mode, KMiniMapState::kSmall);

    // The minimise button makes a strip of the small map and back.
    ui.Click("MinSizeBtn");
    ASSERT_EQ(KUiMiniMap::Existing(), map);
    map->GetSize(&w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(KUiMiniMap::kStripWidth, KUiMiniMap::kStripHeight));
    EXPECT_FALSE(map->m_MiniMap.IsVisible());
    EXPECT_FALSE(map->m_AddOns.IsVisible());
    EXPECT_FALSE(KUiSetMapFlagPos::GetIfVisible());
    ui.Click("MinSizeBtn");
    map->GetSize(&w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(200, 220));
    EXPECT_TRUE(map->m_MiniMap.IsVisible());
    EXPECT_TRUE(map->m_AddOns.IsVisible());
}

TEST_F(MiniMapTest, AMapLoadOpensTheClosedMapAndANewMapClearsTheFlag) {
    // Closed after the big mode: the map-loaded path opens the small map.
    UiWindowCall(UIOP(KUiMiniMap, SetMode), KMiniMapState::kSmall);
    UiWindowCall(UIOP(KUiMiniMap, SetMode), KMiniMapState::kBig);
    UiWindowCall(UIOP(KUiMiniMap, SetMode), KMiniMapState::kClosed);
    ASSERT_FALSE(UiWindowIsVisible(UiWindowId::KUiMiniMap));
    UiWindowCall(UIOP(KUiMiniMap, SetScene), 7);
    KUiMiniMap::SetFlagPos(10, 10, false);
    UiWindowCall(UIOP(KUiMiniMap, SetMode), KMiniMapState::kSmall);
    ASSERT_TRUE(UiWindowIsVisible(UiWindowId::KUiMiniMap));
    UiWindowCall(UIOP(KUiMiniMap, SetScene), 7);
    EXPECT_EQ(Flag(), std::make_pair(160, 160)) << "the same map keeps the flag";
    UiWindowCall(UIOP(KUiMiniMap, SetScene), 8);
    EXPECT_EQ(Flag(), std::make_pair(-1, -1));

    // The player bar's refresh (every tick) shows the map name and position:
    // each change, and both again once the scheme laid the texts out anew.
    const struct {
        const char* what;
        const char* name;
        int x, y;
        bool schemeAgain;
        const char* place;
    } cases[] = {
        {"first", "Ba Lang", 80, 160, false, "10/20"},
        {"the same", "Ba Lang", 80, 160, false, "10/20"},
        {"within the same cell", "Ba Lang", 87, 167, false, "10/20"},
        {"moved", "Ba Lang", 88, 160, false, "11/20"},
        {"another scene at the same place", "Tuong Duong", 88, 160, false, "11/20"},
        {"the scheme laid out again", "Tuong Duong", 88, 160, true, "11/20"},
    };
    for (const auto& c : cases) {
        char text[32] = {};
        if (c.schemeAgain) {
            char folder[128];
            UiCurrentSchemeFolder(folder, sizeof(folder));
            KUiMiniMap::LoadScheme(folder);
            KUiMiniMap::Existing()->m_SceneName.GetText(text, sizeof(text));
            ASSERT_STREQ(text, "") << c.what;
        }
        KUiMapInfo info{};
        std::snprintf(info.szName, sizeof(info.szName), "%s", c.name);
        info.nFocusX = c.x;
        info.nFocusY = c.y;
        UiWindowCall(UIOP(KUiMiniMap, SetScenePos), reinterpret_cast<intptr_t>(&info));
        KUiMiniMap::Existing()->m_SceneName.GetText(text, sizeof(text));
        EXPECT_STREQ(text, c.name) << c.what;
        KUiMiniMap::Existing()->m_ScenePos.GetText(text, sizeof(text));
        EXPECT_STREQ(text, c.place) << c.what;
    }
}

TEST_F(MiniMapTest, TheWorldMapReplacesTheMiniMapUntilAPressClosesIt) {
    ASSERT_NE(OpenSmall(), nullptr);
    KUiMiniMap::SetMode(KMiniMapState::kBig);
    ui.NameControls(*KUiMiniMap::Existing());
    ui.Click("WorldMapBtn");
    EXPECT_EQ(KUiMiniMap::Existing(), nullptr);
    EXPECT_EQ(KUiSetMapFlagPos::Existing(), nullptr);
    KUiWorldmap* world = KUiWorldmap::GetIfVisible();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), world);
    EXPECT_FALSE(world->m_Sign.IsVisible());
    // A right press closes it and the small map returns, though the big one
    // was shown before.
    ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(400, 300));
    EXPECT_EQ(KUiWorldmap::Existing(), nullptr);
    ASSERT_NE(KUiMiniMap::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiMiniMap::State().mode, KMiniMapState::kSmall);
}

TEST_F(MiniMapTest, TheWorldMapSignsThePlaceOfTheCurrentMap) {
    ui.WriteScheme<KUiWorldmap>("[WorldMap]\nWidth=800\nHeight=600\n[Sign]\nWidth=8\nHeight=8\nImage=\\spr\\sign.spr\n");
    ui.shell.AddImage("\\spr\\sign.spr", 8, 8);
    // The world picture's places are its own: the cave list's positions
    // (section List) do not mark it.
    ui.WriteFile(KUiCaveList::kSettingsFile, "[List]\n2_MapPos=30,40\n[WorldMap]\n1_MapPos=240,206\n3_MapPos=7\n");
    const struct {
        int map;
        bool shown;
        int x, y;  // the sign's corner: centred on the place (8 x 8 sign)
    } cases[] = {{1, true, 236, 202}, {2, false, 0, 0}, {3, false, 0, 0}, {4, false, 0, 0}};
    for (const auto& c : cases) {
        world.map.nMapId = c.map;
        KUiWorldmap* map = KUiWorldmap::OpenWindow();
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->m_Sign.IsVisible(), c.shown) << c.map;
        if (c.shown) {
            int x = 0, y = 0;
            map->m_Sign.GetPosition(&x, &y);
            EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.map;
            // The sign is drawn with the picture.
            ui.shell.ClearDrawn();
            ui.Paint();
            bool drawn = false;
            for (const KDrawImagePart& image : ui.shell.ImageParts())
                drawn |= std::string(image.name) == "\\spr\\sign.spr" && image.x == c.x && image.y == c.y;
            EXPECT_TRUE(drawn) << c.map;
        }
        KUiWorldmap::CloseWindow(true);
    }
}

TEST_F(MiniMapTest, TheCaveListSignsTheCurrentMapAndAKeyClosesIt) {
    ui.WriteScheme<KUiCaveList>("[WorldMap]\nLeft=100\nTop=80\nWidth=400\nHeight=300\n[Sign]\nWidth=12\nHeight=12\n");
    ui.WriteFile(KUiCaveList::kSettingsFile, "[List]\n1_MapPos=100,50\n3_MapPos=7\n");
    ui.shell.AddImage("\\spr\\cave.spr", 320, 240);
    world.map.nMapId = 1;
    KUiCaveList* caves = KUiCaveList::OpenWindow();
    ASSERT_NE(caves, nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), caves);
    ASSERT_TRUE(caves->m_Sign.IsVisible());
    int x = 0, y = 0;
    caves->m_Sign.GetPosition(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(100 + 2 * 12, 50 - 6));
    // A map without a position, or one whose position has no y: no sign.
    for (int id : {2, 3}) {
        world.map.nMapId = id;
        caves->UpdateData();
        EXPECT_FALSE(caves->m_Sign.IsVisible()) << id;
    }
    // The settings' picture replaces the layout's, at its size.
    ui.WriteFile(KUiCaveList::kSettingsFile, "[List]\nCaveListImage=\\spr\\cave.spr\n");
    caves->UpdateData();
    int w = 0, h = 0;
    caves->GetSize(&w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(320, 240));

    ui.Send(WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(KUiCaveList::Existing(), nullptr);
    EXPECT_NE(KUiMiniMap::GetIfVisible(), nullptr) << "closing brings the mini-map back";
}

TEST_F(MiniMapTest, ButtonsOfThePanel) {
    ASSERT_NE(OpenSmall(), nullptr);
    // Flag placement toggles; with a flag set the button ends placement and
    // clears the flag.
    ui.Click("BtnFlag");
    EXPECT_EQ(KUiMiniMap::State().bits & KMiniMapState::kPlacingFlag, KMiniMapState::kPlacingFlag);
    ui.Click("BtnFlag");
    EXPECT_EQ(KUiMiniMap::State().bits & KMiniMapState::kPlacingFlag, 0);
    KUiMiniMap::SetFlagPos(1, 1, false);
    ui.Click("BtnFlag");
    EXPECT_EQ(KUiMiniMap::State().bits & KMiniMapState::kPlacingFlag, 0);
    EXPECT_EQ(Flag(), std::make_pair(-1, -1));

    ui.Click("HideSetting");
    ASSERT_EQ(world.AutoAi(19).size(), 1u);
    EXPECT_EQ(world.AutoAi(19)[0].b, 1);
    ui.Click("HideSetting");
    EXPECT_EQ(world.AutoAi(19).back().b, 0);
}

TEST_F(MiniMapTest, TheFlagPanelSetsTheFlagByCoordinates) {
    ASSERT_NE(OpenSmall(), nullptr);
    KUiSetMapFlagPos* panel = KUiSetMapFlagPos::Existing();
    ASSERT_NE(panel, nullptr);
    panel->m_EditX.SetText("3");
    panel->m_EditY.SetText("4");
    ui.Click("BtnConfirm");
    EXPECT_EQ(Flag(), std::make_pair(48, 64));
    EXPECT_TRUE(world.Scene(SACT_AUTO_PATH).empty());
    panel->m_EditX.SetText("5");
    ui.Click("BtnMove");
    EXPECT_EQ(Flag(), std::make_pair(80, 64));
    ASSERT_EQ(world.Scene(SACT_AUTO_PATH).size(), 1u);
    EXPECT_EQ(world.Scene(SACT_AUTO_PATH)[0].a, 80);

    // A zero leaves everything as it was; a negative number clears the flag.
    panel->m_EditX.SetText("0");
    ui.Click("BtnMove");
    EXPECT_EQ(Flag(), std::make_pair(80, 64));
    EXPECT_EQ(world.Scene(SACT_AUTO_PATH).size(), 1u);
    panel->m_EditX.SetText("-2");
    ui.Click("BtnConfirm");
    EXPECT_EQ(Flag(), std::make_pair(-1, -1));

    // Enter and Escape are taken by the panel.
    EXPECT_EQ(panel->WndProc(WM_KEYDOWN, VK_RETURN, 0), 1);
    EXPECT_EQ(panel->WndProc(WM_KEYDOWN, VK_ESCAPE, 0), 1);
    EXPECT_EQ(panel->WndProc(WM_KEYDOWN, 'A', 0), 0);
}

TEST(SelColorList, ReadsColoursUpToTheFirstMissingKeyWithoutAlpha) {
    UiHarness ui;
    ui.WriteFile("\\ui\\colors\\UiSelColor.ini",
                 "[ColorList]\nWidth=30\nHeight=10\n0=255,0,0\n1=0,128,255\n3=1,2,3\n12=9,9,9\n");
    UiWindowCall(UIOP(KSelColorList, LoadScheme), reinterpret_cast<intptr_t>("\\ui\\colors"));
    const KPopupMenuData& list = SelColorList();
    EXPECT_EQ(list.nItemCount, 2);
    EXPECT_EQ(list.nWidth, 30);
    EXPECT_EQ(list.nItemHeight, 10);
    EXPECT_EQ(GetSelColor(0), 0xFF0000u);
    EXPECT_EQ(GetSelColor(1), 0x0080FFu);
    EXPECT_EQ(GetSelColor(2), 0u);
    EXPECT_EQ(GetSelColor(-1), 0u);
    for (int i = 0; i < list.nItemCount; ++i) EXPECT_EQ(GetSelColor(i) >> 24, 0u);
    // A folder without the file keeps the list.
    g_LoadSelColorList("\\ui\\none");
    EXPECT_EQ(SelColorList().nItemCount, 2);
    // Twelve keys at most.
    std::string all = "[ColorList]\n";
    for (int i = 0; i < 14; ++i) all += std::to_string(i) + "=1,1,1\n";
    ui.WriteFile("\\ui\\colors\\UiSelColor.ini", all);
    g_LoadSelColorList("\\ui\\colors");
    EXPECT_EQ(SelColorList().nItemCount, SEL_COLOR_MAX);
}

}  // namespace

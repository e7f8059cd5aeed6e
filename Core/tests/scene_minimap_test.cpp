// The little map: its size and focus limits, the 7 x 7 window of images cut
// from a small map's picture and moved with the focus, the painted parts, and
// the character dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/KIniFile.h"
#include "map/KMapCoords.h"
#include "npc/Npc.h"
#include "scene/KSceneMiniMap.h"
#include "support/PlayerWorld.h"
#include "support/WorldFixture.h"

namespace {

// A shell whose images can be locked: 128 x 128 pixels of 5-6-5 each.
class LockingShell : public RecordingRepresentShell {
public:
    std::map<std::string, std::vector<uint16_t>> bits;
    int locks = 0;
    void* LockImageBits(const char* name, KImageBitsInfo* out) override {
        RecordingRepresentShell::LockImageBits(name, out);
        ++locks;
        auto& b = bits[name];
        b.resize(128 * 128);
        *out = {128, 128, 256, 2, b.data()};
        return b.data();
    }
    int Count(const std::string& op) const {
        int n = 0;
        for (const Call& c : calls) n += c.op == op;
        return n;
    }
};

struct FakeDots : KMiniMapWorld {
    bool client = true;
    int meX = 0, meY = 0, dir = 17;
    bool inTeam = false;
    std::vector<KMiniMapDot> dots;
    bool ClientExists() override { return client; }
    bool ClientPixel(int* x, int* y, int* d) override {
        *x = meX;
        *y = meY;
        *d = dir;
        return client;
    }
    // Adds to the list as the world's view does.
    void Dots(std::vector<KMiniMapDot>* out, bool* team) override {
        out->insert(out->end(), dots.begin(), dots.end());
        *team = inTeam;
    }
};

std::string PictureBytes() {
    std::ifstream f(std::string(VY_TEST_DATA_DIR) + "/minimap24.jpg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct MiniMapTest : WorldFixture {
    LockingShell shell;
    FakeDots world;
    KSceneMiniMap mm;
    void SetUp() override {
        WorldFixture::SetUp();
        // 300 x 200 pixels: red, green and blue bands 128 pixels wide.
        Folder().Write("\\maps\\small24.jpg", PictureBytes());
        Folder().Write("\\settings\\misc\\ui.ini",
                       "[Map]\nTeammateColor=0,255,0\nPlayerColor=1,2,3\nButcherColor=\"200,0,0\n"
                       "SelfImage=\\spr\\self.spr\n");
        mm.SetWorld(&world);
    }
    void Load(const std::string& wor) {
        Folder().Write("\\maps\\small.wor", wor);
        IIniFile* ini = g_OpenIniFile("\\maps\\small.wor");
        ASSERT_NE(ini, nullptr);
        mm.LoadMap(&shell, ini, "\\maps\\small");
        ini->Release();
    }
    // The small map, 200 x 200 pixels, with every dot kind shown; the
    // rectangle of the world it shows.
    KSceneMiniMap::Rect ShowAllDots() {
        Load("[MAIN]\nMapLTRegionIndex=0,0\n");
        mm.SetSize(&shell, 200, 200);
        mm.SetShowFlags(&shell, 7);
        mm.SetFocus(&shell, 2400, 6400);
        return mm.Visible();
    }
};

TEST_F(MiniMapTest, ImagesAndSettingsAreMadeOnce) {
    Load("[MAIN]\nMapLTRegionIndex=2,3\n");
    EXPECT_TRUE(mm.ImagesMade());
    EXPECT_EQ(shell.Count("CreateImage"), 49);
    EXPECT_STREQ(mm.ImageName(48), "*PlaceMap_48*");
    EXPECT_EQ(mm.ColourOf(KSceneMiniMap::TEAMMATE), 0x00FF00u);
    EXPECT_EQ(mm.ColourOf(KSceneMiniMap::PLAYER), 0x010203u);
    EXPECT_EQ(mm.ColourOf(KSceneMiniMap::BUTCHER), 0xC80000u) << "a leading quote is skipped";
    EXPECT_EQ(mm.ColourOf(KSceneMiniMap::DUELER), 0xFFFFFFu) << "the default";
    Load("[MAIN]\nMapLTRegionIndex=2,3\n");
    EXPECT_EQ(shell.Count("CreateImage"), 49);

    KSceneMiniMap none;
    none.LoadMap(nullptr, nullptr, nullptr);
    EXPECT_FALSE(none.Valid()) << "without a shell nothing is made";
}

TEST_F(MiniMapTest, ThePicturesCornerComesFromTheMapSettings) {
    const struct {
        const char* wor;
        bool picture;
        int ox, oy;
    } cases[] = {
        {"[MAIN]\nMapLTRegionIndex=2,3\nrect=7,8,9,9\n", true, 1024, 3072},
        {"[MAIN]\nrect=7,8,20,20\n", true, 7 * 512, 8 * 1024},
        {"[MAIN]\n", false, 0, 0},
        {"[MAIN]\nMapLTRegionIndex=9999999,1\n", false, 0, 0},
    };
    for (const auto& c : cases) {
        Load(c.wor);
        EXPECT_TRUE(mm.Valid()) << c.wor;
        EXPECT_EQ(mm.HasPicture(), c.picture) << c.wor;
        if (c.picture) {
            EXPECT_EQ(mm.OriginX(), c.ox) << c.wor;
            EXPECT_EQ(mm.OriginY(), c.oy) << c.wor;
        }
    }
    Folder().Remove("\\maps\\small24.jpg");
    Load("[MAIN]\nMapLTRegionIndex=2,3\n");
    EXPECT_FALSE(mm.HasPicture()) << "no picture file";
}

TEST_F(MiniMapTest, SizesAreHeldToTheirRange) {
    mm.SetSize(&shell, 1000, 50);
    EXPECT_EQ(mm.Width(), 768);
    EXPECT_EQ(mm.Height(), 50);
    mm.SetSize(&shell, -4, 10);
    EXPECT_EQ(mm.Width(), 0);
}

TEST_F(MiniMapTest, WindowImagesAreCutFromThePictureAroundTheFocus) {
    Load("[MAIN]\nMapLTRegionIndex=2,3\n");
    mm.SetSize(&shell, 100, 60);
    mm.SetShowFlags(&shell, 1);
    ASSERT_NE(mm.Picture(), nullptr);
    const int pw = mm.Picture()->nWidth, ph = mm.Picture()->nHeight;
    EXPECT_EQ(pw, 304) << "whole decoder blocks";
    EXPECT_EQ(ph, 200);

    // The focus keeps half the shown size from the near edges and the shown
    // size from the far ones.
    EXPECT_EQ(mm.MinX(), 1024 + 100 * 16 / 2);
    EXPECT_EQ(mm.MinY(), 3072 + 60 * 32 / 2);
    EXPECT_EQ(mm.MaxX(), (pw - 100) * 16 + mm.MinX());
    EXPECT_EQ(mm.MaxY(), (ph - 60) * 32 + mm.MinY());
    mm.SetFocus(&shell, 0, 0);
    EXPECT_EQ(mm.FocusX(), mm.MinX());
    EXPECT_EQ(mm.FocusY(), mm.MinY());
    mm.SetFocus(&shell, 1 << 30, 1 << 30);
    EXPECT_EQ(mm.FocusX(), mm.MaxX());

    // Every image shows the picture's pixels where it overlaps it.
    mm.SetFocus(&shell, mm.MinX() + 2000, mm.MinY() + 1000);
    ASSERT_EQ((mm.FocusX() - mm.WindowX()) / 2048, 3);
    ASSERT_EQ((mm.FocusY() - mm.WindowY()) / 4096, 3);
    const int baseX = (mm.WindowX() - mm.OriginX()) / 16, baseY = (mm.WindowY() - mm.OriginY()) / 32;
    int checked = 0;
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            const int px = baseX + 128 * i + 5, py = baseY + 128 * j + 7;
            if (px < 0 || py < 0 || px >= pw || py >= ph) continue;
            const auto& b = shell.bits[mm.ImageName(j * 7 + i)];
            ASSERT_EQ(b.size(), 128u * 128u);
            EXPECT_EQ(b[7 * 128 + 5], mm.Picture()->Data[py * pw + px]) << i << "," << j;
            ++checked;
        }
    EXPECT_GT(checked, 0);
    // Red band at the picture's left, green in the middle (5-6-5).
    const uint16_t left = mm.Picture()->Data[10 * pw + 10], middle = mm.Picture()->Data[10 * pw + 200];
    EXPECT_GT(left >> 11, 24);
    EXPECT_GT((middle >> 5) & 63, 48);

    // Inside the middle image nothing is refilled; into the next one the
    // window moves by one image and every image is refilled.
    const int locks = shell.locks, wx = mm.WindowX();
    mm.SetFocus(&shell, mm.FocusX() + 16, mm.FocusY());
    EXPECT_EQ(shell.locks, locks);
    mm.SetFocus(&shell, wx + 4 * 2048 + 10, mm.FocusY());
    EXPECT_EQ(mm.WindowX(), wx + 2048);
    EXPECT_GT(shell.locks, locks);
}

TEST_F(MiniMapTest, PaintingCoversTheShownSizeExactly) {
    Load("[MAIN]\nMapLTRegionIndex=0,0\n");
    mm.SetSize(&shell, 150, 90);
    mm.SetShowFlags(&shell, 1);
    mm.SetFocus(&shell, 2400, 3100);
    shell.batches.clear();
    mm.Paint(&shell, 10, 20, false);
    int width = 0, height = 0, lastY = -1;
    for (const auto& b : shell.batches) {
        ASSERT_EQ(b.kind, DRAW_KIND_IMAGE_PARTS);
        EXPECT_EQ(b.singlePlane, 1);
        const auto p = b.Record<KDrawImagePart>(0);
        if (p.y != lastY) {
            height += p.bottom - p.top;
            lastY = p.y;
            width = 0;
        }
        width += p.right - p.left;
    }
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 90);

    Load("[MAIN]\n");
    shell.batches.clear();
    mm.Paint(&shell, 10, 20, true);
    EXPECT_TRUE(shell.batches.empty()) << "a map without a picture draws nothing";
}

TEST_F(MiniMapTest, DotsAreDrawnInBatchesWithTwelveTeammatesNamed) {
    const auto v = ShowAllDots();
    world.inTeam = true;
    for (int i = 0; i < 45; ++i) {
        KMiniMapDot d;
        d.x = v.left + 10 + i;
        d.y = v.top + 10;
        d.cls = i < 13 ? KMiniMapDot::PLAYER : KMiniMapDot::FIGHT_NPC;
        d.teammate = i < 13;
        std::snprintf(d.name, sizeof d.name, "mate%d", i);
        world.dots.push_back(d);
    }
    KMiniMapDot outside;
    outside.x = v.right + 5;
    outside.y = v.top + 5;
    world.dots.push_back(outside);
    world.meX = v.left + 50;
    world.meY = v.top + 60;
    shell.batches.clear();
    shell.calls.clear();
    mm.Paint(&shell, 0, 0, true);

    std::vector<const RecordingRepresentShell::Batch*> rects;
    const RecordingRepresentShell::Batch* self = nullptr;
    for (const auto& b : shell.batches) {
        if (b.kind == DRAW_KIND_ALPHA_RECTS) rects.push_back(&b);
        if (b.kind == DRAW_KIND_IMAGES) self = &b;
    }
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0]->count, 40);
    EXPECT_EQ(rects[1]->count, 5) << "45 shown: 33 others then 12 teammates; the one outside is left out";
    EXPECT_EQ(shell.Count("DrawPlainText"), 12);
    // The thirteenth team member is an ordinary player dot.
    const auto r12 = rects[0]->Record<KDrawAlphaRect>(0);
    EXPECT_EQ(r12.x1, 10 + 12 - 1);
    EXPECT_EQ(r12.color.b, 3);
    const auto mate = rects[1]->Record<KDrawAlphaRect>(4);
    EXPECT_EQ(mate.color.g, 255) << "teammates are drawn last, over the others";
    // An alpha rectangle's top colour byte is the share (in 32nds) of the
    // pixel under it: a dot covers the picture, it is not see-through.
    for (const auto* b : rects)
        for (int i = 0; i < b->count; ++i) EXPECT_EQ(b->Record<KDrawAlphaRect>(i).color.a, 0) << i;
    ASSERT_NE(self, nullptr);
    const auto s = self->Record<KDrawImage>(0);
    EXPECT_EQ(s.x, 50);
    EXPECT_EQ(s.y, 60);
    EXPECT_EQ(s.frame, 2);
    EXPECT_STREQ(s.name, "\\spr\\self.spr");

    mm.SetShowFlags(&shell, 3);
    shell.batches.clear();
    mm.Paint(&shell, 0, 0, true);
    for (const auto& b : shell.batches) EXPECT_NE(b.kind, DRAW_KIND_ALPHA_RECTS) << "dots need bits 1 and 2";
}

TEST_F(MiniMapTest, EachPaintShowsTheDotsOfItsOwnFrame) {
    const auto v = ShowAllDots();
    auto dotAt = [&](int x) {
        KMiniMapDot d;
        d.x = v.left + x;
        d.y = v.top + 10;
        d.cls = KMiniMapDot::FIGHT_NPC;
        return d;
    };
    auto paintedX = [&] {
        shell.batches.clear();
        mm.Paint(&shell, 0, 0, true);
        std::vector<int> xs;
        for (const auto& b : shell.batches)
            if (b.kind == DRAW_KIND_ALPHA_RECTS)
                for (int i = 0; i < b.count; ++i) xs.push_back(b.Record<KDrawAlphaRect>(i).x1 + 1);
        return xs;
    };
    world.dots = {dotAt(10), dotAt(20), dotAt(30)};
    EXPECT_EQ(paintedX(), (std::vector<int>{10, 20, 30}));
    // One walked on, one left: the next frame shows the two where they are
    // now, nothing of the last frame.
    world.dots = {dotAt(12), dotAt(30)};
    EXPECT_EQ(paintedX(), (std::vector<int>{12, 30}));
    world.dots.clear();
    EXPECT_TRUE(paintedX().empty());
}

// A view whose left and top differ, painted at a place whose x and y differ:
// every dot, name and the own mark take each coordinate from its own side.
TEST_F(MiniMapTest, DotsNamesAndTheOwnMarkArePlacedByBothCoordinates) {
    const auto v = ShowAllDots();
    ASSERT_NE(v.left, v.top) << "the view must tell its left from its top";
    world.inTeam = true;
    auto dotAt = [&](int dx, int dy, int cls, bool mate) {
        KMiniMapDot d;
        d.x = v.left + dx;
        d.y = v.top + dy;
        d.cls = cls;
        d.teammate = mate;
        std::snprintf(d.name, sizeof d.name, "%s", mate ? "mate" : "");
        return d;
    };
    world.dots = {dotAt(5, 140, KMiniMapDot::FIGHT_NPC, false), dotAt(160, 7, KMiniMapDot::NORMAL_NPC, false),
                  dotAt(30, 90, KMiniMapDot::PLAYER, true),
                  // Inside across, outside down; and the other way round.
                  dotAt(20, 200, KMiniMapDot::FIGHT_NPC, false), dotAt(200, 20, KMiniMapDot::FIGHT_NPC, false)};
    world.meX = v.left + 70;
    world.meY = v.top + 20;
    const int atX = 300, atY = 40;
    shell.batches.clear();
    shell.calls.clear();
    mm.Paint(&shell, atX, atY, true);

    std::vector<std::vector<int>> rects;
    const RecordingRepresentShell::Batch* self = nullptr;
    for (const auto& b : shell.batches) {
        if (b.kind == DRAW_KIND_IMAGES) self = &b;
        if (b.kind != DRAW_KIND_ALPHA_RECTS) continue;
        for (int i = 0; i < b.count; ++i) {
            const auto r = b.Record<KDrawAlphaRect>(i);
            rects.push_back({r.x1, r.y1, r.x2, r.y2});
        }
    }
    // Each dot is 3 x 3 around its pixel; the teammate comes last.
    auto around = [&](int dx, int dy) {
        return std::vector<int>{atX - 1 + dx, atY - 1 + dy, atX + 2 + dx, atY + 2 + dy};
    };
    EXPECT_EQ(rects, (std::vector<std::vector<int>>{around(5, 140), around(160, 7), around(30, 90)}));
    const auto names = shell.CallsOf("DrawPlainText");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text, "mate");
    EXPECT_EQ(names[0].args[2], atX - 20 + 30);
    EXPECT_EQ(names[0].args[3], atY + 1 + 90);
    ASSERT_NE(self, nullptr);
    const auto s = self->Record<KDrawImage>(0);
    EXPECT_EQ(s.x, atX + 70);
    EXPECT_EQ(s.y, atY + 20);
}

// The world's view gives each character's pixel: two across and one down for
// every cell of its region, or, for a team member outside the loaded
// regions, its map place over 16 across and 32 down.
class MiniMapWorldView : public PlayerWorldFixture {};

TEST_F(MiniMapWorldView, CharactersGiveTheirPixelByBothCoordinates) {
    KNpc& walker = g_Npc[AddCharacter(0x101)];
    walker.m_nRegion = 0;
    walker.m_nRegionId = static_cast<int>(map::PackRegionId(3, 5));
    walker.m_nCellX = 7;
    walker.m_nCellY = 20;
    KNpc& mate = g_Npc[AddCharacter(0x102)];
    mate.m_nTeamMember = 1;
    mate.m_nMapX = 4000;
    mate.m_nMapY = 9600;
    KNpc& away = g_Npc[AddCharacter(0x103)];  // neither loaded nor in the team: not shown
    away.m_nMapX = 800;
    away.m_nMapY = 800;

    std::vector<KMiniMapDot> dots;
    bool inTeam = true;
    g_DefaultMiniMapWorld().Dots(&dots, &inTeam);
    std::vector<std::pair<int, int>> pixels;
    for (const KMiniMapDot& d : dots) pixels.emplace_back(d.x, d.y);
    std::sort(pixels.begin(), pixels.end());  // in the table's order, which is not the order of adding
    EXPECT_EQ(pixels, (std::vector<std::pair<int, int>>{{(3 * 16 + 7) * 2, 5 * 32 + 20}, {4000 / 16, 9600 / 32}}));
    walker.m_nRegion = -1;  // it was never linked into a region
}

}  // namespace

// Where what is drawn over the world is placed: names, ground labels and
// bubbles clear of one another, of the interface's windows and of the
// view's edges, near their owners, the same whatever order the scene's
// names pass meets them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreCalls.h"
#include "core/iCoreShell.h"
#include "npc/KNpcOverheadPlace.h"
#include "scene/KObjectPaint.h"
#include "support/NpcOverheadFixture.h"

namespace {

// Characters standing close: each bubble stands over its speaker, clear of
// the other bubbles and of the names drawn in the same frame (a bubble that
// would cover one is lifted over it; bubbles side by side stack).
TEST_F(NpcOverhead, BubblesOfNeighboursStandApartAndClearOfTheNames) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    struct Who {
        int x, y;
        const char* name;
        const char* says;  // null: silent, its name shows
    };
    struct Case {
        const char* what;
        std::vector<Who> people;
    } cases[] = {
        {"two speakers side by side", {{300, 400, "An", "Xin chao cac ban"}, {330, 400, "Binh", "Chao ban!"}}},
        {"a speaker before a neighbour whose name is over his head",
         {{300, 400, "An", "Xin chao cac ban"}, {320, 380, "Wolf", nullptr}}},
        {"a neighbour behind on the other side",
         {{300, 400, "An", "Troi hom nay mua to qua"}, {240, 370, "Shopkeeper", nullptr}}},
        {"three speakers in a row and a name among them",
         {{280, 400, "An", "Xin chao"}, {300, 396, "Binh", "Chao ban! Troi hom nay mua to qua."},
          {320, 404, "Cuong", "Di dau vay?"}, {310, 380, "Wolf", nullptr}}},
        {"speakers one behind the other", {{300, 400, "An", "Xin chao"}, {300, 360, "Binh", "Chao ban!"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.people.size(); ++i) {
            KNpc& npc = Make(int(i) + 1, kind_normal, 10);
            npc.SetName(c.people[i].name);
            if (c.people[i].says) npc.SetChatText(c.people[i].says, int(strlen(c.people[i].says)));
        }
        represent.Clear();
        for (size_t i = 0; i < c.people.size(); ++i) g_PaintObject(6, int(i) + 1, c.people[i].x, c.people[i].y, 0, 0, 4);
        g_EndNamesPass();
        std::vector<Box> names, bubbles;
        for (const auto& call : represent.CallsOf("DrawPlainText")) {
            const int font = int(call.args[0]), x = int(call.args[2]), top = PictureY(int(call.args[3]), int(call.args[6]));
            names.push_back({x, top, x + int(call.text.size()) * font / 2, top + font});
        }
        for (const auto& b : represent.batches) {
            if (b.kind != DRAW_KIND_ALPHA_RECTS) continue;
            for (int i = 0; i < b.count; ++i) {
                const auto r = b.Record<KDrawAlphaRect>(i);
                // With the frame: the corners (4 pixels) round it, the tail
                // (6 pixels) below it.
                bubbles.push_back({r.x1 - 4, PictureY(r.y1, r.z1) - 4, r.x2 + 4, PictureY(r.y2, r.z2) + 6});
            }
        }
        size_t speakers = 0, silent = 0;
        for (const Who& w : c.people) (w.says ? speakers : silent)++;
        ASSERT_EQ(bubbles.size(), speakers);
        EXPECT_EQ(names.size(), silent);
        for (size_t a = 0; a < bubbles.size(); ++a) {
            for (size_t b = a + 1; b < bubbles.size(); ++b) EXPECT_FALSE(Meet(bubbles[a], bubbles[b])) << a << " " << b;
            for (const Box& n : names) EXPECT_FALSE(Meet(bubbles[a], n)) << "bubble " << a << " over a name";
        }
        // Each over its own speaker: a bubble centred on each.
        std::vector<bool> used(bubbles.size(), false);
        for (const Who& w : c.people) {
            if (!w.says) continue;
            bool found = false;
            for (size_t k = 0; k < bubbles.size() && !found; ++k)
                if (!used[k] && std::abs((bubbles[k].left + bubbles[k].right) / 2 - w.x) <= 1) used[k] = found = true;
            EXPECT_TRUE(found) << w.name;
        }
        for (size_t i = 0; i < c.people.size(); ++i) g_Npc[i + 1].Reset();
    }
}

// What the names pass drew, as rectangles of the picture: the texts (names
// and ground labels) and the bubbles with their frame round them.
struct Drawn {
    std::vector<Box> boxes;
    std::vector<std::string> what;  // a text, or "bubble:" and what it says
    int tails = 0;
};
Drawn DrawnBy(const RecordingRepresentShell& represent) {
    Drawn d;
    for (const auto& call : represent.CallsOf("DrawPlainText")) {
        const int font = int(call.args[0]), x = int(call.args[2]), top = PictureY(int(call.args[3]), int(call.args[6]));
        d.boxes.push_back({x, top, x + int(call.text.size()) * font / 2, top + font});
        d.what.push_back(call.text);
    }
    const auto said = represent.CallsOf("DrawRichText");
    size_t bubble = 0;
    for (const auto& b : represent.batches) {
        if (b.kind == DRAW_KIND_IMAGES)
            for (int i = 0; i < b.count; ++i) d.tails += std::string(b.Record<KDrawImage>(i).name) == "\\spr\\tail.spr";
        if (b.kind != DRAW_KIND_ALPHA_RECTS) continue;
        for (int i = 0; i < b.count; ++i) {
            const auto r = b.Record<KDrawAlphaRect>(i);
            // The frame's corners (4 pixels) round it, its tail (6) below.
            d.boxes.push_back({r.x1 - 4, PictureY(r.y1, r.z1) - 4, r.x2 + 4, PictureY(r.y2, r.z2) + 6});
            // What it says, its lines joined again as they were broken.
            std::string text = bubble < said.size() ? said[bubble++].text : std::string();
            std::replace(text.begin(), text.end(), '\n', ' ');
            d.what.push_back("bubble:" + text);
        }
    }
    return d;
}

// Overlapping pairs among what was drawn.
int Overlaps(const Drawn& d) {
    int pairs = 0;
    for (size_t a = 0; a < d.boxes.size(); ++a)
        for (size_t b = a + 1; b < d.boxes.size(); ++b) pairs += Meet(d.boxes[a], d.boxes[b]);
    return pairs;
}

// A character made by the fixture, named, its head `height` over its feet.
KNpc& Named(KNpc& npc, const std::string& name, int height = 60) {
    npc.SetName(name.c_str());
    npc.m_nHeight = height;
    return npc;
}

// Tells the names pass of an 800 x 600 view with these windows over it.
void CoverView(iCoreShell& shell, const std::vector<Box>& windows) {
    std::vector<int32_t> screen = {0, 0, 800, 600};
    for (const Box& w : windows) screen.insert(screen.end(), {w.left, w.top, w.right, w.bottom});
    CoreScene::ScreenCover(shell, screen.data(), int(windows.size()));
}

// What a frame's names pass draws with character `i` alone at (x, y).
Drawn PaintAlone(RecordingRepresentShell& represent, int i, int x, int y) {
    represent.Clear();
    g_PaintObject(6, i, x, y, 0, 0, 4);
    g_EndNamesPass();
    return DrawnBy(represent);
}

// A crowd of walkers (the lower indexes, placed first) standing in one
// pile in the view's open corner, and one late-comer under the bottom edge
// of a window, where his name would be cut by it.
constexpr int kCrowd = 200, kLate = 250;
constexpr Box kCrowdWindow{360, 0, 800, 300};
Drawn PaintCrowdScene(RecordingRepresentShell& represent, bool crowd) {
    represent.Clear();
    g_PaintObject(6, kLate, 380, 640, 0, 0, 4);
    for (int i = 1; crowd && i <= kCrowd; ++i) g_PaintObject(6, i, 100 + (i % 20) * 4, 700 + (i / 20) * 4, 0, 0, 4);
    g_EndNamesPass();
    return DrawnBy(represent);
}

// Small scenes on an 800 x 600 view with windows over it: whatever stands
// where a window, the view's edge or another text would hide it is moved
// into free room near its owner, so that every name, label and bubble can
// be read: inside the view, under no window, over no other one.
TEST_F(NpcOverhead, EveryNameLabelAndBubbleOnTheViewCanBeRead) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    const Box view{0, 0, 800, 600};
    struct Who {
        int x, y, height;  // ground point; the head stands `height` over it
        const char* name;
        const char* says;  // null: silent, its name shows
    };
    struct Label {
        int x, y;
        const char* text;
        Box picture{};  // where the thing is drawn (empty: not known)
    };
    struct Case {
        const char* what;
        std::vector<Box> windows;
        std::vector<Who> people;
        std::vector<Label> labels;
    } cases[] = {
        {"two names at one place", {}, {{400, 800, 60, "Soi hoang", nullptr}, {400, 800, 60, "Lang thang", nullptr}}, {}},
        {"a name over a ground label", {}, {{400, 800, 30, "Lang thang", nullptr}}, {{400, 800, "Kiem sat x2"}}},
        {"a character between two see-through panels",
         {{0, 250, 380, 450}, {420, 250, 800, 450}},
         {{400, 800, 60, "Soi hoang dau dan", nullptr}},
         {}},
        {"a character half past the view's right edge", {}, {{810, 800, 60, "Lao Han Tuong", nullptr}}, {}},
        {"a bubble beside an open window",
         {{0, 0, 300, 600}},
         {{320, 800, 60, "Khach", "Xin chao cac ban, hom nay dep troi qua"}},
         {}},
        {"a bubble that would go under the header, a name under the mini-map",
         {{0, 0, 300, 90}, {640, 0, 800, 160}},
         {{150, 200, 0, "Khach", "Xin chao cac ban"}, {720, 380, 60, "Soi hoang", nullptr}},
         {}},
        {"a bubble of a speaker half under an open window: beside it, not over it",
         {{40, 70, 400, 520}},
         {{400, 584, 60, "Khach", "xin chao, co ai o day khong?"}},
         {}},
        {"a bubble that must go far round a window, to where another stands",
         {{0, 0, 400, 560}},
         {{618, 1100, 60, "An", "Xin chao cac ban, hom nay dep troi qua"},
          {300, 1160, 60, "Binh", "Chao ban! Troi hom nay mua to qua."}},
         {}},
        {"a crowd round two dropped things beside a window",
         {{0, 0, 330, 600}},
         {{340, 800, 60, "An", nullptr},
          {350, 800, 60, "Binh", "Di dau vay?"},
          {360, 810, 60, "Cuong", nullptr},
          {345, 790, 60, "Soi hoang", nullptr}},
         {{350, 800, "Kiem sat"}, {352, 806, "3 van luong"}}},
        {"a character below the team bar's one row, the mini-map over it",
         {{603, 42, 796, 240}, {646, 292, 796, 310}},
         {{720, 700, 60, "Soi hoang", nullptr}},
         {}},
        {"a name that would stand across the mini-map's edge",
         {{603, 42, 796, 240}},
         {{590, 400, 60, "Lao nhan", nullptr}},
         {}},
        {"four drops lying close by a character",
         {},
         {{420, 800, 60, "Soi hoang", nullptr}},
         {{400, 800, "250 luong"}, {452, 800, "Truong kiem"}, {410, 812, "Kim sang duoc"}, {440, 790, "Giay vai"}}},
        {"drops between two windows",
         {{0, 0, 360, 600}, {480, 0, 800, 600}},
         {},
         {{410, 700, "250 luong"}, {430, 700, "Truong kiem"}, {420, 716, "Kim sang duoc"}, {415, 690, "Giay vai"}}},
        {"a drop whose point is under a panel, its picture mostly below it",
         {{0, 150, 195, 205}},
         {},
         {{183, 408, "250 luong", {176, 201, 192, 216}}, {247, 408, "Truong kiem", {240, 201, 256, 216}}}},
        {"a menu opened over a character's name",
         {{380, 300, 500, 360}},
         {{400, 800, 60, "Khach qua duong", nullptr}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.people.size(); ++i) {
            KNpc& npc = Named(Make(int(i) + 1, kind_normal, 10), c.people[i].name, c.people[i].height);
            if (c.people[i].says) npc.SetChatText(c.people[i].says, int(strlen(c.people[i].says)));
        }
        // The pass meets them in the order of their depth, which changes as
        // they walk: the places do not.
        std::vector<Drawn> orders;
        for (const bool backwards : {false, true}) {
            CoverView(*Shell(), c.windows);
            represent.Clear();
            for (size_t k = 0; k < c.people.size(); ++k) {
                const size_t i = backwards ? c.people.size() - 1 - k : k;
                g_PaintObject(6, int(i) + 1, c.people[i].x, c.people[i].y, 0, 0, 4);
            }
            for (size_t k = 0; k < c.labels.size(); ++k) {
                const size_t i = backwards ? c.labels.size() - 1 - k : k;
                const Label& l = c.labels[i];
                const overhead::Box picture{l.picture.left, l.picture.top, l.picture.right, l.picture.bottom};
                overhead::NoteGroundLabel(int(i) + 1, l.text, 0xFFFFFFFF, l.x, l.y, 48,
                                          l.picture.right > l.picture.left ? &picture : nullptr);
            }
            g_EndNamesPass();
            orders.push_back(DrawnBy(represent));
        }
        const Drawn& d = orders[0];
        EXPECT_EQ(d.boxes.size(), c.people.size() + c.labels.size());
        for (size_t a = 0; a < d.boxes.size(); ++a) {
            const Box& b = d.boxes[a];
            SCOPED_TRACE(d.what[a] + " at " + std::to_string(b.left) + "," + std::to_string(b.top) + " " +
                         std::to_string(b.right) + "," + std::to_string(b.bottom));
            EXPECT_TRUE(b.left >= view.left && b.top >= view.top && b.right <= view.right && b.bottom <= view.bottom)
                << "cut by the view's edge";
            for (const Box& w : c.windows) EXPECT_FALSE(Meet(b, w)) << "under a window";
            for (size_t o = a + 1; o < d.boxes.size(); ++o) {
                const Box& n = d.boxes[o];
                EXPECT_FALSE(Meet(b, n)) << "over " << d.what[o];
                // Two texts on one row with less than a letter's room between
                // them read as one.
                EXPECT_FALSE(Meet({b.left - 6, b.top, b.right + 6, b.bottom}, n)) << "run into " << d.what[o];
            }
            // Near its owner: within a few lines' height and a bubble's width.
            int ownerX = 0, ownerY = 0;
            for (const Who& w : c.people)
                if (d.what[a] == w.name || (w.says && d.what[a] == std::string("bubble:") + w.says))
                    ownerX = w.x, ownerY = PictureY(w.y, w.height);
            for (const Label& l : c.labels)
                if (d.what[a] == l.text) ownerX = l.x, ownerY = PictureY(l.y, 48);
            EXPECT_LE(std::abs((b.left + b.right) / 2 - std::clamp(ownerX, view.left, view.right)), 200);
            EXPECT_LE(std::abs((b.top + b.bottom) / 2 - ownerY), 160);
        }
        EXPECT_EQ(orders[1].what.size(), d.what.size());
        for (size_t a = 0; a < d.boxes.size(); ++a)
            for (size_t o = 0; o < orders[1].boxes.size(); ++o)
                if (orders[1].what[o] == d.what[a]) {
                    EXPECT_EQ(orders[1].boxes[o].left, d.boxes[a].left) << d.what[a];
                    EXPECT_EQ(orders[1].boxes[o].top, d.boxes[a].top) << d.what[a];
                }
        for (size_t i = 0; i < c.people.size(); ++i) g_Npc[i + 1].Reset();
    }
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// What nothing hides stays where it always stood; what belongs to a
// character a window hides is not drawn; a bubble under its speaker has no
// tail pointing away from him.
TEST_F(NpcOverhead, WhatNothingHidesStaysAndABubbleUnderItsSpeakerHasNoTail) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    const int32_t header[] = {0, 0, 800, 600, 0, 0, 800, 90};
    KNpc& npc = Named(Make(2, kind_normal, 10), "Soi hoang");
    auto paint = [&](const int32_t* screen, int x, int y, int windows = 1) {
        CoreScene::ScreenCover(*Shell(), screen, windows);
        return PaintAlone(represent, 2, x, y);
    };
    // Free: the same with or without the screen known.
    for (const bool says : {false, true}) {
        SCOPED_TRACE(says ? "a bubble" : "a name");
        if (says) npc.SetChatText("Xin chao", 8);
        const Drawn free = paint(header, 400, 800), plain = paint(nullptr, 400, 800);
        ASSERT_EQ(free.boxes.size(), 1u);
        ASSERT_EQ(plain.boxes.size(), 1u);
        EXPECT_EQ(free.boxes[0].left, plain.boxes[0].left);
        EXPECT_EQ(free.boxes[0].top, plain.boxes[0].top);
        EXPECT_EQ(free.tails, says ? 1 : 0);
    }
    // A speaker a window hides whole: what he says is hidden with him, not
    // shown off beside the window far from anyone seen, nor cut short by
    // its edge; his name likewise.
    const int32_t panel[] = {0, 0, 800, 600, 390, 300, 410, 600};
    EXPECT_TRUE(paint(panel, 400, 800).boxes.empty());
    npc.m_nChatLength = 0;
    EXPECT_TRUE(paint(panel, 400, 800).boxes.empty());
    // Two windows that leave only a sliver of him between them hide him
    // as well: his name is not sent far off beside them.
    const int32_t two[] = {0, 0, 800, 600, 300, 0, 800, 380, 300, 383, 800, 600};
    EXPECT_TRUE(paint(two, 400, 800, 2).boxes.empty());
    // A quarter of him in sight between them (from his feet up): his name
    // shows.
    const int32_t wider[] = {0, 0, 800, 600, 300, 0, 800, 385, 300, 410, 800, 600};
    EXPECT_EQ(paint(wider, 400, 800, 2).boxes.size(), 1u);
    npc.SetChatText("Xin chao", 8);
    // The speaker at the top, under the header: the bubble goes under him.
    npc.m_nHeight = 0;
    const Drawn under = paint(header, 400, 200);
    ASSERT_EQ(under.boxes.size(), 1u);
    EXPECT_GE(under.boxes[0].top, 100);
    EXPECT_EQ(under.tails, 0);
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// A character walking past another, one pixel a frame: its name keeps
// clear of the other's at every step and moves with it, leaving its place
// over the head at most twice on the way (once to make room, once back),
// never hopping to and fro.
TEST_F(NpcOverhead, ANameMovesSmoothlyPastAnotherAsItsOwnerWalks) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    Named(Make(2, kind_normal, 10), "Soi hoang");
    Named(Make(3, kind_normal, 10), "Lang thang");
    CoverView(*Shell(), {});
    int jumps = 0;
    Box last{};
    for (int x = 300; x <= 500; ++x) {
        SCOPED_TRACE(x);
        represent.Clear();
        g_PaintObject(6, 2, 400, 800, 0, 0, 4);
        g_PaintObject(6, 3, x, 800, 0, 0, 4);
        g_EndNamesPass();
        const Drawn d = DrawnBy(represent);
        ASSERT_EQ(d.boxes.size(), 2u);
        EXPECT_FALSE(Meet(d.boxes[0], d.boxes[1]));
        const Box& name = d.what[0] == "Lang thang" ? d.boxes[0] : d.boxes[1];
        if (x > 300 && (std::abs(name.left - last.left) > 2 || std::abs(name.top - last.top) > 2)) ++jumps;
        last = name;
    }
    EXPECT_LE(jumps, 2);
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// A crowd whose names cannot all find room: the frame's search for room
// ends when its budget does, and the names it did not reach stand where
// they stood the frame before (moved clear of a window then), not where a
// window or another name would hide them; a scene whose budget suffices
// is placed the same every frame.
TEST_F(NpcOverhead, PastTheFramesBudgetANameStandsWhereItStoodTheFrameBefore) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    for (int i = 1; i <= kCrowd; ++i) Named(Make(i, kind_normal, 10), "Walker " + std::to_string(i));
    KNpc& late = Named(Make(kLate, kind_normal, 10), "Lao nhan");
    CoverView(*Shell(), {kCrowdWindow});
    auto frame = [&](bool crowd) { return PaintCrowdScene(represent, crowd); };
    auto nameOf = [](const Drawn& d, const std::string& what) {
        for (size_t i = 0; i < d.what.size(); ++i)
            if (d.what[i] == what) return d.boxes[i];
        ADD_FAILURE() << what << " not drawn";
        return Box{};
    };
    const Drawn alone = frame(false);
    const Box moved = nameOf(alone, "Lao nhan");
    ASSERT_FALSE(Meet(moved, kCrowdWindow));
    EXPECT_EQ(frame(false).boxes[0].top, moved.top) << "the same scene, the same place";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Drawn d = frame(true);
        ASSERT_EQ(d.boxes.size(), size_t(kCrowd + 1));
        // The budget did run out: some of the crowd's names stand over others.
        EXPECT_GT(Overlaps(d), 0);
        const Box now = nameOf(d, "Lao nhan");
        EXPECT_EQ(now.left, moved.left);
        EXPECT_EQ(now.top, moved.top);
        for (const Box& b : d.boxes) EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= 800 && b.bottom <= 600);
    }
    for (int i = 1; i <= kCrowd; ++i) g_Npc[i].Reset();
    late.Reset();
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// A character whose windows leave less than a quarter of him in sight has
// his name hidden with him; a quarter or more, and it shows.  His body (16
// pixels wide, from his head to his feet, 64 pixels tall here) is left in
// sight at the bottom, a band of exactly a quarter, with a few pixels more
// or fewer.
TEST_F(NpcOverhead, ANameIsHiddenWhenLessThanAQuarterOfItsOwnerIsInSight) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    // Standing at (400, 800), his head 70 high: his body is x 392..408,
    // y 340..404 of the picture.
    Named(Make(2, kind_normal, 10), "Soi hoang", 70);
    struct Case {
        const char* what;
        std::vector<Box> windows;
        bool shown;
    } cases[] = {
        {"all of him", {}, true},
        {"exactly a quarter: his bottom 16 rows", {{300, 0, 800, 388}}, true},
        {"a quarter and a little more beside his shoulder", {{300, 0, 800, 380}, {394, 380, 800, 388}}, true},
        {"a little less than a quarter", {{300, 0, 800, 388}, {406, 388, 500, 396}}, false},
        {"an eighth", {{300, 0, 800, 396}}, false},
        {"none of him", {{300, 0, 800, 600}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoverView(*Shell(), c.windows);
        const Drawn d = PaintAlone(represent, 2, 400, 800);
        ASSERT_EQ(d.boxes.size(), c.shown ? 1u : 0u);
        for (const Box& b : d.boxes)
            for (const Box& w : c.windows) EXPECT_FALSE(Meet(b, w)) << "under a window";
    }
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// A crowd that stays, more than one frame's search can place: the search
// goes on over the next frames where it stopped, so that within a few
// every name has its room, near its owner.  Rows of names 40 pixels apart
// each way, each row's names too wide to stand side by side.
TEST_F(NpcOverhead, ACrowdThatStaysHasEveryNamePlacedWithinAFewFrames) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    for (const int count : {30, 40, 60}) {
        SCOPED_TRACE(std::to_string(count) + " names");
        for (int i = 1; i <= count; ++i) Named(Make(i, kind_normal, 10), "Walker " + std::to_string(i));
        auto at = [](int i) { return std::pair{200 + ((i - 1) % 10) * 40, 500 + ((i - 1) / 10) * 40}; };
        CoverView(*Shell(), {});
        Drawn d;
        for (int frame = 0; frame < 20; ++frame) {
            represent.Clear();
            for (int i = 1; i <= count; ++i) g_PaintObject(6, i, at(i).first, at(i).second, 0, 0, 4);
            g_EndNamesPass();
            d = DrawnBy(represent);
        }
        ASSERT_EQ(d.boxes.size(), size_t(count));
        EXPECT_EQ(Overlaps(d), 0);
        for (size_t a = 0; a < d.boxes.size(); ++a) {
            const Box& b = d.boxes[a];
            const int i = std::atoi(d.what[a].c_str() + 7);
            EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= 800 && b.bottom <= 600) << d.what[a];
            EXPECT_LE(std::abs((b.left + b.right) / 2 - at(i).first), 200) << d.what[a];
            EXPECT_LE(std::abs(b.bottom - PictureY(at(i).second, 60)), 160) << d.what[a];
        }
        for (int i = 1; i <= count; ++i) g_Npc[i].Reset();
        CoreScene::ScreenCover(*Shell(), nullptr, 0);
    }
}

// A name a window comes over while a crowd stands there from the first
// frame, more than a frame's search can place: it is out from under the
// window within three frames, and meanwhile never drawn cut by it.
TEST_F(NpcOverhead, ANameUnderAWindowBesideACrowdIsOutWithinThreeFrames) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    for (int i = 1; i <= kCrowd; ++i) Named(Make(i, kind_normal, 10), "Walker " + std::to_string(i));
    KNpc& late = Named(Make(kLate, kind_normal, 10), "Lao nhan");
    CoverView(*Shell(), {kCrowdWindow});
    bool out = false;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const Drawn d = PaintCrowdScene(represent, true);
        out = false;
        for (size_t a = 0; a < d.boxes.size(); ++a) {
            EXPECT_FALSE(Meet(d.boxes[a], kCrowdWindow)) << d.what[a] << " cut by the window";
            out = out || d.what[a] == "Lao nhan";
        }
    }
    EXPECT_TRUE(out);
    for (int i = 1; i <= kCrowd; ++i) g_Npc[i].Reset();
    late.Reset();
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// A name with no room beside its owner between two windows is drawn whole
// elsewhere or not at all, never cut by the windows to a piece of itself.
TEST_F(NpcOverhead, ANameBetweenTwoWindowsIsNeverCutByThem) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    Named(Make(2, kind_normal, 10), "Tieu Bach");
    struct Case {
        const char* what;
        std::vector<Box> windows;  // a gap of 24 pixels over the pet
    } cases[] = {
        {"the windows from the top to the bottom", {{0, 0, 388, 600}, {412, 0, 800, 600}}},
        {"the windows with room above them", {{0, 150, 388, 600}, {412, 150, 800, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoverView(*Shell(), c.windows);
        for (int frame = 0; frame < 3; ++frame) {
            const Drawn d = PaintAlone(represent, 2, 400, 800);
            for (const Box& b : d.boxes)
                for (const Box& w : c.windows) EXPECT_FALSE(Meet(b, w)) << "cut by a window";
        }
    }
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

// Eight drops on four squares round two characters: each label stands near
// its item (no more than two rows over where it would stand, no lower than
// two rows under the item), over no character's body and over no other
// label; a label with no room there is counted on one of its square's
// ("+N"), so that every drop is told.
TEST_F(NpcOverhead, LabelsOfDropsStayByTheirItemsAndOffTheCharacters) {
    WriteInfoFiles();
    ASSERT_EQ(g_NpcInfoDraw.Load(), 1);
    struct Who {
        int x, y;
        const char* name;
    } const people[] = {{400, 800, "Nguoi choi"}, {452, 830, "Ban dong hanh"}};
    struct Drop {
        int x, y;
        const char* text;
    } const drops[] = {{384, 800, "Truong kiem"}, {386, 802, "250 luong"},   {416, 800, "Kim sang duoc"},
                       {418, 804, "Giay vai"},    {384, 834, "Ao giap da"}, {388, 836, "Nhan bac"},
                       {416, 834, "Day chuyen"},  {420, 838, "Mu sat"}};
    for (size_t i = 0; i < std::size(people); ++i) Named(Make(int(i) + 1, kind_normal, 10), people[i].name);
    CoverView(*Shell(), {});
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        represent.Clear();
        for (size_t i = 0; i < std::size(people); ++i) g_PaintObject(6, int(i) + 1, people[i].x, people[i].y, 0, 0, 4);
        for (size_t i = 0; i < std::size(drops); ++i)
            overhead::NoteGroundLabel(int(i) + 1, drops[i].text, 0xFFFFFFFF, drops[i].x, drops[i].y, 48);
        g_EndNamesPass();
        const Drawn d = DrawnBy(represent);
        EXPECT_EQ(Overlaps(d), 0);
        size_t told = 0;
        for (size_t a = 0; a < d.boxes.size(); ++a) {
            const Box& b = d.boxes[a];
            const Drop* drop = nullptr;
            for (const Drop& o : drops)
                if (d.what[a].rfind(o.text, 0) == 0 &&
                    (d.what[a].size() == strlen(o.text) || d.what[a][strlen(o.text)] == ' '))
                    drop = &o;
            if (!drop) continue;
            SCOPED_TRACE(d.what[a]);
            const size_t plus = d.what[a].find(" +");
            told += 1 + (plus == std::string::npos ? 0 : size_t(std::atoi(d.what[a].c_str() + plus + 2)));
            EXPECT_GE(b.top, PictureY(drop->y, 48) - 28) << "far over its item";
            EXPECT_LE(b.top, drop->y / 2 + 1 + 28) << "far under its item";
            for (const Who& w : people)
                EXPECT_FALSE(Meet(b, {w.x - 8, PictureY(w.y, 60), w.x + 8, PictureY(w.y, 0) + 4}))
                    << "over " << w.name << "'s body";
        }
        EXPECT_EQ(told, std::size(drops));
    }
    for (size_t i = 0; i < std::size(people); ++i) g_Npc[i + 1].Reset();
    CoreScene::ScreenCover(*Shell(), nullptr, 0);
}

}  // namespace

/*
 * Tests a polygon that stays convex and holds at most eight vertices; AddPointToVertex answers 0
 * for a point that breaks either rule. The editing calls change the vertex order, so in the last
 * test each expected index depends on the calls before it.
 */
#include <gtest/gtest.h>

#include "engine/KPolygon.h"

namespace {
KPolygon Make(std::initializer_list<POINT> pts) {
    KPolygon p;
    for (POINT v : pts) EXPECT_EQ(p.AddPointToVertex(v), 1);
    return p;
}
}  // namespace

TEST(Polygon, PointInsideOnEdgeAndOutside) {
    KPolygon sq = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct {
        int x, y, inside;
    } cases[] = {{5, 5, 1}, {10, 5, 1}, {0, 0, 1}, {11, 5, 0}, {-1, 5, 0}, {5, 11, 0}};
    for (auto c : cases) EXPECT_EQ(sq.IsPointInPolygon(c.x, c.y), c.inside) << c.x << "," << c.y;
    KPolygon empty;
    EXPECT_EQ(empty.IsPointInPolygon(123, -4), 1);
}

TEST(Polygon, OnlyConvexVerticesAreAccepted) {
    KPolygon tri = Make({{0, 0}, {10, 0}, {10, 10}});
    KPolygon copy = tri;
    // (8, 2) lies inside the triangle and would dent it; the refused point must not stay behind in
    // slot 3 either.
    EXPECT_EQ(copy.AddPointToVertex(8, 2), 0);
    EXPECT_EQ(copy.GetVertexNumber(), 3);
    POINT slot = copy.GetPolygonPtr()->Pos[3];
    EXPECT_EQ(slot.x, 0);
    EXPECT_EQ(slot.y, 0);
    EXPECT_EQ(tri.AddPointToVertex(0, 10), 1);
    EXPECT_EQ(tri.GetVertexNumber(), 4);

    // An octagon is full: a ninth vertex is refused.
    KPolygon oct = Make({{2, 0}, {4, 0}, {6, 2}, {6, 4}, {4, 6}, {2, 6}, {0, 4}, {0, 2}});
    EXPECT_EQ(oct.AddPointToVertex(1, 1), 0);
    EXPECT_EQ(oct.GetVertexNumber(), 8);
}

TEST(Polygon, VertexEditsAndQueries) {
    KPolygon tri = Make({{0, 0}, {3, 0}, {3, 3}});
    EXPECT_EQ(tri.RemoveIndexVertex(0), 0);
    POINT c;
    // The centre is the mean of the vertices: x = (0 + 3 + 3) / 3 = 2, y = (0 + 0 + 3) / 3 = 1.
    tri.GetCenterPos(&c);
    EXPECT_EQ(c.x, 2);
    EXPECT_EQ(c.y, 1);

    KPolygon sq = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The last vertex comes to the front: (0, 10), (0, 0), (10, 0), (10, 10).
    sq.LoopVertex(-1);
    POINT v;
    ASSERT_EQ(sq.GetIndexVertex(0, &v), 1);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 10);
    EXPECT_EQ(sq.GetIndexVertex(4, &v), 0);
    sq.LoopVertex(-9);  // out of range: unchanged
    sq.GetIndexVertex(0, &v);
    EXPECT_EQ(v.y, 10);

    // Vertices 0 and 1 both have x = 0; the tie goes to the lower index.
    EXPECT_EQ(sq.GetLeftVertex(), 0);
    EXPECT_EQ(sq.GetNearVertex(POINT{9, 9}), 3);
    EXPECT_EQ(KPolygon().GetNearVertex(POINT{0, 0}), -1);

    EXPECT_EQ(sq.RemoveIndexVertex(99), 1);  // past the end: the last goes
    EXPECT_EQ(sq.GetVertexNumber(), 3);
    EXPECT_EQ(sq.RemoveIndexVertex(-1), 0);

    EXPECT_EQ(sq.ShiftVertex(5, 2), 1);
    sq.GetIndexVertex(0, &v);
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(v.y, 8);
    EXPECT_EQ(sq.ShiftVertex(8, 1), 0);
}

// A small convex polygon of at most eight integer vertices.
#pragma once

#include "platform/Win32Defs.h"

struct TPolygon {
    int32_t nVertex;
    POINT Pos[8];
};
static_assert(sizeof(TPolygon) == 68);

class KPolygon {
public:
    static constexpr int kMaxVertex = 8;

    KPolygon() { Clear(); }
    void Clear();

    // Appends a vertex while the polygon stays convex; 1 when added.
    int AddPointToVertex(int x, int y);
    int AddPointToVertex(POINT p) { return AddPointToVertex(p.x, p.y); }
    // Removes a vertex (refused below four vertices or for a negative index);
    // an index at or past the count removes the last vertex.
    int RemoveIndexVertex(int index);
    int GetIndexVertex(int index, POINT* out) const;
    int GetVertexNumber() const { return poly_.nVertex; }
    void GetCenterPos(POINT* out) const;
    int GetLeftVertex() const;
    int GetRightVertex() const;
    // The nearest vertex's index; -1 for an empty polygon.
    int GetNearVertex(POINT p) const;
    // 1 inside (an edge counts as inside, as does every point of an empty
    // polygon), 0 outside.
    int IsPointInPolygon(int x, int y) const;
    int IsPointInPolygon(POINT p) const { return IsPointInPolygon(p.x, p.y); }
    // Rotates the order so that vertex start (counted from the end when
    // negative) becomes vertex 0; nothing when start is out of range.
    void LoopVertex(int start);
    // Moves every vertex in one of eight directions; 0 for another direction.
    int ShiftVertex(int direction, int distance);
    TPolygon* GetPolygonPtr() { return &poly_; }
    const TPolygon* GetPolygonPtr() const { return &poly_; }

private:
    TPolygon poly_;
};

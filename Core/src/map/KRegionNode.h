// The list node that every character and missile carries for its region.
#pragma once

#include "engine/KNode.h"

// Its own index and how many region lists hold it (at most 1).
//
// A node leaves its region's list when it goes: the characters' and
// missiles' tables and the map's regions are separate objects of the
// program, ended in no fixed order when it exits (by any path), and
// neither must be left pointing into the other.  A region that goes first
// unlinks its nodes; a node that goes first unlinks itself.
class KRegionNode : public KNode {
public:
    KRegionNode() = default;
    ~KRegionNode() override { Remove(); }
    int m_nIndex = 0;
    int m_nRef = 0;
};

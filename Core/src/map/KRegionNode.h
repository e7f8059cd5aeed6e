// The list node that every character and missile carries for its region.
#pragma once

#include "engine/KNode.h"

// Its own index and how many region lists hold it (at most 1).
class KRegionNode : public KNode {
public:
    int m_nIndex = 0;
    int m_nRef = 0;
};

// A list node with a name, and the list of such nodes found by name.
#pragma once

#include "engine/KList.h"

class KStrNode : public KNode {
public:
    static constexpr int NAME_SIZE = 80;

    KStrNode() = default;
    ~KStrNode() override = default;
    virtual char* GetName() { return m_Name; }
    // Copies at most 79 bytes of the name (null: empty) and terminates it.
    virtual void SetName(const char* name);

protected:
    char m_Name[NAME_SIZE] = {};
};

class KStrList : public KList {
public:
    // The first node from the front whose name is exactly `name` (same length
    // and bytes), or null.
    KStrNode* Find(const char* name) const;
};

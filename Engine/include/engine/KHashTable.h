// A table of named nodes in 256 buckets.
#pragma once

#include "engine/KMemClass.h"
#include "engine/KStrList.h"

class KHashList : public KStrList {};

class KHashTable {
public:
    static constexpr int BUCKETS = 256;

    KHashTable() = default;
    // Deletes the nodes the table made.
    ~KHashTable();
    KHashTable(const KHashTable&) = delete;
    KHashTable& operator=(const KHashTable&) = delete;

    // Puts a new node with the given node's name at the front of its bucket
    // (the given node itself is not linked).  Null node: nothing.
    void Add(KStrNode* node);
    // The first node of that name (exact bytes), or null.
    KStrNode* Find(const char* name) const;
    // Unlinks and deletes the node that Find gives.
    void Delete(const char* name);
    // The bucket of a name: sum of unsigned byte x position (from 1), mod 256.
    static int Bucket(const char* name);

private:
    KMemClass m_Mem;
    KHashList m_Lists[BUCKETS];
};

class KHashNode : public KStrNode {
public:
    void SetHashTable(KHashTable* table) { m_pHashTable = table; }
    KHashTable* GetHashTable() const { return m_pHashTable; }
    // When the node is linked and has a table, the old name leaves the table
    // and the new one is added; otherwise only the name is copied.
    void SetName(const char* name) override;

private:
    KHashTable* m_pHashTable = nullptr;
};

// Item cool-down types: the table of types and their lengths in world frames
// ("\settings\item\cdtype.txt"), and a running list of the types cooling
// down.  Time is the world's pulse counter.  Main thread only.
#pragma once

#include <map>

class KItemCDTypes {
public:
    // 1 when the table opened (its rows replace the old ones); 0 leaves it empty.
    int Load();
    void Clear() { m_Times.clear(); }
    void Set(int type, int frames) { m_Times[type] = frames; }
    int GetTime(int type) const;
    const std::map<int, int>& Types() const { return m_Times; }

private:
    std::map<int, int> m_Times;
};
extern KItemCDTypes g_ItemCDTypes;

class KItemCDList {
public:
    // 0 for a type the list does not know.
    int Start(int type);
    int Cancel(int type);
    int IsReady(int type) const;
    int GetEnd(int type) const;
    // Frames already run; -1 when the type is not cooling down.
    int GetElapsed(int type) const;
    // Every type of the table is entered with no end.
    void ClearAll();
    void Forget() { m_Ends.clear(); }

private:
    std::map<int, unsigned> m_Ends;
};

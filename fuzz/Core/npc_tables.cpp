// The NPC resource table readers on arbitrary table text: state effects,
// action names, the frame/direction/time and integer-list cells, and the
// overhead character images and flying-text kinds (whose value formats are
// then applied).
#include <cstddef>
#include <cstdint>

#include "engine/KTabFile.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcResList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KTabFileImpl table;
    if (!table.LoadBuffer(data, size)) return 0;
    KStateEffectTable effects;
    effects.Load(&table);
    for (int id = -1; id <= effects.GetSize() + 1; ++id) effects.GetEffect(id);
    KNpcActTable actions;
    actions.Load(&table);
    char name[80];
    for (int i = -1; i <= actions.GetCount(); ++i) actions.GetName(i, name, sizeof(name));
    g_NpcInfoDraw.Clear();
    g_NpcInfoDraw.LoadCharImages(&table);
    g_NpcInfoDraw.LoadFlyTypes(&table);
    for (int kind = 0; kind <= KNpcInfoDraw::FLY_TYPES + 1; ++kind) {
        KNpcInfoDraw::KFlyChar fly;
        fly.Init(kind, kind & 1 ? -2147483647 - 1 : 2147483647);
    }
    const int h = table.GetHeight() < 64 ? table.GetHeight() : 64;
    const int w = table.GetWidth() < 16 ? table.GetWidth() : 16;
    char cell[128];
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c) {
            table.GetString(r, c, "", cell, sizeof(cell));
            int f = 16, d = 8, t = 0;
            g_NpcReadInfoCell(cell, &f, &d, &t);
            int list[16];
            g_NpcReadIntList(cell, list, 16);
            char path[80];
            g_NpcJoinResPath(path, sizeof(path), cell, cell);
        }
    return 0;
}

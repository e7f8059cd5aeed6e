// Small generated maps for the map and scene tests: a map list, the map's
// settings file and region files written into a test game folder.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "map/KRegionFileWriter.h"
#include "support/TestGameFolder.h"

// "\settings\maps\maplist.txt" with one row per map {id, name, folder}.
struct MapRow {
    int id;
    std::string name, res;
};
inline void WriteMapList(TestGameFolder& f, const std::vector<MapRow>& rows) {
    std::string t = "TemplateId\tMapName\tResName\tMapType\tNormalDropFile\n";
    t += "skipped\t\t\t\t\n";
    for (const MapRow& r : rows) t += std::to_string(r.id) + "\t" + r.name + "\t" + r.res + "\tnormal\tdrop.txt\n";
    f.Write("\\settings\\maps\\maplist.txt", t);
}

inline std::string RegionFileGameName(const std::string& res, int rx, int ry, const char* leaf = "Region_C.dat") {
    char name[256];
    std::snprintf(name, sizeof name, "\\maps\\%s\\v_%03d\\%03d_%s", res.c_str(), ry, rx, leaf);
    return name;
}

// The map's settings file and, for each region of the rectangle, a region
// file made by `fill` (an empty file table when fill is null).
template <class Fill>
void WriteMapRegions(TestGameFolder& f, const std::string& res, int x0, int y0, int x1, int y1, Fill fill) {
    f.Write("\\maps\\" + res + ".wor", "[Main]\nName=" + res + "\n");
    for (int ry = y0; ry <= y1; ++ry)
        for (int rx = x0; rx <= x1; ++rx) {
            map::KRegionFileWriter w;
            fill(w, rx, ry);
            f.Write(RegionFileGameName(res, rx, ry), w.Build());
        }
}

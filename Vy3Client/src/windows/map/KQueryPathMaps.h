// The table of the world's maps and their exits that the route search works
// on ("\settings\misc\querypath_maps.ini"), and the search itself: a chain
// of exits from a start map to a destination map, found by extending a chain
// from each end in turn up to a depth limit.  Every candidate the search
// takes costs one unit of an expansion budget; a search that runs out of
// budget finds no route.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IIniFile;

struct KQueryPathMap {
    std::string key;       // key name (at most 31 bytes); names its section
    std::string showName;  // shown in the lists (at most 63 bytes)
    int32_t exitCount = 0;
    int32_t mapId = 0;
    int32_t canSeek = 0;
    int32_t endX = 0, endY = 0;  // arrival point, units of 32 map units
    int32_t special = 0;
};

struct KQueryPathExit {
    std::string target;
    int32_t reviseX = 0, reviseY = 0;
    int32_t trapX = 0, trapY = 0;  // units of 32 map units
};

// Key names compare byte by byte as unsigned values.
struct KQueryPathKeyLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class KQueryPathMaps {
public:
    static constexpr const char* kFile = "\\settings\\misc\\querypath_maps.ini";
    // Counts above these are read as these (a hostile file cannot make the
    // loader walk billions of keys).
    static constexpr int kMaxMaps = 1024;
    static constexpr int kMaxExits = 256;
    // The deepest limit tried (limits 0..kMaxLimit).
    static constexpr int kMaxLimit = 14;
    // Candidates one whole search (all limits) may take.
    static constexpr int kDefaultBudget = 20000;

    // Reads the table from the file; a missing file leaves it empty.
    void Load(const char* file = kFile);
    void Load(IIniFile& ini);
    void Clear();

    const std::vector<KQueryPathMap>& Maps() const { return m_Maps; }
    const KQueryPathMap* ByKey(const std::string& key) const;
    // The exits of a map in key order; null when it has none.
    const std::map<std::string, KQueryPathExit, KQueryPathKeyLess>* ExitsOf(const std::string& key) const;
    const KQueryPathExit* Exit(const std::string& from, const std::string& to) const;

    enum class Outcome { Found, NotFound, OutOfBudget };
    struct Result {
        Outcome outcome = Outcome::NotFound;
        std::vector<const KQueryPathMap*> chain;  // start .. destination when found
        int limit = -1;                           // the limit that found it
        int expansions = 0;                       // candidates taken
    };
    // Tries limits 0..kMaxLimit in turn from record `from` to record `to`.
    Result Search(int from, int to, int budget = kDefaultBudget) const;

private:
    using ExitMap = std::map<std::string, KQueryPathExit, KQueryPathKeyLess>;
    struct Walk;

    std::vector<KQueryPathMap> m_Maps;
    std::map<std::string, int, KQueryPathKeyLess> m_ByKey;
    std::map<std::string, ExitMap, KQueryPathKeyLess> m_Exits;
};

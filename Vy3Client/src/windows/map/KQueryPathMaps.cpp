/*
 * Loads a table of maps and their exits and finds a route between two maps by deepening a search
 * from both ends. Load fills the records, a lookup from key to record index, and the exits of each
 * key; the search only reads them. For each depth limit Search starts a new Walk, whose levels
 * take turns extending the start chain and the destination chain until their ends touch. Meet then
 * checks the joined chain in the travel direction. The budget and the count of candidates run on
 * through all limits, because Walk holds them by reference.
 */
#include "windows/map/KQueryPathMaps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"

bool KQueryPathKeyLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.data(), b.data(), n);  // memcmp compares as unsigned char
    // With an equal common part the shorter name comes first, so "ab" sorts before "abc". This
    // order also sets which exits Walk tries first, and so which of several routes is found.
    return c != 0 ? c < 0 : a.size() < b.size();
}

namespace {

std::string ReadName(IIniFile& ini, const char* section, const char* key, size_t limit) {
    char text[128] = {};
    ini.GetString(section, key, "", text, static_cast<unsigned>(limit + 1));
    // limit must stay below 128, the size of the buffer; the size passed above is one larger than
    // limit to leave room for the terminator.
    text[limit] = '\0';
    return text;
}

int ReadInt(IIniFile& ini, const char* section, const char* key) {
    int value = 0;
    if (!ini.GetInteger(section, key, 0, &value)) value = 0;
    return value;
}

// "<index><suffix>"
const char* IndexKey(char (&buffer)[48], int index, const char* suffix) {
    // Index 3 with "_MapId" gives "3_MapId". The result is the caller's buffer, so it must be used
    // before the next call overwrites it.
    std::snprintf(buffer, sizeof(buffer), "%d%s", index, suffix);
    return buffer;
}

}  // namespace

void KQueryPathMaps::Clear() {
    m_Maps.clear();
    m_ByKey.clear();
    m_Exits.clear();
}

void KQueryPathMaps::Load(const char* file) {
    Clear();
    KHeldIni ini(g_OpenIniFile(file, 0, 0));
    if (ini) Load(*ini.Get());
}

void KQueryPathMaps::Load(IIniFile& ini) {
    Clear();
    const int count = std::min(ReadInt(ini, "MapInfo", "MapCount"), kMaxMaps);
    if (count < 1) return;
    m_Maps.resize(static_cast<size_t>(count));
    char key[48];
    for (int i = 0; i < count; ++i) {
        KQueryPathMap& map = m_Maps[static_cast<size_t>(i)];
        map.key = ReadName(ini, "MapInfo", IndexKey(key, i, ""), 31);
        map.showName = ReadName(ini, "MapInfo", IndexKey(key, i, "_ShowName"), 63);
        map.mapId = ReadInt(ini, "MapInfo", IndexKey(key, i, "_MapId"));
        map.canSeek = ReadInt(ini, "MapInfo", IndexKey(key, i, "_CanSeek"));
        map.endX = ReadInt(ini, "MapInfo", IndexKey(key, i, "_EndX"));
        map.endY = ReadInt(ini, "MapInfo", IndexKey(key, i, "_EndY"));
        map.special = ReadInt(ini, "MapInfo", IndexKey(key, i, "_Special"));
        // A record without a key has no section to read exits from. It still keeps its place, so
        // record indices match the numbers in the file.
        map.exitCount = map.key.empty() ? 0 : std::min(ReadInt(ini, map.key.c_str(), "MapCount"), kMaxExits);
        m_ByKey.emplace(map.key, i);  // the first record of a name is kept
        // Such a map gets no entry in m_Exits, so ExitsOf gives null for it and the search won't
        // pass through it.
        if (map.exitCount < 1) continue;
        ExitMap exits;
        for (int j = 0; j < map.exitCount; ++j) {
            KQueryPathExit exit;
            const char* section = map.key.c_str();
            exit.target = ReadName(ini, section, IndexKey(key, j, ""), 31);
            exit.reviseX = ReadInt(ini, section, IndexKey(key, j, "_TrapReviseX"));
            exit.reviseY = ReadInt(ini, section, IndexKey(key, j, "_TrapReviseY"));
            exit.trapX = ReadInt(ini, section, IndexKey(key, j, "_TrapX"));
            exit.trapY = ReadInt(ini, section, IndexKey(key, j, "_TrapY"));
            exits.emplace(exit.target, exit);  // the lowest index of a target is kept
        }
        m_Exits.emplace(map.key, std::move(exits));
    }
}

const KQueryPathMap* KQueryPathMaps::ByKey(const std::string& key) const {
    auto it = m_ByKey.find(key);
    // Points into m_Maps, as do the chains in search results, so it holds only until the next Load
    // or Clear.
    return it == m_ByKey.end() ? nullptr : &m_Maps[static_cast<size_t>(it->second)];
}

const KQueryPathMaps::ExitMap* KQueryPathMaps::ExitsOf(const std::string& key) const {
    auto it = m_Exits.find(key);
    return it == m_Exits.end() ? nullptr : &it->second;
}

const KQueryPathExit* KQueryPathMaps::Exit(const std::string& from, const std::string& to) const {
    const ExitMap* exits = ExitsOf(from);
    if (!exits) return nullptr;
    auto it = exits->find(to);
    return it == exits->end() ? nullptr : &it->second;
}

// One search with one depth limit: odd levels extend the chain from the
// start, even levels the chain from the destination, each from its last map.
struct KQueryPathMaps::Walk {
    // Continue means this branch gave nothing and the next exit is tried. Failed means the ends
    // touched but the joined chain lacks an exit in the travel direction; it ends the walk for
    // this limit, and Search goes on to the next one. OutOfBudget ends the whole search.
    enum class Step { Continue, Found, Failed, OutOfBudget };

    const KQueryPathMaps& maps;
    int limit;
    int& budget;
    int& used;
    std::vector<std::string> src, dst;  // src[0] the start, dst[0] the destination

    bool Usable(const std::string& key) const { return maps.ByKey(key) && maps.ExitsOf(key); }
    bool Leads(const std::string& from, const std::string& to) const { return maps.Exit(from, to) != nullptr; }

    // The chain start .. src.back(), dst.back() .. destination, with every
    // exit in the travel direction present.
    Step Meet() const {
        // The destination chain is stored backwards: src A, B and dst D, C join to A, B, C, D. It
        // was grown along exits leading out of D, so the exits B to C and C to D still have to be
        // checked.
        std::vector<std::string> chain = src;
        chain.insert(chain.end(), dst.rbegin(), dst.rend());
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            if (!Leads(chain[i], chain[i + 1])) return Step::Failed;
        return Step::Found;
    }

    Step Level(int level) {
        std::vector<std::string>& grown = (level % 2 == 1) ? src : dst;
        const ExitMap* exits = maps.ExitsOf(grown.back());
        if (!exits) return Step::Continue;
        for (const auto& [target, exit] : *exits) {
            if (!Usable(target)) continue;
            // Unusable targets were skipped above and cost nothing.
            if (budget <= 0) return Step::OutOfBudget;
            --budget;
            ++used;
            grown.push_back(target);
            // At level 1 dst holds just the destination, so one test in the travel direction is
            // enough. Later an exit either way between the two ends counts as touching, and Meet
            // decides whether the route can be travelled.
            const bool met = level == 1 ? Leads(src.back(), dst.front())
                                        : Leads(src.back(), dst.back()) || Leads(dst.back(), src.back());
            Step step = Step::Continue;
            if (met) step = Meet();
            else if (level < limit) step = Level(level + 1);
            // Returns without popping, so that src and dst still hold the route when Search reads
            // them.
            if (step != Step::Continue) return step;
            grown.pop_back();
        }
        return Step::Continue;
    }
};

KQueryPathMaps::Result KQueryPathMaps::Search(int from, int to, int budget) const {
    Result result;
    const int count = static_cast<int>(m_Maps.size());
    if (from < 0 || to < 0 || from >= count || to >= count) return result;
    const std::string& sKey = m_Maps[static_cast<size_t>(from)].key;
    const std::string& dKey = m_Maps[static_cast<size_t>(to)].key;
    const KQueryPathMap* s = ByKey(sKey);
    const KQueryPathMap* d = ByKey(dKey);
    if (sKey.empty() || dKey.empty() || !s || !d || !s->canSeek) return result;
    // Both maps must be special or neither; a route between the two sorts is refused.
    if ((s->special != 0) != (d->special != 0)) return result;
    if (m_Exits.empty() || !ExitsOf(sKey) || !ExitsOf(dKey)) return result;

    for (int limit = 0; limit <= kMaxLimit; ++limit) {
        Walk walk{*this, limit, budget, result.expansions, {sKey}, {dKey}};
        Walk::Step step = Walk::Step::Continue;
        // A direct exit is found at limit 0 without spending budget, so it reports no expansions.
        if (Exit(sKey, dKey)) step = Walk::Step::Found;
        else if (limit >= 1) step = walk.Level(1);
        if (step == Walk::Step::OutOfBudget) {
            result.outcome = Outcome::OutOfBudget;
            return result;
        }
        if (step != Walk::Step::Found) continue;
        result.outcome = Outcome::Found;
        result.limit = limit;
        if (walk.src.size() == 1 && walk.dst.size() == 1) {
            result.chain = {s, d};
        } else {
            for (const std::string& key : walk.src) result.chain.push_back(ByKey(key));
            // Walks dst from its newest map back to the destination, which puts the whole chain in
            // travel order.
            for (auto it = walk.dst.rbegin(); it != walk.dst.rend(); ++it) result.chain.push_back(ByKey(*it));
        }
        return result;
    }
    return result;
}

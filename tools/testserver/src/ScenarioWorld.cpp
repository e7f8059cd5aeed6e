// The scenario statements of the living world's places and things:
// characters and monsters, items, skills, shops, maps and portals.
#include "ScenarioParse.h"

namespace ts {

namespace scn {

namespace {

// Reads "x,y;x,y" into points. For "10,20;30,40" the first piece ends at 5 and start moves to 6;
// the second ends at 11, the text's size, so start becomes 12 and the loop ends. Failure sets no
// err, which leaves the message to Pairs.
bool PointList(const std::string& text, std::vector<Point>& out) {
    std::vector<Point> pts;
    size_t start = 0;
    // With <= the loop also looks at an empty last piece. "10,20;" gives start 6 for a size of 6,
    // and the empty piece has no comma, so a trailing ';' is refused, and so is an empty text.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t comma = item.find(',');
        if (comma == std::string::npos) return false;
        int64_t x = 0, y = 0;
        if (!ParseInt(item.substr(0, comma), 0, 0x3FFFFFF, x) || !ParseInt(item.substr(comma + 1), 0, 0x3FFFFFF, y))
            return false;
        // Tested before the append, so a path holds at most kMaxPathPoints points and a longer one
        // is refused, not cut short.
        if (pts.size() >= kMaxPathPoints) return false;
        pts.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
        start = end + 1;
    }
    // The caller's list is replaced only when the whole text was good.
    out = std::move(pts);
    return true;
}

// Walks the text as PointList does, but with ',' between ids. An id given twice is kept twice, a
// list longer than kMaxGoods is refused, and out changes only on success.
bool IdList(const std::string& text, std::vector<uint32_t>& out) {
    std::vector<uint32_t> ids;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        int64_t v = 0;
        if (!ParseInt(text.substr(start, end - start), 1, 0xFFFFFFFF, v) || ids.size() >= kMaxGoods) return false;
        ids.push_back(static_cast<uint32_t>(v));
        start = end + 1;
    }
    out = std::move(ids);
    return true;
}

// Serves both npc and monster lines. The keys in the monster block count as unknown for a plain
// npc, so n.monster has to be set before the first pair is read.
bool NpcSetting(const Token& t, NpcSpec& n, std::string& err) {
    if (t.key == "id") return Num(t, 1, 0xFFFFFFFF, n.id);
    if (t.key == "template") return Num(t, -2, 32767, n.templateId);
    if (t.key == "name") return Name(t, n.name);
    if (t.key == "kind") return Num(t, 0, 15, n.kind);
    if (t.key == "level") return Num(t, 0, 255, n.level);
    if (t.key == "series") return Num(t, 0, 7, n.series);
    if (t.key == "x") return Num(t, 0, 0x3FFFFFF, n.at.x);
    if (t.key == "y") return Num(t, 0, 0x3FFFFFF, n.at.y);
    if (t.key == "life") return Num(t, 1, 0xFFFFFFF, n.life);
    if (t.key == "interval") return Num(t, 100, 600000, n.intervalMs);
    // A path has to be written without quotes. PointList gives no reason of its own, so a bad path
    // is reported as "bad value for 'path'".
    if (t.key == "path") return !t.quoted && PointList(t.value, n.path);
    if (t.key == "map") return Num(t, 0, 69999, n.mapId);
    if (t.key == "player-id") return Num(t, 1, 0xFFFFFFFF, n.playerId);
    if (t.key == "camp") return Num(t, 0, 15, n.camp);
    if (n.monster) {
        if (t.key == "hit") return Num(t, 0, 0xFFFFFFF, n.hit);
        if (t.key == "attack") return Num(t, 200, 600000, n.attackMs);
        if (t.key == "skill") return Num(t, 0, 0xFFFF, n.skill);
        if (t.key == "exp") return Num(t, 0, 2000000000, n.exp);
        if (t.key == "drop") return Num(t, 0, 0xFFFFFFFF, n.dropItem);
        if (t.key == "money") return Num(t, 0, 2000000000, n.dropMoney);
        if (t.key == "respawn") return Num(t, 500, 3600000, n.respawnMs);
        if (t.key == "seal") return Num(t, 0, 3600000, n.sealMs);
    }
    return Fail(err, std::string("unknown ") + (n.monster ? "monster" : "npc") + " setting '" + t.key + "'");
}

// Reads one character or monster; both kinds share the list, the kMaxNpcs limit and one set of
// ids.
bool NpcLine(const std::vector<Token>& toks, Scenario& s, bool monster, std::string& err) {
    if (s.npcs.size() >= kMaxNpcs) return Fail(err, "too many npcs");
    NpcSpec n;
    n.monster = monster;
    // Set before the pairs are read, so that a camp key on the line can still override this
    // default for monsters.
    if (monster) n.camp = 5;
    if (!Pairs(toks, 1, err, [&](const Token& t) { return NpcSetting(t, n, err); })) return false;
    if (n.id == 0) return Fail(err, "an npc needs an id");
    // Only monster lines can set a seal. The check waits until all pairs are read because the two
    // keys may come in either order.
    if (n.sealMs && n.skill == 0) return Fail(err, "a monster's seal needs its skill (the state's)");
    for (const auto& other : s.npcs)
        if (other.id == n.id) return Fail(err, "npc id used twice");
    // The player's id is kept in s.world and not in the list walked above, so it needs a test of
    // its own.
    if (n.id == s.world.playerNpcId) return Fail(err, "npc id is the player's");
    s.npcs.push_back(std::move(n));
    return true;
}

// The new kind is appended only after its id has been checked, so FindItem can't match the line
// against itself.
bool ItemLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.items, err)) return false;
    ItemKindSpec k;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "id") return Num(t, 1, 0xFFFFFFFF, k.id);
            if (t.key == "name") return Name(t, k.name);
            if (t.key == "genre") return Num(t, 0, 255, k.genre);
            if (t.key == "detail") return Num(t, 0, 65535, k.detail);
            if (t.key == "particular") return Num(t, 0, 65535, k.particular);
            if (t.key == "level") return Num(t, 0, 255, k.level);
            if (t.key == "series") return Num(t, 0, 7, k.series);
            if (t.key == "price") return Num(t, 0, 100000000, k.price);
            if (t.key == "stack") return Num(t, 1, 65535, k.stack);
            if (t.key == "strength") return Num(t, 0, 1000, k.strength);
            if (t.key == "w") return Num(t, 1, 8, k.width);
            if (t.key == "h") return Num(t, 1, 8, k.height);
            if (t.key == "weight") return Num(t, 0, 1000, k.weight);
            if (t.key == "life") return Num(t, 0, 0xFFFFFFF, k.life);
            return Fail(err, "unknown item setting '" + t.key + "'");
        }))
        return false;
    // Num refuses id 0, so a 0 here means the key was left out. That case and an id already taken
    // share one message.
    if (k.id == 0 || s.FindItem(k.id)) return Fail(err, "an item needs an id of its own");
    s.items.push_back(std::move(k));
    return true;
}

// The item id is not looked up here, so a bag line may come before the item statement it names;
// CheckReferences does the lookup later.
bool BagLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.bag, err)) return false;
    HeldItemSpec h;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "item") return Num(t, 1, 0xFFFFFFFF, h.kind);
            if (t.key == "room") return Num(t, 0, 2, h.room);
            if (t.key == "x") return Num(t, 0, 16, h.x);
            if (t.key == "y") return Num(t, 0, 7, h.y);
            return Fail(err, "unknown bag setting '" + t.key + "'");
        }))
        return false;
    // Compares only the cells the lines name. Items at 0,0 and 1,0 pass here even if the first is
    // two cells wide; such cases are left to the overlap test in CheckReferences.
    for (const auto& other : s.bag)
        if (other.room == h.room && other.x == h.x && other.y == h.y) return Fail(err, "two items in one cell");
    s.bag.push_back(h);
    return true;
}

bool SkillLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.skills, err)) return false;
    SkillSpec k;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "id") return Num(t, 1, 0xFFFF, k.id);
            if (t.key == "level") return Num(t, 1, 255, k.level);
            if (t.key == "damage") return Num(t, 0, 0xFFFFFFF, k.damage);
            if (t.key == "state") return Num(t, 0, 3600000, k.stateMs);
            return Fail(err, "unknown skill setting '" + t.key + "'");
        }))
        return false;
    // As with items, 0 means that no id was given, and a second skill with the same id is refused
    // instead of replacing the first.
    if (k.id == 0 || s.FindSkill(k.id)) return Fail(err, "a skill needs an id of its own");
    s.skills.push_back(k);
    return true;
}

// The id has the same upper limit as the one the shop action accepts, so any shop defined here can
// be opened by that action.
bool ShopLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.shops, err)) return false;
    ShopSpec k;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "id") return Num(t, 1, 0x7FFFFFFF, k.id);
            if (t.key == "percent") return Num(t, 1, 10000, k.percent);
            // IdList replaces the whole list, so a second goods key on the line overrides the
            // first instead of adding to it. Whether the items exist is checked later by
            // CheckReferences.
            if (t.key == "goods") return !t.quoted && IdList(t.value, k.goods);
            return Fail(err, "unknown shop setting '" + t.key + "'");
        }))
        return false;
    if (k.id == 0 || s.FindShop(k.id)) return Fail(err, "a shop needs an id of its own");
    s.shops.push_back(std::move(k));
    return true;
}

bool MapLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.maps, err)) return false;
    MapSpec m;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "id") return Num(t, 1, 69999, m.id);
            if (t.key == "stage") return Num(t, 0, 0xFFFFFFFF, m.stage);
            if (t.key == "x") return Num(t, 0, 0x3FFFFFF, m.at.x);
            if (t.key == "y") return Num(t, 0, 0x3FFFFFF, m.at.y);
            if (t.key == "weather") return Num(t, 0, 255, m.weather);
            return Fail(err, "unknown map setting '" + t.key + "'");
        }))
        return false;
    // FindMap needs somewhere to copy its result; only its answer matters here. It also knows the
    // world's own map, so a map line can't define that id again.
    MapSpec known;
    if (m.id == 0 || s.FindMap(m.id, known)) return Fail(err, "a map needs an id of its own");
    s.maps.push_back(m);
    return true;
}

// Portals have no id, so nothing is compared with earlier ones. The maps they name may be defined
// on later lines and are checked by CheckReferences.
bool PortalLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.portals, err)) return false;
    PortalSpec p;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "map") return Num(t, 0, 69999, p.map);
            if (t.key == "x") return Num(t, 0, 0x3FFFFFF, p.at.x);
            if (t.key == "y") return Num(t, 0, 0x3FFFFFF, p.at.y);
            if (t.key == "radius") return Num(t, 1, 4096, p.radius);
            if (t.key == "to") return Num(t, 1, 69999, p.to);
            if (t.key == "object") return Num(t, 0, 32767, p.object);
            return Fail(err, "unknown portal setting '" + t.key + "'");
        }))
        return false;
    // Num starts this key at 1, so 0 means it was left out.
    if (p.to == 0) return Fail(err, "a portal needs a map to lead to");
    s.portals.push_back(p);
    return true;
}

}  // namespace

// Picks the reader by the line's first word, so toks must not be empty. A false result has two
// meanings that known separates: with known true the line is one of these statements but wrong,
// and err says why; with known false the verb belongs to someone else and err is untouched.
bool WorldStatement(const std::vector<Token>& toks, Scenario& s, int line, bool& known, std::string& err) {
    const std::string& verb = toks[0].key;
    // Set up front so that each return below carries it; only falling past the last verb takes it
    // back.
    known = true;
    if (verb == "npc") return NpcLine(toks, s, false, err);
    if (verb == "monster") return NpcLine(toks, s, true, err);
    if (verb == "item") return ItemLine(toks, s, err);
    if (verb == "bag") return BagLine(toks, s, err);
    if (verb == "skill") return SkillLine(toks, s, err);
    if (verb == "shop") return ShopLine(toks, s, err);
    if (verb == "map") return MapLine(toks, s, err);
    if (verb == "portal") return PortalLine(toks, s, err);
    if (verb == "guild") return GuildLine(toks, s, err);
    if (verb == "member") return MemberLine(toks, s, err);
    if (verb == "pet") return PetLine(toks, s, err);
    if (verb == "on") return OnLine(toks, s, line, err);
    known = false;
    return false;
}

}  // namespace scn

}  // namespace ts

// The scenario statements of the living world: characters and monsters,
// items, skills, shops, maps and portals, the guild, the pet, reactions and
// their actions.
#include "ClientMessages.h"
#include "ScenarioParse.h"

namespace ts {

namespace scn {

namespace {

bool PointList(const std::string& text, std::vector<Point>& out) {
    std::vector<Point> pts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t comma = item.find(',');
        if (comma == std::string::npos) return false;
        int64_t x = 0, y = 0;
        if (!ParseInt(item.substr(0, comma), 0, 0x3FFFFFF, x) || !ParseInt(item.substr(comma + 1), 0, 0x3FFFFFF, y))
            return false;
        if (pts.size() >= kMaxPathPoints) return false;
        pts.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
        start = end + 1;
    }
    out = std::move(pts);
    return true;
}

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

template <class T>
bool Room(const std::vector<T>& list, std::string& err) {
    if (list.size() >= kMaxListed) return Fail(err, "too many of these statements");
    return true;
}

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
    }
    return Fail(err, std::string("unknown ") + (n.monster ? "monster" : "npc") + " setting '" + t.key + "'");
}

bool NpcLine(const std::vector<Token>& toks, Scenario& s, bool monster, std::string& err) {
    if (s.npcs.size() >= kMaxNpcs) return Fail(err, "too many npcs");
    NpcSpec n;
    n.monster = monster;
    if (monster) n.camp = 5;
    if (!Pairs(toks, 1, err, [&](const Token& t) { return NpcSetting(t, n, err); })) return false;
    if (n.id == 0) return Fail(err, "an npc needs an id");
    for (const auto& other : s.npcs)
        if (other.id == n.id) return Fail(err, "npc id used twice");
    if (n.id == s.world.playerNpcId) return Fail(err, "npc id is the player's");
    s.npcs.push_back(std::move(n));
    return true;
}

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
            return Fail(err, "unknown item setting '" + t.key + "'");
        }))
        return false;
    if (k.id == 0 || s.FindItem(k.id)) return Fail(err, "an item needs an id of its own");
    s.items.push_back(std::move(k));
    return true;
}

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
    if (k.id == 0 || s.FindSkill(k.id)) return Fail(err, "a skill needs an id of its own");
    s.skills.push_back(k);
    return true;
}

bool ShopLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.shops, err)) return false;
    ShopSpec k;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "id") return Num(t, 1, 0x7FFFFFFF, k.id);
            if (t.key == "percent") return Num(t, 1, 10000, k.percent);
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
    MapSpec known;
    if (m.id == 0 || s.FindMap(m.id, known)) return Fail(err, "a map needs an id of its own");
    s.maps.push_back(m);
    return true;
}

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
    if (p.to == 0) return Fail(err, "a portal needs a map to lead to");
    s.portals.push_back(p);
    return true;
}

bool GuildLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    GuildSpec& g = s.guild;
    return Pairs(toks, 1, err, [&](const Token& t) {
        if (t.key == "name") return Name(t, g.name);
        if (t.key == "lord") return Name(t, g.lord);
        if (t.key == "text") return Name(t, g.text);
        if (t.key == "rank") return Num(t, 1, 4, g.rank);
        if (t.key == "camp") return Num(t, 1, 3, g.camp);
        return Fail(err, "unknown guild setting '" + t.key + "'");
    });
}

bool MemberLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.guild.members, err)) return false;
    GuildMemberSpec m;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "name") return Name(t, m.name);
            if (t.key == "kind") return Num(t, 1, 3, m.kind);
            if (t.key == "level") return Num(t, 0, 255, m.level);
            return Fail(err, "unknown member setting '" + t.key + "'");
        }))
        return false;
    if (m.name.empty()) return Fail(err, "a member needs a name");
    s.guild.members.push_back(std::move(m));
    return true;
}

bool PetLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    PetSpec& p = s.pet;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "npc") return Num(t, 1, 0xFFFFFFFF, p.npcId);
            if (t.key == "setting") return Num(t, 0, 65535, p.setting);
            if (t.key == "level") return Num(t, 0, 255, p.level);
            if (t.key == "kind") return Num(t, 0, 255, p.kind);
            return Fail(err, "unknown pet setting '" + t.key + "'");
        }))
        return false;
    if (p.npcId == 0) return Fail(err, "a pet needs an npc id");
    return true;
}

bool OnLine(const std::vector<Token>& toks, Scenario& s, int line, std::string& err) {
    if (s.reactions.size() >= kMaxReactions) return Fail(err, "too many reactions");
    if (toks.size() < 3 || toks[1].sep) return Fail(err, "on needs a client message and an action");
    Reaction r;
    r.line = line;
    const ClientMessageInfo* info = FindClientMessage(toks[1].key);
    if (!info) return Fail(err, "unknown client message '" + toks[1].key + "'");
    r.trigger = info->id;
    size_t i = 2;
    for (; i < toks.size() && toks[i].sep == '='; ++i) {
        if (toks[i].key == "npc" && Num(toks[i], 0, 0xFFFFFFFF, r.npc)) continue;
        if (toks[i].key == "choice" && Num(toks[i], 0, 255, r.choice)) continue;
        return Fail(err, "on takes npc=ID and choice=N before its action");
    }
    if (!ParseAction(toks, i, r.action, err)) return false;
    s.reactions.push_back(std::move(r));
    return true;
}

}  // namespace

bool ParseAction(const std::vector<Token>& toks, size_t from, Action& a, std::string& err) {
    if (toks.size() <= from || toks[from].sep) return Fail(err, "an action is missing");
    const std::string& verb = toks[from].key;
    if (verb == "send") {
        a.kind = Action::Kind::Send;
        return BuildMessage(toks, from + 1, a.message, err);
    }
    if (verb == "shop") {
        a.kind = Action::Kind::Shop;
        if (toks.size() != from + 2 || toks[from + 1].sep || !Num(Token{"", toks[from + 1].key}, 1, 0x7FFFFFFF, a.value))
            return Fail(err, "shop needs a shop id");
        return true;
    }
    if (verb == "dialog") {
        a.kind = Action::Kind::Dialog;
        if (toks.size() != from + 2 || toks[from + 1].key != "text" || toks[from + 1].sep != '=' ||
            !Name(toks[from + 1], a.text, 1000))
            return Fail(err, "dialog needs text=\"question|answer|...\"");
        return true;
    }
    if (verb == "give") {
        a.kind = Action::Kind::Give;
        if (!Pairs(toks, from + 1, err, [&](const Token& t) {
                if (t.key == "item") return Num(t, 1, 0xFFFFFFFF, a.item);
                if (t.key == "money") return Num(t, 0, 2000000000, a.money);
                return Fail(err, "unknown setting '" + t.key + "' of give");
            }))
            return false;
        if (a.item == 0 && a.money == 0) return Fail(err, "give needs item=ITEM or money=N");
        return true;
    }
    if (verb == "chat") a.kind = Action::Kind::Chat;
    else if (verb == "invite") a.kind = Action::Kind::Invite;
    else if (verb == "trade") a.kind = Action::Kind::Trade;
    else return Fail(err, "unknown action '" + verb + "'");
    if (!Pairs(toks, from + 1, err, [&](const Token& t) {
            if (t.key == "from") return Num(t, 1, 0xFFFFFFFF, a.value);
            if (t.key == "text" && a.kind == Action::Kind::Chat) return Name(t, a.text, 511);
            if (t.key == "kind" && a.kind == Action::Kind::Chat) return Num(t, 1, 9, a.chatKind);
            if (t.key == "money" && a.kind == Action::Kind::Trade) return Num(t, 0, 2000000000, a.money);
            if (t.key == "item" && a.kind == Action::Kind::Trade) return Num(t, 1, 0xFFFFFFFF, a.item);
            return Fail(err, "unknown setting '" + t.key + "' of " + verb);
        }))
        return false;
    if (a.value == 0) return Fail(err, verb + " needs from=NPC");
    if (a.kind == Action::Kind::Chat && a.text.empty()) return Fail(err, "chat needs a text");
    return true;
}

bool WorldStatement(const std::vector<Token>& toks, Scenario& s, int line, bool& known, std::string& err) {
    const std::string& verb = toks[0].key;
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

bool CheckReferences(const Scenario& s, std::string& err) {
    MapSpec m;
    auto item = [&](uint32_t id, const char* what) {
        if (id == 0 || s.FindItem(id)) return true;
        return Fail(err, std::string(what) + " names item " + std::to_string(id) + ", which no item statement defines");
    };
    auto npc = [&](uint32_t id, const char* what) {
        if (s.FindNpc(id)) return true;
        return Fail(err, std::string(what) + " names npc " + std::to_string(id) + ", which no npc statement defines");
    };
    auto action = [&](const Action& a) {
        switch (a.kind) {
            case Action::Kind::Send:
            case Action::Kind::Dialog: return true;
            case Action::Kind::Shop:
                if (s.FindShop(a.value)) return true;
                return Fail(err, "no shop " + std::to_string(a.value));
            case Action::Kind::Trade: return npc(a.value, "trade") && item(a.item, "trade");
            case Action::Kind::Give: return item(a.item, "give");
            default: return npc(a.value, "an action");
        }
    };
    for (const auto& n : s.npcs)
        if (!item(n.dropItem, "a monster's drop") || (n.mapId && !s.FindMap(n.mapId, m)))
            return err.empty() ? Fail(err, "npc " + std::to_string(n.id) + " is on an unknown map") : false;
    for (const auto& h : s.bag)
        if (!item(h.kind, "a bag line")) return false;
    for (const auto& shop : s.shops)
        for (uint32_t g : shop.goods)
            if (!item(g, "a shop")) return false;
    for (const auto& p : s.portals)
        if (!s.FindMap(p.to, m) || (p.map && !s.FindMap(p.map, m)))
            return Fail(err, "a portal names a map that no map statement defines");
    for (const auto& r : s.reactions)
        if (!action(r.action)) return false;
    for (const auto& st : s.steps)
        if (st.kind == Step::Kind::Do && !action(st.action)) return false;
    return true;
}

}  // namespace scn

template <class T>
static const T* FindById(const std::vector<T>& list, uint32_t id) {
    for (const auto& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

const ItemKindSpec* Scenario::FindItem(uint32_t id) const { return FindById(items, id); }
const SkillSpec* Scenario::FindSkill(uint32_t id) const { return FindById(skills, id); }
const ShopSpec* Scenario::FindShop(uint32_t id) const { return FindById(shops, id); }
const NpcSpec* Scenario::FindNpc(uint32_t id) const { return FindById(npcs, id); }

bool Scenario::FindMap(uint32_t id, MapSpec& out) const {
    if (id == world.mapId) {
        out = MapSpec{world.mapId, world.stage, world.at, world.weather};
        return true;
    }
    if (const MapSpec* m = FindById(maps, id)) {
        out = *m;
        return true;
    }
    return false;
}

}  // namespace ts

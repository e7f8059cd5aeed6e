// The scenario statements of the living world's people and reactions: the
// guild, the pet, `on` and its actions, and the checks across lines.
#include "ClientMessages.h"
#include "ScenarioParse.h"

namespace ts {

namespace scn {

// Settings go straight into s.guild, so several guild lines add up and a later value replaces an
// earlier one. When a pair fails, the pairs before it on the same line have already been stored.
bool GuildLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    GuildSpec& g = s.guild;
    // Num and Name return false without writing err; Pairs then fills in "bad value for" the key,
    // but only while err is empty. An unknown key sets its own text through Fail, which Pairs
    // keeps. Callers therefore have to pass in an empty err.
    return Pairs(toks, 1, err, [&](const Token& t) {
        if (t.key == "name") return Name(t, g.name);
        if (t.key == "lord") return Name(t, g.lord);
        if (t.key == "text") return Name(t, g.text);
        if (t.key == "notice") return Name(t, g.notice, 255);
        if (t.key == "lord-level") return Num(t, 1, 255, g.lordLevel);
        if (t.key == "size") return Num(t, 1, 255, g.size);
        if (t.key == "rank") return Num(t, 1, 4, g.rank);
        if (t.key == "camp") return Num(t, 1, 3, g.camp);
        return Fail(err, "unknown guild setting '" + t.key + "'");
    });
}

bool MemberLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    if (!Room(s.guild.members, err)) return false;
    // The member is built in a local and appended after all checks, so a bad line leaves the list
    // as it was.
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

// Like the guild, the pet is a single record changed in place. The npc check below looks at the
// stored value, not at this line's keys, so a second pet line may leave out npc once an earlier
// one has set it.
bool PetLine(const std::vector<Token>& toks, Scenario& s, std::string& err) {
    PetSpec& p = s.pet;
    if (!Pairs(toks, 1, err, [&](const Token& t) {
            if (t.key == "npc") return Num(t, 1, 0xFFFFFFFF, p.npcId);
            if (t.key == "setting") return Num(t, 0, 65535, p.setting);
            if (t.key == "level") return Num(t, 0, 255, p.level);
            if (t.key == "kind") return Num(t, 0, 255, p.kind);
            if (t.key == "template") return Num(t, 1, 32767, p.templateId);
            if (t.key == "name") return Name(t, p.name);
            return Fail(err, "unknown pet setting '" + t.key + "'");
        }))
        return false;
    if (p.npcId == 0) return Fail(err, "a pet needs an npc id");
    return true;
}

// A line reads as the verb, a client message name, any number of key=value conditions, then the
// action. The reaction is stored only when all of it has parsed.
bool OnLine(const std::vector<Token>& toks, Scenario& s, int line, std::string& err) {
    if (s.reactions.size() >= kMaxReactions) return Fail(err, "too many reactions");
    if (toks.size() < 3 || toks[1].sep) return Fail(err, "on needs a client message and an action");
    Reaction r;
    r.line = line;
    const ClientMessageInfo* info = FindClientMessage(toks[1].key);
    if (!info) return Fail(err, "unknown client message '" + toks[1].key + "'");
    r.trigger = info->id;
    size_t i = 2;
    // Conditions end at the first token without '=', which has to be the action's verb. In "on MSG
    // npc=5 once=1 shop 3" the loop takes tokens 2 and 3 and stops with i at 4, on "shop".
    for (; i < toks.size() && toks[i].sep == '='; ++i) {
        if (toks[i].key == "npc" && Num(toks[i], 0, 0xFFFFFFFF, r.npc)) continue;
        if (toks[i].key == "choice" && Num(toks[i], 0, 255, r.choice)) continue;
        if (toks[i].key == "killed" && Num(toks[i], 0, 0xFFFFFFFF, r.killed)) continue;
        if (toks[i].key == "unkilled" && Num(toks[i], 0, 0xFFFFFFFF, r.unkilled)) continue;
        int64_t flag = 0;
        // The range 1 to 1 makes these pure switches: once=0 is an error, not a way to turn the
        // condition off.
        if ((toks[i].key == "once" || toks[i].key == "again") && Num(toks[i], 1, 1, flag)) {
            (toks[i].key == "once" ? r.once : r.again) = true;
            continue;
        }
        // Each test joins the key with its number check, so an unknown key and a value out of
        // range both end here and share one message.
        return Fail(err, "on takes npc=ID, choice=N, killed=ID, unkilled=ID, once=1 and again=1 before its action");
    }
    if (!ParseAction(toks, i, r.action, err)) return false;
    s.reactions.push_back(std::move(r));
    return true;
}

// Fills in the caller's action step by step, so after a failure it may hold a kind and some
// fields; OnLine drops its local reaction in that case. The value field depends on the kind: a
// shop id for shop, an npc id for chat, invite and trade.
bool ParseAction(const std::vector<Token>& toks, size_t from, Action& a, std::string& err) {
    if (toks.size() <= from || toks[from].sep) return Fail(err, "an action is missing");
    const std::string& verb = toks[from].key;
    if (verb == "send") {
        a.kind = Action::Kind::Send;
        return BuildMessage(toks, from + 1, a.message, err);
    }
    if (verb == "shop") {
        a.kind = Action::Kind::Shop;
        // The shop id is a bare word, so it sits in the token's key, while Num reads the value. A
        // temporary token carries it over. The size test refuses anything after the id.
        if (toks.size() != from + 2 || toks[from + 1].sep || !Num(Token{"", toks[from + 1].key}, 1, 0x7FFFFFFF, a.value))
            return Fail(err, "shop needs a shop id");
        return true;
    }
    if (verb == "dialog") {
        a.kind = Action::Kind::Dialog;
        // Exactly one pair may follow the verb. The text may take 1000 bytes here in place of
        // Name's default of 31.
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
        // money=0 is a valid number but gives nothing, so without an item it is refused here. An
        // item and money together are fine.
        if (a.item == 0 && a.money == 0) return Fail(err, "give needs item=ITEM or money=N");
        return true;
    }
    // These three verbs share the from key and one pair reader. The kind has to be set before
    // Pairs runs, because the reader uses it to decide which other keys are allowed.
    if (verb == "chat") a.kind = Action::Kind::Chat;
    else if (verb == "invite") a.kind = Action::Kind::Invite;
    else if (verb == "trade") a.kind = Action::Kind::Trade;
    else return Fail(err, "unknown action '" + verb + "'");
    if (!Pairs(toks, from + 1, err, [&](const Token& t) {
            if (t.key == "from") return Num(t, 1, 0xFFFFFFFF, a.value);
            // A key that belongs to another kind falls through to the last line: "invite from=5
            // text=..." fails with "unknown setting 'text' of invite".
            if (t.key == "text" && a.kind == Action::Kind::Chat) return Name(t, a.text, 511);
            if (t.key == "kind" && a.kind == Action::Kind::Chat) return Num(t, 1, 9, a.chatKind);
            if (t.key == "money" && a.kind == Action::Kind::Trade) return Num(t, 0, 2000000000, a.money);
            if (t.key == "item" && a.kind == Action::Kind::Trade) return Num(t, 1, 0xFFFFFFFF, a.item);
            return Fail(err, "unknown setting '" + t.key + "' of " + verb);
        }))
        return false;
    // Num refuses 0 for from, so a value still at 0 means the key was left out.
    if (a.value == 0) return Fail(err, verb + " needs from=NPC");
    if (a.kind == Action::Kind::Chat && a.text.empty()) return Fail(err, "chat needs a text");
    return true;
}

// Statements may name things defined further down, and the line readers don't look those up. This
// check therefore has to run once the whole scenario has been read. It stops at the first problem
// and, like the readers, expects err to be empty on entry.
bool CheckReferences(const Scenario& s, std::string& err) {
    MapSpec m;
    // Id 0 stands for no item and passes, which lets a monster drop nothing and a trade offer only
    // money. The npc check below makes no such exception.
    auto item = [&](uint32_t id, const char* what) {
        if (id == 0 || s.FindItem(id)) return true;
        return Fail(err, std::string(what) + " names item " + std::to_string(id) + ", which no item statement defines");
    };
    auto npc = [&](uint32_t id, const char* what) {
        if (s.FindNpc(id)) return true;
        return Fail(err, std::string(what) + " names npc " + std::to_string(id) + ", which no npc statement defines");
    };
    // Send and dialog hold no ids to look up. The default branch takes the kinds not listed, such
    // as chat and invite, whose value is the npc given by from.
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
    // Two different failures share this condition. A bad drop has already set err through item(),
    // while an unknown map leaves it empty, and that is how the return line tells them apart. A
    // mapId of 0 skips the map lookup.
    for (const auto& n : s.npcs)
        if (!item(n.dropItem, "a monster's drop") || (n.mapId && !s.FindMap(n.mapId, m)))
            return err.empty() ? Fail(err, "npc " + std::to_string(n.id) + " is on an unknown map") : false;
    for (size_t i = 0; i < s.bag.size(); ++i) {
        const HeldItemSpec& h = s.bag[i];
        if (!item(h.kind, "a bag line")) return false;
        const ItemKindSpec* k = s.FindItem(h.kind);
        // Each line is compared only with the ones before it, so every pair is looked at once and
        // no line meets itself.
        for (size_t j = 0; j < i; ++j) {
            const HeldItemSpec& o = s.bag[j];
            const ItemKindSpec* ok = s.FindItem(o.kind);
            // Overlap depends on the item kinds, which may be defined after the bag lines, so it
            // can't be tested while reading them. Room 0 is exempt; there only BagLine's test for
            // the same cell applies.
            if (o.room == h.room && h.room != 0 && ItemsOverlap(*k, h.x, h.y, *ok, o.x, o.y))
                return Fail(err, "two bag lines' items overlap");
        }
    }
    for (const auto& shop : s.shops)
        for (uint32_t g : shop.goods)
            if (!item(g, "a shop")) return false;
    // A portal's own map may be 0, which skips its lookup, but the map it leads to must always be
    // found.
    for (const auto& p : s.portals)
        if (!s.FindMap(p.to, m) || (p.map && !s.FindMap(p.map, m)))
            return Fail(err, "a portal names a map that no map statement defines");
    for (const auto& r : s.reactions)
        if (!action(r.action)) return false;
    // Only steps of kind Do have their action checked.
    for (const auto& st : s.steps)
        if (st.kind == Step::Kind::Do && !action(st.action)) return false;
    return true;
}

}  // namespace scn

// Scans the list in order and returns the first match, or null. The pointer leads into the vector
// itself, so it goes bad as soon as another entry is appended to that list; use it before storing
// anything.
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

// Copies the map out instead of returning a pointer, because the world's own map is not an entry
// of maps and is put together here on demand. When nothing matches, out stays untouched.
bool Scenario::FindMap(uint32_t id, MapSpec& out) const {
    if (id == world.mapId) {
        // The four values go in by position, so their order has to match the fields of MapSpec.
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

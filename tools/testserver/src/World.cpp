// The world's maps, characters and fights: entry, walking, the player's
// casts and the monsters' answers, deaths, drops, respawns and the portal.
#include "World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "GameMessages.h"
#include "WorldMessages.h"
#include "platform/ByteReader.h"

namespace ts {

namespace {

// Characters are sent again, standing or walking, well inside the client's
// culling of characters unsynchronised for 120 world frames (under 7 s at 18
// a second), as a game server's position updates keep them on the client's
// map; a client that dropped one all the same (its loop held up for longer)
// gets it back with the next.
constexpr uint64_t kRefreshMs = 3000;
constexpr int64_t kWalkPerFrame = 5;  // map units, the walking pace a sync tells
constexpr int kDoStand = 1, kDoWalk = 2;
constexpr uint64_t kCorpseMs = 3000;   // a dead monster lies this long
constexpr int64_t kPointTargetRange = 128;
constexpr uint32_t kFramesPerSecond = 18;
constexpr uint32_t kEntryFrame = 100;  // the world clock told on entering
constexpr uint8_t kFlyDamage = 1;      // the damage kind of the fly texts
constexpr uint32_t kPortalObjectIds = 0x7F000000;
constexpr int32_t kMaxMapCoordinate = 0x3FFFFFF;  // what a character sync can carry
constexpr uint32_t kLeftSkillTask = 0x30009, kRightSkillTask = 0x3000B;
constexpr int64_t kReach = 96;       // a monster hits from this near
constexpr int64_t kGiveUp = 1000;    // and stops chasing from this far
constexpr uint64_t kChaseMs = 1000;  // the time a chasing step takes
// The state an aura keeps on the player: defence ("adddefense_v") by its
// level, for as long as the aura is on.
constexpr int32_t kAuraAttribute = 169, kAuraDefencePerLevel = 10;
// The state a sealing monster's attack leaves on the player: locked_state
// with its third value, the item-use block, at 1 (no blocking word, no cast
// wait).  The client counts the state's time down and takes it off itself.
constexpr int32_t kLockedStateAttribute = 254;

int64_t Distance(Point a, Point b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace

const std::vector<HandlerRow<World>>& World::Handlers() {
    static const std::vector<HandlerRow<World>> rows = {
        {0x4B, "C2S_NPC_WALK", 25, &World::OnMove},
        {0x4C, "C2S_NPC_RUN", 25, &World::OnMove},
        {0x49, "C2S_REQUEST_PLAYER", 13, &World::OnRequestNpc},
        {0x82, "C2S_REQUEST_NPC", 13, &World::OnRequestNpc},
        {0x4D, "C2S_NPC_SKILL", 21, &World::OnCast},
        {0x6A, "C2S_AURA_SKILL", 13, &World::OnAura},
        {0x6E, "C2S_REVIVE", 13, &World::OnRevive},
        {0x58, "C2S_OBJ_PICKUP", 17, &World::OnPickUp},
        {0x5A, "C2S_SHOP_BUY_GOODS", 13, &World::OnBuy},
        {0x59, "C2S_SHOP_SELL", 15, &World::OnSell},
        {0x7C, "C2S_SHOP_CLOSE", 13, &World::OnShopClose},
        {0x53, "C2S_ITEM_MOVE", 7, &World::OnItemMove},
        {0x57, "C2S_ITEM_USE", 4, &World::OnItemUse},
        {0x68, "C2S_NPC_INTERACT", 13, &World::OnTalk},
        {0x52, "C2S_TEAM", 8, &World::OnTeam},
        {0x67, "C2S_TRADE", 4, &World::OnTrade},
        {0xFD, "C2S_EXT_GUILD", 8, &World::OnGuild},
        {0x88, "C2S_PARTNER", 5, &World::OnPartner},
        {0xFA, "C2S_EXT_CHANNEL", 5, &World::OnChannel},
        {0xFB, "C2S_EXT_CHAT", 4, &World::OnChannelChat},
    };
    return rows;
}

bool World::OnMessage(const uint8_t* data, size_t size, uint64_t nowMs, std::vector<Message>& out) {
    if (!data || size == 0) return false;
    chatFrom_ = -2;
    for (const auto& row : Handlers()) {
        if (row.id != data[0]) continue;
        if (size < row.minSize) {
            log_("game: " + std::string(row.name) + " too short, dropped");
            return true;
        }
        out_ = &out;
        now_ = nowMs;
        (this->*row.handle)(data, size);
        SyncWeight();
        out_ = nullptr;
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ entry

void World::Enter(const RoleSpec& role, uint64_t nowMs, std::vector<Message>& out) {
    out_ = &out;
    now_ = lastRefresh_ = enteredAt_ = nowMs;
    role_ = role;
    const WorldSpec& w = s_.world;
    mapId_ = w.mapId;
    playerAt_ = w.at;
    life_ = w.life;
    mana_ = w.mana;
    money_ = w.money;
    live_.assign(s_.npcs.size(), Live{});
    killed_.clear();
    aura_ = 0;
    matched_.assign(s_.reactions.size(), 0);
    for (size_t i = 0; i < s_.npcs.size(); ++i) {
        live_[i].at = s_.npcs[i].at;
        live_[i].life = s_.npcs[i].life;
        live_[i].due = nowMs + s_.npcs[i].intervalMs;
    }
    held_.clear();
    for (const HeldItemSpec& h : s_.bag) held_.push_back(Held{nextItem_++, h.kind, h.room, h.x, h.y, 1});

    // As a game server does: the map, the player's character (which the
    // current-player sync looks up), the current-player sync (which binds
    // the client's player to it and clears its life and mana maxima), then
    // the character's full sync again, which brings the maxima back.
    out.push_back(BuildChangeMap(mapId_, w.stage, playerAt_, kEntryFrame));
    SendSelf(out);
    testkit::CurrentPlayerFields me;
    me.npcId = w.playerNpcId;
    me.faction = role.faction;
    me.money = money_;
    for (int a = 0; a < 4; ++a) me.attributes[a] = attributes_[a];
    me.experience = experience_;
    out.push_back(testkit::CurrentPlayerSync(me));
    SendSelf(out);
    SendFightMode(out);
    out.push_back(testkit::LifeMana(life_, mana_));
    SendMapContents(out);
    for (const Held& h : held_) {
        out.push_back(ItemMessage(h));
        if (h.room == 0) WornChanged(h, +1);
    }
    for (size_t i = 0; i < s_.skills.size(); ++i)
        out.push_back(testkit::SkillAdd(int32_t(s_.skills[i].id), int32_t(s_.skills[i].level), 0, int32_t(i + 1)));
    // The hand skills the player chose, kept in the task values of the left
    // and the right button.
    if (w.handSkill) out.push_back(testkit::TaskValue(kLeftSkillTask, int32_t(w.handSkill), 0));
    if (w.rightSkill || w.handSkill)
        out.push_back(testkit::TaskValue(kRightSkillTask, int32_t(w.rightSkill ? w.rightSkill : w.handSkill), 0));
    SendLook(out);
    SendGuild(out);
    toldWeight_ = 0;
    SyncWeight();
    out_ = nullptr;
}

void World::SendSelf(std::vector<Message>& out) const {
    const WorldSpec& w = s_.world;
    testkit::NpcSyncFields me;
    me.id = w.playerNpcId;
    me.templateId = role_.gender ? -2 : -1;
    me.kind = 1;
    me.level = role_.level;
    me.series = role_.series;
    me.life = int(life_);
    me.maxLife = int(w.life);
    me.mana = int(mana_);
    me.maxMana = int(w.mana);
    me.x = playerAt_.x;
    me.y = playerAt_.y;
    me.playerId = w.playerId;
    me.name = role_.name;
    out.push_back(testkit::NpcSync(me));
}

// The player's looks and portrait (the header shows it), with the fight
// mode as it stands.  Sent before the guild: the looks clear the guild id
// and the name tags, which the guild messages then bring.
void World::SendLook(std::vector<Message>& out) const {
    out.push_back(testkit::PlayerLook(s_.world.playerNpcId, role_.portrait, s_.world.fight ? 0x08 : 0));
}

// The player's fight mode: only a player ready to fight may hit the monsters.
void World::SendFightMode(std::vector<Message>& out) const {
    if (s_.world.fight) out.push_back(testkit::NpcStatus(s_.world.playerNpcId, 0, 0x08));
}

bool World::OnThisMap(const NpcSpec& npc) const { return (npc.mapId ? npc.mapId : s_.world.mapId) == mapId_; }

void World::WalkTo(Live& l, Point to) const {
    l.from = PlaceAt(l, now_, nullptr);
    l.walkedAt = now_;
    l.walked = true;
    l.at = to;
}

Point World::PlaceAt(const Live& l, uint64_t nowMs, bool* walking) const {
    if (walking) *walking = false;
    if (!l.walked || nowMs < l.walkedAt) return l.at;
    const int64_t length = Distance(l.from, l.at);
    const uint64_t pace = uint64_t(kWalkPerFrame) * kFramesPerSecond;  // map units a second
    const uint64_t ms = nowMs - l.walkedAt;
    if (ms >= uint64_t(length) * 1000 / pace) return l.at;
    const int64_t gone = int64_t(ms * pace / 1000);
    if (walking) *walking = true;
    return {l.from.x + int32_t((int64_t(l.at.x) - l.from.x) * gone / length),
            l.from.y + int32_t((int64_t(l.at.y) - l.from.y) * gone / length)};
}

// A character as it is now: where it stands, or where it is on its walk and
// where the walk goes.
void World::SendNpc(size_t i, std::vector<Message>& out) const {
    const NpcSpec& npc = s_.npcs[i];
    testkit::NpcSyncFields f;
    f.id = npc.id;
    f.templateId = npc.templateId;
    f.kind = npc.kind;
    f.level = npc.level;
    f.series = npc.series;
    f.life = int(live_[i].life);
    f.maxLife = int(npc.life);
    bool walking = false;
    const Point place = PlaceAt(live_[i], now_, &walking);
    f.x = place.x;
    f.y = place.y;
    f.doing = walking ? kDoWalk : kDoStand;
    f.walkSpeed = int(kWalkPerFrame);
    if (walking) {
        // The target as a 16-bit offset: a farther one is told on the same
        // line as far as the offset reaches.
        int64_t dx = int64_t(live_[i].at.x) - place.x, dy = int64_t(live_[i].at.y) - place.y;
        const int64_t far = std::max(std::abs(dx), std::abs(dy));
        if (far > INT16_MAX) {
            dx = dx * INT16_MAX / far;
            dy = dy * INT16_MAX / far;
        }
        f.dx = int16_t(dx);
        f.dy = int16_t(dy);
    }
    f.playerId = npc.playerId;
    f.name = npc.name;
    f.camp = f.currentCamp = npc.camp;
    out.push_back(testkit::NpcSync(f));
}

// The characters, ground objects, portals and weather of the current map.
void World::SendMapContents(std::vector<Message>& out) {
    size_t shown = 0;
    for (size_t i = 0; i < s_.npcs.size(); ++i) {
        if (!OnThisMap(s_.npcs[i]) || !live_[i].shown) continue;
        SendNpc(i, out);
        ++shown;
    }
    for (const Ground& g : ground_)
        if (g.map == mapId_) out.push_back(GroundMessage(g, false));
    for (size_t i = 0; i < s_.portals.size(); ++i) {
        const PortalSpec& p = s_.portals[i];
        if ((p.map ? p.map : s_.world.mapId) != mapId_ || p.object == 0) continue;
        testkit::ObjAddFields f;
        f.serverId = kPortalObjectIds + uint32_t(i);
        f.templateId = p.object;
        f.x = p.at.x;
        f.y = p.at.y;
        out.push_back(testkit::ObjAdd(f));
    }
    MapSpec m;
    if (s_.FindMap(mapId_, m) && m.weather) out.push_back(testkit::Weather(uint8_t(m.weather)));
    log_("game: map " + Num(mapId_) + " at (" + Num(playerAt_.x) + "," + Num(playerAt_.y) + "), " + Num(shown) +
         " npcs");
}

// ------------------------------------------------------------- moving about

void World::OnMove(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(17);
    const int32_t x = r.i32(), y = r.i32();
    if (!r.ok() || x < 0 || y < 0 || x > kMaxMapCoordinate || y > kMaxMapCoordinate) return;
    const Point from = playerAt_;
    playerAt_ = {x, y};
    const bool run = data[0] == 0x4C;
    log_(std::string("game: player ") + (run ? "runs" : "walks") + " to (" + Num(x) + "," + Num(y) + ")");
    // Each walk decides anew whether the player is heading for a portal.
    portalPending_ = -1;
    if (dead_) return;
    for (size_t i = 0; i < s_.portals.size(); ++i) {
        const PortalSpec& p = s_.portals[i];
        if ((p.map ? p.map : s_.world.mapId) != mapId_ || Distance(p.at, playerAt_) > p.radius) continue;
        // The trip takes as long as the character needs to get there: 10
        // (running) or 5 (walking) map units a frame.
        const int64_t speed = (run ? 10 : 5) * int64_t{kFramesPerSecond};
        portalAt_ = now_ + uint64_t(std::clamp<int64_t>(Distance(from, playerAt_) * 1000 / speed, 300, 8000));
        portalPending_ = int(i);
        log_("game: player heads for the portal to map " + Num(p.to));
        return;
    }
}

void World::OnRequestNpc(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(9);
    const uint32_t id = r.u32();
    if (!r.ok()) return;
    const int i = FindLive(id);
    if (i >= 0 && OnThisMap(s_.npcs[size_t(i)]) && live_[size_t(i)].shown) {
        SendNpc(size_t(i), *out_);
        return;
    }
    log_("game: request for unknown id " + Num(id));
}

int World::FindLive(uint32_t npcId) const {
    for (size_t i = 0; i < s_.npcs.size(); ++i)
        if (s_.npcs[i].id == npcId) return int(i);
    return -1;
}

// The world clock as a game server keeps it: going on from the entry, so a
// map change tells the client the clock it has been counting, not the
// entry's again.
uint32_t World::WorldFrame() const {
    const uint64_t frames = now_ > enteredAt_ ? (now_ - enteredAt_) * kFramesPerSecond / 1000 : 0;
    return uint32_t(std::min<uint64_t>(kEntryFrame + frames, 0x7FFFFFFF));
}

void World::ChangeMap(const PortalSpec& portal) {
    MapSpec m;
    if (!s_.FindMap(portal.to, m)) return;
    mapId_ = m.id;
    playerAt_ = m.at;
    shop_ = 0;
    for (Live& l : live_) l.engaged = false;
    if (trade_.open) EndTrade(false);
    out_->push_back(BuildChangeMap(m.id, m.stage, m.at, WorldFrame()));
    SendSelf(*out_);
    SendFightMode(*out_);
    out_->push_back(testkit::LifeMana(life_, mana_));
    SendMapContents(*out_);
    if (petOut_) out_->push_back(PetMessage());  // the pet comes along, beside the player
    out_->push_back(testkit::SyncEnd());
    log_("game: map changed to " + Num(m.id) + " through the portal");
}

// ------------------------------------------------------------------ fights

// C2S_NPC_SKILL: {header, u32 skill, i32 x, i32 y}; x = -1 aims at the
// character whose id is y.
void World::OnCast(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(9);
    const uint32_t skillId = r.u32();
    const int32_t x = r.i32(), y = r.i32();
    if (!r.ok() || dead_) return;
    const SkillSpec* skill = s_.FindSkill(skillId);
    if (!skill) {
        log_("game: cast of skill " + Num(skillId) + ", which the player does not have");
        return;
    }
    const uint32_t me = s_.world.playerNpcId;
    out_->push_back(testkit::SkillCast(0x61, me, int32_t(skillId), int32_t(skill->level), x, y));
    if (skill->stateMs) {
        testkit::NpcSkillStateFields st;
        st.npcId = me;
        st.skillId = int(skillId);
        st.level = int(skill->level);
        st.time = int32_t(uint64_t{skill->stateMs} * kFramesPerSecond / 1000);
        out_->push_back(testkit::NpcSkillState(st));
        log_("game: skill " + Num(skillId) + " puts its state on the player");
    }
    int target = -1;
    if (x == -1) {
        target = FindLive(uint32_t(y));
    } else {
        int64_t best = kPointTargetRange + 1;
        for (size_t i = 0; i < s_.npcs.size(); ++i) {
            if (!s_.npcs[i].monster || !live_[i].alive || !OnThisMap(s_.npcs[i])) continue;
            const int64_t d = Distance(live_[i].at, {x, y});
            if (d < best) {
                best = d;
                target = int(i);
            }
        }
    }
    if (target < 0 || !s_.npcs[size_t(target)].monster || !OnThisMap(s_.npcs[size_t(target)])) return;
    if (!live_[size_t(target)].alive || skill->damage == 0) return;
    Hit(size_t(target), *skill);
}

// C2S_AURA_SKILL: {header, u32 skill}, 0 when the aura is switched off.  As
// a game server does, the aura's state goes on the player (0x86, without
// end) and comes off (0x86 at level 0) when the aura goes or another takes
// its place.
void World::OnAura(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(9);
    const uint32_t skillId = r.u32();
    if (!r.ok() || skillId == aura_) return;
    testkit::NpcSkillStateFields st;
    st.npcId = s_.world.playerNpcId;
    if (aura_) {
        st.skillId = int(aura_);
        out_->push_back(testkit::NpcSkillState(st));
        log_("game: aura " + Num(aura_) + " taken off the player");
        aura_ = 0;
    }
    if (!skillId) return;
    const SkillSpec* skill = s_.FindSkill(skillId);
    if (!skill) {
        log_("game: aura of skill " + Num(skillId) + ", which the player does not have");
        return;
    }
    st.skillId = int(skillId);
    st.level = int(skill->level);
    st.time = -1;
    st.records = {{kAuraAttribute, int32_t(skill->level) * kAuraDefencePerLevel, 0, 0}};
    out_->push_back(testkit::NpcSkillState(st));
    aura_ = skillId;
    log_("game: aura " + Num(skillId) + " puts its state on the player");
}

void World::Hit(size_t i, const SkillSpec& skill) {
    const NpcSpec& npc = s_.npcs[i];
    Live& l = live_[i];
    l.life = l.life > skill.damage ? l.life - skill.damage : 0;
    out_->push_back(testkit::NpcFlyText(npc.id, kFlyDamage, int32_t(skill.damage)));
    log_("game: monster " + Num(npc.id) + " loses " + Num(skill.damage) + " life, " + Num(l.life) + " left");
    if (l.life == 0) {
        Kill(i);
        return;
    }
    SendNpc(i, *out_);
    if (!l.engaged) {
        l.engaged = true;
        l.attackAt = now_ + npc.attackMs / 2;
        Chase(i);
    }
}

// A fighting monster walks up to the player when it is out of reach.
bool World::Chase(size_t i) {
    Live& l = live_[i];
    if (Distance(l.at, playerAt_) <= kReach) return false;
    WalkTo(l, {playerAt_.x + int32_t(kReach / 2), playerAt_.y});
    out_->push_back(testkit::NpcWalk(s_.npcs[i].id, l.at.x, l.at.y));
    log_("game: monster " + Num(s_.npcs[i].id) + " runs at the player");
    return true;
}

void World::Kill(size_t i) {
    const NpcSpec& npc = s_.npcs[i];
    Live& l = live_[i];
    l.alive = false;
    l.engaged = false;
    l.removeAt = now_ + kCorpseMs;
    l.respawnAt = now_ + npc.respawnMs;
    out_->push_back(testkit::NpcDeath(npc.id));
    log_("game: monster " + Num(npc.id) + " dies");
    if (std::find(killed_.begin(), killed_.end(), npc.id) == killed_.end()) killed_.push_back(npc.id);
    if (npc.exp) {
        experience_ += npc.exp;
        out_->push_back(testkit::Experience(experience_, npc.exp));
    }
    if (s_.FindItem(npc.dropItem)) PutGround(Ground{nextObject_++, mapId_, npc.dropItem, 0, {l.at.x + 32, l.at.y}});
    if (npc.dropMoney) PutGround(Ground{nextObject_++, mapId_, 0, npc.dropMoney, {l.at.x - 32, l.at.y}});
}

// An item (named as its kind) or money lying on the ground; `drop` plays
// the falling animation.
Message World::GroundMessage(const Ground& g, bool drop) const {
    testkit::ObjAddFields f;
    f.serverId = g.id;
    f.x = g.at.x;
    f.y = g.at.y;
    f.flags = drop ? 3 : 1;
    if (const ItemKindSpec* k = s_.FindItem(g.kind)) {
        f.templateId = s_.world.itemObject;
        f.name = k->name;
    } else {
        f.templateId = s_.world.moneyObject;
        f.amount = int32_t(g.money);
    }
    return testkit::ObjAdd(f);
}

void World::PutGround(const Ground& g) {
    ground_.push_back(g);
    out_->push_back(GroundMessage(g, g.money == 0));
    log_("game: " + (g.money ? Num(g.money) + " money" : "item " + Num(g.kind)) + " lies on the ground as object " +
         Num(g.id));
}

void World::MonsterAttacks(size_t i) {
    const NpcSpec& npc = s_.npcs[i];
    const uint32_t me = s_.world.playerNpcId;
    if (npc.skill) out_->push_back(testkit::SkillCast(0x61, npc.id, int32_t(npc.skill), 1, -1, int32_t(me)));
    life_ = life_ > npc.hit ? life_ - npc.hit : 0;
    out_->push_back(testkit::NpcFlyText(me, kFlyDamage, int32_t(npc.hit)));
    out_->push_back(testkit::LifeMana(life_, mana_));
    log_("game: monster " + Num(npc.id) + " hits the player for " + Num(npc.hit) + ", " + Num(life_) + " life left");
    if (life_ > 0 && npc.sealMs) {
        // Each attack puts the seal on anew: its time starts again.
        testkit::NpcSkillStateFields st;
        st.npcId = me;
        st.skillId = int(npc.skill);
        st.level = 1;
        st.time = int32_t(uint64_t{npc.sealMs} * kFramesPerSecond / 1000);
        st.records = {{kLockedStateAttribute, 0, 0, 1}};
        out_->push_back(testkit::NpcSkillState(st));
        log_("game: monster " + Num(npc.id) + " seals the player's items for " + Num(npc.sealMs) + " ms");
    }
    if (life_ > 0) return;
    dead_ = true;
    for (Live& l : live_) l.engaged = false;
    out_->push_back(testkit::NpcDeath(me));
    log_("game: the player dies");
}

// C2S_REVIVE: the player comes back with full life where it fell.
void World::OnRevive(const uint8_t*, size_t) {
    if (!dead_) return;
    dead_ = false;
    life_ = s_.world.life;
    out_->push_back(testkit::NpcRevive(s_.world.playerNpcId, 2));
    out_->push_back(testkit::LifeMana(life_, mana_));
    log_("game: the player revives");
}

bool World::MonsterAlive(uint32_t npcId) const {
    const int i = FindLive(npcId);
    return i >= 0 && live_[size_t(i)].alive;
}

uint32_t World::MonsterLife(uint32_t npcId) const {
    const int i = FindLive(npcId);
    return i >= 0 ? live_[size_t(i)].life : 0;
}

// ------------------------------------------------------------------- time

void World::Tick(uint64_t nowMs, std::vector<Message>& out) {
    out_ = &out;
    now_ = nowMs;
    for (size_t i = 0; i < s_.npcs.size(); ++i) {
        const NpcSpec& npc = s_.npcs[i];
        Live& l = live_[i];
        const bool here = OnThisMap(npc);
        if (!l.alive) {
            if (l.shown && nowMs >= l.removeAt) {
                l.shown = false;
                if (here) out.push_back(testkit::NpcRemove(npc.id));
            }
            if (nowMs >= l.respawnAt) {
                l = Live{npc.at, 0, nowMs + npc.intervalMs, npc.life};
                if (here) SendNpc(i, out);
                log_("game: monster " + Num(npc.id) + " comes back");
            }
            continue;
        }
        if (l.engaged && here && !dead_ && nowMs >= l.attackAt) {
            if (Distance(l.at, playerAt_) > kGiveUp) {
                l.engaged = false;  // the player got away: back to its round
                log_("game: monster " + Num(npc.id) + " gives up the fight");
            } else if (Chase(i)) {
                l.attackAt = nowMs + kChaseMs;
            } else {
                l.attackAt = nowMs + npc.attackMs;
                MonsterAttacks(i);
            }
        }
        if (npc.path.empty() || l.engaged || nowMs < l.due) continue;
        l.due = nowMs + npc.intervalMs;
        l.next = (l.next + 1) % npc.path.size();
        WalkTo(l, npc.path[l.next]);
        if (!here) continue;
        out.push_back(testkit::NpcWalk(npc.id, l.at.x, l.at.y));
        log_("game: npc " + Num(npc.id) + " walks to (" + Num(l.at.x) + "," + Num(l.at.y) + ")");
    }
    if (portalPending_ >= 0 && nowMs >= portalAt_) {
        const PortalSpec portal = s_.portals[size_t(portalPending_)];
        portalPending_ = -1;
        ChangeMap(portal);
    }
    if (nowMs - lastRefresh_ >= kRefreshMs) {
        lastRefresh_ = nowMs;
        out.push_back(testkit::LifeMana(life_, mana_));
        for (size_t i = 0; i < s_.npcs.size(); ++i)
            if (OnThisMap(s_.npcs[i]) && live_[i].alive) SendNpc(i, out);
        // The called-out pet is in view as well: this places it again where
        // a sync found the map not yet loaded (after a map change).
        if (petOut_) out.push_back(PetMessage());
    }
    SyncWeight();
    out_ = nullptr;
}

}  // namespace ts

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
// A chasing monster gives up when the player is this far from it, or it
// this far from where it lives, and walks back.
constexpr int64_t kGiveUp = 1000;
// A chasing monster walks at the pace the client draws it, in steps of
// this long, each aimed anew at where the player is.
constexpr uint64_t kChaseMs = 500;
constexpr int64_t kRegionWidth = 512, kRegionHeight = 1024;
// The temporary task values that tell the client how many times the player
// may still stand up where he fell, and the fee of the way back with all
// his life (the player's script refuses that way without the fee in the
// purse, so that it asks only what the world takes).
constexpr uint32_t kLocalRevivesTask = 1, kReviveFeeTask = 2;
// The doings of the revive request's choices.
constexpr uint32_t kReviveAtStart = 0, kReviveForFee = 1, kReviveWhereFallen = 2;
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

// The regions of a view centred on the region of `p`: its own and the
// eight around it that lie on the map's side of 0.
std::vector<uint32_t> ViewAround(Point p) {
    std::vector<uint32_t> regions;
    const int64_t col = p.x / kRegionWidth, row = p.y / kRegionHeight;
    for (int64_t r = row - 1; r <= row + 1; ++r)
        for (int64_t c = col - 1; c <= col + 1; ++c)
            if (r >= 0 && c >= 0 && r <= 0xFFFF && c <= 0xFFFF) regions.push_back(uint32_t(r << 16 | c));
    return regions;
}

bool InRegions(const std::vector<uint32_t>& regions, Point p) {
    return std::find(regions.begin(), regions.end(), RegionIdOf(p)) != regions.end();
}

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
    PlaceThePlayer(w.at);
    localRevives_ = w.localRevives;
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
    out.push_back(BuildChangeMap(mapId_, w.stage ? w.stage : mapId_, playerAt_, kEntryFrame));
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
    if (w.localRevives) SendRevivesLeft();
    if (w.reviveFee) out.push_back(testkit::TaskValue(kReviveFeeTask, int32_t(w.reviveFee), 1));  // at most 2e9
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
    view_ = ViewAround(PlayerNow(now_));
    size_t shown = 0;
    for (size_t i = 0; i < s_.npcs.size(); ++i) {
        if (!OnThisMap(s_.npcs[i]) || !live_[i].shown) continue;
        SendNpc(i, out);
        ++shown;
    }
    for (const Ground& g : ground_)
        if (g.map == mapId_) out.push_back(GroundMessage(g, false));
    for (size_t i = 0; i < s_.portals.size(); ++i)
        if (PortalShownHere(s_.portals[i])) out.push_back(PortalMessage(i));
    MapSpec m;
    if (s_.FindMap(mapId_, m) && m.weather) out.push_back(testkit::Weather(uint8_t(m.weather)));
    log_("game: map " + Num(mapId_) + " at (" + Num(playerAt_.x) + "," + Num(playerAt_.y) + "), " + Num(shown) +
         " npcs");
}

// A portal of the current map that has an object to draw.
bool World::PortalShownHere(const PortalSpec& p) const {
    return (p.map ? p.map : s_.world.mapId) == mapId_ && p.object != 0;
}

Message World::PortalMessage(size_t i) const {
    const PortalSpec& p = s_.portals[i];
    testkit::ObjAddFields f;
    f.serverId = kPortalObjectIds + uint32_t(i);
    f.templateId = p.object;
    f.x = p.at.x;
    f.y = p.at.y;
    return testkit::ObjAdd(f);
}

// What lies in these regions of the current map: the ground objects and
// portals, and (`characters`) the characters there now.
void World::SendRegionContents(const std::vector<uint32_t>& regions, bool characters, std::vector<Message>& out) {
    size_t told = 0;
    if (characters)
        for (size_t i = 0; i < s_.npcs.size(); ++i) {
            if (!OnThisMap(s_.npcs[i]) || !live_[i].shown || !InRegions(regions, PlaceAt(live_[i], now_, nullptr))) continue;
            SendNpc(i, out);
            ++told;
        }
    for (const Ground& g : ground_) {
        if (g.map != mapId_ || !InRegions(regions, g.at)) continue;
        out.push_back(GroundMessage(g, false));
        ++told;
    }
    for (size_t i = 0; i < s_.portals.size(); ++i) {
        if (!PortalShownHere(s_.portals[i]) || !InRegions(regions, s_.portals[i].at)) continue;
        out.push_back(PortalMessage(i));
        ++told;
    }
    if (characters) log_("game: " + Num(regions.size()) + " regions come into view, " + Num(told) + " things told");
}

// The view follows the player: when he crosses into another region, what
// lies in the regions new to the view is told.
void World::FollowTheView() {
    std::vector<uint32_t> now = ViewAround(PlayerNow(now_));
    if (now == view_) return;
    std::vector<uint32_t> fresh;
    for (uint32_t r : now)
        if (std::find(view_.begin(), view_.end(), r) == view_.end()) fresh.push_back(r);
    view_ = std::move(now);
    if (!fresh.empty()) SendRegionContents(fresh, true, *out_);
}

// ------------------------------------------------------------- moving about

Point World::PlayerNow(uint64_t nowMs) const {
    if (nowMs <= playerMovedAt_ || playerSpeed_ <= 0) return nowMs <= playerMovedAt_ ? playerFrom_ : playerAt_;
    const int64_t length = Distance(playerFrom_, playerAt_);
    const int64_t gone = int64_t((nowMs - playerMovedAt_) * uint64_t(playerSpeed_) * kFramesPerSecond / 1000);
    if (length == 0 || gone >= length) return playerAt_;
    return {playerFrom_.x + int32_t((int64_t(playerAt_.x) - playerFrom_.x) * gone / length),
            playerFrom_.y + int32_t((int64_t(playerAt_.y) - playerFrom_.y) * gone / length)};
}

void World::PlaceThePlayer(Point at) {
    playerAt_ = playerFrom_ = at;
    playerMovedAt_ = now_;
    playerSpeed_ = 0;
}

void World::OnMove(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(17);
    const int32_t x = r.i32(), y = r.i32();
    if (!r.ok() || x < 0 || y < 0 || x > kMaxMapCoordinate || y > kMaxMapCoordinate) return;
    const bool run = data[0] == 0x4C;
    if (dead_) {
        log_("game: the dead player's walk is refused");
        return;
    }
    // The walk starts where the player is on his way now, at the pace the
    // client moves him: 10 (running) or 5 (walking) map units a frame.
    const Point from = PlayerNow(now_);
    playerFrom_ = from;
    playerMovedAt_ = now_;
    playerSpeed_ = run ? 10 : 5;
    playerAt_ = {x, y};
    log_(std::string("game: player ") + (run ? "runs" : "walks") + " to (" + Num(x) + "," + Num(y) + ")");
    // Each walk decides anew whether the player is heading for a portal.
    portalPending_ = -1;
    for (size_t i = 0; i < s_.portals.size(); ++i) {
        const PortalSpec& p = s_.portals[i];
        if ((p.map ? p.map : s_.world.mapId) != mapId_ || Distance(p.at, playerAt_) > p.radius) continue;
        // The trip takes as long as the character needs to get there: 10
        // (running) or 5 (walking) map units a frame.
        const int64_t speed = playerSpeed_ * int64_t{kFramesPerSecond};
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
    EnterMap(m);
    log_("game: map changed to " + Num(m.id) + " through the portal");
}

// The player enters a map (or the same map elsewhere) where it puts him.
void World::EnterMap(const MapSpec& m) {
    mapId_ = m.id;
    PlaceThePlayer(m.at);
    portalPending_ = -1;
    shop_ = 0;
    for (Live& l : live_) l.engaged = false;
    if (trade_.open) EndTrade(false);
    out_->push_back(BuildChangeMap(m.id, m.stage ? m.stage : m.id, m.at, WorldFrame()));
    SendSelf(*out_);
    SendFightMode(*out_);
    out_->push_back(testkit::LifeMana(life_, mana_));
    SendMapContents(*out_);
    if (petOut_) out_->push_back(PetMessage());  // the pet comes along, beside the player
    out_->push_back(testkit::SyncEnd());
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
            const int64_t d = Distance(PlaceAt(live_[i], now_, nullptr), {x, y});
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

// A fighting monster out of reach of where the player is now walks a step
// towards him (as far as it walks in a chase step, up to half its reach
// from him); false when he is within its reach.
bool World::Chase(size_t i) {
    Live& l = live_[i];
    const Point me = PlayerNow(now_);
    const Point at = PlaceAt(l, now_, nullptr);
    const int64_t d = Distance(at, me);
    if (d <= kReach) return false;
    const int64_t step = std::min<int64_t>(kWalkPerFrame * kFramesPerSecond * int64_t(kChaseMs) / 1000, d - kReach / 2);
    const Point to{at.x + int32_t((int64_t(me.x) - at.x) * step / d), at.y + int32_t((int64_t(me.y) - at.y) * step / d)};
    WalkTo(l, to);
    out_->push_back(testkit::NpcWalk(s_.npcs[i].id, to.x, to.y));
    log_("game: monster " + Num(s_.npcs[i].id) + " goes for the player, to (" + Num(to.x) + "," + Num(to.y) + ")");
    return true;
}

// The fight is over for the monster: it walks back to its round (or to
// where it lives) and goes on from there.
void World::GiveUp(size_t i) {
    const NpcSpec& npc = s_.npcs[i];
    Live& l = live_[i];
    l.engaged = false;
    const Point home = npc.path.empty() ? npc.at : npc.path[l.next];
    const int64_t back = Distance(PlaceAt(l, now_, nullptr), home);
    WalkTo(l, home);
    l.due = now_ + uint64_t(back) * 1000 / uint64_t(kWalkPerFrame * kFramesPerSecond) + npc.intervalMs;
    if (OnThisMap(npc)) out_->push_back(testkit::NpcWalk(npc.id, home.x, home.y));
    log_("game: monster " + Num(npc.id) + " gives up the fight and walks back to (" + Num(home.x) + "," + Num(home.y) + ")");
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
         Num(g.id) + " at (" + Num(g.at.x) + "," + Num(g.at.y) + ")");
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
    // He stops where he fell.
    PlaceThePlayer(PlayerNow(now_));
    portalPending_ = -1;
    out_->push_back(testkit::NpcDeath(me));
    log_("game: the player dies at (" + Num(playerAt_.x) + "," + Num(playerAt_.y) + ")");
    for (size_t k = 0; k < live_.size(); ++k)
        if (live_[k].engaged) GiveUp(k);
}

void World::SendRevivesLeft() {
    out_->push_back(testkit::TaskValue(kLocalRevivesTask, int32_t(std::min<uint32_t>(localRevives_, INT32_MAX)), 1));
}

// C2S_REVIVE: {header, u32 choice}.  0: back at the start of the world's
// first map with half his life; 1: the same with full life, for the fee; 2:
// where he fell with half his life, while he has such revives left.  A fee
// he cannot pay or a revive where he fell that he has no more of brings him
// back to the start as 0 does, so that the dead player is never left lying.
void World::OnRevive(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(9);
    uint32_t choice = r.u32();
    if (!r.ok() || !dead_) return;
    const WorldSpec& w = s_.world;
    if (choice > kReviveWhereFallen) {
        log_("game: revive choice " + Num(choice) + " refused");
        return;
    }
    if (choice == kReviveForFee && money_ < w.reviveFee) {
        log_("game: the player cannot pay the revive fee of " + Num(w.reviveFee) + ", back to the start");
        choice = kReviveAtStart;
    }
    if (choice == kReviveWhereFallen && localRevives_ == 0) {
        log_("game: no revive where he fell is left, back to the start");
        choice = kReviveAtStart;
    }
    dead_ = false;
    life_ = choice == kReviveForFee ? w.life : std::max<uint32_t>(w.life / 2, 1);
    out_->push_back(testkit::NpcRevive(w.playerNpcId, 2));
    if (choice == kReviveWhereFallen) {
        --localRevives_;
        SendRevivesLeft();
        out_->push_back(testkit::LifeMana(life_, mana_));
        log_("game: the player revives where he fell, at (" + Num(playerAt_.x) + "," + Num(playerAt_.y) + "), with " +
             Num(life_) + " life; " + Num(localRevives_) + " such revives left");
        return;
    }
    if (choice == kReviveForFee) {
        money_ -= w.reviveFee;
        SendMoney();
    }
    MapSpec start;
    s_.FindMap(w.mapId, start);
    EnterMap(start);
    log_("game: the player revives at the start of map " + Num(start.id) + ", at (" + Num(start.at.x) + "," +
         Num(start.at.y) + "), with " + Num(life_) + " life" +
         (choice == kReviveForFee ? ", for " + Num(w.reviveFee) + " money" : ""));
}

bool World::MonsterAlive(uint32_t npcId) const {
    const int i = FindLive(npcId);
    return i >= 0 && live_[size_t(i)].alive;
}

Point World::MonsterAt(uint32_t npcId, uint64_t nowMs) const {
    const int i = FindLive(npcId);
    return i >= 0 ? PlaceAt(live_[size_t(i)], nowMs, nullptr) : Point{};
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
            const Point at = PlaceAt(l, nowMs, nullptr);
            if (Distance(at, PlayerNow(nowMs)) > kGiveUp || Distance(at, npc.at) > kGiveUp) {
                GiveUp(i);  // the player got away, or it went too far from home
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
    FollowTheView();
    if (nowMs - lastRefresh_ >= kRefreshMs) {
        lastRefresh_ = nowMs;
        out.push_back(testkit::LifeMana(life_, mana_));
        for (size_t i = 0; i < s_.npcs.size(); ++i)
            if (OnThisMap(s_.npcs[i]) && live_[i].alive) SendNpc(i, out);
        // The objects in view as well, for a client whose view moved on a
        // little later than the server reckoned (it keeps those it knows).
        SendRegionContents(view_, false, out);
        // The called-out pet is in view as well: this places it again where
        // a sync found the map not yet loaded (after a map change).
        if (petOut_) out.push_back(PetMessage());
    }
    SyncWeight();
    out_ = nullptr;
}

}  // namespace ts

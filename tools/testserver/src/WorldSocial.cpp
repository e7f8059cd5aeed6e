// The people of the living world: talking to NPCs, the team invitation's
// answer, the trade with another player, the guild's data and member lists,
// and the pet.
#include <algorithm>
#include <cstdio>

#include "GameMessages.h"
#include "SocialMessages.h"
#include "World.h"
#include "WorldMessages.h"
#include "platform/ByteReader.h"

namespace ts {

namespace {

// The value the client mixes into its trade confirmation; the server
// computes the same check from what it offered.
constexpr uint32_t kTradeCheckAddend = 0x5A3C96E1u;
constexpr uint8_t kWagerKind = 2;
// The wager's hands: 0 scissors, 1 rock, 2 paper (each beats the one
// before it, scissors beat paper); the other side plays rock, paper and
// scissors in turn.
constexpr uint8_t kHands = 3;
constexpr uint8_t kHisHands[kHands] = {1, 2, 0};
constexpr uint8_t kDraw = 0, kWon = 1, kLost = 2;
// The menu states shown over a character: none, and trading (under which
// the client's character is held and its trade requests are sent).
constexpr uint8_t kMenuNone = 0, kMenuTrading = 4;
constexpr int32_t kTeamId = 77;
constexpr uint32_t kTerritoryId = 1;
constexpr size_t kMaxChannels = 64;
constexpr int32_t kPetHealth = 360000;  // full health: not hungry, and enough to be called out
constexpr int kPetCamp = 6;            // a pet's camp
constexpr int kPetBeside = 60;         // the pet stands this far east of its owner

std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace

// C2S_NPC_INTERACT: {header, u32 NPC id}; the reactions do the talking.
void World::OnTalk(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(9);
    const uint32_t id = r.u32();
    if (!r.ok()) return;
    talkedTo_ = id;
    log_("game: player talks to npc " + Num(id));
}

// C2S_TEAM: {id, u16 length, u8 sub-command, ...}: 2 founds a team {u16
// name length, u8 pick mode, u8 experience mode, name}; 9 leaves it; 13
// invites a player {u32 player id}, who accepts; 15 answers an invitation
// {u8 answer, u32 inviter}.
void World::OnTeam(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(3);
    const uint8_t sub = r.u8();
    if (sub == 9) {
        if (teamId_ == 0) return;
        teamId_ = 0;
        out_->push_back(testkit::TeamFull(0, 0, 0, 0, {}));
        log_("game: player leaves the team");
        return;
    }
    if (sub == 2) {
        r.u16();
        const uint8_t pick = r.u8(), exp = r.u8();
        if (!r.ok() || teamId_ != 0) return;
        teamId_ = kTeamId;
        out_->push_back(testkit::TeamFounded(teamId_, pick, exp));
        log_("game: player founds a team");
        return;
    }
    const uint8_t answer = sub == 15 ? r.u8() : 1;
    const uint32_t who = r.u32();
    if (!r.ok() || (sub != 13 && sub != 15)) return;
    const auto npc = std::find_if(s_.npcs.begin(), s_.npcs.end(), [&](const NpcSpec& n) {
        return n.kind == 1 && OnThisMap(n) && (n.playerId ? n.playerId : n.id) == who;
    });
    if (npc == s_.npcs.end()) return;
    const testkit::TeamMember other{who, npc->level, 0, npc->name};
    if (sub == 13) {
        if (teamId_ == 0) return;
        out_->push_back(testkit::TeamMemberJoined(other));
        log_("game: " + Num(who) + " joins the player's team");
        return;
    }
    if (!answer) {
        log_("game: player refuses the team of " + Num(who));
        return;
    }
    teamId_ = kTeamId;
    const testkit::TeamMember me{s_.world.playerId, role_.level, role_.faction, role_.name};
    out_->push_back(testkit::TeamFull(0, teamId_, 0, 0, {other, me}));
    log_("game: player joins the team of " + Num(who));
}

// ------------------------------------------------------------------ trade

uint32_t World::TradeCheck() const {
    uint32_t v = trade_.other.serverId;
    v ^= (kTradeCheckAddend + trade_.otherMoney) ^ trade_.code;
    v ^= ((trade_.npc & 0xFFFFu) << 16) | (s_.world.playerNpcId & 0xFFFFu);
    return v;
}

// A trade (or, invited to one, a wager) opens with the other side's offer
// (his stake) locked.
void World::OpenTrade(uint32_t npc, uint32_t money, uint32_t item) {
    if (trade_.open) return;
    trade_ = Trade{};
    trade_.open = true;
    trade_.kind = inviteKind_ == kWagerKind ? kWagerKind : 1;
    trade_.npc = npc;
    trade_.stakeMoney = money;
    trade_.stakeItem = item && s_.FindItem(item) ? item : 0;
    out_->push_back(testkit::TradeNpc(4, npc, trade_.kind));
    // Both sides are trading until the exchange ends.
    out_->push_back(testkit::NpcTradeState(s_.world.playerNpcId, kMenuTrading, ""));
    out_->push_back(testkit::NpcTradeState(npc, kMenuTrading, ""));
    OfferStake();
    log_("game: npc " + Num(npc) + (trade_.kind == kWagerKind ? " wagers " : " trades ") + Num(money) + " money" +
         (trade_.stakeItem ? " and an item" : ""));
}

// The other side's money and item, locked with a code of their own (each
// game of a wager a new one).
void World::OfferStake() {
    trade_.code = 0xBEEF00u + (trade_.npc & 0xFFu) + (trade_.round << 12);
    trade_.otherMoney = trade_.stakeMoney;
    trade_.other = Held{};
    std::vector<testkit::TradeEntry> offer;
    if (trade_.stakeItem) {
        trade_.other = Held{nextItem_++, trade_.stakeItem, 8, 0, 0, 1};
        offer.push_back({testkit::ItemRecord(ItemFields(trade_.other)), 0, 0});
    }
    out_->push_back(testkit::TradeMoney(trade_.otherMoney, 0));
    out_->push_back(testkit::TradeLocked(trade_.code, offer));
}

// The player's offered items leave his bag and his offered money his purse.
void World::GiveOwnStake() {
    for (uint32_t id : trade_.offered) {
        auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.serverId == id; });
        if (it == held_.end()) continue;
        held_.erase(it);
        out_->push_back(testkit::ItemRemove(id));
    }
    money_ -= std::min(money_, trade_.ownMoney);
}

// The other side's money and item come to the player (the item where his bag
// has room).
void World::TakeTheirStake() {
    AddMoney(trade_.otherMoney);
    uint8_t x = 0, y = 0;
    if (trade_.other.serverId && FreeArea(1, trade_.other.kind, x, y)) {
        held_.push_back(Held{trade_.other.serverId, trade_.other.kind, 1, x, y, 1});
        out_->push_back(ItemMessage(held_.back()));
    }
}

// A game of the wager: the player's hand against the other side's.  The
// result goes out with the other side's hand; the winner takes both stakes
// (the player's own go from his bag and purse when he loses), a draw leaves
// them where they are.  The wager stays open: the other side stakes again.
void World::PlayWager(uint32_t hand) {
    const uint8_t his = kHisHands[trade_.round % kHands];
    ++trade_.round;
    const uint8_t result = hand == his ? kDraw : (hand + kHands - his) % kHands == 1 ? kWon : kLost;
    out_->push_back(testkit::TradeEnd(9, his, result));
    if (result == kWon)
        TakeTheirStake();
    else if (result == kLost)
        GiveOwnStake();
    if (result != kDraw) {
        SendMoney();
        trade_.offered.clear();
        trade_.ownMoney = 0;
    }
    trade_.ownLocked = false;
    static const char* const kResults[] = {"a draw", "won", "lost"};
    log_("game: wager game " + Num(trade_.round) + ": the player's hand " + Num(hand) + " against " + Num(his) + ", " +
         kResults[result]);
    OfferStake();
}

void World::EndTrade(bool completed) {
    out_->push_back(testkit::TradeEnd(10, trade_.kind, completed ? 1 : 0));
    out_->push_back(testkit::NpcTradeState(s_.world.playerNpcId, kMenuNone, ""));
    out_->push_back(testkit::NpcTradeState(trade_.npc, kMenuNone, ""));
    if (completed) {
        GiveOwnStake();
        TakeTheirStake();
        SendMoney();
    }
    log_(std::string(trade_.kind == kWagerKind ? "game: wager" : "game: trade") + (completed ? " completed" : " cancelled"));
    trade_ = Trade{};
}

// C2S_TRADE: {id, u16 length, u8 sub-command, ...}: 4 put an item {u32
// item, u32 room, u32 x, u32 y}, 5 money {u32}, 6 lock, 7 confirm {u32 hand,
// u32 check}, 8 cancel.
void World::OnTrade(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(3);
    const uint8_t sub = r.u8();
    const uint32_t a = r.u32(), b = r.u32(), x = r.u32(), y = r.u32();
    const bool full = r.ok();
    // An invitation (2) is answered by the scenario's reactions.
    if (!trade_.open) return;
    if (sub == 4 && full) {
        Held* h = FindHeld(a);
        if (!h || h->room != 1 || std::count(trade_.offered.begin(), trade_.offered.end(), a)) return;
        trade_.offered.push_back(a);
        out_->push_back(testkit::TradeItem(testkit::ItemRecord(ItemFields(*h)), uint8_t(x), uint8_t(y), 1));
    } else if (sub == 5 && size >= 8) {
        trade_.ownMoney = std::min(a, money_);
        out_->push_back(testkit::TradeMoney(trade_.ownMoney, 1));
    } else if (sub == 6) {
        // The lock names the money offered: {u32 money, u32, u8 count, entries}.
        if (size >= 8) trade_.ownMoney = std::min(a, money_);
        trade_.ownLocked = true;
        out_->push_back(testkit::TradeLocked(0, {}));
        log_("game: player locks the offer");
    } else if (sub == 7 && size >= 12) {
        const bool match = trade_.ownLocked && b == TradeCheck();
        char check[64];
        std::snprintf(check, sizeof check, "0x%08X, expected 0x%08X", b, TradeCheck());
        log_(std::string("game: trade confirmation check ") + check);
        if (!match) log_("game: trade confirmation with a wrong check, cancelled");
        // A wager's confirmation carries the player's hand (0 to 2).
        if (match && trade_.kind == kWagerKind && a < kHands) PlayWager(a);
        else EndTrade(match && trade_.kind != kWagerKind);
    } else if (sub == 8) {
        EndTrade(false);
    }
}

// ------------------------------------------------------------------ guild

void World::SendGuild(std::vector<Message>& out) const {
    const GuildSpec& g = s_.guild;
    if (g.name.empty()) return;
    out.push_back(testkit::GuildMembership(1, 0, g.rank, g.camp, g.name, g.lord));
    // The player's character carries the guild's name as its tag.
    out.push_back(testkit::GuildCharacter(s_.world.playerNpcId, kTerritoryId, g.rank, g.name));
}

// C2S_EXT_GUILD: {id, u16 length, u8 sub-command, ...}: 2 asks for a
// player's guild {u32 player id}; 7, 8 and 9 ask for the members of kind 3,
// 2 and 1 {u32 player id, u8 value}.
void World::OnGuild(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(3);
    const uint8_t sub = r.u8();
    const uint32_t player = r.u32();
    const GuildSpec& g = s_.guild;
    if (!r.ok() || g.name.empty() || player != s_.world.playerId) return;
    if (sub == 2) {
        testkit::GuildDataFields f;
        f.playerId = player;
        f.name = g.name;
        f.text = g.text;
        f.notice = g.notice;
        // The members of each kind (3, 2, 1) beside the lord, which also
        // let the client ask for their lists, and the most the guild takes.
        for (int kind = 3; kind >= 1; --kind) {
            const auto n = std::count_if(g.members.begin(), g.members.end(),
                                         [&](const GuildMemberSpec& m) { return m.kind == kind; });
            f.permissions[3 - kind] = uint8_t(std::min<ptrdiff_t>(n, 255));
        }
        f.last = g.size;
        testkit::GuildMember lord;
        lord.name = g.lord;
        lord.v16 = g.lordLevel;
        lord.last = 1;
        out_->push_back(testkit::GuildData(f, lord));
        log_("game: guild data sent");
        return;
    }
    if (sub < 7 || sub > 9) return;
    const uint8_t value = r.u8();
    if (!r.ok()) return;
    const uint8_t kind = uint8_t(10 - sub);
    std::vector<testkit::GuildMember> members;
    for (const GuildMemberSpec& m : g.members) {
        if (m.kind != kind || members.size() >= 7) continue;
        // A member record: level, faction, ..., on line.
        testkit::GuildMember out;
        out.v16 = m.level;
        out.v8 = uint8_t(m.name == role_.name ? role_.faction : 0);
        out.last = 1;
        out.name = m.name;
        members.push_back(out);
    }
    out_->push_back(testkit::GuildMemberList(uint8_t(12 - kind), value, g.name, members));
    log_("game: " + Num(members.size()) + " guild members of kind " + Num(kind) + " sent");
}

// ------------------------------------------------------------------ pet

// C2S_PARTNER: {id, u16 length, u8 sub-command, value}: 22 asks for the
// partners, 24 calls the current one out (1) or back (0).  The client makes
// the pet's character itself, with the id the partner sync gives it; that
// character's full sync names the pet (the only message that carries its
// name), and once the pet is out places it beside its owner.
Message World::PetMessage() const {
    const PetSpec& pet = s_.pet;
    testkit::NpcSyncFields f;
    f.id = pet.npcId;
    f.templateId = pet.templateId;
    f.kind = 2;
    f.level = pet.level;
    f.series = role_.series;
    f.life = f.maxLife = 100;
    f.camp = f.currentCamp = kPetCamp;
    f.x = playerAt_.x + kPetBeside;
    f.y = playerAt_.y;
    f.playerId = s_.world.playerNpcId;  // a partner names its owner's character
    f.name = pet.name;
    return testkit::NpcSync(f);
}

void World::OnPartner(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(3);
    const uint8_t sub = r.u8();
    const uint8_t value = r.u8();
    const PetSpec& pet = s_.pet;
    if (!r.ok() || pet.npcId == 0) return;
    if (sub == 22) {
        testkit::PartnerSyncFields f;
        f.npcId = pet.npcId;
        f.setting = pet.setting;
        f.level = pet.level;
        f.health = f.spirit = kPetHealth;
        f.kind = pet.kind;
        f.slot = 1;
        out_->push_back(testkit::PartnerSync(f));
        out_->push_back(testkit::PartnerByte(0, {1}));
        out_->push_back(PetMessage());
        log_("game: the pet is in slot 1");
    } else if (sub == 24) {
        petOut_ = value != 0;
        out_->push_back(testkit::PartnerByte(1, {uint8_t(petOut_ ? 1 : 0), 1}));
        if (petOut_) out_->push_back(PetMessage());
        log_(petOut_ ? "game: the pet comes out" : "game: the pet goes back");
    }
}

// ------------------------------------------------------------------ chat

// C2S_EXT_CHANNEL: {id, u16 length, 5, 33, channel name (32)} subscribes to
// a channel, which gets its id; {5, 36, u32 id, u32 open} opens or closes one.
void World::OnChannel(const uint8_t* data, size_t size) {
    if (data[3] != 5 || data[4] != 33 || size < 37) return;
    const std::string name = plat::ByteReader(data + 5, 32).fixedString(32);
    auto it = std::find(channels_.begin(), channels_.end(), name);
    if (it == channels_.end()) {
        if (channels_.size() >= kMaxChannels) return;
        it = channels_.insert(channels_.end(), name);
    }
    const uint32_t id = uint32_t(it - channels_.begin()) + 1;
    out_->push_back(testkit::ChannelId(name, id, 0));
    log_("game: channel \"" + Printable(name) + "\" is " + Num(id));
}

// C2S_EXT_CHAT: 34 a line on a channel {u16, u32, u8, u32 channel, u8 cost,
// u16 length, text}; 33 a private line {u16, u32, receiver (32), u16 length,
// text}.  The line is echoed; the reactions may answer it.
void World::OnChannelChat(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(3);
    const uint8_t kind = r.u8();
    r.skip(6);
    chatFrom_ = -3;  // a line that goes nowhere is not answered
    if (kind == 34) {
        r.skip(1);
        const int32_t channel = r.i32();
        r.skip(1);
        const uint16_t length = r.u16();
        const uint8_t* text = r.view(length);
        if (!r.ok() || channel < 1 || size_t(channel) > channels_.size()) return;
        out_->push_back(testkit::ChatEcho(channel, {}, std::string(reinterpret_cast<const char*>(text), length)));
        chatFrom_ = channel;
        log_("game: player says a line on channel " + Num(channel));
    } else if (kind == 33) {
        const std::string receiver = r.fixedString(32);
        const uint16_t length = r.u16();
        const uint8_t* text = r.view(length);
        if (!r.ok()) return;
        out_->push_back(testkit::ChatEcho(-1, receiver, std::string(reinterpret_cast<const char*>(text), length)));
        chatFrom_ = -1;
        log_("game: player says a line to \"" + Printable(receiver) + "\"");
    }
}

}  // namespace ts

// The living world of one game link: the maps and their characters, the
// monsters that walk, fight back, die, drop and come back, the ground
// objects, the player's life, money, items and equipment, the shops, the
// trade with another player, the team, the guild, the pet, and the
// scenario's reactions to the client's requests.  It answers as a game
// server would, with messages the client can size; every wait is a time of
// the world's clock, moved on by Tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Scenario.h"
#include "ServerMessages.h"
#include "Session.h"

namespace ts {

class World {
public:
    static constexpr uint32_t kMaxMoney = 2000000000;

    World(const Scenario& scenario, LogSink log) : s_(scenario), log_(std::move(log)) {}

    // Everything the client gets on entering the world, up to (not
    // including) the sync end.
    void Enter(const RoleSpec& role, uint64_t nowMs, std::vector<Message>& out);
    // A client message the session did not take itself; false when no
    // handler knows its id.
    bool OnMessage(const uint8_t* data, size_t size, uint64_t nowMs, std::vector<Message>& out);
    // The scenario's reactions to a client message.
    void React(const uint8_t* data, size_t size, std::vector<Message>& out);
    void RunAction(const Action& action, std::vector<Message>& out);
    // Characters walk and refresh, monsters attack, corpses go, monsters come
    // back, the portal's trip ends.
    void Tick(uint64_t nowMs, std::vector<Message>& out);

    // Requests the session routes here.
    void OnMove(const uint8_t* data, size_t size);
    void OnRequestNpc(const uint8_t* data, size_t size);

    static const std::vector<HandlerRow<World>>& Handlers();

    // What the world holds now, for the log and the tests.
    struct Held {
        uint32_t serverId = 0, kind = 0;
        uint8_t room = 1, x = 0, y = 0;
        uint16_t stack = 1;
    };
    uint32_t MapId() const { return mapId_; }
    // Where the player's last walk or run goes, and where he is on it now.
    Point PlayerAt() const { return playerAt_; }
    Point PlayerNow(uint64_t nowMs) const;
    uint32_t LocalRevivesLeft() const { return localRevives_; }
    uint32_t Life() const { return life_; }
    uint32_t Money() const { return money_; }
    const std::vector<Held>& Items() const { return held_; }
    bool MonsterAlive(uint32_t npcId) const;
    uint32_t MonsterLife(uint32_t npcId) const;
    Point MonsterAt(uint32_t npcId, uint64_t nowMs) const;  // where it is on its way
    uint16_t Strength() const { return attributes_[0]; }

private:
    struct Live {
        Point at;
        size_t next = 0;
        uint64_t due = 0;
        uint32_t life = 0;
        bool alive = true;
        bool shown = true;    // on the client's map (a corpse still is)
        bool engaged = false;
        uint64_t attackAt = 0, removeAt = 0, respawnAt = 0;
        // The latest walk (to `at`): where and when it started.
        Point from = {};
        uint64_t walkedAt = 0;
        bool walked = false;
    };
    struct Ground {
        uint32_t id = 0, map = 0, kind = 0, money = 0;
        Point at;
    };
    struct Trade {
        bool open = false;
        uint8_t kind = 1;  // 1 a trade, 2 a wager
        uint32_t round = 0;  // the wager's games played
        uint32_t stakeMoney = 0, stakeItem = 0;  // what the other side stakes each game
        uint32_t npc = 0, code = 0, otherMoney = 0, ownMoney = 0;
        Held other;  // the other side's item (server id 0: none)
        std::vector<uint32_t> offered;  // own items put in the box
        bool ownLocked = false;
    };

    // World.cpp: entry, maps, characters, fights
    void SendSelf(std::vector<Message>& out) const;
    void SendFightMode(std::vector<Message>& out) const;
    void SendLook(std::vector<Message>& out) const;
    void SendMapContents(std::vector<Message>& out);
    void SendNpc(size_t i, std::vector<Message>& out) const;
    // A character walks from where it is now to `to`; where it is at a time,
    // and whether it is still on its way there.
    void WalkTo(Live& l, Point to) const;
    Point PlaceAt(const Live& l, uint64_t nowMs, bool* walking) const;
    bool OnThisMap(const NpcSpec& npc) const;
    int FindLive(uint32_t npcId) const;
    void OnCast(const uint8_t* data, size_t size);
    void OnAura(const uint8_t* data, size_t size);
    void Hit(size_t i, const SkillSpec& skill);
    void Kill(size_t i);
    void MonsterAttacks(size_t i);
    bool Chase(size_t i);
    void GiveUp(size_t i);
    void OnRevive(const uint8_t* data, size_t size);
    void ChangeMap(const PortalSpec& portal);
    void EnterMap(const MapSpec& m);
    // The player stands at `at` from now on (a map entered, a return).
    void PlaceThePlayer(Point at);
    // The regions of the client's view: the player's region and the eight
    // around it.  Whatever lies in regions that come into it is told anew,
    // as the client drops what leaves it.
    void FollowTheView();
    void SendRegionContents(const std::vector<uint32_t>& regions, bool characters, std::vector<Message>& out);
    void SendRevivesLeft();
    // The world clock the map changes tell, in frames: it goes on from the
    // entry's, one step a frame, as the client's own count does.
    uint32_t WorldFrame() const;
    void PutGround(const Ground& g);
    Message GroundMessage(const Ground& g, bool drop) const;
    bool PortalShownHere(const PortalSpec& p) const;
    Message PortalMessage(size_t i) const;

    // WorldItems.cpp: items, money, shops, equipment
    testkit::ItemRecordFields ItemFields(const Held& h) const;
    Message ItemMessage(const Held& h) const;
    const ItemKindSpec& KindOf(uint32_t kind) const;
    bool FreeArea(uint8_t room, uint32_t kind, uint8_t& x, uint8_t& y) const;
    Held* FindHeld(uint32_t serverId);
    Held* HeldAt(uint8_t room, uint8_t x, uint8_t y);
    uint16_t GiveItem(uint32_t kind, uint16_t count);
    bool BagTakes(uint32_t kind) const;
    void SendMoney();
    // The weight of what the player wears and carries in the bag, told
    // whenever it is not what the client was last told.
    void SyncWeight();
    void AddMoney(uint64_t amount);  // the carried money stays within kMaxMoney
    void OnPickUp(const uint8_t* data, size_t size);
    void OnBuy(const uint8_t* data, size_t size);
    void OnSell(const uint8_t* data, size_t size);
    void OnShopClose(const uint8_t* data, size_t size);
    void OnItemMove(const uint8_t* data, size_t size);
    void OnItemUse(const uint8_t* data, size_t size);
    void WornChanged(const Held& h, int sign);

    // WorldSocial.cpp: talk, chat, team, trade, wager, guild, pet
    void OnTalk(const uint8_t* data, size_t size);
    void OnTeam(const uint8_t* data, size_t size);
    void OnTrade(const uint8_t* data, size_t size);
    void OpenTrade(uint32_t npc, uint32_t money, uint32_t item);
    void OfferStake();
    void EndTrade(bool completed);
    void PlayWager(uint32_t hand);
    void GiveOwnStake();
    void TakeTheirStake();
    void OnGuild(const uint8_t* data, size_t size);
    void OnPartner(const uint8_t* data, size_t size);
    Message PetMessage() const;  // 0x4E: the called-out pet's character
    void OnChannel(const uint8_t* data, size_t size);
    void OnChannelChat(const uint8_t* data, size_t size);
    void SendGuild(std::vector<Message>& out) const;
    uint32_t TradeCheck() const;

    const Scenario& s_;
    LogSink log_;
    std::vector<Message>* out_ = nullptr;
    uint64_t now_ = 0;
    uint64_t enteredAt_ = 0;

    RoleSpec role_;
    uint32_t mapId_ = 0;
    Point playerAt_;
    // The player's latest walk: from where, when, and how fast (map units a
    // frame, as the client moves him).
    Point playerFrom_;
    uint64_t playerMovedAt_ = 0;
    int64_t playerSpeed_ = 0;
    std::vector<uint32_t> view_;  // the regions in the client's view
    uint32_t localRevives_ = 0;
    uint8_t inviteKind_ = 1;      // the kind of the trade invitation a reaction answers
    uint32_t life_ = 0, mana_ = 0, money_ = 0;
    bool dead_ = false;
    uint64_t experience_ = 0;
    uint16_t attributes_[4] = {20, 20, 20, 20};
    std::vector<Live> live_;
    std::vector<uint32_t> killed_;  // the monsters that died since the player came in
    std::vector<uint32_t> matched_;  // each reaction: the times it matched since then
    std::vector<Ground> ground_;
    std::vector<Held> held_;
    uint32_t nextObject_ = 1000, nextItem_ = 5000;
    uint32_t toldWeight_ = 0;
    uint64_t lastRefresh_ = 0;
    int portalPending_ = -1;
    uint64_t portalAt_ = 0;
    uint32_t shop_ = 0;
    uint32_t talkedTo_ = 0;
    int32_t teamId_ = 0;
    bool petOut_ = false;
    uint32_t aura_ = 0;  // the aura skill whose state the player has (0: none)
    Trade trade_;
    std::vector<std::string> channels_;  // subscribed chat channels; id = index + 1
    // Where the line a reaction answers came from: a channel, a private line
    // (-1), none (-2: the answer is a line said nearby), or a line that went
    // nowhere (-3: not answered).
    int64_t chatFrom_ = -2;
};

}  // namespace ts

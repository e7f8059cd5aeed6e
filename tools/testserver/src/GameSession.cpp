#include "GameSession.h"

#include "ClientMessages.h"
#include "GameMessages.h"
#include "platform/ByteReader.h"

namespace ts {

namespace {
// Standing characters are sent again well inside the client's culling of
// characters unsynchronised for 120 world frames (under 7 s at 18 a second),
// as a game server's position updates keep them on the client's map.
constexpr uint64_t kRefreshMs = 3000;
}

const std::vector<HandlerRow<GameSession>>& GameSession::Handlers() {
    static const std::vector<HandlerRow<GameSession>> rows = {
        {0x42, "C2S_LOGIN_KEY", 17, &GameSession::OnHandshake},
        {0x43, "C2S_SYNC_END", 1, &GameSession::OnSyncEnd},
        {0x4B, "C2S_NPC_WALK", 25, &GameSession::OnMove},
        {0x4C, "C2S_NPC_RUN", 25, &GameSession::OnMove},
        {0x78, "C2S_PING", 9, &GameSession::OnPing},
        {0x6B, "C2S_PING_REPLY", 9, &GameSession::OnPingReply},
        {0x49, "C2S_REQUEST_PLAYER", 13, &GameSession::OnRequestNpc},
        {0x82, "C2S_REQUEST_NPC", 13, &GameSession::OnRequestNpc},
    };
    return rows;
}

void GameSession::OnMessage(const uint8_t* data, size_t size, uint64_t nowMs, std::vector<Message>& out) {
    if (!data || size == 0 || !open_) return;
    out_ = &out;
    now_ = nowMs;
    log_("game: client " + DescribeClientMessage(data, size));
    if (!handshaken_ && data[0] != 0x42) {
        log_("game: first message is not the ticket handshake, closing");
        open_ = false;
        out_ = nullptr;
        return;
    }
    bool handled = false;
    for (const auto& row : Handlers()) {
        if (row.id != data[0]) continue;
        handled = true;
        if (size < row.minSize) log_("game: " + std::string(row.name) + " too short, dropped");
        else (this->*row.handle)(data, size);
        break;
    }
    if (!handled) OnAnyOther(data, size);
    // An awaited message is noted for the running expect step.
    if (inWorld_ && step_ < scenario_.steps.size() && stepStarted_) {
        const Step& st = scenario_.steps[step_];
        if (st.kind == Step::Kind::Expect)
            for (uint8_t id : st.ids)
                if (id == data[0]) expectMet_ = true;
    }
    RunSteps(nowMs);
    out_ = nullptr;
}

void GameSession::OnHandshake(const uint8_t* data, size_t size) {
    if (handshaken_) {
        log_("game: second handshake ignored");
        return;
    }
    plat::ByteReader r(data, size);
    r.skip(1);
    TicketKey key{};
    r.bytes(key.data(), key.size());
    auto ticket = r.ok() ? accounts_.Redeem(key) : std::nullopt;
    if (!ticket) {
        log_("game: unknown or used ticket, closing");
        open_ = false;
        return;
    }
    handshaken_ = true;
    ticket_ = std::move(*ticket);
    log_("game: ticket accepted for \"" + Printable(ticket_.role.name) + "\" of \"" + Printable(ticket_.account) + "\"");
    EnterWorld();
}

void GameSession::EnterWorld() {
    const WorldSpec& w = scenario_.world;
    playerAt_ = w.at;
    out_->push_back(BuildChangeMap(w.mapId, w.stage, w.at, 100));
    testkit::NpcSyncFields me;
    me.id = w.playerNpcId;
    me.templateId = ticket_.role.gender ? -2 : -1;
    me.kind = 1;
    me.level = ticket_.role.level;
    me.series = ticket_.role.series;
    me.life = me.maxLife = w.life;
    me.mana = me.maxMana = w.mana;
    me.x = w.at.x;
    me.y = w.at.y;
    me.playerId = w.playerId;
    me.name = ticket_.role.name;
    out_->push_back(testkit::NpcSync(me));
    out_->push_back(BuildCurrentPlayerSync(w.playerNpcId, ticket_.role, 0));
    out_->push_back(testkit::LifeMana(w.life, w.mana));
    walkers_.assign(scenario_.npcs.size(), Walker{});
    for (size_t i = 0; i < scenario_.npcs.size(); ++i) {
        const NpcSpec& npc = scenario_.npcs[i];
        walkers_[i].at = npc.at;
        walkers_[i].due = now_ + npc.intervalMs;
        SendNpc(npc, npc.at);
    }
    out_->push_back(testkit::SyncEnd());
    out_->push_back(testkit::WorldEntered());
    inWorld_ = true;
    lastPing_ = lastRefresh_ = now_;
    log_("game: world entered: map " + std::to_string(w.mapId) + " at (" + std::to_string(w.at.x) + "," +
         std::to_string(w.at.y) + "), " + std::to_string(scenario_.npcs.size()) + " npcs");
}

void GameSession::SendNpc(const NpcSpec& npc, Point at) {
    testkit::NpcSyncFields f;
    f.id = npc.id;
    f.templateId = npc.templateId;
    f.kind = npc.kind;
    f.level = npc.level;
    f.series = npc.series;
    f.life = f.maxLife = npc.life;
    f.x = at.x;
    f.y = at.y;
    f.name = npc.name;
    out_->push_back(testkit::NpcSync(f));
}

void GameSession::OnSyncEnd(const uint8_t*, size_t) { log_("game: client finished the world sync"); }

void GameSession::OnMove(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(17);
    const int32_t x = r.i32(), y = r.i32();
    if (!r.ok()) return;
    playerAt_ = {x, y};
    log_(std::string("game: player ") + (data[0] == 0x4B ? "walks" : "runs") + " to (" + std::to_string(x) + "," +
         std::to_string(y) + ")");
}

void GameSession::OnPing(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(5);
    const uint32_t tick = r.u32();
    if (!r.ok()) return;
    out_->push_back(testkit::PingEcho(tick));
}

// The client's answer to the server's ping: {id, u32 the ping's value, u32 tick}.
void GameSession::OnPingReply(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(1);
    const uint32_t value = r.u32();
    if (!r.ok()) return;
    if (value != 0 && value == pingValue_) log_("game: ping " + std::to_string(value) + " answered");
    else log_("game: reply to an unknown ping " + std::to_string(value));
}

void GameSession::OnRequestNpc(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(9);
    const uint32_t id = r.u32();
    if (!r.ok() || !inWorld_) return;
    for (size_t i = 0; i < scenario_.npcs.size(); ++i) {
        if (scenario_.npcs[i].id == id) {
            SendNpc(scenario_.npcs[i], walkers_[i].at);
            return;
        }
    }
    log_("game: request for unknown id " + std::to_string(id));
}

void GameSession::OnAnyOther(const uint8_t*, size_t) {}

void GameSession::Tick(uint64_t nowMs, std::vector<Message>& out) {
    if (!open_ || !inWorld_) return;
    out_ = &out;
    now_ = nowMs;
    for (size_t i = 0; i < walkers_.size(); ++i) {
        const NpcSpec& npc = scenario_.npcs[i];
        Walker& wk = walkers_[i];
        if (npc.path.empty() || nowMs < wk.due) continue;
        wk.due = nowMs + npc.intervalMs;
        wk.next = (wk.next + 1) % npc.path.size();
        wk.at = npc.path[wk.next];
        out.push_back(testkit::NpcWalk(npc.id, wk.at.x, wk.at.y));
        log_("game: npc " + std::to_string(npc.id) + " walks to (" + std::to_string(wk.at.x) + "," +
             std::to_string(wk.at.y) + ")");
    }
    if (nowMs - lastRefresh_ >= kRefreshMs) {
        lastRefresh_ = nowMs;
        out.push_back(testkit::LifeMana(scenario_.world.life, scenario_.world.mana));
        for (size_t i = 0; i < walkers_.size(); ++i)
            if (scenario_.npcs[i].path.empty()) SendNpc(scenario_.npcs[i], walkers_[i].at);
    }
    if (scenario_.pingMs && nowMs - lastPing_ >= scenario_.pingMs) {
        lastPing_ = nowMs;
        out.push_back(testkit::Ping(++pingValue_));
    }
    RunSteps(nowMs);
    out_ = nullptr;
}

void GameSession::RunSteps(uint64_t nowMs) {
    while (inWorld_ && outcome_ == Outcome::Running) {
        if (step_ >= scenario_.steps.size()) {
            if (!scenario_.steps.empty()) log_("scenario: all steps done");
            outcome_ = Outcome::StepsDone;
            return;
        }
        const Step& st = scenario_.steps[step_];
        if (!stepStarted_) {
            stepStarted_ = true;
            stepStart_ = nowMs;
            expectMet_ = false;
        }
        switch (st.kind) {
            case Step::Kind::Send:
                out_->push_back(st.message);
                log_("scenario: line " + std::to_string(st.line) + ": sent 0x" + Hex(&st.id, 1));
                break;
            case Step::Kind::Wait:
                if (nowMs - stepStart_ < st.ms) return;
                break;
            case Step::Kind::Expect:
                if (!expectMet_) {
                    if (nowMs - stepStart_ >= st.ms) {
                        log_("scenario FAILED: line " + std::to_string(st.line) + ": no message 0x" + Hex(st.ids.data(), st.ids.size()) +
                             " within " + std::to_string(st.ms) + " ms");
                        outcome_ = Outcome::StepFailed;
                    }
                    return;
                }
                log_("scenario: line " + std::to_string(st.line) + ": got the awaited message");
                break;
        }
        ++step_;
        stepStarted_ = false;
    }
}

}  // namespace ts

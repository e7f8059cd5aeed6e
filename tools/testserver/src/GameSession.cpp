/*
 * Runs one client's connection to the game server, from the ticket handshake to the end of the
 * scripted scenario. OnMessage handles what the client sends and Tick handles the passing of time;
 * both lend their output list through out_ for the length of the call and finish in RunSteps.
 * Nothing but the handshake is accepted until a ticket has been redeemed, which also enters the
 * world. After that, messages without a handler go to world_, and the scenario's steps advance on
 * messages and ticks alike.
 */
#include "GameSession.h"

#include "ClientMessages.h"
#include "GameMessages.h"
#include "platform/ByteReader.h"

namespace ts {

// The size in a row is a minimum; OnMessage drops anything shorter before the handler sees it. Ids
// not listed go to OnAnyOther.
const std::vector<HandlerRow<GameSession>>& GameSession::Handlers() {
    static const std::vector<HandlerRow<GameSession>> rows = {
        {0x42, "C2S_LOGIN_KEY", 17, &GameSession::OnHandshake},
        {0x43, "C2S_SYNC_END", 1, &GameSession::OnSyncEnd},
        {0x78, "C2S_PING", 9, &GameSession::OnPing},
        {0x6B, "C2S_PING_REPLY", 9, &GameSession::OnPingReply},
    };
    return rows;
}

void GameSession::OnMessage(const uint8_t* data, size_t size, uint64_t nowMs, std::vector<Message>& out) {
    if (!data || size == 0 || !open_) return;
    // Handlers push their replies through out_, so it is set before any of them runs and cleared
    // on the way out, because the list belongs to the caller.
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
    // Runs after the handler, for handled and unhandled messages alike, so reactions follow the
    // direct reply in `out`. A successful handshake has already set inWorld_ and gets here too.
    if (inWorld_) world_.React(data, size, out);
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
    // Redeeming removes the ticket, so a second connection with the same key is refused. A key
    // that could not be read in full is not looked up.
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
    // The world's own messages go first, then the end of the sync, then the entered notice.
    // inWorld_ is set after them, so the steps run by OnMessage add theirs behind.
    world_.Enter(ticket_.role, now_, *out_);
    out_->push_back(testkit::SyncEnd());
    out_->push_back(testkit::WorldEntered());
    inWorld_ = true;
    // Starts the interval here, so the first ping comes a full pingMs after entry.
    lastPing_ = now_;
    log_("game: world entered");
}

void GameSession::OnSyncEnd(const uint8_t*, size_t) { log_("game: client finished the world sync"); }

void GameSession::OnPing(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    // Skips the id and the four bytes after it; the tick to echo is at offset 5.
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
    // pingValue_ holds only the latest ping, so an answer that arrives after the next ping was
    // sent is logged as unknown.
    if (value != 0 && value == pingValue_) log_("game: ping " + std::to_string(value) + " answered");
    else log_("game: reply to an unknown ping " + std::to_string(value));
}

void GameSession::OnAnyOther(const uint8_t* data, size_t size) {
    if (inWorld_) world_.OnMessage(data, size, now_, *out_);
}

void GameSession::Tick(uint64_t nowMs, std::vector<Message>& out) {
    if (!open_ || !inWorld_) return;
    out_ = &out;
    now_ = nowMs;
    world_.Tick(nowMs, out);
    // A pingMs of 0 turns pings off.
    if (scenario_.pingMs && nowMs - lastPing_ >= scenario_.pingMs) {
        lastPing_ = nowMs;
        out.push_back(testkit::Ping(++pingValue_));
        log_("game: ping " + std::to_string(pingValue_) + " sent");
    }
    // Lets waits and expect timeouts run out while the client is silent.
    RunSteps(nowMs);
    out_ = nullptr;
}

void GameSession::RunSteps(uint64_t nowMs) {
    // One call runs as many steps as it can: a send or an action falls through to the next step,
    // and a wait or an unmet expect returns to be tried again later. Once the outcome is set no
    // more steps run, though the session stays open.
    while (inWorld_ && outcome_ == Outcome::Running) {
        if (step_ >= scenario_.steps.size()) {
            if (!scenario_.steps.empty()) log_("scenario: all steps done");
            outcome_ = Outcome::StepsDone;
            return;
        }
        const Step& st = scenario_.steps[step_];
        // Done once per step, since later calls come back to the same step. Clearing expectMet_
        // keeps a match for an earlier expect from satisfying this one.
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
            case Step::Kind::Do:
                world_.RunAction(st.action, *out_);
                log_("scenario: line " + std::to_string(st.line) + ": done");
                break;
            case Step::Kind::Wait:
                if (nowMs - stepStart_ < st.ms) return;
                break;
            case Step::Kind::Expect:
                // A match is tested before the time, so a late message still passes if no call has
                // yet seen the limit. With 500 ms and a start at 1000, the first call at 1500 or
                // later without a match fails the scenario.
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

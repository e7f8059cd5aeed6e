// The game server's side of one game link: the ticket handshake, the
// world-entry sequence, pings and the scenario's steps; the living world
// (World.h) answers the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Scenario.h"
#include "Session.h"
#include "World.h"

namespace ts {

class GameSession {
public:
    enum class Outcome { Running, StepsDone, StepFailed };

    GameSession(const Scenario& scenario, Accounts& accounts, LogSink log)
        : scenario_(scenario), accounts_(accounts), log_(std::move(log)), world_(scenario, log_) {}

    // Handles one client frame's payload (one message) at time `nowMs`.
    void OnMessage(const uint8_t* data, size_t size, uint64_t nowMs, std::vector<Message>& out);
    // Moves the world and the steps on to `nowMs`.
    void Tick(uint64_t nowMs, std::vector<Message>& out);

    // False once the session wants the connection closed (bad handshake).
    bool Open() const { return open_; }
    bool InWorld() const { return inWorld_; }
    Outcome StepOutcome() const { return outcome_; }
    Point PlayerAt() const { return world_.PlayerAt(); }
    const World& GetWorld() const { return world_; }

    static const std::vector<HandlerRow<GameSession>>& Handlers();

private:
    void OnHandshake(const uint8_t* data, size_t size);
    void OnSyncEnd(const uint8_t* data, size_t size);
    void OnPing(const uint8_t* data, size_t size);
    void OnPingReply(const uint8_t* data, size_t size);
    void OnAnyOther(const uint8_t* data, size_t size);

    void EnterWorld();
    void RunSteps(uint64_t nowMs);

    const Scenario& scenario_;
    Accounts& accounts_;
    LogSink log_;
    std::vector<Message>* out_ = nullptr;
    uint64_t now_ = 0;

    bool open_ = true;
    bool handshaken_ = false;
    bool inWorld_ = false;
    Ticket ticket_;
    uint64_t lastPing_ = 0;
    uint32_t pingValue_ = 0;
    World world_;

    size_t step_ = 0;
    uint64_t stepStart_ = 0;
    bool stepStarted_ = false;
    bool expectMet_ = false;
    Outcome outcome_ = Outcome::Running;
};

}  // namespace ts

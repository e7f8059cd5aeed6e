/*
 * Listens on two loopback ports, one for the gateway and one for the game, and runs each
 * connection it takes on a thread of its own. Start has to succeed before Run, which accepts
 * clients until a time limit, a finished scenario or stop_ ends it and then joins the workers.
 * Both kinds of worker go through Serve, which greets the client, cuts its bytes into frames,
 * passes them to a session and sends the replies. Workers report back through lastActivity_ and
 * the step counters, while threads_ is guarded by threadsMutex_.
 */
#include "Server.h"

#include <chrono>
#include <random>

#include "Gateway.h"
#include "GameSession.h"
#include "Wire.h"
#include "platform/Socket.h"

namespace ts {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
// The longest quiet wait of a connection, and so roughly the pace of its ticks and of noticing
// stop_.
constexpr int kPollMs = 50;
constexpr size_t kMaxThreads = 64;

// Sends every byte or gives up after a bounded number of waits.
bool SendAll(plat::TcpSocket& s, const uint8_t* data, size_t size) {
    size_t sent = 0;
    // Counts waits over the whole call and is not reset when some bytes get through. With 50 waits
    // of up to 100 ms, a client that doesn't read holds its thread for about 5 seconds at most.
    int waits = 0;
    while (sent < size) {
        plat::NetResult r = s.Send(data + sent, size - sent);
        if (r.status == plat::NetStatus::Ok) {
            sent += r.count;
            continue;
        }
        if (r.status != plat::NetStatus::WouldBlock || ++waits > 50) return false;
        // Running out of time is no failure here: the loop tries Send again, and the count above
        // sets the limit.
        if (s.WaitWritable(100) == plat::NetStatus::Failed) return false;
    }
    return true;
}

// Sends messages as server frames: the gateway's one message a frame, the
// game server's packed into as few frames as fit.
bool SendMessages(plat::TcpSocket& s, std::vector<Message>& out, uint32_t key, bool pack) {
    Message payload;
    // Sends what has been gathered as one frame. With nothing gathered it reports success, so it
    // can be called before the first message and after the last.
    auto flush = [&]() {
        if (payload.empty()) return true;
        auto frame = BuildServerFrame(payload, key);
        payload.clear();
        return SendAll(s, frame.data(), frame.size());
    };
    for (auto& m : out) {
        // An empty message, or one too big for a frame, is dropped without ending the connection.
        if (m.empty() || m.size() > kMaxServerPayload) continue;
        // The gathered frame goes out before a message that would no longer fit. If the limit were
        // 100, messages of 60, 30 and 20 bytes would leave as frames of 90 and 20. Without
        // packing, each message first pushes out the one before it.
        if ((!pack || payload.size() + m.size() > kMaxServerPayload) && !flush()) return false;
        payload.insert(payload.end(), m.begin(), m.end());
    }
    out.clear();
    return flush();
}

}  // namespace

// accounts_ reads the roles from options_, not from the moved-from parameter, so options_ has to
// be declared before accounts_ in the class.
Server::Server(ServerOptions options, LogSink log)
    : options_(std::move(options)), log_(std::move(log)), accounts_(options_.scenario.roles) {}

// Workers use this object, so they must have ended before its members go. stop_ is set first, or
// the joins would wait for clients to leave by themselves.
Server::~Server() {
    stop_ = true;
    std::lock_guard<std::mutex> lock(threadsMutex_);
    for (auto& w : threads_)
        if (w.thread.joinable()) w.thread.join();
}

// Joins only workers that have raised their done flag. That is the last thing a worker does, so
// the join returns at once and the accept loop isn't held up by a live connection.
void Server::ReapFinished() {
    std::lock_guard<std::mutex> lock(threadsMutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (*it->done) {
            if (it->thread.joinable()) it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

// The steady clock doesn't jump when the system time is changed. Its values make sense only as
// differences.
uint64_t Server::NowMs() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void Server::Touch() { lastActivity_ = NowMs(); }

bool Server::Start() {
    gateway_ = std::make_unique<plat::TcpListener>();
    game_ = std::make_unique<plat::TcpListener>();
    if (!gateway_->Listen(kLoopback, options_.gatewayPort)) {
        log_("server: cannot listen on 127.0.0.1:" + std::to_string(options_.gatewayPort) + " (gateway)");
        return false;
    }
    if (!game_->Listen(kLoopback, options_.gamePort)) {
        log_("server: cannot listen on 127.0.0.1:" + std::to_string(options_.gamePort) + " (game)");
        return false;
    }
    // Logs the ports the listeners report, not the ones in the options.
    log_("server: listening gateway 127.0.0.1:" + std::to_string(GatewayPort()) + " game 127.0.0.1:" +
         std::to_string(GamePort()));
    return true;
}

uint16_t Server::GatewayPort() const { return gateway_ ? gateway_->Port() : 0; }
uint16_t Server::GamePort() const { return game_ ? game_->Port() : 0; }

// Blocks until the server is done and returns 1 if any connection reported a failed step,
// otherwise 0. It uses both listeners without a check, so Start must have succeeded.
int Server::Run(bool stopAfterSteps) {
    start_ = NowMs();
    Touch();
    // Widened before the multiplication: 5000000 seconds are 5000000000 ms, which doesn't fit in
    // 32 bits.
    const uint64_t idleMs = uint64_t{options_.scenario.idleSeconds} * 1000;
    const uint64_t maxMs = uint64_t{options_.scenario.maxSeconds} * 1000;
    while (!stop_) {
        const uint64_t now = NowMs();
        if (now - lastActivity_ >= idleMs) {
            log_("server: idle for " + std::to_string(options_.scenario.idleSeconds) + " s, stopping");
            break;
        }
        if (now - start_ >= maxMs) {
            log_("server: maximum run time reached, stopping");
            break;
        }
        // The first connection to report an outcome, good or bad, is enough to stop the whole
        // server.
        if (stopAfterSteps && (stepsDone_ > 0 || stepsFailed_ > 0)) {
            log_("server: scenario over, stopping");
            break;
        }
        // Done before accepting, so that finished connections don't count towards kMaxThreads.
        ReapFinished();
        // Each listener gets half of the poll time, 25 ms, so waiting on one never keeps the
        // other's clients out for long.
        for (auto* which : {gateway_.get(), game_.get()}) {
            plat::TcpSocket accepted = which->Accept(kPollMs / 2);
            if (!accepted.IsOpen()) continue;
            Touch();
            auto socket = std::make_shared<plat::TcpSocket>(std::move(accepted));
            std::lock_guard<std::mutex> lock(threadsMutex_);
            if (threads_.size() >= kMaxThreads) {
                log_("server: too many connections, refusing one");
                continue;
            }
            // Shared by the thread and its record in threads_. The thread can't point at the
            // record itself, because records move when the vector grows or a finished one is
            // erased.
            auto done = std::make_shared<std::atomic<bool>>(false);
            const bool gateway = which == gateway_.get();
            threads_.push_back(Worker{std::thread([this, socket, done, gateway] {
                                          if (gateway) ServeGateway(socket);
                                          else ServeGame(socket);
                                          *done = true;
                                      }),
                                      done});
        }
    }
    // The breaks above leave stop_ unset, so it is set here to bring the workers out of their
    // loops. They are joined before stepsFailed_ is read, since a worker may still count a failure
    // on its way out.
    stop_ = true;
    std::lock_guard<std::mutex> lock(threadsMutex_);
    for (auto& w : threads_)
        if (w.thread.joinable()) w.thread.join();
    threads_.clear();
    return stepsFailed_ > 0 ? 1 : 0;
}

// Runs one connection from greeting to close. In each round body gets every complete message with
// tick false, then one call with tick true and no data. It puts replies in out and returns false
// to end the connection.
template <class Body>
void Server::Serve(std::shared_ptr<plat::TcpSocket> socket, const char* who, bool pack, Body&& body) {
    static thread_local std::mt19937 gen(std::random_device{}());
    // Setting the lowest bit keeps the key from being 0.
    const uint32_t sendKey = gen() | 1u;  // scrambles server frames
    const uint32_t firstClientKey = gen() | 1u;
    const auto greeting = BuildGreeting(sendKey, firstClientKey);
    if (!SendAll(*socket, greeting.data(), greeting.size())) return;
    log_(std::string(who) + ": client connected");
    ClientFrameReader reader(firstClientKey);
    std::vector<Message> out;
    std::vector<uint8_t> payload;
    uint8_t buf[4096];
    bool open = true;
    while (open && !stop_) {
        // A timeout is not an error: the round goes on to the tick below, so sessions move on even
        // while the client is silent.
        const plat::NetStatus ws = socket->WaitReadable(kPollMs);
        if (ws == plat::NetStatus::Failed) break;
        if (ws == plat::NetStatus::Ok) {
            plat::NetResult r = socket->Receive(buf, sizeof buf);
            if (r.status == plat::NetStatus::Closed || r.status == plat::NetStatus::Reset ||
                r.status == plat::NetStatus::Failed)
                break;
            if (r.status == plat::NetStatus::Ok && r.count) {
                Touch();
                if (!reader.Append(buf, r.count)) {
                    log_(std::string(who) + ": client sent more than it may buffer, closing");
                    break;
                }
            }
        }
        // One read may bring several messages or only part of one. All complete ones are handled
        // now; the rest stays in the reader until more bytes arrive.
        while (open) {
            const auto st = reader.Next(payload);
            if (st == ClientFrameReader::Status::NeedMore) break;
            if (st == ClientFrameReader::Status::Bad) {
                log_(std::string(who) + ": bad frame length, closing");
                open = false;
                break;
            }
            open = body(payload.data(), payload.size(), NowMs(), out, false);
        }
        // Once body or a bad frame has closed the connection there is no further tick, but replies
        // already in out are still sent below before the loop ends. That lets a session send a
        // last message and then close.
        if (open) open = body(nullptr, 0, NowMs(), out, true);
        if (!out.empty() && !SendMessages(*socket, out, sendKey, pack)) break;
    }
    socket->Close();
    log_(std::string(who) + ": connection closed");
}

// The gateway only answers messages, so ticks are ignored, and its session never ends the
// connection itself. It is given the game listener's port, which is 0 until Start has run.
void Server::ServeGateway(std::shared_ptr<plat::TcpSocket> socket) {
    GatewaySession session(accounts_, GamePort(), log_);
    Serve(socket, "gateway", false, [&](const uint8_t* data, size_t size, uint64_t, std::vector<Message>& out, bool tick) {
        if (!tick) session.OnMessage(data, size, out);
        return true;
    });
}

// Each connection has a session of its own, while the scenario and the accounts are shared by them
// all.
void Server::ServeGame(std::shared_ptr<plat::TcpSocket> socket) {
    GameSession session(options_.scenario, accounts_, log_);
    bool reported = false;
    Serve(socket, "game", true, [&](const uint8_t* data, size_t size, uint64_t now, std::vector<Message>& out, bool tick) {
        if (tick) session.Tick(now, out);
        else session.OnMessage(data, size, now, out);
        // A message or a tick can settle the scenario, so the outcome is looked at after both. The
        // reported flag makes each connection count once, however long it stays open afterwards.
        if (!reported && session.StepOutcome() != GameSession::Outcome::Running) {
            reported = true;
            if (session.StepOutcome() == GameSession::Outcome::StepFailed) ++stepsFailed_;
            else ++stepsDone_;
        }
        return session.Open();
    });
}

}  // namespace ts

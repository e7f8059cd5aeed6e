// The test server's sockets: a gateway and a game-server listener on
// 127.0.0.1, one thread per connection, and the limits that make it stop by
// itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Accounts.h"
#include "Scenario.h"
#include "Session.h"

namespace plat {
class TcpListener;
class TcpSocket;
}

namespace ts {

struct ServerOptions {
    uint16_t gatewayPort = 5622;  // 0 picks a free port
    uint16_t gamePort = 5623;     // 0 picks a free port
    Scenario scenario;
};

class Server {
public:
    Server(ServerOptions options, LogSink log);
    ~Server();

    // Opens both listeners; false (with a log line) when a port is taken.
    bool Start();
    uint16_t GatewayPort() const;
    uint16_t GamePort() const;

    // Serves until the idle time passes without a received byte, the maximum
    // run time is over, Stop() is called, or (with `stopAfterSteps`) a game
    // session finished or failed the scenario's steps.  Returns 0, or 1 when
    // a scenario step failed.
    int Run(bool stopAfterSteps);
    void Stop() { stop_ = true; }

private:
    void ServeGateway(std::shared_ptr<plat::TcpSocket> socket);
    void ServeGame(std::shared_ptr<plat::TcpSocket> socket);
    template <class Body>
    void Serve(std::shared_ptr<plat::TcpSocket> socket, const char* who, bool pack, Body&& body);
    void Touch();
    uint64_t NowMs() const;

    ServerOptions options_;
    LogSink log_;
    Accounts accounts_;
    std::unique_ptr<plat::TcpListener> gateway_, game_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> lastActivity_{0};
    std::atomic<int> stepsDone_{0}, stepsFailed_{0};
    // One thread per connection; finished ones are joined and dropped while
    // the server accepts, so the limit counts live connections only.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapFinished();
    std::mutex threadsMutex_;
    std::vector<Worker> threads_;
    uint64_t start_ = 0;
};

}  // namespace ts

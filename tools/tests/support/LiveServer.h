// A test server running on its own thread over real sockets on loopback,
// with its log kept for the test to look at.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Server.h"
#include "support/TestClient.h"

namespace tstest {

struct LiveServer {
    std::vector<std::string> lines;
    std::mutex mutex;
    std::unique_ptr<ts::Server> server;
    std::thread thread;
    int status = -1;

    // Starts the server on free ports with a scenario text; a failure to
    // parse or start is a test failure.
    explicit LiveServer(const std::string& scenarioText);
    ~LiveServer();
    bool Logged(const std::string& part);
};

// Logs `account` in at the gateway, selects `role` and opens the game link
// with the ticket; true once the world-entered message arrived.
bool EnterGame(LiveServer& live, TestClient& game, const std::string& account, const std::string& role);

}  // namespace tstest

/*
 * Runs a ts::Server on a thread of its own and takes a test client through login, role selection
 * and handshake into the game. The server's thread adds log lines while the test reads them, so
 * both sides hold the mutex.
 */
#include "support/LiveServer.h"

#include <gtest/gtest.h>

#include "platform/ByteReader.h"

namespace tstest {

LiveServer::LiveServer(const std::string& scenarioText) {
    ts::ServerOptions o;
    // Port 0 lets the system pick a free one; clients ask the server which it got.
    o.gatewayPort = 0;
    o.gamePort = 0;
    std::string err;
    EXPECT_TRUE(ts::ParseScenario(scenarioText, o.scenario, err)) << err;
    server = std::make_unique<ts::Server>(std::move(o), [this](const std::string& l) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(l);
    });
    EXPECT_TRUE(server->Start());
    thread = std::thread([this] { status = server->Run(true); });
}

// Stop() comes first, since join() waits for Run() to return.
LiveServer::~LiveServer() {
    server->Stop();
    thread.join();
}

bool LiveServer::Logged(const std::string& part) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

bool EnterGame(LiveServer& live, TestClient& game, const std::string& account, const std::string& role) {
    TestClient gw;
    if (!gw.Connect(live.server->GatewayPort())) return false;
    gw.Send(LoginRequest(account));
    // Two replies precede the selection's: the login echo and the role list.
    gw.Receive();
    gw.Receive();
    gw.Send(SelectRequest(account, role));
    const Bytes address = gw.Receive();
    if (address.size() != 88 || address[81] != 5) return false;
    if (!game.Connect(plat::LoadLE16(&address[86]))) return false;
    game.Send(Handshake(Bytes(address.begin() + 1, address.begin() + 17)));
    return !game.WaitForGameMessage(0x98).empty();
}

}  // namespace tstest

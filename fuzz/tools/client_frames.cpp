// Client byte streams through the frame reader and both sessions: hostile
// frames never crash the server or make it read outside a message.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameSession.h"
#include "Gateway.h"
#include "Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ts::Scenario scenario = ts::DefaultScenario();
    ts::Accounts accounts(scenario.roles);
    ts::GatewaySession gateway(accounts, 1, [](const std::string&) {});
    ts::GameSession game(scenario, accounts, [](const std::string&) {});
    // A valid ticket so that the game session reaches the world.
    const auto key = accounts.Issue("fuzz", scenario.roles[0]);
    std::vector<uint8_t> hs = {0x42};
    hs.insert(hs.end(), key.begin(), key.end());
    std::vector<ts::Message> out;
    game.OnMessage(hs.data(), hs.size(), 0, out);

    ts::ClientFrameReader reader(0x12345678);
    reader.Append(data, size);
    std::vector<uint8_t> payload;
    uint64_t now = 0;
    while (reader.Next(payload) == ts::ClientFrameReader::Status::Frame) {
        out.clear();
        gateway.OnMessage(payload.data(), payload.size(), out);
        game.OnMessage(payload.data(), payload.size(), now, out);
        now += 700;
        game.Tick(now, out);
    }
    return 0;
}

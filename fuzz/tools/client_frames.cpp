// Client byte streams through the frame reader and both sessions: hostile
// frames never crash the server or make it read outside a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GameSession.h"
#include "Gateway.h"
#include "Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small living world, so that every world answer can be reached.
    static const ts::Scenario scenario = [] {
        ts::Scenario s;
        std::string err;
        ts::ParseScenario("world fight=1 hand-skill=1\nitem id=1 name=\"P\" genre=6 stack=5 price=10\n"
                          "item id=2 name=\"S\" genre=1 price=50 strength=3\n"
                          "bag item=1\nbag item=2 room=0 x=3\nshop id=1 goods=1,2\n"
                          "skill id=1 damage=40\nskill id=2 state=500\n"
                          "monster id=7 template=1 x=1650 y=3200 life=90 hit=30 attack=700 skill=1 drop=2 money=9 "
                          "path=1650,3200;1700,3250\n"
                          "npc id=8 template=-1 kind=1 name=\"G\" x=1600 y=3150 player-id=77\n"
                          "on C2S_TRADE npc=8 trade from=8 money=5 item=1\n"
                          "on C2S_NPC_INTERACT shop 1\non C2S_CHAT chat from=8 text=\"hi\"\n"
                          "on C2S_DIALOG_ANSWER choice=0 dialog text=\"q|a\"\n"
                          "map id=2 x=100 y=100\nportal x=1700 y=3200 to=2\nportal map=2 x=100 y=100 to=1\n"
                          "guild name=\"Guild\" lord=\"L\"\nmember name=\"M\"\npet npc=9\n"
                          "do invite from=8\n",
                          s, err);
        if (!err.empty()) __builtin_trap();  // the world above must parse
        return s;
    }();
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

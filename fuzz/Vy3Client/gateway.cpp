// Gateway answers and game-server frames from a hostile peer.  The first
// byte chooses what reads the rest: the answer parsers, the login in each
// status that waits for an answer, or the network agent's walk of a
// game-server frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/app_fake_core_shell.h"
#include "context/KAppContext.h"
#include "net/KGatewayProtocol.h"
#include "net/KLogin.h"
#include "net/KNetConnectAgent.h"

// Takes the first byte modulo 3 as the mode, so 7 selects the login, and hands a copy of the
// remaining bytes to that reader. Traps fire when a reader accepts more roles than the limit,
// leaves a name unterminated or passes on more bytes than came in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    std::vector<uint8_t> msg(data + 1, data + size);
    // A lone mode byte leaves an empty message, which modes 0 and 2 pass on as a null pointer with
    // size 0.
    const uint8_t* p = msg.empty() ? nullptr : msg.data();
    if (mode == 0) {
        GwLoginResult login;
        GwParseLoginResult(p, msg.size(), &login);
        GwRoleList roles;
        if (GwParseRoleList(p, msg.size(), &roles) && (roles.count < 0 || roles.count > LOGIN_MAX_ROLES)) __builtin_trap();
        for (int i = 0; i < roles.count; ++i)
            if (roles.roles[i].Name[sizeof(roles.roles[i].Name) - 1] != 0) __builtin_trap();
        uint8_t result = 0;
        GwParseCreateDeleteResult(p, msg.size(), &result);
        GwGameServer game;
        GwParseGameServer(p, msg.size(), &game);
        GwServerSwitch sw;
        GwParseServerSwitch(p, msg.size(), &sw);
    } else if (mode == 1) {
        if (msg.empty()) return 0;
        static const int waiting[] = {LOGIN_S_LOGIN_SENT, LOGIN_S_ACCEPTED, LOGIN_S_CREATING,
                                      LOGIN_S_DELETING,   LOGIN_S_SELECTING, LOGIN_S_RELOGIN};
        for (int status : waiting) {
            // A new login for each status keeps one answer's effects out of the next round.
            KLogin login;
            login.KeepCredentials("account", "0123456789ABCDEF0123456789ABCDEF");
            login.SetStatusForTests(status);
            login.OnNetMessage(p, static_cast<uint32_t>(msg.size()));
            if (login.GetRoleCount(nullptr) < 0 || login.GetRoleCount(nullptr) > LOGIN_MAX_ROLES) __builtin_trap();
            login.Reset();
        }
    } else {
        FakeCoreShell core;
        App().SetCore(&core);
        App().NetAgent().HandleGameFrame(p, static_cast<uint32_t>(msg.size()));
        size_t total = 0;
        for (const auto& m : core.packets) total += m.size();
        // Packets are cut from the frame, so a 10-byte frame may yield packets of 4 and 6 bytes,
        // but not 4 and 7.
        if (total > msg.size()) __builtin_trap();
        // The core lives on this block's stack, so it is detached before it goes out of scope.
        App().SetCore(nullptr);
    }
    return 0;
}

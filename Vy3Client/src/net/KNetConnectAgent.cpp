/*
 * Loads the network library, keeps one client for the gateway and one for the game server, and
 * hands their frames on. Pulse drives it: it checks the answer time-out, carries out a pending
 * disconnect, then reads gateway frames for the registered handlers and game frames for the world
 * core. Close events, time-outs and MarkDisconnect just set a pending flag, so the teardown
 * happens at one point in Pulse. Init must have produced the factory before a connect can succeed,
 * and both links share one time-out.
 */
#include "net/KNetConnectAgent.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "context/KState.h"
#include "context/KUiHooks.h"
#include "core/CoreCalls.h"
#include "core/iCoreShell.h"
#include "net/KGatewayProtocol.h"
#include "net/KLogin.h"
#include "net/KNetClock.h"
#include "platform/TextEncoding.h"

// The program's one network agent, for the whole run: never destroyed, as
// the program's last steps may still reach it (the application's exit closes
// its connections).
KNetConnectAgent& KAppContext::NetAgent() const {
    static KNetConnectAgent& agent = *new KNetConnectAgent();
    return agent;
}

namespace {

// The message shown when a server switch names no server (the way ahead is
// closed), in the game's code page.
const std::string& WayClosedText() {
    static const std::string text = plat::Utf8ToGame("Ph\u00eda tr\u01b0\u1edbc \u0111\u01b0\u1eddng kh\u00f4ng th\u00f4ng!",
                                                     plat::CodePage::Tcvn3);
    return text;
}

// Frames are copied out of the connection's buffer before they are handled:
// a handler may close (and release) the connection that holds them.
thread_local std::vector<uint8_t> t_FrameCopy;

}  // namespace

KNetConnectAgent::KNetConnectAgent() = default;

KNetConnectAgent::~KNetConnectAgent() = default;

// Leaves a request that the next Pulse carries out; without a game link it is ignored.
void KNetConnectAgent::MarkDisconnect() {
    if (m_bGameLink.load()) m_bDisconnectPending.store(1);
}

void KNetConnectAgent::SetLibraryName(const char* name) {
    std::snprintf(m_szLibrary, sizeof(m_szLibrary), "%s", name ? name : "Zezaded");
}

// Can be called again after a failure: the library and the factory are each obtained only if still
// absent. The link flags are cleared on success, so call it before connecting.
int KNetConnectAgent::Init() {
    if (!m_Library.IsOpen() && m_Library.Open(m_szLibrary))
        m_pCreateInterface = m_Library.Function<CreateInterfaceFn>(CLIENT_CREATE_INTERFACE_EXPORT);
    if (m_pCreateInterface && !m_pFactory) {
        void* p = nullptr;
        if (m_pCreateInterface(IID_IClientFactory, &p) == S_OK && p) {
            m_pFactory = static_cast<IClientFactory*>(p);
            const uint32_t size = NET_MESSAGE_BUFFER_SIZE;
            m_pFactory->SetBufferSize(&size);
        }
    }
    if (!m_pCreateInterface || !m_pFactory) return 0;
    m_bGatewayLink.store(0);
    m_bGameLink.store(0);
    m_bGameReceive = 0;
    return 1;
}

// The order matters: the handlers go first, then both clients and the factory are released, and
// the library is closed last because their code lives in it.
void KNetConnectAgent::Exit() {
    for (auto& h : m_Handlers) h = nullptr;
    for (auto& n : m_MinLength) n = 0;
    DisconnectGateway();
    DisconnectGame();
    if (m_pFactory) m_pFactory->Release();
    m_pFactory = nullptr;
    m_pCreateInterface = nullptr;
    m_Library.Close();
    m_uTimeoutStart = 0;
    m_bDisconnectPending.store(0);
    m_bKicked.store(0);
}

void KNetConnectAgent::CloseClient(IClient*& client) {
    if (!client) return;
    IClient* c = client;
    // The caller's pointer is emptied before the calls below, so code they run finds no client and
    // cannot release it twice.
    client = nullptr;
    c->Disconnect();
    c->Cleanup();
    c->Release();
}

// userValue comes back in OnLinkEvent and tells the links apart: 0 for the gateway, 1 for the
// game. On a failure after CreateClient the client stays in *slot, and the next disconnect of that
// link releases it.
int KNetConnectAgent::OpenClient(IClient** slot, const char* address, int port, uintptr_t userValue) {
    void* p = nullptr;
    if (m_pFactory->CreateClient(IID_IClient, &p) != S_OK || !p) return 0;
    *slot = static_cast<IClient*>(p);
    IClient* c = *slot;
    if (c->Startup() != S_OK) return 0;
    c->SetEventCallback(userValue, &KNetConnectAgent::OnLinkEvent);
    const char* addr = address;
    if (c->Connect(&addr, port, CLIENT_CONNECT_GUARD) != S_OK) return 0;
    return 1;
}

int KNetConnectAgent::ConnectGateway(const char* address, unsigned short port) {
    DisconnectGateway();
    if (!address || port == 0 || !m_pFactory) return 0;
    if (!OpenClient(&m_pGatewayClient, address, port, 0)) return 0;
    m_bGatewayLink.store(1);
    return 1;
}

int KNetConnectAgent::ConnectGame(const char* address, int port, const unsigned char* key16, int) {
    DisconnectGame();
    if (!key16 || !address || !m_pFactory) return 0;
    if (!OpenClient(&m_pGameClient, address, port, 1)) return 0;
    // The first packet on a game link is the handshake: one id byte, then the key. The link counts
    // as up only once this has been sent.
    uint8_t handshake[1 + NET_GAME_KEY_SIZE];
    handshake[0] = NET_GAME_HANDSHAKE_ID;
    std::memcpy(handshake + 1, key16, NET_GAME_KEY_SIZE);
    const uint32_t n = sizeof(handshake);
    if (m_pGameClient->SendPacket(handshake, &n) != S_OK) return 0;
    m_bGameLink.store(1);
    App().Core().SetNetClient(m_pGameClient);
    m_bGameReceive = 1;
    return 1;
}

// The lowest byte is the first octet. Four octets of three digits and three dots make 15
// characters, so 16 bytes hold the longest text with its terminator.
int KNetConnectAgent::ConnectGameByIp(uint32_t ipv4, int port, const unsigned char* key16) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", ipv4 & 0xFF, (ipv4 >> 8) & 0xFF, (ipv4 >> 16) & 0xFF,
                  (ipv4 >> 24) & 0xFF);
    return ConnectGame(text, port, key16, 0);
}

void KNetConnectAgent::DisconnectGame() {
    m_bGameReceive = 0;
    // The time-out is shared, so it is stopped here only when the gateway link is down too;
    // otherwise an answer awaited there would lose its limit.
    if (!m_bGatewayLink.load()) m_uTimeoutStart = 0;
    m_bGameLink.store(0);
    if (m_pGameClient) {
        // The core gives up the client before it is released, so it is not left with a dangling
        // pointer.
        App().Core().SetNetClient(nullptr);
        CloseClient(m_pGameClient);
    }
}

void KNetConnectAgent::DisconnectGateway() {
    if (!m_bGameLink.load()) m_uTimeoutStart = 0;
    // Lowered before the client is closed, so that a close event from our own disconnect finds the
    // link down and OnLinkEvent ignores it.
    m_bGatewayLink.store(0);
    CloseClient(m_pGatewayClient);
}

int KNetConnectAgent::SendToGateway(const void* data, int length) {
    if (!m_pGatewayClient || !data || length <= 0) return 0;
    const uint32_t n = static_cast<uint32_t>(length);
    return m_pGatewayClient->SendPacket(data, &n) == S_OK ? 1 : 0;
}

// A null handler removes the entry. A minimum of 0 is raised to 1, as a message has at least its
// id byte.
void KNetConnectAgent::RegisterMsgHandler(unsigned char id, iKNetMsgTargetObject* handler, uint32_t minLength) {
    m_Handlers[id] = handler;
    m_MinLength[id] = handler ? (minLength ? minLength : 1) : 0;
}

int KNetConnectAgent::IsConnected(int game) const {
    return game ? m_bGameLink.load() : m_bGatewayLink.load();
}

void KNetConnectAgent::SetTimeout(bool stop, unsigned int length) {
    if (!m_bGatewayLink.load() && !m_bGameLink.load()) return;
    if (stop) {
        m_uTimeoutStart = 0;
        return;
    }
    const uint32_t now = NetTickCount();
    // A start of 0 means that no time-out is running, so a clock reading of exactly 0 is stored as
    // 1.
    m_uTimeoutStart = now ? now : 1;
    m_uTimeoutLength = length;
}

// Does no teardown itself, since the client reporting the event would be released during its own
// callback; Pulse does it later.
void KNetConnectAgent::OnLinkEvent(uintptr_t userValue, const uint32_t* event) {
    if (!event || *event != CLIENT_EVENT_CLOSED) return;
    KNetConnectAgent& a = App().NetAgent();
    const int up = userValue ? a.m_bGameLink.load() : a.m_bGatewayLink.load();
    if (up) a.m_bDisconnectPending.store(1);
}

void KNetConnectAgent::Pulse() {
    // 1. The answer time-out.
    if (m_uTimeoutStart && NetTickCount() - m_uTimeoutStart >= m_uTimeoutLength) {
        // Stopped before anything else so that it fires once. The elapsed time is an unsigned
        // difference and survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        m_uTimeoutStart = 0;
        m_bDisconnectPending.store(1);
        const int state = GetCurrentState();
        if (state == CLIENT_STATE_LOGIN || state == CLIENT_STATE_SELCHAR) {
            UiHooks().CloseWindowsOnTimeout(state);
            UiHooks().ShowConnectInfo(5, 1001, 0);
        }
    }

    // 2. A pending disconnect.
    if (m_bDisconnectPending.load()) {
        if (GetCurrentState() == CLIENT_STATE_PLAY) {
            if (UiHooks().IsDisconnectOpen()) {
                App().Login().OnConnectionLost();
            } else {
                // Saved before LeaveWorld, while the player's world still exists.
                UiHooks().SavePlayerUiConfig();
                CoreAction::LeaveWorld(App().Core(), 0, 0);
                UiHooks().ShowDisconnect(m_bKicked.load() != 0);
            }
        }
        // Cleared after the world is left, so a close reported meanwhile does not start a second
        // round; m_bKicked has been read by then.
        m_bDisconnectPending.store(0);
        m_bKicked.store(0);
        App().Login().Reset();
        return;
    }

    // 3. Gateway frames: one message each.
    while (m_bGatewayLink.load() && m_pGatewayClient) {
        uint32_t len = 0;
        const void* p = m_pGatewayClient->ReceivePacket(&len);
        if (!p || len == 0) break;
        const auto* b = static_cast<const uint8_t*>(p);
        const uint8_t id = b[0];
        iKNetMsgTargetObject* h = m_Handlers[id];
        // An id outside the range, without a handler or with too short a message is dropped, and
        // the loop goes on to the next frame.
        if (id < 0x31 || id > 0xFD || !h || len < m_MinLength[id]) continue;
        t_FrameCopy.assign(b, b + len);
        h->OnNetMessage(t_FrameCopy.data(), len);
        // Login answers echo the password digest: the copy keeps nothing.
        KLogin::Wipe(t_FrameCopy.data(), t_FrameCopy.size());
    }

    // 4. Game frames: several messages each.
    while (m_bGameReceive && m_bGameLink.load() && m_pGameClient) {
        uint32_t len = 0;
        const void* p = m_pGameClient->ReceivePacket(&len);
        if (!p || len == 0) break;
        const auto* b = static_cast<const uint8_t*>(p);
        m_GameFrame.assign(b, b + len);  // one buffer, reused frame after frame
        HandleGameFrame(m_GameFrame.data(), len);
    }

    // 5. The login's own waits.
    App().Login().Pulse();
}

// Passes each message of the frame to the core in turn, then looks at where the walk stopped,
// which is how a server switch is found.
void KNetConnectAgent::HandleGameFrame(const unsigned char* frame, uint32_t length) {
    if (!App().HasCore() || !frame) return;
    // The world library walks the frame; each message goes to the shell, and
    // the walk stops once a handler has ended the link (or the receiving).
    struct Walk {
        KNetConnectAgent* agent;
        // Whether the link was up at the start. If it was not, its absence does not end the walk.
        bool live;
    } walk{this, m_bGameReceive && m_pGameClient};
    const CoreFrameResult result = CoreSplitServerFrame(
        frame, length,
        [](void* context, const void* message, uint32_t size) {
            auto* w = static_cast<Walk*>(context);
            if (!App().HasCore()) return 0;
            App().Core().HandlePacket(message, size);
            return !w->live || (w->agent->m_bGameReceive && w->agent->m_pGameClient) ? 1 : 0;
        },
        &walk);
    // The server switch is the agent's own message: the world's walk stops
    // at it, and the rest of the frame belongs to the old server.
    if (result.stop == CORE_FRAME_UNSIZED && frame[result.offset] == NET_MSG_SERVER_SWITCH)
        OnServerSwitch(frame + result.offset, length - result.offset);
}

// Moves the player to another game server. A zero address or port names none: the player gets a
// message and the present link stays.
void KNetConnectAgent::OnServerSwitch(const unsigned char* msg, uint32_t length) {
    GwServerSwitch sw;
    if (!GwParseServerSwitch(msg, length, &sw)) return;  // truncated: dropped
    if (sw.address && sw.port) {
        UiHooks().SavePlayerUiConfig();
        CoreAction::ExitGame(App().Core(), 0, 0);
        if (ConnectGameByIp(sw.address, sw.port, sw.key)) {
            UiHooks().EnableBackgroundInput(0);
            // Started after the connect, because ConnectGameByIp first drops the old link, which
            // can clear the time-out, and SetTimeout does nothing without a link.
            SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
        } else {
            // The old world has already been left, so there is no way back; the next Pulse handles
            // this as a lost connection.
            m_bDisconnectPending.store(1);
        }
    } else {
        UiHooks().AddSystemMessage(WayClosedText().c_str());
    }
}

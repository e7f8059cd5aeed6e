// The network agent: the one object through which the game program talks to
// its two servers.  It loads the network plug-in, keeps the gateway and the
// game-server connections, runs the answer time-out, turns a closed link into
// an orderly disconnect at the next frame, and once a frame takes the
// received frames: a gateway frame is one message for the handler registered
// under its first byte; a game-server frame holds several messages, each
// sized and handled by the world library; message 0x35 moves the client to
// another game server.
//
// Everything runs on the main thread except OnLinkEvent, which only sets
// atomic flags.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "context/KAppContext.h"
#include "platform/DynLib.h"
#include "zezaded/IClient.h"

// A gateway message handler.
class iKNetMsgTargetObject {
public:
    // One whole gateway frame's payload; message[0] is the id it was
    // registered under and length >= 1 its real length.
    virtual void OnNetMessage(const unsigned char* message, uint32_t length) = 0;

protected:
    ~iKNetMsgTargetObject() = default;
};

// Game-server message 0x35: the server switch.
constexpr uint8_t NET_MSG_SERVER_SWITCH = 0x35;
constexpr uint32_t NET_SERVER_SWITCH_SIZE = 23;
// The handshake sent on a new game connection: 'B' and the 16-byte key.
constexpr uint8_t NET_GAME_HANDSHAKE_ID = 0x42;
constexpr uint32_t NET_GAME_KEY_SIZE = 16;
// Buffer size of the connections (bytes).
constexpr uint32_t NET_MESSAGE_BUFFER_SIZE = 0x80000;

class KNetConnectAgent {
public:
    KNetConnectAgent();
    virtual ~KNetConnectAgent();
    KNetConnectAgent(const KNetConnectAgent&) = delete;
    KNetConnectAgent& operator=(const KNetConnectAgent&) = delete;

    // Marks a disconnect when the game link is up.
    virtual void MarkDisconnect();

    // Loads the plug-in ("Zezaded" unless SetLibraryName changed it), creates
    // the factory and sets the buffer size; 1 on success.
    int Init();
    // Clears the handler table, closes both connections, releases the factory
    // and unloads the plug-in.
    void Exit();
    // Once a frame: time-out, pending disconnect, gateway frames, game frames.
    void Pulse();

    int ConnectGateway(const char* address, unsigned short port);
    int ConnectGame(const char* address, int port, const unsigned char* key16, int ignored);
    int ConnectGameByIp(uint32_t ipv4, int port, const unsigned char* key16);
    void DisconnectGateway();
    void DisconnectGame();
    int SendToGateway(const void* data, int length);
    // A handler (null removes it) and the shortest frame it reads: shorter
    // frames of that id are dropped before the handler sees them.
    void RegisterMsgHandler(unsigned char id, iKNetMsgTargetObject* handler, uint32_t minLength = 1);
    int IsConnected(int game) const;
    // stop: ends the running time-out; else starts one of length ms (only
    // while a link is up).
    void SetTimeout(bool stop, unsigned int length);
    int IsTimeoutRunning() const { return m_uTimeoutStart != 0; }
    void RequestDisconnect() { m_bDisconnectPending.store(1); }
    void SetKicked() {
        m_bKicked.store(1);
        m_bDisconnectPending.store(1);
    }
    int IsDisconnectPending() const { return m_bDisconnectPending.load(); }
    int IsGameReceiveOn() const { return m_bGameReceive; }
    IClient* GetGameClient() const { return m_pGameClient; }
    IClient* GetGatewayClient() const { return m_pGatewayClient; }

    // The event callback of both connections (user value 0 gateway, 1 game).
    static void OnLinkEvent(uintptr_t userValue, const uint32_t* event);

    // Walks one game-server frame with the world library's frame splitter,
    // handing each message to the world library's shell; where the splitter
    // stops at 0x35, the client switches servers.  A message that cannot be
    // sized or does not fit ends the walk, and so does a handler that ends
    // the game link.
    void HandleGameFrame(const unsigned char* frame, uint32_t length);

    // The plug-in to load (tests load a stand-in).
    void SetLibraryName(const char* name);

private:
    void OnServerSwitch(const unsigned char* msg, uint32_t length);
    int OpenClient(IClient** slot, const char* address, int port, uintptr_t userValue);
    static void CloseClient(IClient*& client);

    plat::DynLib m_Library;
    CreateInterfaceFn m_pCreateInterface = nullptr;
    IClientFactory* m_pFactory = nullptr;
    IClient* m_pGatewayClient = nullptr;
    IClient* m_pGameClient = nullptr;
    iKNetMsgTargetObject* m_Handlers[256] = {};
    uint32_t m_MinLength[256] = {};
    std::atomic<int> m_bGatewayLink{0};
    std::atomic<int> m_bGameLink{0};
    std::atomic<int> m_bDisconnectPending{0};
    uint32_t m_uTimeoutStart = 0;
    uint32_t m_uTimeoutLength = 0;
    int m_bGameReceive = 0;
    std::atomic<int> m_bKicked{0};
    char m_szLibrary[64] = "Zezaded";
    // Game frames are copied out of the connection's buffer before they are
    // handled (a handler may close the connection that holds them).
    std::vector<uint8_t> m_GameFrame;
};

// The program's network agent is App().NetAgent().

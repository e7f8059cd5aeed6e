// The client's side of the gateway dialogue: the server lists, the connection
// to the chosen gateway, the login, the role list, creating, deleting and
// selecting a character, and the hand-over to the game server.
//
// The login-stage windows drive it through the requests below and read its
// status and result code; they may also register an ILoginListener to be told
// when something changed.  The password never reaches this object: callers
// pass the password block (MakePasswordBlock), the form the gateway requires.
// The account and the block are kept in memory only (never written to disk)
// and wiped by Reset-free Forget and at exit.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "context/KAppContext.h"
#include "net/KLoginTypes.h"
#include "net/KNetConnectAgent.h"

class KLogin : public iKNetMsgTargetObject {
public:
    KLogin();
    ~KLogin();
    KLogin(const KLogin&) = delete;
    KLogin& operator=(const KLogin&) = delete;

    // --- password block --------------------------------------------------
    // out (64 bytes) := the MD5 digest of the password as 32 upper-case
    // hexadecimal digits, then zero bytes.  0 for a null or empty password.
    static int MakePasswordBlock(const char* password, char out[LOGIN_PASSWORD_BLOCK_SIZE]);
    // Overwrites memory so that the compiler cannot drop it.
    static void Wipe(void* data, size_t size);

    // --- requests (1 on success, 0 on refusal; a refusal sets result 1) ------
    // Connects to the selected server's entry (or, while
    // reconnecting, to the kept entry).  Always 1; the outcome arrives as the
    // connect-succeeded or connect-failed flag.
    int ConnectSelectedServer();
    // Only from status 0: resolves the address and connects to the gateway
    // at the port of "\Config.ini" [GameServer] Port (default 5622).
    int ConnectToGateway(const char* address);
    // Only from status 1 and with an account: sends the login request.
    int Login(const char* account, const char* passwordBlock, int remember);
    int ReLogin();
    int CreateRole(const KRoleInfo& role);
    int DeleteRole(int index, const char* passwordBlock);
    int SelectRole(int index, const char* account);
    void AutoReconnect();
    // From the world back to the character list of the same account: true
    // while in the world with the gateway, account and password block of
    // this login kept.
    int CanReturnToRoles() const;
    // Leaves the world as the exit window does (down to the login screen,
    // the game link closed), connects to the kept gateway again and logs the
    // kept account in; its role list leads on to the character selection
    // as a login does.  0 (nothing done) when CanReturnToRoles is false.
    int ReturnToRoles();
    void Reset();
    void OnConnectionLost();
    void OnWorldEntered();
    // Every frame while the connection box is shown: the re-login retry.
    void CheckReLoginTimer();
    int ClearConnectFlags();
    // Every frame (the network agent calls it): the wait after a failed
    // connect runs out here, never by blocking the main thread.
    void Pulse();

    // --- queries for the windows --------------------------------------------
    int GetStatus() const { return m_nStatus; }
    int TakeResult();
    int PeekResult() const { return m_nResult; }
    int GetRoleCount(int* lastIndex) const;
    int GetRoleInfo(int index, KRoleInfo* out) const;
    int GetAccount(char* out) const;
    void GetCredentials(char* account, char* passwordBlock) const;
    void KeepCredentials(const char* account, const char* passwordBlock);
    void SetAccount(const char* text);
    void SetRememberAccount(bool remember);
    int GetRememberAccount() const { return m_bRememberAccount; }
    int HasSavedLogin() const;
    int IsConnectFailed() const { return m_bConnectFailed; }
    int IsConnectSucceeded() const { return m_bConnectSucceeded; }
    int IsReconnecting() const { return m_bReconnecting; }
    int IsConnectWaiting() const { return m_bConnectWait; }
    int GetBusyRetries() const { return m_nBusyRetries; }
    int GetVirtualKeyboard() const { return m_bVirtualKeyboard; }
    int IsRoleCreated() const { return m_bRoleCreated; }
    const char* GetRoleName() const { return m_szRoleName; }
    const KServerEntry& GetKeptServer() const { return m_Server; }
    uint32_t GetLoginReplyValue() const { return m_uLoginReply; }

    // Server lists: arrays owned by the caller (delete[]), or null.
    KServerEntry* GetRegionList(int* count, int* selected);
    KServerEntry* GetServerList(int region, int* count, int* selected);
    void SyncRecentServers();
    void LoadLoginSettings();
    void SaveLoginSettings();

    void SetListener(ILoginListener* listener) { m_pListener = listener; }

    // The server the player chose in the server selection window (not
    // owned; null: none), which ConnectSelectedServer connects to.
    void SelectServer(KServerEntry* entry) { m_pSelectedServer = entry; }
    KServerEntry* GetSelectedServer() const { return m_pSelectedServer; }

    // Wipes the kept account, password block and role records (exit).
    void Forget();

    // iKNetMsgTargetObject: one gateway answer (a whole frame).
    void OnNetMessage(const unsigned char* message, uint32_t length) override;

    // Tests: the UI clock and the machine identifier the login compares.
    static void SetUiClockForTests(uint32_t (*now)());
    static void SetMachineIdForTests(uint32_t id, bool use);
    // Puts the login in a status without the traffic that leads there.
    void SetStatusForTests(int status) { m_nStatus = status; }
    void SetResultForTests(int result) { SetResult(result); }
    void SetKeptServerForTests(const KServerEntry& server) { m_Server = server; }

private:
    void SendLoginRequest(const char* account, const char* block, int reLogin, bool* sent);
    // Logs the kept account in with the kept password block (not kept again).
    void LoginKept();
    void OnLoginResult(const unsigned char* msg, uint32_t len);
    void OnRoleList(const unsigned char* msg, uint32_t len);
    void OnCreateDeleteResult(const unsigned char* msg, uint32_t len);
    void OnGameServerAddress(const unsigned char* msg, uint32_t len);
    void RegisterHandlers(bool on);
    void SetResult(int result);
    void Notify(KLoginEvent event);
    void FailConnect();
    uint32_t UiNow() const;
    uint32_t MachineId() const;

    int m_nStatus = 0;
    int m_nResult = 0;
    uint8_t m_bReconnecting = 0;
    int16_t m_nRoleCount = 0;
    KRoleInfo m_Roles[LOGIN_MAX_ROLES];
    uint32_t m_uLoginReply = 0;
    int m_nBusyRetries = 0;
    uint32_t m_uReLoginStart = 0;
    uint32_t m_uLastLoginTime = 0;
    int m_bReLoginRetry = 0;
    int m_bConnectFailed = 0;
    int m_bConnectSucceeded = 0;
    int m_nRegion = 0;
    KServerEntry m_Server;
    uint8_t m_KeptAccount[LOGIN_ACCOUNT_SIZE];         // complemented
    uint8_t m_KeptPassword[LOGIN_PASSWORD_BLOCK_SIZE];  // complemented
    char m_szRoleName[LOGIN_ROLE_NAME_SIZE];
    int m_bRememberAccount = 0;
    int m_bRememberPassword = 0;
    int m_bVirtualKeyboard = 0;
    int m_bRoleCreated = 0;
    int m_bSettingsLoaded = 0;
    // The wait after a failed connect (instead of sleeping on the main thread).
    int m_bConnectWait = 0;
    uint32_t m_uConnectWaitStart = 0;
    uint32_t m_uConnectWaitLength = 0;
    ILoginListener* m_pListener = nullptr;
    KServerEntry* m_pSelectedServer = nullptr;
};

// The program's login is App().Login().

// The program-wide pseudo-random sequence (seeded from the time at start).
uint32_t LoginRandomNext();
void SetLoginRandomSeed(uint32_t seed);

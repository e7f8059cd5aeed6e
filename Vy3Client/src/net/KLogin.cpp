/*
 * Runs the client's login as a state machine: connect to a gateway, send the credentials, receive
 * the role list, create, delete or select a role, then move on to the game server. m_nStatus says
 * which step is awaited; Login and the role requests check it before sending, and OnNetMessage
 * drops answers that do not belong to it. Outcomes go into m_nResult and the listener is told, so
 * Reset, which clears the result, has to come before SetResult. The account and password block are
 * kept complemented and survive Reset, which lets a reconnect log in again without the player.
 */
#include "net/KLogin.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "context/KAppContext.h"
#include "context/KState.h"
#include "context/KUiHooks.h"
#include "engine/KHeld.h"
#include "engine/KDebug.h"
#include "engine/KIniFile.h"
#include "engine/KMD5.h"
#include "engine/KMachineId.h"
#include "net/KGatewayProtocol.h"
#include "net/KHostResolve.h"
#include "net/KNetClock.h"

// The program's one login, for the whole run: never destroyed, as the
// program's last steps may still reach it (the application's exit wipes what
// it keeps).
KLogin& KAppContext::Login() const {
    static KLogin& login = *new KLogin();
    return login;
}

namespace {

const char kConfigFile[] = "\\Config.ini";

// One sequence for the whole login: the request filler and the length of the connect pause both
// come from it, so each draw shifts the ones after it.
uint32_t g_RandomSeed = static_cast<uint32_t>(std::time(nullptr));
// Null means the network tick count; see UiNow.
uint32_t (*g_UiClock)() = nullptr;
bool g_UseMachineIdForTests = false;
uint32_t g_MachineIdForTests = 0;

// The kept blocks are stored complemented; all 0xFF means none.
void Complement(uint8_t* dst, const void* src, size_t n) {
    const auto* s = static_cast<const uint8_t*>(src);
    // Its own inverse, so the same call stores and restores: 'a' (0x61) is kept as 0x9E and comes
    // back as 0x61.
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(~s[i]);
}

}  // namespace

uint32_t LoginRandomNext() {
    // The sequence relies on unsigned arithmetic wrapping at 32 bits. From seed 0 the first value
    // is 1541021.
    g_RandomSeed = g_RandomSeed * 244213u + 1541021u;
    return g_RandomSeed;
}

void SetLoginRandomSeed(uint32_t seed) { g_RandomSeed = seed; }

void KLogin::SetUiClockForTests(uint32_t (*now)()) { g_UiClock = now; }

void KLogin::SetMachineIdForTests(uint32_t id, bool use) {
    g_MachineIdForTests = id;
    g_UseMachineIdForTests = use;
}

KLogin::KLogin() {
    std::memset(m_Roles, 0, sizeof(m_Roles));
    std::memset(&m_Server, 0, sizeof(m_Server));
    // 0xFF is the complement of 0, so both blocks start out as empty texts and HasSavedLogin finds
    // nothing kept.
    std::memset(m_KeptAccount, 0xFF, sizeof(m_KeptAccount));
    std::memset(m_KeptPassword, 0xFF, sizeof(m_KeptPassword));
    std::memset(m_szRoleName, 0, sizeof(m_szRoleName));
}

KLogin::~KLogin() { Forget(); }

void KLogin::Wipe(void* data, size_t size) {
    // Writes through volatile may not be optimised away, even when the buffer is not read again.
    volatile auto* p = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void KLogin::Forget() {
    Wipe(m_KeptAccount, sizeof(m_KeptAccount));
    Wipe(m_KeptPassword, sizeof(m_KeptPassword));
    // The zeros of the wipe cannot stay: the tests for a first byte of 0xFF would take them for a
    // kept login.
    std::memset(m_KeptAccount, 0xFF, sizeof(m_KeptAccount));
    std::memset(m_KeptPassword, 0xFF, sizeof(m_KeptPassword));
    Wipe(m_Roles, sizeof(m_Roles));
    m_nRoleCount = 0;
    Wipe(m_szRoleName, sizeof(m_szRoleName));
    m_bRememberPassword = 0;
}

int KLogin::MakePasswordBlock(const char* password, char out[LOGIN_PASSWORD_BLOCK_SIZE]) {
    // Cleared first, so an empty or null password yields a block of zeros along with the 0.
    std::memset(out, 0, LOGIN_PASSWORD_BLOCK_SIZE);
    if (!password || !*password) return 0;
    return KVD_StringToMD5String(out, password) ? 1 : 0;
}

uint32_t KLogin::UiNow() const {
    const uint32_t t = g_UiClock ? g_UiClock() : NetTickCount();
    // 0 is kept free because in m_uReLoginStart it means that no re-login is running.
    return t ? t : 1;
}

uint32_t KLogin::MachineId() const {
    if (g_UseMachineIdForTests) return g_MachineIdForTests;
    static KOrigines origines;
    // Worked out once and then reused. OnLoginResult compares it with the id in the gateway's
    // answer, so it must stay the same between request and answer.
    static const uint32_t id = origines.GetCPUCode();
    return id;
}

void KLogin::SetResult(int result) {
    // Stored before the listener runs, so that the new value can be fetched from inside the event.
    // Callers change m_nStatus first for the same reason.
    m_nResult = result;
    Notify(KLoginEvent::StatusChanged);
}

void KLogin::Notify(KLoginEvent event) {
    if (m_pListener) m_pListener->OnLoginEvent(event);
}

int KLogin::TakeResult() {
    // Hands a result over once; a second call gives 0 until another result is stored.
    const int r = m_nResult;
    m_nResult = 0;
    return r;
}

void KLogin::RegisterHandlers(bool on) {
    // Turning off walks the same table with a null target, so an id added to g_GatewayAnswers is
    // covered both ways.
    iKNetMsgTargetObject* h = on ? this : nullptr;
    for (const KGatewayAnswer& a : g_GatewayAnswers) App().NetAgent().RegisterMsgHandler(a.id, h, a.minLength);
}

// --- connecting ------------------------------------------------------------

int KLogin::ConnectSelectedServer() {
    m_bConnectWait = 0;
    // A reconnect goes to the server already in m_Server and leaves the server windows alone;
    // otherwise the player's choice is copied in first.
    if (m_bReconnecting) {
        m_nStatus = LOGIN_S_IDLE;
        m_nResult = 0;
    } else {
        if (m_pSelectedServer) m_Server = *m_pSelectedServer;
        // Forces an end on both texts, so that later string calls on them stay inside the fields.
        m_Server.Title[sizeof(m_Server.Title) - 1] = 0;
        m_Server.Address[sizeof(m_Server.Address) - 1] = 0;
        m_nStatus = LOGIN_S_IDLE;
        m_nResult = 0;
        UiHooks().HideServerSelection();
        UiHooks().ShowConnectInfo(1, 1007, 0);
    }
    if (ConnectToGateway(m_Server.Address)) {
        // A reconnect logs in at once; otherwise the link waits in LOGIN_S_CONNECTED until Login
        // is called.
        if (m_bReconnecting) LoginKept();
        m_bConnectFailed = 0;
        m_bConnectSucceeded = 1;
        Notify(KLoginEvent::GatewayConnected);
    } else {
        m_nStatus = LOGIN_S_IDLE;
        if (m_bReconnecting) m_bReconnecting = 0;
        else UiHooks().ShowConnectInfo(3, 1007, 0);
        // The pause before the failure is reported runs out in Pulse.
        m_bConnectWait = 1;
        m_uConnectWaitStart = NetTickCount();
        // Between 3000 and 9999 ticks: a draw of 15000 leaves 15000 % 7000 = 1000 and gives 4000.
        m_uConnectWaitLength = 3000 + LoginRandomNext() % 7000;
    }
    // 1 on failure too; the outcome is told through the flags and events.
    return 1;
}

void KLogin::Pulse() {
    // Has to be called regularly while the wait runs, or the failed connection goes unreported.
    if (m_bConnectWait && NetTickCount() - m_uConnectWaitStart >= m_uConnectWaitLength) FailConnect();
}

void KLogin::FailConnect() {
    // Cleared first, so that the failure is reported once and not again at the next Pulse.
    m_bConnectWait = 0;
    m_bConnectFailed = 1;
    Notify(KLoginEvent::GatewayFailed);
}

int KLogin::ConnectToGateway(const char* address) {
    // Connecting starts from idle alone; a caller that may still hold a link has to Reset first,
    // as ReturnToRoles does.
    if (m_nStatus != LOGIN_S_IDLE || !address) {
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    // This value also stands when the settings file cannot be opened.
    int port = LOGIN_DEFAULT_GATEWAY_PORT;
    if (KHeldIni cfg{g_OpenIniFile(kConfigFile, 0, 0)})
        cfg->GetInteger("GameServer", "Port", LOGIN_DEFAULT_GATEWAY_PORT, &port);
    g_DebugLog("[Login] Connect to Gateway: %s", address);
    char dotted[64];
    // The range is checked before the cast to 16 bits, which would turn 65537 into port 1. The
    // tests run in order, so a bad port costs no host lookup.
    if (port <= 0 || port > 0xFFFF || !ResolveHostToDotted(address, dotted, sizeof(dotted)) ||
        !App().NetAgent().ConnectGateway(dotted, static_cast<unsigned short>(port))) {
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    // Done before the status allows Login to send, so that the first answer finds its handler.
    RegisterHandlers(true);
    m_nStatus = LOGIN_S_CONNECTED;
    SetResult(0);
    return 1;
}

// --- requests ----------------------------------------------------------------

void KLogin::SendLoginRequest(const char* account, const char* block, int reLogin, bool* sent) {
    uint8_t buf[GW_LOGIN_REQUEST_SIZE];
    // The filler goes in before the builder runs, which writes around offsets 103..106; the other
    // order would overwrite the request.
    GwFillRandom(buf, sizeof(buf));
    uint8_t pw[LOGIN_PASSWORD_BLOCK_SIZE] = {};
    // strnlen allows a block that fills its whole size without a terminator; a shorter one is
    // padded with zeros.
    if (block) std::memcpy(pw, block, strnlen(block, LOGIN_PASSWORD_BLOCK_SIZE));
    GwBuildLoginRequest(buf, account, pw, MachineId(), reLogin);
    *sent = App().NetAgent().SendToGateway(buf, sizeof(buf)) != 0;
    // Both buffers hold credentials, so they are wiped whether or not the send worked.
    Wipe(buf, sizeof(buf));
    Wipe(pw, sizeof(pw));
    if (*sent) App().NetAgent().SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
}

int KLogin::Login(const char* account, const char* passwordBlock, int remember) {
    // Refused (the gateway link may have gone meanwhile): the waiting
    // connection box hears of it as a failure.
    if (m_nStatus != LOGIN_S_CONNECTED || !account || !*account) {
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    bool sent = false;
    SendLoginRequest(account, passwordBlock, 0, &sent);
    if (!sent) {
        m_bReconnecting = 0;
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    m_uLastLoginTime = UiNow();
    // OnLoginResult accepts an answer only if it echoes the kept account and block. Credentials
    // sent with remember 0 must therefore be the kept ones already, as in LoginKept.
    if (remember) KeepCredentials(account, passwordBlock);
    m_nStatus = LOGIN_S_LOGIN_SENT;
    SetResult(0);
    return 1;
}

int KLogin::ReLogin() {
    App().NetAgent().SetTimeout(true, 0);
    // Starts the limit of 10000 that CheckReLoginTimer watches; being non-zero, it also marks the
    // re-login as running.
    m_uReLoginStart = UiNow();
    m_nStatus = LOGIN_S_RELOGIN;
    m_nResult = 0;
    char account[LOGIN_ACCOUNT_SIZE + 1] = {};
    char block[LOGIN_PASSWORD_BLOCK_SIZE + 1] = {};
    GetCredentials(account, block);
    bool sent = false;
    SendLoginRequest(account, block, 1, &sent);
    Wipe(account, sizeof(account));
    Wipe(block, sizeof(block));
    if (!sent) {
        // Nothing went out, so no answer and no time-out will ever come.
        Reset();
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    m_uLastLoginTime = UiNow();
    // The result was set to 0 above, so just the status change is left to tell.
    Notify(KLoginEvent::StatusChanged);
    return 1;
}

int KLogin::CreateRole(const KRoleInfo& role) {
    const size_t n = strnlen(role.Name, sizeof(role.Name));
    // Needs the role list on hand, a free slot, a series of 1 to 5 and a name of 1 to 31 bytes,
    // the same lengths the builder takes.
    if (m_nStatus != LOGIN_S_ROLES || m_nRoleCount >= LOGIN_MAX_ROLES || role.Series < 1 || role.Series > 5 ||
        n < 1 || n > 31) {
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    const std::vector<uint8_t> req = GwBuildCreateRequest(role);
    if (req.empty() || !App().NetAgent().SendToGateway(req.data(), static_cast<int>(req.size()))) {
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    App().NetAgent().SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
    // Kept because the game server's answer must carry this name to be accepted.
    std::memset(m_szRoleName, 0, sizeof(m_szRoleName));
    std::memcpy(m_szRoleName, role.Name, n);
    m_nStatus = LOGIN_S_CREATING;
    SetResult(0);
    return 1;
}

int KLogin::DeleteRole(int index, const char* passwordBlock) {
    if (m_nStatus != LOGIN_S_ROLES || index < 0 || index >= m_nRoleCount || !passwordBlock) {
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    uint8_t buf[GW_DELETE_REQUEST_SIZE];
    GwFillRandom(buf, sizeof(buf));
    uint8_t account[LOGIN_ACCOUNT_SIZE];
    // The account is the kept one, while the password block is the caller's.
    Complement(account, m_KeptAccount, sizeof(account));
    uint8_t pw[LOGIN_PASSWORD_BLOCK_SIZE] = {};
    std::memcpy(pw, passwordBlock, strnlen(passwordBlock, LOGIN_PASSWORD_BLOCK_SIZE));
    GwBuildDeleteRequest(buf, account, pw, m_Roles[index].Name);
    const bool sent = App().NetAgent().SendToGateway(buf, sizeof(buf)) != 0;
    Wipe(buf, sizeof(buf));
    Wipe(account, sizeof(account));
    Wipe(pw, sizeof(pw));
    if (!sent) {
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    App().NetAgent().SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
    // The answer is read as a single result byte, so OnCreateDeleteResult finds the role by this
    // name.
    std::snprintf(m_szRoleName, sizeof(m_szRoleName), "%s", m_Roles[index].Name);
    m_nStatus = LOGIN_S_DELETING;
    SetResult(0);
    return 1;
}

int KLogin::SelectRole(int index, const char* account) {
    if (m_nStatus != LOGIN_S_ROLES || index < 0 || index >= m_nRoleCount || !account || !*account) {
        // Also reached when a reconnect gets an empty role list: index 0 is then out of range, and
        // the reconnect ends here.
        m_bReconnecting = 0;
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    uint8_t buf[GW_SELECT_REQUEST_SIZE];
    GwBuildSelectRequest(buf, account, m_Roles[index].Name);
    const bool sent = App().NetAgent().SendToGateway(buf, sizeof(buf)) != 0;
    Wipe(buf, sizeof(buf));
    if (!sent) {
        SetResult(LOGIN_R_FAILED);
        return 0;
    }
    App().NetAgent().SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
    // OnGameServerAddress compares this name with the one in the answer, and a later reconnect
    // looks for it in the role list.
    std::snprintf(m_szRoleName, sizeof(m_szRoleName), "%s", m_Roles[index].Name);
    SaveLoginSettings();
    m_nStatus = LOGIN_S_SELECTING;
    SetResult(0);
    return 1;
}

void KLogin::AutoReconnect() {
    Reset();
    if (!HasSavedLogin()) return;
    // Set after Reset, which clears it. From here on the answer handlers carry the login through
    // to the role without the player.
    m_bReconnecting = 1;
    if (!m_Server.Address[0]) {
        int count = 0, selected = 0;
        // The returned array is the caller's to free, and its entries are not needed here.
        delete[] GetServerList(-1, &count, &selected);
    }
    ConnectSelectedServer();
}

int KLogin::CanReturnToRoles() const {
    // The address has to be there too, since ReturnToRoles connects to m_Server as it stands.
    return m_nStatus == LOGIN_S_IN_WORLD && m_KeptAccount[0] != 0xFF && m_KeptPassword[0] != 0xFF &&
                   m_Server.Address[0]
               ? 1
               : 0;
}

int KLogin::ReturnToRoles() {
    if (!CanReturnToRoles()) return 0;
    SetState(CLIENT_STATE_LOGIN);
    // Back to idle, as ConnectToGateway demands. m_bReconnecting is 0 after this, so OnRoleList
    // stops at the roles instead of selecting the last one.
    Reset();
    // As after the login window's own request: the connection box waits for
    // the role list over the login screen; a failure shows there and leads
    // back to the server list.
    UiHooks().CloseLoginMenu();
    UiHooks().ShowConnectInfo(2, LOGIN_S_ROLES, 0);
    if (ConnectToGateway(m_Server.Address)) LoginKept();
    return 1;
}

void KLogin::LoginKept() {
    char account[LOGIN_ACCOUNT_SIZE + 1] = {};
    char block[LOGIN_PASSWORD_BLOCK_SIZE + 1] = {};
    GetCredentials(account, block);
    // remember is 0 because these are the kept credentials already.
    Login(account, block, 0);
    Wipe(account, sizeof(account));
    Wipe(block, sizeof(block));
}

void KLogin::Reset() {
    // The network is touched only if a link was in use. Roles, role name, server and kept
    // credentials stay as they are; AutoReconnect relies on that.
    if (m_nStatus != LOGIN_S_IDLE) {
        RegisterHandlers(false);
        App().NetAgent().DisconnectGame();
        App().NetAgent().DisconnectGateway();
        m_nStatus = LOGIN_S_IDLE;
    }
    m_bConnectFailed = 0;
    m_bConnectSucceeded = 0;
    m_bConnectWait = 0;
    m_bRoleCreated = 0;
    m_nResult = 0;
    m_uReLoginStart = 0;
    m_bReconnecting = 0;
    // The result is 0 by now; a caller with an outcome to report calls SetResult after Reset.
    Notify(KLoginEvent::StatusChanged);
}

void KLogin::OnConnectionLost() {
    // The Reset below leaves the login idle, so a second report of the same loss changes nothing.
    if (m_nStatus == LOGIN_S_IDLE) return;
    Reset();
    SetResult(LOGIN_R_FAILED);
}

void KLogin::OnWorldEntered() {
    App().NetAgent().SetTimeout(true, 0);
    // The time-out is lifted in any case, but the rest belongs to the status that
    // OnGameServerAddress sets, so it runs once per login.
    if (m_nStatus != LOGIN_S_GAME_CONNECTED) return;
    char account[LOGIN_ACCOUNT_SIZE + 1] = {};
    GetCredentials(account, nullptr);
    UiHooks().SetPlayerFolder(account, m_szRoleName);
    Wipe(account, sizeof(account));
    UiHooks().CreateUserFolder();
    SetState(CLIENT_STATE_PLAY);
    m_nStatus = LOGIN_S_IN_WORLD;
    m_bReconnecting = 0;
    SetResult(0);
}

void KLogin::CheckReLoginTimer() {
    if (!m_bReLoginRetry) return;
    const uint32_t now = UiNow();
    // Two limits: more than 10000 since ReLogin gives up, more than 3000 since the last request
    // sends another. With the start at 1000, a check at 11001 ends it; with the last request at
    // 1000, a check at 4001 sends again.
    if (now - m_uReLoginStart > 10000) {
        Reset();
        m_nBusyRetries = 0;
        m_uReLoginStart = 0;
        m_bReLoginRetry = 0;
        m_nStatus = LOGIN_S_IDLE;
        SetResult(LOGIN_R_RELOGIN_TIMEOUT);
    } else if (now - m_uLastLoginTime > 3000) {
        // Cleared so that one refusal leads to one retry; OnLoginResult has to ask for the next.
        // The status is put back because Login accepts no other.
        m_bReLoginRetry = 0;
        m_nStatus = LOGIN_S_CONNECTED;
        char account[LOGIN_ACCOUNT_SIZE + 1] = {};
        char block[LOGIN_PASSWORD_BLOCK_SIZE + 1] = {};
        GetCredentials(account, block);
        Login(account, block, 1);
        Wipe(account, sizeof(account));
        Wipe(block, sizeof(block));
    }
}

int KLogin::ClearConnectFlags() {
    m_bConnectFailed = 0;
    m_bConnectSucceeded = 0;
    return 1;
}

// --- answers -----------------------------------------------------------------

void KLogin::OnNetMessage(const unsigned char* message, uint32_t length) {
    if (!message || length == 0) return;
    // The status decides along with the id: an answer that comes late or unasked finds another
    // status and is dropped.
    switch (message[0]) {
    case GW_LOGIN:
        if (m_nStatus == LOGIN_S_LOGIN_SENT || m_nStatus == LOGIN_S_RELOGIN) OnLoginResult(message, length);
        break;
    case GW_ROLE_LIST:
        if (m_nStatus == LOGIN_S_ACCEPTED) OnRoleList(message, length);
        break;
    case GW_CREATE_DELETE_RESULT:
        if (m_nStatus == LOGIN_S_CREATING || m_nStatus == LOGIN_S_DELETING) OnCreateDeleteResult(message, length);
        break;
    case GW_GAME_SERVER:
        if (m_nStatus == LOGIN_S_SELECTING) OnGameServerAddress(message, length);
        break;
    default:
        break;
    }
}

void KLogin::OnLoginResult(const unsigned char* msg, uint32_t len) {
    GwLoginResult r;
    if (!GwParseLoginResult(msg, len, &r)) return;
    char account[LOGIN_ACCOUNT_SIZE + 1] = {};
    char block[LOGIN_PASSWORD_BLOCK_SIZE + 1] = {};
    GetCredentials(account, block);
    // The gateway's answer has to echo the kept account and block; one for other credentials is
    // ignored and changes nothing.
    const bool same = std::strcmp(account, r.account) == 0 && std::strcmp(block, r.passwordBlock) == 0;
    Wipe(account, sizeof(account));
    Wipe(block, sizeof(block));
    Wipe(r.passwordBlock, sizeof(r.passwordBlock));
    if (!same) return;

    if (r.result == 1) {
        // An acceptance counts only with this machine's own id in it; otherwise it is reported as
        // a failure.
        if (r.machineId == MachineId()) {
            App().NetAgent().SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
            m_nStatus = LOGIN_S_ACCEPTED;
            m_uLoginReply = r.replyValue;
            m_nBusyRetries = 0;
            m_uReLoginStart = 0;
            m_bReLoginRetry = 0;
            SetResult(LOGIN_R_ACCEPTED);
        } else {
            if (!(m_nStatus == LOGIN_S_CONNECTED && !m_bReconnecting)) Reset();
            SetResult(LOGIN_R_FAILED);
        }
        return;
    }

    int result = LOGIN_R_FAILED;
    // Codes that set LOGIN_S_CONNECTED keep the link for another try; the others leave the status
    // as it was. A plain login refused with 2 is still in LOGIN_S_LOGIN_SENT, so it reaches the
    // Reset below and the link is cut before the result is set.
    switch (r.result) {
    case 2: result = LOGIN_R_ACCOUNT_OR_PASSWORD; break;
    case 3: result = LOGIN_R_LOGIN_3; break;
    case 4: result = LOGIN_R_LOGIN_4; m_nStatus = LOGIN_S_CONNECTED; break;
    case 6: result = LOGIN_R_LOGIN_6; m_nStatus = LOGIN_S_CONNECTED; break;
    case 11: result = LOGIN_R_LOGIN_11; break;
    case 12: result = LOGIN_R_LOGIN_12; m_nStatus = LOGIN_S_CONNECTED; break;
    case 13: result = LOGIN_R_LOGIN_13; break;
    case 14: result = LOGIN_R_LOGIN_14; break;
    case 15: result = LOGIN_R_LOGIN_15; m_nStatus = LOGIN_S_CONNECTED; break;
    case 16: result = LOGIN_R_LOGIN_16; m_nStatus = LOGIN_S_CONNECTED; break;
    case 5:
        // The first six busy answers since the counter was cleared are reported as LOGIN_R_BUSY.
        // The seventh gives 0, and a running re-login then asks CheckReLoginTimer for a retry.
        if (m_nBusyRetries < 6) {
            ++m_nBusyRetries;
            m_nStatus = LOGIN_S_CONNECTED;
            result = LOGIN_R_BUSY;
        } else {
            result = 0;
            if (m_uReLoginStart) m_bReLoginRetry = 1;
        }
        break;
    default: break;
    }
    // Closing: the connection stays for another try only in status 1.  The
    // result code is kept across the reset so that the windows still see it.
    if (m_nStatus == LOGIN_S_CONNECTED) {
        if (m_bReconnecting) Reset();
    } else if (!(m_uReLoginStart && !m_bReconnecting)) {
        Reset();
    }
    SetResult(result);
}

void KLogin::OnRoleList(const unsigned char* msg, uint32_t len) {
    GwRoleList list;
    if (!GwParseRoleList(msg, len, &list)) return;
    // Cleared whole, so that a shorter list leaves no old role behind it.
    std::memset(m_Roles, 0, sizeof(m_Roles));
    for (int i = 0; i < list.count; ++i) m_Roles[i] = list.roles[i];
    m_nRoleCount = static_cast<int16_t>(list.count);
    App().NetAgent().SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
    if (!m_bReconnecting) SetState(CLIENT_STATE_SELCHAR);
    // Has to be set before the SelectRole below, which refuses in any other status.
    m_nStatus = LOGIN_S_ROLES;
    SetResult(0);
    Notify(KLoginEvent::RolesChanged);
    if (m_bReconnecting) {
        // Stays at the first role when the last one used is no longer listed.
        int index = 0;
        for (int i = 0; i < m_nRoleCount; ++i)
            if (m_szRoleName[0] && std::strcmp(m_Roles[i].Name, m_szRoleName) == 0) index = i;
        char account[LOGIN_ACCOUNT_SIZE + 1] = {};
        GetCredentials(account, nullptr);
        SelectRole(index, account);
        Wipe(account, sizeof(account));
    }
}

void KLogin::OnCreateDeleteResult(const unsigned char* msg, uint32_t len) {
    uint8_t result = 0;
    if (!GwParseCreateDeleteResult(msg, len, &result)) return;
    if (m_nStatus == LOGIN_S_CREATING) {
        if (result == 1) {
            App().NetAgent().SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
            m_bRoleCreated = 1;
            // No select request is sent for a new role: the next answer awaited is the game
            // server's, matched against the name CreateRole kept.
            m_nStatus = LOGIN_S_SELECTING;
            SetResult(LOGIN_R_CREATED);
        } else {
            App().NetAgent().SetTimeout(true, 0);
            // Back to the role list, so that another name can be tried on the same link.
            m_nStatus = LOGIN_S_ROLES;
            SetResult(result == 2 ? LOGIN_R_CREATE_2 : result == 3 ? LOGIN_R_CREATE_3 : LOGIN_R_CREATE_FAILED);
        }
        return;
    }
    // Deleting.
    App().NetAgent().SetTimeout(true, 0);
    m_nStatus = LOGIN_S_ROLES;
    if (result == 0) {
        SetResult(LOGIN_R_DELETE_REFUSED);
        return;
    }
    char account[LOGIN_ACCOUNT_SIZE + 1] = {};
    GetCredentials(account, nullptr);
    // Account and role are set first, as DeletePlayerFolder is given no name of its own.
    UiHooks().SetPlayerFolder(account, m_szRoleName);
    Wipe(account, sizeof(account));
    UiHooks().DeletePlayerFolder();
    for (int i = 0; i < m_nRoleCount; ++i) {
        if (std::strcmp(m_Roles[i].Name, m_szRoleName) != 0) continue;
        // Later roles move down so that the list has no gap: deleting index 1 of 3 moves index 2
        // to 1, and the freed slot 2 is cleared.
        for (int j = i; j + 1 < m_nRoleCount; ++j) m_Roles[j] = m_Roles[j + 1];
        --m_nRoleCount;
        std::memset(&m_Roles[m_nRoleCount], 0, sizeof(KRoleInfo));
        break;
    }
    SetResult(LOGIN_R_DELETED);
    Notify(KLoginEvent::RolesChanged);
    SetState(CLIENT_STATE_SELSVR);
}

void KLogin::OnGameServerAddress(const unsigned char* msg, uint32_t len) {
    GwGameServer g;
    if (!GwParseGameServer(msg, len, &g)) return;
    // The four codes from LOGIN_R_GAME_SERVER_1 on have to be consecutive: answer 3 gives
    // LOGIN_R_GAME_SERVER_1 + 2. An answer of 5 with the wrong role name ends as
    // LOGIN_R_GAME_SERVER_OTHER.
    const int refusal = g.answer >= 1 && g.answer <= 4 ? LOGIN_R_GAME_SERVER_1 + g.answer - 1
                                                       : LOGIN_R_GAME_SERVER_OTHER;
    if (std::strncmp(g.roleName, m_szRoleName, sizeof(m_szRoleName)) != 0) {
        Reset();
        SetResult(refusal);
        return;
    }
    App().NetAgent().SetTimeout(true, 0);
    if (g.answer == 5) {
        char dotted[64];
        // The game server is reached at the gateway's own host.
        if (g.address && ResolveHostToDotted(m_Server.Address, dotted, sizeof(dotted)) &&
            App().NetAgent().ConnectGame(dotted, g.port, g.key, 0)) {
            // Reached with the game link already standing; the gateway is let go after that, not
            // before.
            m_nStatus = LOGIN_S_GAME_CONNECTED;
            RegisterHandlers(false);
            App().NetAgent().DisconnectGateway();
            // A game server that takes the link but never lets the player in
            // is given up like an answer that never comes.
            App().NetAgent().SetTimeout(false, LOGIN_ANSWER_TIMEOUT_MS);
            SetResult(0);
        } else {
            Reset();
            SetResult(LOGIN_R_FAILED);
        }
        Wipe(g.key, sizeof(g.key));
        return;
    }
    Wipe(g.key, sizeof(g.key));
    Reset();
    SetResult(refusal);
}

// --- queries -----------------------------------------------------------------

int KLogin::GetRoleCount(int* lastIndex) const {
    // lastIndex may be null. It gets the place of the last used role, or 0 when that role is not
    // listed.
    if (lastIndex) {
        *lastIndex = 0;
        if (m_szRoleName[0])
            for (int i = 0; i < m_nRoleCount; ++i)
                if (std::strcmp(m_Roles[i].Name, m_szRoleName) == 0) *lastIndex = i;
    }
    return m_nRoleCount;
}

int KLogin::GetRoleInfo(int index, KRoleInfo* out) const {
    if (index < 0 || index >= m_nRoleCount) return 0;
    // out may be null, to ask just whether the index exists.
    if (out) *out = m_Roles[index];
    return 1;
}

int KLogin::GetAccount(char* out) const {
    // out needs LOGIN_ACCOUNT_SIZE bytes and is filled whole; with nothing kept it becomes an
    // empty text. The return value is the remember flag, not whether an account was found.
    if (out) {
        uint8_t a[LOGIN_ACCOUNT_SIZE];
        Complement(a, m_KeptAccount, sizeof(a));
        a[LOGIN_ACCOUNT_SIZE - 1] = 0;
        std::memcpy(out, a, sizeof(a));
        Wipe(a, sizeof(a));
    }
    return m_bRememberAccount;
}

void KLogin::GetCredentials(char* account, char* passwordBlock) const {
    if (account) {
        Complement(reinterpret_cast<uint8_t*>(account), m_KeptAccount, LOGIN_ACCOUNT_SIZE);
        account[LOGIN_ACCOUNT_SIZE - 1] = 0;
    }
    // Writes the full block and no terminator, so the callers here pass a zeroed buffer one byte
    // longer and can use it as text.
    if (passwordBlock) Complement(reinterpret_cast<uint8_t*>(passwordBlock), m_KeptPassword, LOGIN_PASSWORD_BLOCK_SIZE);
}

// A null argument leaves its part as it was, which lets SetAccount change the account alone. An
// empty text is stored as 0xFF bytes and so counts as none.
void KLogin::KeepCredentials(const char* account, const char* passwordBlock) {
    if (account) {
        uint8_t a[LOGIN_ACCOUNT_SIZE] = {};
        std::memcpy(a, account, strnlen(account, LOGIN_ACCOUNT_SIZE - 1));
        Complement(m_KeptAccount, a, sizeof(a));
        Wipe(a, sizeof(a));
    }
    if (passwordBlock) {
        uint8_t p[LOGIN_PASSWORD_BLOCK_SIZE] = {};
        std::memcpy(p, passwordBlock, strnlen(passwordBlock, LOGIN_PASSWORD_BLOCK_SIZE));
        Complement(m_KeptPassword, p, sizeof(p));
        Wipe(p, sizeof(p));
    }
}

void KLogin::SetAccount(const char* text) {
    if (!text || !*text) return;
    char a[LOGIN_ACCOUNT_SIZE] = {};
    const size_t n = strnlen(text, LOGIN_ACCOUNT_SIZE - 1);
    // Only A to Z change, 'A' (65) to 'a' (97); other bytes pass through, whatever the locale.
    for (size_t i = 0; i < n; ++i) a[i] = (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] + 32) : text[i];
    KeepCredentials(a, nullptr);
    Wipe(a, sizeof(a));
}

void KLogin::SetRememberAccount(bool remember) {
    m_bRememberAccount = remember ? 1 : 0;
    // A password is not remembered without its account.
    if (!remember) m_bRememberPassword = 0;
}

int KLogin::HasSavedLogin() const {
    // A reconnect needs the whole set: both credentials, a role to select and a server.
    return m_KeptAccount[0] != 0xFF && m_KeptPassword[0] != 0xFF && m_szRoleName[0] && m_Server.Title[0] ? 1 : 0;
}

#include "services/KAddinServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/LocalSocket.h"
#include "platform/ProcessInfo.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"

namespace {

// The server that listens now: the context's events go to its connections.
KAddinServer* g_pListening = nullptr;

int SinkToServer(intptr_t connection, const char* line) {
    return g_pListening ? g_pListening->Send(connection, line) : 0;
}

// The folder made for our sockets in the temporary folder when the user has
// no private runtime folder.
std::string OwnTempFolderName() { return "vy3client-" + std::to_string(plat::UserId()); }

// Sockets of our earlier runs whose process is gone are removed.
void RemoveStaleSockets(const std::string& folder) {
    for (const std::string& name : plat::ListFolder(folder)) {
        int pid = 0;
        char tail[8] = {};
        if (std::sscanf(name.c_str(), "vy3client-%d.%7s", &pid, tail) != 2 || std::strcmp(tail, "addin") != 0 ||
            pid <= 0)
            continue;
        if (plat::ProcessIsRunning(pid)) continue;
        plat::RemoveOwnLocalSocket(folder + "/" + name);
    }
}

std::string DefaultPath() {
    const std::string name = "vy3client-" + std::to_string(plat::ProcessId()) + ".addin";
    if (const std::string runtime = plat::UserRuntimeFolder(); !runtime.empty()) {
        RemoveStaleSockets(runtime);
        return runtime + "/" + name;
    }
    // Otherwise a folder of this user's own in the temporary folder; it is
    // removed again when the socket goes and nothing else is left in it.
    const std::string folder = plat::TempFolder() + "/" + OwnTempFolderName();
    plat::MakePrivateFolder(folder);
    if (!plat::IsPrivateFolder(folder)) return {};
    RemoveStaleSockets(folder);
    return folder + "/" + name;
}

}  // namespace

KAddinServer& AddinServer() {
    static KAddinServer s_Server;
    return s_Server;
}

KAddinServer::~KAddinServer() { Stop(); }

int KAddinServer::Start() {
    const std::string path = DefaultPath();
    return path.empty() ? 0 : Start(path);
}

int KAddinServer::Start(const std::string& path) {
    Stop();
    // A socket left behind by an earlier run of ours is replaced; anything
    // else at that place stays and start fails.
    if (!m_Listener.Listen(path, 8)) return 0;
    m_Path = path;
    m_bAccepted = false;
    g_pListening = this;
    App().UiContext().SetEventSink(&SinkToServer);
    return 1;
}

void KAddinServer::Stop() {
    while (!m_Connections.empty()) Close(m_Connections.begin()->first);
    if (m_Listener.IsOpen()) {
        m_Listener.Close();
        const std::string folder = m_Path.substr(0, m_Path.find_last_of('/'));
        const std::string leaf = folder.substr(folder.find_last_of('/') + 1);
        if (leaf == OwnTempFolderName()) plat::RemoveEmptyFolder(folder);
        if (g_pListening == this) {
            g_pListening = nullptr;
            App().UiContext().SetEventSink(nullptr);
        }
    }
    m_Path.clear();
}

const char* const ADDIN_REFUSED_LINE = "too many add-in connections: the game takes 16 at once; this one is closed";
static_assert(ADDIN_CONNECTIONS_MAX == 16, "the refusal names the most connections");

void KAddinServer::Accept() {
    while (true) {
        plat::LocalStream stream = m_Listener.AcceptSameUser();
        if (!stream.IsOpen()) return;
        if (m_Connections.size() >= ADDIN_CONNECTIONS_MAX) {
            // A new connection's queue is empty: the line fits, or the peer
            // went already.  What the peer sent is read before it is closed:
            // a connection closed with bytes unread is reset, and its peer
            // may lose the line.
            stream.Send(ADDIN_REFUSED_LINE, std::strlen(ADDIN_REFUSED_LINE) + 1);
            char unread[4096];
            for (size_t drained = 0; drained < ADDIN_QUEUE_MAX; drained += sizeof(unread)) {
                const plat::NetResult got = stream.Receive(unread, sizeof(unread));
                if (got.status != plat::NetStatus::Ok || got.count == 0) break;
            }
            if (m_nRefused++ == 0)
                std::fprintf(stderr,
                             "add-in connection refused: %zu are open, the most the game takes (told once)\n",
                             ADDIN_CONNECTIONS_MAX);
            continue;
        }
        Connection connection;
        connection.stream = std::move(stream);
        m_Connections.emplace(m_nNextId++, std::move(connection));
    }
}

bool KAddinServer::Read(Connection& connection) {
    char buffer[4096];
    while (!connection.ended && connection.in.size() <= ADDIN_LINE_MAX * 4) {
        const plat::NetResult got = connection.stream.Receive(buffer, sizeof(buffer));
        if (got.status == plat::NetStatus::WouldBlock) break;
        if (got.status != plat::NetStatus::Ok) {
            connection.ended = true;  // the lines sent before the end still run
            break;
        }
        connection.in.append(buffer, got.count);
    }
    // An overlong line, complete or not, ends the connection.
    return TakeAddinLines(connection.in, 0, nullptr);
}

// Runs waiting lines, one per connection in turn, until the poll's count or
// the frame's script budget is spent.  While they wait for a collection, it
// runs first on what is left of the frame's budget.
void KAddinServer::RunLines() {
    int left = ADDIN_LINES_PER_POLL;
    bool ranAny = true;
    bool first = true;
    while (left > 0 && ranAny) {
        ranAny = false;
        // This round's order: after the connection served first last time.
        std::vector<intptr_t> ids;
        for (auto it = m_Connections.upper_bound(m_nLastFirst); it != m_Connections.end(); ++it)
            ids.push_back(it->first);
        for (auto it = m_Connections.begin(); it != m_Connections.end() && it->first <= m_nLastFirst; ++it)
            ids.push_back(it->first);
        for (const intptr_t id : ids) {
            if (left == 0) return;
            const auto it = m_Connections.find(id);  // a line may close one
            if (it == m_Connections.end()) continue;
            if (!UiScript_FrameHasRoom()) {
                if (it->second.in.find_first_of(std::string_view("\0\n", 2)) == std::string::npos) continue;
                if (!UiScript_CollectForWaitingLines()) return;
            }
            std::vector<std::string> lines;
            if (!TakeAddinLines(it->second.in, 1, &lines)) {
                Close(id);
                continue;
            }
            if (lines.empty()) continue;
            if (first) m_nLastFirst = id;
            first = false;
            ranAny = true;
            --left;
            KAddinLineEnd end;
            RunAddinLine(lines[0].c_str(), id, &end);
            const auto ran = m_Connections.find(id);
            if (ran != m_Connections.end()) TellLineEnd(id, ran->second, end);
        }
    }
}

namespace {
const char* const kFailureNames[] = {"", "a syntax error", "a run-time error", "out of memory"};
}  // namespace

// Whether another line about add-in lines may go to standard error: at most
// ADDIN_TOLD_MAX in a run, then one that says no more follow.
bool KAddinServer::MayTell() {
    if (m_nTold < ADDIN_TOLD_MAX) {
        ++m_nTold;
        return true;
    }
    if (m_nTold == ADDIN_TOLD_MAX) {
        ++m_nTold;
        std::fprintf(stderr,
                     "add-in lines: %d lines about stopped and failed lines were told in this run, the most; no more "
                     "are told\n",
                     ADDIN_TOLD_MAX);
    }
    return false;
}

void KAddinServer::TellLineEnd(intptr_t id, Connection& connection, const KAddinLineEnd& end) {
    if (end.stopped) {
        if (connection.stoppedLines++ == 0 && MayTell())
            std::fprintf(stderr,
                         "script line ran too long on add-in connection %ld (told once; how many of its lines "
                         "did follows when it closes)\n",
                         static_cast<long>(id));
        return;
    }
    const auto kind = static_cast<size_t>(end.failure);
    if (kind == 0 || kind >= std::size(connection.failedLines)) return;
    ++m_nFailedLines;
    m_LastFailure = end.message;
    if (connection.failedLines[kind]++ == 0 && MayTell())
        std::fprintf(stderr,
                     "script line failed with %s on add-in connection %ld: %s (told once; how many of its lines "
                     "did follows when it closes)\n",
                     kFailureNames[kind], static_cast<long>(id), end.message.c_str());
}

bool TakeAddinLines(std::string& pending, int maxLines, std::vector<std::string>* lines) {
    size_t start = 0;
    int taken = 0;
    while (taken < maxLines) {
        size_t end = start;
        while (end < pending.size() && pending[end] != '\0' && pending[end] != '\n') ++end;
        if (end == pending.size()) break;
        if (end - start > ADDIN_LINE_MAX) return false;
        if (end > start) {
            if (lines) lines->emplace_back(pending, start, end - start);
            ++taken;
        }
        start = end + 1;
    }
    pending.erase(0, start);
    // An unterminated line longer than the limit ends the connection.
    size_t rest = 0;
    while (rest < pending.size() && pending[rest] != '\0' && pending[rest] != '\n') ++rest;
    return rest <= ADDIN_LINE_MAX;
}

bool KAddinServer::Flush(Connection& connection) {
    while (!connection.out.empty()) {
        const plat::NetResult sent = connection.stream.Send(connection.out.data(), connection.out.size());
        if (sent.status != plat::NetStatus::Ok) return sent.status == plat::NetStatus::WouldBlock;
        connection.out.erase(0, sent.count);
    }
    return true;
}

void KAddinServer::Close(intptr_t id) {
    const auto it = m_Connections.find(id);
    if (it == m_Connections.end()) return;
    if (it->second.stoppedLines > 1 && MayTell())
        std::fprintf(stderr, "script line ran too long on add-in connection %ld: %d of its lines in all\n",
                     static_cast<long>(id), it->second.stoppedLines);
    for (size_t kind = 1; kind < std::size(it->second.failedLines); ++kind)
        if (it->second.failedLines[kind] > 1 && MayTell())
            std::fprintf(stderr, "script line failed with %s on add-in connection %ld: %d of its lines in all\n",
                         kFailureNames[kind], static_cast<long>(id), it->second.failedLines[kind]);
    m_Connections.erase(it);
    App().UiContext().ForgetConnection(id);
}

void KAddinServer::Poll() {
    if (!m_Listener.IsOpen()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!m_bAccepted || now - m_LastAccept >= std::chrono::milliseconds(ADDIN_ACCEPT_INTERVAL_MS)) {
        m_bAccepted = true;
        m_LastAccept = now;
        Accept();
    }
    std::vector<intptr_t> ids;
    for (const auto& [id, connection] : m_Connections) ids.push_back(id);
    for (const intptr_t id : ids)
        if (!Read(m_Connections.at(id))) Close(id);
    RunLines();
    ids.clear();
    for (const auto& [id, connection] : m_Connections) ids.push_back(id);
    for (const intptr_t id : ids) {
        const auto it = m_Connections.find(id);
        if (it == m_Connections.end()) continue;
        Connection& connection = it->second;
        const bool waiting = connection.in.find_first_of(std::string_view("\0\n", 2)) != std::string::npos;
        if ((connection.ended && !waiting) || !Flush(connection)) Close(id);
    }
}

void KAddinServer::BeginFrame() {
    if (UiScript_BeginFrame() && m_Listener.IsOpen()) RunLines();
}

int KAddinServer::Send(intptr_t connection, const char* line) {
    const auto it = m_Connections.find(connection);
    if (it == m_Connections.end() || !line) return 0;
    const size_t length = std::strlen(line) + 1;
    if (it->second.out.size() + length > ADDIN_QUEUE_MAX) return 0;
    it->second.out.append(line, length);
    Flush(it->second);
    return 1;
}

#include "services/KAddinServer.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/KUiContext.h"
#include "services/UiScript.h"

namespace {

// The server that listens now: the context's events go to its connections.
KAddinServer* g_pListening = nullptr;

int SinkToServer(intptr_t connection, const char* line) {
    return g_pListening ? g_pListening->Send(connection, line) : 0;
}

// A folder of our own: not a link, owned by this user, no access for others.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// Sockets of our earlier runs whose process is gone are removed.
void RemoveStaleSockets(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        int pid = 0;
        char tail[8] = {};
        if (std::sscanf(entry->d_name, "vy3client-%d.%7s", &pid, tail) != 2 || std::strcmp(tail, "addin") != 0 ||
            pid <= 0)
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

std::string DefaultPath() {
    const std::string name = "vy3client-" + std::to_string(::getpid()) + ".addin";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && IsPrivateFolder(runtime)) {
        RemoveStaleSockets(runtime);
        return std::string(runtime) + "/" + name;
    }
    // Otherwise a folder of this user's own in the temporary folder; it is
    // removed again when the socket goes and nothing else is left in it.
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vy3client-" + std::to_string(::geteuid());
    ::mkdir(folder.c_str(), 0700);
    if (!IsPrivateFolder(folder)) return {};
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
    sockaddr_un address {};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket left behind by an earlier run of ours is replaced; anything
    // else at that place stays and start fails.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::umask(old);
    if (bound != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return 0;
    }
    m_nListen = fd;
    m_Path = path;
    g_pListening = this;
    g_UiContext.SetEventSink(&SinkToServer);
    return 1;
}

void KAddinServer::Stop() {
    while (!m_Connections.empty()) Close(m_Connections.begin()->first);
    if (m_nListen >= 0) {
        ::close(m_nListen);
        ::unlink(m_Path.c_str());
        const std::string folder = m_Path.substr(0, m_Path.find_last_of('/'));
        const std::string leaf = folder.substr(folder.find_last_of('/') + 1);
        if (leaf == "vy3client-" + std::to_string(::geteuid())) ::rmdir(folder.c_str());
        if (g_pListening == this) {
            g_pListening = nullptr;
            g_UiContext.SetEventSink(nullptr);
        }
    }
    m_nListen = -1;
    m_Path.clear();
}

void KAddinServer::Accept() {
    while (true) {
        const int fd = ::accept4(m_nListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        ucred peer {};
        socklen_t size = sizeof(peer);
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer) ||
            peer.uid != ::geteuid() || m_Connections.size() >= ADDIN_CONNECTIONS_MAX) {
            ::close(fd);
            continue;
        }
        Connection connection;
        connection.fd = fd;
        m_Connections.emplace(m_nNextId++, std::move(connection));
    }
}

bool KAddinServer::Read(intptr_t id, Connection& connection, int* budget) {
    char buffer[4096];
    bool open = true;
    while (connection.in.size() <= ADDIN_LINE_MAX * 4) {
        const ssize_t got = ::recv(connection.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got == 0) {
            open = false;  // the lines sent before the end still run
            break;
        }
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) open = false;
            break;
        }
        connection.in.append(buffer, static_cast<size_t>(got));
    }
    std::vector<std::string> lines;
    if (!TakeAddinLines(connection.in, *budget, &lines)) return false;
    for (const std::string& line : lines) {
        --*budget;
        RunAddinLine(line.c_str(), id);
    }
    return open;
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
        const ssize_t sent = ::send(connection.fd, connection.out.data(), connection.out.size(),
                                    MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        connection.out.erase(0, static_cast<size_t>(sent));
    }
    return true;
}

void KAddinServer::Close(intptr_t id) {
    const auto it = m_Connections.find(id);
    if (it == m_Connections.end()) return;
    ::close(it->second.fd);
    m_Connections.erase(it);
    g_UiContext.ForgetConnection(id);
}

void KAddinServer::Poll() {
    if (m_nListen < 0) return;
    Accept();
    int budget = ADDIN_LINES_PER_POLL;
    std::vector<intptr_t> ids;
    for (const auto& [id, connection] : m_Connections) ids.push_back(id);
    for (const intptr_t id : ids) {
        const auto it = m_Connections.find(id);
        if (it == m_Connections.end()) continue;
        if (!Read(id, it->second, &budget)) {
            Close(id);
            continue;
        }
        const auto again = m_Connections.find(id);
        if (again != m_Connections.end() && !Flush(again->second)) Close(id);
    }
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

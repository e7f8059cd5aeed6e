// Add-ins: other programs of the same user that send script lines to the
// game and hear its events.  They connect to a local stream socket in the
// user's runtime folder; a connection whose peer runs as another user is
// closed at once.  Each message is one script line of at most
// ADDIN_LINE_MAX bytes ended by a NUL or a newline; event lines go back
// ended by a NUL.  Everything is polled from the main thread and never
// blocks: a connection that does not read its events loses those that do
// not fit in its queue.  A line the script budget stops is told on standard
// error as "script line ran too long" once per connection, at the first;
// when the connection closes, the number of its lines stopped follows when
// more than one was.  A line that fails (a syntax error, a run-time error,
// out of memory) is told the same way, once per connection for each of
// these kinds, with the first one's error text.  These lines are told
// ADDIN_TOLD_MAX times in a run at most (an add-in that connects again and
// again would write them without end); one more says that no more follow.
// A connection past ADDIN_CONNECTIONS_MAX is told why in one line (ended by
// a NUL, as events are), what it sent is read, and it is closed; standard
// error is told at the first such.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/LocalSocket.h"

struct KAddinLineEnd;

constexpr size_t ADDIN_LINE_MAX = 4096;
constexpr size_t ADDIN_QUEUE_MAX = 64 * 1024;
constexpr size_t ADDIN_CONNECTIONS_MAX = 16;
// Event names one connection may register.
constexpr size_t ADDIN_EVENTS_MAX = 256;
// Lines run per poll.  A poll also stops running lines once the frame's
// script budget is spent (UiScript_FrameHasRoom), and the rest wait for
// later polls.  Connections take turns, one line each, starting after the
// one served first last time, so that a flood from one add-in delays the
// others by one line at most.
constexpr int ADDIN_LINES_PER_POLL = 64;
// New connections are taken at most this often (a poll runs every tick;
// looking for one costs a system call that makes and drops a socket).
constexpr int ADDIN_ACCEPT_INTERVAL_MS = 250;
// Lines about add-in lines stopped or failed told on standard error in a
// run.
constexpr int ADDIN_TOLD_MAX = 32;

class KAddinServer {
public:
    KAddinServer() = default;
    ~KAddinServer();
    KAddinServer(const KAddinServer&) = delete;
    KAddinServer& operator=(const KAddinServer&) = delete;

    // Listens at the default place ($XDG_RUNTIME_DIR, else a private
    // folder in the temporary folder) or at the given path; 1 on success.
    int Start();
    int Start(const std::string& path);
    void Stop();
    // Accepts (the first poll after Start, then at most every
    // ADDIN_ACCEPT_INTERVAL_MS), reads and runs waiting lines, writes queued
    // events.
    void Poll();
    // Begins the scripts' frame (UiScript_BeginFrame, at each paint): lines
    // that waited for its collection run at once on what it left of the
    // frame's script budget.
    void BeginFrame();
    // Queues one event line for a connection: 1 when taken, 0 otherwise.
    int Send(intptr_t connection, const char* line);
    const std::string& GetPath() const { return m_Path; }
    size_t GetConnectionCount() const { return m_Connections.size(); }
    // Lines that failed with an error since the start, and the last one's
    // error text (for measurements).
    int GetFailedLineCount() const { return m_nFailedLines; }
    const std::string& GetLastFailure() const { return m_LastFailure; }

private:
    struct Connection {
        plat::LocalStream stream;
        std::string in;
        std::string out;
        bool ended = false;  // the peer closed: its complete lines still run
        // Its lines the script budget stopped, and those that failed, by the
        // kind of failure (KLineFailure): the first of each is told on
        // standard error at once, the count when the connection closes.
        int stoppedLines = 0;
        int failedLines[4] = {};
    };
    void TellLineEnd(intptr_t id, Connection& connection, const KAddinLineEnd& end);
    bool MayTell();
    void Accept();
    // False when the connection must go (an overlong line, a broken stream
    // with nothing left to run).
    bool Read(Connection& connection);
    void RunLines();
    bool Flush(Connection& connection);
    void Close(intptr_t id);

    plat::LocalListener m_Listener;
    std::string m_Path;
    intptr_t m_nNextId = 1;
    // When the last poll looked for new connections; none yet.
    std::chrono::steady_clock::time_point m_LastAccept{};
    bool m_bAccepted = false;
    // The connection served first by the last poll that ran a line.
    intptr_t m_nLastFirst = 0;
    std::map<intptr_t, Connection> m_Connections;
    // Connections refused for being one too many; the first is told.
    int m_nRefused = 0;
    // Lines about stopped and failed lines told so far; one more once the
    // line that no more follow was told.
    int m_nTold = 0;
    int m_nFailedLines = 0;
    std::string m_LastFailure;
};

// The line a connection past ADDIN_CONNECTIONS_MAX gets before it is closed.
extern const char* const ADDIN_REFUSED_LINE;

KAddinServer& AddinServer();

// Takes up to maxLines complete lines (ended by a NUL or a newline; empty
// ones skipped) from the front of the bytes received so far.  False when a
// line, or the unfinished rest, is longer than ADDIN_LINE_MAX: the
// connection is then dropped.
bool TakeAddinLines(std::string& pending, int maxLines, std::vector<std::string>* lines);

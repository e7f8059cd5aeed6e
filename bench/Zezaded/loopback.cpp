// Frames per second through a connection on 127.0.0.1, beside a plain socket
// that moves the same bytes.  The server is a thread in this program.
//
//   FrameEcho:  SendPacket, the server unscrambles and answers with a server
//               frame of the same payload, ReceivePacket until it is there.
//   PlainEcho:  the same byte counts written and read on a bare socket.
//   FrameStream / PlainStream: the server streams frames; the client takes them.
//
// Both sides wait and read alike: ours has its worker thread read what the
// socket holds in chunks of up to 4096 bytes while the caller spins (yielding)
// on ReceivePacket; the plain side spins (yielding) on a non-blocking recv of
// up to 4096 bytes into a buffer and takes each frame from that buffer.  The
// difference is what our framing, unscrambling and worker hand-over cost.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zezaded/IClient.h"

extern "C" HRESULT CreateInterface(REFIID riid, void** ppv);

namespace {

constexpr uint32_t kReceiveKey = 0x13572468;
constexpr uint32_t kSendKey = 0x24681357;

void Xor(uint8_t* p, size_t n, uint32_t key) {
    for (size_t i = 0; i < n; ++i) p[i] ^= static_cast<uint8_t>(key >> (8 * (i % 4)));
}

bool ReadAll(int fd, void* buf, size_t n) {
    auto* p = static_cast<uint8_t*>(buf);
    while (n) {
        ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* buf, size_t n) {
    auto* p = static_cast<const uint8_t*>(buf);
    while (n) {
        ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

enum class Mode { FrameEcho, PlainEcho, FrameStream, PlainStream };

// One listening socket, one client, served by a thread until the client goes.
class Server {
public:
    Server(Mode mode, size_t payload) : mode_(mode), payload_(payload) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        ::listen(listen_, 1);
        socklen_t len = sizeof(sa);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Server() {
        stop_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
        ::close(listen_);
    }
    uint16_t port() const { return port_; }

private:
    void Run() {
        fd_ = ::accept(listen_, nullptr, nullptr);
        if (fd_ < 0) return;
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        const bool framed = mode_ == Mode::FrameEcho || mode_ == Mode::FrameStream;
        if (framed) {
            uint8_t g[34] = {};
            g[2] = 0x20;
            const uint32_t r = ~kReceiveKey, s = ~kSendKey;
            std::memcpy(g + 10, &r, 4);
            std::memcpy(g + 14, &s, 4);
            if (!WriteAll(fd_, g, sizeof(g))) return;
        }
        std::vector<uint8_t> in(payload_ + 6), out(payload_ + 2);
        out[0] = static_cast<uint8_t>(out.size());
        out[1] = static_cast<uint8_t>(out.size() >> 8);
        if (mode_ == Mode::FrameStream || mode_ == Mode::PlainStream) {
            std::vector<uint8_t> burst;
            for (int i = 0; i < 64; ++i) burst.insert(burst.end(), out.begin(), out.end());
            while (!stop_ && WriteAll(fd_, burst.data(), burst.size())) {
            }
            return;
        }
        uint32_t key = kSendKey;
        while (!stop_ && ReadAll(fd_, in.data(), in.size())) {
            if (framed) {
                // Unscramble with the client's key in force, rescramble for the way back.
                uint32_t next;
                std::memcpy(&next, in.data() + 2, 4);
                Xor(in.data() + 6, payload_, key);
                key = next;
                std::memcpy(out.data() + 2, in.data() + 6, payload_);
                Xor(out.data() + 2, payload_, kReceiveKey);
            }
            if (!WriteAll(fd_, out.data(), out.size())) break;
        }
    }

    Mode mode_;
    size_t payload_;
    int listen_ = -1;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Client {
    IClientFactory* factory = nullptr;
    IClient* client = nullptr;
    explicit Client(uint16_t port) {
        void* p = nullptr;
        CreateInterface(IID_IClientFactory, &p);
        factory = static_cast<IClientFactory*>(p);
        const uint32_t size = 524288;
        factory->SetBufferSize(&size);
        factory->CreateClient(IID_IClient, &p);
        client = static_cast<IClient*>(p);
        client->Startup();
        const char* address = "127.0.0.1";
        client->Connect(&address, port, CLIENT_CONNECT_GUARD);
    }
    ~Client() {
        client->Cleanup();
        client->Release();
        factory->Release();
    }
    // Takes one packet, spinning until it is there.
    uint32_t Take() {
        uint32_t n = 0;
        while (client->ReceivePacket(&n) && n == 0) std::this_thread::yield();
        return n;
    }
};

int PlainConnect(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    return fd;
}

// The plain side's reader: spins (yielding) on non-blocking reads of up to
// the worker's chunk size, as our caller spins on ReceivePacket.
class PlainReader {
public:
    explicit PlainReader(int fd) : fd_(fd) {}
    bool Take(uint8_t* out, size_t n) {
        while (buffered_.size() - start_ < n) {
            if (start_ > 0) {
                buffered_.erase(buffered_.begin(), buffered_.begin() + static_cast<ptrdiff_t>(start_));
                start_ = 0;
            }
            const size_t had = buffered_.size();
            buffered_.resize(had + kChunk);
            const ssize_t got = ::recv(fd_, buffered_.data() + had, kChunk, MSG_DONTWAIT);
            buffered_.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
            if (got < 0) std::this_thread::yield();
        }
        std::memcpy(out, buffered_.data() + start_, n);
        start_ += n;
        return true;
    }

private:
    static constexpr size_t kChunk = 4096;  // the worker's read size (kIOBufferSize)
    int fd_;
    std::vector<uint8_t> buffered_;
    size_t start_ = 0;
};

void BM_FrameEcho(benchmark::State& state) {
    const size_t payload = static_cast<size_t>(state.range(0));
    Server server(Mode::FrameEcho, payload);
    Client c(server.port());
    std::string data(payload, 'p');
    const uint32_t n = static_cast<uint32_t>(payload);
    for (auto _ : state) {
        c.client->SendPacket(data.data(), &n);
        if (c.Take() != n) state.SkipWithError("lost a frame");
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainEcho(benchmark::State& state) {
    const size_t payload = static_cast<size_t>(state.range(0));
    Server server(Mode::PlainEcho, payload);
    int fd = PlainConnect(server.port());
    std::vector<uint8_t> out(payload + 6, 'p'), in(payload + 2);
    PlainReader reader(fd);
    for (auto _ : state) {
        WriteAll(fd, out.data(), out.size());
        if (!reader.Take(in.data(), in.size())) state.SkipWithError("lost bytes");
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ::close(fd);
}

void BM_FrameStream(benchmark::State& state) {
    const size_t payload = static_cast<size_t>(state.range(0));
    Server server(Mode::FrameStream, payload);
    Client c(server.port());
    for (auto _ : state) {
        if (c.Take() != payload) state.SkipWithError("bad frame");
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainStream(benchmark::State& state) {
    const size_t payload = static_cast<size_t>(state.range(0));
    Server server(Mode::PlainStream, payload);
    int fd = PlainConnect(server.port());
    std::vector<uint8_t> in(payload + 2);
    PlainReader reader(fd);
    for (auto _ : state) {
        if (!reader.Take(in.data(), in.size())) state.SkipWithError("lost bytes");
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ::close(fd);
}

}  // namespace

BENCHMARK(BM_FrameEcho)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_PlainEcho)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_FrameStream)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_PlainStream)->Arg(64)->Arg(1024)->UseRealTime();

BENCHMARK_MAIN();

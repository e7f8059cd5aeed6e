// One connection to one server behind IClient: the socket client below, the
// two message buffers and the frame assembly of received bytes.
#pragma once

#include <atomic>
#include <mutex>

#include "FrameAssembler.h"
#include "IOBuffer.h"
#include "SocketClient.h"
#include "zezaded/IClient.h"

namespace RodovoDuzaZad {

// Also bounds the frames a server may send: one longer than the input buffer marks the stream bad.
constexpr uint32_t kDefaultMessageBufferSize = 16384;

// Callers use the public methods from their own threads, while the worker calls ReadRoom,
// ReadCompleted and OnConnectionEstablished.
class CGameClient final : public IClient, public CSocketClient {
public:
    // messageBufferSize 0 means kDefaultMessageBufferSize.
    explicit CGameClient(uint32_t messageBufferSize);
    ~CGameClient() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Startup() override;
    HRESULT Cleanup() override;
    HRESULT Connect(const char* const* address, int32_t port, uint16_t guard) override;
    HRESULT SetEventCallback(uintptr_t userValue, ClientEventCallback callback) override;
    HRESULT SendPacket(const void* data, const uint32_t* length) override;
    const void* ReceivePacket(uint32_t* length) override;
    HRESULT Disconnect() override;

    uint32_t GetMessageBufferSize() const { return messageBufferSize_; }

protected:
    void OnConnectionEstablished() override;
    void OnConnectionClosed() override;
    void OnConnectionOpened(uint64_t serial) override;
    size_t ReadRoom() override;
    bool ReadCompleted(CIOBuffer* buffer, uint64_t serial) override;

private:
    void RaiseEvent(uint32_t event);

    // Starts at 0: the first reference comes from AddRef or QueryInterface, not from construction.
    std::atomic<int32_t> refs_{0};
    // Members are built in declaration order: this size feeds messageAllocator_, which supplies
    // the two buffers that frames_ refers to. Reordering them would use unbuilt members.
    const uint32_t messageBufferSize_;
    CIOBuffer::Allocator messageAllocator_;
    // Keeps userValue_ and callback_ a matching pair.
    std::mutex callbackLock_;
    uintptr_t userValue_ = 0;
    ClientEventCallback callback_ = nullptr;
    // Guards frames_, both buffers and inputSerial_. OnConnectionOpened takes it with the socket
    // lock held, so never take the socket lock while holding this one.
    std::mutex messageLock_;
    CIOBuffer* input_ = nullptr;
    CIOBuffer* output_ = nullptr;
    CFrameAssembler frames_;
    uint64_t inputSerial_ = 0;  // the connection whose bytes the input holds
};

}  // namespace RodovoDuzaZad

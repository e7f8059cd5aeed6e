/*
 * Lets a caller exchange packets with one server while a worker thread does the receiving.
 * Received bytes go from the worker through ReadCompleted into the input buffer; ReceivePacket
 * moves one frame at a time from there to the output buffer, and both sides meet under
 * messageLock_. Sending runs on the caller's thread and changes the send key after each frame.
 * Startup has to come before Connect, because Open refuses to connect without a running worker.
 */
#include "GameClient.h"

#include "Exceptions.h"
#include "WireFormat.h"

namespace RodovoDuzaZad {

namespace {
constexpr size_t kMaxFreeBuffers = 2;

CIOBuffer* Take(CIOBuffer::Allocator& a) { return a.Allocate(); }
}  // namespace

CGameClient::CGameClient(uint32_t messageBufferSize)
    : CSocketClient(kMaxFreeBuffers, kIOBufferSize),
      messageBufferSize_(messageBufferSize ? messageBufferSize : kDefaultMessageBufferSize),
      messageAllocator_(messageBufferSize_, kMaxFreeBuffers),
      input_(Take(messageAllocator_)),
      output_(Take(messageAllocator_)),
      frames_(*input_, *output_) {}

CGameClient::~CGameClient() {
    // The worker calls into this object: it ends before anything here goes.
    try {
        StopAndWait();
    } catch (...) {
    }
    // Both go back while messageAllocator_ still exists; its destructor then deletes what lies on
    // its free list.
    output_->Release();
    input_->Release();
}

HRESULT CGameClient::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClient)) {
        AddRef();
        *ppv = static_cast<IClient*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CGameClient::AddRef() { return static_cast<ULONG>(refs_.fetch_add(1) + 1); }

ULONG CGameClient::Release() {
    // fetch_sub answers the count before the call: with one reference left it gives 1, n becomes 0
    // and the object deletes itself.
    const int32_t n = refs_.fetch_sub(1) - 1;
    if (n == 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(n);
}

HRESULT CGameClient::Startup() {
    try {
        StartWorker();
        return S_OK;
    } catch (const CException& e) {
        OnTrace(("CGameClient::Startup Exception: " + e.GetWhere() + " - " + e.GetMessageText()).c_str());
    } catch (...) {
        OnTrace("CGameClient::Startup - Unexpected exception");
    }
    return E_FAIL;
}

HRESULT CGameClient::Cleanup() {
    try {
        CloseConnection();
        StopAndWait();
        return S_OK;
    } catch (const CException& e) {
        OnTrace(("CConnectManager::Cleanup Exception: " + e.GetWhere() + " - " + e.GetMessageText()).c_str());
    } catch (...) {
        OnTrace("CConnectManager::Cleanup Unexpected exception");
    }
    return E_FAIL;
}

HRESULT CGameClient::Connect(const char* const* address, int32_t port, uint16_t guard) {
    if (guard != CLIENT_CONNECT_GUARD) return E_FAIL;
    try {
        if (!address || !*address || !plat::ParseDottedQuad(*address, nullptr)) return E_FAIL;
        SetServer(*address, port);
        // Blocks the caller through connect and greeting. Open also answers false while a
        // connection is already open, but the new address is stored by then.
        return Open() ? S_OK : E_FAIL;
    } catch (const CException& e) {
        OnTrace(("Exception: " + e.GetWhere() + " - " + e.GetMessageText()).c_str());
    } catch (...) {
        OnTrace("Unexpected exception");
    }
    return E_FAIL;
}

HRESULT CGameClient::SetEventCallback(uintptr_t userValue, ClientEventCallback callback) {
    std::lock_guard<std::mutex> g(callbackLock_);
    userValue_ = userValue;
    callback_ = callback;
    return S_OK;
}

HRESULT CGameClient::SendPacket(const void* data, const uint32_t* length) {
    if (!data || !length || *length == 0) return E_FAIL;
    // Too large for one frame: refused, and the send key stays as it is.
    if (*length > kMaxClientPayload) return E_FAIL;
    try {
        CIOBufferHolder buffer(IOAllocator().Allocate());
        const uint32_t nextKey = g_NextKeyValue();
        if (!BuildClientFrame(*buffer.get(), data, *length, GetSendKey(), nextKey)) return E_FAIL;
        SendBuffer(buffer.get());
        // The key changes only after the frame built with the old one was handed over. S_OK does
        // not promise delivery: SendBuffer reports nothing back.
        SetSendKey(nextKey);
        return S_OK;
    } catch (...) {
        OnTrace("SendPacket - Unexpected exception");
        return E_FAIL;
    }
}

const void* CGameClient::ReceivePacket(uint32_t* length) {
    size_t n;
    const void* data;
    {
        std::lock_guard<std::mutex> g(messageLock_);
        n = frames_.TakeFrame(GetReceiveKey());
        // Points into output_, so the caller must be done with the bytes before the next
        // ReceivePacket overwrites them.
        data = output_->GetBuffer();
    }
    // The worker stops watching the socket while the input is full; this wakes it if it is waiting
    // for room.
    if (n) NotifyRoomFreed();
    if (length) *length = static_cast<uint32_t>(n);
    return data;
}

HRESULT CGameClient::Disconnect() {
    try {
        CloseConnection();
    } catch (...) {
    }
    return S_OK;
}

void CGameClient::RaiseEvent(uint32_t event) {
    ClientEventCallback callback;
    uintptr_t userValue;
    {
        std::lock_guard<std::mutex> g(callbackLock_);
        callback = callback_;
        userValue = userValue_;
    }
    // Called outside callbackLock_, so the callback may itself call SetEventCallback without a
    // deadlock.
    if (callback) callback(userValue, &event);
}

void CGameClient::OnConnectionEstablished() { RaiseEvent(CLIENT_EVENT_CONNECTED); }

// Runs on whichever thread closes the connection, with the socket lock still held.
void CGameClient::OnConnectionClosed() { RaiseEvent(CLIENT_EVENT_CLOSED); }

void CGameClient::OnConnectionOpened(uint64_t serial) {
    // Bytes left from an earlier connection were scrambled with other keys.
    std::lock_guard<std::mutex> g(messageLock_);
    // Open calls this before it publishes the socket. Until then, frames left from a closed
    // connection can still be taken.
    frames_.Reset();
    inputSerial_ = serial;
}

size_t CGameClient::ReadRoom() {
    std::lock_guard<std::mutex> g(messageLock_);
    return frames_.Room();
}

bool CGameClient::ReadCompleted(CIOBuffer* buffer, uint64_t serial) {
    std::lock_guard<std::mutex> g(messageLock_);
    // Drops the late bytes but answers true, since false would report bad data for a connection
    // that is already gone.
    if (serial != inputSerial_) return true;  // a connection closed meanwhile
    const auto result = frames_.Append(buffer->GetBuffer(), buffer->GetUsed());
    buffer->ClearData();
    return result != CFrameAssembler::AppendResult::BadStream;
}

}  // namespace RodovoDuzaZad

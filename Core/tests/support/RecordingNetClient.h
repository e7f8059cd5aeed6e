// An IClient that records every packet sent, byte for byte, and can hand
// out queued frames through ReceivePacket.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "zezaded/IClient.h"

class RecordingNetClient : public IClient {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return refs > 0 ? --refs : 0; }
    HRESULT Startup() override { return S_OK; }
    HRESULT Cleanup() override { return S_OK; }
    HRESULT Connect(const char* const*, int32_t, uint16_t) override { return S_OK; }
    HRESULT SetEventCallback(uintptr_t, ClientEventCallback) override { return S_OK; }
    HRESULT SendPacket(const void* data, const uint32_t* length) override;
    const void* ReceivePacket(uint32_t* length) override;
    HRESULT Disconnect() override { return S_OK; }

    // The last packet sent (empty when none).
    std::vector<uint8_t> Last() const { return sent.empty() ? std::vector<uint8_t>() : sent.back(); }

    std::vector<std::vector<uint8_t>> sent;
    std::deque<std::vector<uint8_t>> incoming;  // frames ReceivePacket hands out in order
    ULONG refs = 1;

private:
    std::vector<uint8_t> current_;
};

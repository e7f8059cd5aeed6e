// The plug-in's factory of connections.
#pragma once

#include <atomic>

#include "zezaded/IClient.h"

namespace RodovoDuzaZad {

class CClientFactory final : public IClientFactory {
public:
    CClientFactory() = default;
    virtual ~CClientFactory() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetBufferSize(const uint32_t* size) override;
    HRESULT CreateClient(REFIID riid, void** ppv) override;

private:
    // Starts at 0, so the creator must call AddRef before handing the object out; the first
    // matching Release then deletes it.
    std::atomic<int32_t> refs_{0};
    // 0 until SetBufferSize is called, and passed on unchanged.
    std::atomic<uint32_t> bufferSize_{0};
};

}  // namespace RodovoDuzaZad

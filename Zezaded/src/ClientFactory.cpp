/*
 * Hands out connection objects and manages the factory's own lifetime by reference count.
 * SetBufferSize stores a size that CreateClient reads atomically for each new connection, so set
 * it first. Failures come back as result codes, with no exception passed to the caller.
 */
#include "ClientFactory.h"

#include "GameClient.h"

namespace RodovoDuzaZad {

HRESULT CClientFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClientFactory)) {
        AddRef();
        *ppv = static_cast<IClientFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CClientFactory::AddRef() { return static_cast<ULONG>(refs_.fetch_add(1) + 1); }

ULONG CClientFactory::Release() {
    // fetch_sub returns the old count, so with several threads releasing, just one sees 1 - 1 = 0
    // and deletes.
    const int32_t n = refs_.fetch_sub(1) - 1;
    if (n == 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(n);
}

HRESULT CClientFactory::SetBufferSize(const uint32_t* size) {
    if (!size) return E_POINTER;
    bufferSize_.store(*size);
    return S_OK;
}

HRESULT CClientFactory::CreateClient(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualGUID(riid, IID_IClient)) return E_NOINTERFACE;
    try {
        CGameClient* client = new CGameClient(bufferSize_.load());
        client->AddRef();
        *ppv = static_cast<IClient*>(client);
        return S_OK;
    } catch (...) {
        return E_NOINTERFACE;
    }
}

}  // namespace RodovoDuzaZad

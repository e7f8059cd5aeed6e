// The plug-in's one export.
#include "ClientFactory.h"
#include "WireFormat.h"

// Returns a factory holding one reference, which the caller must release. Failures leave a null
// pointer in *ppv.
extern "C" __attribute__((visibility("default"))) HRESULT CreateInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualGUID(riid, IID_IClientFactory)) return E_NOINTERFACE;
    try {
        // Runs before the factory exists, so before it can create any connection.
        RodovoDuzaZad::g_InitKeySeed();
        auto* factory = new RodovoDuzaZad::CClientFactory();
        factory->AddRef();
        *ppv = static_cast<IClientFactory*>(factory);
        return S_OK;
    } catch (...) {
        return E_NOINTERFACE;
    }
}

/*
 * Keeps sent packets as copies and hands out queued frames one at a time, with reference counting
 * that never deletes the object.
 */
#include "support/RecordingNetClient.h"

#include <cstring>

HRESULT RecordingNetClient::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (std::memcmp(&riid, &IID_IClient, sizeof(IID)) == 0 || std::memcmp(&riid, &IID_IUnknown, sizeof(IID)) == 0) {
        *ppv = static_cast<IClient*>(this);
        // The caller receives a counted reference and owes a Release.
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT RecordingNetClient::SendPacket(const void* data, const uint32_t* length) {
    if (!data || !length) return E_POINTER;
    const uint8_t* b = static_cast<const uint8_t*>(data);
    sent.emplace_back(b, b + *length);
    return S_OK;
}

const void* RecordingNetClient::ReceivePacket(uint32_t* length) {
    if (incoming.empty()) {
        if (length) *length = 0;
        return nullptr;
    }
    // The frame moves into `current_`, so the returned pointer lasts until the next frame is
    // taken.
    current_ = std::move(incoming.front());
    incoming.pop_front();
    if (length) *length = static_cast<uint32_t>(current_.size());
    return current_.data();
}

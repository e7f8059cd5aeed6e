// The network plug-in's interface: one factory, one connection object per
// server.  The game program loads libZezaded.so by name, takes its export
// CreateInterface and asks it for IID_IClientFactory.  The interfaces follow
// COM rules: interface identifiers, reference counts, HRESULT results, and no
// exception ever leaves an operation.
#pragma once

#include <cstdint>

#include "platform/Win32Defs.h"

// {9B2F150C-3D59-40DB-A70B-E999D383D044}
constexpr IID IID_IClientFactory = {0x9B2F150C, 0x3D59, 0x40DB, {0xA7, 0x0B, 0xE9, 0x99, 0xD3, 0x83, 0xD0, 0x44}};
// {D38249A9-4565-4336-9F70-1374F1E158E7}
constexpr IID IID_IClient = {0xD38249A9, 0x4565, 0x4336, {0x9F, 0x70, 0x13, 0x74, 0xF1, 0xE1, 0x58, 0xE7}};

// Events handed to a ClientEventCallback.
enum : uint32_t {
    CLIENT_EVENT_CONNECTED = 0x100,  // the worker thread took up a newly opened connection
    CLIENT_EVENT_CLOSED = 0x101,     // an open connection was closed, for whatever reason
};

// The value every caller of IClient::Connect passes as its guard argument.
constexpr uint16_t CLIENT_CONNECT_GUARD = 0x5A3D;

// The largest payload of one client packet.
constexpr uint32_t CLIENT_MAX_PACKET = 4090;

// Runs on the thread that connects or closes: the connection's worker thread
// for events from the network, the caller's thread for Disconnect, Cleanup and
// failed sends.  It must not wait for another thread using the same connection
// and must not release the connection.
using ClientEventCallback = void (*)(uintptr_t userValue, const uint32_t* event);

struct IClient : IUnknown {
    // Starts the connection's worker thread; only once per object.
    virtual HRESULT Startup() = 0;
    // Closes the connection and ends the worker thread (waits for it).
    virtual HRESULT Cleanup() = 0;
    // *address is a dotted-quad IPv4 text; the low 16 bits of port are used;
    // guard must be CLIENT_CONNECT_GUARD.  Blocks until the server's greeting
    // was accepted or refused.
    virtual HRESULT Connect(const char* const* address, int32_t port, uint16_t guard) = 0;
    // A null callback turns the events off.
    virtual HRESULT SetEventCallback(uintptr_t userValue, ClientEventCallback callback) = 0;
    // Frames, scrambles and sends one packet of 1..CLIENT_MAX_PACKET bytes
    // (*length bytes at data); the bytes are copied at once.
    virtual HRESULT SendPacket(const void* data, const uint32_t* length) = 0;
    // The next received packet (the frame without its length field), or a
    // count of 0 when none is complete yet.  The bytes stay valid until the
    // next ReceivePacket on this connection or its release.
    virtual const void* ReceivePacket(uint32_t* length) = 0;
    // Closes the connection abortively.
    virtual HRESULT Disconnect() = 0;

protected:
    ~IClient() = default;
};

struct IClientFactory : IUnknown {
    // Message-buffer size (bytes) of the connections created afterwards; 0 means 16384.
    virtual HRESULT SetBufferSize(const uint32_t* size) = 0;
    virtual HRESULT CreateClient(REFIID riid, void** ppv) = 0;

protected:
    ~IClientFactory() = default;
};

// The plug-in's export, looked up by this name.
using CreateInterfaceFn = HRESULT (*)(REFIID riid, void** ppv);
constexpr const char* CLIENT_CREATE_INTERFACE_EXPORT = "CreateInterface";

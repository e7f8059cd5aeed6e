#include "protocol/S2CDispatch.h"

#include "core/CoreConsole.h"
#include "core/WorldReset.h"
#include "engine/KDebug.h"

KProtocolProcess g_ProtocolProcess;

namespace {
// Constant-initialised: registrations made by other files' static
// initialisers are never wiped.
S2CHandlerEntry g_Handlers[256] = {};
S2CDispatchObserver g_Observer = nullptr;
const WorldResetRegistrar kReset("dispatch observer", [] { g_Observer = nullptr; });
}  // namespace

void SetS2CDispatchObserver(S2CDispatchObserver observer) { g_Observer = observer; }

bool RegisterS2CHandler(int id, uint32_t minLength, S2CHandler handler) {
    if (id < S2C_PROTOCOL_FIRST || id > S2C_PROTOCOL_LAST || !handler) {
        g_DebugLog("S2C handler for id %d refused", id);
        return false;
    }
    if (g_Handlers[id].handler) {
        g_DebugLog("S2C handler for id 0x%02X registered twice; the first is kept", id);
        return false;
    }
    g_Handlers[id] = {handler, minLength < 1 ? 1u : minLength};
    return true;
}

const S2CHandlerEntry* GetS2CHandler(int id) {
    if (id < 0 || id > 255 || !g_Handlers[id].handler) return nullptr;
    return &g_Handlers[id];
}

void DispatchServerMessage(const uint8_t* message, uint32_t length) {
    if (!message || length == 0) return;
    const int id = message[0];
    if (id < S2C_PROTOCOL_FIRST || id > S2C_PROTOCOL_LAST) {
        g_CoreConsole("Invalid Protocol %d\n", id);
        return;
    }
    if (g_Observer) g_Observer(message, length);
    const S2CHandlerEntry& entry = g_Handlers[id];
    if (!entry.handler) return;
    if (length < entry.minLength) {
        g_DebugLog("S2C 0x%02X dropped: %u bytes, its handler needs %u", id, length, entry.minLength);
        return;
    }
    plat::ByteReader reader(message, length);
    reader.skip(1);
    entry.handler(reader);
}

int SplitServerFrame(const uint8_t* frame, uint32_t length) {
    if (!frame) return 0;
    int dispatched = 0;
    uint32_t pos = 0;
    while (pos < length) {
        const uint8_t* msg = frame + pos;
        const uint32_t remaining = length - pos;
        const int id = msg[0];
        if (id < S2C_PROTOCOL_FIRST || id > S2C_PROTOCOL_LAST) {
            // Reported as an invalid id; it cannot be sized, so the frame ends.
            DispatchServerMessage(msg, remaining);
            return dispatched;
        }
        const int table = S2CGetLength(id);
        uint32_t size = 0;
        if (table > 0) {
            size = static_cast<uint32_t>(table);
            if (size > remaining) {
                g_DebugLog("S2C 0x%02X: %u bytes left of a %u-byte message; rest of frame dropped", id, remaining,
                           size);
                return dispatched;
            }
        } else if (table == S2C_LEN_VARIABLE) {
            if (remaining < 3) {
                g_DebugLog("S2C 0x%02X: no room for its length field; rest of frame dropped", id);
                return dispatched;
            }
            size = static_cast<uint32_t>(plat::LoadLE16(msg + 1)) + 1;
            const S2CHandlerEntry* entry = GetS2CHandler(id);
            const uint32_t least = entry && entry->minLength > 3 ? entry->minLength : 3;
            if (size < least || size > remaining) {
                g_DebugLog("S2C 0x%02X: length field %u does not fit (least %u, %u left); rest of frame dropped",
                           id, size, least, remaining);
                return dispatched;
            }
        } else {
            g_DebugLog("S2C 0x%02X has no known length; rest of frame dropped", id);
            return dispatched;
        }
        DispatchServerMessage(msg, size);
        ++dispatched;
        pos += size;
    }
    return dispatched;
}

/*
 * Cuts a server frame into messages and passes each to the handler registered for its id. Handlers
 * have to be registered first; SplitServerFrame then sizes a message with MessageSize, steps past
 * it and calls the receiver, which in the two-argument form is DispatchServerMessage. The handler
 * table is shared by both stages: a variable-length message below its handler's minimum already
 * ends the walk during sizing, while a direct dispatch drops just that one message.
 */
#include "protocol/S2CDispatch.h"

#include "core/CoreConsole.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "engine/KDebug.h"

KProtocolProcess g_ProtocolProcess;

namespace {
S2CHandlerEntry g_Handlers[256] = {};
S2CDispatchObserver g_Observer = nullptr;
}  // namespace

void SetS2CDispatchObserver(S2CDispatchObserver observer) { g_Observer = observer; }

bool RegisterS2CHandler(int id, uint32_t minLength, S2CHandler handler) {
    if (id < S2C_PROTOCOL_FIRST || id > S2C_PROTOCOL_LAST || !handler) {
        g_DebugLog("S2C handler for id %d refused", id);
        return false;
    }
    // Tested before the refusal below, so wiring the same handler again is not noted as a refused
    // registration. A different minLength given the second time has no effect.
    if (g_Handlers[id].handler == handler) return true;
    if (g_Handlers[id].handler) {
        g_DebugLog("S2C handler for id 0x%02X registered twice; the first is kept", id);
        NoteRefusedRegistration();
        return false;
    }
    // 0: the list's fixed length (a variable-length id needs at least its id byte).
    if (minLength == 0) minLength = S2CGetLength(id) > 0 ? static_cast<uint32_t>(S2CGetLength(id)) : 1u;
    g_Handlers[id] = {handler, minLength};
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

namespace {
// The total length of the message at `msg` (`remaining` bytes left in the
// frame), or 0 with the reason the walk stops there.
uint32_t MessageSize(const uint8_t* msg, uint32_t remaining, int* stop) {
    const int id = msg[0];
    if (id < S2C_PROTOCOL_FIRST || id > S2C_PROTOCOL_LAST) {
        *stop = CORE_FRAME_UNSIZED;
        return 0;
    }
    const int table = S2CGetLength(id);
    if (table > 0) {
        const uint32_t size = static_cast<uint32_t>(table);
        if (size <= remaining) return size;
        g_DebugLog("S2C 0x%02X: %u bytes left of a %u-byte message; rest of frame dropped", id, remaining, size);
        *stop = CORE_FRAME_CUT;
        return 0;
    }
    // Without a length the start of the next message cannot be found, so the walk has to end here
    // rather than skip one message.
    if (table != S2C_LEN_VARIABLE) {
        g_DebugLog("S2C 0x%02X has no known length; rest of frame dropped", id);
        *stop = CORE_FRAME_UNSIZED;
        return 0;
    }
    if (remaining < 3) {
        g_DebugLog("S2C 0x%02X: no room for its length field; rest of frame dropped", id);
        *stop = CORE_FRAME_CUT;
        return 0;
    }
    // The field leaves out the id byte: a field of 9 means 10 bytes in all. The sum is made in 32
    // bits, so 0xFFFF gives 65536 and does not wrap to 0, which would read as a stop.
    const uint32_t size = static_cast<uint32_t>(plat::LoadLE16(msg + 1)) + 1;
    const S2CHandlerEntry* entry = GetS2CHandler(id);
    // The id and the length field take 3 bytes, the floor even for an id without a handler. A
    // field of 1 gives size 2 and is refused, as the next message would otherwise start inside
    // this one's length field.
    const uint32_t least = entry && entry->minLength > 3 ? entry->minLength : 3;
    if (size < least || size > remaining) {
        g_DebugLog("S2C 0x%02X: length field %u does not fit (least %u, %u left); rest of frame dropped", id, size,
                   least, remaining);
        *stop = CORE_FRAME_CUT;
        return 0;
    }
    return size;
}
}  // namespace

CoreFrameResult SplitServerFrame(const uint8_t* frame, uint32_t length, CoreFrameReceiver receiver, void* context) {
    CoreFrameResult result{0, 0, CORE_FRAME_DONE};
    if (!frame) return result;
    while (result.offset < length) {
        const uint8_t* msg = frame + result.offset;
        const uint32_t size = MessageSize(msg, length - result.offset, &result.stop);
        // The offset still points at the message that could not be sized, and the stop reason is
        // already set.
        if (size == 0) return result;
        ++result.messages;
        // Count and offset move before the receiver runs, so a message on which the receiver halts
        // is counted and the offset lies behind it.
        result.offset += size;
        if (!receiver(context, msg, size)) {
            // Halting on the last message still counts as done: in a 20-byte frame, a halt at
            // offset 12 is reported as halted, one at offset 20 as done.
            result.stop = result.offset < length ? CORE_FRAME_HALTED : CORE_FRAME_DONE;
            return result;
        }
    }
    return result;
}

int SplitServerFrame(const uint8_t* frame, uint32_t length) {
    const CoreFrameResult result = SplitServerFrame(
        frame, length,
        [](void*, const void* message, uint32_t size) {
            DispatchServerMessage(static_cast<const uint8_t*>(message), size);
            return 1;
        },
        nullptr);
    // An id outside the world's range cannot be sized: reported as invalid.
    if (result.stop == CORE_FRAME_UNSIZED) {
        // This stop reason is set only while bytes remain, so the first byte can be read. An id in
        // range but of unknown length was already logged by MessageSize and is not reported again.
        const uint8_t* msg = frame + result.offset;
        if (msg[0] < S2C_PROTOCOL_FIRST || msg[0] > S2C_PROTOCOL_LAST)
            DispatchServerMessage(msg, length - result.offset);
    }
    return result.messages;
}

void RegisterS2CDispatch() {
    // The handler table is left as it is; a reset drops only the observer.
    RegisterWorldReset("dispatch observer", [] { g_Observer = nullptr; });
}

/*
 * Cuts a received byte stream into frames. Append stores bytes and checks the length fields;
 * TakeFrame then copies out one payload at a time and unscrambles it. Both share the offsets head_
 * (first byte not yet taken) and checked_ (end of the whole frames verified so far), with head_ <=
 * checked_. A bad length stops further input until Reset.
 */
#include "FrameAssembler.h"

#include <cstring>

#include "Exceptions.h"
#include "IOBuffer.h"
#include "WireFormat.h"
#include "platform/ByteReader.h"

namespace RodovoDuzaZad {

// Counts the space Compact can win back: size 100, used 90 and head_ 60 give 100 - 30 = 70.
size_t CFrameAssembler::Room() const { return bad_ ? 0 : input_.GetSize() - Pending(); }

size_t CFrameAssembler::Pending() const { return input_.GetUsed() - head_; }

void CFrameAssembler::Compact() {
    if (head_ == 0) return;
    const size_t pending = Pending();
    std::memmove(input_.GetWritable(), input_.GetWritable() + head_, pending);
    input_.Truncate(pending);
    // Both offsets move with the bytes, so checked_ still marks the same frame boundary.
    checked_ -= head_;
    head_ = 0;
}

CFrameAssembler::AppendResult CFrameAssembler::Append(const void* data, size_t size) {
    if (bad_) return AppendResult::BadStream;
    if (size > Room()) return AppendResult::NoRoom;
    if (size > input_.GetFree()) Compact();
    if (!input_.AppendBytes(data, size)) return AppendResult::NoRoom;
    CheckHeaders();
    return bad_ ? AppendResult::BadStream : AppendResult::Ok;
}

void CFrameAssembler::CheckHeaders() {
    const uint8_t* base = input_.GetBuffer();
    const size_t used = input_.GetUsed();
    const size_t capacity = input_.GetSize();
    while (used - checked_ >= kServerFrameHeader) {
        const size_t length = plat::LoadLE16(base + checked_);
        if (length == 0 || length > capacity) {
            Trace("Too much data!");
            // Keeps the good frames before the bad header, so TakeFrame can still deliver them.
            input_.Truncate(checked_);
            bad_ = true;
            return;
        }
        // checked_ stays at the start of the incomplete frame, and the next Append looks at it
        // again.
        if (length > used - checked_) return;
        checked_ += length;
    }
}

size_t CFrameAssembler::TakeFrame(uint32_t receiveKey) {
    output_.ClearData();
    for (;;) {
        const size_t pending = Pending();
        if (pending < 3) return 0;
        const uint8_t* front = input_.GetBuffer() + head_;
        const size_t length = plat::LoadLE16(front);
        if (length == 0 || length > pending) return 0;
        const size_t payload = length > kServerFrameHeader ? length - kServerFrameHeader : 0;
        if (payload > output_.GetFree()) return 0;  // cannot happen with equal capacities
        output_.AppendBytes(front + kServerFrameHeader, payload);
        head_ += length;
        checked_ = checked_ > head_ ? checked_ : head_;
        if (head_ == input_.GetUsed()) {
            input_.ClearData();
            head_ = checked_ = 0;
        }
        // A frame without payload is skipped, since returning 0 would mean that no frame is ready.
        if (payload == 0) continue;
        g_PacketScramble(output_.GetWritable(), payload, receiveKey);
        return payload;
    }
}

void CFrameAssembler::Reset() {
    input_.ClearData();
    output_.ClearData();
    head_ = checked_ = 0;
    bad_ = false;
}

}  // namespace RodovoDuzaZad

// The receive side of a connection without its socket: received bytes are
// appended to the input buffer, whole server frames are taken from its front
// one at a time and unscrambled into the output buffer.
//
// Every frame header is checked as soon as its bytes arrive: a length of 0 or
// one larger than the input buffer can never complete, so the stream is
// marked bad there; the frames before it stay deliverable, the bytes from the
// bad header on are dropped and no further bytes are accepted until Reset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace RodovoDuzaZad {

class CIOBuffer;

class CFrameAssembler {
public:
    // Neither buffer is owned; both stay alive as long as this object.
    CFrameAssembler(CIOBuffer& input, CIOBuffer& output) : input_(input), output_(output) {}

    enum class AppendResult { Ok, NoRoom, BadStream };

    // How many bytes Append accepts now (0 once the stream is bad).
    size_t Room() const;
    // All or nothing: NoRoom (nothing kept) when the bytes do not fit,
    // BadStream when the stream is (or becomes) bad.
    AppendResult Append(const void* data, size_t size);
    // Empties the output, then moves the payload of the next complete frame
    // into it, unscrambled with the key.  Frames of length 1 or 2 carry no
    // payload and are skipped.  Answers the payload size, 0 when none is ready.
    size_t TakeFrame(uint32_t receiveKey);
    bool IsBad() const { return bad_; }
    // Bytes received and not yet taken.
    size_t Pending() const;
    void Reset();

private:
    void Compact();
    void CheckHeaders();

    CIOBuffer& input_;
    CIOBuffer& output_;
    size_t head_ = 0;     // offset of the first byte not yet taken
    size_t checked_ = 0;  // offset of the first frame whose completeness is unknown
    bool bad_ = false;
};

}  // namespace RodovoDuzaZad

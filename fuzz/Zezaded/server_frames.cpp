// Feeds arbitrary byte streams to the receive side of a connection, the way
// the worker thread does (never more than there is room for), and checks the
// packets handed out against a plain reading of the same stream.
//
// Input: 2 bytes buffer capacity selector, 4 bytes receive key, then records
// of {1 byte chunk length, chunk bytes}; a chunk length of 0 means "take one
// packet" instead.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FrameAssembler.h"
#include "IOBuffer.h"
#include "WireFormat.h"
#include "platform/ByteReader.h"

using namespace RodovoDuzaZad;

namespace {

// The packets a well-behaved reader finds in the accepted bytes.
std::vector<std::string> Expected(const std::vector<uint8_t>& s, size_t capacity, uint32_t key) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (s.size() - pos >= 2) {
        const size_t len = plat::LoadLE16(s.data() + pos);
        if (len == 0 || len > capacity || len > s.size() - pos) break;
        if (len > 2) {
            std::string p(reinterpret_cast<const char*>(s.data() + pos + 2), len - 2);
            for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>(p[i] ^ static_cast<uint8_t>(key >> (8 * (i % 4))));
            out.push_back(p);
        }
        pos += len;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    const size_t capacity = 3 + r.u16() % 20000;
    const uint32_t key = r.u32();
    if (!r.ok()) return 0;

    CIOBuffer::Allocator alloc(capacity, 2);
    CIOBufferHolder in(alloc.Allocate());
    CIOBufferHolder out(alloc.Allocate());
    CFrameAssembler frames(*in.get(), *out.get());
    std::vector<uint8_t> accepted;
    std::vector<std::string> got;

    auto take = [&] {
        const size_t n = frames.TakeFrame(key);
        if (n > capacity) std::abort();
        if (n) got.emplace_back(reinterpret_cast<const char*>(out->GetBuffer()), n);
        return n;
    };

    while (!r.atEnd()) {
        const size_t want = static_cast<size_t>(r.u8());
        if (want == 0) {
            take();
            continue;
        }
        if (r.atEnd()) break;
        const size_t n = std::min<size_t>({want, r.remaining(), frames.Room()});
        if (n == 0) {
            // No room: the front frame must be complete, or the stream bad.
            if (!frames.IsBad() && frames.Pending() != capacity) std::abort();
            const size_t before = frames.Pending();
            take();
            if (!frames.IsBad() && frames.Pending() >= before) std::abort();  // would hang
            continue;
        }
        const uint8_t* chunk = r.view(n);
        const auto result = frames.Append(chunk, n);
        if (result == CFrameAssembler::AppendResult::NoRoom) std::abort();
        accepted.insert(accepted.end(), chunk, chunk + n);
        if (frames.Pending() > capacity) std::abort();
    }
    while (take()) {
    }
    if (got != Expected(accepted, capacity, key)) std::abort();
    return 0;
}

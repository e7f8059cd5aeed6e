// Reads arbitrary bytes as a cursor file (static, animated or a bare
// resource) and checks what a successful read promises: frames of the
// declared size within the limits, and steps that name existing frames.
#include <cstdint>
#include <cstdlib>

#include "ui/CursorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KUiCursorImage image;
    std::string error;
    bool ok = ParseCursorFile(data, size, image, &error);
    if (!ok) {
        if (!image.frames.empty() || error.empty()) std::abort();
        return 0;
    }
    if (image.frames.empty() || image.frames.size() > CURSOR_MAX_FRAMES) std::abort();
    for (const KUiCursorFrame& f : image.frames) {
        if (f.width < 1 || f.height < 1 || f.width > CURSOR_MAX_SIDE || f.height > CURSOR_MAX_SIDE) std::abort();
        if (f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height)) std::abort();
        if (f.hotX < 0 || f.hotY < 0 || f.hotX >= f.width || f.hotY >= f.height) std::abort();
    }
    if (image.sequence.empty() || image.sequence.size() != image.rates.size()) std::abort();
    for (uint32_t s : image.sequence)
        if (s >= image.frames.size()) std::abort();
    return 0;
}

// Makes JPEG files in memory with libjpeg for the decoder's tests.
#pragma once

#include <cstdint>
#include <vector>

namespace testjpeg {

enum class Sampling { Grey, S420, S444, S422, Progressive, Restart };

// A picture of the given size whose RGB pixels come from a smooth pattern
// (so that every channel and every part of the block transform is used).
std::vector<uint8_t> Make(int width, int height, Sampling s, int quality = 90);
// The same pattern, compressed from the given RGB (or grey) pixels.
std::vector<uint8_t> MakeFrom(const std::vector<uint8_t>& pixels, int width, int height, Sampling s, int quality);
// The pattern's RGB bytes.
std::vector<uint8_t> Pattern(int width, int height);

// Decodes with libjpeg (accurate integer transform, plain upsampling) into RGB.
bool Reference(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint8_t>& rgb);

}  // namespace testjpeg

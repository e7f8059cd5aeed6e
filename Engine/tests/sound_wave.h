// Builders of small WAVE files for the sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


namespace soundtest {

// The defaults agree with one another: 2 channels of 16 bits make a blockAlign of 4, and 22050 * 4
// gives avgBytes 88200. MakeWave writes each field as given and derives none, so a test that
// changes one sets the dependent ones itself.
struct WaveSpec {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint32_t avgBytes = 88200;
    uint16_t blockAlign = 4;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;
    std::string between;  // a whole chunk placed between fmt and data
    int32_t dataSizeDelta = 0;  // added to the data chunk's stated size
};

inline std::vector<uint8_t> MakeWave(const WaveSpec& s, const std::vector<uint8_t>& data,
                                     const std::vector<uint8_t>& trailing = {}) {
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    auto u16 = [&](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; put(b, 2); };
    auto u32 = [&](uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        put(b, 4);
    };
    put("RIFF", 4);
    u32(0);
    put("WAVEfmt ", 8);
    u32(s.fmtSize);
    std::vector<uint8_t> fmt;
    // The helpers append to `out`, so the swap parks the header in `fmt` while the format fields
    // collect in an empty `out`; the second swap puts both back.
    std::swap(out, fmt);
    u16(s.tag);
    u16(s.channels);
    u32(s.rate);
    u32(s.avgBytes);
    u16(s.blockAlign);
    u16(s.bits);
    u16(0);
    u16(0);
    std::swap(out, fmt);
    // 20 bytes were collected: a fmtSize of 16 cuts off both trailing zero fields, 18 keeps one,
    // and more than 20 is padded with zeros.
    fmt.resize(s.fmtSize, 0);
    put(fmt.data(), fmt.size());
    put(s.between.data(), s.between.size());
    put("data", 4);
    // Summed in 64 bits so that a negative delta can state less than the bytes that follow.
    u32(static_cast<uint32_t>(static_cast<int64_t>(data.size()) + s.dataSizeDelta));
    put(data.data(), data.size());
    put(trailing.data(), trailing.size());
    return out;
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> v;
    for (int16_t s : samples) {
        v.push_back(static_cast<uint8_t>(s));
        // Low byte first: -2 becomes FE FF.
        v.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return v;
}

}  // namespace soundtest

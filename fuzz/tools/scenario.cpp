// Scenario files: any text either parses or gives an error; nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ts::Scenario s;
    std::string err;
    ts::ParseScenario(std::string_view(reinterpret_cast<const char*>(data), size), s, err);
    return 0;
}

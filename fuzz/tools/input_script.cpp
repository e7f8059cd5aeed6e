// End-to-end input scripts: any text parses or gives an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<e2e::InputStep> steps;
    std::string err;
    e2e::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), steps, err);
    return 0;
}

// Sample folder recipes: any text parses or gives an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sg::Recipe r;
    std::string err;
    sg::ParseRecipe(std::string_view(reinterpret_cast<const char*>(data), size), r, err);
    return 0;
}

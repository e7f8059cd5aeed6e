// A file of the source tree, read whole (empty when missing); the tests'
// data folder is tools/tests/data.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string SourceText(const std::string& relative) {
    const std::filesystem::path root = std::filesystem::path(VY_TEST_DATA_DIR).parent_path().parent_path().parent_path();
    std::ifstream in(root / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch game folder for file tests: a fresh folder under the test's work
// folder becomes the engine's root path (restored afterwards).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/KFilePath.h"

class EngineFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_GetRootPath(savedRoot_);
        g_GetFilePath(savedFile_);
        const char* work = std::getenv("VY_TEST_WORK");
        namespace fs = std::filesystem;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::absolute(work ? fs::path(work) : fs::current_path()) /
               (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
        g_SetRootPath(root.string().c_str());
        g_SetFilePath("\\");
    }
    void TearDown() override {
        g_SetRootPath(savedRoot_);
        g_SetFilePath(savedFile_);
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root, ec);
    }

    // Writes a file below the root (native relative path with '/').
    void WriteFile(const std::string& rel, const std::string& bytes) {
        auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void WriteFile(const std::string& rel, const std::vector<uint8_t>& bytes) {
        WriteFile(rel, std::string(bytes.begin(), bytes.end()));
    }
    std::string ReadFile(const std::string& rel) {
        std::ifstream in(root / rel, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& rel) { return std::filesystem::exists(root / rel); }

    std::filesystem::path root;

private:
    char savedRoot_[KFILE_PATH_MAX];
    char savedFile_[KFILE_PATH_MAX];
};

// A scratch game folder for file tests: a fresh folder under the test's work
// folder becomes the engine's root path (restored afterwards).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/KFilePath.h"
#include "platform/ScratchFolder.h"

class EngineFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_GetRootPath(savedRoot_);
        g_GetFilePath(savedFile_);
        // A folder of its own with a unique name (under VY_TEST_WORK or
        // TMPDIR), removed after the test.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string prefix = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : prefix)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
        scratch_ = std::make_unique<plat::ScratchFolder>(prefix.c_str());
        ASSERT_TRUE(scratch_->IsValid()) << "no scratch folder";
        root = scratch_->Path();
        g_SetRootPath(root.string().c_str());
        g_SetFilePath("\\");
    }
    void TearDown() override {
        g_SetRootPath(savedRoot_);
        g_SetFilePath(savedFile_);
        scratch_.reset();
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
    std::unique_ptr<plat::ScratchFolder> scratch_;
    char savedRoot_[KFILE_PATH_MAX];
    char savedFile_[KFILE_PATH_MAX];
};

// For test programs that write files by relative name: the whole program runs
// in a scratch folder of its own (uniquely named, removed at the end) as its
// working folder.  Include it in one test file of the program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/ScratchFolder.h"

namespace enginetest {

class ScratchWorkingFolder : public ::testing::Environment {
public:
    void SetUp() override {
        scratch_ = std::make_unique<plat::ScratchFolder>("cwd");
        ASSERT_TRUE(scratch_->IsValid());
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_->Path());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
        scratch_.reset();
    }

private:
    std::unique_ptr<plat::ScratchFolder> scratch_;
    std::filesystem::path saved_;
};

inline ::testing::Environment* const kScratchWorkingFolder =
    ::testing::AddGlobalTestEnvironment(new ScratchWorkingFolder);

}  // namespace enginetest

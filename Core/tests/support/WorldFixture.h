// The base fixture of world tests: the world's fixed tables and globals are
// reset to their start state before and after each test (ResetWorldState), so
// no test depends on the order tests run in.  It lends the recording doubles
// on request and can give the test a small game folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/WorldReset.h"
#include "support/RecordingClientCallback.h"
#include "support/RecordingNetClient.h"
#include "support/RecordingRepresentShell.h"
#include "support/TestGameFolder.h"

class iCoreShell;

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The shell (CoreGetShell with the interface version).
    iCoreShell* Shell();
    // Lend the recording doubles to the world.
    void LendCallback();
    void LendNetClient();
    void LendRepresentShell();
    // Creates the game folder (root path) for this test.
    TestGameFolder& Folder();

    RecordingClientCallback callback;
    RecordingNetClient net;
    RecordingRepresentShell represent;

private:
    std::unique_ptr<TestGameFolder> folder_;
};

// Saves the world's hook tables (g_WorldHooks, g_CoreShellHooks) and puts
// them back when it goes, so a test may replace hooks freely.
struct ScopedWorldHooks {
    ScopedWorldHooks();
    ~ScopedWorldHooks();
    ScopedWorldHooks(const ScopedWorldHooks&) = delete;
    ScopedWorldHooks& operator=(const ScopedWorldHooks&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// A fixed tick count for the tests of packets and the ping: the world's tick
// source reads `FixedTicks::now` while one is installed.
struct FixedTicks {
    FixedTicks();
    ~FixedTicks();
    static uint32_t now;
};

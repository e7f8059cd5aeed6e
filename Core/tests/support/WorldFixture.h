// The base fixture of world tests: the world's fixed tables and globals are
// reset to their start state and the world's modules installed as start-up
// installs them, before and after each test (ResetWorldState), so no test
// depends on the order tests run in.  A test that puts its own module into a
// slot of g_Modules keeps a ScopedOverride of the slot (support/ScopedOverride.h).  It lends the recording doubles
// on request and can give the test a small game folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/WorldModules.h"
#include "core/WorldReset.h"
#include "support/RecordingClientCallback.h"
#include "support/RecordingNetClient.h"
#include "support/RecordingRepresentShell.h"
#include "support/ScopedOverride.h"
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

// A fixed tick count for the tests of packets and the ping: the world's tick
// source reads `FixedTicks::now` while one is installed.
struct FixedTicks {
    FixedTicks();
    ~FixedTicks();
    static uint32_t now;
};

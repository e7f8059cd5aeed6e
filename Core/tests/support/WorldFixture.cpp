/*
 * Brackets each test with a world reset and creates the game folder only when a test first asks
 * for it.
 */
#include "support/WorldFixture.h"

#include "core/CoreGlobals.h"
#include "core/iCoreShell.h"

void WorldFixture::SetUp() { ResetWorldState(); }

void WorldFixture::TearDown() {
    // The reset runs while the game folder is still the root path; only then is the folder
    // removed.
    ResetWorldState();
    folder_.reset();
}

iCoreShell* WorldFixture::Shell() { return CoreGetShell(CORE_INTERFACE_VERSION); }

void WorldFixture::LendCallback() { Shell()->SetClientCallback(&callback); }
void WorldFixture::LendNetClient() { Shell()->SetNetClient(&net); }
void WorldFixture::LendRepresentShell() { Shell()->SetRepresentShell(&represent); }

TestGameFolder& WorldFixture::Folder() {
    if (!folder_) folder_ = std::make_unique<TestGameFolder>();
    return *folder_;
}

uint32_t FixedTicks::now = 0;

FixedTicks::FixedTicks() {
    g_SetTickSource([] { return FixedTicks::now; });
}

FixedTicks::~FixedTicks() { g_SetTickSource(nullptr); }

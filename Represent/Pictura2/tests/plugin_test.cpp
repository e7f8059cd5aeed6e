// The plug-in as the game program loads it: by name from the program folder.
#include <gtest/gtest.h>

#include "platform/Backend.h"
#include "platform/DynLib.h"
#include "platform/ProcessInfo.h"
#include "represent/iRepresentShell.h"

// Loads the plug-in by name, creates a shell through its exported function, and takes it from
// version check to release. A refused Initialize leaves the shell usable, so the third call
// succeeds on the same object.
TEST(Pictura2Plugin, LoadsByNameAndDrawsAFrame) {
    plat::SetBackend(plat::Backend::Null);
    plat::SetProgramDirForTests(VY_BIN_DIR);
    plat::DynLib lib;
    ASSERT_TRUE(lib.Open("Pictura2")) << lib.error();
    auto create = lib.Function<CreateRepresentShellFn>("CreateRepresentShell");
    ASSERT_NE(create, nullptr);
    iRepresentShell* shell = create();
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->Initialize(64, 48, 0, 18));
    EXPECT_FALSE(shell->Initialize(64, 48, 0, 0));
    ASSERT_TRUE(shell->Initialize(64, 48, 0, REPRESENT_INTERFACE_VERSION));
    EXPECT_TRUE(shell->BeginFrame(1, 0x102030));
    KDrawPoint p{5, 6, 0, {0xFF, 0xFF, 0xFF, 0}};
    shell->DrawBatch(1, &p, DRAW_KIND_POINTS, 1);
    shell->EndFrame();
    KImageBitsInfo bits{};
    EXPECT_NE(shell->CreateImage("plugin\\img", 4, 4, 0), 0u);
    EXPECT_NE(shell->LockImageBits("plugin\\img", &bits), nullptr);
    EXPECT_EQ(bits.width, 4);
    // Pitch is in bytes: 4 pixels of 16 bits make 8.
    EXPECT_EQ(bits.pitch, 8);
    EXPECT_EQ(shell->QueryImageStore(0, 0, 0), 0);
    EXPECT_EQ(shell->QueryOption(0, 0), 0);
    // The shell's code lives in the loaded library, so it is released while lib is still in scope.
    shell->Release();
}

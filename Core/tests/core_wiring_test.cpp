// The world as start-up wires it: every subsystem's module is installed, save
// the subsystems that are not built yet.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/WorldInstall.h"
#include "core/WorldModules.h"
#include "core/modules/IMapModule.h"
#include "core/iCoreShell.h"
#include "support/ScopedOverride.h"

namespace {

// The slots that may still hold their do-nothing default.  This list only
// shrinks: a subsystem that lands installs its module and leaves the list.
const std::set<std::string> kMayStayDefault = {};

std::vector<KWorldModuleSlot> Slots() {
    std::vector<KWorldModuleSlot> slots(WorldModuleSlots(nullptr, 0));
    WorldModuleSlots(slots.data(), static_cast<int>(slots.size()));
    return slots;
}

TEST(WorldWiring, NoRegistrationLostItsPlaceToAnother) {
    // Two modules that claim one message id, shell id or manager slot: one
    // of them would be missing from the program.
    ScopedOverride<KWorldModules> saved(g_Modules);
    InstallWorld();
    EXPECT_EQ(RefusedRegistrations(), 0);
}

TEST(WorldWiring, StartUpInstallsEveryBuiltSubsystem) {
    ScopedOverride<KWorldModules> saved(g_Modules);
    InstallWorld();
    std::set<std::string> names;
    for (const KWorldModuleSlot& slot : Slots()) {
        names.insert(slot.name);
        if (kMayStayDefault.count(slot.name))
            continue;
        EXPECT_FALSE(slot.isDefault) << slot.name << " is left at its default and is not on the allowed list";
    }
    // The allowed list names real slots only, so it cannot hide a renamed one.
    for (const std::string& allowed : kMayStayDefault) EXPECT_TRUE(names.count(allowed)) << allowed;
}

TEST(WorldWiring, TheAllowedListHoldsOnlySlotsStillAtTheirDefault) {
    ScopedOverride<KWorldModules> saved(g_Modules);
    InstallWorld();
    for (const KWorldModuleSlot& slot : Slots())
        if (kMayStayDefault.count(slot.name))
            EXPECT_TRUE(slot.isDefault) << slot.name << " is installed now: take it off the allowed list";
}

TEST(WorldWiring, TheDefaultsAreReportedAndTakingTheShellAgainKeepsAnOverride) {
    ScopedOverride<KWorldModules> saved(g_Modules);
    g_Modules = DefaultWorldModules();
    for (const KWorldModuleSlot& slot : Slots()) EXPECT_TRUE(slot.isDefault) << slot.name;
    // The program takes the shell many times: only the first wires the world,
    // so a module put in place afterwards stays.
    InstallWorld();
    struct Quiet final : IMapModule {
    } quiet;
    g_Modules.map = &quiet;
    ASSERT_NE(CoreGetShell(CORE_INTERFACE_VERSION), nullptr);
    EXPECT_EQ(g_Modules.map, &quiet);
}

}  // namespace

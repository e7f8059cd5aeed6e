// The world as start-up wires it: every subsystem's module is installed, save
// the subsystems that are not built yet, and the plugs register a handler for
// every server message the world handles, a manager in every slot of the
// manager table and the resets, once each however often the world is wired.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/ManagerTable.h"
#include "core/WorldInstall.h"
#include "core/WorldModules.h"
#include "core/WorldReset.h"
#include "core/modules/IMapModule.h"
#include "core/iCoreShell.h"
#include "protocol/Protocol.h"
#include "protocol/S2CDispatch.h"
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

TEST(WorldWiring, EveryMessageTheWorldHandlesHasItsHandlerAndNoOtherHasOne) {
    ScopedOverride<KWorldModules> saved(g_Modules);
    InstallWorld();
    for (int id = 0; id < 256; ++id) {
        const char* name = S2CName(id);
        if (S2CIsNamed(id))
            EXPECT_NE(GetS2CHandler(id), nullptr) << name << ": no plug registers its handler";
        else
            EXPECT_EQ(GetS2CHandler(id), nullptr) << std::hex << id << " has a handler but is not a handled id";
    }
}

TEST(WorldWiring, EveryManagerSlotHoldsItsSubsystemsManager) {
    ScopedOverride<KWorldModules> saved(g_Modules);
    InstallWorld();
    for (int slot = 0; slot < MGR_COUNT; ++slot) {
        IKManager* plugged = GetManager(slot);
        PlugManager(slot, nullptr);
        IKManager* fallback = GetManager(slot);
        PlugManager(slot, plugged);
        EXPECT_NE(plugged, fallback) << ManagerSlotName(slot) << " is left to its do-nothing default";
        EXPECT_STREQ(plugged->GetName(), ManagerSlotName(slot));
    }
}

TEST(WorldWiring, WiringTheWorldAgainRegistersNothingTwiceAndPutsLentManagersBack) {
    ScopedOverride<KWorldModules> saved(g_Modules);
    InstallWorld();
    const int resets = WorldResetCount();
    ASSERT_GT(resets, 0);
    const S2CHandlerEntry* walk = GetS2CHandler(S2C_NPC_WALK);
    ASSERT_NE(walk, nullptr);
    const S2CHandler handler = walk->handler;
    IKManager* npcs = GetManager(MGR_NPC);
    struct Lent final : IKManager {
        const char* GetName() override { return "Lent"; }
    } lent;
    PlugManager(MGR_NPC, nullptr);
    PlugManager(MGR_NPC, &lent);

    InstallWorld();
    ResetWorldState();
    EXPECT_EQ(WorldResetCount(), resets);
    EXPECT_EQ(GetS2CHandler(S2C_NPC_WALK)->handler, handler);
    EXPECT_EQ(GetManager(MGR_NPC), npcs);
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

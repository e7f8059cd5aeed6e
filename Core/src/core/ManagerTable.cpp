#include "core/ManagerTable.h"

#include "core/WorldInstall.h"
#include "engine/KDebug.h"

namespace {

constexpr const char* kNames[MGR_COUNT] = {"Script", "Item", "FightSkill", "Missile", "Npc", "Stall",
                                            "BuySell", "Obj", "Team", "Subworld", "Battle"};

// The manager of a slot that no module has plugged yet.
class KDefaultManager final : public IKManager {
public:
    explicit KDefaultManager(const char* name) : m_szName(name) {}
    const char* GetName() override { return m_szName; }

private:
    const char* m_szName;
};

KDefaultManager& DefaultManager(int slot) {
    static KDefaultManager defaults[MGR_COUNT] = {
        KDefaultManager(kNames[0]), KDefaultManager(kNames[1]), KDefaultManager(kNames[2]),
        KDefaultManager(kNames[3]), KDefaultManager(kNames[4]), KDefaultManager(kNames[5]),
        KDefaultManager(kNames[6]), KDefaultManager(kNames[7]), KDefaultManager(kNames[8]),
        KDefaultManager(kNames[9]), KDefaultManager(kNames[10])};
    return defaults[slot];
}

// Constant-initialised, so plugs made during static initialisation of other
// files are never overwritten.
IKManager* g_Plugged[MGR_COUNT] = {};
unsigned char g_WorldBuffer[WORLD_BUFFER_SIZE] = {};

}  // namespace

bool PlugManager(int slot, IKManager* manager) {
    if (slot < 0 || slot >= MGR_COUNT) return false;
    if (manager && g_Plugged[slot] && g_Plugged[slot] != manager) {
        g_DebugLog("manager slot %d plugged twice; the first is kept", slot);
        NoteRefusedRegistration();
        return false;
    }
    g_Plugged[slot] = manager;
    return true;
}

IKManager* GetManager(int slot) {
    if (slot < 0 || slot >= MGR_COUNT) return nullptr;
    return g_Plugged[slot] ? g_Plugged[slot] : &DefaultManager(slot);
}

const char* ManagerSlotName(int slot) { return (slot >= 0 && slot < MGR_COUNT) ? kNames[slot] : ""; }

unsigned char* GetWorldBuffer() { return g_WorldBuffer; }

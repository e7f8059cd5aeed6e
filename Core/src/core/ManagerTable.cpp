/*
 * Keeps one table of plugged managers indexed by slot and answers a lookup with the plugged
 * manager or, for a free slot, with a default one that carries the slot's name. The slot list is
 * included once for the names and once for the defaults, so both arrays follow the order of the
 * slot numbers.
 */
#include "core/ManagerTable.h"

#include "core/WorldInstall.h"
#include "engine/KDebug.h"

namespace {

constexpr const char* kNames[MGR_COUNT] = {
#define MANAGER_SLOT(id, name) name,
#include "core/ManagerSlotList.inc"
#undef MANAGER_SLOT
};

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
#define MANAGER_SLOT(id, name) KDefaultManager(name),
#include "core/ManagerSlotList.inc"
#undef MANAGER_SLOT
    };
    return defaults[slot];
}

// Constant-initialised, so plugs made during static initialisation of other
// files are never overwritten.
IKManager* g_Plugged[MGR_COUNT] = {};
unsigned char g_WorldBuffer[WORLD_BUFFER_SIZE] = {};

}  // namespace

bool PlugManager(int slot, IKManager* manager) {
    if (slot < 0 || slot >= MGR_COUNT) return false;
    // Plugging the same manager again is accepted, and null skips this test so that it can free an
    // occupied slot.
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

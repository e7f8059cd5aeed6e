// The machine's disks and adapters as the platform layer reads them.
#include <utility>

#include "engine/KMachineId.h"
#include "platform/MachineInfo.h"

KSysfsMachineInfo::KSysfsMachineInfo(std::string root) : m_Root(std::move(root)) {}

std::vector<KDriveIdentity> KSysfsMachineInfo::GetFixedDrives() {
    std::vector<KDriveIdentity> drives;
    for (plat::DriveIdentity& d : plat::FixedDrives(m_Root)) drives.push_back({std::move(d.serial), std::move(d.model)});
    return drives;
}

std::vector<std::array<uint8_t, 6>> KSysfsMachineInfo::GetAdapterAddresses() { return plat::AdapterAddresses(m_Root); }

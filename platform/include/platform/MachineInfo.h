// What the system tells about the machine's hardware without administrator
// rights: the fixed disks with their serial numbers and models, and the
// hardware addresses of the network adapters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct DriveIdentity {
    std::string serial;  // either may be empty
    std::string model;
};

// The fixed disks in the system's order.  On Linux they come from the device
// information under root ("/" normally): /sys/block (serial from the device's
// serial or VPD page 0x80, or the udev database under /run/udev/data); loop,
// RAM and removable devices are not fixed disks.
std::vector<DriveIdentity> FixedDrives(const std::string& root = "/");

// The network adapters' hardware addresses: adapters backed by a device
// first, each group in interface-index order (/sys/class/net under root).
std::vector<std::array<uint8_t, 6>> AdapterAddresses(const std::string& root = "/");

}  // namespace plat

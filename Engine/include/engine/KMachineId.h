// The machine identifier sent with the login request: a number that stands for
// the computer, the same on every call.  It is built from the serial number
// and model of the first fixed disk that reports a usable serial and from the
// first network adapter with a non-zero address, through the name hash.
//
// The values are read without administrator rights from the system's device
// information, behind IMachineInfoSource so that other values can be fed in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct KDriveIdentity {
    std::string serial;
    std::string model;
};

class IMachineInfoSource {
public:
    virtual ~IMachineInfoSource() = default;
    // The fixed disks, in the system's order, with the serial and model they
    // report (either may be empty).
    virtual std::vector<KDriveIdentity> GetFixedDrives() = 0;
    // The hardware addresses of the network adapters, in list order.
    virtual std::vector<std::array<uint8_t, 6>> GetAdapterAddresses() = 0;
};

// Reads the Linux device information under a root folder ("/" normally):
// disks from /sys/block (serial from the device's serial or VPD page 0x80, or
// the udev database under /run/udev/data), adapters from /sys/class/net
// (adapters backed by a device first, each group in interface-index order).
// Loop, RAM and removable devices are not fixed disks.
class KSysfsMachineInfo : public IMachineInfoSource {
public:
    explicit KSysfsMachineInfo(std::string root = "/");
    std::vector<KDriveIdentity> GetFixedDrives() override;
    std::vector<std::array<uint8_t, 6>> GetAdapterAddresses() override;

private:
    std::string m_Root;
};

class KDiskInfo {
public:
    // Reads the system; with a source, reads that instead (not owned).
    KDiskInfo();
    explicit KDiskInfo(IMachineInfoSource* pSource);

    // The identifier in the low 32 bits: the name hash of the drive number
    // and the adapter value written as "%u%u".
    uint64_t GetComputerID();
    // The drive number of the first disk with a usable serial (600000000 when
    // none); the serial and model are kept.
    uint64_t getHardDriveComputerID();
    // The last four bytes of the first adapter address whose value is not 0;
    // 0 when there is none.
    uint32_t GetMACaddress();
    void PrintMACaddress(const uint8_t* pAddress);

    const char* GetSerialNumber() const { return m_szSerialNumber; }
    const char* GetModelNumber() const { return m_szModelNumber; }

    // The pure steps, for any values.
    // Keeps serial and model when no serial is kept yet and the new serial's
    // first or 20th character is a letter or digit; gives 1 when kept.
    int StoreIdentity(const char* pSerial, const char* pModel);
    // Folds a serial to its drive number: "WD-W" dropped, '-' skipped, digits
    // and letters A-Z as 0..35 in base 10 (other characters 0), modulo 10^8,
    // plus 300/400/500/600 million by the model's maker.
    static uint64_t DriveNumber(const char* pSerial, const char* pModel);
    static uint32_t AdapterValue(const std::array<uint8_t, 6>& address);
    static uint32_t CombineComputerID(uint32_t nDriveNumber, uint32_t nAdapterValue);

private:
    char m_szSerialNumber[1024];
    char m_szModelNumber[1024];
    IMachineInfoSource* m_pSource;
};

class KOrigines {
public:
    // The machine identifier (KDiskInfo::GetComputerID, low 32 bits).
    uint32_t GetCPUCode() { return static_cast<uint32_t>(m_DiskInfo.GetComputerID()); }

    KDiskInfo m_DiskInfo;
};

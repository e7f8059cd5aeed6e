// The machine identifier from the disk serial and the adapter address.
#include <cstdio>
#include <cstring>

#include "engine/KFilePath.h"
#include "engine/KMachineId.h"

namespace {

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void CopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

IMachineInfoSource& SystemSource() {
    static KSysfsMachineInfo source;
    return source;
}

}  // namespace

KDiskInfo::KDiskInfo() : KDiskInfo(nullptr) {}

KDiskInfo::KDiskInfo(IMachineInfoSource* pSource) : m_pSource(pSource) {
    m_szSerialNumber[0] = 0;
    m_szModelNumber[0] = 0;
}

// Keeps the first acceptable drive and returns 1 only when it stores one. Once the serial buffer
// is filled, later calls change nothing, so the order in which drives are offered decides which
// one counts.
int KDiskInfo::StoreIdentity(const char* pSerial, const char* pModel) {
    if (m_szSerialNumber[0] || !pSerial) return 0;
    const size_t len = std::strlen(pSerial);
    // A serial passes if its first character is a letter or digit, or failing that its twentieth;
    // the length test keeps index 19 inside the string.
    if (!IsAlnum(pSerial[0]) && !(len >= 20 && IsAlnum(pSerial[19]))) return 0;
    CopyText(m_szSerialNumber, sizeof m_szSerialNumber, pSerial);
    CopyText(m_szModelNumber, sizeof m_szModelNumber, pModel);
    return 1;
}

// Folds the serial into a decimal-style number, with letters counting 10 to 35, and adds a base
// chosen by the model text. "A1-2" with no model runs 10, 101, 1012 and gives 600001012. Without a
// usable serial the base alone is returned.
uint64_t KDiskInfo::DriveNumber(const char* pSerial, const char* pModel) {
    int64_t n = 0;
    if (pSerial && pSerial[0] && static_cast<unsigned char>(pSerial[0]) < 128) {
        const char* p = pSerial;
        if (std::strncmp(p, "WD-W", 4) == 0) p += 4;
        uint64_t folded = 0;  // unsigned: very long serials wrap instead of overflowing
        for (; *p; ++p) {
            const char c = *p;
            // A dash is dropped without shifting, while other unknown characters add zero but
            // still shift: "1-2" gives 12 and "1 2" gives 102.
            if (c == '-') continue;
            uint64_t v = 0;
            if (c >= '0' && c <= '9')
                v = static_cast<uint64_t>(c - '0');
            else if (c >= 'A' && c <= 'Z')
                v = static_cast<uint64_t>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'z')
                v = static_cast<uint64_t>(c - 'a' + 10);
            folded = folded * 10 + v;
        }
        // The remainder may be negative, yet it stays within eight digits, so the final sum lies
        // between 200000001 and 699999999 and GetComputerID can narrow it to 32 bits without loss.
        n = static_cast<int64_t>(folded) % 100000000;  // signed remainder, as the number is kept
    }
    const char* model = pModel ? pModel : "";
    int64_t maker = 600000000;
    if (std::strstr(model, "IBM-"))
        maker = 300000000;
    else if (std::strstr(model, "MAXTOR") || std::strstr(model, "Maxtor"))
        maker = 400000000;
    else if (std::strstr(model, "WDC "))
        maker = 500000000;
    return static_cast<uint64_t>(n + maker);
}

// Packs the last four bytes, highest first, and ignores the first two: 00 11 22 33 44 55 gives
// 0x22334455.
uint32_t KDiskInfo::AdapterValue(const std::array<uint8_t, 6>& a) {
    return (static_cast<uint32_t>(a[2]) << 24) | (static_cast<uint32_t>(a[3]) << 16) |
           (static_cast<uint32_t>(a[4]) << 8) | a[5];
}

uint32_t KDiskInfo::CombineComputerID(uint32_t nDriveNumber, uint32_t nAdapterValue) {
    char text[32];
    std::snprintf(text, sizeof text, "%u%u", nDriveNumber, nAdapterValue);
    return g_FileName2Id(text);
}

// Clears the stored identity first; otherwise StoreIdentity would refuse every drive on a second
// call.
uint64_t KDiskInfo::getHardDriveComputerID() {
    m_szSerialNumber[0] = 0;
    m_szModelNumber[0] = 0;
    IMachineInfoSource& source = m_pSource ? *m_pSource : SystemSource();
    for (const KDriveIdentity& drive : source.GetFixedDrives())
        StoreIdentity(drive.serial.c_str(), drive.model.c_str());
    return DriveNumber(m_szSerialNumber, m_szModelNumber);
}

uint32_t KDiskInfo::GetMACaddress() {
    IMachineInfoSource& source = m_pSource ? *m_pSource : SystemSource();
    for (const auto& address : source.GetAdapterAddresses()) {
        const uint32_t value = AdapterValue(address);
        // Zero doubles as "no adapter", so an address whose last four bytes are zero is passed
        // over.
        if (value) return value;
    }
    return 0;
}

void KDiskInfo::PrintMACaddress(const uint8_t*) {}

uint64_t KDiskInfo::GetComputerID() {
    const uint32_t drive = static_cast<uint32_t>(getHardDriveComputerID());
    return CombineComputerID(drive, GetMACaddress());
}

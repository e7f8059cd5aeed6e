/*
 * Checks how disk serials, model names and network addresses become one computer ID. A source
 * lists drives and adapters, KDiskInfo turns the first usable one of each into a number, and the
 * two numbers are joined as decimal text and hashed by g_FileName2Id. The early tests call the
 * static arithmetic directly, the next ones feed KDiskInfo from FakeSource, and the SysfsTree
 * tests run the real reader on a made-up folder tree. The last test compares two readings of the
 * host itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/KFilePath.h"
#include "engine/KMachineId.h"
#include "platform/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// The model picks the leading digit, 6 when it is not recognised, and the serial fills the eight
// digits below it. The serial is folded as value * 10 + digit with letters from a = 10, so MA12
// goes 22, 230, 2301, 23012. A dash is skipped, while a space or underscore counts as a 0 digit.
TEST(MachineId, DriveNumber) {
    // Twenty ones wrap to -7335632962598440505 in signed 64 bits. The remainder by 10^8 is
    // -98440505, and 600000000 - 98440505 gives 501559495, so a negative remainder also lowers the
    // leading digit. The literal after \xC8 is split because a hex escape would otherwise take in
    // the digits that follow.
    const struct {
        const char* serial;
        const char* model;
        uint64_t number;
    } cases[] = {
        {"WD-WMA1234", "WDC WD800JB", 502301234},  // "WD-W" dropped, MA1234 folds to 2301234
        {"1-2-3", "", 600000123},
        {"", "", 600000000},
        {"", "IBM-DTLA", 300000000},
        {"\xC8" "123", "Maxtor 6Y080", 400000000},  // first byte 128 or above: number 0
        {"777", "MAXTOR", 400000777},
        {"ab", "x", 600000111},               // letters in either case: a = 10, b = 11
        {"1 2_3", "", 600010203},             // other characters count 0
        {"123456789", "", 623456789},         // modulo 10^8
        {"11111111111111111111", "", 501559495},  // wraps in 64 bits, negative remainder
        {"ZZZZZZZZZZZZZZZZZZZZZZZZ", "", 645858613},
        {"WD-W", "WDC ", 500000000},
    };
    for (const auto& c : cases) EXPECT_EQ(KDiskInfo::DriveNumber(c.serial, c.model), c.number) << c.serial;
    // Null pointers count as empty strings and give the same number as the empty pair in the
    // table.
    EXPECT_EQ(KDiskInfo::DriveNumber(nullptr, nullptr), 600000000u);
}

TEST(MachineId, IdentityRule) {
    KDiskInfo info(nullptr);
    EXPECT_EQ(info.StoreIdentity("-abc", "m1"), 0);
    EXPECT_EQ(info.StoreIdentity("   short", "m1"), 0);
    EXPECT_EQ(info.StoreIdentity("", "m1"), 0);
    // Refused serials leave nothing behind, so a later usable one can still be stored.
    EXPECT_STREQ(info.GetSerialNumber(), "");
    // Eleven spaces and nine characters put the X at position 20. That letter makes the serial
    // usable although it starts with a space, which got the shorter one above refused.
    EXPECT_EQ(info.StoreIdentity("           WD-12345X", "m2"), 1) << "20th character is a letter";
    EXPECT_STREQ(info.GetModelNumber(), "m2");
    EXPECT_EQ(info.StoreIdentity("ABC", "m3"), 0) << "the first usable serial wins";
    EXPECT_STREQ(info.GetSerialNumber(), "           WD-12345X");
    const std::string huge(5000, 'A');
    KDiskInfo other(nullptr);
    EXPECT_EQ(other.StoreIdentity(huge.c_str(), huge.c_str()), 1);
    // An overlong serial is accepted and cut to 1023 characters, not refused.
    EXPECT_EQ(std::string(other.GetSerialNumber()).size(), 1023u);
}

TEST(MachineId, Combination) {
    // Only the last four bytes count, highest first: 0x22334455 is 573785173. The next check shows
    // that the first two bytes have no effect.
    EXPECT_EQ(KDiskInfo::AdapterValue({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}), 573785173u);
    EXPECT_EQ(KDiskInfo::AdapterValue({0xFF, 0xFF, 0, 0, 0, 0}), 0u);
    EXPECT_EQ(KDiskInfo::CombineComputerID(600000000, 573785173), g_FileName2Id("600000000573785173"));
    // The numbers are joined without padding, so an adapter value of 0 adds the single digit 0.
    EXPECT_EQ(KDiskInfo::CombineComputerID(4294967295u, 0), g_FileName2Id("42949672950"));
}

// Hands out copies of the lists a test fills in, so the expected ID does not depend on the host's
// hardware.
class FakeSource : public IMachineInfoSource {
public:
    std::vector<KDriveIdentity> drives;
    std::vector<std::array<uint8_t, 6>> adapters;
    std::vector<KDriveIdentity> GetFixedDrives() override { return drives; }
    std::vector<std::array<uint8_t, 6>> GetAdapterAddresses() override { return adapters; }
};

TEST(MachineId, FromSourceValues) {
    FakeSource src;
    // The empty serial and the one starting with a space are passed over, the third is taken, and
    // the fourth shows that a later usable drive changes nothing.
    src.drives = {{"", ""}, {"  bad", "x"}, {"WD-WMA1234", "WDC WD800"}, {"ZZZ", "IBM-X"}};
    // The second address is not all zero, but its last four bytes are, so its value is 0 and it is
    // skipped like the first. The third one wins over the fourth.
    src.adapters = {{0, 0, 0, 0, 0, 0}, {0xAA, 0xBB, 0, 0, 0, 0}, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55},
                    {1, 2, 3, 4, 5, 6}};
    KDiskInfo info(&src);
    EXPECT_EQ(info.getHardDriveComputerID(), 502301234u);
    EXPECT_STREQ(info.GetModelNumber(), "WDC WD800");
    EXPECT_EQ(info.GetMACaddress(), 573785173u);
    const uint64_t id = info.GetComputerID();
    EXPECT_EQ(id, g_FileName2Id("502301234573785173"));
    EXPECT_EQ(info.GetComputerID(), id) << "the same on every call";

    KOrigines origines;
    // The source has to be swapped in before GetCPUCode is called, and the code is then the low 32
    // bits of the full ID.
    origines.m_DiskInfo = KDiskInfo(&src);
    EXPECT_EQ(origines.GetCPUCode(), static_cast<uint32_t>(id));
}

TEST(MachineId, Fallbacks) {
    FakeSource none;
    KDiskInfo info(&none);
    EXPECT_EQ(info.getHardDriveComputerID(), 600000000u);
    EXPECT_EQ(info.GetMACaddress(), 0u);
    // With no hardware at all the text is 600000000 followed by 0, so an ID still comes out.
    EXPECT_EQ(info.GetComputerID(), g_FileName2Id("6000000000"));

    FakeSource adapterOnly;
    adapterOnly.adapters = {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
    EXPECT_EQ(KDiskInfo(&adapterOnly).GetComputerID(), g_FileName2Id("600000000573785173"));

    FakeSource diskOnly;
    diskOnly.drives = {{"1-2-3", ""}};
    // The serial gives 600000123, and the missing adapter adds one 0 at the end.
    EXPECT_EQ(KDiskInfo(&diskOnly).GetComputerID(), g_FileName2Id("6000001230"));
}

// A small copy of the device information folders, laid out in the scratch
// folder.
class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own, removed after the test.
        scratch = std::make_unique<plat::ScratchFolder>("machine_sysfs");
        ASSERT_TRUE(scratch->IsValid());
        root = scratch->Path();
    }
    void TearDown() override { scratch.reset(); }
    // The path must not begin with a slash, because joining an absolute path would drop root. The
    // temporary stream closes at the end of its statement, so the data is on disk before a reader
    // opens it.
    void Put(const std::string& rel, const std::string& data) {
        const fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
    }
    // For entries where the mere presence of a folder matters, such as an adapter's "device".
    void Dir(const std::string& rel) { fs::create_directories(root / rel); }
    std::unique_ptr<plat::ScratchFolder> scratch;
    fs::path root;
};

TEST_F(SysfsTree, ReadsDisksAndAdapters) {
    // Has the same kind of entries as vda below, a device folder and a serial, and still must not
    // be listed.
    Put("sys/block/loop0/removable", "0\n");
    Dir("sys/block/loop0/device");
    Put("sys/block/loop0/serial", "LOOP1\n");
    Put("sys/block/sda/removable", "0\n");
    Put("sys/block/sda/device/model", "WDC WD800JB-00JJC0  \n");
    // The page starts with four header bytes, the last being the length: 0x14 is 20, which is 6
    // spaces, 13 characters and 1 space. The explicit 4 is needed because the header contains zero
    // bytes that would end a plain C string.
    Put("sys/block/sda/device/vpd_pg80", std::string("\x00\x80\x00\x14", 4) + "      WD-WMA1234XYZ ");
    // Marked removable, so it is left out even though it has a serial.
    Put("sys/block/sdb/removable", "1\n");
    Put("sys/block/sdb/device/serial", "USBSTICK\n");
    Put("sys/block/vda/removable", "0\n");
    Dir("sys/block/vda/device");
    Put("sys/block/vda/serial", "1106633377529659\n");
    // The number leads to the udev record b253:0. The model comes from its encoded field, where
    // \x20 stands for a space, and not from the one with underscores.
    Put("sys/block/vda/dev", "253:0\n");
    Put("run/udev/data/b253:0", "S:disk/by-id/virtio-x\nE:ID_MODEL=Virtual_Disk\nE:ID_MODEL_ENC=Virtual\\x20Disk\\x20\\x20\n");
    Put("sys/block/nvme0n1/removable", "0\n");
    Put("sys/block/nvme0n1/device/serial", "  S4EWNX0N123456 \n");
    Put("sys/block/nvme0n1/device/model", "Samsung SSD 970\n");
    Put("sys/block/sdc/removable", "0\n");
    Put("sys/block/sdc/device/vpd_pg80", std::string("\x00\x80\x00\x40", 4) + "SHORT");  // length past the page

    Put("sys/class/net/lo/address", "00:00:00:00:00:00\n");
    Put("sys/class/net/lo/ifindex", "1\n");
    Put("sys/class/net/docker0/address", "02:42:ac:11:00:02\n");
    Put("sys/class/net/docker0/ifindex", "3\n");
    Put("sys/class/net/eth1/address", "00:11:22:33:44:55\n");
    Put("sys/class/net/eth1/ifindex", "5\n");
    Dir("sys/class/net/eth1/device");
    Put("sys/class/net/eth0/address", "52:54:00:12:34:56\n");
    Put("sys/class/net/eth0/ifindex", "2\n");
    Dir("sys/class/net/eth0/device");
    // Twenty bytes instead of six here and a non-hex digit in the next entry: both are dropped,
    // which leaves four of the six adapters.
    Put("sys/class/net/ib0/address", "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:1b:2c\n");
    Put("sys/class/net/bad0/address", "zz:11:22:33:44:55\n");

    KSysfsMachineInfo src(root.string());
    const auto drives = src.GetFixedDrives();
    // loop0 and sdb are out. The other four come in name order (nvme0n1, sda, sdc, vda), not in
    // the order they were written above.
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].serial, "S4EWNX0N123456");
    EXPECT_EQ(drives[0].model, "Samsung SSD 970");
    EXPECT_EQ(drives[1].serial, "WD-WMA1234XYZ");
    EXPECT_EQ(drives[1].model, "WDC WD800JB-00JJC0");
    EXPECT_EQ(drives[2].serial, "SHORT");  // a page shorter than it says gives what it has
    EXPECT_EQ(drives[2].model, "");
    EXPECT_EQ(drives[3].serial, "1106633377529659");
    EXPECT_EQ(drives[3].model, "Virtual Disk");

    // Adapters with a device folder come first, then the rest, each group by ifindex. That is why
    // lo is third although its index 1 is the lowest.
    const auto adapters = src.GetAdapterAddresses();
    ASSERT_EQ(adapters.size(), 4u);
    EXPECT_EQ(adapters[0][5], 0x56);  // eth0: backed by a device, lowest index
    EXPECT_EQ(adapters[1][5], 0x55);  // eth1
    EXPECT_EQ(adapters[2][5], 0x00);  // lo
    EXPECT_EQ(adapters[3][5], 0x02);  // docker0

    KDiskInfo info(&src);
    // The last four bytes of eth0 are 00 12 34 56, so the sort order above decides which address
    // enters the ID.
    EXPECT_EQ(info.GetMACaddress(), 0x00123456u);
    EXPECT_EQ(info.getHardDriveComputerID(), KDiskInfo::DriveNumber("S4EWNX0N123456", "Samsung SSD 970"));
}

TEST_F(SysfsTree, EmptyTreeGivesNothing) {
    KSysfsMachineInfo src(root.string());
    // Missing folders count as no hardware and raise no error.
    EXPECT_TRUE(src.GetFixedDrives().empty());
    EXPECT_TRUE(src.GetAdapterAddresses().empty());
    EXPECT_EQ(KDiskInfo(&src).GetComputerID(), g_FileName2Id("6000000000"));
}

TEST(MachineId, ThisMachineIsStable) {
    // Two readings of the system agree, and the code is the one the
    // machine's own drive and adapter data combine to.
    KOrigines first, second;
    // The value depends on the host, so no fixed number can be expected. The code is rebuilt from
    // the same system data instead.
    const uint32_t code = first.GetCPUCode();
    EXPECT_EQ(second.GetCPUCode(), code);
    KSysfsMachineInfo system;
    KDiskInfo info(&system);
    const uint32_t drive = static_cast<uint32_t>(info.getHardDriveComputerID());
    EXPECT_EQ(code, KDiskInfo::CombineComputerID(drive, info.GetMACaddress()));
}

}  // namespace

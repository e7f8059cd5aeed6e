// Disk serials and adapter addresses from the Linux device information,
// readable without administrator rights.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/ByteReader.h"
#include "platform/MachineInfo.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxFile = 64 * 1024;  // device information files are small

// The file's bytes, at most kMaxFile of them; empty when it cannot be read.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // The buffer is made at the cap and cut to what was read. A shorter file puts the stream in a
    // failed state, which does not matter because gcount still holds the count.
    std::string data(kMaxFile, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

// A zero byte counts as blank, so values padded with zeros trim like those padded with spaces.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0; }

std::string Trim(std::string s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A missing file and a blank one both come out empty, which is what lets callers fall through to
// the next source.
std::string ReadText(const fs::path& path) { return Trim(ReadFile(path)); }

// The unit serial number page (SCSI VPD page 0x80): a 4-byte header whose
// last two bytes give the serial's length, big-endian, then the serial.
std::string SerialFromVpdPage(const std::string& page) {
    plat::ByteReader r(page);
    // The page code sits in byte 1 and the length in bytes 2 and 3: a header of 00 80 00 14
    // announces a serial of 20 characters.
    r.skip(1);
    const uint8_t code = r.u8();
    const uint16_t len = r.u16be();
    if (!r.ok() || code != 0x80) return {};
    const size_t n = std::min<size_t>(len, r.remaining());  // a short page gives what it has
    const uint8_t* p = r.view(n);
    return p ? Trim(std::string(reinterpret_cast<const char*>(p), n)) : std::string();
}

// Undoes the \xNN escapes of the udev database's encoded values.
std::string UnescapeUdev(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned v = 0;
        // The bound on i + 3 makes sure all four characters of an escape are there. "\x20" becomes
        // one space: i moves on by 3 here and by 1 in the loop. A backslash that starts no escape
        // is copied as it is.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::sscanf(s.c_str() + i + 2, "%2x", &v) == 1) {
            out.push_back(static_cast<char>(v));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The value of "E:KEY=value" in a udev database file.
std::string UdevValue(const std::string& data, const std::string& key) {
    // The "=" belongs to the prefix so that looking for ID_MODEL does not stop at the ID_MODEL_ENC
    // line.
    const std::string prefix = "E:" + key + "=";
    size_t at = 0;
    while (at < data.size()) {
        size_t end = data.find('\n', at);
        if (end == std::string::npos) end = data.size();
        // Compared at line starts only, so the same text inside another value is not found. Near
        // the end of the data compare uses the shorter rest, which is simply unequal.
        if (data.compare(at, prefix.size(), prefix) == 0) return data.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return {};
}

bool IsVirtualDisk(const std::string& name) {
    // rfind from position 0 can match only at the start of the name: "md" takes in md0 and md127,
    // but not a name with "md" further on.
    for (const char* prefix : {"loop", "ram", "zram", "dm-", "md", "nbd", "sr", "fd"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

bool ParseAddress(const std::string& text, std::array<uint8_t, 6>& out) {
    unsigned v[6];
    char tail = 0;
    // Six pairs of digits and five colons make 17 characters, so longer hardware addresses are
    // turned down. A character left after the sixth number would raise the count to 7, and out is
    // written only after the check.
    if (text.size() != 17 ||
        std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(v[i]);
    return true;
}

// Directory order is unspecified, so the sort gives the same sequence on each run with the same
// names. A folder that cannot be opened gives an empty list.
std::vector<std::string> SortedNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

namespace plat {

std::vector<DriveIdentity> FixedDrives(const std::string& rootFolder) {
    std::vector<DriveIdentity> drives;
    const fs::path root(rootFolder);
    // The right-hand part has to stay relative: joining a path with a leading slash would discard
    // root.
    const fs::path blocks = root / "sys/block";
    for (const std::string& name : SortedNames(blocks)) {
        const fs::path dir = blocks / name;
        std::error_code ec;
        // A missing "removable" file reads as empty and does not exclude the disk, whereas a
        // missing "device" entry does.
        if (IsVirtualDisk(name) || ReadText(dir / "removable") == "1" || !fs::exists(dir / "device", ec)) continue;
        DriveIdentity d;
        d.serial = ReadText(dir / "device/serial");
        if (d.serial.empty()) d.serial = ReadText(dir / "serial");
        if (d.serial.empty()) d.serial = SerialFromVpdPage(ReadFile(dir / "device/vpd_pg80"));
        d.model = ReadText(dir / "device/model");
        if (d.serial.empty() || d.model.empty()) {
            // The udev file is named after the device number: a "dev" of 8:0 leads to
            // run/udev/data/b8:0. It is read only when a value is still missing.
            const std::string udev = ReadFile(root / "run/udev/data" / ("b" + ReadText(dir / "dev")));
            if (d.serial.empty()) d.serial = Trim(UdevValue(udev, "ID_SERIAL_SHORT"));
            // The encoded model is preferred because it keeps the spaces that ID_MODEL has as
            // underscores. Trimming comes after unescaping, since the padding itself is written as
            // escapes.
            if (d.model.empty()) d.model = Trim(UnescapeUdev(UdevValue(udev, "ID_MODEL_ENC")));
            if (d.model.empty()) d.model = Trim(UdevValue(udev, "ID_MODEL"));
        }
        // A drive is listed even when its serial or model stayed empty, so callers must expect
        // empty fields.
        drives.push_back(std::move(d));
    }
    return drives;
}

std::vector<std::array<uint8_t, 6>> AdapterAddresses(const std::string& rootFolder) {
    struct Adapter {
        bool virtualOnly;
        long index;
        std::array<uint8_t, 6> address;
    };
    std::vector<Adapter> adapters;
    const fs::path nets = fs::path(rootFolder) / "sys/class/net";
    for (const std::string& name : SortedNames(nets)) {
        const fs::path dir = nets / name;
        Adapter a{};
        if (!ParseAddress(ReadText(dir / "address"), a.address)) continue;
        std::error_code ec;
        // Adapters without a device behind them, such as bridges, are kept but sorted after the
        // others.
        a.virtualOnly = !fs::exists(dir / "device", ec);
        const std::string index = ReadText(dir / "ifindex");
        // An adapter without an index gets a very large one and so comes late within its group.
        a.index = index.empty() ? 0x7FFFFFFF : std::strtol(index.c_str(), nullptr, 10);
        adapters.push_back(a);
    }
    // false sorts before true, so a hardware adapter with index 3 precedes a virtual one with
    // index 1. Equal keys keep the name order from SortedNames because the sort is stable.
    std::stable_sort(adapters.begin(), adapters.end(), [](const Adapter& x, const Adapter& y) {
        return std::make_pair(x.virtualOnly, x.index) < std::make_pair(y.virtualOnly, y.index);
    });
    std::vector<std::array<uint8_t, 6>> out;
    // Only the order carries the ranking out to the caller; an address shared by several adapters
    // appears once for each.
    for (const Adapter& a : adapters) out.push_back(a.address);
    return out;
}

}  // namespace plat

// The file-system services the engine's file layer reaches through the
// platform layer, and the rule that nothing outside the platform layer calls
// the operating system itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/MachineInfo.h"
#include "platform/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class FileSystem : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.IsValid()); }
    std::string At(const std::string& rel) const { return scratch.Path() + "/" + rel; }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    plat::ScratchFolder scratch{"filesystem"};
};

TEST_F(FileSystem, ExistenceKindsAndSizes) {
    Write(At("file.txt"), "12345");
    fs::create_directory(At("folder"));
    fs::create_symlink(At("nowhere"), At("dangling"));
    struct Case {
        const char* rel;
        bool exists, folder, fileNotFolder;
    } const cases[] = {
        {"file.txt", true, false, true},
        {"folder", true, true, false},
        {"dangling", true, false, false},  // a link to nothing is there, but no file
        {"missing", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(plat::PathExists(At(c.rel)), c.exists);
        EXPECT_EQ(plat::IsFolder(At(c.rel)), c.folder);
        EXPECT_EQ(plat::IsFileNotFolder(At(c.rel)), c.fileNotFolder);
    }
    EXPECT_FALSE(plat::PathExists(""));
    EXPECT_FALSE(plat::IsFileNotFolder(""));

    std::FILE* f = std::fopen(At("file.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(plat::OpenFileSize(f), 5);
    EXPECT_FALSE(plat::IsOpenFileFolder(f));
    std::fclose(f);
    std::FILE* d = std::fopen(At("folder").c_str(), "rb");  // opening a folder for reading works on Linux
    if (d) {
        EXPECT_TRUE(plat::IsOpenFileFolder(d));
        std::fclose(d);
    }
    EXPECT_TRUE(plat::IsOpenFileFolder(nullptr));
    EXPECT_EQ(plat::OpenFileSize(nullptr), -1);
}

TEST_F(FileSystem, ListingsAndTheirStamp) {
    fs::create_directory(At("dir"));
    plat::FolderStamp before;
    ASSERT_TRUE(plat::IsFolder(At("dir"), &before));
    // Stamps have a coarse grain on some file systems: wait until a change
    // shows, within a bounded number of tries.
    plat::FolderStamp after = before;
    for (int i = 0; i < 200 && after == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fs::remove(At("dir/Added.TXT"));
        Write(At("dir/Added.TXT"), "x");
        ASSERT_TRUE(plat::IsFolder(At("dir"), &after));
    }
    EXPECT_NE(after, before);
    std::vector<std::string> names = plat::ListFolder(At("dir"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Added.TXT"}));
    EXPECT_TRUE(plat::ListFolder(At("missing")).empty());
}

TEST_F(FileSystem, RemoveRenameMakeFolder) {
    Write(At("a"), "A");
    Write(At("b"), "B");
    EXPECT_FALSE(plat::RenameNoReplace(At("a"), At("b")));  // never replaces
    EXPECT_TRUE(plat::PathExists(At("a")));
    std::ifstream b(At("b"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "B");
    EXPECT_TRUE(plat::RenameNoReplace(At("a"), At("c")));
    EXPECT_FALSE(plat::PathExists(At("a")));
    EXPECT_TRUE(plat::IsFileNotFolder(At("c")));
    EXPECT_FALSE(plat::RenameNoReplace(At("missing"), At("d")));

    EXPECT_TRUE(plat::RemoveFile(At("c")));
    EXPECT_FALSE(plat::RemoveFile(At("c")));
    EXPECT_FALSE(plat::RemoveFile(""));

    EXPECT_TRUE(plat::MakeFolder(At("new")));
    EXPECT_TRUE(plat::IsFolder(At("new")));
    EXPECT_FALSE(plat::MakeFolder(At("new")));            // there already
    EXPECT_FALSE(plat::MakeFolder(At("no/such/parent")));  // one level at a time
    EXPECT_FALSE(plat::RemoveFile(At("new")));             // folders are not files

    const fs::path saved = fs::current_path();
    fs::current_path(At("new"));
    EXPECT_EQ(fs::path(plat::WorkingFolder()), fs::canonical(At("new")));
    fs::current_path(saved);
}

TEST_F(FileSystem, MachineInfoUnderAFakeRoot) {
    fs::create_directories(At("sys/block/sda/device"));
    Write(At("sys/block/sda/device/serial"), "  SER123 \n");
    Write(At("sys/block/sda/device/model"), "Disk\n");
    fs::create_directories(At("sys/block/loop0/device"));
    Write(At("sys/block/loop0/device/serial"), "LOOP\n");
    fs::create_directories(At("sys/class/net/eth0/device"));
    Write(At("sys/class/net/eth0/address"), "00:11:22:33:44:55\n");
    Write(At("sys/class/net/eth0/ifindex"), "2\n");
    const auto drives = plat::FixedDrives(scratch.Path());
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].serial, "SER123");
    EXPECT_EQ(drives[0].model, "Disk");
    const auto adapters = plat::AdapterAddresses(scratch.Path());
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_EQ(adapters[0], (std::array<uint8_t, 6>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_TRUE(plat::FixedDrives(At("missing")).empty());
}

// Only the platform layer speaks to the operating system: the libraries and
// plug-ins above it include no system headers and make no system calls of
// their own, so a port of them needs to touch only platform/.
TEST(PlatformBoundary, NoSystemCallsOutsideThePlatformLayer) {
    const fs::path root = fs::weakly_canonical(fs::path(VY_TEST_DATA_DIR) / ".." / ".." / "..");
    ASSERT_TRUE(fs::exists(root / "platform" / "include" / "platform" / "FileSystem.h")) << root;
    const std::regex forbidden(
        R"(#\s*include\s*<(sys/|unistd\.h|dirent\.h|fcntl\.h|pthread\.h|dlfcn\.h|poll\.h|netinet/|arpa/|SDL|windows\.h))"
        R"(|\b(getcwd|opendir|readdir|closedir|lstat|fstat|unlink|rmdir|mkdir|dlopen|fork|execv\w*)\s*\()"
        R"(|"/(sys|proc|dev)/)");
    std::vector<std::string> found;
    for (const char* dir : {"Engine/src", "Engine/include", "Chatsieve", "Zezaded/src", "Zezaded/include",
                            "Represent", "scriptrun/src", "scriptrun/include", "Core/src", "Core/include"}) {
        const fs::path base = root / dir;
        std::error_code ec;
        if (!fs::exists(base, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const fs::path& p = it->path();
            const std::string s = p.generic_string();
            if (s.find("/tests/") != std::string::npos) continue;
            if (p.extension() != ".cpp" && p.extension() != ".h" && p.extension() != ".c") continue;
            std::ifstream in(p);
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                const size_t comment = line.find("//");
                const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
                if (std::regex_search(code, forbidden))
                    found.push_back(fs::relative(p, root).generic_string() + ":" + std::to_string(n) + ": " + line);
            }
        }
    }
    std::ostringstream all;
    for (const std::string& f : found) all << f << "\n";
    EXPECT_TRUE(found.empty()) << all.str();
}

}  // namespace

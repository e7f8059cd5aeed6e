/*
 * Points the engine's global root and file paths at a fresh folder on disk and puts the earlier
 * ones back on destruction. File methods all go through PathOf, so tests use game names
 * throughout. WritePackage builds a package in memory, writes it with its ini through Write and
 * has the engine load it.
 */
#include "support/TestGameFolder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/KPakList.h"
#include "platform/ByteReader.h"

namespace fs = std::filesystem;

namespace {
std::atomic<int> g_nFolders{0};

fs::path BaseFolder() {
    for (const char* var : {"VY_TEST_WORK", "TMPDIR"}) {
        const char* v = std::getenv(var);
        // An unset or empty variable falls through to the next; a relative one is made absolute,
        // so a later change of working directory does not move the folder.
        if (v && *v) return fs::absolute(v);
    }
    return fs::temp_directory_path();
}
}  // namespace

TestGameFolder::TestGameFolder() {
    g_GetRootPath(savedRoot_, sizeof savedRoot_);
    g_GetFilePath(savedFile_, sizeof savedFile_);
    // The process id separates test programs running at once, the counter separates folders within
    // one process.
    root_ = BaseFolder() / ("game-" + std::to_string(getpid()) + "-" + std::to_string(g_nFolders++));
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::create_directories(root_);
    g_SetRootPath(root_.string().c_str());
    g_SetFilePath("\\");
}

TestGameFolder::~TestGameFolder() {
    // Packages are cleared first, while their files and the root path still exist.
    if (packages_) g_ClearPackageFiles();
    g_SetRootPath(savedRoot_[0] ? savedRoot_ : nullptr);
    g_SetFilePath(savedFile_[0] ? savedFile_ : "\\");
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path TestGameFolder::PathOf(const std::string& gameName) const {
    std::string rel = gameName;
    for (char& c : rel)
        if (c == '\\') c = '/';
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    // The leading separators had to go: joining an absolute path would replace root_ altogether.
    // "\settings\x.ini" becomes settings/x.ini under it.
    return root_ / rel;
}

void TestGameFolder::Write(const std::string& gameName, const std::string& bytes) {
    const fs::path p = PathOf(gameName);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TestGameFolder::Write(const std::string& gameName, const std::vector<uint8_t>& bytes) {
    Write(gameName, std::string(bytes.begin(), bytes.end()));
}

void TestGameFolder::Remove(const std::string& gameName) {
    std::error_code ec;
    fs::remove(PathOf(gameName), ec);
}

bool TestGameFolder::Exists(const std::string& gameName) const { return fs::exists(PathOf(gameName)); }

std::string TestGameFolder::Read(const std::string& gameName) const {
    std::ifstream in(PathOf(gameName), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int TestGameFolder::WritePackage(const std::vector<std::pair<std::string, std::string>>& files) {
    // Header: "PACK", count, index offset, data offset, 16 bytes; then the
    // data; then the index sorted by element id: id, offset, size, flags|stored size.
    plat::ByteWriter w;
    // The index offset at byte 8 is 0 for now, since it depends on the data's length; data starts
    // at 32, right after the header.
    w.str("PACK").u32(static_cast<uint32_t>(files.size())).u32(0).u32(32).zeros(16);
    struct Entry {
        uint32_t id, offset, size;
    };
    std::vector<Entry> index;
    for (const auto& [name, bytes] : files) {
        index.push_back({KPakList::FileNameToId(name.c_str()), static_cast<uint32_t>(w.size()),
                         static_cast<uint32_t>(bytes.size())});
        w.str(bytes);
    }
    std::sort(index.begin(), index.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    // With a single 5-byte file the data fills bytes 32 to 36, so 37 is patched in as the index
    // offset.
    w.patchU32(8, static_cast<uint32_t>(w.size()));
    for (const Entry& e : index) w.u32(e.id).u32(e.offset).u32(e.size).u32(e.size & 0xFFFFFF);
    Write("\\pak\\test.pak", w.buffer());
    Write("\\package.ini", "[Package]\r\nPath=\\pak\r\n0=test.pak\r\n");
    packages_ = true;
    return g_LoadPackageFiles("\\package.ini", "Package");
}

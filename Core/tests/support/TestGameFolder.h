// A small game folder for one test: a fresh folder with a unique name under
// VY_TEST_WORK (or TMPDIR, or /tmp) becomes the engine's root path while the
// object lives; the folder is removed and the earlier paths are restored when
// it goes.  Game names ("\settings\x.ini") are written with their backslashes
// turned into folder separators.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/KFilePath.h"

class TestGameFolder {
public:
    TestGameFolder();
    ~TestGameFolder();
    TestGameFolder(const TestGameFolder&) = delete;
    TestGameFolder& operator=(const TestGameFolder&) = delete;

    // Writes a file of the game folder (creating its folders).
    void Write(const std::string& gameName, const std::string& bytes);
    void Write(const std::string& gameName, const std::vector<uint8_t>& bytes);
    void Remove(const std::string& gameName);
    bool Exists(const std::string& gameName) const;
    std::string Read(const std::string& gameName) const;
    // The native path of a game name.
    std::filesystem::path PathOf(const std::string& gameName) const;

    const std::filesystem::path& Root() const { return root_; }

    // Writes one package holding the given files stored plainly (game names
    // with their leading backslash), names it in "\package.ini" and loads
    // it; the packages are cleared again when the folder goes.  Returns what
    // the engine's package loading answered.
    int WritePackage(const std::vector<std::pair<std::string, std::string>>& files);

private:
    std::filesystem::path root_;
    bool packages_ = false;
    char savedRoot_[KFILE_PATH_MAX] = {};
    char savedFile_[KFILE_PATH_MAX] = {};
};

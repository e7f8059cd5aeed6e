// A scratch game folder with packages: writes package images and a
// "\package.ini" naming them, loads them and clears them afterwards.
#pragma once

#include <string>
#include <vector>

#include "engine/KPakList.h"
#include "support/EngineFileFixture.h"
#include "support/PakWriter.h"

class PakFixture : public EngineFileFixture {
protected:
    void TearDown() override {
        g_ClearPackageFiles();
        EngineFileFixture::TearDown();
    }
    // Writes the packages as pak/<name> and an ini listing them under keys
    // 0, 1, ...; gives what g_LoadPackageFiles answered.
    int Load(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& paks) {
        std::string ini = "[Package]\r\nPath=\\pak\r\n";
        for (size_t i = 0; i < paks.size(); ++i) {
            WriteFile("pak/" + paks[i].first, paks[i].second);
            ini += std::to_string(i) + "=" + paks[i].first + "\r\n";
        }
        WriteFile("package.ini", ini);
        return g_LoadPackageFiles("\\package.ini", "Package");
    }
};

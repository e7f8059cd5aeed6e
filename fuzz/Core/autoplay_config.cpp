// The auto-play settings file on arbitrary text: written as the target's
// own "\settings\autoaicfg.ini" and loaded as the world loads it at start;
// then every option is read back and the item lists' looks-ups run on an
// empty bag.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/WorldReset.h"
#include "engine/KFilePath.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "player/KAutoAi.h"

namespace fs = std::filesystem;

namespace {
plat::ScratchFolder* g_Folder = nullptr;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        plat::SetBackend(plat::Backend::Null);
        ResetWorldState();
        g_Folder = new plat::ScratchFolder("autoplay_config");
        if (!g_Folder->IsValid()) std::abort();
        std::atexit([] { delete g_Folder; });
        fs::create_directories(fs::path(g_Folder->Path()) / "settings");
        g_SetRootPath(g_Folder->Path().c_str());
        return true;
    }();
    (void)once;
    {
        std::ofstream out(fs::path(g_Folder->Path()) / "settings" / "autoaicfg.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    KAutoAi& ai = g_AutoAi();
    if (!ai.LoadConfig(0)) return 0;
    for (int id = -1; id <= 64; ++id) ai.GetOption(id);
    char name[64];
    ai.GetFollowName(name, sizeof name);
    for (int list = 0; list < 4; ++list) ai.UseListItem(list);
    ai.LoadConfig(1);
    return 0;
}

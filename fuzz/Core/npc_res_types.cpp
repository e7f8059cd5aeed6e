// Resource types loaded from hostile tables: the input is cut at 0x01 bytes
// into npc_type.txt, npc_res.txt, npc_res_info.txt, player_part.txt, the
// part grids, the drawing-order ini and the weapon grid of a game folder of
// its own; then both kinds of type are loaded and every lookup is walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/KFilePath.h"
#include "engine/KTabFile.h"
#include "npc/KNpcResList.h"
#include "platform/ScratchFolder.h"

namespace {

// The folder lives until the process ends: it and its path are kept on the
// heap, so that they outlive the static destructors that run before the
// clean-up at exit.
const std::filesystem::path& Root() {
    static plat::ScratchFolder* scratch = nullptr;
    static const std::filesystem::path* root = [] {
        scratch = new plat::ScratchFolder("npc_res_types");
        if (!scratch->IsValid()) std::abort();
        auto* p = new std::filesystem::path(scratch->Path());
        std::filesystem::create_directories(*p / "settings" / "npc" / "res");
        std::filesystem::create_directories(*p / "settings" / "player" / "res");
        g_SetRootPath(p->string().c_str());
        std::atexit([] { delete scratch; });
        return p;
    }();
    return *root;
}

void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Root() / name, std::ios::binary) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Root();
    std::vector<std::string> parts(7);
    size_t k = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 1 && k + 1 < parts.size()) {
            ++k;
            continue;
        }
        parts[k] += char(data[i]);
    }
    Write("settings/npc/res/npc_type.txt", parts[0]);
    Write("settings/npc/res/npc_res.txt", parts[1]);
    Write("settings/npc/res/npc_res_info.txt", parts[2]);
    Write("settings/player/res/player_part.txt", parts[3]);
    Write("settings/player/res/p_head_hair.txt", parts[4]);
    Write("settings/player/res/p_head_hair_info.txt", parts[4]);
    Write("settings/player/res/p_pic_sort.txt", parts[5]);
    Write("settings/player/res/p_unride.txt", parts[6]);

    g_NpcResList.Release();
    static const char kActs[] = "Name\r\nnone\r\nsit\r\nstand\r\nwalk\r\nskill\r\nhurt\r\ndeath\r\n";
    KTabFileImpl acts;
    acts.LoadBuffer(kActs, sizeof(kActs) - 1);
    g_NpcResList.m_PlayerActs.Load(&acts);
    g_NpcResList.m_NpcActs.Load(&acts);

    for (const char* name : {"A", "B", "Name", ""}) {
        KNpcResNode* node = g_NpcResList.GetNode(name);
        if (!node) continue;
        int order[15];
        for (int action = -1; action <= 8; ++action) {
            for (int weapon = -1; weapon <= 3; ++weapon)
                for (int riding = 0; riding < 2; ++riding) node->ResolveAction(action, weapon, riding);
            for (int dir = -1; dir <= 16; ++dir) node->GetDrawOrder(action, dir, dir, order, 15);
            for (int layer = 0; layer < 3; ++layer)
                for (int slot = -1; slot <= 15; ++slot) node->GetPartCell(layer, slot, action, 0);
            node->GetShadow(action);
            char sound[80];
            node->GetSound(action, sound, sizeof(sound));
        }
        for (int part = -1; part <= 5; ++part) node->GetHue(0, part, 0, 3);
    }
    g_NpcResList.Release();
    return 0;
}

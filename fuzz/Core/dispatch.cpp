// Feeds arbitrary game-server frames to the world: the whole input goes
// through the frame splitter, then the input's tail is handed as one message
// to every registered handler in turn (with the handler's id in byte 0), so
// each handler meets truncated, overlong and garbage messages.  The buffers
// are exactly as long as the data, so any read past a message is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/WorldReset.h"
#include "core/iCoreShell.h"
#include "engine/KFilePath.h"
#include "npc/KNpcSet.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "protocol/Protocol.h"
#include "protocol/S2CDispatch.h"

namespace {

// A game folder of the target's own holding the character tables, so that
// the character set starts and the sync handlers get past their first add.
// Kept on the heap and removed at exit, after the static destructors.
void StartCharacterSet() {
    static plat::ScratchFolder* folder = new plat::ScratchFolder("dispatch");
    if (!folder->IsValid()) std::abort();
    std::filesystem::create_directories(folder->Path() + "/settings/npc");
    std::ofstream(folder->Path() + "/settings/npc/NpcGoldTemplate.txt") << "Id\tName\n";
    std::ofstream(folder->Path() + "/settings/npc/npcs.txt")
        << "Name\tId\tKind\tCamp\nWolf\t1\t0\t5\nGuard\t2\t3\t0\n";
    g_SetRootPath(folder->Path().c_str());
    if (NpcSet.Init() != 1) std::abort();
    std::atexit([] { delete folder; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        // Messages may ask for web pages: the null platform only records them.
        plat::SetBackend(plat::Backend::Null);
        ResetWorldState();
        StartCharacterSet();
        return true;
    }();
    (void)once;
    // The first byte chooses whether the late ids are variable yet.
    if (size == 0) return 0;
    S2CSetLateIdsVariable((data[0] & 1) != 0);
    ++data;
    --size;

    std::vector<uint8_t> frame(data, data + size);
    CoreHandleServerFrame(frame.empty() ? nullptr : frame.data(), static_cast<uint32_t>(frame.size()));

    for (int id = S2C_PROTOCOL_FIRST; id <= S2C_PROTOCOL_LAST; ++id) {
        if (!GetS2CHandler(id)) continue;
        std::vector<uint8_t> message(size + 1);
        message[0] = static_cast<uint8_t>(id);
        if (size) std::memcpy(message.data() + 1, data, size);
        CoreGetShell(CORE_INTERFACE_VERSION)->HandlePacket(message.data(), static_cast<uint32_t>(message.size()));
    }
    // Every input finds room for the characters it brings.
    NpcSet.RemoveAll();
    return 0;
}

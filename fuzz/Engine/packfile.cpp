// Hostile codec-packed files: the bytes are opened both as a "PACKAGE"
// archive (every indexed element is read and decoded) and as a "PACK" file
// to unpack.  Nothing may read or write outside its buffers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/KCodec.h"
#include "engine/KFilePath.h"
#include "engine/KPakData.h"
#include "engine/KPakTool.h"
#include "platform/ByteReader.h"
#include "platform/ScratchFolder.h"

namespace {

const std::string& Folder() {
    // A folder of its own, removed when the program ends.
    static plat::ScratchFolder scratch("vy-fuzz-packfile");
    static std::string folder = [] {
        std::string f = scratch.Path();
        g_SetRootPath(f.c_str());
        g_SetFilePath("\\");
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = Folder();
    if (folder.empty()) return 0;
    if (FILE* f = std::fopen((folder + "/fuzz.dat").c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    KPakData pak;
    if (pak.Open("\\fuzz.dat")) {
        plat::ByteReader r(data, size);
        r.skip(8);
        uint32_t count = r.u32();
        r.skip(4);
        for (uint32_t i = 0; i < count && r.has(12); ++i) {
            uint32_t id = r.u32();
            r.skip(8);
            uint32_t offset = 0, packed = 0;
            if (!pak.SearchId(id, &offset, &packed)) continue;
            packed = std::min<uint32_t>(packed, 1 << 16);
            std::vector<uint8_t> in(packed), out(std::min<size_t>(size_t(packed) * 8 + 64, 1 << 20));
            pak.Seek(static_cast<int>(offset), 0);
            uint32_t got = pak.Read(in.data(), packed);
            TCodeInfo ci{out.data(), static_cast<uint32_t>(out.size()), in.data(), got};
            pak.Decode(&ci);
        }
        uint32_t o = 0, s = 0;
        pak.Search("\\a.txt", &o, &s);
    }
    pak.Close();

    KPakTool tool;
    tool.UnPack("\\fuzz.dat", "\\fuzz.out");
    std::remove((folder + "/fuzz.out").c_str());
    return 0;
}

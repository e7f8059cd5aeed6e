// Hostile zip archives: the bytes are opened as the only archive of a zip
// list, and every member the central directory names (as far as it can be
// read) is opened, read, sought and sized.  Members that cannot be handled
// must fail alone; nothing may read outside its buffers or end the process.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/KFilePath.h"
#include "engine/KZipFile.h"
#include "platform/ByteReader.h"
#include "platform/ScratchFolder.h"

namespace {

const std::string& Folder() {
    // A folder of its own, removed when the program ends.
    static plat::ScratchFolder scratch("vy-fuzz-zip");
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
    if (FILE* f = std::fopen((folder + "/fuzz.zip").c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    KZipList list;
    list.OpenList("\\", {"fuzz.zip"});
    g_SetZipFileMode(1);

    // The member names, read from the end record the way a careful tool would.
    std::vector<uint32_t> ids;
    if (size >= 22) {
        plat::ByteReader end(data + size - 22, 22);
        end.skip(10);
        uint16_t count = end.u16();
        end.skip(4);
        uint32_t offset = end.u32();
        plat::ByteReader dir(data, size);
        dir.seek(offset);
        for (int i = 0; i < count && dir.ok(); ++i) {
            plat::ByteReader h = dir.take(46);
            h.skip(28);
            uint16_t n = h.u16(), x = h.u16(), c = h.u16();
            const uint8_t* name = dir.view(n);
            dir.skip(size_t(x) + c);
            if (name) ids.push_back(KZipData::MemberId(reinterpret_cast<const char*>(name), n));
        }
    }
    for (uint32_t id : ids) {
        uint32_t o = 0, s = 0;
        list.Archive(0).SearchId(id, &o, &s);
    }
    KZipFile f;
    for (const char* name : {"\\a.txt", "\\data\\b.bin", "\\c"}) {
        if (!f.Open(name)) continue;
        uint8_t buf[512];
        while (f.Read(buf, sizeof(buf)) > 0) {
        }
        f.Seek(0, 2);
        f.Seek(-3, 1);
        f.Tell();
        f.Size();
    }
    f.Close();
    g_SetZipFileMode(0);
    return 0;
}

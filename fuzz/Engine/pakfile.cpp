// Opens a package image through the engine's package list and reads every
// element it indexes: whole, in pieces, as a buffer and as a sprite.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KPakList.h"
#include "engine/KSprHead.h"
#include "platform/ByteReader.h"
#include "platform/ScratchFolder.h"

namespace {

const std::string& Folder() {
    // A folder of its own, removed when the program ends.
    static plat::ScratchFolder scratch("vy-fuzz-pak");
    static std::string folder = [] {
        std::string f = scratch.Path();
        g_SetRootPath(f.c_str());
        g_SetFilePath("\\");
        if (FILE* ini = std::fopen((f + "/package.ini").c_str(), "wb")) {
            std::fputs("[Package]\r\nPath=\\\r\n0=fuzz.pak\r\n", ini);
            std::fclose(ini);
        }
        return f;
    }();
    return folder;
}

void ReadElement(uint32_t id) {
    XPackElemFileRef ref;
    if (!g_pPakList->FindElemFileById(id, ref)) return;
    uint8_t piece[700];
    for (int guard = 0; guard < 100000 && g_pPakList->ElemFileRead(ref, piece, sizeof(piece)) > 0; ++guard) {
    }
    ref.nOffset = 0;
    std::free(g_pPakList->GetElemFileBuffer(ref));

    SPROFFS* offs = nullptr;
    if (SPRHEAD* h = g_pPakList->GetSprHeader(ref, offs)) {
        const int frames = h->Frames;
        for (int k = 0; k < frames && k < 64; ++k) SprReleaseFrame(g_pPakList->GetSprFrame(ref.nPakIndex, h, k));
        SprReleaseHeader(h);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = Folder();
    if (folder.empty()) return 0;
    if (FILE* f = std::fopen((folder + "/fuzz.pak").c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (g_LoadPackageFiles("\\package.ini", "Package") == 1) {
        // The ids the image indexes, read the way a careful tool would.
        plat::ByteReader r(data, size);
        r.skip(4);
        const uint32_t count = r.u32();
        const uint32_t index = r.u32();
        std::vector<uint32_t> ids;
        plat::ByteReader ir = r.sub(index, size > index ? size - index : 0);
        for (uint32_t i = 0; i < count && ir.has(16); ++i) {
            ids.push_back(ir.u32());
            ir.skip(12);
        }
        for (uint32_t id : ids) ReadElement(id);
        // And once more by name through the file layer.
        if (IFile* f = g_OpenFile("\\a.txt")) {
            f->GetBuffer();
            f->Release();
        }
    }
    g_ClearPackageFiles();
    return 0;
}

// Sprite headers and frames by name, from packages or loose files.
#include <cstdlib>
#include <cstring>

#include "engine/KFile.h"
#include "engine/KPakFile.h"
#include "engine/KPakList.h"
#include "engine/KSprHead.h"
#include "platform/ByteReader.h"

namespace {

constexpr uint32_t kMaxLooseSprite = 256u << 20;

// A loose sprite file read whole: header, palette and frame table checked
// against the file.
SPRHEAD* LooseHeader(IFile* f, SPROFFS** offsets) {
    unsigned char head[32];
    if (f->Read(head, 32) != 32 || std::memcmp(head, "SPR", 4) != 0) return nullptr;
    const uint16_t frames = plat::LoadLE16(head + 12);
    const uint16_t colours = plat::LoadLE16(head + 14);
    const uint32_t size = f->Size();
    const uint64_t tableEnd = 32 + colours * 3ull + frames * 8ull;
    if (colours > 256 || size > kMaxLooseSprite || tableEnd > size) return nullptr;
    auto* buf = static_cast<unsigned char*>(std::malloc(size));
    if (!buf) return nullptr;
    std::memcpy(buf, head, 32);
    if (f->Read(buf + 32, size - 32) != size - 32) {
        std::free(buf);
        return nullptr;
    }
    plat::ByteReader table(buf + 32 + colours * 3u, frames * 8u);
    const uint64_t dataSize = size - tableEnd;
    for (uint16_t i = 0; i < frames; ++i) {
        const uint64_t off = table.u32();
        const uint64_t len = table.u32();
        if (off + len > dataSize) {
            std::free(buf);
            return nullptr;
        }
    }
    plat::StoreLE16(buf + 20, 0xFFFF);
    *offsets = reinterpret_cast<SPROFFS*>(buf + 32 + colours * 3u);
    return reinterpret_cast<SPRHEAD*>(buf);
}

}  // namespace

SPRHEAD* SprGetHeader(const char* name, SPROFFS** offsets) {
    SPROFFS* dummy = nullptr;
    if (!offsets) offsets = &dummy;
    *offsets = nullptr;
    if (!name || !name[0]) return nullptr;
    IFile* f = g_OpenFile(name, 0, 0);
    if (!f) return nullptr;
    SPRHEAD* header = nullptr;
    if (f->IsPackedFile()) {
        XPackElemFileRef ref = static_cast<KPakFile*>(f)->Ref();
        SPROFFS* offs = nullptr;
        header = g_pPakList->GetSprHeader(ref, offs);
        if (header) {
            plat::StoreLE16(reinterpret_cast<unsigned char*>(header) + 20, static_cast<uint16_t>(ref.nPakIndex));
            *offsets = offs;
        }
    } else {
        header = LooseHeader(f, offsets);
    }
    f->Release();
    return header;
}

SPRFRAME* SprGetFrame(SPRHEAD* header, int n) {
    if (!header) return nullptr;
    const int pak = SprHeaderPakIndex(header);
    if (pak < 0) return nullptr;
    return g_pPakList->GetSprFrame(pak, header, n);
}

void SprReleaseHeader(SPRHEAD* header) { std::free(header); }
void SprReleaseFrame(SPRFRAME* frame) { std::free(frame); }

int SprHeaderPakIndex(const SPRHEAD* header) {
    if (!header) return -1;
    return static_cast<int16_t>(plat::LoadLE16(reinterpret_cast<const unsigned char*>(header) + 20));
}

int SprHeaderElemIndex(const SPRHEAD* header) {
    if (!header) return -1;
    return static_cast<int>(plat::LoadLE32(reinterpret_cast<const unsigned char*>(header) + 24));
}

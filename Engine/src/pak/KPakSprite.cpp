// Sprite headers and frames by name, from packages or loose files.
#include <cstdlib>
#include <cstring>

#include "engine/KFile.h"
#include "engine/KPakFile.h"
#include "engine/KPakList.h"
#include "engine/KSprFormat.h"
#include "engine/KSprHead.h"
#include "platform/ByteReader.h"

namespace {

// Bounds the allocation made from a loose file's reported size.
constexpr uint32_t kMaxLooseSprite = 256u << 20;

// A loose sprite file read whole: header, palette and frame table checked
// against the file.
SPRHEAD* LooseHeader(IFile* f, SPROFFS** offsets) {
    unsigned char head[sprformat::kHeaderSize];
    sprformat::Header h;
    if (f->Read(head, sizeof head) != sizeof head || !sprformat::ReadHeader(head, sizeof head, &h)) return nullptr;
    const uint32_t size = f->Size();
    if (size > kMaxLooseSprite || sprformat::DataOffset(h) > size) return nullptr;
    auto* buf = static_cast<unsigned char*>(std::malloc(size));
    if (!buf) return nullptr;
    std::memcpy(buf, head, sizeof head);
    if (f->Read(buf + sizeof head, size - sizeof head) != size - sizeof head || !sprformat::CheckImage(buf, size)) {
        std::free(buf);
        return nullptr;
    }
    // Read back as a signed 16-bit number this is -1, so SprGetFrame returns null for a loose
    // sprite, whose frames are already in the buffer.
    sprformat::SetPakIndex(buf, 0xFFFF);
    *offsets = reinterpret_cast<SPROFFS*>(buf + sprformat::TableOffset(h));
    return reinterpret_cast<SPRHEAD*>(buf);
}

}  // namespace

// Opens the name, lets the file's kind choose between the package list and LooseHeader, and
// releases the file before returning; the header is a separate allocation that outlives it and
// goes to SprReleaseHeader. When offsets comes back null beside a valid header, the frames are
// fetched one at a time with SprGetFrame.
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
            // The reader stamps only the element number; the package number at byte 20 is what
            // SprGetFrame later uses to pick the reader.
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
    // Only the package number is taken here, read raw: the package's reader
    // checks the whole header (magic, counts, element) before using it.
    const int pak = static_cast<int16_t>(plat::LoadLE16(reinterpret_cast<const unsigned char*>(header) + 20));
    if (pak < 0) return nullptr;
    return g_pPakList->GetSprFrame(pak, header, n);
}

// Headers and frames both come from malloc, whichever way they were made, so std::free matches
// them.
void SprReleaseHeader(SPRHEAD* header) { std::free(header); }
void SprReleaseFrame(SPRFRAME* frame) { std::free(frame); }

int SprHeaderPakIndex(const SPRHEAD* header) {
    sprformat::Header h;
    if (!header || !sprformat::ReadHeader(header, sprformat::kHeaderSize, &h)) return -1;
    return static_cast<int16_t>(h.pakIndex);
}

// Of use only when SprHeaderPakIndex gives 0 or more, as LooseHeader does not set the element
// number of a loose sprite.
int SprHeaderElemIndex(const SPRHEAD* header) {
    sprformat::Header h;
    if (!header || !sprformat::ReadHeader(header, sprformat::kHeaderSize, &h)) return -1;
    return static_cast<int>(h.elemIndex);
}

/*
 * Keeps sprites and 16-bit pictures under a 32-bit id hashed from their name, loads them when
 * first asked for and lets go of those not used lately. ids_ and entries_ run in parallel, sorted
 * by id, so each change to one must be made to the other. A fetch goes from name to id to
 * position, loads a missing entry, looks up the frame and at the end may purge. Tinted and shifted
 * palettes and frames in screen pixels are made from an entry on demand and dropped when it is
 * freed. FetchHeld takes no lock itself, so its caller must hold lock_, which is recursive because
 * locked methods call each other.
 */
#include "KImageStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "PaletteMath.h"
#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "engine/KJpgImage.h"
#include "engine/KSprFormat.h"
#include "platform/ByteReader.h"
#include "platform/Memory.h"
#include "represent/iRepresentShell.h"

// Capitals A to Z count as small letters, so names differing only in their case share an id.
// Characters are taken as signed, so a byte of 0x80 adds -128; reading them unsigned would change
// the ids of such names. For "A" the sum is 97, times -17 gives 0xFFFFF98F, and the id is
// 0xEDCBAFF7. A result of 0 stands for no name.
uint32_t ImageNameId(const char* name, size_t maxLen) {
    if (!name) return 0;
    uint32_t h = 0;
    for (size_t i = 0; i < maxLen && name[i]; ++i) {
        int c = static_cast<signed char>(name[i]);
        if (c >= 'A' && c <= 'Z') c += 32;
        const uint32_t sum = h + static_cast<uint32_t>(c);
        h = (sum % 0x8000000Bu) * static_cast<uint32_t>(-17);
    }
    return h ? (h ^ 0x12345678u) : 0;
}

bool CheckFrameRuns(const uint8_t* frame, size_t length) { return sprformat::ValidateFrame(frame, length); }

namespace {
// The header of a sprite image that SprGetHeader handed out (checked then).
sprformat::Header HeaderOf(const void* image) {
    sprformat::Header h;
    if (!image || !sprformat::ReadHeader(image, sprformat::kHeaderSize, &h)) return sprformat::Header{};
    return h;
}
const uint8_t* HeaderBytes(const void* h) { return static_cast<const uint8_t*>(h); }
// A checked frame (its header and runs) as the store hands it out.
KFrameRef RefOf(const uint8_t* f) {
    // The reference owns nothing: frame and runs point into f and hold only as long as that memory
    // does.
    KFrameRef r;
    r.frame = reinterpret_cast<const SPRFRAME*>(f);
    r.runs = f + sizeof(SPRFRAME);
    sprformat::FrameHeader fh;
    sprformat::ReadFrameHeader(f, sprformat::kFrameHeaderSize, &fh);
    r.width = fh.width;
    r.height = fh.height;
    r.offsetX = fh.offsetX;
    r.offsetY = fh.offsetY;
    return r;
}
// Entry i of the frame table of a sprite image from SprGetHeader, which holds
// at least its header, palette and table.
bool FrameEntryOf(const void* image, int i, sprformat::FrameEntry* out) {
    const sprformat::Header h = HeaderOf(image);
    return sprformat::ReadFrameEntry(image, sprformat::DataOffset(h), h, i, out);
}
}  // namespace

// Destroying an entry does not release its data, which is a plain pointer: FreeEntry has to run
// before an entry is dropped. The moves are noexcept so that the vector moves entries when it
// grows.
KImageStore::Entry::Entry() = default;
KImageStore::Entry::~Entry() = default;
KImageStore::Entry::Entry(Entry&&) noexcept = default;
KImageStore::Entry& KImageStore::Entry::operator=(Entry&&) noexcept = default;

KImageStore::KImageStore() = default;

// Answers from a table of recently hashed names where it can. It writes to that table, so
// FetchHeld's rule about the lock covers it too.
uint32_t KImageStore::NameId(const char* name, size_t maxLen) {
    if (!name) return 0;
    // Looking one byte past the longest text a slot can hold tells a name that just fits from one
    // too long, without measuring a long name to its end.
    const size_t n = strnlen(name, std::min(maxLen, sizeof(NameMemo::text) + 1));
    if (n == 0 || n > sizeof(NameMemo::text)) return ImageNameId(name, maxLen);
    // The slot: a quick mix of the name eight bytes at a time (names of one
    // folder share their start and often their end).
    uint64_t mix = n;
    size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, name + at, 8);
        mix = (mix ^ chunk) * 0x9E3779B97F4A7C15ull;
        mix ^= mix >> 29;
    }
    for (; at < n; ++at) mix = (mix ^ static_cast<uint8_t>(name[at])) * 0x9E3779B97F4A7C15ull;
    NameMemo& m = memo_[mix >> 56];
    static_assert(kMemoSlots == 256, "the slot is the top 8 bits of the mix");
    // The whole name is compared, so two names falling on one slot only push each other out and
    // never get each other's id. Spellings that differ in case take slots of their own but arrive
    // at the same id.
    if (m.length == n && std::memcmp(m.text, name, n) == 0) return m.id;
    m.id = ImageNameId(name, n);
    m.length = static_cast<uint8_t>(n);
    std::memcpy(m.text, name, n);
    return m.id;
}
KImageStore::~KImageStore() { DestroyAll(); }

// Gives the position of id or, when it is missing, -place - 1, where place is where it belongs: -1
// means place 0 and -4 means place 3. Callers undo this with -pos - 1. An empty store gives -1,
// which is already right for a first insertion.
int KImageStore::Search(uint32_t id, int hint) const {
    const int count = static_cast<int>(entries_.size());
    if (count == 0) return -1;
    if (hint < 0 || hint >= count) hint = count / 2;
    int lo = 0, hi = count - 1;
    int probe = hint;
    bool first = true;
    while (lo <= hi) {
        const uint32_t v = ids_[static_cast<size_t>(probe)];
        if (v == id) return probe;
        if (v < id)
            lo = probe + 1;
        else
            hi = probe - 1;
        if (lo > hi) break;
        // An entry that moved since its position was saved is likely still near, so the second
        // probe goes only 8 further before halving starts. With 100 entries, hint 40 and the id at
        // 43, the probes are 40, 48, 44, 42 and 43. More than 8 entries left on that side keeps
        // the step inside the range.
        if (first && hi - lo + 1 > 8)
            probe = v < id ? probe + 8 : probe - 8;
        else
            probe = lo + (hi - lo) / 2;
        first = false;
    }
    return -lo - 1;
}

// capacity_ rises only after both arrays have their room, so a failed reserve leaves a count that
// still holds for both. False means memory ran out or kMaxEntries is reached.
bool KImageStore::Grow() {
    Moved();
    if (capacity_ >= kMaxEntries) return false;
    const int want = std::min(capacity_ + kGrowStep, kMaxEntries);
    try {
        entries_.reserve(static_cast<size_t>(want));
        ids_.reserve(static_cast<size_t>(want));
    } catch (...) {
        return false;
    }
    capacity_ = want;
    return true;
}

// Both arrays have room for capacity_ entries (Grow), so these do not throw.
void KImageStore::InsertEntry(int at, Entry&& e) {
    // at must be the place Search gave, or ids_ loses its order and later searches miss. Entries
    // behind it move up by one, which makes positions saved for them stale.
    Moved();
    ids_.insert(ids_.begin() + at, e.id);
    entries_.insert(entries_.begin() + at, std::move(e));
}

void KImageStore::EraseEntry(int at) {
    Moved();
    ids_.erase(ids_.begin() + at);
    entries_.erase(entries_.begin() + at);
}

// A failed load leaves e.data null and the entry in place. Later fetches then find the empty entry
// and do not try the file again until Purge has removed it.
void KImageStore::Load(Entry& e, const char* name) {
    Moved();
    if (e.type == IMAGE_TYPE_BITMAP16) {
        e.data = get_jpg_image(name, 0xFFFFFFFFu);
        return;
    }
    if (e.type != IMAGE_TYPE_SPRITE) return;
    SPROFFS* offsets = nullptr;
    SPRHEAD* header = SprGetHeader(name, &offsets);
    if (!header) return;
    const sprformat::Header h = HeaderOf(header);
    const int frames = h.frames;
    const int colours = h.colours;
    try {
        // Always 256 colours, even for a sprite with fewer, so that any byte used as an index
        // stays inside the palette.
        e.palette.assign(256, 0);
        if (offsets) {
            // With the whole sprite in memory no slot is needed for decoding; the single one only
            // tells LookupFrame that the sprite was loaded.
            e.slots.assign(1, FrameSlot{});
            e.offsets = reinterpret_cast<const uint8_t*>(offsets);
            // The frame data follows the table; its extent is the furthest frame
            // end.  Each frame's runs are checked here, once, not at every draw.
            const uint8_t* base = e.offsets + size_t(frames) * sprformat::kTableEntrySize;
            e.frameAt.assign(static_cast<size_t>(frames), KFrameRef{});
            size_t end = 0;
            for (int i = 0; i < frames; ++i) {
                sprformat::FrameEntry fe;
                // A frame whose entry cannot be read, or whose runs fail the check, keeps its
                // empty reference, and LookupFrame refuses it while the others stay usable.
                if (!FrameEntryOf(header, i, &fe)) continue;
                end = std::max<size_t>(end, size_t{fe.offset} + fe.length);
                if (sprformat::ValidateFrame(base + fe.offset, fe.length))
                    e.frameAt[static_cast<size_t>(i)] = RefOf(base + fe.offset);
            }
            e.dataBytes = end;
        } else {
            e.slots.assign(static_cast<size_t>(frames), FrameSlot{});
            e.onDemand = 1;
        }
    } catch (...) {
        // e.data has not been set yet, so FreeEntry would skip this entry; the header must be
        // released here.
        SprReleaseHeader(header);
        e.slots.clear();
        e.frameAt.clear();
        e.palette.clear();
        e.offsets = nullptr;
        return;
    }
    pictura::Pal24BytesTo16(HeaderBytes(header) + sprformat::PaletteOffset(), e.palette.data(), colours);
    e.header = h;
    // Set last: a sprite entry with data has its palette, header and frame tables complete.
    e.data = header;
}

// A sprite loaded whole has its references ready; an on-demand one decodes the frame at first use
// and keeps it in its slot. Either way the runs have been checked before a reference is handed
// out, so whoever walks them needs no bounds tests.
bool KImageStore::LookupFrame(Entry& e, int frame, KFrameRef* out) {
    const int frames = e.header.frames;
    if (frame < 0 || frame >= frames) return false;
    const KFrameRef* ref = nullptr;
    if (e.onDemand) {
        if (static_cast<size_t>(frame) >= e.slots.size()) return false;
        FrameSlot& s = e.slots[static_cast<size_t>(frame)];
        // Purge frees the slots without this mark.
        s.used = 1;
        if (!s.frame) {
            SPRFRAME* got = SprGetFrame(static_cast<SPRHEAD*>(e.data), frame);
            if (!got) return false;
            // The decoded length is the one the package's frame table gives.
            sprformat::FrameEntry fe;
            const size_t len =
                sprformat::ReadFrameEntry(e.data, sprformat::DataOffset(e.header), e.header, frame, &fe)
                    ? sprformat::StoredFrameSize(fe.length)
                    : 0;
            // The slot stays empty after a refusal, so the next request decodes the frame afresh.
            if (!sprformat::ValidateFrame(got, len)) {
                SprReleaseFrame(got);
                return false;
            }
            s.frame = got;
            s.ref = RefOf(reinterpret_cast<const uint8_t*>(got));
        }
        ref = &s.ref;
    } else {
        if (e.slots.empty() || static_cast<size_t>(frame) >= e.frameAt.size()) return false;
        // Checked and read when the sprite was loaded.
        ref = &e.frameAt[static_cast<size_t>(frame)];
        if (!ref->frame) return false;
    }
    if (out) *out = *ref;
    return true;
}

// The lock covers the lookup only. The pointers handed out last until Purge, Destroy or DestroyAll
// frees the entry or the frame.
void* KImageStore::Fetch(const char* name, uint32_t* idCache, int16_t* posCache, int frame, int type,
                         KFrameRef* frameOut, KDDSurface** surfaceOut, size_t nameMax) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return FetchHeld(name, idCache, posCache, frame, type, frameOut, surfaceOut, nameMax);
}

void* KImageStore::FetchHeld(const char* name, uint32_t* idCache, int16_t* posCache, int frame, int type,
                             KFrameRef* frameOut, KDDSurface** surfaceOut, size_t nameMax) {
    // Cleared first, so that every early return leaves empty results and not those of a former
    // call.
    if (frameOut) *frameOut = KFrameRef{};
    if (surfaceOut) *surfaceOut = nullptr;
    uint32_t localId = 0;
    int16_t localPos = -1;
    if (!idCache) idCache = &localId;
    if (!posCache) posCache = &localPos;
    // Once the cache holds an id the name is no longer hashed or compared, so a caller that
    // changes the name must set its cached id back to 0.
    if (*idCache == 0) *idCache = NameId(name, nameMax);
    if (*idCache == 0) return nullptr;
    // A kept position that still holds the id needs no search.
    const int hint = *posCache;
    int pos = hint >= 0 && hint < static_cast<int>(ids_.size()) && ids_[static_cast<size_t>(hint)] == *idCache
                  ? hint
                  : Search(*idCache, hint);
    void* result = nullptr;
    if (pos >= 0) {
        *posCache = static_cast<int16_t>(pos);
        Entry& e = entries_[static_cast<size_t>(pos)];
        // An id held under another type gives null and is not reloaded; nor does such a request
        // count as use, so Purge may still drop the entry.
        if (e.type == type) {
            result = e.data;
            if (result && type == IMAGE_TYPE_SPRITE) {
                if (!LookupFrame(e, frame, frameOut)) result = nullptr;
            } else if (result && type == IMAGE_TYPE_BITMAP16 && surfaceOut) {
                *surfaceOut = e.surface.get();
            }
            e.touched = 1;
        }
    } else {
        if (static_cast<int>(entries_.size()) >= capacity_ && !Grow()) {
            *posCache = static_cast<int16_t>(pos);
            return nullptr;
        }
        const int at = -pos - 1;
        *posCache = static_cast<int16_t>(at);
        Entry fresh;
        fresh.id = *idCache;
        fresh.type = static_cast<uint8_t>(type);
        fresh.touched = 1;
        InsertEntry(at, std::move(fresh));
        // Taken after the insertion, which makes earlier iterators invalid.
        auto it = entries_.begin() + at;
        // The loaders want a terminated name; without room for it the entry
        // stays empty, like a file that could not be read.  A caller without
        // a name (a record kept by its id) loads the picture under the name
        // the id first came with; an id never seen with a name stays empty.
        try {
            std::string whole(name ? name : "", name ? strnlen(name, nameMax) : 0);
            if (!whole.empty()) {
                RememberName(*idCache, whole);
            } else if (const auto known = loadedNames_.find(*idCache); known != loadedNames_.end()) {
                whole = known->second;
            }
            if (!whole.empty()) Load(*it, whole.c_str());
        } catch (...) {
        }
        if (it->data) {
            result = it->data;
            if (type == IMAGE_TYPE_SPRITE && !LookupFrame(*it, frame, frameOut)) result = nullptr;
        }
    }
    // Runs last because it may move or drop entries, after which e and it would dangle. What was
    // just fetched is marked touched and its frame used, so the pointers returned outlast this
    // purge. A position saved above may be off afterwards; the next call notices by comparing the
    // id.
    PurgeCheck();
    return result;
}

// May throw when memory is short: FetchHeld then leaves the new entry empty, and Create carries on
// without the name.
void KImageStore::RememberName(uint32_t id, const std::string& name) {
    // Names a peer or a script makes up one after another would grow the
    // table without end: past the limit it starts again (a picture let go
    // meanwhile is drawn again once its caller names it).
    if (loadedNames_.size() >= nameLimit_ && !loadedNames_.count(id)) loadedNames_.clear();
    loadedNames_.try_emplace(id, name);
}

// Fetches are counted only while the store is above its threshold. With an interval of 100 the
// purge comes at the 101st such fetch.
void KImageStore::PurgeCheck() {
    if (static_cast<int>(entries_.size()) > entryThreshold_) {
        if (++fetchCounter_ > fetchInterval_) Purge();
    }
}

void KImageStore::Purge() {
    // Reset before the memory test, so a purge found needless waits a full interval before the
    // question is asked again.
    fetchCounter_ = 0;
    plat::MemoryStatus m;
    const bool known = plat::GetMemoryStatus(&m);
    // Unknown figures count as ample memory.
    if ((!known || m.availablePhysical > (m.totalPhysical >> 5)) && entries_.size() < 1024) return;
    std::lock_guard<std::recursive_mutex> g(lock_);
    Moved();
    std::vector<Entry> kept;
    // Reserved before anything is changed, so a throw here leaves the store as it was. Room for
    // capacity_ entries, not just for those kept, upholds what InsertEntry relies on; clearing
    // ids_ keeps its room as well.
    kept.reserve(static_cast<size_t>(capacity_));
    ids_.clear();
    for (Entry& e : entries_) {
        // Pictures made by Create stay, touched or not, as there is no file to load them from
        // again.
        if (!e.programMade && !e.touched) {
            FreeEntry(e, -1);
            continue;
        }
        // Only on-demand sprites can give up single frames. One unused slot is enough for
        // FreeEntry to drop the sprite's palettes and screen frames too; they are made again when
        // asked for.
        if (!e.programMade && e.type == IMAGE_TYPE_SPRITE && e.onDemand && e.data) {
            for (size_t i = 0; i < e.slots.size(); ++i)
                if (!e.slots[i].used) FreeEntry(e, static_cast<int>(i));
            for (FrameSlot& s : e.slots) s.used = 0;
        }
        // An entry has to be fetched again before the next purge to outlast it. Those kept are
        // appended in their old order, so ids_ stays sorted.
        e.touched = 0;
        ids_.push_back(e.id);
        kept.push_back(std::move(e));
    }
    entries_ = std::move(kept);
}

void KImageStore::FreePalettes(uint32_t id) {
    Moved();
    tinted_.erase(id);
    shifted_.erase(id);
}

// Frame -1 frees the whole content, a frame number just that frame of an on-demand sprite. For
// other entries the number is ignored and everything goes. The entry itself stays in the arrays
// without data, and the caller removes it where needed.
void KImageStore::FreeEntry(Entry& e, int frame) {
    Moved();
    if (!e.data) return;
    // The frames in screen pixels go with any frame or palette of the sprite.
    DropScreen(e);
    // Screen frames are recognised by the address of their palette. A new palette may get the
    // address of a freed one and would then match a block in the old colours, so palettes must not
    // go without the screen frames.
    FreePalettes(e.id);
    if (e.type == IMAGE_TYPE_SPRITE) {
        if (e.onDemand) {
            if (frame >= 0) {
                if (static_cast<size_t>(frame) < e.slots.size()) {
                    FrameSlot& slot = e.slots[static_cast<size_t>(frame)];
                    SprReleaseFrame(slot.frame);
                    slot.frame = nullptr;
                    slot.ref = KFrameRef{};
                }
                return;
            }
            for (FrameSlot& s : e.slots) SprReleaseFrame(s.frame);
        }
        e.slots.clear();
        e.frameAt.clear();
        e.offsets = nullptr;
        e.palette.clear();
        e.header = sprformat::Header{};
        SprReleaseHeader(static_cast<SPRHEAD*>(e.data));
    } else if (e.programMade) {
        // Each kind of data goes back the way it came: malloc in Create, get_jpg_image in Load,
        // SprGetHeader for sprites.
        std::free(e.data);
    } else {
        release_image(static_cast<KVDImageContent*>(e.data));
    }
    e.surface.reset();
    // Null data makes a second call for this entry do nothing.
    e.data = nullptr;
}

// Makes a picture to be filled by the program and gives its id, or 0 on failure. A name already in
// the store is refused, even where the entry came from a file or is empty.
uint32_t KImageStore::Create(const char* name, int width, int height, int type) {
    const uint32_t id = ImageNameId(name);
    if (width <= 0 || height <= 0 || id == 0 || type != IMAGE_TYPE_BITMAP16) return 0;
    std::lock_guard<std::recursive_mutex> g(lock_);
    const int pos = Search(id, -1);
    if (pos >= 0) return 0;
    if (static_cast<int>(entries_.size()) >= capacity_ && !Grow()) return 0;
    // 8 bytes for the size fields, then two per pixel: 640 by 480 takes 614408. The 64-bit product
    // cannot overflow even for the largest int sizes, so the 2 GiB limit is tested on the true
    // figure.
    const uint64_t bytes = 8 + uint64_t(width) * uint64_t(height) * 2;
    if (bytes > (uint64_t(1) << 31)) return 0;
    void* rec = std::malloc(static_cast<size_t>(bytes));
    if (!rec) return 0;
    auto* pic = static_cast<KImagePicture*>(rec);
    pic->width = width;
    pic->height = height;
    try {
        RememberName(id, name);
    } catch (...) {
    }
    Entry e;
    e.id = id;
    e.programMade = 1;
    e.type = IMAGE_TYPE_BITMAP16;
    e.data = rec;
    // Grow has secured the room, so nothing throws between the allocation and here and the record
    // always finds its owner. Growing moves no position, so pos still holds.
    InsertEntry(-pos - 1, std::move(e));
    return id;
}

// Removes the entry whatever its type and origin, along with its surface and palettes. Entries
// behind it move down by one.
void KImageStore::Destroy(const char* name) {
    const uint32_t id = ImageNameId(name);
    if (!id) return;
    std::lock_guard<std::recursive_mutex> g(lock_);
    const int pos = Search(id, 0);
    if (pos < 0) return;
    FreeEntry(entries_[static_cast<size_t>(pos)], -1);
    EraseEntry(pos);
}

void KImageStore::DestroyAll() {
    Moved();
    std::lock_guard<std::recursive_mutex> g(lock_);
    tinted_.clear();
    shifted_.clear();
    for (Entry& e : entries_) FreeEntry(e, -1);
    entries_.clear();
    entries_.shrink_to_fit();
    ids_.clear();
    ids_.shrink_to_fit();
    // Shrinking gives up the reserved room, so the count must say so; the next insertion then has
    // to call Grow. loadedNames_ is left alone, and callers holding only an id can still have
    // their pictures loaded again.
    capacity_ = 0;
    fetchCounter_ = 0;
}

bool KImageStore::Reset() {
    DestroyAll();
    std::lock_guard<std::recursive_mutex> g(lock_);
    return Grow();
}

// Loads the picture if the store does not have it yet. With out null it only tells whether a
// picture of that type is there.
bool KImageStore::Info(const char* name, int type, KImageInfo* out) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    const uint32_t id = NameId(name);
    if (!id) return false;
    int pos = Search(id, -1);
    if (pos < 0) {
        uint32_t cid = id;
        int16_t cpos = -1;
        if (!Fetch(name, &cid, &cpos, 0, type, nullptr, nullptr)) return false;
        // Searched again rather than trusting cpos, because the purge at the end of Fetch may have
        // moved the entry.
        pos = Search(id, cpos);
        if (pos < 0) return false;
    }
    const Entry& e = entries_[static_cast<size_t>(pos)];
    if (!e.data || e.type != type) return false;
    if (out) {
        const uint8_t unused = out->unused;
        if (type == IMAGE_TYPE_SPRITE) {
            const sprformat::Header& h = e.header;
            out->frames = static_cast<int16_t>(h.frames);
            out->interval = static_cast<int16_t>(h.interval);
            out->width = static_cast<int16_t>(h.width);
            out->height = static_cast<int16_t>(h.height);
            out->centreX = static_cast<int16_t>(h.centerX);
            out->centreY = static_cast<int16_t>(h.centerY);
            out->directions = static_cast<int16_t>(h.directions);
            out->reserved = static_cast<uint8_t>(h.reserved & 0xFF);
        } else {
            const auto* p = static_cast<const KImagePicture*>(e.data);
            out->frames = 1;
            out->interval = 0;
            out->width = static_cast<int16_t>(p->width);
            out->height = static_cast<int16_t>(p->height);
            out->centreX = 0;
            out->centreY = 0;
            out->directions = 1;
            out->reserved = 0;
        }
        out->unused = unused;
    }
    return true;
}

// For a picture the frame number plays no part: the offset is 0, 0 and the size that of the whole
// picture.
bool KImageStore::FrameInfo(const char* name, int type, int frame, int* offset, int* size) {
    KFrameRef f;
    void* d = Fetch(name, nullptr, nullptr, frame, type, &f, nullptr);
    if (!d) return false;
    if (type == IMAGE_TYPE_SPRITE) {
        if (offset) offset[0] = f.offsetX, offset[1] = f.offsetY;
        if (size) size[0] = f.width, size[1] = f.height;
    } else {
        const auto* p = static_cast<const KImagePicture*>(d);
        if (offset) offset[0] = 0, offset[1] = 0;
        if (size) size[0] = p->width, size[1] = p->height;
    }
    return true;
}

// A picture counts as opaque, 255, everywhere inside its edges; a sprite's answer comes from its
// runs. Anything outside, or an image that cannot be had, gives 0.
int KImageStore::PixelAlpha(const char* name, int type, int frame, int x, int y) {
    KFrameRef f;
    void* d = Fetch(name, nullptr, nullptr, frame, type, &f, nullptr);
    if (!d) return 0;
    if (type != IMAGE_TYPE_SPRITE) {
        const auto* p = static_cast<const KImagePicture*>(d);
        return (x >= 0 && x < p->width && y >= 0 && y < p->height) ? 255 : 0;
    }
    // From sprite to frame coordinates: with offsetX 10, x 12 is the frame's column 2.
    x -= f.offsetX;
    y -= f.offsetY;
    if (x < 0 || x >= f.width || y < 0 || y >= f.height) return 0;
    // The runs were checked when the frame was looked up.
    const uint8_t* s = f.runs;
    // Rows carry no index, so all those above y must be walked to find where it starts.
    for (int row = 0; row <= y; ++row) {
        int n = 0;
        while (n < f.width) {
            const int len = s[0], alpha = s[1];
            s += 2;
            // A run is a length and an alpha, followed by its pixel bytes only if alpha is not 0.
            // With runs (3, 0) and (4, 255), x 5 lies past the first, which ends at 3, and inside
            // the second, which covers 3 to 6: the answer is 255.
            if (row == y && x < n + len) return alpha;
            if (alpha) s += len;
            n += len;
        }
    }
    return 0;
}

// Finds only pictures made by Create, never one loaded from a file. A miss stores a negative
// position in *pos, which Search later takes as no hint and starts in the middle.
KImagePicture* KImageStore::FindProgramImage(const char* name, uint32_t id, int16_t* pos) {
    if (!id) id = ImageNameId(name);
    if (!id) return nullptr;
    std::lock_guard<std::recursive_mutex> g(lock_);
    const int r = Search(id, pos ? *pos : -1);
    if (pos) *pos = static_cast<int16_t>(r);
    if (r < 0) return nullptr;
    Entry& e = entries_[static_cast<size_t>(r)];
    if (e.type != IMAGE_TYPE_BITMAP16 || !e.programMade) return nullptr;
    return static_cast<KImagePicture*>(e.data);
}

bool KImageStore::MakeSurface(const char* name, uint32_t* idCache, int16_t* posCache) {
    uint32_t lid = 0;
    int16_t lpos = -1;
    if (!idCache) idCache = &lid;
    if (!posCache) posCache = &lpos;
    if (*idCache == 0) *idCache = ImageNameId(name);
    if (*idCache == 0) return false;
    std::lock_guard<std::recursive_mutex> g(lock_);
    const int r = Search(*idCache, *posCache);
    *posCache = static_cast<int16_t>(r);
    if (r < 0) return false;
    Entry& e = entries_[static_cast<size_t>(r)];
    if (e.type != IMAGE_TYPE_BITMAP16 || !e.programMade || !e.data) return false;
    // Made at the first call and kept with the entry, so later calls only confirm it. Without
    // g_pDirectDraw none is made and the result is false.
    if (!e.surface && g_pDirectDraw) {
        Moved();
        const auto* p = static_cast<const KImagePicture*>(e.data);
        e.surface.reset(g_pDirectDraw->CreateSurface(p->width, p->height));
    }
    return e.surface != nullptr;
}

// Only looks: a picture for which MakeSurface has not succeeded gives null. The entry owns the
// surface, so the pointer ends with it.
KDDSurface* KImageStore::SurfaceOf(const char* name) {
    const uint32_t id = ImageNameId(name);
    if (!id) return nullptr;
    std::lock_guard<std::recursive_mutex> g(lock_);
    const int r = Search(id, -1);
    if (r < 0) return nullptr;
    return entries_[static_cast<size_t>(r)].surface.get();
}

// Value 0 asks for no change and gives null. A palette is worked out once per sprite and value and
// not altered afterwards, so its address stays good until the sprite's palettes are freed;
// ScreenFrame depends on that.
const uint16_t* KImageStore::DerivedPalette(int pos, uint32_t value, bool tint) {
    if (value == 0) return nullptr;
    const uint16_t* own = OwnPalette(pos);
    if (!own) return nullptr;
    const Entry& e = entries_[static_cast<size_t>(pos)];
    auto& outer = tint ? tinted_ : shifted_;
    try {
        auto& inner = outer[e.id];
        auto it = inner.find(value);
        if (it != inner.end()) return it->second.data();
        std::vector<uint16_t> pal(256, 0);
        const int colours = std::min<int>(e.header.colours, 256);
        if (tint)
            pictura::TintPalette(own, pal.data(), colours, value);
        else
            pictura::ShiftPalette(own, pal.data(), colours, value);
        return inner.emplace(value, std::move(pal)).first->second.data();
    } catch (...) {
        // Short of memory, the sprite is drawn in its own colours rather than not at all.
        return own;
    }
}

const uint16_t* KImageStore::TintedPalette(int pos, uint32_t colour) { return DerivedPalette(pos, colour, true); }
const uint16_t* KImageStore::ShiftedPalette(int pos, uint32_t shift) { return DerivedPalette(pos, shift, false); }

void KImageStore::SetPurgeLimits(int entryThreshold, int fetchInterval) {
    entryThreshold_ = entryThreshold;
    fetchInterval_ = fetchInterval;
}

// False also for an entry whose file could not be read. Asking does not mark the entry as touched,
// so it does not hold off a purge.
bool KImageStore::IsLoaded(uint32_t id) const {
    const int r = Search(id, -1);
    return r >= 0 && entries_[static_cast<size_t>(r)].data != nullptr;
}

// Counts frames of on-demand sprites only; a sprite loaded whole has one slot that stays empty and
// gives 0.
int KImageStore::DecodedFrames(uint32_t id) const {
    const int r = Search(id, -1);
    if (r < 0) return 0;
    int n = 0;
    for (const FrameSlot& s : entries_[static_cast<size_t>(r)].slots) n += s.frame != nullptr;
    return n;
}

void KImageStore::DropScreen(Entry& e) {
    Moved();
    // The first record of each frame is part of the table counted here, so its bytes cover just
    // its block, while a chained record's bytes include the record itself.
    screenBytes_ -= e.screen.size() * sizeof(e.screen[0]);
    for (KeptFrame& head : e.screen)
        for (KeptFrame* s = &head; s; s = s->next.get()) screenBytes_ -= s->bytes;
    e.screen.clear();
}

// Drops what was not drawn since the last sweep and clears the mark on the rest, which must be
// drawn again to outlast the next one.
void KImageStore::SweepScreen() {
    Moved();
    sinceSweep_ = 0;
    for (Entry& e : entries_) {
        bool kept = false;
        for (KeptFrame& head : e.screen) {
            // link points at the pointer that owns the current record, so one can be taken out
            // anywhere in the chain without tracking its predecessor.
            std::unique_ptr<KeptFrame>* link = &head.next;
            while (*link) {
                KeptFrame& s = **link;
                if (s.used) {
                    s.used = 0;
                    link = &s.next;
                } else {
                    screenBytes_ -= s.bytes;
                    *link = std::move(s.next);  // frees s
                }
            }
            if (head.used || !head.palette) {
                head.used = 0;
            } else {
                // The first chained one, if any, takes the place.
                screenBytes_ -= head.bytes;
                // Taken out of head first: assigning to head straight from its own chain would
                // free the record being read. The chain was swept above, so the record moving up
                // has earned its place already. A head without a palette therefore never has a
                // chain behind it.
                std::unique_ptr<KeptFrame> next = std::move(head.next);
                head = next ? std::move(*next) : KeptFrame{};
            }
            kept = kept || head.palette;
        }
        // A sprite with nothing left gives its table back.
        if (!kept) DropScreen(e);
    }
}

// Gives the frame in screen pixels for this palette, or null when no such block is kept and the
// caller has to draw from the runs. Palettes are told apart by address, not by content. No lock is
// taken here.
const void* KImageStore::ScreenFrame(int pos, int frame, const KFrameRef& f, const uint16_t* palette) {
    if (pos < 0 || pos >= static_cast<int>(entries_.size()) || !palette || !f.runs) return nullptr;
    Entry& e = entries_[static_cast<size_t>(pos)];
    if (!e.data || e.type != IMAGE_TYPE_SPRITE || frame < 0 || frame >= e.header.frames) return nullptr;
    ++sinceSweep_;
    KeptFrame* found = nullptr;
    if (static_cast<size_t>(frame) < e.screen.size())
        for (KeptFrame* s = &e.screen[static_cast<size_t>(frame)]; s && !found; s = s->next.get())
            if (s->palette == palette) found = s;
    if (found) {
        found->used = 1;
        if (found->block) return found->block.get();
    }
    // What the frame adds: its block (and record, behind another palette's),
    // and the sprite's table of frames when it has none yet.  Whether there
    // is room for the least it can take is known before its runs are read.
    auto tableBytes = [&e] { return e.screen.empty() ? size_t{e.header.frames} * sizeof(e.screen[0]) : 0; };
    auto fits = [&](size_t bytes) {
        // The first test keeps the unsigned subtraction from wrapping round. With a limit of 1000
        // and 900 in use, a block of 60 with a new table of 50 does not fit into the 100 left.
        return screenBytes_ <= screenLimit_ && bytes + tableBytes() <= screenLimit_ - screenBytes_;
    };
    const size_t least = KCanvas::ScreenFrameLeastBytes(f.width, f.height);
    if (least == 0) return nullptr;
    if (!fits(least)) {
        // A sweep comes at most once in sweepAfter_ calls. Sweeping at every draw that finds the
        // store full would clear the marks so often that frames still in use were thrown out.
        if (sinceSweep_ < sweepAfter_) return nullptr;
        SweepScreen();  // may drop the record found and this sprite's table
        found = nullptr;
        if (static_cast<size_t>(frame) < e.screen.size())
            for (KeptFrame* s = &e.screen[static_cast<size_t>(frame)]; s && !found; s = s->next.get())
                if (s->palette == palette) found = s;
        if (!fits(least)) return nullptr;
    }
    if (!found) {
        // A frame is kept from its second draw with a palette: the first
        // only notes the palette, so that what is drawn once (a loading
        // screen, the first frame of the program) costs no block.
        if (e.screen.empty()) {
            // Worked out before the resize, because tableBytes gives 0 as soon as the table
            // exists.
            const size_t table = tableBytes();
            try {
                e.screen.resize(e.header.frames);
            } catch (...) {
                return nullptr;
            }
            screenBytes_ += table;
        }
        KeptFrame& head = e.screen[static_cast<size_t>(frame)];
        KeptFrame* noted = &head;
        if (head.palette) {
            // Chained behind the first, its record counted.
            if (!fits(sizeof(KeptFrame))) return nullptr;
            auto chained = std::unique_ptr<KeptFrame>(new (std::nothrow) KeptFrame);
            if (!chained) return nullptr;
            chained->bytes = sizeof(KeptFrame);
            screenBytes_ += chained->bytes;
            // Put in right behind the head, which stays where it is in the table.
            chained->next = std::move(head.next);
            head.next = std::move(chained);
            noted = head.next.get();
        }
        noted->palette = palette;
        noted->used = 1;
        return nullptr;
    }
    // The exact size takes a walk over the runs, so it is asked for only now that the smallest
    // possible one is known to fit.
    const size_t blockBytes = KCanvas::ScreenFrameBytes(f.width, f.height, f.runs);
    if (blockBytes == 0 || !fits(blockBytes)) return nullptr;
    found->block.reset(new (std::nothrow) uint8_t[blockBytes]);
    // The record stays noted without a block, and the next draw tries again.
    if (!found->block) return nullptr;
    KCanvas::MakeScreenFrame(found->block.get(), f.width, f.height, f.runs, palette);
    // Added, not assigned: a chained record already counts its own size here, and DropScreen and
    // SweepScreen subtract just this figure.
    found->bytes += blockBytes;
    screenBytes_ += blockBytes;
    return found->block.get();
}

void KImageStore::SetScreenLimit(size_t bytes, int sweepAfter) {
    Moved();
    std::lock_guard<std::recursive_mutex> g(lock_);
    screenLimit_ = bytes;
    sweepAfter_ = sweepAfter;
    sinceSweep_ = 0;
    // Above the new limit everything kept goes at once, and frames still drawn are built up again
    // under it.
    if (screenBytes_ > screenLimit_)
        for (Entry& e : entries_) DropScreen(e);
}

// The image store: every image the shell draws, keyed by the id of its name,
// loaded on first use (sprites, JPEG pictures) or made by the program, and
// purged when it has not been drawn lately and memory runs short.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/KSprFormat.h"
#include "engine/KSprHead.h"
#include "represent/iRepresentShell.h"

class KDDSurface;
struct KImageInfo;

// The 16-bit picture record: width, height, then the pixels row after row.
struct KImagePicture {
    int32_t width;
    int32_t height;
    uint16_t pixels[1];
};

// A sprite frame handed out by the store: its header and runs, checked.
struct KFrameRef {
    const SPRFRAME* frame = nullptr;
    const uint8_t* runs = nullptr;  // after the 8-byte frame header
    size_t runBytes = 0;
    int width = 0, height = 0, offsetX = 0, offsetY = 0;
};

// The id of an image name: case-folded bytes, no position weight; 0 for a
// null or empty name.  At most maxLen bytes are read.
uint32_t ImageNameId(const char* name, size_t maxLen = SIZE_MAX);

// True when the frame's rows of runs (length bytes after the frame header)
// cover exactly width pixels each and stay inside the block.
bool CheckFrameRuns(const uint8_t* frame, size_t length);

class KImageStore {
public:
    static constexpr int kGrowStep = 128;
    static constexpr int kMaxEntries = 32767;  // positions travel as i16

    KImageStore();
    ~KImageStore();
    KImageStore(const KImageStore&) = delete;
    KImageStore& operator=(const KImageStore&) = delete;

    // The result for a sprite is its header (and *frame the frame); for a
    // 16-bit picture the KImagePicture (and *surface its surface).  The name
    // is read within nameMax bytes (a record's name field need not end in a
    // zero); it is only read when *idCache is 0 or the image is loaded.  An
    // empty name with an id the store has seen with a name fetches by the id
    // alone (a drawing call kept without its name).
    void* Fetch(const char* name, uint32_t* idCache, int16_t* posCache, int frame, int type, KFrameRef* frameOut,
                KDDSurface** surfaceOut, size_t nameMax = SIZE_MAX);
    // Fetch for a caller that holds the store's lock (Hold), as a draw batch
    // does for all its records.
    void* FetchHeld(const char* name, uint32_t* idCache, int16_t* posCache, int frame, int type,
                    KFrameRef* frameOut, KDDSurface** surfaceOut, size_t nameMax);
    std::unique_lock<std::recursive_mutex> Hold() { return std::unique_lock<std::recursive_mutex>(lock_); }
    uint32_t Create(const char* name, int width, int height, int type);
    void Destroy(const char* name);
    void DestroyAll();
    bool Reset();
    bool Info(const char* name, int type, KImageInfo* out);
    bool FrameInfo(const char* name, int type, int frame, int* offset, int* size);
    int PixelAlpha(const char* name, int type, int frame, int x, int y);
    KImagePicture* FindProgramImage(const char* name, uint32_t id, int16_t* pos);
    bool MakeSurface(const char* name, uint32_t* idCache, int16_t* posCache);
    KDDSurface* SurfaceOf(const char* name);
    // The sprite's 16-bit palette at the position a fetch gave, else null.
    const uint16_t* OwnPalette(int pos) const {
        if (pos < 0 || pos >= static_cast<int>(entries_.size())) return nullptr;
        const Entry& e = entries_[static_cast<size_t>(pos)];
        if (!e.data || e.type != IMAGE_TYPE_SPRITE || e.palette.size() < 256) return nullptr;
        return e.palette.data();
    }
    // Asks for the entry at a fetch's position hint ahead of the fetch.
    void Prefetch(int pos) const {
        if (pos >= 0 && pos < static_cast<int>(entries_.size())) __builtin_prefetch(&entries_[static_cast<size_t>(pos)]);
    }
    const uint16_t* TintedPalette(int pos, uint32_t colour);
    const uint16_t* ShiftedPalette(int pos, uint32_t shift);
    void SetPurgeLimits(int entryThreshold, int fetchInterval);

    // Frame f (frame number frame of the sprite a fetch found at pos) in
    // screen pixels for palette, one the store handed out for that sprite:
    // the block KCanvas::DrawScreenFrame draws, made at the second draw of
    // the frame with that palette (the first gives null), kept until the
    // sprite, the frame or its palettes are released.  All sprites together
    // keep at most the screen limit in bytes (kScreenBytes, 8 MB, unless a
    // test sets another): when a frame finds no room, the frames not drawn
    // since the last sweep are dropped (at most one sweep every sweepAfter
    // calls), and a frame that still finds none gives null: the caller draws
    // it from the palette.  The caller holds the lock (Hold).
    static constexpr size_t kScreenBytes = size_t{8} << 20;
    static constexpr int kSweepAfter = 1024;
    const void* ScreenFrame(int pos, int frame, const KFrameRef& f, const uint16_t* palette);
    void SetScreenLimit(size_t bytes, int sweepAfter = kSweepAfter);
    // The names the store keeps for fetches by id alone: at most this many
    // (kMaxNames unless a test sets another); past it the table starts again.
    static constexpr size_t kMaxNames = size_t{1} << 16;
    void SetNameLimit(size_t names) { nameLimit_ = names; }
    size_t ScreenBytes() const { return screenBytes_; }
    // Moves on whenever something the store handed out (a picture, a
    // frame's runs, a palette, a frame in screen pixels) may have been freed
    // or moved: what a caller kept from a fetch holds while it stays put.
    uint32_t Generation() const { return generation_; }
    int Query() const { return 0; }

    // ImageNameId of the name read within maxLen bytes, through a memo of
    // the names seen lately: callers that send a name without its id pay a
    // length and a compare rather than hashing it at every draw.
    uint32_t NameId(const char* name, size_t maxLen = SIZE_MAX);

    // Inspection for tests and the benchmark.
    int Count() const { return static_cast<int>(entries_.size()); }
    int Capacity() const { return capacity_; }
    int Search(uint32_t id, int hint) const;
    bool IsLoaded(uint32_t id) const;
    int DecodedFrames(uint32_t id) const;

private:
    // A frame in screen pixels for one palette: none while palette is null;
    // drawn once with it while block is null.
    struct KeptFrame {
        const uint16_t* palette = nullptr;
        std::unique_ptr<uint8_t[]> block;  // for KCanvas::DrawScreenFrame
        size_t bytes = 0;                  // counted against the screen limit
        uint8_t used = 0;                  // drawn since the last sweep
        std::unique_ptr<KeptFrame> next;   // the same frame in another palette
    };
    struct FrameSlot {
        uint8_t used = 0;
        SPRFRAME* frame = nullptr;  // frames on demand only
        KFrameRef ref;              // of frame, read when it was decoded
    };
    struct Entry {
        uint32_t id = 0;
        uint8_t programMade = 0;
        uint8_t onDemand = 0;
        uint8_t touched = 0;
        uint8_t type = 0;
        void* data = nullptr;
        std::unique_ptr<KDDSurface> surface;
        std::vector<FrameSlot> slots;      // on demand: one per frame; whole: one
        const uint8_t* offsets = nullptr;  // whole sprite: the frame table (SPROFFS)
        size_t dataBytes = 0;              // whole sprite: bytes after the table
        // Whole sprite: frame i with its header read, a null frame when its
        // runs were found bad at load (each frame is checked and read there
        // once, not at every draw).
        std::vector<KFrameRef> frameAt;
        sprformat::Header header;  // sprite: its header, read once at load
        std::vector<uint16_t> palette;     // 256 pixels, zero past the colours
        // Sprite: by frame number, the frame in screen pixels for each
        // palette it was drawn with, the first one in place, the others
        // chained behind it (no table until the first).
        std::vector<KeptFrame> screen;
        Entry();
        ~Entry();
        Entry(Entry&&) noexcept;
        Entry& operator=(Entry&&) noexcept;
    };

    void Load(Entry& e, const char* name);
    bool LookupFrame(Entry& e, int frame, KFrameRef* out);
    void FreeEntry(Entry& e, int frame);
    void FreePalettes(uint32_t id);
    void PurgeCheck();
    void Purge();
    void RememberName(uint32_t id, const std::string& name);
    bool Grow();
    const uint16_t* DerivedPalette(int pos, uint32_t value, bool tint);
    void DropScreen(Entry& e);
    void SweepScreen();

    void Moved() { ++generation_; }
    void InsertEntry(int at, Entry&& e);
    void EraseEntry(int at);

    // One memo slot: a name (not terminated) and its id.
    struct NameMemo {
        uint32_t id = 0;
        uint8_t length = 0;  // 0: empty slot
        char text[128];
    };
    static constexpr size_t kMemoSlots = 256;

    std::vector<Entry> entries_;
    // The ids of entries_, in the same order: the search reads this compact
    // array instead of striding over the large entries.
    std::vector<uint32_t> ids_;
    int capacity_ = 0;
    int fetchCounter_ = 0;
    int fetchInterval_ = 384;
    int entryThreshold_ = 384;
    std::map<uint32_t, std::map<uint32_t, std::vector<uint16_t>>> tinted_;
    std::map<uint32_t, std::map<uint32_t, std::vector<uint16_t>>> shifted_;
    size_t screenBytes_ = 0;
    uint32_t generation_ = 1;
    size_t screenLimit_ = kScreenBytes;
    int sweepAfter_ = kSweepAfter;
    int sinceSweep_ = 0;
    NameMemo memo_[kMemoSlots];
    // The name each id first came with (one per picture of the game folder,
    // at most kMaxNames): a fetch by id alone loads it again under that name
    // after the store let it go.
    size_t nameLimit_ = kMaxNames;
    std::unordered_map<uint32_t, std::string> loadedNames_;
    mutable std::recursive_mutex lock_;
};

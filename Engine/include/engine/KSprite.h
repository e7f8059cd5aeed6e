// Sprites: sets of run-length encoded frames of 8-bit palette indices with a
// per-run alpha, kept in sprite (SPR) files.  KSprite holds a whole sprite
// and draws its frames on the canvas; KSpriteCache keeps sprites by name;
// KSpriteCodec encodes one frame from a colour and an alpha bitmap;
// KSpriteMaker builds, loads and saves sprite files frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "engine/KCache.h"
#include "engine/KColors.h"
#include "engine/KSprHead.h"

class KBitmap;

// Checks one frame of length bytes (SPRFRAME header and runs): every row's
// runs add up to exactly the frame width, no run is empty or crosses a row
// end, and every run with its index bytes lies inside the frame.  Frames are
// checked once when loaded; the drawing routines rely on it.
bool SprValidateFrame(const void* frame, size_t length);

class KSprite {
public:
    KSprite() = default;
    ~KSprite() { Free(); }
    KSprite(const KSprite&) = delete;
    KSprite& operator=(const KSprite&) = delete;

    // A sprite by name: loose file first, then the packages (whole or frame
    // by frame).  0 when it is missing, the magic differs or a frame is bad;
    // the sprite is then left as it was.
    int Load(const char* name);
    int LoadFor3D(const char* name);
    // A sprite file image in memory.
    int LoadFromMemory(const void* data, size_t size);
    void MakePalette();
    void Make4444Palette();
    void Free();

    // Frame n's header and runs (8-byte aligned), null outside the range.
    const SPRFRAME* GetFrame(int n) const;
    int GetFrameLength(int n) const;
    int NextFrame(int n) const;

    void Draw(int x, int y, int n);
    void DrawCenter(int x, int y, int n);
    void DrawAlpha(int x, int y, int n, int alpha);
    void DrawAlphaCenter(int x, int y, int n, int alpha);
    void DrawMixColor(int x, int y, int n, int colour, int level);
    void DrawWithColor(int x, int y, int n, int colour, int level);
    void DrawBorder(int x, int y, int n, int colour);
    void DrawTrans(int, int, int) {}
    int GetPixelAlpha(int n, int x, int y) const;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetCenterX() const { return m_nCenterX; }
    int GetCenterY() const { return m_nCenterY; }
    int GetFrames() const { return m_nFrames; }
    int GetColors() const { return m_nColors; }
    int GetDirections() const { return m_nDirections; }
    int GetInterval() const { return m_nInterval; }
    const unsigned short* GetPalette() const { return m_Pal16.empty() ? nullptr : m_Pal16.data(); }
    const KPAL24* Get24Palette() const { return m_Pal24.empty() ? nullptr : m_Pal24.data(); }

private:
    struct Header {
        int width, height, centerX, centerY, frames, colors, directions, interval;
    };
    // Takes the header, palette and frames once all were checked.
    void Adopt(const Header& h, std::vector<KPAL24>&& pal, std::vector<uint64_t>&& data,
               std::vector<size_t>&& starts, std::vector<int>&& lengths);
    int LoadNamed(const char* name, bool for3D);
    template <class F>
    void Placed(int x, int y, int n, bool centred, F draw);

    std::vector<uint64_t> m_Data;       // the frames, each 8-byte aligned
    std::vector<size_t> m_FrameStart;   // byte offset of each frame in m_Data
    std::vector<int> m_FrameLength;
    std::vector<KPAL24> m_Pal24;
    std::vector<unsigned short> m_Pal16;  // 256 entries (unused ones black)
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCenterX = 0;
    int m_nCenterY = 0;
    int m_nFrames = 0;
    int m_nColors = 0;
    int m_nDirections = 1;
    int m_nInterval = 1;
};

// Sprites by name on the engine's cache.
class KSpriteCache : public KCache {
public:
    ~KSpriteCache() override { Release(); }
    int LoadNode(KCacheNode* node) override;
    void FreeNode(KCacheNode* node) override;
    KSprite* GetSprite(const char* name, KCacheNode* hint = nullptr);
};

// Encodes one frame from an 8-bit colour bitmap and an alpha bitmap of the
// same size (alpha 0: transparent).
class KSpriteCodec {
public:
    int Convert(const KBitmap* colour, const KBitmap* alpha);
    const uint8_t* GetSprite() const { return m_Out.empty() ? nullptr : m_Out.data(); }
    int GetLength() const { return m_nLength; }

private:
    const KBitmap* m_pColor = nullptr;
    const KBitmap* m_pAlpha = nullptr;
    std::vector<uint8_t> m_Out;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLength = 0;
};

struct KSprNode {
    int m_nLength = 0;
    std::vector<uint64_t> m_Frame;  // header and runs, 8-byte aligned
    const SPRFRAME* GetFrame() const { return reinterpret_cast<const SPRFRAME*>(m_Frame.data()); }
    const uint8_t* GetBytes() const { return reinterpret_cast<const uint8_t*>(m_Frame.data()); }
};

class KSpriteMaker {
public:
    KSpriteMaker();
    ~KSpriteMaker() { Free(); }

    int AddFrame(const KBitmap* bitmap, int useKey);
    int AddAlphaFrame(const KBitmap* colour, const KBitmap* alpha);
    int DelFrame(int n);
    const KSprNode* GetFrame(int n) const;
    void Draw(int x, int y, int n);
    void Free();
    int Load(const char* name);
    int LoadFromMemory(const void* data, size_t size);
    int Save(const char* path);
    std::vector<uint8_t> SaveToMemory();
    // The frame table: offsets from the frame lengths.
    std::vector<SPROFFS> MakeOffset() const;

    void SetCenter(int x, int y) {
        m_nCenterX = x;
        m_nCenterY = y;
    }
    void SetDirections(int n) { m_nDirections = n; }
    void SetInterval(int n) { m_nInterval = n; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetFrames() const { return m_nFrames; }
    int GetColors() const { return m_nColors; }
    int GetDirections() const { return m_nDirections; }
    int GetInterval() const { return m_nInterval; }
    const KPAL24* Get24Palette() const { return m_Pal24; }
    const unsigned short* GetPalette() const { return m_Pal16; }

private:
    int Append(const KBitmap* bitmap, const uint8_t* frame, int length);

    std::list<KSprNode> m_Frames;
    KPAL24 m_Pal24[256];
    unsigned short m_Pal16[256];
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCenterX = 0;
    int m_nCenterY = 0;
    int m_nFrames = 0;
    int m_nColors = 0;
    int m_nDirections = 1;
    int m_nInterval = 1;
};

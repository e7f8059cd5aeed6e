// The little map: a picture of the whole current map ("<map path>24.jpg",
// one pixel for 16 x 32 map units) cut around the focus into a 7 x 7 window
// of 128 x 128 images, with coloured dots for the characters around and an
// image for the player.  A member of the scene; main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/KJpgImage.h"
#include "represent/iRepresentShell.h"

class IIniFile;

// A character for the dots, as the world classes it.
struct KMiniMapDot {
    enum Class {
        PLAYER = 0,   // another player with no hostile relation
        DUELER,       // duelling with the client
        TEAM_DUELER,  // hostile, PK state 0, 1, 2 or 4
        BUTCHER,      // hostile, PK state 3
        FIGHT_NPC,
        NORMAL_NPC,
        SELF_NPC,     // an NPC on the client's side
    };
    int x = 0, y = 0;  // absolute picture pixel
    int cls = PLAYER;
    bool teammate = false;  // a team member of the client's team
    char name[32] = {};     // a teammate's (the only names drawn); else empty
};

// What the little map reads of the world.
class KMiniMapWorld {
public:
    virtual ~KMiniMapWorld() = default;
    virtual bool ClientExists() = 0;
    // The client character's absolute pixel and direction (0..63) when it
    // stands in a loaded region.
    virtual bool ClientPixel(int* x, int* y, int* dir) = 0;
    // The characters to show, in table order (the client's own left out);
    // `inTeam`: the client is in a team.
    virtual void Dots(std::vector<KMiniMapDot>* out, bool* inTeam) = 0;
};
KMiniMapWorld& g_DefaultMiniMapWorld();

class KSceneMiniMap {
public:
    static constexpr int kWindow = 7;
    static constexpr int kImages = kWindow * kWindow;
    static constexpr int kImageSide = 128;
    static constexpr int kMaxSize = 768;
    static constexpr int kNoLimit = 0x7FFFFFFF;
    enum Colour { SELF, TEAMMATE, PLAYER, FIGHT_NPC, NORMAL_NPC, SELF_NPC, DUELER, TEAM_DUELER, BUTCHER, COLOURS };

    KSceneMiniMap() = default;
    ~KSceneMiniMap();
    KSceneMiniMap(const KSceneMiniMap&) = delete;
    KSceneMiniMap& operator=(const KSceneMiniMap&) = delete;

    void SetWorld(KMiniMapWorld* world) { m_pWorld = world; }
    KMiniMapWorld& World() { return m_pWorld ? *m_pWorld : g_DefaultMiniMapWorld(); }

    bool CreateImages(iRepresentShell* shell);
    void LoadMap(iRepresentShell* shell, IIniFile* settings, const char* mapPath);
    void SetFocus(iRepresentShell* shell, int x, int y);
    void SetShowFlags(iRepresentShell* shell, int flags);
    void SetSize(iRepresentShell* shell, int width, int height);
    // The picture's map rectangle; has picture.
    int GetPictureRect(int* left, int* top, int* right, int* bottom) const;
    void Paint(iRepresentShell* shell, int x, int y, bool withCharacters);
    void FreePicture();
    void DestroyImages(iRepresentShell* shell);
    // Forgets the images without a call to the shell that made them.
    void ForgetImages();

    bool Valid() const { return m_bValid; }
    bool HasPicture() const { return m_bHasPicture; }
    bool ImagesMade() const { return m_bImagesMade; }
    const KVDImageContent* Picture() const { return m_pPicture; }
    const char* PictureFile() const { return m_szPicture; }
    int FocusX() const { return m_nFocusX; }
    int FocusY() const { return m_nFocusY; }
    int OriginX() const { return m_nOriginX; }
    int OriginY() const { return m_nOriginY; }
    int WindowX() const { return m_nWindowX; }
    int WindowY() const { return m_nWindowY; }
    int MinX() const { return m_nMinX; }
    int MinY() const { return m_nMinY; }
    int MaxX() const { return m_nMaxX; }
    int MaxY() const { return m_nMaxY; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int ShowFlags() const { return m_nShowFlags; }
    uint32_t ColourOf(int which) const { return m_Colours[which]; }
    const char* ImageName(int i) const { return m_Images[i].name; }
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    Rect Visible() const { return m_Visible; }
    struct Tiles {
        int firstCol = 0, firstRow = 0, endCol = 0, endRow = 0;
        int firstOffX = 0, firstOffY = 0, lastOffX = 0, lastOffY = 0;
    };
    Tiles TileRange() const { return m_Tiles; }

private:
    struct WindowImage {
        char name[32] = {};
        uint32_t id = 0;
        int16_t pos = -1;
    };
    void ReadSettings();
    void RefillImages(iRepresentShell* shell);
    void FillImage(iRepresentShell* shell, int index, int64_t px, int64_t py);
    void ComputeTiles();
    void PaintDots(iRepresentShell* shell, int x, int y);

    KMiniMapWorld* m_pWorld = nullptr;
    bool m_bValid = false;
    bool m_bHasPicture = false;
    bool m_bImagesMade = false;
    int m_nPassed = 0;
    char m_szPicture[128] = {};
    KVDImageContent* m_pPicture = nullptr;
    int m_nOriginX = 0, m_nOriginY = 0;
    int m_nFocusX = 0, m_nFocusY = 0;
    int m_nWindowX = 0, m_nWindowY = 0;
    int m_nMinX = kNoLimit, m_nMinY = kNoLimit, m_nMaxX = kNoLimit, m_nMaxY = kNoLimit;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nShowFlags = 0;
    WindowImage m_Images[kImages];
    Rect m_Visible;
    Tiles m_Tiles;
    uint32_t m_Colours[COLOURS] = {};
    KDrawImage m_SelfImage{};
    std::vector<KMiniMapDot> m_Dots;  // the last frame's, for its room
};

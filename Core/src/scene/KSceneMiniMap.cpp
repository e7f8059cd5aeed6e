/*
 * Shows a map picture around a focus point, with dots for characters and an image for the player.
 * LoadMap finds the picture file and the map origin, SetFocus decodes the picture, holds the focus
 * inside its limits and moves a 7 x 7 window of images, and Paint draws the tile range left in
 * m_Tiles. CreateImages has to succeed first, because the images hold the pixels that Paint sends.
 * Origin, focus and window are kept in map units, the visible rectangle and the tiles in picture
 * pixels.
 */
#include "scene/KSceneMiniMap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KHeld.h"
#include "engine/KFile.h"
#include "engine/KIniFile.h"
#include "engine/KTextReader.h"

namespace {

constexpr int kMaxNameTries = 1024;  // numbers tried for the 49 image names
constexpr int kMaxTeammates = 12;
constexpr int kDotBatch = 40;
constexpr uint32_t kTeammateNameColour = 0xFFBCFFBCu;

// Whole map units of a region corner; false when it leaves the map's range.
bool RegionOrigin(int64_t rx, int64_t ry, int* ox, int* oy) {
    const int64_t x = rx * 512, y = ry * 1024;
    // Corners up to 2^30 leave room for the int sums made from them later: region 2097152 gives
    // exactly 2^30 and passes, 2097153 does not. The outputs stay untouched on refusal.
    constexpr int64_t kLimit = int64_t{1} << 30;
    if (x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) return false;
    *ox = static_cast<int>(x);
    *oy = static_cast<int>(y);
    return true;
}

// Packs three decimal numbers into 0x00RRGGBB: 255,128,0 becomes 0xFF8000. Only the low byte of a
// number counts, so 256 ends as 0 instead of 255. A missing key reads as white.
uint32_t ReadColour(IIniFile* ini, const char* key, bool quoted) {
    char text[64];
    ini->GetString("Map", key, "255,255,255", text, sizeof text);
    const char* p = text;
    if (quoted && *p == '"') ++p;
    const int r = KVD_StringGetInt(&p, 0);
    KVD_StringSkipSymbol(&p, ',');
    const int g = KVD_StringGetInt(&p, 0);
    KVD_StringSkipSymbol(&p, ',');
    const int b = KVD_StringGetInt(&p, 0);
    return static_cast<uint32_t>((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}

int Clamp64(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

KSceneMiniMap::~KSceneMiniMap() { FreePicture(); }

bool KSceneMiniMap::CreateImages(iRepresentShell* shell) {
    if (m_bImagesMade) return true;
    if (!shell) return false;
    int made = 0;
    // A shell that refuses images is asked a bounded number of times.
    for (int n = 0; made < kImages && n < kMaxNameTries; ++n) {
        // The slot moves on only after a success while the number in the name rises on each try,
        // so a refused name is skipped and the same slot gets the next one.
        WindowImage& img = m_Images[made];
        std::snprintf(img.name, sizeof img.name, "*PlaceMap_%d*", n);
        img.id = shell->CreateImage(img.name, kImageSide, kImageSide, 0);
        img.pos = -1;
        if (img.id) ++made;
    }
    // A partial set is given back and the slots are blanked, so a later call starts from number 0
    // again.
    if (made < kImages) {
        for (int i = 0; i < made; ++i) shell->DestroyImage(m_Images[i].name);
        for (WindowImage& img : m_Images) img = WindowImage{};
        return false;
    }
    m_bImagesMade = true;
    ReadSettings();
    return true;
}

void KSceneMiniMap::ReadSettings() {
    m_SelfImage = KDrawImage{};
    m_SelfImage.alpha = 255;
    m_SelfImage.flags = DRAW_FLAG_CENTRED;
    m_SelfImage.type = IMAGE_TYPE_SPRITE;
    m_SelfImage.pos = -1;
    m_SelfImage.z = REPRESENT_SCREEN_Z;
    KHeldIni ini(g_OpenIniFile("\\settings\\misc\\ui.ini"));
    if (!ini) {
        std::fill(std::begin(m_Colours), std::end(m_Colours), 0xFFFFFFu);
        return;
    }
    // The order has to follow the Colour enum, since the position in this list is the index in
    // m_Colours.
    static const char* const kKeys[COLOURS] = {"SelfColor",      "TeammateColor", "PlayerColor",
                                               "FightNpcColor",  "NormalNpcColor", "SelfNpcColor",
                                               "DuelerColor",    "TeamDuelerColor", "ButcherColor"};
    for (int i = 0; i < COLOURS; ++i) m_Colours[i] = ReadColour(ini.Get(), kKeys[i], i >= SELF_NPC);
    char file[128];
    ini->GetString("Map", "SelfImage", "", file, sizeof file);
    std::snprintf(m_SelfImage.name, sizeof m_SelfImage.name, "%s", file);
}

void KSceneMiniMap::LoadMap(iRepresentShell* shell, IIniFile* settings, const char* mapPath) {
    if (!CreateImages(shell)) return;
    // FreePicture clears m_bValid, so the flag can be set only after it.
    FreePicture();
    m_bValid = true;
    if (!settings || !mapPath) return;
    const int n = std::snprintf(m_szPicture, sizeof m_szPicture, "%s24.jpg", mapPath);
    m_bHasPicture = false;
    // snprintf returns the length it wanted, so a path too long for the field is detected here and
    // the cut name is not opened.
    if (n > 0 && static_cast<size_t>(n) < sizeof m_szPicture) {
        // The file is opened only to see that it exists; decoding waits for SetFocus with the
        // picture shown.
        if (KHeld<IFile>(g_OpenFile(m_szPicture))) m_bHasPicture = true;
    }
    int rx = 0, ry = 0;
    // There are two sources for the corner region: the key with both numbers, else the first two
    // numbers of rect. With neither, or with a corner out of range, the picture is switched off.
    bool known = settings->GetInteger2("MAIN", "MapLTRegionIndex", &rx, &ry) == 1;
    if (!known) {
        int rect[4] = {};
        known = settings->GetMultiInteger("MAIN", "rect", rect, 4) >= 2;
        rx = rect[0];
        ry = rect[1];
    }
    if (!known || !RegionOrigin(rx, ry, &m_nOriginX, &m_nOriginY)) {
        m_bHasPicture = false;
        return;
    }
    // The focus stays half a view from the map's edge: a width of 128 pixels puts the least x at
    // 128 * 16 / 2 = 1024 units past the origin.
    m_nMinX = m_nWidth * 16 / 2 + m_nOriginX;
    m_nMinY = m_nHeight * 32 / 2 + m_nOriginY;
    m_nWindowX = m_nWindowY = 0;
    // The upper limits stay open until SetFocus knows the picture's size.
    m_nMaxX = m_nMaxY = kNoLimit;
}

void KSceneMiniMap::SetFocus(iRepresentShell* shell, int x, int y) {
    const bool showPicture = (m_nShowFlags & 1) != 0;
    if (showPicture && m_bHasPicture && !m_pPicture && shell && m_bImagesMade) {
        KImageBitsInfo info{};
        // Locked only to learn the pixel format: FillImage copies 16-bit pixels unconverted, so
        // the picture must be decoded in the images' format. A failed lock leaves m_bHasPicture
        // set and the next call tries again.
        if (shell->LockImageBits(m_Images[0].name, &info)) {
            shell->UnlockImageBits(m_Images[0].name, 0);
            const unsigned mask = info.format == 1 ? 0x7FFFu : info.format == 2 ? 0xFFFFu : 0xFFFFFFFFu;
            m_pPicture = get_jpg_image(m_szPicture, mask);
            if (!m_pPicture || m_pPicture->nWidth <= 0 || m_pPicture->nHeight <= 0) {
                if (m_pPicture) release_image(m_pPicture);
                m_pPicture = nullptr;
                // A picture that cannot be decoded is given up until the next LoadMap, not retried
                // at each focus change.
                m_bHasPicture = false;
            } else {
                // With a view of 128 and a picture of 1024 pixels the range is 896 * 16 = 14336
                // units wide. A picture smaller than the view makes the maximum equal to the
                // minimum, so the focus cannot move on that axis.
                m_nMaxX = std::max(m_nMinX, Clamp64((int64_t{m_pPicture->nWidth} - m_nWidth) * 16 + m_nMinX));
                m_nMaxY = std::max(m_nMinY, Clamp64((int64_t{m_pPicture->nHeight} - m_nHeight) * 32 + m_nMinY));
            }
        }
    }
    // std::clamp needs a low bound not above the high one, so the minimum is cut to the maximum.
    m_nFocusX = std::clamp(x, std::min(m_nMinX, m_nMaxX), m_nMaxX);
    m_nFocusY = std::clamp(y, std::min(m_nMinY, m_nMaxY), m_nMaxY);
    m_Visible.left = m_nFocusX / 16 - m_nWidth / 2;
    m_Visible.top = m_nFocusY / 32 - m_nHeight / 2;
    m_Visible.right = m_Visible.left + m_nWidth;
    m_Visible.bottom = m_Visible.top + m_nHeight;
    if (!showPicture) return;
    if (m_bHasPicture) {
        // One image spans 128 * 16 = 2048 by 128 * 32 = 4096 units. The window moves only when the
        // focus leaves the middle image, number 3 of 0 to 6: with the window at 0, x 10000 lies in
        // column 4, so the window moves to 2048 and x falls in column 3.
        const int64_t c = (int64_t{m_nFocusX} - m_nWindowX) / 2048, r = (int64_t{m_nFocusY} - m_nWindowY) / 4096;
        if (c != 3 || r != 3) {
            m_nWindowX = Clamp64(m_nWindowX + (c - 3) * 2048);
            m_nWindowY = Clamp64(m_nWindowY + (r - 3) * 4096);
            RefillImages(shell);
        }
    }
    ComputeTiles();
}

void KSceneMiniMap::RefillImages(iRepresentShell* shell) {
    if (!shell || !m_pPicture || !m_bImagesMade) return;
    const int64_t w = m_pPicture->nWidth, h = m_pPicture->nHeight;
    const int64_t baseX = (int64_t{m_nWindowX} - m_nOriginX) / 16, baseY = (int64_t{m_nWindowY} - m_nOriginY) / 32;
    for (int j = 0; j < kWindow; ++j) {
        const int64_t py = baseY + int64_t{kImageSide} * j;
        const bool rowInside = py >= 0 && py + kImageSide <= h;
        for (int i = 0; i < kWindow; ++i) {
            const int64_t px = baseX + int64_t{kImageSide} * i;
            WindowImage& img = m_Images[j * kWindow + i];
            // An image only partly covered by the picture is cleared first, or old pixels would
            // stay in its uncovered part. One wholly inside is overwritten completely and needs no
            // clearing.
            if (!rowInside || px < 0 || px + kImageSide > w) shell->ClearImage(img.name, img.id, img.pos);
            if (px < w && px + kImageSide > 0 && py < h && py + kImageSide > 0) FillImage(shell, j * kWindow + i, px, py);
        }
    }
}

void KSceneMiniMap::FillImage(iRepresentShell* shell, int index, int64_t px, int64_t py) {
    WindowImage& img = m_Images[index];
    KImageBitsInfo info{};
    auto* bits = static_cast<uint8_t*>(shell->LockImageBits(img.name, &info));
    if (!bits) return;
    const int64_t w = m_pPicture->nWidth, h = m_pPicture->nHeight;
    // The overlap of image and picture: with px = -64, picture columns 0 to 63 go to image columns
    // 64 to 127.
    const int64_t x0 = std::max<int64_t>(px, 0), x1 = std::min<int64_t>(px + kImageSide, w);
    const int64_t y0 = std::max<int64_t>(py, 0), y1 = std::min<int64_t>(py + kImageSide, h);
    const int pitch = info.pitch > 0 ? info.pitch : kImageSide * 2;
    for (int64_t y = y0; y < y1; ++y) {
        const uint16_t* src = m_pPicture->Data + y * w + x0;
        std::memcpy(bits + (y - py) * pitch + (x0 - px) * 2, src, static_cast<size_t>(x1 - x0) * 2);
    }
    shell->UnlockImageBits(img.name, 0);
}

// Turns the visible rectangle into a range of images and cut edges. A view starting 200 pixels
// into the window and 300 wide gives columns 1 to 3, first offset 72 and last offset 116: 56 + 128
// + 116 = 300.
void KSceneMiniMap::ComputeTiles() {
    const int64_t relL = int64_t{m_Visible.left} - m_nWindowX / 16;
    const int64_t relT = int64_t{m_Visible.top} - m_nWindowY / 32;
    if (relL < 0 || relT < 0) return;
    Tiles t;
    t.firstCol = static_cast<int>(std::min<int64_t>(relL / kImageSide, kWindow));
    t.firstOffX = static_cast<int>(relL % kImageSide);
    t.endCol = std::min(kWindow, t.firstCol + (t.firstOffX + m_nWidth + kImageSide - 1) / kImageSide);
    // The source rectangle's right edge is exclusive: a width ending on an
    // image's edge takes that image's whole width.
    t.lastOffX = (t.firstOffX + m_nWidth - 1) % kImageSide + 1;
    t.firstRow = static_cast<int>(std::min<int64_t>(relT / kImageSide, kWindow));
    t.firstOffY = static_cast<int>(relT % kImageSide);
    t.endRow = std::min(kWindow, t.firstRow + (t.firstOffY + m_nHeight + kImageSide - 1) / kImageSide);
    t.lastOffY = (t.firstOffY + m_nHeight - 1) % kImageSide + 1;
    m_Tiles = t;
}

void KSceneMiniMap::SetShowFlags(iRepresentShell* shell, int flags) {
    m_nShowFlags = flags;
    // While the picture is hidden SetFocus skips decoding, window and tiles, so showing it has to
    // run SetFocus again.
    if ((flags & 1) && World().ClientExists()) SetFocus(shell, m_nFocusX, m_nFocusY);
}

void KSceneMiniMap::SetSize(iRepresentShell* shell, int width, int height) {
    if (width == m_nWidth && height == m_nHeight) return;
    // On either side of the middle image lie three images, 384 pixels, which is half of kMaxSize;
    // a larger view could reach past the window.
    width = std::clamp(width, 0, kMaxSize);
    height = std::clamp(height, 0, kMaxSize);
    const int dx = (width - m_nWidth) * 16 / 2, dy = (height - m_nHeight) * 32 / 2;
    // Half the growth goes to the minimum and comes off the maximum: from 128 to 256 pixels wide,
    // dx is 1024. kNoLimit marks a limit not yet known and must stay as it is. The minimum moves
    // first, because the maximum is held above it.
    if (m_nMinX != kNoLimit) m_nMinX = Clamp64(int64_t{m_nMinX} + dx);
    if (m_nMinY != kNoLimit) m_nMinY = Clamp64(int64_t{m_nMinY} + dy);
    if (m_nMaxX != kNoLimit) m_nMaxX = std::max(m_nMinX, Clamp64(int64_t{m_nMaxX} - dx));
    if (m_nMaxY != kNoLimit) m_nMaxY = std::max(m_nMinY, Clamp64(int64_t{m_nMaxY} - dy));
    m_nWidth = width;
    m_nHeight = height;
    SetFocus(shell, m_nFocusX, m_nFocusY);
}

int KSceneMiniMap::GetPictureRect(int* left, int* top, int* right, int* bottom) const {
    *left = m_nOriginX;
    *top = m_nOriginY;
    *right = m_nOriginX;
    *bottom = m_nOriginY;
    // Before the picture is decoded the rectangle is empty at the origin, though the answer can
    // already be 1 because the file exists.
    if (m_pPicture) {
        *right = Clamp64(int64_t{m_nOriginX} + int64_t{m_pPicture->nWidth} * 16);
        *bottom = Clamp64(int64_t{m_nOriginY} + int64_t{m_pPicture->nHeight} * 32);
    }
    return m_bHasPicture ? 1 : 0;
}

void KSceneMiniMap::Paint(iRepresentShell* shell, int x, int y, bool withCharacters) {
    if (!m_bValid || !m_bHasPicture || !shell) return;
    if ((m_nShowFlags & 1) && m_bImagesMade) {
        const Tiles& t = m_Tiles;
        int sy = y;
        for (int row = t.firstRow; row < t.endRow; ++row) {
            const int top = row == t.firstRow ? t.firstOffY : 0;
            const int bottom = row == t.endRow - 1 ? t.lastOffY : kImageSide;
            int sx = x;
            for (int col = t.firstCol; col < t.endCol; ++col) {
                WindowImage& img = m_Images[row * kWindow + col];
                KDrawImagePart part{};
                part.x = sx;
                part.y = sy;
                part.z = REPRESENT_SCREEN_Z;
                part.alpha = 255;
                part.type = IMAGE_TYPE_BITMAP16;
                // The name as it is (shorter than the field): a copy, not a
                // formatted print, for every tile of every frame.
                static_assert(sizeof img.name < sizeof part.name);
                std::memcpy(part.name, img.name, strnlen(img.name, sizeof img.name - 1));
                part.nameId = img.id;
                part.pos = img.pos;
                part.left = col == t.firstCol ? t.firstOffX : 0;
                part.right = col == t.endCol - 1 ? t.lastOffX : kImageSide;
                part.top = top;
                part.bottom = bottom;
                shell->DrawBatch(1, &part, DRAW_KIND_IMAGE_PARTS, 1);
                // The shell may change the id and place during the draw; they are kept for the
                // next one.
                img.id = part.nameId;
                img.pos = part.pos;
                sx += part.right - part.left;
            }
            sy += bottom - top;
        }
    }
    if (!withCharacters) return;
    PaintDots(shell, x, y);
    int px, py, dir;
    if (World().ClientPixel(&px, &py, &dir) && px >= m_Visible.left && px < m_Visible.right &&
        py >= m_Visible.top && py < m_Visible.bottom) {
        m_SelfImage.x = x + px - m_Visible.left;
        m_SelfImage.y = y + py - m_Visible.top;
        // 64 directions fall into 8 frames: 0 to 7 give frame 0, 63 gives frame 7.
        m_SelfImage.frame = static_cast<int16_t>(std::clamp(dir, 0, 63) / 8);
        shell->DrawBatch(1, &m_SelfImage, DRAW_KIND_IMAGES, 1);
    }
}

void KSceneMiniMap::PaintDots(iRepresentShell* shell, int x, int y) {
    // Both of the bits 2 and 4 must be set; one alone shows no dots.
    if ((m_nShowFlags & 6) != 6) return;
    // The dots' list keeps its room from frame to frame: no allocation a frame.
    std::vector<KMiniMapDot>& dots = m_Dots;
    dots.clear();
    bool inTeam = false;
    World().Dots(&dots, &inTeam);
    KDrawAlphaRect batch[kDotBatch];
    int count = 0;
    // These point into the dots' list, which must not change until the last loop is done.
    const KMiniMapDot* mates[kMaxTeammates];
    int matesHandled = 0;
    auto inside = [&](const KMiniMapDot& d) {
        return d.x >= m_Visible.left && d.x < m_Visible.right && d.y >= m_Visible.top && d.y < m_Visible.bottom;
    };
    auto flush = [&] {
        if (count) shell->DrawBatch(count, batch, DRAW_KIND_ALPHA_RECTS, 1);
        count = 0;
    };
    auto dot = [&](const KMiniMapDot& d, uint32_t colour) {
        KDrawAlphaRect& r = batch[count++];
        r.x1 = x - 1 + d.x - m_Visible.left;
        r.y1 = y - 1 + d.y - m_Visible.top;
        r.x2 = r.x1 + 3;
        r.y2 = r.y1 + 3;
        r.z1 = r.z2 = REPRESENT_SCREEN_Z;
        // The top byte of an alpha rectangle's colour is the share of what
        // lies under it, in 32nds: the settings' colours (0x00RRGGBB) cover
        // it whole.
        r.color = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16),
                   static_cast<uint8_t>(colour >> 24)};
        if (count == kDotBatch) flush();
    };
    // Indexed by KMiniMapDot::Class and gives a Colour; the two enums have different orders.
    static const int kColourOf[] = {PLAYER, DUELER, TEAM_DUELER, BUTCHER, FIGHT_NPC, NORMAL_NPC, SELF_NPC};
    for (const KMiniMapDot& d : dots) {
        if (!inside(d) || d.cls < 0 || d.cls > KMiniMapDot::SELF_NPC) continue;
        // A teammate is drawn by name now and as a dot later. The thirteenth falls through to the
        // ordinary player dot.
        if (d.cls == KMiniMapDot::PLAYER && d.teammate && inTeam && matesHandled < kMaxTeammates) {
            mates[matesHandled++] = &d;
            shell->DrawPlainText(12, d.name, -1, x - 20 + d.x - m_Visible.left, d.y - m_Visible.top + y + 1,
                                 kTeammateNameColour, 0, REPRESENT_SCREEN_Z, 0);
            continue;
        }
        dot(d, m_Colours[kColourOf[d.cls]]);
    }
    // Drawn last, so teammates' dots lie over the others.
    for (int i = 0; i < matesHandled; ++i) dot(*mates[i], m_Colours[TEAMMATE]);
    flush();
}

void KSceneMiniMap::FreePicture() {
    if (m_pPicture) release_image(m_pPicture);
    m_pPicture = nullptr;
    m_bValid = false;
    m_bHasPicture = false;
}

void KSceneMiniMap::DestroyImages(iRepresentShell* shell) {
    if (m_bImagesMade && shell)
        for (WindowImage& img : m_Images) shell->DestroyImage(img.name);
    ForgetImages();
}

// The next CreateImages then makes a new set and reads the settings again.
void KSceneMiniMap::ForgetImages() {
    for (WindowImage& img : m_Images) img = WindowImage{};
    m_bImagesMade = false;
}

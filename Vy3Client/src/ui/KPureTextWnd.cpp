/*
 * Turns titles, bodies and picture names into measured panels and paints them. Init reads fonts,
 * spacings, colours and images; SetText and SetSecondText then pass through FillPanel, which
 * encodes, wraps and measures the texts once, and UpdateSize derives the window's size from the
 * stored panels. Painting relies on those stored measurements, so Init must come before the texts:
 * a panel filled earlier keeps the line counts and widths of the old fonts. Both panels share one
 * text colour and one pair of glow frames.
 */
#include "ui/KPureTextWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "ui/UiServices.h"

namespace {

constexpr int kPictureColumn = 72;
constexpr int kPictureCap = 120;
constexpr int kMaxPictureWidth = 1000;

// The parsed colour keeps only its low 24 bits and the caller's alpha goes on top, so 0x00102030
// with alpha 0xB0 gives 0xB0102030. A scheme can't change the opacity.
uint32_t ReadColor(IIniFile* ini, const char* section, const char* key, const char* fallback, uint32_t alpha) {
    char text[128] = {};
    ini->GetString(section, key, fallback, text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    return (ParseColorText(text) & 0x00FFFFFFu) | (alpha << 24);
}

// The bytes are copied as they lie, so KDrawColor must be no larger than four bytes and have the
// packed value's layout.
KDrawColor ToColor(uint32_t argb) {
    KDrawColor c;
    std::memcpy(&c, &argb, sizeof(c));
    return c;
}

// Copies and encodes a text of 1 .. size - 1 bytes, its lines broken at
// the spaces for `units` a line (when it still fits the size); its encoded
// length (0: no text).
int TakeText(char* out, int size, const char* text, int units, int font) {
    out[0] = '\0';
    if (!text) return 0;
    // The scan stops after size bytes. A text with no terminator by then gives length == size and
    // is dropped whole, not cut: a title of 256 characters ends up empty, one of 255 is taken.
    const size_t length = strnlen(text, static_cast<size_t>(size));
    if (length < 1 || length >= static_cast<size_t>(size)) return 0;
    std::memcpy(out, text, length);
    out[length] = '\0';
    const int encoded = TEncodeText(out, static_cast<int>(length));
    if (encoded < 1) {
        out[0] = '\0';
        return 0;
    }
    // Leaves room for the terminator when the encoded form fills the buffer.
    const int taken = std::min(encoded, size - 1);
    out[taken] = '\0';
    const std::string wrapped = WrapEncodedTextAtSpaces({out, static_cast<size_t>(taken)}, units, font);
    // Breaking lines can lengthen the text. If the result no longer fits, the unbroken text
    // already in the buffer stays, terminated.
    if (wrapped.size() >= static_cast<size_t>(size)) return taken;
    std::memcpy(out, wrapped.data(), wrapped.size());
    out[wrapped.size()] = '\0';
    return static_cast<int>(wrapped.size());
}

}  // namespace

KPureTextWnd::KPureTextWnd() = default;

int KPureTextWnd::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    // The clamp applies to the fallback as well as to a value from the file.
    auto read = [&](const char* key, int fallback, int lo, int hi) {
        int v = fallback;
        ini->GetInteger(section, key, fallback, &v);
        return std::clamp(v, lo, hi);
    };
    m_nImgWidth = read("ImgWidth", 0, 0, WND_MAX_SIDE);
    m_nImgHeight = read("ImgHeight", 0, 0, WND_MAX_SIDE);
    m_nIndent = read("Indent", 0, -WND_MAX_SIDE, WND_MAX_SIDE);
    m_nTitleFont = read("TitleFont", 0, 0, WND_MAX_FONT);
    // With the key missing, the fallback 0 is raised to 8, so the member's initial 12 doesn't
    // survive Init.
    m_nFont = read("Font", 0, 8, WND_MAX_FONT);
    m_nRowSpace = read("RowSpace", 1, 0, 16);
    m_nPanelSpace = read("PanelSpace", 1, -WND_MAX_SIDE, WND_MAX_SIDE);
    m_nYOffset = read("YOffset", 5, -WND_MAX_SIDE, WND_MAX_SIDE);
    m_nMaxWidth = read("MaxWidth", 300, 0, WND_MAX_SIDE);
    m_nEdgeWidth = read("EdgeWidth", 0, 0, WND_MAX_SIDE);
    m_uTitleBgColor = ReadColor(ini, section, "TitleBgColor", "black", 0xB0);
    m_uRectColor = ReadColor(ini, section, "RectColor", "black", 0xF5);
    m_uBorderColor = ReadColor(ini, section, "BorderColor", "black", 0x7A);
    m_uSpriteColor = ReadColor(ini, section, "SpriteColor", "black", 0x7A);
    LoadSlot(m_Edge, ini, section, "Image");
    char key[32];
    for (int i = 0; i < kLevelMarks; ++i) {
        std::snprintf(key, sizeof(key), "WeaponLevel%d", i + 1);
        LoadSlot(m_LevelMarks[i], ini, section, key);
    }
    // Keys SuitLevel12 to SuitLevel15 fill slots 0 to 3; PaintPanel subtracts the same 12 from the
    // level to find its slot.
    for (int i = 0; i < kLevelOverlays; ++i) {
        std::snprintf(key, sizeof(key), "SuitLevel%d", i + 12);
        LoadSlot(m_LevelOverlays[i], ini, section, key);
    }
    LoadSlot(m_PicBg, ini, section, "BGImage");
    LoadSlot(m_SmallPicBg, ini, section, "SmallBGImage");
    UpdateSize();
    return 1;
}

// The slot is emptied first, so a second Init with the key gone drops the old image. Painting
// takes an empty name as no image; for marks, overlays and backgrounds a width of 0, left when the
// image info can't be had, counts the same.
void KPureTextWnd::LoadSlot(ImageSlot& slot, IIniFile* ini, const char* section, const char* key) {
    slot = ImageSlot{};
    char name[260] = {};
    ini->GetString(section, key, "", name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    // A name longer than the image's field would name another file.
    if (!name[0] || std::strlen(name) >= sizeof(slot.image.name)) return;
    std::memcpy(slot.image.name, name, std::strlen(name) + 1);
    slot.image.type = IMAGE_TYPE_SPRITE;
    slot.image.alpha = 255;
    slot.image.pos = -1;
    // DrawSlot replaces this rectangle with the slot's measured size in its own copy.
    slot.image.right = slot.image.bottom = 65535;
    KImageInfo info{};
    iRepresentShell* shell = UiRepresent();
    if (shell && shell->GetImageInfo(slot.image.name, &info, IMAGE_TYPE_SPRITE)) {
        slot.width = std::max<int>(info.width, 0);
        slot.height = std::max<int>(info.height, 0);
        slot.frames = std::max<int>(info.frames, 0);
    }
}

// Only the left button's down and up go on, to the parent with their parameters unchanged. Other
// messages end here and don't reach the base class.
int KPureTextWnd::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if ((uMsg == WM_LBUTTONDOWN || uMsg == WM_LBUTTONUP) && m_pParentWnd)
        m_pParentWnd->WndProc(uMsg, uParam, nParam);
    return 0;
}

void KPureTextWnd::Pulse() {
    for (KWndGlowFrame& glow : m_Glow) glow.Pulse();
    for (ImageSlot& slot : m_LevelOverlays) {
        // The frame count must be above 0 because it is the divisor below. With 4 frames the
        // overlay runs 0, 1, 2, 3, 0; the level marks are not stepped.
        if (!slot.image.name[0] || slot.width <= 0 || slot.frames <= 0) continue;
        slot.image.frame = static_cast<int16_t>((slot.image.frame + 1) % slot.frames);
    }
}

void KPureTextWnd::PreparePicture(KDrawImagePart& record, const char* name, int16_t* width, int16_t* height) const {
    record = KDrawImagePart{};
    *width = *height = 0;
    if (!name || !name[0]) return;
    // The record was just zeroed, so copying one byte less than the field leaves a terminator.
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    record.type = IMAGE_TYPE_SPRITE;
    record.b = record.g = record.r = 255;
    record.alpha = 255;
    record.mode = DRAW_MODE_ALPHA;
    record.pos = -1;
    KImageInfo info{};
    iRepresentShell* shell = UiRepresent();
    if (shell && shell->GetImageInfo(record.name, &info, IMAGE_TYPE_SPRITE)) {
        // A picture outside this range keeps its name but has size 0 by 0: PaintPanel won't draw
        // it, yet still moves the text aside for it.
        if (info.width >= 0 && info.width <= kMaxPictureWidth) {
            *width = info.width;
            *height = std::max<int16_t>(info.height, 0);
        }
    }
    record.right = *width;
    record.bottom = *height;
}

// Rebuilds the panel from nothing, so no measurement of the previous text remains. The title is
// measured before the body, because the body's width takes in the widest title line, and the
// picture and edges are added last.
void KPureTextWnd::FillPanel(Panel& p, const char* title, const char* body, const char* picture,
                             const char* picture2, int markIndex, int level) {
    p = Panel{};
    // The fields are 16 bits wide, so larger values are capped; zero and negative ones leave 0.
    if (markIndex > 0) p.markIndex = static_cast<int16_t>(std::min(markIndex, 0x7FFF));
    if (level > 0) p.level = static_cast<int16_t>(std::min(level, 0x7FFF));
    p.titleLen = TakeText(p.title, kTitleSize, title, m_nWrapWidth, m_nTitleFont);
    p.bodyLen = TakeText(p.body, kBodySize, body, m_nWrapWidth, m_nFont);

    int titleWidth = 0, widestTitle = 0;
    if (p.titleLen > 0) {
        p.titleLines = TGetEncodedTextLineCount(p.title, p.titleLen, m_nWrapWidth, &widestTitle, m_nTitleFont, 0, 0, 0);
        // The row space multiplies the title's height only when a body follows. One line in font
        // 16 with row space 2 and offset 5 takes 37 pixels above a body, 21 alone.
        p.height = (p.bodyLen > 0 ? p.titleLines * m_nRowSpace * m_nTitleFont : p.titleLines * m_nTitleFont) +
                   m_nYOffset;
        titleWidth = widestTitle * m_nTitleFont / 2;
    }
    if (p.bodyLen > 0) {
        int widestBody = 0;
        p.bodyLines = TGetEncodedTextLineCount(p.body, p.bodyLen, m_nWrapWidth, &widestBody, m_nFont, 0, 0, 0);
        // Half a font of slack is added in half-character units: a widest title of 10, a body of
        // 20 and font 12 give 26, hence a body width of 12 * 26 / 2 = 156 pixels. PaintPanel later
        // passes the same 26 as the body's line width.
        p.widest = std::max(widestTitle, widestBody) + m_nFont / 2;
        p.height += p.bodyLines * (m_nFont + 1) + m_nYOffset;
        p.bodyWidth = m_nFont * p.widest / 2;
    }
    int pictureColumn = 0;
    if (picture && picture[0]) {
        PreparePicture(p.pic, picture, &p.picWidth, &p.picHeight);
        // Without a known picture size the fixed column is still reserved. The second picture adds
        // neither width nor height to the panel.
        pictureColumn = p.picWidth > 0 ? m_PicBg.width + kPictureColumn : kPictureColumn;
        p.height = std::max<int>(p.height, p.picHeight);
    }
    if (picture2 && picture2[0]) PreparePicture(p.pic2, picture2, &p.pic2Width, &p.pic2Height);

    p.width = std::max(p.bodyWidth + pictureColumn, titleWidth) + 2 * m_nEdgeWidth;
    p.height += 2 * m_nEdgeWidth;
    // The cap comes after the lines were counted, so it narrows the panel without wrapping the
    // text again or changing its height.
    if (p.width > m_nMaxWidth) p.width = p.bodyWidth = m_nMaxWidth;
}

void KPureTextWnd::SetText(const char* title, const char* body, const char* picture, const char* picture2,
                           int markIndex, int level, uint32_t textColor) {
    FillPanel(m_Panels[0], title, body, picture, picture2, markIndex, level);
    // One colour serves both panels, so the later of SetText and SetSecondText decides it.
    m_uTextColor = textColor;
    UpdateSize();
}

void KPureTextWnd::SetSecondText(const char* title, const char* body, const char* picture, const char* picture2,
                                 int markIndex, int level, uint32_t textColor) {
    FillPanel(m_Panels[1], title, body, picture, picture2, markIndex, level);
    m_uTextColor = textColor;
    UpdateSize();
}

// The window keeps its size; call UpdateSize afterwards to shrink it.
void KPureTextWnd::ClearTexts() {
    m_Panels[0] = Panel{};
    m_Panels[1] = Panel{};
}

// Fonts, colours and loaded images stay. The edge image's width of 0 keeps the edge row hidden,
// even after SetEdgeImage(true), until Init reads it again.
void KPureTextWnd::Reset() {
    m_nImgWidth = m_nImgHeight = 0;
    KWndWindow::SetSize(0, 0);
    ClearTexts();
    m_bEdgeShown = false;
    m_nWrapWidth = 30;
}

// Panels of 200 and 150 pixels with a space of 1 make a window 351 wide, as high as the taller
// one. ToggleSecondText only flips its flag, so call this after it.
void KPureTextWnd::UpdateSize() {
    int width = m_Panels[0].width;
    int height = m_Panels[0].height;
    if (m_bSecondShown && m_Panels[1].width > 0) {
        width += m_nPanelSpace + m_Panels[1].width;
        height = std::max(height, m_Panels[1].height);
    }
    KWndWindow::SetSize(std::clamp(width, 0, WND_MAX_SIDE), std::clamp(height, 0, WND_MAX_SIDE));
}

// Works on a copy, so the slot's own frame and rectangle stay as they were. A negative crop width
// means the full width.
void KPureTextWnd::DrawSlot(const ImageSlot& slot, int x, int y, int frame, int cropWidth) {
    KDrawImagePart part = slot.image;
    part.x = x;
    part.y = y;
    part.frame = static_cast<int16_t>(frame);
    part.left = part.top = 0;
    part.right = cropWidth >= 0 ? cropWidth : slot.width;
    part.bottom = slot.height;
    DrawImagePart(part, 0);
}

void KPureTextWnd::PaintWindow() {
    const bool second = m_bSecondShown && m_Panels[1].HasText();
    PaintPanel(m_Panels[0], 0, 0, second);
    if (second) PaintPanel(m_Panels[1], m_Panels[0].width + m_nPanelSpace, 0, true);
}

// The origin is relative to the window. ty runs down the panel: after the title it marks the
// body's top, and the level marks are placed upwards from there.
void KPureTextWnd::PaintPanel(const Panel& p, int ox, int oy, bool centred) {
    const int e = m_nEdgeWidth;
    if (p.HasText()) {
        KDrawAlphaRect fill{};
        fill.x1 = ox + e;
        fill.y1 = oy + e;
        fill.x2 = ox + p.width;
        fill.y2 = oy + p.height;
        fill.color = ToColor(m_uTitleBgColor);
        FillAlphaRect(fill, 0);
        KDrawFrameRect frame = fill;
        frame.color = ToColor(m_uRectColor);
        DrawFrameRect(frame, 0);
    }
    const bool hasPicture = p.pic.name[0] != '\0';
    // With edge 0, font 12 and title font 16 the text starts at 6 + 4 + 36 = 46 beside a picture,
    // and at 6 - 8 = -2 without one.
    int tx = ox + e + m_nFont / 2 + (hasPicture ? m_nTitleFont / 4 + 36 : -m_nTitleFont / 2);
    // Moves the text half a panel to the left; the marks and overlays below add that half back.
    if (centred) tx -= p.width / 2 + m_nRowSpace;
    int ty = oy + e + m_nYOffset;
    if (p.titleLen > 0) {
        DrawCenteredLines(m_nTitleFont, tx, ty, p.title, p.titleLen, m_nWrapWidth, nullptr, m_uTextColor);
        ty += (p.titleLines * m_nTitleFont + 2) * m_nRowSpace;
    }
    if (p.level != 0) {
        const int index = p.markIndex;
        if (index >= 0 && index < kLevelMarks) {
            const ImageSlot& mark = m_LevelMarks[index];
            if (mark.image.name[0] && mark.width > 0) {
                // The level sets both the shift and the visible part of the strip. At level 5 with
                // title font 16 the strip moves left by 10 * 7 = 70 pixels and 5 * 14 = 70 of its
                // pixels show.
                int x = tx + mark.width - (p.level + 5) * (m_nTitleFont / 2 - 1);
                if (centred) x += p.width / 2;
                DrawSlot(mark, x, ty - 3 * m_nRowSpace - mark.height, mark.image.frame,
                         std::max(0, p.level * (m_nTitleFont - 2)));
            }
        }
        // Level 13 takes slot 1. Mark indexes 0 and 1 get no overlay.
        if (p.level >= 12 && p.level <= 15 && index > 1) {
            const ImageSlot& overlay = m_LevelOverlays[p.level - 12];
            if (overlay.image.name[0] && overlay.width > 0) {
                const int x = centred ? tx + p.width / 2 + m_nTitleFont / 2 + overlay.width / 2 - 1
                                      : tx + p.width / 2 - overlay.width / 2 - m_nTitleFont / 2 + 3;
                DrawSlot(overlay, x, ty - m_nRowSpace - overlay.height, overlay.image.frame, -1);
            }
        }
    }
    if (p.bodyLen > 0) DrawCenteredLines(m_nFont, tx, ty, p.body, p.bodyLen, p.widest, nullptr, m_uTextColor);

    if (hasPicture && p.picWidth > 0) {
        // The cap enters only the centring; the picture keeps its full source rectangle.
        const int cw = std::min<int>(p.picWidth, kPictureCap), ch = std::min<int>(p.picHeight, kPictureCap);
        int px = ox + e + m_nFont / 2 + 1;
        int py = p.height / 2 + ty - m_PicBg.height;
        const int firstX = px;
        int bgY = py, bgHeight = 0;
        if (m_PicBg.image.name[0] && m_PicBg.width > 0) {
            DrawSlot(m_PicBg, px, py, m_nBgFrame, -1);
            // The glow gets absolute coordinates, unlike the draw calls around it. It is set and
            // drawn at once, since the other panel uses the same frame, and before the picture,
            // which thus lies on top.
            m_Glow[0].Set(m_nAbsoluteLeft + px, m_nAbsoluteTop + py, m_PicBg.width, m_PicBg.height, m_uBorderColor,
                          m_uSpriteColor, true);
            m_Glow[0].Draw();
            bgHeight = m_PicBg.height;
            // Centres the picture: on a background 100 wide, one of 40 moves right by 50 - 20 =
            // 30.
            px = px + m_PicBg.width / 2 - cw / 2;
            py = py + m_PicBg.height / 2 - ch / 2;
        }
        KDrawImagePart pic = p.pic;
        pic.x = px;
        pic.y = py;
        DrawImagePart(pic, 0);

        if (p.pic2.name[0] && p.pic2Width > 0) {
            const int cw2 = std::min<int>(p.pic2Width, kPictureCap), ch2 = std::min<int>(p.pic2Height, kPictureCap);
            // The offsets add up to the first x plus the capped picture width: 7 and 60 give 85,
            // then 67 for qx. Vertically it starts three quarters down the background, 60 of 80
            // pixels.
            const int bgRight = firstX + cw - 18 + 36;
            int qx = bgRight - 18;
            int qy = bgY + bgHeight - bgHeight / 4;
            if (m_SmallPicBg.image.name[0] && m_SmallPicBg.width > 0) {
                // SetBgFrame stores only 0 or 1, so this is the other of the two frames.
                DrawSlot(m_SmallPicBg, qx, qy, 1 - m_nBgFrame, -1);
                m_Glow[1].Set(m_nAbsoluteLeft + qx, m_nAbsoluteTop + qy, m_SmallPicBg.width, m_SmallPicBg.height,
                              m_uBorderColor, m_uSpriteColor, true);
                m_Glow[1].Draw();
                qx = qx + m_SmallPicBg.width / 2 - cw2 / 2;
                qy = qy + m_SmallPicBg.height / 2 - ch2 / 2;
            }
            KDrawImagePart pic2 = p.pic2;
            pic2.x = qx;
            pic2.y = qy;
            DrawImagePart(pic2, 0);
        }
    }

    // The image width is the loop's step below; a width of 0 would never end it.
    if (m_bEdgeShown && m_Edge.image.name[0] && m_nImgWidth > 0) {
        // The row ends short of the panel's right edge (of either panel).
        for (int x = ox + e - m_nImgWidth - 4; x < ox + p.width - kPictureColumn; x += m_nImgWidth) {
            DrawSlot(m_Edge, x, oy + e - m_nImgHeight + 1, m_Edge.image.frame, -1);
            DrawSlot(m_Edge, x, oy + p.height, m_Edge.image.frame, -1);
        }
    }
}

#include "XTrayTip.h"

#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace plat::detail {
namespace {

// DejaVu Sans has the Vietnamese letters; any sans face where it is missing.
constexpr const char* kFont = "DejaVu Sans,sans-serif:pixelsize=12";
constexpr int kPad = 3;     // between the text and the border
constexpr int kBorder = 1;
constexpr int kGap = 2;     // between the icon and the tip
constexpr unsigned long kBackground = 0xFFFFE1;  // 0xRRGGBB

// The pixel of a colour, worked out here rather than asked of the server.
unsigned long PixelOf(Display* d, int screen, unsigned long rgb) {
    Visual* v = DefaultVisual(d, screen);
    if (v->c_class != TrueColor) return WhitePixel(d, screen);
    return XChannelBits(rgb >> 16, v->red_mask) | XChannelBits(rgb >> 8, v->green_mask) |
           XChannelBits(rgb, v->blue_mask);
}

}  // namespace

unsigned long XChannelBits(unsigned long value, unsigned long mask) {
    int shift = 0;
    while (mask && !((mask >> shift) & 1)) ++shift;
    return ((value & 0xFF) * (mask >> shift) / 255) << shift;
}

struct XTrayTip::Drawing {
    Display* display = nullptr;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    XftFont* font = nullptr;
    XftDraw* draw = nullptr;
    XftColor color{};
    bool colorMade = false;

    ~Drawing() {
        if (draw) XftDrawDestroy(draw);
        if (colorMade) XftColorFree(display, visual, colormap, &color);
        if (font) XftFontClose(display, font);
    }
};

XTrayTip::XTrayTip(Display* display, ::Window icon, int width, int height, std::string text)
    : display_(display), icon_(icon), iconWidth_(std::max(1, width)), iconHeight_(std::max(1, height)),
      text_(std::move(text)) {}

XTrayTip::~XTrayTip() {
    drawing_.reset();
    if (tip_) {
        XDestroyWindow(display_, tip_);
        XFlush(display_);
    }
}

bool XTrayTip::HandleEvent(const XEvent& e) {
    if (tip_ && e.xany.window == tip_) {
        if (e.type == Expose && e.xexpose.count == 0) Draw();
        return true;
    }
    if (e.xany.window != icon_) return false;
    switch (e.type) {
    case EnterNotify:
        // The icon's corner on the screen, from where the pointer came in.
        Show(e.xcrossing.x_root - e.xcrossing.x, e.xcrossing.y_root - e.xcrossing.y);
        break;
    case LeaveNotify:
    case UnmapNotify:
    case DestroyNotify:
        Hide();
        break;
    case ConfigureNotify:
        iconWidth_ = std::max(1, e.xconfigure.width);
        iconHeight_ = std::max(1, e.xconfigure.height);
        break;
    default:
        break;
    }
    return false;
}

// The font, the text's size and the window, made when the tip is first
// shown; false when there is nothing to show.
bool XTrayTip::Prepare() {
    if (tip_) return true;
    if (failed_ || text_.empty()) return false;
    failed_ = true;
    const int screen = DefaultScreen(display_);
    // A closed font is let go of at once (by default Xft keeps a few).  One
    // still kept when the display closes has its glyphs freed after the
    // render extension has forgotten the display, which makes it remember
    // the closed display again: a later connection at the same address gets
    // that stale record, and its requests go out with a wrong code.
    if (FcPattern* defaults = FcPatternCreate()) {
        XftDefaultSubstitute(display_, screen, defaults);
        FcPatternDel(defaults, XFT_MAX_UNREF_FONTS);
        FcPatternAddInteger(defaults, XFT_MAX_UNREF_FONTS, 0);
        XftDefaultSet(display_, defaults);  // takes the pattern
    }
    auto drawing = std::make_unique<Drawing>();
    drawing->display = display_;
    drawing->visual = DefaultVisual(display_, screen);
    drawing->colormap = DefaultColormap(display_, screen);
    drawing->font = XftFontOpenName(display_, screen, kFont);
    if (!drawing->font) return false;
    XRenderColor black{0, 0, 0, 0xFFFF};
    drawing->colorMade = XftColorAllocValue(display_, drawing->visual, drawing->colormap, &black, &drawing->color);
    if (!drawing->colorMade) return false;

    XGlyphInfo extents{};
    XftTextExtentsUtf8(display_, drawing->font, reinterpret_cast<const FcChar8*>(text_.data()),
                       static_cast<int>(text_.size()), &extents);
    // Never wider or taller than the screen (the text is cut there).
    width_ = std::clamp(extents.xOff + 2 * kPad, 1, std::max(1, DisplayWidth(display_, screen) - 2 * kBorder));
    height_ = std::clamp(drawing->font->ascent + drawing->font->descent + 2 * kPad, 1,
                         std::max(1, DisplayHeight(display_, screen) - 2 * kBorder));

    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.save_under = True;
    a.background_pixel = PixelOf(display_, screen, kBackground);
    a.border_pixel = BlackPixel(display_, screen);
    a.event_mask = ExposureMask;
    tip_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width_),
                         static_cast<unsigned>(height_), kBorder, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWBorderPixel | CWEventMask, &a);
    drawing->draw = XftDrawCreate(display_, tip_, drawing->visual, drawing->colormap);
    if (!drawing->draw) {
        XDestroyWindow(display_, tip_);
        tip_ = 0;
        return false;
    }
    drawing_ = std::move(drawing);
    failed_ = false;
    return true;
}

// Beside the icon (below it, or above where the screen ends first), inside
// the screen.
void XTrayTip::Show(int iconX, int iconY) {
    if (!Prepare()) return;
    const int screen = DefaultScreen(display_);
    const int sw = DisplayWidth(display_, screen), sh = DisplayHeight(display_, screen);
    const int w = width_ + 2 * kBorder, h = height_ + 2 * kBorder;
    const int x = std::clamp(iconX + iconWidth_ / 2 - w / 2, 0, std::max(0, sw - w));
    int y = iconY + iconHeight_ + kGap;
    if (y + h > sh) y = iconY - kGap - h;
    y = std::clamp(y, 0, std::max(0, sh - h));
    XMoveWindow(display_, tip_, x, y);
    XMapRaised(display_, tip_);
    XFlush(display_);
    visible_ = true;
}

void XTrayTip::Hide() {
    if (!visible_) return;
    XUnmapWindow(display_, tip_);
    XFlush(display_);
    visible_ = false;
}

void XTrayTip::Draw() {
    if (!drawing_) return;
    XftDrawStringUtf8(drawing_->draw, &drawing_->color, drawing_->font, kPad, kPad + drawing_->font->ascent,
                      reinterpret_cast<const FcChar8*>(text_.data()), static_cast<int>(text_.size()));
    XFlush(display_);
}

}  // namespace plat::detail

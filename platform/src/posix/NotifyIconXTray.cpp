// The notification icon in the X system tray, where the session has no
// status-notifier watcher: a small window of our own, docked by the tray
// that owns the screen's tray selection (embedded the XEmbed way).  It has a
// display connection of its own, read only while the window's messages are
// pumped; the tray's taking the icon in is waited for there too, never
// blocking.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../NotifyIconBackends.h"

// Last: Xlib's macros (None, Bool, Status...) stay out of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "XErrors.h"
#include "XTrayTip.h"

namespace plat::detail {
namespace {

constexpr long kSystemTrayRequestDock = 0;
constexpr long kXEmbedMapped = 1;
constexpr int kDefaultSide = 22;
// A tray sizes icons to its panel; anything larger than this is refused.
constexpr int kMaxSide = 512;
constexpr int kEventsPerPump = 64;
// How long the tray has to take the icon in.
constexpr int kEmbedWaitMs = 1000;

class XTrayNotifyIcon final : public NotifyIconBackend {
public:
    XTrayNotifyIcon(NotifyIcon& owner, const NotifyIconData& d, CodePage cp)
        : NotifyIconBackend(owner, NotifyArea::XTray),
          embedMs_(std::clamp(d.setUpMs, 0, kEmbedWaitMs)),
          id_(d.id),
          tip_(NotifyTipUtf8(d.tip, cp)),
          iconWidth_(d.iconWidth),
          iconHeight_(d.iconHeight) {
        const size_t count = size_t(std::max(0, iconWidth_)) * size_t(std::max(0, iconHeight_));
        if (count && d.iconArgb.size() >= count)
            icon_.assign(d.iconArgb.begin(), d.iconArgb.begin() + static_cast<std::ptrdiff_t>(count));
        else
            iconWidth_ = iconHeight_ = 0;
    }

    ~XTrayNotifyIcon() override {
        if (!display_) return;
        tipWindow_.reset();
        // The tray sees the window go and drops the icon.
        if (xwin_) XDestroyWindow(display_, xwin_);
        XSync(display_, False);
        ForgetXErrors(display_);
        XCloseDisplay(display_);
    }

    // Asks the tray to take the icon in; false when the screen has no tray.
    bool Start() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return false;
        display_ = XOpenDisplay(name);
        if (!display_) return false;
        // Xlib reports the icon's failed requests to the process's handler,
        // which counts them for this connection.
        WatchXErrors(display_);
        const int screen = DefaultScreen(display_);
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
        const Atom trayAtom = XInternAtom(display_, selection.c_str(), False);
        opcode_ = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
        root_ = RootWindow(display_, screen);

        // The tray must not go between being found and being watched.
        XGrabServer(display_);
        tray_ = XGetSelectionOwner(display_, trayAtom);
        if (tray_ != 0) XSelectInput(display_, tray_, StructureNotifyMask);
        XUngrabServer(display_);
        XSync(display_, False);
        if (tray_ == 0 || XErrorsOn(display_)) return false;

        XSetWindowAttributes a{};
        a.background_pixmap = ParentRelative;
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | XTrayTip::kIconEventMask;
        xwin_ = XCreateWindow(display_, root_, 0, 0, kDefaultSide, kDefaultSide, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixmap | CWEventMask, &a);
        width_ = height_ = kDefaultSide;
        // Trays that size the icon's place from its hints give an icon
        // without them a place one pixel wide.
        if (XSizeHints* size = XAllocSizeHints()) {
            size->flags = PMinSize | PBaseSize;
            size->min_width = size->min_height = size->base_width = size->base_height = kDefaultSide;
            XSetWMNormalHints(display_, xwin_, size);
            XFree(size);
        }
        // The tip beside the icon while the pointer is over it.
        tipWindow_ = std::make_unique<XTrayTip>(display_, xwin_, width_, height_, tip_);

        // The tip as the window's name, which trays show.
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        XChangeProperty(display_, xwin_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(tip_.data()), static_cast<int>(tip_.size()));
        XClassHint hint{};
        std::string res = id_.empty() ? std::string("notify-icon") : id_;
        hint.res_name = res.data();
        hint.res_class = res.data();
        XSetClassHint(display_, xwin_, &hint);
        const long info[2] = {0, kXEmbedMapped};
        const Atom xembedInfo = XInternAtom(display_, "_XEMBED_INFO", False);
        XChangeProperty(display_, xwin_, xembedInfo, xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);

        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = tray_;
        e.xclient.message_type = opcode_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = kSystemTrayRequestDock;
        e.xclient.data.l[2] = static_cast<long>(xwin_);
        XSendEvent(display_, tray_, False, NoEventMask, &e);
        XFlush(display_);
        // A tray that does not take the icon in in time leaves nothing to
        // click: the icon fails (Pump).
        embedBy_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(embedMs_);
        return true;
    }

    void Pump() override {
        if (!display_) return;
        for (int i = 0; i < kEventsPerPump && XPending(display_) > 0; ++i) {
            XEvent e;
            XNextEvent(display_, &e);
            Handle(e);
        }
        // A refused request, a tray gone or silent: not shown here.  Once
        // shown, the tray's letting go is what takes the icon away.
        if (State() == NotifyIconState::Pending &&
            (XErrorsOn(display_) || tray_ == 0 || std::chrono::steady_clock::now() >= embedBy_))
            SetFailed();
    }

private:
    void Handle(const XEvent& e) {
        if (tipWindow_ && tipWindow_->HandleEvent(e)) return;
        if (e.xany.window == tray_ && e.type == DestroyNotify && e.xdestroywindow.window == tray_) {
            tray_ = 0;
            if (embedded_) SetFailed();
            return;
        }
        if (e.xany.window != xwin_) return;
        switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0) Draw();
            break;
        case ConfigureNotify:
            width_ = std::clamp(e.xconfigure.width, 1, kMaxSide);
            height_ = std::clamp(e.xconfigure.height, 1, kMaxSide);
            break;
        case ReparentNotify:
            // Back on the root window: the tray let go of the icon.
            if (e.xreparent.parent == root_) {
                if (embedded_) SetFailed();
            } else if (tray_ != 0) {
                embedded_ = true;
                SetShown();
            }
            break;
        case ButtonRelease:
            if (e.xbutton.button == Button1) Clicked(WM_LBUTTONUP);
            else if (e.xbutton.button == Button2) Clicked(WM_MBUTTONUP);
            else if (e.xbutton.button == Button3) Clicked(WM_RBUTTONUP);
            break;
        default:
            break;
        }
    }

    // The icon scaled to the window, drawn where it is not transparent (the
    // tray's background shows through the rest).
    void Draw() {
        if (!iconWidth_ || !width_ || !height_) return;
        const int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        const int depth = DefaultDepth(display_, screen);
        if (visual->c_class != TrueColor) return;
        const int w = width_, h = height_;
        XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (!image) return;
        image->data = static_cast<char*>(std::calloc(size_t(image->bytes_per_line), size_t(h)));
        if (!image->data) {
            XDestroyImage(image);
            return;
        }
        const int stride = (w + 7) / 8;
        std::vector<char> mask(size_t(stride) * size_t(h), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = icon_[size_t(y * iconHeight_ / h) * size_t(iconWidth_) + size_t(x * iconWidth_ / w)];
                if ((p >> 24) < 0x80) continue;
                XPutPixel(image, x, y,
                          XChannelBits(p >> 16, visual->red_mask) | XChannelBits(p >> 8, visual->green_mask) |
                              XChannelBits(p, visual->blue_mask));
                mask[size_t(y) * size_t(stride) + size_t(x / 8)] |= static_cast<char>(1 << (x % 8));
            }
        }
        const Pixmap clip = XCreateBitmapFromData(display_, xwin_, mask.data(), static_cast<unsigned>(w),
                                                  static_cast<unsigned>(h));
        GC gc = XCreateGC(display_, xwin_, 0, nullptr);
        XSetClipMask(display_, gc, clip);
        XPutImage(display_, xwin_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFreeGC(display_, gc);
        XFreePixmap(display_, clip);
        XDestroyImage(image);  // frees its data too
        XFlush(display_);
    }

    int embedMs_;
    std::chrono::steady_clock::time_point embedBy_;
    std::string id_, tip_;
    std::vector<uint32_t> icon_;
    int iconWidth_, iconHeight_;
    Display* display_ = nullptr;
    ::Window root_ = 0;
    ::Window tray_ = 0;
    ::Window xwin_ = 0;
    Atom opcode_ = 0;
    int width_ = 0, height_ = 0;
    bool embedded_ = false;
    std::unique_ptr<XTrayTip> tipWindow_;
};

}  // namespace

std::unique_ptr<NotifyIconBackend> StartXTrayNotifyIcon(NotifyIcon& owner, const NotifyIconData& data, CodePage cp) {
    auto icon = std::make_unique<XTrayNotifyIcon>(owner, data, cp);
    if (!icon->Start()) return nullptr;
    return icon;
}

}  // namespace plat::detail

#include <vector>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "../null/DisplayNull.h"
#include "platform/Backend.h"
#include "sdl/DisplayLoss.h"
#include "sdl/FrameLayout.h"
#include "sdl/NativeWindowUsers.h"
#include "sdl/PixelConvert.h"
#include "sdl/VideoStart.h"
#include "platform/Display.h"
#include "platform/Window.h"

namespace plat {
namespace {

PixelLayout LayoutOf(Uint32 format) {
    switch (format) {
        case SDL_PIXELFORMAT_RGB555:
        case SDL_PIXELFORMAT_ARGB1555:
        case SDL_PIXELFORMAT_BGR555:
            return PixelLayout::RGB555;
        default:
            return PixelLayout::RGB565;
    }
}

class SdlDisplay final : public Display, private detail::NativeWindowUser {
public:
    ~SdlDisplay() override { Close(); }

    // The main window we draw on is going: what SDL frees with it goes first.
    void NativeWindowClosing() override {
        DestroyRenderer();
        window_ = nullptr;
        ownsWindow_ = false;
    }

    bool Open(const DisplayMode& mode) override {
        if (mode.width <= 0 || mode.height <= 0 || DisplayLost()) return false;
        if (!videoStarted_) {
            std::string error;
            if (!detail::StartVideo(error)) return false;
            detail::WatchDisplayConnection();
            videoStarted_ = true;
            // Watched while open (SDL forgets its watches when its events stop).
            SDL_AddEventWatch(&SdlDisplay::WatchEvent, this);
        }
        windowChanged_ = true;
        SDL_DisplayMode desk;
        if (SDL_GetDesktopDisplayMode(0, &desk) == 0) {
            desktopW_ = desk.w;
            desktopH_ = desk.h;
            layout_ = LayoutOf(desk.format);
        }
        // The game's main window when one is open, else a window of our own.
        Window* main = MainWindow();
        SDL_Window* mainNative = main ? static_cast<SDL_Window*>(main->NativeHandle()) : nullptr;
        if (window_ && ownsWindow_ && mainNative) {
            DestroyRenderer();
            detail::ForgetNativeWindow(window_);
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (mainNative) {
            window_ = mainNative;
            ownsWindow_ = false;
            detail::AddNativeWindowUser(window_, this);
            if (mode.fullScreen) CoverDesktop();
            main->SetFullScreen(mode.fullScreen);
            if (!mode.fullScreen) main->SetClientSize(mode.width, mode.height);
        } else {
            if (window_ && !ownsWindow_) {
                // The main window we drew on is no longer the main window.
                detail::RemoveNativeWindowUser(this);
                DestroyRenderer();
                window_ = nullptr;
            }
            if (!window_) {
                window_ = SDL_CreateWindow("Veyra3", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, mode.width,
                                           mode.height, SDL_WINDOW_SHOWN);
                if (!window_) {
                    Close();
                    return false;
                }
                ownsWindow_ = true;
                detail::WatchNativeWindow(window_);
            }
            if (mode.fullScreen) {
                CoverDesktop();
                SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else {
                SDL_SetWindowFullscreen(window_, 0);
                SDL_SetWindowSize(window_, mode.width, mode.height);
            }
        }
        mode_ = mode;
        if (!CreateRenderer()) {
            Close();
            return false;
        }
        return true;
    }

    void Close() override {
        detail::RemoveNativeWindowUser(this);
        DestroyRenderer();
        if (window_ && ownsWindow_ && !DisplayLost()) {
            detail::ForgetNativeWindow(window_);
            SDL_DestroyWindow(window_);
        }
        window_ = nullptr;
        ownsWindow_ = false;
        if (videoStarted_) {
            SDL_DelEventWatch(&SdlDisplay::WatchEvent, this);
            // Ending the video would destroy its windows through the
            // connection.
            if (!DisplayLost()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        videoStarted_ = false;
    }

    bool IsOpen() const override { return renderer_ != nullptr || onSurface_; }
    PixelLayout Layout() const override { return layout_; }
    void DesktopSize(int& width, int& height) const override {
        width = desktopW_;
        height = desktopH_;
    }

    bool Present(const uint16_t* pixels, int pitch, int width, int height) override {
        windowChanged_ = false;  // this frame goes whole
        if (DisplayLost()) return false;
        // A window destroyed by another program is not drawn into.
        detail::CheckXErrors();
        if (onSurface_) return PresentOnSurface(pixels, pitch, width, height);
        if (!renderer_ || !pixels || width <= 0 || height <= 0) return false;
        const detail::FrameLayout layout = LayoutFor(width, height);
        if (!layout.valid()) return false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The window shows the top left of the frame: only that part goes up.
            if (Upload(pixels, pitch, layout.source.w, layout.source.h)) {
                ShowTexture(layout, width, height);
                return true;
            }
            if (!Restore()) break;
        }
        return false;
    }

    bool PresentArea(const uint16_t* pixels, int pitch, int width, int height, const FrameArea& changed) override {
        return PresentAreas(pixels, pitch, width, height, &changed, 1);
    }

    bool PresentAreas(const uint16_t* pixels, int pitch, int width, int height, const FrameArea* changed,
                      int count) override {
        if (!pixels || width <= 0 || height <= 0 || pitch < width * 2 || count < 0 || (count && !changed))
            return false;
        if (DisplayLost()) return false;
        detail::CheckXErrors();
        // Whatever happened to the window since the last frame shows it whole.
        const bool windowChanged = windowChanged_.exchange(false);
        if (windowChanged || width != frameW_ || height != frameH_) return Present(pixels, pitch, width, height);
        if (onSurface_) return PresentAreaOnSurface(pixels, pitch, width, height, changed, count);
        if (!renderer_ || !texture_) return Present(pixels, pitch, width, height);
        const detail::FrameLayout layout = LayoutFor(width, height);
        if (!layout.valid() || !SameRect(layout.source, shown_.source) || texW_ != layout.source.w ||
            texH_ != layout.source.h)
            return Present(pixels, pitch, width, height);
        // The texture holds the last frame: only the changed parts of the
        // shown part go up, and the whole texture is drawn as always.
        bool any = false;
        for (int i = 0; i < count; ++i) {
            const SDL_Rect a = Within(changed[i], layout.source);
            if (a.w <= 0 || a.h <= 0) continue;
            any = true;
            if (SDL_UpdateTexture(texture_, &a,
                                  reinterpret_cast<const uint8_t*>(pixels) + size_t(a.y) * pitch + size_t(a.x) * 2,
                                  pitch) != 0)
                return Present(pixels, pitch, width, height);
        }
        if (any) ShowTexture(layout, width, height);
        return true;
    }

    bool Restore() override {
        if (!window_ || DisplayLost()) return false;
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        texW_ = texH_ = 0;
        frameW_ = frameH_ = 0;
        if (!renderer_ && !onSurface_) return CreateRenderer();
        return true;
    }

    bool ReadFrame(uint16_t* out, int pitch, int width, int height) const override {
        // Only the window's own pixels, drawn 1:1, give the frame back exactly.
        if (DisplayLost() || !onSurface_ || !shownOneToOne_ || !out || width != shown_.source.w ||
            height != shown_.source.h || pitch < width * 2 || !window_)
            return false;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || surface->w != shownW_ || surface->h != shownH_ || surface->format->BytesPerPixel != 4 ||
            surface->format->format != convertedTo_)
            return false;
        const SDL_PixelFormat* f = surface->format;
        const bool to555 = layout_ == PixelLayout::RGB555;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface->pixels) +
                                                              size_t(shown_.target.y + y) * surface->pitch) +
                              shown_.target.x;
            auto* o = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(out) + size_t(y) * pitch);
            for (int x = 0; x < width; ++x) {
                const Uint32 p = row[x];
                const uint32_t r = (p >> f->Rshift) & 0xFF, g = (p >> f->Gshift) & 0xFF, b = (p >> f->Bshift) & 0xFF;
                o[x] = to555 ? static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
                             : static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
            }
        }
        return true;
    }

private:
    // Window events that may leave the window's pixels other than presented
    // (a new size, a move, uncovered parts) and a lost device: the next
    // frame goes whole.  Pointer and focus events change nothing shown.
    static int SDLCALL WatchEvent(void* self, SDL_Event* e) {
        auto* d = static_cast<SdlDisplay*>(self);
        if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET) {
            d->windowChanged_ = true;
        } else if (e->type == SDL_WINDOWEVENT) {
            switch (e->window.event) {
                case SDL_WINDOWEVENT_ENTER:
                case SDL_WINDOWEVENT_LEAVE:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_TAKE_FOCUS:
                case SDL_WINDOWEVENT_HIT_TEST:
                    break;
                default:
                    if (!d->window_ || e->window.windowID == SDL_GetWindowID(d->window_)) d->windowChanged_ = true;
            }
        }
        return 1;
    }
    static bool SameRect(const detail::FrameRect& a, const detail::FrameRect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }
    // The part of `area` inside `r`, as an SDL rectangle (empty when none).
    static SDL_Rect Within(const FrameArea& area, const detail::FrameRect& r) {
        const int x0 = std::max(area.x, r.x), y0 = std::max(area.y, r.y);
        const int x1 = std::min(area.x + area.w, r.x + r.w), y1 = std::min(area.y + area.h, r.y + r.h);
        return SDL_Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    }
    // Draws the texture (the frame's shown part) to the output and shows it.
    void ShowTexture(const detail::FrameLayout& layout, int frameW, int frameH) {
        const SDL_Rect src{0, 0, layout.source.w, layout.source.h};
        const SDL_Rect dst{layout.target.x, layout.target.y, layout.target.w, layout.target.h};
        // Black bars beside a picture that does not cover the output;
        // a picture that does needs no clearing pass first.
        const bool covers = layout.target.x <= 0 && layout.target.y <= 0 &&
                            layout.target.x + layout.target.w >= layout.outputW &&
                            layout.target.y + layout.target.h >= layout.outputH;
        if (!covers) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        SDL_RenderCopy(renderer_, texture_, &src, &dst);
        SDL_RenderPresent(renderer_);
        detail::PublishFrameLayout(window_, layout);
        shown_ = layout;
        frameW_ = frameW;
        frameH_ = frameH;
    }

    // Asked again at every frame: the X server or the desktop may give the
    // window another size than asked, at creation or any time later.
    detail::FrameLayout LayoutFor(int frameW, int frameH) const {
        int outW = 0, outH = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0)
            SDL_GetWindowSize(window_, &outW, &outH);
        return LayoutOn(frameW, frameH, outW, outH);
    }
    detail::FrameLayout LayoutOn(int frameW, int frameH, int outW, int outH) const {
        int winW = 0, winH = 0;
        SDL_GetWindowSize(window_, &winW, &winH);
        // In a window the game's client size is the part of the frame it shows;
        // in full screen the whole frame covers the desktop.
        int clientW = 0, clientH = 0;
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0 || mode_.fullScreen;
        if (!full) {
            Window* main = MainWindow();
            if (!ownsWindow_ && main && main->NativeHandle() == window_) {
                const SIZE c = main->ClientSize();
                clientW = c.cx;
                clientH = c.cy;
            } else {
                clientW = mode_.width;
                clientH = mode_.height;
            }
        }
        return detail::FitFrame(frameW, frameH, clientW, clientH, outW, outH, winW, winH);
    }

    // Covers the desktop even where no window manager acts on the full-screen
    // request.
    void CoverDesktop() {
        SDL_SetWindowPosition(window_, 0, 0);
        SDL_SetWindowSize(window_, desktopW_, desktopH_);
    }
    // An accelerated renderer when there is one.  Without, the frames go
    // straight into the window's own pixels, converted on the way (a software
    // renderer would take one more pass: upload into a texture, then convert
    // from it), and SDL's renderer in software is the last resort.
    // The window's pixels are asked for at the first present, not here: SDL
    // makes (and clears) them at the window's size of the moment and makes
    // them anew whenever that size changes, and the game sets its window's
    // final size after opening the display.  When they cannot be had then,
    // the software renderer takes over as it would have here.
    bool CreateRenderer() {
        DestroyRenderer();
        // In a window the frame is shown 1:1: its pixels go straight into
        // the window's, and a frame that changed in a few places sends only
        // those (a renderer draws and sends its whole texture at every
        // present).  The renderer scales the frame over a larger desktop.
        if (!mode_.fullScreen) {
            // The window's own pixels, not a texture standing in for them
            // (which would be drawn and sent whole).
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            onSurface_ = true;
            surfaceProven_ = false;
            return true;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) {
            onSurface_ = true;
            surfaceProven_ = false;
            return true;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        return true;
    }
    // No window pixels at the first present: SDL's renderer in software.
    bool FallBackToSoftware() {
        DestroyRenderer();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        return true;
    }
    // On a lost display what was made on it is only forgotten: a call to
    // SDL's video would reach the dead connection.
    void DestroyRenderer() {
        if (window_) detail::ForgetFrameLayout(window_);
        const bool live = !DisplayLost();
        if (texture_ && live) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        texW_ = texH_ = 0;
        frameW_ = frameH_ = 0;
        shownSurface_ = nullptr;
        if (renderer_ && live) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        onSurface_ = false;
        shownOneToOne_ = false;
    }

    // The window's pixels take the frame: converted 1:1 by ConvertFrame16To32, or by
    // SDL's blitter when the window is not the frame's size or is in a format
    // that does not write.
    bool PresentOnSurface(const uint16_t* pixels, int pitch, int width, int height) {
        if (!window_ || !pixels || width <= 0 || height <= 0 || pitch < width * 2) return false;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            if (surfaceProven_ || !FallBackToSoftware()) return false;
            return Present(pixels, pitch, width, height);
        }
        surfaceProven_ = true;
        const detail::FrameLayout layout = LayoutOn(width, height, surface->w, surface->h);
        if (!layout.valid()) return false;
        const detail::FrameRect& t = layout.target;
        const bool covers = t.x <= 0 && t.y <= 0 && t.x + t.w >= surface->w && t.y + t.h >= surface->h;
        if (!covers) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        shownSurface_ = nullptr;
        const bool oneToOne = t.w == layout.source.w && t.h == layout.source.h && t.x >= 0 && t.y >= 0 &&
                              t.x + t.w <= surface->w && t.y + t.h <= surface->h;
        shownOneToOne_ = false;
        if (oneToOne && Convertible(surface->format)) {
            if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
            const SDL_PixelFormat* f = surface->format;
            detail::ConvertFrame16To32(
                reinterpret_cast<const uint8_t*>(pixels) + size_t(layout.source.y) * pitch + layout.source.x * 2,
                size_t(pitch), static_cast<uint8_t*>(surface->pixels) + size_t(t.y) * surface->pitch + t.x * 4,
                size_t(surface->pitch), t.w, t.h, layout_ == PixelLayout::RGB555, f->Rmask == 0xFF0000, f->Amask);
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
            shownOneToOne_ = true;
        } else {
            const Uint32 fmt = layout_ == PixelLayout::RGB555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
            SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint16_t*>(pixels), width, height, 16,
                                                                    pitch, fmt);
            if (!frame) return false;
            SDL_Rect src{layout.source.x, layout.source.y, layout.source.w, layout.source.h};
            SDL_Rect dst{t.x, t.y, t.w, t.h};
            const int rc = oneToOne ? SDL_BlitSurface(frame, &src, surface, &dst)
                                    : SDL_BlitScaled(frame, &src, surface, &dst);
            SDL_FreeSurface(frame);
            if (rc != 0) return false;
        }
        frameW_ = frameH_ = 0;
        if (SDL_UpdateWindowSurface(window_) != 0) return false;
        shown_ = layout;
        convertedTo_ = surface->format->format;
        shownSurface_ = surface;
        shownW_ = surface->w;
        shownH_ = surface->h;
        frameW_ = width;
        frameH_ = height;
        detail::PublishFrameLayout(window_, layout);
        return true;
    }
    // Only the changed rectangles (widened to whole cache lines) converted
    // into the window's pixels and updated, while they still hold the last
    // frame drawn 1:1 at the same place; else the whole frame as
    // PresentOnSurface does.
    bool PresentAreaOnSurface(const uint16_t* pixels, int pitch, int width, int height, const FrameArea* changed,
                              int count) {
        SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
        if (!surface || !shownOneToOne_ || surface != shownSurface_ || surface->w != shownW_ ||
            surface->h != shownH_ || surface->format->format != convertedTo_)
            return PresentOnSurface(pixels, pitch, width, height);
        const detail::FrameLayout layout = LayoutOn(width, height, surface->w, surface->h);
        if (!layout.valid() || !SameRect(layout.source, shown_.source) || !SameRect(layout.target, shown_.target))
            return PresentOnSurface(pixels, pitch, width, height);
        std::vector<SDL_Rect>& out = areas_;
        out.clear();
        for (int i = 0; i < count; ++i) {
            const SDL_Rect a = Within(changed[i], layout.source);
            if (a.w > 0 && a.h > 0) out.push_back(a);
        }
        if (out.empty()) return true;  // the window already shows this frame
        const detail::FrameRect& t = layout.target;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        const SDL_PixelFormat* f = surface->format;
        for (SDL_Rect& a : out) {
            // The window shows this frame beside the rectangle already: each
            // row goes in whole cache lines where the frame's part of the
            // window has them.  Stores of part of a line would wait for the
            // line to come back from memory (the last frame's stores went
            // past the caches).
            const int outX = t.x + a.x - layout.source.x;
            const int outY = t.y + a.y - layout.source.y;
            detail::ConvertInWholeLines(
                reinterpret_cast<const uint8_t*>(pixels) + size_t(a.y) * pitch + size_t(a.x) * 2, size_t(pitch),
                static_cast<uint8_t*>(surface->pixels) + size_t(outY) * surface->pitch + size_t(outX) * 4,
                size_t(surface->pitch), a.w, a.h, t.x - outX, t.x + t.w - outX, layout_ == PixelLayout::RGB555,
                f->Rmask == 0xFF0000, f->Amask);
            a = SDL_Rect{outX, outY, a.w, a.h};
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return SDL_UpdateWindowSurfaceRects(window_, out.data(), static_cast<int>(out.size())) == 0;
    }
    // The window formats converted here: 32 bits, green in the middle byte,
    // red and blue in the outer two (X servers and the dummy driver use them).
    static bool Convertible(const SDL_PixelFormat* f) {
        return f->BytesPerPixel == 4 && f->Gmask == 0xFF00 && (f->Amask == 0 || f->Amask == 0xFF000000) &&
               ((f->Rmask == 0xFF0000 && f->Bmask == 0xFF) || (f->Rmask == 0xFF && f->Bmask == 0xFF0000));
    }
    bool Upload(const uint16_t* pixels, int pitch, int width, int height) {
        if (!texture_ || texW_ != width || texH_ != height) {
            if (texture_) SDL_DestroyTexture(texture_);
            const Uint32 fmt = layout_ == PixelLayout::RGB555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
            texture_ = SDL_CreateTexture(renderer_, fmt, SDL_TEXTUREACCESS_STREAMING, width, height);
            if (!texture_) return false;
            texW_ = width;
            texH_ = height;
        }
        return SDL_UpdateTexture(texture_, nullptr, pixels, pitch) == 0;
    }

    // Frames go into the window's pixels (no renderer); whether SDL has given
    // them once (until then a failure falls back to the software renderer);
    // the layout of the last frame so drawn, whether it was drawn 1:1, and the
    // window's size and format then.
    bool onSurface_ = false;
    bool surfaceProven_ = false;
    std::vector<SDL_Rect> areas_;  // the rectangles of a present in part, reused
    Uint32 convertedTo_ = 0;
    detail::FrameLayout shown_;
    bool shownOneToOne_ = false;
    const SDL_Surface* shownSurface_ = nullptr;
    int shownW_ = 0, shownH_ = 0;
    // The size of the last frame presented whole or in part (0: none since
    // the texture or the window's pixels were made or lost), and whether a
    // window event may have changed what the window shows since.
    int frameW_ = 0, frameH_ = 0;
    std::atomic<bool> windowChanged_{false};

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    bool ownsWindow_ = false;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    int desktopW_ = 800, desktopH_ = 600;
    PixelLayout layout_ = PixelLayout::RGB565;
    DisplayMode mode_;
};
}  // namespace

std::unique_ptr<Display> CreateDisplay() {
    if (CurrentBackend() == Backend::Null) return null::CreateNullDisplay();
    return std::make_unique<SdlDisplay>();
}

}  // namespace plat

// The bare SDL program the game's start-up is set against (run by
// bench_Vy3Client_world): it starts video, opens an 800 x 600 window, makes a
// renderer as the game's display does (accelerated, else software), uploads
// one 16-bit frame into a streaming texture and presents it, then writes the
// milliseconds from START-NS (steady clock, nanoseconds) to that present on
// file descriptor FD and quits.
//
//   bench_Vy3Client_bare_present FD START-NS
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int fd = std::atoi(argv[1]);
    const long long start = std::atoll(argv[2]);
    double ms = 0;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* w =
            SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, SDL_WINDOW_SHOWN);
        SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (w && !r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 800, 600) : nullptr;
        if (t) {
            std::vector<Uint16> px(800 * 600, 0x39E7);
            SDL_UpdateTexture(t, nullptr, px.data(), 1600);
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderPresent(r);
            const long long now =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            ms = (now - start) / 1e6;
        }
        SDL_Quit();
    }
    const std::string line = std::to_string(ms) + "\n";
    return write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}

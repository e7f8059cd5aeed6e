// Which backend the platform layer's services use.  The real backend talks to
// SDL2 and POSIX; the null backend keeps everything in memory for tests.  The
// environment variable VY_PLATFORM=null selects the null backend at start-up;
// tests may also switch explicitly.
#pragma once

namespace plat {

enum class Backend { Real, Null };

Backend CurrentBackend();
void SetBackend(Backend b);

}  // namespace plat

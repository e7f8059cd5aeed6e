# SDL2 for the bare program whose first present the game's start-up is set
# against.
pkg_check_modules(BENCH_VY3_SDL2 REQUIRED IMPORTED_TARGET sdl2)
list(APPEND VY_BENCH_EXTRA PkgConfig::BENCH_VY3_SDL2)

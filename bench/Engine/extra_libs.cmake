find_package(JPEG REQUIRED)
set(VY_BENCH_EXTRA ${VY_BENCH_EXTRA} JPEG::JPEG)
find_library(VY_UCL_LIBRARY ucl REQUIRED)
set(VY_BENCH_EXTRA ${VY_BENCH_EXTRA} ${VY_UCL_LIBRARY})
# SDL2 for the comparisons of the canvas and sprite benchmarks with SDL's own
# blitter.
pkg_check_modules(BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
list(APPEND VY_BENCH_EXTRA PkgConfig::BENCH_SDL2)
# libmpg123: the reference beside the engine's MP3 decoder.
find_library(VY_BENCH_MPG123 mpg123 REQUIRED)
list(APPEND VY_BENCH_EXTRA ${VY_BENCH_MPG123})

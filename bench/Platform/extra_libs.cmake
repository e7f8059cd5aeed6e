# SDL2 for the comparison of the frame conversion with SDL's own converter.
pkg_check_modules(BENCH_PLATFORM_SDL2 REQUIRED IMPORTED_TARGET sdl2)
list(APPEND VY_BENCH_EXTRA PkgConfig::BENCH_PLATFORM_SDL2)
# libdbus for the notification icon's stream: its bus, watcher and sender.
pkg_check_modules(BENCH_PLATFORM_DBUS REQUIRED IMPORTED_TARGET dbus-1)
list(APPEND VY_BENCH_EXTRA PkgConfig::BENCH_PLATFORM_DBUS)

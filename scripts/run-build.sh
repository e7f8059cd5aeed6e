# Shared by scripts/run and the screenshot scripts (sourced, not run): the one
# configuration of the build folder the game is played from.  It is built as
# the Release build is (-O3, asserts off), keeping line tables (-g1) for
# profilers and crash reports, with all the cores by default.
#   VY_JOBS  parallel build jobs (default: the cores this command may use)

# The parallel jobs of a build.
vy_run_jobs() {
  echo "${VY_JOBS:-$(nproc)}"
}

# Configures build folder $1 for playing.
vy_configure_run_build() {
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$(dirname "${BASH_SOURCE[0]}")/.." -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_C_FLAGS_RELEASE=-O3 -DNDEBUG -g1" "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -g1" \
    -DVY_SANITIZE=OFF -DVY_TESTS=OFF -DVY_BENCH=OFF "${launcher[@]}" >/dev/null
}

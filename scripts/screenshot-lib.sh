# Shared by the screenshot scripts (sourced, not run): builds the game, starts
# an X server of its own, the test server and the game in a real window, plays
# it with real X input (xdotool), as a player would, and saves the game's
# window as PNG files.  A helper for looking at the screens by eye; CI does
# not run it.
#   VY_BUILD   a configured build folder to use instead of build/run
#   VY_JOBS    parallel build jobs (default: all the cores it may use)
#   VY_SHOT_WRAP  a command the game runs under, e.g. "gdb -batch -ex run -ex bt --args"
#              (the game's output, with the wrapper's, is shown when it ends early)

shot_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$shot_root/scripts/run-build.sh"

# shot_setup [--no-install]: installs what is missing (unless told not to:
# then it names what playing needs and is missing, Xvfb and xdotool, and
# stops), builds, and starts an X server of its own.
shot_setup() {
  local install=yes
  if [ "${1:-}" = --no-install ]; then install=no; fi
  if [ "$install" = yes ]; then "$shot_root/scripts/setup"; fi
  local missing=()
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v xdotool >/dev/null || missing+=(xdotool)
  if [ "$install" = no ]; then
    # Pictures (shot_save) are left out without their tools.
    if [ ${#missing[@]} -gt 0 ]; then
      echo "screenshot: missing ${missing[*]} (install with apt-get install ${missing[*]})" >&2
      exit 1
    fi
  fi
  command -v xwd >/dev/null || missing+=(x11-apps)
  command -v convert >/dev/null || missing+=(imagemagick)
  if [ "$install" = yes ] && [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    if [ "$(id -u)" != 0 ]; then sudo=sudo; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  shot_build=${VY_BUILD:-$shot_root/build/run}
  if [ -z "${VY_BUILD:-}" ]; then
    vy_configure_run_build "$shot_build"
  fi
  cmake --build "$shot_build" -j "$(vy_run_jobs)" --target Vy3Client Zezaded Pictura2 vy3-testserver sample-game \
    >/dev/null
  shot_work=$(mktemp -d)
  shot_pids=()
  trap shot_cleanup EXIT INT TERM
  # An X server of our own on a display number it finds free itself when it
  # starts (it writes the number it took once it listens), never one another
  # server holds.
  local pid number=
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$shot_work/display" >"$shot_work/xvfb.log" 2>&1 &
  pid=$!
  shot_pids+=("$pid")
  for _ in $(seq 100); do
    number=$(head -n 1 "$shot_work/display" 2>/dev/null || true)
    [ -n "$number" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "screenshot: no X server could be started; its log:" >&2
    cat "$shot_work/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$number"
}

# Stops what was started, politely first, then for good.
shot_stop() {
  local p alive
  for p in "$@"; do kill "$p" 2>/dev/null || true; done
  for _ in $(seq 50); do
    alive=0
    for p in "$@"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for p in "$@"; do kill -KILL "$p" 2>/dev/null || true; done
  for p in "$@"; do wait "$p" 2>/dev/null || true; done
}

shot_cleanup() {
  shot_stop "${shot_run_pids[@]}" "${shot_pids[@]}"
  rm -rf "$shot_work"
}

# shot_start NAME REACHABLE [SCENARIO]: a fresh game folder, the test server
# with the scenario (default default.txt; unless the gateway is to be
# unreachable: REACHABLE=no) and the game.  Returns once the game's window is
# on the screen; sets shot_dir and shot_win.
shot_start() {
  local name=$1 reachable=$2 scenario=${3:-default.txt}
  shot_dir=$shot_work/$name
  shot_run_pids=()
  mkdir -p "$shot_dir"
  cp -r "$shot_build/sample-game" "$shot_dir/game"
  mkdir -m 700 "$shot_dir/game/user"
  cp "$shot_root/sample/first-run/uicommon.ini" "$shot_dir/game/user/"
  if [ "$reachable" = yes ]; then
    "$shot_build/bin/vy3-testserver" --scenario "$shot_build/bin/scenarios/$scenario" --gateway-port 0 \
      --game-port 0 --ports-file "$shot_dir/ports" --idle 300 --max-seconds 600 --log "$shot_dir/server.log" \
      >/dev/null 2>&1 &
    shot_run_pids+=($!)
    for _ in $(seq 100); do [ -s "$shot_dir/ports" ] && break; sleep 0.1; done
    [ -s "$shot_dir/ports" ] || { echo "screenshot: the test server did not start" >&2; exit 1; }
    local gateway
    gateway=$(sed -n 's/^gateway=\([0-9]*\).*/\1/p' "$shot_dir/ports")
    sed -i "s/^Port=.*/Port=$gateway/" "$shot_dir/game/config.ini"
  else
    # A port nobody listens on.
    sed -i "s/^Port=.*/Port=1/" "$shot_dir/game/config.ini"
    : >"$shot_dir/server.log"
  fi
  local wrap=()
  if [ -n "${VY_SHOT_WRAP:-}" ]; then read -r -a wrap <<<"$VY_SHOT_WRAP"; fi
  SDL_AUDIODRIVER=dummy "${wrap[@]}" "$shot_build/bin/Vy3Client" --game-folder="$shot_dir/game" \
    >"$shot_dir/client.log" 2>&1 &
  shot_client=$!
  shot_run_pids+=("$shot_client")
  shot_win=
  # The game's window: the one that stays (SDL may open and close others
  # while it starts).
  for _ in $(seq 300); do
    local found
    found=$(xdotool search --onlyvisible --name . 2>/dev/null | head -n 1 || true)
    if [ -n "$found" ] && sleep 0.3 && xdotool getwindowgeometry "$found" >/dev/null 2>&1; then
      shot_win=$found
      break
    fi
    shot_alive
    sleep 0.1
  done
  if [ -z "$shot_win" ]; then
    echo "screenshot: the game's window did not open; see its log:" >&2
    tail -n 20 "$shot_dir/client.log" >&2
    exit 1
  fi
  # The pointer rests in the window: with no window manager the keyboard
  # follows it.
  xdotool mousemove --window "$shot_win" 790 590 || shot_alive
  # The window opens on the loading screen; the login screens follow.
  sleep "${VY_SHOT_LOAD_SECONDS:-6}"
}

# Ends the case: the game is asked to close first (as the desktop would at
# log-out); a game that crashes on the way out is reported.
shot_stop_run() {
  local status=0
  kill "$shot_client" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$shot_client" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$shot_client" 2>/dev/null && kill -KILL "$shot_client" 2>/dev/null
  wait "$shot_client" 2>/dev/null || status=$?
  if [ "$status" -gt 128 ] && [ "$status" != 137 ] && [ "$status" != 143 ]; then
    echo "screenshot: the game ended with signal $((status - 128)) when asked to close; its output:" >&2
    tail -n 40 "$shot_dir/client.log" >&2
  fi
  shot_stop "${shot_run_pids[@]}"
  shot_run_pids=()
}

# Waits until the test server's log has a line matching the pattern.
shot_wait_server() {
  local pattern=$1 limit=${2:-30}
  for _ in $(seq $((limit * 10))); do
    grep -q -- "$pattern" "$shot_dir/server.log" 2>/dev/null && return 0
    kill -0 "$shot_client" 2>/dev/null || break
    sleep 0.1
  done
  echo "screenshot: the test server never logged \"$pattern\"; its log:" >&2
  tail -n 20 "$shot_dir/server.log" >&2
  exit 1
}

# Stops the script when the game has ended, with the end of its output.
shot_alive() {
  kill -0 "$shot_client" 2>/dev/null && return 0
  echo "screenshot: the game ended early ($shot_dir); the end of its output:" >&2
  tail -n 40 "$shot_dir/client.log" >&2
  exit 1
}
shot_click() {  # X Y in the game's client area
  shot_alive
  xdotool mousemove --window "$shot_win" "$1" "$2" click 1 || shot_alive
  sleep 0.3
}
shot_key() {
  shot_alive
  xdotool key "$@"
  sleep 0.3
}
shot_type() {
  shot_alive
  xdotool type --delay 40 "$1"
  sleep 0.3
}
# shot_click_with KEY BUTTON X Y: a click with a key held down (ctrl, shift).
shot_click_with() {
  shot_alive
  xdotool keydown "$1" mousemove --window "$shot_win" "$3" "$4" click "$2" keyup "$1" || shot_alive
  sleep 0.3
}

# shot_save FILE [SECONDS]: the game's window, after waiting SECONDS.
shot_save() {
  sleep "${2:-1.5}"
  shot_alive
  mkdir -p "$shot_out"
  xwd -silent -id "$shot_win" | convert xwd:- "$shot_out/$1"
  echo "screenshot: saved $shot_out/$1"
}

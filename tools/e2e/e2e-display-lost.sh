#!/usr/bin/env bash
# End-to-end test of a lost display:
#   e2e-display-lost.sh BIN-DIR SAMPLE-GAME-DIR [WORK-DIR]
# The game's application, run by vy3-e2e-driver in a real window on an X
# server of the test's own (Xvfb, SDL's X11 driver), logs in to the test
# server (scenario world.txt) and enters the world; then the X server ends,
# killed as a crash ends it or asked to end as at a desktop log-out.  Every
# time the program must end within a few seconds with status 1 and one line
# that names the display, having saved the player's settings (whole files)
# and left the world as a termination signal makes it do.  Several rounds
# (VY_DISPLAY_LOST_ROUNDS, default 3), the X server ended at another moment
# of the world's painting each time.  Then one more round in which another
# program destroys the game's window (xdotool windowclose): the program
# ends the same way, its line naming the window.  Skipped (status 77) where
# Xvfb is not installed.
set -uo pipefail

bin=${1:?bin folder}
sample=${2:?sample game folder}
work=${3:-${VY_TEST_WORK:-${TMPDIR:-/tmp}}}
if ! command -v Xvfb >/dev/null; then
  echo "e2e: skipped: Xvfb is not installed (scripts/setup installs it)"
  exit 77
fi
source "$(dirname "$0")/e2e-lib.sh"
# The real platform backend on the X server below.
unset VY_PLATFORM
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

xvfb_pid=
xvfb_number=
client_pid=
# The X server ended: what a killed one leaves behind (its lock and socket)
# goes too.
xvfb_gone() {
  wait "$xvfb_pid" 2>/dev/null
  if [ "$({ tr -dc 0-9 <"/tmp/.X$xvfb_number-lock"; } 2>/dev/null)" = "$xvfb_pid" ]; then
    rm -f "/tmp/.X$xvfb_number-lock" "/tmp/.X11-unix/X$xvfb_number"
  fi
  xvfb_pid=
}
stop_round() {
  if [ -n "$client_pid" ]; then
    kill -KILL "$client_pid" 2>/dev/null
    wait "$client_pid" 2>/dev/null
    client_pid=
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -KILL "$xvfb_pid" 2>/dev/null
    xvfb_gone
  fi
  [ -z "$server_pid" ] || e2e_server_stop
}
trap 'stop_round; cleanup' EXIT

# How long the program may take to end once its display went, in ms.
limit_ms=5000

# round N SIGNAL SETTLE: one play; the X server gets SIGNAL SETTLE seconds
# after the program entered the world (SIGNAL windowclose: another program
# destroys the game's window instead, and the X server stays).
round() {
  local n=$1 signal=$2 settle=$3
  rm -rf "$run/game" "$run/ports"
  # An X server of its own, on the first free display number of a range
  # that people's own displays leave alone.
  local display= d
  for d in $(seq 300 340); do
    [ -e "/tmp/.X$d-lock" ] || [ -e "/tmp/.X11-unix/X$d" ] && continue
    Xvfb ":$d" -nolisten tcp -screen 0 1280x800x24 >"$run/xvfb.log" 2>&1 &
    xvfb_pid=$!
    xvfb_number=$d
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$d" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$d" ]; then
      display=":$d"
      break
    fi
    xvfb_gone
  done
  [ -n "$display" ] || fail "round $n: no X server could be started ($(tail -n 3 "$run/xvfb.log"))"

  cp -r "$sample" "$run/game"
  mkdir -m 700 "$run/game/user"
  cp "$here/../../sample/first-run/uicommon.ini" "$run/game/user/"
  "$bin/vy3-testserver" --scenario "$bin/scenarios/world.txt" --gateway-port 0 --game-port 0 \
    --ports-file "$run/ports" --idle 60 --max-seconds 300 >"$run/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$run/ports" ] && break; sleep 0.1; done
  [ -s "$run/ports" ] || fail "round $n: the test server did not start"
  sed -i "s/^Port=.*/Port=$(sed -n 's/^gateway=\([0-9]*\).*/\1/p' "$run/ports")/" "$run/game/config.ini"

  DISPLAY=$display "$bin/vy3-e2e-driver" "$bin/e2e/display-lost-script.txt" --game-folder="$run/game" \
    >"$run/client.out" 2>"$run/client.err" &
  client_pid=$!
  for _ in $(seq 900); do
    seen "e2e-driver: in the world as" >/dev/null && break
    kill -0 "$client_pid" 2>/dev/null || fail "round $n: the program ended before it entered the world"
    sleep 0.1
  done
  seen "e2e-driver: in the world as" >/dev/null || fail "round $n: the program did not enter the world"
  sleep "$settle"

  if [ "$signal" = windowclose ]; then
    local window
    window=$(DISPLAY=$display xdotool search --pid "$client_pid" 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "round $n: the game's window was not found"
    DISPLAY=$display xdotool windowclose "$window" || fail "round $n: xdotool could not destroy the window"
  else
    kill -"$signal" "$xvfb_pid"
  fi
  local began=$(date +%s%N) alive=1
  for _ in $(seq 300); do
    kill -0 "$client_pid" 2>/dev/null || { alive=0; break; }
    sleep 0.05
  done
  local took=$((($(date +%s%N) - began) / 1000000))
  [ "$alive" = 0 ] || fail "round $n: the program still runs ${took} ms after its X server ended (SIG$signal)"
  wait "$client_pid"
  local status=$?
  client_pid=
  if [ "$signal" = windowclose ]; then
    kill -KILL "$xvfb_pid" 2>/dev/null
  fi
  xvfb_gone
  [ "$took" -le "$limit_ms" ] || fail "round $n: the program took ${took} ms to end after its X server ended"
  [ "$status" -eq 1 ] || fail "round $n: the program ended with status $status after its display went, not 1"

  local lines said="display $display ended"
  [ "$signal" = windowclose ] && said="window on the display $display was destroyed by another program"
  lines=$(grep -a "Display lost" "$run/client.err")
  [ "$(printf '%s\n' "$lines" | grep -c .)" -eq 1 ] && printf '%s' "$lines" | grep -q "$said" ||
    fail "round $n: not one line that says the $said: ${lines:-none}"
  ! grep -aq "X connection to\|X Error of failed request" "$run/client.err" || fail "round $n: Xlib's own end ran"
  ! grep -aq "saving did not finish" "$run/client.err" || fail "round $n: saving did not finish in time"

  # The player's settings were saved, whole: each line of each settings
  # file is empty, a section or a key and its value, and the player's
  # interface settings hold their scheme.
  local saved=("$run"/game/user/*/uiconfig.ini)
  [ -f "${saved[0]}" ] || fail "round $n: the player's uiconfig.ini was not saved"
  local bad
  bad=$(find "$run/game/user" -name '*.ini' -exec awk '{ sub(/\r$/, "") }
    NF && !/^\[[^]]+\]$/ && !/^[^=[;]+=/ && !/^;/ { print FILENAME ": " $0; exit }' {} + | head -n 1)
  [ -z "$bad" ] || fail "round $n: a settings file is not whole: $bad"
  grep -q '^Scheme=' "${saved[0]}" || fail "round $n: the saved uiconfig.ini lacks its scheme"
  [ -z "$(find "$run/game/user" -name '*.tmp')" ] || fail "round $n: a temporary file was left in user/"

  # The link to the game server was closed.
  e2e_server_stop
  grep -aq "game: connection closed" "$run/server.log" || fail "round $n: the link to the game server was not closed"
  local what="the X server ended (SIG$signal, "
  [ "$signal" = windowclose ] && what="another program destroyed the window ("
  ok "round $n: $what${settle} s in the world): the program ended in ${took} ms with status 1 and one line, the settings saved whole, the link closed"
}

rounds=${VY_DISPLAY_LOST_ROUNDS:-3}
settles=(0 0.4 1.5)
signals=(KILL TERM)
for ((i = 0; i < rounds; ++i)); do
  round $((i + 1)) "${signals[i % 2]}" "${settles[i % 3]}"
done
if command -v xdotool >/dev/null; then
  round $((rounds + 1)) windowclose 0.4
else
  echo "e2e: the round of a window destroyed by another program skipped: xdotool is not installed"
fi

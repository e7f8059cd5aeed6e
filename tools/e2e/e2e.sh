#!/usr/bin/env bash
# End-to-end run of the game program against the test server:
#   e2e.sh BIN-DIR SAMPLE-GAME-DIR [WORK-DIR]
# 1. The program started on a missing game folder ends with a status other
#    than 0 and one message that names the missing file.
# 2. On a copy of the sample folder, headless (VY_PLATFORM=null), it logs in,
#    selects the character, enters the world, sees a character walk, moves the
#    player with a click, and quits with status 0.
# When a step does not happen, the script fails and prints the server's and
# the program's logs.  Every wait is bounded.
set -uo pipefail

bin=${1:?bin folder}
sample=${2:?sample game folder}
work=${3:-${VY_TEST_WORK:-${TMPDIR:-/tmp}}}
here=$(cd "$(dirname "$0")" && pwd)
run=$(mktemp -d "$work/e2e.XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill "$server_pid"; wait "$server_pid" 2>/dev/null; fi
  rm -rf "$run"
}
trap cleanup EXIT

export VY_PLATFORM=null SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
client_timeout=${VY_E2E_CLIENT_SECONDS:-120}
quit_frames=${VY_E2E_QUIT_FRAMES:-2400}

fail() {
  echo "e2e: FAILED: $*"
  for f in "$run"/server.log "$run"/client.out "$run"/client.err; do
    [ -f "$f" ] || continue
    echo "----- $(basename "$f") (last 80 lines) -----"
    tail -n 80 "$f"
  done
  exit 1
}

# 1. A missing game folder.
mkdir -p "$run/empty"
timeout 30 "$bin/Vy3Client" --game-folder="$run/empty" --quit-after-frames=10 >"$run/missing.out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "the program accepted a game folder without config.ini"
[ "$status" -ne 124 ] || fail "the program did not end on a missing game folder"
grep -qi "config.ini" "$run/missing.out" || { cat "$run/missing.out"; fail "no message names the missing config.ini"; }
echo "e2e: a missing game folder is refused (status $status)"

# 2. The whole road.
cp -r "$sample" "$run/game"
"$bin/vy3-testserver" --scenario "$bin/scenarios/e2e.txt" --gateway-port 0 --game-port 0 \
  --ports-file "$run/ports" --idle 60 --max-seconds $((client_timeout + 60)) --exit-after-steps \
  >"$run/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -s "$run/ports" ] && break; sleep 0.1; done
[ -s "$run/ports" ] || fail "the test server did not start"
gateway=$(sed -n 's/^gateway=\([0-9]*\).*/\1/p' "$run/ports")
sed -i "s/^Port=.*/Port=$gateway/" "$run/game/config.ini"

VY_INPUT_SCRIPT="$here/input-script.txt" timeout "$client_timeout" "$bin/Vy3Client" \
  --game-folder="$run/game" --quit-after-frames="$quit_frames" >"$run/client.out" 2>"$run/client.err"
status=$?
[ "$status" -ne 124 ] || fail "the program did not quit within ${client_timeout}s"

step() { grep -q -- "$1" "$run/server.log" || fail "$2"; echo "e2e: ok: $2"; }
step "gateway: client connected" "the program connects to the gateway"
step "gateway: login accepted" "the login is accepted"
step "handed out for" "a character is selected"
step "game: world entered" "the world is entered"
step "C2S_SYNC_END" "the program finishes the world sync"
step "game: npc 2001 walks to" "a character walks in the world"
grep -Eq "game: player (walks|runs) to" "$run/server.log" || fail "a click does not move the player"
echo "e2e: ok: a click moves the player"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "e2e: ok: the program quits with status 0"
wait "$server_pid"
server_status=$?
server_pid=
[ "$server_status" -eq 0 ] || fail "the test server reports a failed scenario step (status $server_status)"
echo "e2e: passed"

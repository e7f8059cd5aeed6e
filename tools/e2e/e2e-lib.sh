# What the end-to-end scripts share (sourced by e2e.sh and e2e-world.sh):
# the run folder, the test server on free ports, the driven program, and the
# checks of the server's log and of what the driver told.  Every wait is
# bounded; a failed check prints the server's and the program's logs.
# The caller sets bin, sample and work first.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run=$(mktemp -d "$work/e2e.XXXXXX")
server_pid=
beside_pid= beside_run=
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill "$server_pid"; wait "$server_pid" 2>/dev/null; fi
  if [ -n "$beside_pid" ]; then kill "$beside_pid" 2>/dev/null; wait "$beside_pid" 2>/dev/null; fi
  rm -rf "$run" ${beside_run:+"$beside_run"}
}
trap cleanup EXIT

export VY_PLATFORM=null SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
client_timeout=${VY_E2E_CLIENT_SECONDS:-60}

fail() {
  echo "e2e: FAILED: $*"
  for f in "$run"/server.log "$run"/client.out "$run"/client.err; do
    [ -f "$f" ] || continue
    echo "----- $(basename "$f") (last 80 lines) -----"
    tail -n 80 "$f"
  done
  exit 1
}
ok() { echo "e2e: ok: $*"; }

# e2e_play SCENARIO INPUT-SCRIPT [SERVER-OPTION...]: the test server on free
# ports with the scenario (a file of $bin/scenarios, or a path with a '/')
# (and the options, by default --exit-after-steps),
# then the driver playing the script into the program on a copy of the
# sample folder; `status` is the driver's exit status.
e2e_play() {
  local scenario=$1 script=$2
  shift 2
  case "$scenario" in */*) ;; *) scenario=$bin/scenarios/$scenario ;; esac
  [ $# -gt 0 ] || set -- --exit-after-steps
  cp -r "$sample" "$run/game"
  mkdir -m 700 "$run/game/user"
  cp "$here/../../sample/first-run/uicommon.ini" "$run/game/user/"
  "$bin/vy3-testserver" --scenario "$scenario" --gateway-port 0 --game-port 0 \
    --ports-file "$run/ports" --idle 60 --max-seconds $((client_timeout + 60)) "$@" \
    >"$run/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$run/ports" ] && break; sleep 0.1; done
  [ -s "$run/ports" ] || fail "the test server did not start"
  local gateway
  gateway=$(sed -n 's/^gateway=\([0-9]*\).*/\1/p' "$run/ports")
  sed -i "s/^Port=.*/Port=$gateway/" "$run/game/config.ini"
  [ -x "$bin/vy3-e2e-driver" ] || fail "vy3-e2e-driver is not built (ninja vy3-e2e-driver)"
  # Waited for in the background, so that a play beside another is ended
  # at once when that one fails.
  timeout -k 10 "$client_timeout" "$bin/vy3-e2e-driver" "$script" \
    --game-folder="$run/game" >"$run/client.out" 2>"$run/client.err" &
  client_pid=$!
  wait "$client_pid"
  status=$?
  client_pid=
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "the program did not quit within ${client_timeout}s"
}

# e2e_beside RUN-FOLDER SECONDS SCENARIO INPUT-SCRIPT [SERVER-OPTION...]: a
# second play (e2e_play with that limit) in the background, in a run folder
# of its own, while this one goes on; e2e_beside_end waits for it.
e2e_beside() {
  beside_run=$1
  local seconds=$2
  shift 2
  (
    run=$beside_run server_pid= client_pid=
    # Its program and server go with it, however it ends (a kill included).
    trap 'e2e_server_stop' EXIT
    trap '[ -z "$client_pid" ] || kill "$client_pid" 2>/dev/null; exit 1' TERM
    client_timeout=$seconds
    e2e_play "$@"
    e2e_server_stop
    echo "$status" >"$run/status"
  ) >"$beside_run/play.log" 2>&1 &
  beside_pid=$!
}

# After the checks of this play, the play beside it becomes the run (this
# one's folder is removed) once it ended; `status` is its driver's status
# (empty when it failed before, as its play.log tells).
e2e_beside_end() {
  wait "$beside_pid"
  beside_pid=
  rm -rf "$run"
  run=$beside_run beside_run=
  status=$(cat "$run/status" 2>/dev/null)
  [ -n "$status" ] || fail "the play beside failed: $(grep -a -m 1 "^e2e: FAILED" "$run/play.log" || tail -n 3 "$run/play.log")"
}

# The test server's end: it reports a failed scenario step by its status.
e2e_server_end() {
  wait "$server_pid"
  local server_status=$?
  server_pid=
  [ "$server_status" -eq 0 ] || fail "the test server reports a failed scenario step (status $server_status)"
}

# The test server of a world that lives on: stopped once the program quit.
e2e_server_stop() {
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=
}

# step PATTERN WHAT: the server's log holds the pattern.
step() { grep -q -- "$1" "$run/server.log" || fail "$2"; ok "$2"; }
# What the program showed, as the driver told it (client.out).
seen() { grep -a -- "$1" "$run/client.out"; }
# The first line holding $2 after the first line holding $1.
after() { awk -v a="$1" -v b="$2" 'index($0, a) { f = 1 } f && index($0, b) { print; exit }' "$run/client.out"; }
# shown A B WHAT: the program showed B after A, else the test fails with WHAT.
shown() { after "$1" "$2" | grep -q . || fail "$3"; }

# Every request the program sent fits its layout, as the test server's own
# decoders read it (a malformed one or one of an id no client sends fails).
requests_fit() {
  local bad
  bad=$(grep -a "game: client \(.* malformed \|unknown message\|empty message\)" "$run/server.log" | head -n 3)
  [ -z "$bad" ] || fail "the program sent requests that do not fit their layout: $bad"
  ok "every request the program sent fits its layout"
}
# The decoded fields of the first request named $1 (as the server logged it)
# after the first line of the server's log holding $2 (default: from the start).
request() { awk -v a="${2:-}" -v b="game: client $1 (" 'BEGIN { f = a == "" } index($0, a) { f = 1 } f && index($0, b) { print; exit }' \
  "$run/server.log" | sed 's/.*game: client [A-Z0-9_]* ([0-9]* bytes)//'; }

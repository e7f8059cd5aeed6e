#!/usr/bin/env bash
# End-to-end run of the game program against the test server:
#   e2e.sh BIN-DIR SAMPLE-GAME-DIR [WORK-DIR]
# 1. The program started on an empty or a broken game folder ends with a
#    status other than 0 and a message that names the missing file.
# 2. On a copy of the sample folder, headless (VY_PLATFORM=null), the game's
#    application (run by vy3-e2e-driver, which plays e2e/input-script.txt into
#    its window and tells what the program shows) logs in, makes a new
#    character through the creation window by mouse and enters the world
#    with it; the character the server sends stands in the client's world
#    where it was sent and moves when it walks; Ctrl and the right button on
#    another player open the player menu; a click moves the player's own
#    character; the player's settings tables load; the program answers the
#    server's ping; the program quits with status 0.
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

# 1. A missing game folder.
mkdir -p "$run/empty"
timeout -k 10 30 "$bin/Vy3Client" --game-folder="$run/empty" --quit-after-frames=10 >"$run/missing.out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "the program accepted a game folder without config.ini"
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "the program did not end on a missing game folder"
grep -qi "config.ini" "$run/missing.out" || { cat "$run/missing.out"; fail "no message names the missing config.ini"; }
echo "e2e: ok: a game folder without config.ini is refused (status $status)"

# ... and one that lacks a later required file.
cp -r "$sample" "$run/broken"
rm -f "$run/broken/settings/chatsent.flt"
timeout -k 10 60 "$bin/Vy3Client" --game-folder="$run/broken" --quit-after-frames=10 >"$run/broken.out" 2>&1
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "the program did not refuse a game folder without chatsent.flt (status $status)"
grep -qi "chatsent.flt" "$run/broken.out" || { cat "$run/broken.out"; fail "no message names the missing chatsent.flt"; }
echo "e2e: ok: a game folder without settings\\chatsent.flt is refused (status $status)"
rm -rf "$run/broken"

# 2. The whole road.
cp -r "$sample" "$run/game"
mkdir -m 700 "$run/game/user"
cp "$here/../../sample/first-run/uicommon.ini" "$run/game/user/"
"$bin/vy3-testserver" --scenario "$bin/scenarios/e2e.txt" --gateway-port 0 --game-port 0 \
  --ports-file "$run/ports" --idle 60 --max-seconds $((client_timeout + 60)) --exit-after-steps \
  >"$run/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -s "$run/ports" ] && break; sleep 0.1; done
[ -s "$run/ports" ] || fail "the test server did not start"
gateway=$(sed -n 's/^gateway=\([0-9]*\).*/\1/p' "$run/ports")
sed -i "s/^Port=.*/Port=$gateway/" "$run/game/config.ini"

[ -x "$bin/vy3-e2e-driver" ] || fail "vy3-e2e-driver is not built (ninja vy3-e2e-driver)"
timeout -k 10 "$client_timeout" "$bin/vy3-e2e-driver" "$here/input-script.txt" \
  --game-folder="$run/game" >"$run/client.out" 2>"$run/client.err"
status=$?
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "the program did not quit within ${client_timeout}s"

step() { grep -q -- "$1" "$run/server.log" || fail "$2"; echo "e2e: ok: $2"; }
step "gateway: client connected" "the program connects to the gateway"
step "gateway: login accepted" "the login is accepted"
# The creation window's clicks chose the second series and the female character.
grep -Eq 'gateway: create role "Ng[^"]*" gender=1 series=2 ' "$run/server.log" ||
  fail "the creation window does not ask for the female character of the second series as clicked"
echo "e2e: ok: the creation window asks for the character chosen by mouse"
step "handed out for" "a character is selected"
step "game: world entered" "the world is entered"
step "C2S_SYNC_END" "the program finishes the world sync"
step "game: ping [0-9]* answered" "the program answers the server's ping"

# What the program showed, as the driver told it (client.out).
seen() { grep -a -- "$1" "$run/client.out"; }
# The first line matching $2 after the first line matching $1.
after() { awk -v a="$1" -v b="$2" 'index($0, a) { f = 1 } f && index($0, b) { print; exit }' "$run/client.out"; }
# The world start reads the player's settings tables of the sample folder.
if grep -aE "PlayerSetting Loading Failed|PKParam setting file loading failed|title.txt setting file loading failed" \
  "$run/client.out"; then
  fail "the player's settings tables of the sample folder do not load"
fi
echo "e2e: ok: the player's settings tables load"
seen "e2e-driver: in the world as NgườiMới" >/dev/null ||
  fail "the new character (NgườiMới) is not the one in the world"
echo "e2e: ok: the character made by mouse enters the world"
first=$(seen "e2e-driver: npc 2001 " | head -n 1)
[ "$first" = "e2e-driver: npc 2001 at 1700,3200" ] ||
  fail "the character the server sent is not in the client's world at 1700,3200 (first seen: ${first:-never})"
echo "e2e: ok: the character the server sent stands where it was sent"
seen "e2e-driver: npc 2001 at" | awk -F'[ ,]' '$5 > 1750 { found = 1 } END { exit !found }' ||
  fail "the character does not move in the client's world when it walks"
echo "e2e: ok: the character walks in the client's world"
menu=$(after "played rclick" "e2e-driver: popup menu")
case "$menu" in
  "e2e-driver: popup menu 1: "*) echo "e2e: ok: Ctrl and the right button on another player open the player menu" ;;
  *) fail "Ctrl and the right button on the standing player open no player menu (${menu:-no menu})" ;;
esac
moved=$(after "played click 560 380" "e2e-driver: player at")
[ -n "$moved" ] && [ "$moved" != "e2e-driver: player at 1600,3200" ] ||
  fail "the player's character does not move after the click"
grep -Eq "game: player (walks|runs) to" "$run/server.log" || fail "a click does not send the player walking"
echo "e2e: ok: a click moves the player's character"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "e2e: ok: the program quits with status 0"
wait "$server_pid"
server_status=$?
server_pid=
[ "$server_status" -eq 0 ] || fail "the test server reports a failed scenario step (status $server_status)"
echo "e2e: passed"

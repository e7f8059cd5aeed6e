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
source "$(dirname "$0")/e2e-lib.sh"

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
e2e_play e2e.txt "$here/input-script.txt"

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
requests_fit

# The world start reads the player's settings tables of the sample folder.
if grep -aE "PlayerSetting Loading Failed|PKParam setting file loading failed|title.txt setting file loading failed" \
  "$run/client.out"; then
  fail "the player's settings tables of the sample folder do not load"
fi
echo "e2e: ok: the player's settings tables load"
seen "e2e-driver: in the world as NgườiMới" >/dev/null ||
  fail "the new character (NgườiMới) is not the one in the world"
echo "e2e: ok: the character made by mouse enters the world"
first=$(seen "e2e-driver: npc 2001 \(at\|off\) " | head -n 1)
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
e2e_server_end
echo "e2e: passed"

#!/usr/bin/env bash
# End-to-end play of the living world (scenario world.txt):
#   e2e-world.sh BIN-DIR SAMPLE-GAME-DIR [WORK-DIR]
# The game's application, headless, run by vy3-e2e-driver, which plays
# e2e/world-script.txt into its window through the game's own windows and
# input, logs in with the offered character and plays: the task notebook,
# the old man's task taken, the merchant's shop (his question, buy, sell,
# part of a stack sold), a trade with another player cancelled, then one
# with money offered, a skill chosen for the right hand and cast at a wolf
# until it dies, a chat line answered by that player while the wolf is
# away, the wolf come back
# left alone, the old man's reward and the notebook's task done, the village
# crossed from edge to edge (what lies on the ground leaves with its region
# and comes back), a walk from the mini-map, its sword and money picked up,
# the sword worn, the gate to the second map, where a fox's claws seal the
# player's items: a potion right-clicked meanwhile is not used, and once the
# seal has worn off it is (it leaves the bag and the life shown comes back);
# a walk from that map's mini-map.  A second, short play on a copy of the
# world where the player's life is low lets the wolf kill him three times,
# and he comes back by each of the revive box's buttons in turn.
# Each check reads what the program showed (the driver's lines, the picture
# among them) and what it sent (the test server's log, which decodes every
# request field by field); a step that did not happen, a request that does
# not fit its layout or a field that is not the one asked for fails the test
# with both logs.  The quit question is asked in the world, left open for
# longer than the client keeps characters without news, and answered no:
# the world went on behind it.  At the end the world is left through the
# escape menu and the exit window, and the quit question is answered yes at
# the login screens.
set -uo pipefail

bin=${1:?bin folder}
sample=${2:?sample game folder}
work=${3:-${VY_TEST_WORK:-${TMPDIR:-/tmp}}}
# The play takes about two minutes (the wolf's return and the fox's seal
# are waited out, the village is crossed from edge to edge): its limit.
VY_E2E_CLIENT_SECONDS=${VY_E2E_CLIENT_SECONDS:-210}
source "$(dirname "$0")/e2e-lib.sh"
# Every frame the program paints only where it changed is painted whole as
# well: the pictures must be the same.
export VY_PAINT_CHECK=1

# Death and the way back, on a copy of the world where the player's life is
# low and the wolf hard to kill (e2e/revive-script.txt), is played beside
# the world play, on a server, a run folder and a copy of the sample folder
# of its own; its checks follow the world play's.
start=$(sed -n 's/^world .* x=\([0-9]*\) y=\([0-9]*\) .*/\1,\2/p' "$bin/scenarios/world.txt")
fee=$(sed -n 's/^world .* revive-fee=\([0-9]*\).*/\1/p' "$bin/scenarios/world.txt")
revives=$(sed -n 's/^world .* revives=\([0-9]*\).*/\1/p' "$bin/scenarios/world.txt")
revive_run=$(mktemp -d "$work/e2e.XXXXXX")
sed -e 's/^\(world .*\) life=[0-9]* /\1 life=20 /' -e 's/^\(monster id=3001 .*\) life=[0-9]* /\1 life=100000 /' \
  "$bin/scenarios/world.txt" >"$revive_run/revive.txt"
grep -q "^world .* life=20 " "$revive_run/revive.txt" && grep -q "^monster id=3001 .* life=100000 " "$revive_run/revive.txt" &&
  [ -n "$start" ] && [ -n "$fee" ] && [ -n "$revives" ] ||
  fail "the world's start, revive fee and revives, or the lines the revive play changes, are not in world.txt"
e2e_beside "$revive_run" 90 "$revive_run/revive.txt" "$here/revive-script.txt" --idle 60

# The fox's seal lasts 4 s here (8 s in the world scripts/run opens): its
# end is waited out.
sed 's/^\(monster id=3101 .*\) seal=[0-9]* /\1 seal=4000 /' "$bin/scenarios/world.txt" >"$run/world.txt"
grep -q "^monster id=3101 .* seal=4000 " "$run/world.txt" || fail "the fox's seal, which the play shortens, is not in world.txt"
# The world lives on after its steps: the server is stopped once the
# program quit.
e2e_play "$run/world.txt" "$here/world-script.txt" --idle 60
e2e_server_stop

# The wolf that comes back while the player does nothing (its return was
# awaited, then three seconds without a step): no request goes out (the
# server's log, from its return for two and a half seconds, holds nothing
# but the link's pings), and the program shows the character neither going
# nor casting at it.  Checked before the rest: a character that goes for
# the wolf by itself derails the steps after it.
respawn_wait="ms: played wait seen npc 3001 life 100%"
if seen "$respawn_wait" >/dev/null; then
  back=$(grep -a -m 1 "game: monster 3001 comes back" "$run/server.log" | sed -n 's/^\[ *\([0-9.]*\)\].*/\1/p')
  [ -n "$back" ] || fail "the server's log does not tell the wolf's return"
  sent=$(awk -v t="$back" '{ s = $0; sub(/^\[ */, "", s); sub(/\].*/, "", s); s += 0 }
    s >= t && s <= t + 2.5 && / game: client / && !/ game: client C2S_PING(_REPLY)? \(/' "$run/server.log")
  [ -z "$sent" ] ||
    fail "requests go out after the wolf came back while the player did nothing: $(echo "$sent" | head -n 3 | tr '\n' ';')"
  acted=$(awk -v a="$respawn_wait" 'index($0, a) { f = 1; next } f && / ms: played / { exit }
    f && (/e2e-driver: player at / || /e2e-driver: npc 3001 life / || /e2e-driver: missile of player /)' "$run/client.out")
  [ -z "$acted" ] ||
    fail "the character goes for the wolf that came back while the player did nothing: $(echo "$acted" | head -n 3 | tr '\n' ';')"
  ok "the wolf comes back; while the player does nothing, no request goes out and the character stays"
fi
if [ "$status" -ne 0 ]; then
  why=$(grep -a "quitting" "$run/client.out" | tail -n 1)
  fail "the play stopped: ${why:-the driver ended with status $status}"
fi

# The first value shown for $2 after the first line holding $1: the text
# between the quotes of a line "$2 "5000"" (the driver's "played watch $2"
# line, which may come before or after the first value, holds no value).
# A money text ("2vạn5100": ten thousands, then the rest) becomes its number.
quoted_after() { after "$1" "$2 \"" | sed -n 's/.*"\([^"]*\)"$/\1/p' | money_number; }
# The last such value before the first line holding $1.
quoted_before() { awk -v a="$1" -v b="$2 \"" 'index($0, a) { exit } index($0, b) { v = $0 } END { print v }' \
  "$run/client.out" | sed -n 's/.*"\([^"]*\)"$/\1/p' | money_number; }
money_number() { awk -F 'vạn' 'NF == 2 && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]*$/ { print $1 * 10000 + $2; next } { print }'; }

seen "e2e-driver: in the world as Hiệp Khách" >/dev/null || fail "the offered character does not enter the world"
ok "the offered character enters the world"
requests_fit
asked=$(grep -ac "game: client C2S_EXT_FRIEND (7 bytes) list request " "$run/server.log")
[ "$asked" -eq 1 ] || fail "entering the world asks for the friend list $asked times, not once"
ok "entering the world asks for the friend list once"
# The header shows the life the server gave the character and its maximum.
life=$(seen 'KUiHeaderControlBar Life "' | head -n 1 | sed -n 's/.*"\(.*\)"$/\1/p')
[ "$life" = "500/500" ] || fail "the header does not show the life and its maximum the server sent (500/500): ${life:-nothing}"
ok "the header shows the life and its maximum ($life)"

differs=$(grep -a -m 1 "differs from its whole paint" "$run/client.err" "$run/client.out")
[ -z "$differs" ] || fail "a frame painted only where it changed is not the frame painted whole: $differs"
ok "every frame painted only where it changed is the frame painted whole"

# The wolf stands where the server sent it and walks its round.
first=$(seen "e2e-driver: npc 3001 \(at\|off\) " | head -n 1)
[ "$first" = "e2e-driver: npc 3001 at 1900,3300" ] ||
  fail "the wolf is not in the client's world at 1900,3300 (first seen: ${first:-never})"
ok "the wolf stands where the server sent it"
[ "$(seen "e2e-driver: npc 3001 at " | sort -u | wc -l)" -gt 2 ] || fail "the wolf does not walk in the client's world"
ok "the wolf walks its round"

# The task notebook before any task: its one line tells where a task is
# to be had, the text beside it how.  "Việc" opens it and closes it again:
# the last text shown for $2 while it was open the $1-th time.
toggle="ms: played click control KUiToolsControlBar Mission"
notebook() { awk -v t="$toggle" -v n="$1" -v w="KUiTaskNote $2 \"" 'index($0, t) { k++; if (k == 2 * n) exit }
  k == 2 * n - 1 && index($0, w) { v = $0 } END { print v }' "$run/client.out" | sed -n 's/.*"\(.*\)"$/\1/p'; }
[ "$(notebook 1 Task)" = "Chưa nhận nhiệm vụ nào" ] &&
  [ "$(notebook 1 TaskIntro)" = "Lão nhân trong làng đang cần người giúp." ] ||
  fail "the task notebook before any task does not show its one line and the text beside it"
ok "the task notebook before any task shows where one is to be had"
# The old man's task taken: his question, the answer sent, the task value.
step "C2S_NPC_INTERACT.* id 2004" "a click on the old man walks to him and talks to him"
case "$(request C2S_DIALOG_ANSWER "player talks to npc 2004")" in
  " choice 0"*) ok "the old man's task is taken (the first answer is sent)" ;;
  *) fail "the answer that takes the old man's task is not sent:$(request C2S_DIALOG_ANSWER "player talks to npc 2004")" ;;
esac

# The shop.
step "C2S_NPC_INTERACT.* id 2003" "a click on the merchant walks to him and talks to him"
shown "played click npc 2003" "window KUiMsgSel open" "the merchant's question does not open"
shown "played click control KUiMsgSel Select" "window KUiShop open" "the merchant's shop does not open on the first answer"
step "C2S_DIALOG_ANSWER" "the chosen answer is sent"
ok "the merchant's question and his shop open"
# Part of a stack sold: a click on the potions (two, the old man's gift on
# the first) opens the sale box, which offers one; confirmed, one piece is
# sold, one stays in its cell, and the money rises by half its price.
shown "played click bag Kim sáng dược" "window KUiTradeConfirm open" "a click on the potions in the shop opens no sale box"
offered=$(quoted_after "played click bag Kim sáng dược" "KUiTradeConfirm BuyNumber")
had=$(awk '/played click bag Kim sáng dược/ { exit } /e2e-driver: bag "Kim sáng dược" at 0,0 holds / { v = $NF } END { print v }' "$run/client.out")
sales=$(grep -a "game: client C2S_SHOP_SELL (" "$run/server.log" | sed -n 2p | sed 's/.*game: client [A-Z0-9_]* ([0-9]* bytes)//')
left=$(after "played click bag Kim sáng dược" 'bag "Kim sáng dược" at 0,0 holds' | awk '{ print $NF }')
[ "$had" = 2 ] && [ "$offered" = 1 ] || fail "the sale box does not offer one of the two potions (stack ${had:-unknown}, offered ${offered:-nothing})"
case "$sales" in
  *" count 1") ;;
  *) fail "the sale of part of the stack does not ask for the count offered (1):${sales:- nothing sent}" ;;
esac
[ "$left" = 1 ] || fail "the part of the stack not sold does not stay in its cell (${left:-nothing} left of $had)"
grep -aq "game: player sells 1 of item " "$run/server.log" || fail "the server does not sell one piece"
unsold=$(quoted_before "played click bag Kim sáng dược" "KUiItem Money")
resold=$(quoted_before "played click control KUiShop NpcShop_ItemBox_2" "KUiItem Money")
price=$(sed -n 's/^item id=1 .* price=\([0-9]*\).*/\1/p' "$bin/scenarios/world.txt")
[ -n "$unsold" ] && [ -n "$price" ] && [ "$resold" = $((unsold + price / 2)) ] ||
  fail "the money does not rise by half a potion's price with the sale of one (${unsold:-none} then ${resold:-none})"
ok "one of the two potions is sold through the sale box: one stays in its cell, the money rises ($unsold to $resold)"
step "C2S_SHOP_BUY_GOODS" "the confirmed purchase is sent"
# It names the goods clicked (the shop's third cell) and the amount the
# confirmation box showed.
chosen=$(quoted_before "played click control KUiTradeConfirm OkBtn" "KUiTradeConfirm BuyNumber")
buy=$(request C2S_SHOP_BUY_GOODS)
case "$buy" in
  " position 2 count ${chosen:-?} bound "*) ok "the purchase asks for the clicked goods and the chosen amount ($chosen)" ;;
  *) fail "the purchase does not ask for the clicked goods (position 2) and the chosen amount (${chosen:-none shown}):${buy:- nothing sent}" ;;
esac
shown "played click control KUiTradeConfirm OkBtn" 'bag "Trường kiếm" at' "the bought sword does not appear in the bag"
shown 'bag "Trường kiếm" at' 'picture: bag "Trường kiếm" drawn at' "the bought sword's image is not drawn in its bag cell"
ok "the bought sword appears in the bag and its image in its cell"
before=$(quoted_before "played click control KUiTradeConfirm OkBtn" "KUiItem Money")
bought=$(quoted_after 'bag "Trường kiếm" at' "KUiItem Money")
[ -n "$before" ] && [ -n "$bought" ] && [ "$bought" -lt "$before" ] ||
  fail "the item window's money does not fall with the purchase (${before:-none} then ${bought:-none})"
ok "the money falls with the purchase ($before to $bought)"
# The price the box showed is the one the server charged.
price=$(quoted_before "played click control KUiTradeConfirm OkBtn" "KUiTradeConfirm Price" | tr -cd 0-9)
charged=$(grep -a "game: player buys " "$run/server.log" | head -n 1 | sed -n 's/.* for \([0-9]*\)$/\1/p')
[ -n "$price" ] && [ "$price" = "$charged" ] && [ $((before - bought)) -eq "$charged" ] ||
  fail "the price shown (${price:-none}) is not what was charged (${charged:-nothing}; the money fell by $((before - bought)))"
ok "the price shown is the one charged ($price)"
step "C2S_SHOP_SELL" "Shift and the right button on the sword sell it"
shown "played rclick bag shift Trường kiếm" 'bag "Trường kiếm" gone from' "the sold sword stays in the bag"
sold=$(quoted_after 'bag "Trường kiếm" gone from' "KUiItem Money")
[ -n "$sold" ] && [ "$sold" -gt "$bought" ] || fail "the money does not rise with the sale ($bought then ${sold:-none})"
ok "the sold sword leaves the bag and the money rises ($bought to $sold)"

# Chat.
step "C2S_EXT_CHAT" "the chat line typed into the chat bar is sent on a channel"
typed=$(awk '/click control KUiChatBar InputEdit/ { f = 1; next } f && $3 == "text" { sub(/^at [0-9]+ text /, ""); print; exit }' \
  "$here/world-script.txt")
said=$(request C2S_EXT_CHAT)
case "$said" in
  " channel "*" cost "*" text \"$typed\"") ok "the line sent is the one typed ($said)" ;;
  *) fail "the chat request does not carry the typed line \"$typed\":${said:- nothing sent}" ;;
esac
shown "played text $typed" "message pad \"Hiệp Khách:\" \"Hiệp Khách:$typed\"" "the message pad does not show the typed line"
shown "played text $typed" "picture: message pad \"Hiệp Khách:$typed\" drawn" "the typed line is not drawn in the message pad"
ok "the message pad shows the typed line, drawn where its layout puts it"
shown "played text $typed" "player says \"$typed\"" "the typed line is not said over the player's head"
shown "player says \"$typed\"" "picture: player says \"$typed\" drawn" "the bubble over the player's head does not show the typed line"
ok "the bubble over the player's head shows the typed line"
shown "played text xin chào" 'message pad "Khách qua đường:" "Khách qua đường:Chào bạn' "the other player's answer does not appear in the message pad"
ok "the other player's answer appears in the message pad"

# The trade cancelled with "Hủy bỏ": the cancel goes out, the server ends
# the trade, and the next invitation opens a trade again.
shown "played click control KUiTrade BtnCancel" "window KUiTrade closed" "the trade window stays open after \"Hủy bỏ\""
case "$(request C2S_TRADE "npc 2002 trades")" in
  " cancel kind 1") ;;
  *) fail "\"Hủy bỏ\" in the trade window sends no cancel (sent:$(request C2S_TRADE "npc 2002 trades"))" ;;
esac
grep -q "game: trade cancelled" "$run/server.log" || fail "the cancelled trade is not ended by the server"
reopened=$(grep -a "npc 2002 trades" "$run/server.log" | sed -n 2p)
[ -n "$reopened" ] || fail "the trade does not open again after it was cancelled"
ok "a trade cancelled with \"Hủy bỏ\" ends, and the passer-by trades again"

# The trade.
shown "played rclick npc 2002 ctrl" 'popup menu selected "Giao dịch"' "the player menu of the passer-by offers no trade"
shown "played key Enter" "window KUiTrade open" "the trade window does not open"
ok "the trade window opens from the player menu"
step "C2S_TRADE" "the trade is asked for, locked and confirmed"
shown "window KUiTrade open" 'trade offer "Kim sáng dược" at' "the other side's potion is not in the trade window"
shown 'trade offer "Kim sáng dược" at' 'picture: trade offer "Kim sáng dược" drawn at' "the other side's potion is not drawn in the trade window"
ok "the other side's offer is drawn in the trade window"
check=$(grep -a "game: client C2S_TRADE (.* confirm hand 0 check " "$run/server.log" | head -n 1 | sed 's/.* check //')
expected=$(grep -a "game: trade confirmation check " "$run/server.log" | head -n 1 | sed 's/.*expected //')
[ -n "$check" ] && [ "$check" = "$expected" ] ||
  fail "the trade confirmation does not carry the check value of what was offered (${check:-none sent}, expected ${expected:-none})"
ok "the trade confirmation carries the check value ($check)"
shown "played click control KUiTrade BtnLock" "window KUiTrade closed" "the trade window stays open after the confirmation"
grep -q "game: trade completed" "$run/server.log" || fail "the trade is not completed"
ok "the trade is completed and its window closes"
# The money offered through the trade window's money box (in tens of
# thousands: 1 typed) goes out, shows on the own side, and leaves the purse
# when the trade is done, the passer-by's coming in.
case "$(request C2S_TRADE "$reopened")" in
  " money 10000") ;;
  *) fail "the money typed into the trade's money box is not offered (sent:$(request C2S_TRADE "$reopened"))" ;;
esac
own=$(quoted_after "played text 1" "KUiTrade SelfMoney")
[ "$own" = 10000 ] || fail "the trade window does not show the money offered on the own side (${own:-nothing})"
theirs=$(sed -n 's/^on C2S_TRADE npc=2002 trade from=2002 money=\([0-9]*\).*/\1/p' "$bin/scenarios/world.txt")
purse=$(awk '/ms: played wait seen window KUiTrade closed/ { f = 1 } f && /e2e-driver: window KUiItem open/ { g = 1 }
  g && /e2e-driver: KUiItem Money "[^"]/ { print; exit }' "$run/client.out" | sed -n 's/.*"\([^"]*\)"$/\1/p' | money_number)
[ -n "$theirs" ] && [ -n "$purse" ] && [ "$purse" = $((sold - 10000 + theirs)) ] ||
  fail "the money after the trade is not what was there less the offer and with his ($sold - 10000 + ${theirs:-?}, shown ${purse:-nothing})"
ok "the money offered in the trade goes out and leaves the purse ($sold to $purse, his $theirs in)"

# The quit question in the world: the game's own box asks, and the world
# goes on behind it for longer than the client keeps a character without
# news (120 ticks at 18 a second).
shown "played close" 'message box "' "closing the window in the world asks no question"
shown "played close" "window KUiInformation open" "the quit question in the world is not the game's own box"
answer="played click control KUiInformation SecondBtn"
asked=$(seen "ms: played close" | head -n 1 | sed 's/^e2e-driver: \([0-9]*\) ms.*/\1/')
answered=$(seen "ms: $answer" | head -n 1 | sed 's/^e2e-driver: \([0-9]*\) ms.*/\1/')
[ -n "$asked" ] && [ -n "$answered" ] && [ $((answered - asked)) -gt $((120 * 1000 / 18)) ] ||
  fail "the quit question was not kept open for longer than 120 ticks (${asked:-?} to ${answered:-?} ms)"
# Meanwhile the wolf stays in the client's world and walks on.
during=$(awk -v a="ms: played close" -v b="ms: $answer" 'index($0, a) { f = 1; next } f && index($0, b) { exit } f' \
  "$run/client.out")
echo "$during" | grep -q "npc 3001 \(off the map\|gone\)" &&
  fail "the wolf leaves the client's world while the quit question is open ($(echo "$during" | grep "npc 3001" | tail -n 3 | tr '\n' ';'))"
[ "$(echo "$during" | grep -c "npc 3001 at ")" -ge 4 ] ||
  fail "the wolf does not walk in the client's world while the quit question is open"
ok "the quit question in the world is the game's own box, and behind it the wolf walks on ($((answered - asked)) ms)"
# The server's pings while it was open (after the trade, up to the first
# request after the answer) were answered at once.
pings=$(awk 'function at(l) { sub(/^\[ */, "", l); sub(/\].*/, "", l); return l + 0 }
  function ping(l) { sub(/.* game: ping /, "", l); sub(/ .*/, "", l); return l }
  /game: trade completed/ { f = 1 }
  f && /game: client / && !/C2S_PING_REPLY/ { f = 0 }
  f && / game: ping [0-9]+ sent$/ { sent[ping($0)] = at($0) }
  / game: ping [0-9]+ answered$/ { p = ping($0); if (p in sent) late[p] = at($0) - sent[p] }
  END { for (p in sent) printf "%s:%s ", p, (p in late) ? late[p] : "never"; print "" }' "$run/server.log")
[ "$(echo "$pings" | wc -w)" -ge 2 ] || fail "the server's pings while the quit question was open were not seen (${pings})"
echo "$pings" | tr ' ' '\n' | awk -F: 'NF == 2 && ($2 == "never" || $2 > 1.5) { bad = 1 } END { exit bad }' ||
  fail "a ping sent while the quit question was open was not answered within 1.5 s (ping:seconds $pings)"
ok "the server's pings while the quit question was open were answered at once (ping:seconds $pings)"
# Answered no, the game goes on: the wolf is there, the walk that follows is
# sent.
shown "$answer" "window KUiInformation closed" "the quit question's No does not close it"
shown "$answer" "npc 3001 at " "the wolf is not in the client's world after the quit question"
case "$(request C2S_NPC_RUN "game: trade completed")" in
  *" to (1760,3330)") ok "answered no, the game goes on: the wolf walks and the next walk is sent" ;;
  *) fail "the walk after the quit question's No is not sent:$(request C2S_NPC_RUN "game: trade completed")" ;;
esac

# The fight.
after "played click skill 2" "window KUiSkillTree closed" | grep -q . && seen "e2e-driver: hand skills [0-9]* 2$" >/dev/null ||
  fail "the skill chosen in the skill chooser is not the right hand's skill"
ok "the skill chooser puts the fire palm into the right hand"
step "C2S_NPC_SKILL.* skill 2 " "the fire palm is cast"
# The left click on the wolf: the first cast names it.
first_cast=$(request C2S_NPC_SKILL)
[ "$first_cast" = " skill 2 at npc 3001" ] ||
  fail "the cast after a left click on the wolf does not name it (sent:${first_cast:- nothing})"
ok "a left click on the wolf casts at it by its id"
# The right button on the wolf: a skill that aims at enemies takes the one
# under the pointer, so each cast names the wolf; a cast at a point names a
# point the pointer aimed at (the casts before the gate: the fox is fought
# on the second map).
casts=$(awk '/game: map changed to 2/ { exit } /game: client C2S_NPC_SKILL \(/' "$run/server.log" |
  sed 's/.*game: client [A-Z0-9_]* ([0-9]* bytes)//')
[ "$(echo "$casts" | wc -l)" -ge 2 ] || fail "the right button casts nothing"
echo "$casts" | grep -v -e '^ skill 2 at npc 3001$' -e '^ skill 2 at ([0-9-]*,[0-9-]*)$' | grep -q . &&
  fail "a cast names neither the wolf nor a point ($(echo "$casts" | sort -u | tr '\n' ';'))"
aimed=$(seen " ms: \(played rclick npc 3001\|aimed\) at " | sed -n 's/.*(map \([0-9-]*\),\([0-9-]*\))$/\1 \2/p')
points=$(echo "$casts" | sed -n 's/^ skill 2 at (\([0-9-]*\),\([0-9-]*\))$/\1 \2/p')
if [ -n "$points" ]; then
  echo "$points" | while read -r px py; do
    echo "$aimed" | awk -v x="$px" -v y="$py" '{ dx = $1 - x; dy = $2 - y; if (dx * dx + dy * dy <= 16 * 16) f = 1 } END { exit !f }' ||
      { echo "bad"; break; }
  done | grep -q bad && fail "a cast at a point names a point the pointer did not aim at ($(echo $points))"
fi
ok "the right button casts at the wolf under the pointer ($(echo "$casts" | wc -l) casts)"
# Its life bar until it died (it comes back later with a full one).
lives=$(awk '/e2e-driver: npc 3001 dead/ { exit } /e2e-driver: npc 3001 life / { sub(/%$/, "", $NF); printf "%s ", $NF }' \
  "$run/client.out")
echo "$lives" | awk '{ for (i = 2; i <= NF; ++i) if ($i >= $(i - 1)) exit 1; exit !(NF >= 3 && $NF == 0) }' ||
  fail "the wolf's life bar does not fall step by step to nothing (${lives:-never shown})"
ok "the wolf's life bar falls with each hit ($lives)"
# The bar drawn: after each hit its drawn part follows the life left.
awk '/e2e-driver: npc 3001 dead/ { exit }
     /e2e-driver: npc 3001 life [0-9]+%$/ { if (want) exit 1; p = $NF; sub(/%$/, "", p); p += 0; want = p > 0 && p < 100; next }
     /e2e-driver: picture: npc 3001 life bar / { n = $7; w = $9; d = n - int(w * p / 100); if (want && d >= -1 && d <= 1) { want = 0; ok++ } }
     END { exit want || ok < 2 }' "$run/client.out" ||
  fail "the wolf's life bar is not drawn as long as its life left ($(seen "npc 3001 life" | sed 's/e2e-driver: //' | tr '\n' ';'))"
ok "the wolf's life bar is drawn as long as its life left"
seen "e2e-driver: npc 3001 dead" >/dev/null || fail "the wolf does not die in the client's world"
ok "the wolf dies"
seen "e2e-driver: missile of player flew from " | awk -F'[ ,]' '{ dx = $10 - $7; dy = $11 - $8; if (dx * dx + dy * dy >= 64 * 64) f = 1 } END { exit !f }' ||
  fail "no missile of the player flies"
ok "the fire palm's missiles fly"

# The pick-up (after the shop's sword was sold).
shown "npc 3001 dead" 'object 1000 "Trường kiếm"' "the wolf drops no sword on the ground"
# Before it, the village crossed from edge to edge: going east, more than two
# regions (512 across) away, the sword, the money and the gate leave the
# client's world with their regions, and are told again, where they lay, when
# those come back into view.
away="played repeat 700 click ground 2090 3190"
far="played repeat 700 click ground 3560 3280"
back="played repeat 700 click object 1000"
walked=$(awk -v a="$away" -v b="$back" 'index($0, a) { f = 1 } index($0, b) { exit } f' "$run/client.out")
farthest=$(echo "$walked" | sed -n 's/.*player stands at \([0-9]*\),.*/\1/p' | sort -n | tail -n 1)
for thing in '1000 "Trường kiếm"' '1001 "Tiền"' '2130706432 "Cổng"'; do
  id=${thing%% *}
  before=$(awk -v a="$away" -v t="object $thing kind " 'index($0, a) { exit } index($0, t) { v = $0 } END { print v }' \
    "$run/client.out" | sed 's/.* at //')
  gone=$(awk -v a="$away" -v b="$far" -v t="e2e-driver: object $id gone" 'index($0, a) { f = 1 } index($0, b) { exit }
    f && $0 == t { print; exit }' "$run/client.out")
  again=$(awk -v a="$far" -v b="$back" -v t="object $thing kind " 'index($0, a) { f = 1 } index($0, b) { exit }
    f && index($0, t) { print; exit }' "$run/client.out" | sed 's/.* at //')
  x=${before%,*}
  [ -n "$before" ] && [ -n "$farthest" ] && [ $((farthest / 512 - x / 512)) -ge 3 ] ||
    fail "the walk east does not go three regions away from object $thing (at ${before:-?}; farthest ${farthest:-?})"
  [ -n "$gone" ] || fail "object $thing does not leave the client's world when its region is out of view"
  [ "$again" = "$before" ] ||
    fail "walking back, object $thing is not told again where it lay (${before}; told: ${again:-nothing})"
done
ok "walking three regions east and back, the sword, the money and the gate leave with their regions and come back where they lay (farthest x $farthest)"
shown "click object 1000 until" "object 1000 gone" "a click on the sword does not pick it up"
step "C2S_OBJ_PICKUP" "a click on the sword asks to pick it up"
case "$(request C2S_OBJ_PICKUP)" in
  " object 1000 value "*) ok "the pick-up names the object clicked (1000)" ;;
  *) fail "the pick-up does not name the sword clicked (object 1000):$(request C2S_OBJ_PICKUP)" ;;
esac
shown "played key F4" 'bag "Trường kiếm" at' "the picked-up sword is not in the bag"
shown "played key F4" 'picture: bag "Trường kiếm" drawn at' "the picked-up sword's image is not drawn in its bag cell"
ok "the picked-up sword is in the bag and its image in its cell"

# Wearing the sword.
step "C2S_ITEM_MOVE" "the right button on the sword asks to wear it"
shown "played rclick bag Trường kiếm" 'equipment 3 "Trường kiếm"' "the sword does not appear among the worn equipment"
shown "played rclick bag Trường kiếm" 'picture: equipment 3 "Trường kiếm" drawn' "the worn sword's image is not drawn in the weapon cell"
ok "the sword is worn and its image drawn in the weapon cell"
weak=$(quoted_before "played rclick bag Trường kiếm" "KUiStatus StatusPage_Strength")
strong=$(quoted_after 'equipment 3 "Trường kiếm"' "KUiStatus StatusPage_Strength")
[ -n "$weak" ] && [ -n "$strong" ] && [ "$strong" -gt "$weak" ] ||
  fail "the character panel's strength does not rise with the sword (${weak:-none} then ${strong:-none})"
ok "the character panel's strength rises with the sword ($weak to $strong)"

# The old man's reward once the wolf is dead, and the task notebook opened
# again: without a click on its line, the line is the task's and the text
# beside it is the task's, done (the sample's task panel script).
reward=$(awk '/game: monster 3001 dies/ { f = 1 } f && /game: client C2S_NPC_INTERACT .* id 2004$/ { g = 1 }
  g && /scenario: line [0-9]*: reacts to C2S_NPC_INTERACT/ { print; exit }' "$run/server.log")
[ -n "$reward" ] || fail "the old man is not talked to, or does not answer, after the wolf died"
ok "back with the wolf dead, the old man pays the player"
[ "$(seen "$toggle" | wc -l)" -ge 4 ] || fail "the task notebook is not opened again after the reward"
line=$(notebook 2 Task)
intro=$(notebook 2 TaskIntro)
progress=$(notebook 2 TaskProgress)
[ "$line" = "Sói hoang quấy phá làng" ] ||
  fail "the task notebook opened again does not show the old man's task as its line (${line:-no line selected})"
[ "$intro" = "Lão nhân nhờ diệt con sói hoang đang quấy phá phía đông làng." ] &&
  [ "$progress" = "Đã hoàn thành: Sói hoang đã bị diệt, Lão nhân đã trả công." ] ||
  fail "the task notebook opened again does not show the text of the task done beside its line (shown: \"$intro\" \"$progress\")"
ok "the task notebook opened again shows the task done beside its line ($progress)"

# Edge to edge across the village: at every stop, from the first click of
# the walk to the walk back towards the sword, the character stands drawn in the
# view, never off the map; it reaches the east and the west edge; every
# click's run goes out (a request to near each point clicked: the view follows
# the running character between the driver's aim and the click, so on a busy
# machine the point the click lands on can be a few steps off the aim).
across=$(awk 'index($0, "played repeat 700 click ground 2090 3190") { f = 1 }
  index($0, "played repeat 700 click ground 1880 3190") { exit } f' "$run/client.out")
stops=$(echo "$across" | grep -c "e2e-driver: player stands at")
drawn=$(echo "$across" | grep -c "e2e-driver: player drawn at")
[ "$stops" -ge 24 ] && [ "$drawn" = "$stops" ] && ! echo "$across" | grep -q "player off the map" ||
  fail "walking edge to edge the character is not drawn at every stop ($drawn of $stops):$(echo "$across" |
    grep -a "player not drawn\|player off the map" | head -n 3 | tr '\n' ';')"
east=$(echo "$across" | sed -n 's/.*player stands at \([0-9]*\),.*/\1/p' | sort -n | tail -n 1)
west=$(echo "$across" | sed -n 's/.*player stands at \([0-9]*\),.*/\1/p' | sort -n | head -n 1)
[ "${east:-0}" -ge 3500 ] && [ "${west:-9999}" -le 100 ] ||
  fail "walking edge to edge the character does not reach both edges (from ${west:-?} to ${east:-?})"
clicked=$(sed -n 's/^at [0-9]* repeat 700 click ground \([0-9]*\) \([0-9]*\) until player stands at$/\1 \2/p' \
  "$here/world-script.txt" | awk '$2 < 3280 || $1 != 1600')
unsent=$(echo "$clicked" | awk -v srv="$run/server.log" 'BEGIN {
    while ((getline l < srv) > 0) if (match(l, /C2S_NPC_RUN .* to \([0-9]+,[0-9]+\)/)) {
      k = split(substr(l, RSTART, RLENGTH), w, /[(,)]/); n++; rx[n] = w[k - 2]; ry[n] = w[k - 1] } }
  NF == 2 { found = 0; for (i = 1; i <= n; i++) if (rx[i] - $1 <= 64 && $1 - rx[i] <= 64 && ry[i] - $2 <= 64 && $2 - ry[i] <= 64) found = 1
    if (!found) print $1 "," $2 }')
[ -z "$unsent" ] || fail "walking edge to edge no run goes out to the points clicked: $(echo "$unsent" | head -n 3 | tr '\n' ' ')"
ok "edge to edge across the village ($west to $east) the character is drawn at each of its $stops stops and runs on"

# The mini-map: a press on its map walks the character to the point pressed,
# on both maps (the panel's point, less the map's corner and half its size,
# in pixels of 16 x 32 units from the player's place), in runs the server is
# sent.
minimap_walk() {
  local pressed="played click control KUiMiniMap MiniMap $1 $2" from to
  from=$(awk -v a="$pressed" 'index($0, a) { exit } / player stands at / { v = $NF } END { print v }' "$run/client.out")
  to=$(after "$pressed" "player stands at " | awk '{ print $NF }')
  [ -n "$from" ] && [ -n "$to" ] || fail "the press on the mini-map ($1,$2) on map $3 does not walk the character (${from:-?} to ${to:-nowhere})"
  echo "$from $to $1 $2" | tr ',' ' ' | awk '{ x = $1 + ($5 - 4 - 92) * 16; y = $2 + ($6 - 3 - 64) * 32
    exit !($3 >= x - 16 && $3 <= x + 16 && $4 >= y - 32 && $4 <= y + 32) }' ||
    fail "the press on the mini-map ($1,$2) on map $3 does not walk the character to the point pressed (from $from to $to)"
  grep -aq "game: client C2S_NPC_RUN (.* to ($to)$" "$run/server.log" ||
    fail "the walk from the mini-map on map $3 sends no run to where the character arrives ($to)"
  ok "a press on the mini-map on map $3 walks the character there ($from to $to)"
}
minimap_walk 102 72 1
minimap_walk 102 63 2

# The gate.
shown "played click ground 1600 3480" "map 2" "walking onto the gate does not change the map"
step "map changed to 2" "the walk onto the gate is sent"
landed=$(after "e2e-driver: map 2" "e2e-driver: player at")
case "$landed" in
  "e2e-driver: player at 1"[56][0-9][0-9],3[12][0-9][0-9]) ok "the map changes through the gate ($landed)" ;;
  *) fail "the player is not where the second map puts him (${landed:-never shown})" ;;
esac

# The fox's seal: its claws put the seal's state on the player; the potion
# right-clicked meanwhile is not used (no request goes out: the one item use
# the server saw came after the fox fell), and once the seal has worn off
# the right button on it uses it.
step "game: monster 3101 seals the player's items for " "the fox's claws seal the player's items"
shown "played repeat 700 click npc 3101 until player state 5 on" "e2e-driver: player state 5 on" \
  "the seal sent by the server does not come onto the player"
ok "the seal's state comes onto the player"
sealed=$(awk '/e2e-driver: player state 5 on/ { on = 1 } /e2e-driver: player state 5 off/ { exit }
  on && /played rclick bag Kim sáng dược/ { n++ } END { print n + 0 }' "$run/client.out")
[ "$sealed" -eq 1 ] || fail "the potion was not right-clicked while the seal was on"
uses=$(grep -ac "game: client C2S_ITEM_USE (" "$run/server.log")
used=$(request C2S_ITEM_USE "game: monster 3101 dies")
[ "$uses" -eq 1 ] && [ -n "$used" ] ||
  fail "the potion right-clicked while sealed is used, or the one after the seal is not ($uses item uses; after the fox fell:${used:- none})"
ok "the potion right-clicked while sealed is not used"
shown "e2e-driver: npc 3101 dead" "e2e-driver: player state 5 off" "the seal does not wear off"
# The request names a bag cell where the program showed a potion.
cell=$(echo "$used" | sed -n 's/^ room [0-9]* (\([0-9]*,[0-9]*\))$/\1/p')
[ -n "$cell" ] && awk '/played rclick bag Kim sáng dược/ && ++n == 2 { exit } index($0, want) { f = 1 } END { exit !f }' \
  want="e2e-driver: bag \"Kim sáng dược\" at $cell" "$run/client.out" ||
  fail "the item use after the seal does not name a cell the potion was shown in:$used"
ok "once the seal has worn off, the potion is used (the request names its cell, $cell)"
# What the player sees of the use: the potion, the last piece of its stack,
# leaves that cell, and the life the header shows comes back by the potion's
# amount (its item line in world.txt), up to the most.
awk '/played rclick bag Kim sáng dược/ { n++ } n == 2 && index($0, want) { f = 1; exit } END { exit !f }' \
  want="e2e-driver: bag \"Kim sáng dược\" gone from $cell" "$run/client.out" ||
  fail "the potion used does not leave its bag cell ($cell)"
ok "the potion used, its stack's last piece, leaves its bag cell"
amount=$(sed -n 's/^item id=1 .* life=\([0-9]*\).*/\1/p' "$bin/scenarios/world.txt")
# The header's life ("NOW/MOST") last shown before the use, and first shown after it.
life_before=$(awk '/played rclick bag Kim sáng dược/ && ++n == 2 { exit } /KUiHeaderControlBar Life "/ { v = $0 }
  END { print v }' "$run/client.out" | sed -n 's/.*"\([0-9]*\/[0-9]*\)"$/\1/p')
life_after=$(awk 'n == 2 && /KUiHeaderControlBar Life "/ { print; exit } /played rclick bag Kim sáng dược/ { n++ }' \
  "$run/client.out" | sed -n 's/.*"\([0-9]*\/[0-9]*\)"$/\1/p')
now=${life_before%/*}
most=${life_before#*/}
[ -n "$amount" ] && [ -n "$now" ] && [ "$now" -lt "$most" ] ||
  fail "the player is not hurt when the potion is used (life shown: ${life_before:-nothing}; potion: ${amount:-no life})"
back=$((now + amount < most ? now + amount : most))
[ "$life_after" = "$back/$most" ] ||
  fail "the life shown after the potion is not $back/$most (before: $life_before, after: ${life_after:-unchanged})"
ok "the potion gives the life back (the header shows $life_before, then $life_after)"

# Leaving and quitting.
shown "played click control KUiESCDlg ExitGame" "window KUiDelegation open" "the escape menu's exit does not open the exit window"
shown "played click control KUiDelegation BtnExitGame" "played wait login" "the exit window's exit button does not leave the world"
grep -q "game: connection closed" "$run/server.log" || fail "the game link is not closed on leaving the world"
ok "the escape menu and the exit window leave the world and close the game link"
shown "played click control KUiDelegation BtnExitGame" 'message box "' "closing the window outside the world asks no question"
shown "played click control KUiDelegation BtnExitGame" "played click control KUiInformation FirstBtn" \
  "the quit question outside the world is not the game's own box"
seen "played quit" >/dev/null && fail "closing the window answered yes does not end the program"
ok "closing the window asks the quit question; answered yes, the program ends"

# Death and the way back (played beside the world play, from its start):
# three times the wolf kills the character, and the revive box's three
# buttons are clicked in turn.
e2e_beside_end
[ "$status" = 0 ] || fail "the revive play stopped: $(grep -a "quitting" "$run/client.out" | tail -n 1)"
requests_fit
# The box tells how many revives where he fell the world allows, and one
# fewer once he took one.
box=$(seen 'message box "' | head -n 1)
case "$box" in
  *"Số lần hồi sinh tại chỗ: $revives\"") ;;
  *) fail "the revive box does not tell the $revives revives where he fell left: ${box:-no box}" ;;
esac
box=$(after "played click control KUiInformation ThirdBtn" 'message box "')
case "$box" in
  *"Số lần hồi sinh tại chỗ: $((revives - 1))\"") ;;
  *) fail "after a revive where he fell the box does not tell $((revives - 1)) left: ${box:-no box}" ;;
esac
ok "the revive box tells the revives where he fell that are left ($revives, then $((revives - 1)))"
# Each button sends its choice: a revive request of 13 bytes, the choice last.
choices=$(grep -a "game: client C2S_REVIVE (" "$run/server.log" | sed 's/.*game: client C2S_REVIVE //' | tr '\n' ';')
[ "$choices" = "(13 bytes) id 0;(13 bytes) id 1;(13 bytes) id 2;" ] ||
  fail "the revive box's three buttons do not send the choices 0, 1 and 2 in 13-byte requests (sent: ${choices:-nothing})"
ok "the revive box's three buttons send their choices ($choices)"
# After each: the box closed, where the character stands, the life the
# header shows, and a click on the ground runs him there.
button=(FirstBtn SecondBtn ThirdBtn)
life_back=("10/20" "20/20" "10/20")
fell=$(grep -a "game: the player dies at (" "$run/server.log" | sed -n '3s/.*dies at (\([0-9]*\),\([0-9]*\)).*/\1 \2/p')
for k in 0 1 2; do
  clicked="played click control KUiInformation ${button[$k]}"
  shown "$clicked" "window KReviveWnd closed" "the revive box stays open after ${button[$k]}"
  stood=$(after "$clicked" "player stands at " | sed 's/.*stands at //')
  if [ "$k" -lt 2 ]; then
    [ "$stood" = "$start" ] || fail "after ${button[$k]} the character does not stand at the village's start $start (${stood:-nowhere})"
  else
    echo "$stood $fell" | tr ',' ' ' | awk 'NF == 4 && ($1 - $3) ^ 2 + ($2 - $4) ^ 2 <= 16 * 16 { f = 1 } END { exit !f }' ||
      fail "after ${button[$k]} the character does not stand where he fell (${fell:-?}; stands at ${stood:-nowhere})"
    [ "$stood" != "$start" ] || fail "after ${button[$k]} the character stands at the village's start"
  fi
  life=$(after "$clicked" 'KUiHeaderControlBar Life "' | sed -n 's/.*"\(.*\)"$/\1/p')
  [ "$life" = "${life_back[$k]}" ] || fail "after ${button[$k]} the header does not show ${life_back[$k]} life (${life:-nothing})"
  walk=$(awk -v a="$clicked" 'index($0, a) { f = 1 } f && / played repeat 700 click ground / { print $9, $10; exit }' "$run/client.out")
  [ -n "$walk" ] || fail "no click on the ground after ${button[$k]}"
  set -- $walk
  sent=$(request C2S_NPC_RUN "game: client C2S_REVIVE (13 bytes) id $k")
  case "$sent" in
    *" to ($1,$2)") ;;
    *) fail "the click on the ground after ${button[$k]} sends no run to $1,$2:${sent:- nothing}" ;;
  esac
  arrived=$(after "played repeat 700 click ground $1 $2" "player stands at " | sed 's/.*stands at //')
  echo "$arrived $1 $2" | tr ',' ' ' | awk 'NF == 4 && ($1 - $3) ^ 2 + ($2 - $4) ^ 2 <= 16 * 16 { f = 1 } END { exit !f }' ||
    fail "after ${button[$k]} the character does not run to the ground clicked ($1,$2; stands at ${arrived:-nowhere})"
  ok "${button[$k]}: the box closes, the character stands at $stood with ${life_back[$k]} life and runs to the ground clicked ($arrived)"
done
# The third time he fought the wolf with the left click on it (it was his
# target) and was revived beside it: he comes back idle.  From the revive to
# the click on the ground, no cast goes out and he does not fall again.
seen "played repeat 700 click npc 3001 until window KReviveWnd open" >/dev/null ||
  fail "the third death is not from a fight begun with the left click on the wolf"
again=$(awk 'index($0, "game: client C2S_REVIVE (13 bytes) id 2") { f = 1; next }
  f && / game: client C2S_NPC_RUN \(/ { exit }
  f && (/ game: client C2S_NPC_SKILL \(/ || /game: the player dies at \(/)' "$run/server.log")
[ -z "$again" ] ||
  fail "revived where he fell, the character takes up the fight with the wolf again: $(echo "$again" | head -n 3 | tr '\n' ';')"
ok "revived beside the wolf he fought with the left click, he comes back idle: no cast, no fall before the click on the ground"
# The fee is taken from the money the item window shows.
purse=$(after "played repeat 300 key F4 until window KUiItem open" 'KUiItem Money "' | sed -n 's/.*"\([^"]*\)"$/\1/p' | money_number)
paid=$(after "played click control KUiInformation SecondBtn" 'KUiItem Money "' | sed -n 's/.*"\([^"]*\)"$/\1/p' | money_number)
[ -n "$purse" ] && [ -n "$paid" ] && [ $((purse - paid)) -eq "$fee" ] ||
  fail "the revive for a fee does not take $fee from the money shown (${purse:-?} then ${paid:-?})"
ok "the revive for a fee takes $fee from the money shown ($purse to $paid)"
echo "e2e: passed"

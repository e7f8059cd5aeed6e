// The six special states the server switches on and off on a character:
// 0 hurt, 1 slowall, 2 slowrun, 3 confuse, 4 hide, 5 shield.  Each has an
// optional apply and remove action, a bit in the character's mask, a tick
// count and the state effect of its setting.
#pragma once

class KNpc;

// The server's switch: value 0 ends the state, otherwise it (re)starts with
// that many ticks; h1 and h2 are the hurt move vector.  State ids outside
// 0..5 are ignored.
void g_OnSyncSpecialState(KNpc& npc, int state, int value, int time, int h1, int h2);
// Ends a state: its remove action, its mask bit, its state effect.
void g_RemoveSpecialState(KNpc& npc, int state);

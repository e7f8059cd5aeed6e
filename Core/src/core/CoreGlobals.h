// The world library's lent objects and small globals.  The lent objects are
// plain pointers that the world library never frees; nothing is done through
// one while it is null.
#pragma once

#include <cstdint>

class IClientCallback;
class iRepresentShell;
class KMusic;
class KTimer;
struct IClient;

extern IClientCallback* g_pClientCallback;  // null: notifications are dropped
extern iRepresentShell* g_pRepresentShell;  // null: nothing is drawn
extern KMusic* g_pMusicPlayer;              // null: map music is not played
extern IClient* g_pNetClient;               // null: client packets are dropped
extern KTimer* g_pCoreTimer;                // null: g_GetCoreTimerElapse gives 0

extern int g_bAutoCamera;  // automatic-camera flag, stored as given
extern int g_nPing;        // half round-trip time in ms, from S2C_PING_ECHO

// The lent timer's elapsed milliseconds, 0 without a timer.
uint32_t g_GetCoreTimerElapse();

// The system's millisecond tick count (wraps at 2^32), as client packets and
// the ping measurement use it.  Tests may replace the source.
uint32_t g_GetTickCount();
using CoreTickSource = uint32_t (*)();
void g_SetTickSource(CoreTickSource source);  // null: the system's clock

// Puts the lent pointers and the globals above back to their start state.
void ResetCoreGlobals();

// The world library's notifications to the user interface.  Every one is
// silent, and answers 0, while no IClientCallback is lent.
#pragma once

#include <cstdint>

#include "core/CoreNotify.h"

struct KUiObjectDesc;

// IClientCallback::OnCoreNotify with a CORE_NOTIFY_ID; the receiver's result.
// The typed senders below are what the world library calls.
int g_OnCoreNotify(int id, intptr_t param1, intptr_t param2);

// One sender a notification of CoreNotifyList.inc: ntf::<function>(a, b).
namespace ntf {
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B) int NAME(A a, B b);
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY
}  // namespace ntf

// IClientCallback::ObjectEvent (kind 1 object on the cursor, 2 container changed).
int g_CoreObjectEvent(int kind, KUiObjectDesc* object, int flag);
// IClientCallback::TradeEvent.
void g_CoreTradeEvent(int kind, intptr_t data, int param);

// Range-checked read of a 64-entry table: table[i * 64 / n] when 0 <= i < n,
// else -1 without reading.
int g_GetCurveValue(const int* table, int i, int n);
